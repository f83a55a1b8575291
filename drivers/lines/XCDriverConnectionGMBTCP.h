#pragma once

#include "drivers/lines/XCDriverConnectionGenericBase.h"

// A Modbus/TCP line: the RTU request without its CRC behind a 6-byte header
// whose transaction id grows by one for every request.
class XCDriverConnectionGMBTCP : public XCDriverConnectionGenericBase {
public:
    XCDriverConnectionGMBTCP();
    const wchar_t* getType() const override { return L"COM_GMBTCP"; }
    int matchesLineConfig() override { return 3; }

    int sendRequest(XCDeviceTransaction* transaction) override;
    // Waits timeOut + 30 s; a busy answer (exception 6) is sent again after
    // 100 ms with a new id; an acknowledge (exception 5) waits on.
    int receiveAnswer(XCDeviceTransaction* transaction) override;

    int getTransactionId() const { return m_transactionId; }

    // The fixed part of the answer time limit (tests shorten it).
    static void setAnswerLimitMs(int ms);

private:
    static constexpr int kMaxPdu = 384;
    int sendKeptRequest(XCDeviceTransaction* transaction);

    uint16_t m_transactionId;
    uint8_t m_request[kMaxPdu];
    int m_requestLength;
};
