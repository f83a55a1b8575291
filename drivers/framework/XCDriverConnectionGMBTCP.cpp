#include "drivers/framework/XCDriverConnectionGMBTCP.h"

#include <atomic>
#include <cstring>

#include "drivers/lines/XCConnectionTCP.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "foundation/sys/ThreadSupport.h"

namespace {
std::atomic<int> g_answerLimitMs(30000);
}

void XCDriverConnectionGMBTCP::setAnswerLimitMs(int ms) {
    g_answerLimitMs.store(ms);
}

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
        recoverConnection();
        transaction->setStatus(XCDeviceTransaction::ERROR);
        return 0;
    }
    return 1;
}

int XCDriverConnectionGMBTCP::answerLimitMs(XCDeviceTransaction* transaction) {
    if (transaction && transaction->hasBoundedWait())
        return XCDriverConnectionGenericBase::answerLimitMs(transaction);
    return getTimeOut() + g_answerLimitMs.load();
}

void XCDriverConnectionGMBTCP::recoverConnection() {
    m_connection->close();
    m_connection->open();
}

int XCDriverConnectionGMBTCP::feedAnswer(XCDeviceTransaction* transaction, const uint8_t* bytes, int count) {
    int code = transaction->feedTcpAnswer(m_transactionId, bytes, count);
    if (code == 6) {
        // Device busy: the same request again under a new id.
        sleepMs(100);
        return sendKeptRequest(transaction) ? 0 : -1;
    }
    return transaction->getStatus() != XCDeviceTransaction::PENDING ? 1 : 0;
}
