#pragma once

#include "drivers/lines/XCDeviceTransaction.h"
#include "foundation/text/XCStringT.h"
#include "model/variables/ModbusRegisterAccess.h"

// A Modbus request and answer. The frame holds the RTU form (station,
// function, data, CRC low byte first); the Modbus/TCP line wraps it in its
// header and feedTcpAnswer strips the header from the answer again.
//
// Builders refuse a request that would not fit the frame or that the
// protocol does not allow (1 to 125 registers to read, 1 to 2000 bits to
// read, 1 to 123 registers to write with function 16): they return false and
// leave the transaction cleared (status NONE), so nothing goes on the line. Getters read only inside
// the answer received; outside it they give 0.
class XCModBusTransaction : public XCDeviceTransaction, public ModbusRegisterAccess {
public:
    static constexpr int FRAME_SIZE = 384;
    // The protocol's limits of one request.
    static constexpr int kMaxReadRegisters = 125;
    static constexpr int kMaxReadBits = 2000;
    static constexpr int kMaxWriteRegisters = 123;

    enum Kind : int {
        KIND_NONE = 0,
        KIND_READ_REGISTERS = 1,
        KIND_WRITE = 2,
        KIND_READ_BITS = 3,
        KIND_WRITE_SINGLE = 4,
        KIND_READ_FILE_RECORD = 5,
        KIND_RAW_PDU = 6,
    };

    XCModBusTransaction(int preSendDelayMs = 40, int extraTimeoutMs = 0);
    ~XCModBusTransaction() override;

    int getStatus() const override { return m_status; }
    int getRequestLength() const override { return m_requestLength; }
    uint8_t* getFrame() override { return m_frame; }
    const uint8_t* frame() const { return m_frame; }
    void feedSerialAnswer(const uint8_t* bytes, int count) override;
    // Returns 5 or 6 for an acknowledge or busy answer (the status stays
    // PENDING and the bytes are dropped), else 0. A complete answer under
    // another transaction id is a stale answer: it is dropped and the
    // bytes behind it are kept.
    int feedTcpAnswer(int transactionId, const uint8_t* bytes, int count) override;
    int getBytesExpected() const override;
    int getPreSendDelay() const override { return m_preSendDelay; }
    int getAnswerTimeout() const override { return m_extraTimeout + 750; }
    void setStatus(int status) override { m_status = status; }
    int getExtraResult() const override { return 0; }

    bool buildReadRegisters(int slave, int first, int count, int function) override;
    bool buildReadBits(int slave, int first, int count, int function) override;
    bool buildWriteCoil(int slave, int address, bool on, int function) override;
    bool buildWriteSingle(int slave, int address, int value, int function);
    bool buildWriteRegisters(int slave, int address, int count, const uint8_t* data, int function) override;
    bool buildReadFileRecord(int slave, int file, int record, int length);
    // Station and PDU as given; the station is taken from the first byte.
    bool buildRawRequest(const uint8_t* bytes, int n);
    bool buildRawPdu(int slave, int function, const uint8_t* data, int n, int answerLength);

    void clear();
    void setExtraTimeout(int ms) { m_extraTimeout = ms; }
    int getExceptionCode() const { return m_exceptionCode; }
    int getSlaveAddress() const { return m_slave; }
    int getKind() const { return m_kind; }
    int getReceivedCount() const { return m_received; }
    int getExpectedLength() const { return m_expected; }

    int getRegister(int reg) const override;
    int getRegisterSwapped(int reg) const;
    int getDataByte(int index) const;
    double getFloat(int reg) const override;
    bool getBit(int bit) const override;
    bool isBitSetMsbFirst(int bit) const;
    unsigned getBitsValue(int start, int n) const;
    unsigned getBitsValueModbusOrder(int start, int n) const override;
    int getFileRecordRegister(int reg, int part) const;

    // Writes value as a big-endian IEEE single into 4 bytes; 0 without a
    // buffer.
    static int encodeFloat(uint8_t* buffer, double value);

    // Trace texts for debugging.
    void dumpRequest(XCString& out) const;
    void dumpAnswer(XCString& out) const;

private:
    bool begin(int slave, int requestBytes, int expected, int kind);
    // slave, function, two 16-bit fields, CRC.
    bool buildSixByte(int slave, int function, int address, int value, int expected, int kind);
    void append(const uint8_t* bytes, int count);
    void finishRequest(int length);
    void judgeRtu();
    int byteAt(int index) const; // answer byte, -1 outside the answer

    uint8_t m_frame[FRAME_SIZE];
    int m_status;
    int m_requestLength;
    int m_expected;
    int m_received;
    int m_slave;
    int m_kind;
    int m_first;
    int m_count;
    int m_exceptionCode;
    int m_preSendDelay;
    int m_extraTimeout;
};
