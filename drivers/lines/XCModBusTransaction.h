#pragma once

#include <cstdint>

// One Modbus RTU request and its answer.
//
// For now this holds only what the variable model needs: the register and
// bit reads with their answer, the register and coil writes, and the RTU
// answer check. The line drivers' full transaction family builds on it.
//
// The frame holds the request (station, function, data, CRC) and then the
// answer in the same form. Multi-byte fields are big-endian except the CRC
// (CRC-16 of Modbus: reflected polynomial 0xA001, initial value 0xFFFF,
// appended low byte first).
class XCModBusTransaction {
public:
    enum Status : int32_t {
        STATUS_NONE = 0,
        STATUS_PENDING = 1,
        STATUS_ERROR = 2,
        STATUS_TIMEOUT = 3,
        STATUS_BAD_CRC = 4,
        STATUS_BAD_REQUEST = 5,
        STATUS_OK = 6
    };
    enum : int32_t { FRAME_SIZE = 384 };

    XCModBusTransaction(int32_t preSendDelayMs, int32_t extraTimeoutMs);
    virtual ~XCModBusTransaction();

    // Builders: each writes the request from frame byte 0, appends the CRC,
    // sets the expected answer length, empties the answer and makes the
    // status PENDING.
    // slave, function, first (2), count (2); answer 2 * count + 5 bytes.
    void buildReadRegisters(int32_t slave, int32_t first, int32_t count, int32_t function);
    // slave, function, first (2), count (2); answer count / 8 + 5 bytes, one
    // more when count is not a multiple of 8.
    void buildReadBits(int32_t slave, int32_t first, int32_t count, int32_t function);
    // slave, function, address (2), 0xFF 0x00 for on or 0x00 0x00; answer 8.
    void buildWriteCoil(int32_t slave, int32_t address, bool on, int32_t function);
    // Function 16: slave, 16, address (2), count (2), byte count (2 * count),
    // then 2 * count data bytes; any other function: slave, function,
    // address (2), then the data bytes. The data is copied unchanged. A
    // request that does not fit the frame builds nothing (status NONE).
    // Answer 8 bytes.
    void buildWriteRegisters(int32_t slave, int32_t address, int32_t count, const uint8_t* data,
                             int32_t function);

    // Appends received answer bytes (beyond the frame they are dropped) and
    // judges the answer once it is complete: another station gives ERROR,
    // a wrong CRC BAD_CRC, an exception answer (function high bit, judged
    // from 5 bytes on) BAD_REQUEST with its code, a good answer OK.
    void feedSerialAnswer(const uint8_t* bytes, int32_t count);

    int32_t getStatus() const { return m_status; }
    void setStatus(int32_t status) { m_status = status; }
    int32_t getRequestLength() const { return m_requestLength; }
    // The request before the answer is fed, the answer afterwards.
    const uint8_t* getFrame() const { return m_frame; }
    int32_t getExceptionCode() const { return m_exceptionCode; }
    int32_t getPreSendDelay() const { return m_preSendDelayMs; }
    // The extra time-out plus 750 ms.
    int32_t getAnswerTimeout() const { return m_extraTimeoutMs + 750; }

    // Register `address` of a register-read answer, counted from the first
    // register requested (most significant byte first). A register outside
    // the received answer reads 0.
    uint16_t getRegister(int32_t address) const;
    // Bit `address` of a bit-read answer, counted from the first bit
    // requested, least significant bit of each data byte first; 0 or 1. A bit
    // outside the received answer reads 0.
    int32_t getBit(int32_t address) const;

    // The CRC-16 of Modbus over count bytes.
    static uint16_t crc16(const uint8_t* bytes, int32_t count);

private:
    void finishRequest(int32_t length, int32_t expected, int32_t slave, int32_t first, int32_t count);
    // The answer data byte `index` (after station, function and byte
    // count), or -1 when it was not received.
    int32_t answerDataByte(int32_t index) const;

    uint8_t m_frame[FRAME_SIZE];
    int32_t m_status;
    int32_t m_requestLength;
    int32_t m_expectedLength;
    int32_t m_receivedCount;
    int32_t m_slave;
    int32_t m_first;
    int32_t m_count;
    int32_t m_exceptionCode;
    int32_t m_preSendDelayMs;
    int32_t m_extraTimeoutMs;
};
