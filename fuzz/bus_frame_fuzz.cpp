// Answers from the wire fed into the ZelBus, IEC 870-5-102, ZModem, Yusk and
// parking transactions in chunks the input chooses; the first byte picks
// the protocol and the request, the second the chunk size. Each answer is
// then read through every getter and, for ZModem, parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drivers/lines/XCIEC8705102Transaction.h"
#include "drivers/lines/XCParkingDeviceTransaction.h"
#include "drivers/lines/XCYuskTransaction.h"
#include "drivers/lines/XCZModemTransaction.h"
#include "drivers/lines/XCZelBusTransaction.h"

namespace {
// Stops at the end of the input or as soon as the transaction leaves PENDING, so a request that is
// not pending on entry gets no bytes at all. The chunk must be at least 1, or the loop would not
// advance. After each piece the count of expected bytes must not be negative.
void feedInChunks(XCDeviceTransaction& t, const uint8_t* data, size_t size, int chunk, int limit) {
    for (size_t at = 0; at < size && t.getStatus() == XCDeviceTransaction::PENDING; at += chunk) {
        // The last piece is cut to what is left: 10 bytes in chunks of 4 go in as 4, 4 and 2.
        int n = static_cast<int>(size - at < static_cast<size_t>(chunk) ? size - at : chunk);
        t.feedSerialAnswer(data + at, n);
        if (t.getBytesExpected() < 0)
            std::abort();
    }
    (void)limit;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192)
        return 0;
    // One byte serves twice: its remainder by 5 picks the protocol, its higher bits the request.
    // For 8, 8 % 5 = 3 takes the Yusk case and (8 >> 3) % 5 = 1 builds the read-tag request with a
    // false flag.
    int pick = data[0];
    int chunk = (data[1] % 64) + 1;
    data += 2;
    size -= 2;
    // Volatile, so that the getter results added to it count as used and the additions are not
    // optimised away.
    volatile long sink = 0;
    switch (pick % 5) {
    case 0: {
        XCZelBusTransaction t;
        t.buildShortCommand(1, "VER", (pick >> 3) % 2 ? 10 : -1, (pick >> 4) % 2 != 0);
        feedInChunks(t, data, size, chunk, XCZelBusTransaction::FRAME_SIZE);
        if (t.getReceivedCount() > XCZelBusTransaction::FRAME_SIZE)
            std::abort();
        sink += t.getStatus();
        break;
    }
    case 1: {
        XCIEC8705102Transaction t(1, 1, 0x01020304);
        // Up to 8 leading bytes go into the request and are then fed again as the start of the
        // answer.
        t.buildAsdu((pick >> 3) % 29, data, size < 8 ? static_cast<int>(size) : 8);
        // feedInChunks feeds only a pending transaction, so when buildAsdu leaves the status at
        // NONE a plain frame is built instead.
        if (t.getStatus() == XCDeviceTransaction::NONE)
            t.buildFrame(11, 0, nullptr);
        feedInChunks(t, data, size, chunk, XCIEC8705102Transaction::FRAME_SIZE);
        uint8_t copy[XCIEC8705102Transaction::FRAME_SIZE];
        if (t.copyAnswer(copy) > t.getReceivedCount())
            std::abort();
        sink += t.getCauseOfTransmission() + t.getStatus();
        break;
    }
    case 2: {
        XCZModemTransaction t;
        // Bit 3 sets the position and bits 4 and 5 the request, so the two vary separately: 27
        // gives position 0 and buildAckAndContinue.
        t.setPosition((pick >> 3) % 2 ? 0 : 100);
        switch ((pick >> 4) % 4) {
        case 0:
            t.buildHexHeader(XCZModemTransaction::ZRINIT, 0, 4, 0, 0x22);
            break;
        case 1:
            t.buildAckAndContinue(0, 0, 0, 0);
            break;
        case 2:
            t.buildFinalHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
            break;
        default:
            t.prepareAnswerOnly(false);
            break;
        }
        feedInChunks(t, data, size, chunk, XCZModemTransaction::FRAME_SIZE);
        if (t.getReceivedCount() > XCZModemTransaction::FRAME_SIZE)
            std::abort();
        // Parsing runs whatever status the feeding ended in, so incomplete answers reach it too.
        sink += t.parseAnswer();
        if (t.getDataLength() < 0 || t.getDataLength() > XCZModemTransaction::DATA_SIZE)
            std::abort();
        break;
    }
    case 3: {
        XCYuskTransaction t;
        static const uint8_t kKey[6] = {1, 2, 3, 4, 5, 6};
        switch ((pick >> 3) % 5) {
        case 0:
            t.buildIdentify(1);
            break;
        case 1:
            t.buildReadTag(1, (pick >> 6) % 2 != 0);
            break;
        case 2:
            t.buildLoadKey(1, kKey);
            break;
        case 3:
            t.buildReadBlocks(1, true, 4, (pick >> 6) + 1, nullptr);
            break;
        default:
            t.buildCommand24(1, 2);
            break;
        }
        feedInChunks(t, data, size, chunk, XCYuskTransaction::FRAME_SIZE);
        double number = 0;
        XCString text;
        XCWString wide;
        uint8_t copy[XCYuskTransaction::FRAME_SIZE];
        // Starts at 0 so that the comparison with the received count is defined even if copyAnswer
        // leaves it unset.
        int length = 0;
        sink += t.getTagNumber(number) + t.getTagText(text) + t.getTagTextWide(wide);
        sink += t.copyAnswer(copy, length) + t.getAnswerByte1() + t.getAnswerByte2();
        if (length > t.getReceivedCount())
            std::abort();
        break;
    }
    default: {
        XCParkingDeviceTransaction t;
        // With bit 3 set, up to 4 input bytes become request data as well as answer; otherwise the
        // request carries none.
        if ((pick >> 3) % 2)
            t.buildRequestWide(0x0102, pick >> 4, data, size < 4 ? static_cast<int>(size) : 4);
        else
            t.buildRequest(7, pick >> 4, nullptr, 0);
        feedInChunks(t, data, size, chunk, XCParkingDeviceTransaction::FRAME_SIZE);
        sink += t.getStatus() + t.getReceivedCount();
        break;
    }
    }
    (void)sink;
    return 0;
}
