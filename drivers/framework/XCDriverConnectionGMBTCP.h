#pragma once

#include "drivers/framework/XCDriverConnectionGenericBase.h"

// A Modbus/TCP line: the RTU request without its CRC behind a 6-byte header
// whose transaction id grows by one for every request.
class XCDriverConnectionGMBTCP : public XCDriverConnectionGenericBase {
public:
    XCDriverConnectionGMBTCP();
    const wchar_t* getType() const override { return L"COM_GMBTCP"; }
    int matchesLineConfig() override { return 3; }

    int sendRequest(XCDeviceTransaction* transaction) override;

    int getTransactionId() const { return m_transactionId; }

    // The fixed part of the answer time limit (tests shorten it).
    static void setAnswerLimitMs(int ms);

protected:
    // The answer waits timeOut + 30 s; a busy answer (exception 6) is sent
    // again after 100 ms with a new id; an acknowledge (exception 5) waits
    // on; a failed read closes and opens the connection.
    int answerLimitMs(XCDeviceTransaction* transaction) override;
    void recoverConnection() override;
    int feedAnswer(XCDeviceTransaction* transaction, const uint8_t* bytes, int count) override;

private:
    static constexpr int kMaxPdu = 384;
    int sendKeptRequest(XCDeviceTransaction* transaction);

    uint16_t m_transactionId;
    uint8_t m_request[kMaxPdu];
    int m_requestLength;
};
