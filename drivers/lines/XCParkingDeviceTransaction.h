#pragma once

#include <cstdint>

#include "drivers/lines/XCDeviceTransaction.h"

// Requests and answers of the parking devices: a one-byte or two-byte
// address (high byte first), command, data and the 8-bit sum of the bytes
// before it; an answer starts with the address and, when longer than the
// address, ends with the complement of the 8-bit sum of the bytes before it.
//
// The class also carries the big-endian value writers that many drivers
// use to fill the payload of their write requests.
class XCParkingDeviceTransaction : public XCDeviceTransaction {
public:
    static constexpr int FRAME_SIZE = 384;

    XCParkingDeviceTransaction();
    ~XCParkingDeviceTransaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    int getBytesExpected() const override;
    int getPreSendDelay() const override { return 10; }
    int getAnswerTimeout() const override { return 250; }
    void setStatus(int status) override { m_status = status; }
    int getExtraResult() const override { return 3; }

    // Each returns the expected answer length, or 0 when the request would
    // not fit the frame (the transaction is then cleared, status NONE).
    int buildRequest(int address, int command, const uint8_t* data, int length);
    int buildRequestWide(int address, int command, const uint8_t* data, int length);
    // Two-byte address, one answer byte whatever the command.
    int buildRequestWideShort(int address, int command, const uint8_t* data, int length);

    // The answer length a command gets, by address width.
    static int answerLength(int command, bool wideAddress);

    int getReceivedCount() const { return m_received; }
    int getExpectedLength() const { return m_expected; }

    // Value writers: the value most significant byte first; they return the
    // bytes written. Without a destination they log a warning and write
    // nothing. putWord refuses a value above 65535 (an error is logged and 0
    // returned; nothing is written), so a caller never sends its low 16 bits
    // by mistake.
    static int putWord(uint8_t* destination, int value);
    static int putLong(uint8_t* destination, int32_t value);
    static int putFloat(uint8_t* destination, double value);
    static int putInt64(uint8_t* destination, int64_t value);

private:
    int build(int address, bool wide, int command, const uint8_t* data, int length, int expected);

    uint8_t m_frame[FRAME_SIZE];
    int m_status;
    int m_requestLength;
    int m_expected;
    int m_received;
    int m_address;
    bool m_wide;
};
