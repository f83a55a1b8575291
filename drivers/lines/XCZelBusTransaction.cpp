#include "drivers/lines/XCZelBusTransaction.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

XCZelBusTransaction::XCZelBusTransaction()
    : m_status(NONE), m_requestLength(0), m_expected(-1), m_received(0), m_station(0), m_ackExpected(false) {
    std::memset(m_frame, 0, sizeof(m_frame));
}

XCZelBusTransaction::~XCZelBusTransaction() {}

void XCZelBusTransaction::clear() {
    m_status = NONE;
    m_requestLength = 0;
    m_received = 0;
    m_expected = -1;
    m_ackExpected = false;
    m_frame[0] = 0;
}

namespace {
// Length of the snprintf result when it fits the frame with room for the
// two check characters, the line feed and the NUL; -1 otherwise.
int zelBusFitted(int written) {
    return (written >= 0 && written + 4 <= XCZelBusTransaction::FRAME_SIZE) ? written : -1;
}

char zelBusHexDigit(int nibble) {
    return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

int zelBusDigitValue(uint8_t c) {
    return c > 64 ? c - 55 : c - 48;
}
} // namespace

int XCZelBusTransaction::appendCheckAndTerminator(int length, int station, int expectedLength,
                                                  bool ackExpected) {
    if (length < 0) {
        clear();
        return 0;
    }
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += m_frame[i];
    sum &= 0xFF;
    m_frame[length] = static_cast<uint8_t>(zelBusHexDigit(static_cast<int>(sum >> 4)));
    m_frame[length + 1] = static_cast<uint8_t>(zelBusHexDigit(static_cast<int>(sum & 0x0F)));
    m_frame[length + 2] = '\n';
    m_frame[length + 3] = 0;
    m_requestLength = length + 3;
    m_status = PENDING;
    m_received = 0;
    m_station = station;
    m_expected = expectedLength;
    m_ackExpected = ackExpected;
    return m_requestLength;
}

int XCZelBusTransaction::buildCommandWithLength(int station, const char* command, const char* parameters,
                                                int expectedLength, bool ackExpected) {
    int n = std::snprintf(reinterpret_cast<char*>(m_frame), FRAME_SIZE, "$%02d%s%s", station,
                          command ? command : "", parameters ? parameters : "");
    return appendCheckAndTerminator(zelBusFitted(n), station, expectedLength, ackExpected);
}

int XCZelBusTransaction::buildCommand(int station, const char* command, const char* parameters,
                                      bool ackExpected) {
    return buildCommandWithLength(station, command, parameters, -1, ackExpected);
}

int XCZelBusTransaction::buildShortCommand(int station, const char* command, int expectedLength,
                                           bool ackExpected) {
    int n = std::snprintf(reinterpret_cast<char*>(m_frame), FRAME_SIZE, "$%02d%s", station,
                          command ? command : "");
    return appendCheckAndTerminator(zelBusFitted(n), station, expectedLength, ackExpected);
}

int XCZelBusTransaction::buildShortCommandAnyLength(int station, const char* command, bool ackExpected) {
    return buildShortCommand(station, command, -1, ackExpected);
}

int XCZelBusTransaction::buildReadCommand(int station, const char* command, int number, int count,
                                          bool byteCount) {
    int n = std::snprintf(reinterpret_cast<char*>(m_frame), FRAME_SIZE, "$%02d%s%04d%02d", station,
                          command ? command : "", number, count);
    return appendCheckAndTerminator(zelBusFitted(n), station, byteCount ? count + 10 : 8 * count + 10, false);
}

int XCZelBusTransaction::getBytesExpected() const {
    if (m_expected <= 0)
        return 1;
    int left = m_expected - m_received;
    return left > 0 ? left : 0;
}

bool XCZelBusTransaction::checkAnswerSum(const uint8_t* answer, int length) {
    if (!answer || length < 4)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < length - 3; ++i)
        sum += answer[i];
    int check = zelBusDigitValue(answer[length - 3]) * 16 + zelBusDigitValue(answer[length - 2]);
    return static_cast<int>(sum & 0xFF) == check;
}

void XCZelBusTransaction::judgeAnswer() {
    if (m_expected > 0 && m_received != m_expected) {
        m_status = ERROR;
        return;
    }
    m_status = checkAnswerSum(m_frame, m_received) ? OK : BAD_CRC;
    // A sum-checked answer has at least 4 bytes; the texts need 7 or 6.
    if (m_status == OK && m_received >= 7 &&
        strncasecmp(reinterpret_cast<const char*>(m_frame + 3), "BUSY", 4) == 0)
        m_status = BUSY;
    if (m_status == OK && m_ackExpected &&
        (m_received < 6 || strncasecmp(reinterpret_cast<const char*>(m_frame + 3), "ACK", 3) != 0))
        m_status = ERROR;
}

void XCZelBusTransaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0 || m_status != PENDING)
        return;
    for (int i = 0; i < count && m_received < FRAME_SIZE; ++i) {
        uint8_t b = bytes[i];
        m_frame[m_received++] = b;
        if (b == '\n') {
            judgeAnswer();
            return;
        }
    }
}
