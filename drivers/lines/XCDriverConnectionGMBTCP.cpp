#include "drivers/lines/XCDriverConnectionGMBTCP.h"

#include <atomic>
#include <cstring>

#include "drivers/lines/XCConnectionTCP.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "foundation/sys/ThreadSupport.h"

namespace {
std::atomic<int> g_answerLimitMs(30000);
}

void XCDriverConnectionGMBTCP::setAnswerLimitMs(int ms) { g_answerLimitMs.store(ms); }

XCDriverConnectionGMBTCP::XCDriverConnectionGMBTCP()
    : XCDriverConnectionGenericBase(new XCConnectionTCP()), m_transactionId(0), m_requestLength(0) {}

int XCDriverConnectionGMBTCP::sendRequest(XCDeviceTransaction* transaction) {
    int length = transaction->getRequestLength() - 2;
    if (length < 0)
        length = 0;
    if (length > kMaxPdu)
        length = kMaxPdu;
    // The answer overwrites the transaction's frame: keep the request for a
    // repetition after a busy answer.
    std::memcpy(m_request, transaction->getFrame(), static_cast<size_t>(length));
    m_requestLength = length;
    return sendKeptRequest(transaction);
}

int XCDriverConnectionGMBTCP::sendKeptRequest(XCDeviceTransaction* transaction) {
    ++m_transactionId;
    int length = m_requestLength;
    uint8_t block[6 + kMaxPdu];
    block[0] = static_cast<uint8_t>(m_transactionId >> 8);
    block[1] = static_cast<uint8_t>(m_transactionId & 0xFF);
    block[2] = 0;
    block[3] = 0;
    block[4] = static_cast<uint8_t>((length >> 8) & 0xFF);
    block[5] = static_cast<uint8_t>(length & 0xFF);
    std::memcpy(block + 6, m_request, static_cast<size_t>(length));
    if (!m_connection->write(block, length + 6)) {
        m_connection->close();
        m_connection->open();
        transaction->setStatus(XCDeviceTransaction::ERROR);
        return 0;
    }
    return 1;
}

int XCDriverConnectionGMBTCP::receiveAnswer(XCDeviceTransaction* transaction) {
    uint32_t begin = getTickCountMs();
    int limit = getTimeOut() + g_answerLimitMs.load();
    uint8_t buffer[2048];
    for (;;) {
        if (tickDiffMs(getTickCountMs(), begin) >= limit || ioAborted()) {
            transaction->setStatus(XCDeviceTransaction::TIMEOUT);
            return 0;
        }
        int got = m_connection->read(buffer, sizeof(buffer), transaction->getBytesExpected());
        if (got < 0) {
            m_connection->close();
            m_connection->open();
            transaction->setStatus(XCDeviceTransaction::ERROR);
            return 0;
        }
        if (got > 0) {
            int code = transaction->feedTcpAnswer(m_transactionId, buffer, got);
            if (code == 6) {
                sleepMs(100);
                if (!sendKeptRequest(transaction))
                    return 0;
            } else if (transaction->getStatus() != XCDeviceTransaction::PENDING) {
                return 1;
            }
        }
        sleepMs(5);
    }
}
