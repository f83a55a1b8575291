#include "drivers/framework/XCZModemTransfer.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCZModemStatus.h"
#include "drivers/lines/XCZModemTransaction.h"
#include "foundation/sys/logMessage.h"

namespace {
// Steps in a row that bring the transfer no further before it gives up.
const int kZmMaxStalls = 10;

void zmPositionBytes(uint32_t position, int p[4]) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<int>((position >> (8 * i)) & 0xFF);
}
} // namespace

XCZModemTransfer::XCZModemTransfer(XCDriverConnection* line)
    : m_line(line), m_answerTimeoutMs(XCZModemTransaction::DEFAULT_ANSWER_TIMEOUT), m_receiveStartMs(180000) {
}

void XCZModemTransfer::progress(uint32_t total, uint32_t done) {
    if (m_progress) {
        m_progress->setTotal(total);
        m_progress->setTransferred(done);
    }
}

int XCZModemTransfer::run(XCZModemTransaction& t) {
    m_line->execute(&t, true);
    if (t.getStatus() != XCDeviceTransaction::OK)
        return -1;
    return t.parseAnswer();
}

int XCZModemTransfer::stopReceiving(XCZModemTransaction& t) {
    for (int i = 0; i < 3; ++i)
        cancel(t);
    return STOPPED;
}

void XCZModemTransfer::cancel(XCZModemTransaction& t) {
    t.setStatus(XCDeviceTransaction::ERROR); // loads the cancel frame
    m_line->execute(&t, false);
}

int XCZModemTransfer::sendFile(FILE* file, const char* name) {
    if (!m_line || !file)
        return FAILED;
    XCZModemTransaction t;
    t.setAnswerTimeout(m_answerTimeoutMs);
    t.setPosition(0);
    t.requestDataHeader();

    int r = -1;
    for (int tries = 0; tries < 3 && r != XCZModemTransaction::RESULT_PROCEED; ++tries) {
        t.buildTransferStart();
        r = run(t);
        if (r == XCZModemTransaction::RESULT_CANCEL)
            return CANCELLED;
    }
    if (r != XCZModemTransaction::RESULT_PROCEED) {
        logMessage(LogWarning, L"ZModem: the receiver did not answer the transfer start");
        cancel(t);
        return FAILED;
    }

    if (std::fseek(file, 0, SEEK_END) != 0)
        return FAILED;
    long size = std::ftell(file);
    if (size < 0)
        return FAILED;
    progress(static_cast<uint32_t>(size), 0);
    r = -1;
    for (int tries = 0; tries < 3 && r != XCZModemTransaction::RESULT_PROCEED; ++tries) {
        t.buildFileHeader(name, size);
        r = run(t);
        if (r == XCZModemTransaction::RESULT_CANCEL)
            return CANCELLED;
    }
    if (r != XCZModemTransaction::RESULT_PROCEED) {
        logMessage(LogWarning, L"ZModem: the receiver did not take the file header");
        cancel(t);
        return FAILED;
    }

    int failures = 0;
    int stalls = 0;
    for (;;) {
        uint32_t from = t.getPosition();
        if (!t.buildDataFrame(file)) {
            cancel(t);
            return FAILED;
        }
        r = run(t);
        if (r < 0) {
            // A step without a complete answer is sent again from the same
            // position, behind a header the receiver can find again.
            if (++failures > 2) {
                logMessage(LogWarning, L"ZModem: no answer to the data at position %u", from);
                cancel(t);
                return FAILED;
            }
            t.setPosition(from);
            t.requestDataHeader();
            continue;
        }
        failures = 0;
        progress(static_cast<uint32_t>(size), t.getPosition());
        if (r == XCZModemTransaction::RESULT_CANCEL)
            return CANCELLED;
        if (r == XCZModemTransaction::RESULT_RINIT_AFTER_EOF)
            break;
        if (r == XCZModemTransaction::RESULT_PROCEED && t.getPosition() <= from)
            ++stalls;
        else if (r == XCZModemTransaction::RESULT_REJECTED && t.isEndOfFileSent())
            ++stalls;
        else
            stalls = 0;
        if (stalls > kZmMaxStalls) {
            logMessage(LogWarning, L"ZModem: the receiver keeps asking for position %u", t.getPosition());
            cancel(t);
            return FAILED;
        }
    }

    for (int tries = 0; tries < 3; ++tries) {
        t.buildHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
        if (run(t) == XCZModemTransaction::RESULT_FIN)
            break;
    }
    t.buildOverAndOut();
    m_line->execute(&t, false);
    return DONE;
}

namespace {
// The plain receiving transfer: one destination, never stopped.
class ZmFileDestination : public XCZModemTransfer::ReceiveControl {
public:
    explicit ZmFileDestination(FILE* file) : m_file(file) {}
    int check() override { return GO_ON; }
    FILE* open(long) override { return std::fseek(m_file, 0, SEEK_SET) == 0 ? m_file : nullptr; }

private:
    FILE* m_file;
};
} // namespace

int XCZModemTransfer::receiveFile(FILE* destination, long& length) {
    length = -1;
    if (!destination)
        return FAILED;
    ZmFileDestination control(destination);
    return receiveFile(control, length);
}

int XCZModemTransfer::receiveFile(ReceiveControl& control, long& length) {
    length = -1;
    if (!m_line)
        return FAILED;
    XCZModemTransaction t;
    t.setAnswerTimeout(m_answerTimeoutMs);
    t.setPosition(0);

    // The receiver's buffer: 1024 bytes; it takes CRC-32 and can write
    // while it receives.
    if (control.check() == ReceiveControl::STOP)
        return stopReceiving(t);
    t.setExtraAnswerTime(m_receiveStartMs);
    t.buildHexHeader(XCZModemTransaction::ZRINIT, 0, 4, 0, 0x22);
    int r = run(t);
    t.setExtraAnswerTime(0);
    // A ZRQINIT in answer to ZRINIT is mostly one that crossed it: the
    // sender invited before our ZRINIT reached it, and its file header
    // follows. So the receiver first listens for that header, sending
    // nothing: a second ZRINIT would have the line drop the header already
    // on its way (it clears its input before it sends), and the sender,
    // taking it for a repeat, sends its header again only after a pause of
    // its own (5 s for lrzsz's sz). A sender that invites again, or stays
    // silent for the answer time, never had our ZRINIT: it gets it again.
    bool listened = false;
    for (int again = 0; again < 4 && (r == XCZModemTransaction::RESULT_RQINIT || (r < 0 && listened));
         ++again) {
        if (control.check() == ReceiveControl::STOP)
            return stopReceiving(t);
        listened = r == XCZModemTransaction::RESULT_RQINIT && !listened;
        if (listened)
            t.prepareHeaderOnly();
        else
            t.buildHexHeader(XCZModemTransaction::ZRINIT, 0, 4, 0, 0x22);
        r = run(t);
    }
    if (r == XCZModemTransaction::RESULT_CANCEL)
        return CANCELLED;
    if (r != XCZModemTransaction::RESULT_PROCEED) {
        logMessage(LogWarning, L"ZModem: no file header from the sender");
        cancel(t);
        return FAILED;
    }
    length = t.getFileInformation(0);
    if (control.check() == ReceiveControl::STOP)
        return stopReceiving(t);
    if (length == 0 && control.endsEmptyFiles()) {
        // Nothing to fetch: the session is closed at once.
        for (int tries = 0; tries < 3; ++tries) {
            if (control.check() == ReceiveControl::STOP)
                return stopReceiving(t);
            t.buildHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
            if (run(t) == XCZModemTransaction::RESULT_FIN) {
                t.buildFinalHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
                m_line->execute(&t, true);
                break;
            }
        }
        return EMPTY;
    }
    progress(length > 0 ? static_cast<uint32_t>(length) : 0, 0);
    FILE* destination = control.open(length);
    if (!destination) {
        cancel(t);
        return FAILED;
    }

    enum { ASK_POSITION, ACK, ACK_AND_CONTINUE, LISTEN } next = ASK_POSITION;
    uint32_t position = 0;
    t.setPosition(0);
    int failures = 0;
    for (;;) {
        const int request = control.check();
        if (request == ReceiveControl::STOP)
            return stopReceiving(t);
        if (request == ReceiveControl::SKIP) {
            cancel(t);
            return SKIPPED;
        }
        int p[4];
        zmPositionBytes(position, p);
        switch (next) {
        case ASK_POSITION:
            t.buildHexHeader(XCZModemTransaction::ZRPOS, p[0], p[1], p[2], p[3]);
            break;
        case ACK:
            t.buildHexHeader(XCZModemTransaction::ZACK, p[0], p[1], p[2], p[3]);
            break;
        case ACK_AND_CONTINUE:
            t.buildAckAndContinue(p[0], p[1], p[2], p[3]);
            break;
        case LISTEN:
            t.prepareAnswerOnly(true);
            break;
        }
        r = run(t);
        if (r == XCZModemTransaction::RESULT_CANCEL)
            return CANCELLED;
        bool data = r == XCZModemTransaction::RESULT_PROCEED || r == XCZModemTransaction::RESULT_DATA_GO_ON ||
                    r == XCZModemTransaction::RESULT_DATA_ACK || r == XCZModemTransaction::RESULT_EOF;
        // Only data that continues the file exactly is written.
        if (data && t.getPosition() != position + static_cast<uint32_t>(t.getDataLength()))
            data = false;
        if (!data) {
            t.setPosition(position);
            if (++failures > 2) {
                logMessage(LogWarning, L"ZModem: no usable data at position %u", position);
                cancel(t);
                return FAILED;
            }
            next = ASK_POSITION;
            continue;
        }
        failures = 0;
        int n = t.getDataLength();
        if (n > 0 &&
            std::fwrite(t.getData(), 1, static_cast<size_t>(n), destination) != static_cast<size_t>(n)) {
            logMessage(LogErr, L"ZModem: the received file cannot be written");
            cancel(t);
            return FAILED;
        }
        position = t.getPosition();
        progress(length > 0 ? static_cast<uint32_t>(length) : 0, position);
        if (r == XCZModemTransaction::RESULT_EOF)
            break;
        next = r == XCZModemTransaction::RESULT_DATA_GO_ON ? LISTEN
               : r == XCZModemTransaction::RESULT_DATA_ACK ? ACK_AND_CONTINUE
                                                           : ACK;
    }
    if (std::fflush(destination) != 0) {
        cancel(t);
        return FAILED;
    }

    t.buildHexHeader(XCZModemTransaction::ZRINIT, 0, 4, 0, 0x23);
    r = run(t);
    if (r == XCZModemTransaction::RESULT_FIN || r == XCZModemTransaction::RESULT_PROCEED) {
        t.buildFinalHexHeader(XCZModemTransaction::ZFIN, 0, 0, 0, 0);
        m_line->execute(&t, true);
    }
    return DONE;
}
