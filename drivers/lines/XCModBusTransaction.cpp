#include "drivers/lines/XCModBusTransaction.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/codec/Crc16Modbus.h"
#include "foundation/sys/logMessage.h"

static void put16(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    p[1] = static_cast<uint8_t>(value & 0xFF);
}

XCModBusTransaction::XCModBusTransaction(int preSendDelayMs, int extraTimeoutMs)
    : m_status(NONE), m_requestLength(0), m_expected(0), m_received(0), m_slave(0), m_kind(KIND_NONE),
      m_first(0), m_count(0), m_exceptionCode(0), m_preSendDelay(preSendDelayMs),
      m_extraTimeout(extraTimeoutMs) {
    std::memset(m_frame, 0, sizeof(m_frame));
}

XCModBusTransaction::~XCModBusTransaction() {}

void XCModBusTransaction::clear() {
    m_status = NONE;
    m_requestLength = 0;
    m_expected = 0;
    m_received = 0;
    m_kind = KIND_NONE;
    m_exceptionCode = 0;
}

bool XCModBusTransaction::begin(int slave, int requestBytes, int expected, int kind) {
    clear();
    // The request with its CRC must fit the frame; so must the answer.
    if (requestBytes < 2 || requestBytes > FRAME_SIZE || expected < 0 || expected > FRAME_SIZE)
        return false;
    m_slave = slave & 0xFF;
    m_expected = expected;
    m_kind = kind;
    return true;
}

void XCModBusTransaction::finishRequest(int length) {
    uint16_t crc = crc16Modbus(m_frame, static_cast<size_t>(length));
    m_frame[length] = static_cast<uint8_t>(crc & 0xFF);
    m_frame[length + 1] = static_cast<uint8_t>(crc >> 8);
    m_requestLength = length + 2;
    m_received = 0;
    m_status = PENDING;
}

bool XCModBusTransaction::buildSixByte(int slave, int function, int address, int value, int expected,
                                       int kind) {
    if (!begin(slave, 8, expected, kind))
        return false;
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    put16(m_frame + 2, address);
    put16(m_frame + 4, value);
    finishRequest(6);
    return true;
}

bool XCModBusTransaction::buildReadRegisters(int slave, int first, int count, int function) {
    if (count < 1 || count > kMaxReadRegisters)
        return clear(), false;
    if (!buildSixByte(slave, function, first, count, 2 * count + 5, KIND_READ_REGISTERS))
        return false;
    m_first = first;
    m_count = count;
    return true;
}

bool XCModBusTransaction::buildReadBits(int slave, int first, int count, int function) {
    if (count < 1 || count > kMaxReadBits)
        return clear(), false;
    int expected = count / 8 + 5 + (count % 8 ? 1 : 0);
    if (!buildSixByte(slave, function, first, count, expected, KIND_READ_BITS))
        return false;
    m_first = first;
    m_count = count;
    return true;
}

bool XCModBusTransaction::buildWriteCoil(int slave, int address, bool on, int function) {
    return buildSixByte(slave, function, address, on ? 0xFF00 : 0x0000, 8, KIND_WRITE_SINGLE);
}

bool XCModBusTransaction::buildWriteSingle(int slave, int address, int value, int function) {
    return buildSixByte(slave, function, address, value, 8, KIND_WRITE_SINGLE);
}

bool XCModBusTransaction::buildWriteRegisters(int slave, int address, int count, const uint8_t* data,
                                              int function) {
    if (count < 0 || (count > 0 && !data))
        return clear(), false;
    bool block = function == 16;
    if (block && (count < 1 || count > kMaxWriteRegisters))
        return clear(), false;
    int length = (block ? 7 : 4) + 2 * count;
    // The byte count of function 16 is one byte: at most 127 registers.
    if ((block && 2 * count > 255) || !begin(slave, length + 2, 8, KIND_WRITE))
        return false;
    m_first = address;
    m_count = count;
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    put16(m_frame + 2, address);
    int at = 4;
    if (block) {
        put16(m_frame + 4, count);
        m_frame[6] = static_cast<uint8_t>(2 * count);
        at = 7;
    }
    if (count > 0)
        std::memcpy(m_frame + at, data, static_cast<size_t>(2 * count));
    finishRequest(length);
    return true;
}

bool XCModBusTransaction::buildReadFileRecord(int slave, int file, int record, int length) {
    if (length < 0 || !begin(slave, 12, 2 * length + 7, KIND_READ_FILE_RECORD))
        return false;
    m_first = record;
    m_count = length;
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = 0x14;
    m_frame[2] = 7;
    m_frame[3] = 6;
    put16(m_frame + 4, file);
    put16(m_frame + 6, record);
    put16(m_frame + 8, length);
    finishRequest(10);
    return true;
}

bool XCModBusTransaction::buildRawRequest(const uint8_t* bytes, int n) {
    if (!bytes || n < 1 || !begin(bytes[0], n + 2, 8, KIND_WRITE))
        return false;
    std::memmove(m_frame, bytes, static_cast<size_t>(n));
    finishRequest(n);
    return true;
}

bool XCModBusTransaction::buildRawPdu(int slave, int function, const uint8_t* data, int n, int answerLength) {
    if (n < 0 || (n > 0 && !data) || !begin(slave, n + 4, answerLength, KIND_RAW_PDU))
        return false;
    m_first = -1;
    m_count = -1;
    m_frame[0] = static_cast<uint8_t>(slave);
    m_frame[1] = static_cast<uint8_t>(function);
    if (n > 0)
        std::memmove(m_frame + 2, data, static_cast<size_t>(n));
    finishRequest(n + 2);
    return true;
}

int XCModBusTransaction::getBytesExpected() const {
    int missing = m_expected - m_received;
    return missing > 0 ? missing : 0;
}

void XCModBusTransaction::append(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0)
        return;
    // Bytes beyond the frame are dropped.
    int room = FRAME_SIZE - m_received;
    int take = count < room ? count : room;
    if (take > 0) {
        std::memcpy(m_frame + m_received, bytes, static_cast<size_t>(take));
        m_received += take;
    }
}

void XCModBusTransaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    append(bytes, count);
    judgeRtu();
}

void XCModBusTransaction::judgeRtu() {
    if (m_received < 5)
        return;
    bool exception = (m_frame[1] & 0x80) != 0;
    if (m_received != m_expected && !exception)
        return;
    if (m_frame[0] != m_slave) {
        m_status = ERROR;
        return;
    }
    uint16_t crc = crc16Modbus(m_frame, static_cast<size_t>(m_received - 2));
    uint16_t given = static_cast<uint16_t>(m_frame[m_received - 2] | (m_frame[m_received - 1] << 8));
    if (crc != given) {
        m_status = BAD_CRC;
        return;
    }
    if (exception) {
        m_exceptionCode = m_frame[2];
        m_status = BAD_REQUEST;
        return;
    }
    m_exceptionCode = 0;
    m_status = OK;
}

int XCModBusTransaction::feedTcpAnswer(int transactionId, const uint8_t* bytes, int count) {
    append(bytes, count);
    for (;;) {
        if (m_received <= 7)
            return 0;
        int total = ((m_frame[4] << 8) | m_frame[5]) + 6;
        int id = (m_frame[0] << 8) | m_frame[1];
        if (id == (transactionId & 0xFFFF))
            break;
        // An answer to an earlier request: drop it once it is complete.
        if (m_received < total)
            return 0;
        std::memmove(m_frame, m_frame + total, static_cast<size_t>(m_received - total));
        m_received -= total;
    }
    int total = ((m_frame[4] << 8) | m_frame[5]) + 6;
    if (m_received != total)
        return 0;
    if (m_frame[6] != m_slave) {
        m_status = ERROR;
        return 0;
    }
    if ((m_frame[7] & 0x80) && (m_frame[8] == 5 || m_frame[8] == 6)) {
        m_received = 0;
        return m_frame[8];
    }
    std::memmove(m_frame, m_frame + 6, static_cast<size_t>(m_received - 6));
    m_received -= 6;
    if (m_frame[1] & 0x80) {
        m_exceptionCode = m_frame[2];
        m_status = BAD_REQUEST;
    } else if (m_expected == m_received + 2) {
        m_exceptionCode = 0;
        m_status = OK;
    } else {
        m_exceptionCode = -1;
        m_status = BAD_ANSWER;
    }
    return 0;
}

int XCModBusTransaction::byteAt(int index) const {
    if (index < 0 || index >= m_received)
        return -1;
    return m_frame[index];
}

int XCModBusTransaction::getRegister(int reg) const {
    int i = reg - m_first;
    if (i < 0)
        return 0;
    int hi = byteAt(3 + 2 * i), lo = byteAt(4 + 2 * i);
    return (hi < 0 || lo < 0) ? 0 : hi * 256 + lo;
}

int XCModBusTransaction::getRegisterSwapped(int reg) const {
    int i = reg - m_first;
    if (i < 0)
        return 0;
    int lo = byteAt(3 + 2 * i), hi = byteAt(4 + 2 * i);
    return (hi < 0 || lo < 0) ? 0 : hi * 256 + lo;
}

int XCModBusTransaction::getDataByte(int index) const {
    int b = byteAt(3 + index - m_first);
    return b < 0 ? 0 : b;
}

double XCModBusTransaction::getFloat(int reg) const {
    uint32_t bits =
        (static_cast<uint32_t>(getRegister(reg)) << 16) | static_cast<uint32_t>(getRegister(reg + 1));
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return static_cast<double>(f);
}

bool XCModBusTransaction::getBit(int bit) const {
    int j = bit - m_first;
    if (j < 0)
        return false;
    int b = byteAt(3 + j / 8);
    return b >= 0 && ((b >> (j % 8)) & 1) != 0;
}

bool XCModBusTransaction::isBitSetMsbFirst(int bit) const {
    int j = bit - m_first;
    if (j < 0)
        return false;
    int b = byteAt(3 + j / 8);
    return b >= 0 && ((b << (j % 8)) & 0x80) != 0;
}

unsigned XCModBusTransaction::getBitsValue(int start, int n) const {
    unsigned value = 0;
    for (int k = 0; k < n; ++k)
        value = (value << 1) | (isBitSetMsbFirst(start + k) ? 1u : 0u);
    return value;
}

unsigned XCModBusTransaction::getBitsValueModbusOrder(int start, int n) const {
    unsigned value = 0;
    for (int k = 0; k < n; ++k)
        value = (value << 1) | (getBit(start + k) ? 1u : 0u);
    return value;
}

int XCModBusTransaction::getFileRecordRegister(int reg, int part) const {
    // Sub-response k: a length byte L, a reference type, L - 1 data bytes.
    int start = 5;
    int steps = (part == 2) ? 1 : (part == 3) ? 2 : 0;
    for (int k = 0; k < steps; ++k) {
        int length = byteAt(start - 2);
        if (length < 1)
            return 0;
        start += (length - 1) + 2;
    }
    int i = reg - m_first;
    if (i < 0)
        return 0;
    int hi = byteAt(start + 2 * i), lo = byteAt(start + 2 * i + 1);
    return (hi < 0 || lo < 0) ? 0 : hi * 256 + lo;
}

int XCModBusTransaction::encodeFloat(uint8_t* buffer, double value) {
    if (!buffer) {
        logMessage(LogWarning, L"Wrong parameter content!");
        return 0;
    }
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    buffer[0] = static_cast<uint8_t>(bits >> 24);
    buffer[1] = static_cast<uint8_t>(bits >> 16);
    buffer[2] = static_cast<uint8_t>(bits >> 8);
    buffer[3] = static_cast<uint8_t>(bits);
    return 4;
}

void XCModBusTransaction::dumpRequest(XCString& out) const {
    std::string text = "Modbus Request : ";
    char hex[8];
    for (int i = 0; i < m_requestLength; ++i) {
        std::snprintf(hex, sizeof(hex), "%02X ", m_frame[i]);
        text += hex;
    }
    out.assign(text.c_str());
}

void XCModBusTransaction::dumpAnswer(XCString& out) const {
    std::string text = "Modbus Response: ";
    char hex[8];
    for (int i = 0; i < m_received; ++i) {
        std::snprintf(hex, sizeof(hex), "%02X ", m_frame[i]);
        text += hex;
    }
    text += "(";
    text += transactionStatusName(m_status);
    text += ")";
    if (m_status == BAD_REQUEST && m_exceptionCode == 6)
        text += " <BUSY>";
    out.assign(text.c_str());
}
