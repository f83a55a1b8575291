#pragma once

#include <cstdint>

// One request and its answer on a field bus. A driver fills it with a
// builder, the line runs it (sends getFrame's request, feeds back what
// arrives) and the driver reads the decoded answer from the same object.
class XCDeviceTransaction {
public:
    enum Status : int {
        NONE = 0,
        PENDING = 1,
        ERROR = 2,
        TIMEOUT = 3,
        BAD_CRC = 4,
        BAD_REQUEST = 5,
        OK = 6,
        BUSY = 7,
        BAD_ANSWER = 8,
    };

    virtual ~XCDeviceTransaction() {}

    virtual int getStatus() const = 0;
    virtual int getRequestLength() const = 0;
    // The request before sending, the answer after receiving.
    virtual uint8_t* getFrame() = 0;
    // Appends received bytes; sets the final status once the answer is
    // complete.
    virtual void feedSerialAnswer(const uint8_t* bytes, int count) = 0;
    // The same for an answer behind a Modbus/TCP header; -1 when the
    // protocol has no such framing.
    virtual int feedTcpAnswer(int transactionId, const uint8_t* bytes, int count) { return -1; }
    virtual int getBytesExpected() const = 0;
    virtual int getPreSendDelay() const = 0;
    virtual int getAnswerTimeout() const = 0;
    virtual void setStatus(int status) = 0;
    // The protocol's code: Modbus 0, ZelBus 1, ZModem 2, parking 3,
    // IEC 870-5-102 5, Yusk 7.
    virtual int getExtraResult() const = 0;

    // A bounded wait: the line gives the answer no more than the answer
    // timeout and its own time-out, even where it usually waits longer for
    // a slow gateway (Modbus/TCP). Asked for the reads of a device that
    // has not answered, so that a silent device holds its line briefly.
    void setBoundedWait(bool bounded) { m_boundedWait = bounded; }
    bool hasBoundedWait() const { return m_boundedWait; }

private:
    bool m_boundedWait = false;
};

// "NONE" ... "BAD_ANSWER", "?" outside 0 to 8.
const wchar_t* transactionStatusNameW(int status);
const char* transactionStatusName(int status);
