// Modbus answers from the wire fed into a transaction, as RTU and as
// Modbus/TCP, in chunks the input chooses; then every getter is read.
#include "drivers/lines/XCModBusTransaction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096)
        return 0;
    // Header: request kind, count, chunk size, transaction id.
    int kind = data[0] % 4;
    // Runs from 0 to 255, so empty requests and ones above the 125 registers Modbus allows in a
    // read are tried too.
    int count = data[1];
    int chunk = (data[2] % 64) + 1;
    int tid = data[3];
    data += 4;
    size -= 4;
    // The same bytes are replayed into a fresh transaction, first as serial and then as TCP, so no
    // state carries over between the passes.
    for (int tcp = 0; tcp < 2; ++tcp) {
        XCModBusTransaction t;
        switch (kind) {
        case 0:
            t.buildReadRegisters(1, 0, count, 3);
            break;
        case 1:
            t.buildReadBits(1, 0, count, 1);
            break;
        case 2:
            t.buildReadFileRecord(1, 4, 0, count);
            break;
        default:
            t.buildRawPdu(1, 0x2B, data, 0, count);
            break;
        }
        for (size_t at = 0; at < size && t.getStatus() == XCDeviceTransaction::PENDING; at += chunk) {
            int n = static_cast<int>(size - at < static_cast<size_t>(chunk) ? size - at : chunk);
            if (tcp)
                t.feedTcpAnswer(tid, data + at, n);
            else
                t.feedSerialAnswer(data + at, n);
            // Checked after every chunk, so a count that goes out of range midway is caught even
            // if a later chunk would bring it back.
            if (t.getReceivedCount() < 0 || t.getReceivedCount() > XCModBusTransaction::FRAME_SIZE ||
                t.getBytesExpected() < 0)
                std::abort();
        }
        volatile long sink = 0;
        // Goes past both ends on purpose: a count of 10 reads indexes -2 to 13, so the getters
        // must cope with negative and too large ones.
        for (int r = -2; r < count + 4; ++r) {
            sink += t.getRegister(r) + t.getRegisterSwapped(r) + t.getDataByte(r);
            sink += t.getBit(r) + t.isBitSetMsbFirst(r);
            sink +=
                t.getFileRecordRegister(r, 1) + t.getFileRecordRegister(r, 2) + t.getFileRecordRegister(r, 3);
            // Compared rather than added, because converting a NaN or a huge float to long is
            // undefined.
            sink += static_cast<long>(t.getFloat(r) == 0.0);
        }
        sink += t.getBitsValue(0, 32) + t.getBitsValueModbusOrder(3, 17);
        XCString text;
        t.dumpAnswer(text);
        (void)sink;
    }
    return 0;
}
