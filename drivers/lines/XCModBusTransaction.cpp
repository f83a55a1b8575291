#include "drivers/lines/XCModBusTransaction.h"

#include <cstring>

namespace {

void putWord(uint8_t* p, int32_t value) {
    p[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    p[1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace

XCModBusTransaction::XCModBusTransaction(int32_t preSendDelayMs, int32_t extraTimeoutMs)
    : m_status(STATUS_NONE), m_requestLength(0), m_expectedLength(0), m_receivedCount(0), m_slave(0),
      m_first(0), m_count(0), m_exceptionCode(0), m_preSendDelayMs(preSendDelayMs),
      m_extraTimeoutMs(extraTimeoutMs) {
    std::memset(m_frame, 0, sizeof m_frame);
}

XCModBusTransaction::~XCModBusTransaction() = default;

uint16_t XCModBusTransaction::crc16(const uint8_t* bytes, int32_t count) {
    uint16_t crc = 0xFFFF;
    for (int32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void XCModBusTransaction::finishRequest(int32_t length, int32_t expected, int32_t slave, int32_t first,
                                        int32_t count) {
    const uint16_t crc = crc16(m_frame, length);
    m_frame[length] = static_cast<uint8_t>(crc & 0xFF);
    m_frame[length + 1] = static_cast<uint8_t>(crc >> 8);
    m_requestLength = length + 2;
    m_expectedLength = expected;
    m_receivedCount = 0;
    m_slave = slave;
    m_first = first;
    m_count = count;
    m_exceptionCode = 0;
    m_status = STATUS_PENDING;
}

void XCModBusTransaction::buildReadRegisters(int32_t slave, int32_t first, int32_t count, int32_t function) {
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    putWord(m_frame + 2, first);
    putWord(m_frame + 4, count);
    finishRequest(6, 2 * count + 5, slave, first, count);
}

void XCModBusTransaction::buildReadBits(int32_t slave, int32_t first, int32_t count, int32_t function) {
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    putWord(m_frame + 2, first);
    putWord(m_frame + 4, count);
    finishRequest(6, count / 8 + 5 + (count % 8 != 0 ? 1 : 0), slave, first, count);
}

void XCModBusTransaction::buildWriteCoil(int32_t slave, int32_t address, bool on, int32_t function) {
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    putWord(m_frame + 2, address);
    m_frame[4] = on ? 0xFF : 0x00;
    m_frame[5] = 0x00;
    finishRequest(6, 8, slave, m_first, m_count);
}

void XCModBusTransaction::buildWriteRegisters(int32_t slave, int32_t address, int32_t count, const uint8_t* data,
                                              int32_t function) {
    const int32_t header = function == 16 ? 7 : 4;
    if (count < 0 || (count > 0 && !data) || header + 2 * count + 2 > FRAME_SIZE) {
        m_status = STATUS_NONE;
        m_requestLength = 0;
        return;
    }
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    putWord(m_frame + 2, address);
    if (function == 16) {
        putWord(m_frame + 4, count);
        m_frame[6] = static_cast<uint8_t>(2 * count);
    }
    if (count > 0)
        std::memcpy(m_frame + header, data, static_cast<size_t>(2 * count));
    finishRequest(header + 2 * count, 8, slave, address, count);
}

void XCModBusTransaction::feedSerialAnswer(const uint8_t* bytes, int32_t count) {
    if (m_status != STATUS_PENDING || !bytes || count <= 0)
        return;
    int32_t room = FRAME_SIZE - m_receivedCount;
    if (count > room)
        count = room;
    std::memcpy(m_frame + m_receivedCount, bytes, static_cast<size_t>(count));
    m_receivedCount += count;
    if (m_receivedCount < 5)
        return;
    if (m_receivedCount != m_expectedLength && (m_frame[1] & 0x80) == 0)
        return;
    if (m_frame[0] != static_cast<uint8_t>(m_slave)) {
        m_status = STATUS_ERROR;
        return;
    }
    const uint16_t crc = crc16(m_frame, m_receivedCount - 2);
    if (m_frame[m_receivedCount - 2] != (crc & 0xFF) || m_frame[m_receivedCount - 1] != (crc >> 8)) {
        m_status = STATUS_BAD_CRC;
        return;
    }
    if (m_frame[1] & 0x80) {
        m_exceptionCode = m_frame[2];
        m_status = STATUS_BAD_REQUEST;
        return;
    }
    m_exceptionCode = 0;
    m_status = STATUS_OK;
}

int32_t XCModBusTransaction::answerDataByte(int32_t index) const {
    // Data begins after station, function and byte count and ends before
    // the CRC.
    if (index < 0 || 3 + index >= m_receivedCount - 2)
        return -1;
    return m_frame[3 + index];
}

uint16_t XCModBusTransaction::getRegister(int32_t address) const {
    const int64_t i = static_cast<int64_t>(address) - m_first;
    if (i < 0 || i > FRAME_SIZE)
        return 0;
    const int32_t high = answerDataByte(static_cast<int32_t>(2 * i));
    const int32_t low = answerDataByte(static_cast<int32_t>(2 * i + 1));
    if (high < 0 || low < 0)
        return 0;
    return static_cast<uint16_t>(high * 256 + low);
}

int32_t XCModBusTransaction::getBit(int32_t address) const {
    const int64_t j = static_cast<int64_t>(address) - m_first;
    if (j < 0 || j / 8 > FRAME_SIZE)
        return 0;
    const int32_t byte = answerDataByte(static_cast<int32_t>(j / 8));
    if (byte < 0)
        return 0;
    return (byte >> (j % 8)) & 1;
}
