#include "drivers/lines/XCParkingDeviceTransaction.h"

#include <cstring>

#include "foundation/sys/logMessage.h"

namespace {
uint8_t parkingSum(const uint8_t* bytes, int n) {
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}
} // namespace

XCParkingDeviceTransaction::XCParkingDeviceTransaction()
    : m_status(NONE), m_requestLength(0), m_expected(0), m_received(0), m_address(0), m_wide(false) {
    std::memset(m_frame, 0, sizeof(m_frame));
}

XCParkingDeviceTransaction::~XCParkingDeviceTransaction() {}

int XCParkingDeviceTransaction::answerLength(int command, bool wideAddress) {
    switch (command) {
    case 5:
        return wideAddress ? 5 : 4;
    case 6:
    case 17:
        return 4;
    case 16:
    case 66:
        return wideAddress ? 4 : 3;
    case 25:
    case 26:
    case 27:
    case 28:
    case 30:
        return 2;
    case 32:
    case 49:
    case 70:
    case 76:
    case 78:
    case 84:
    case 86:
    case 98:
    case 100:
        return 3;
    case 33:
    case 34:
        return 6;
    case 48:
    case 64:
    case 68:
    case 69:
    case 87:
    case 97:
    case 99:
        return 1;
    case 88:
        return 18;
    case 91:
        return 10;
    case 93:
        return 5;
    default:
        return wideAddress ? 2 : 1;
    }
}

int XCParkingDeviceTransaction::build(int address, bool wide, int command, const uint8_t* data, int length,
                                      int expected) {
    int head = wide ? 3 : 2;
    if (length < 0 || (length > 0 && !data) || head + length + 1 > FRAME_SIZE) {
        m_status = NONE;
        m_requestLength = 0;
        m_received = 0;
        return 0;
    }
    int n = 0;
    if (wide)
        m_frame[n++] = static_cast<uint8_t>((address >> 8) & 0xFF);
    m_frame[n++] = static_cast<uint8_t>(address & 0xFF);
    m_frame[n++] = static_cast<uint8_t>(command);
    if (length > 0)
        std::memmove(m_frame + n, data, static_cast<size_t>(length));
    n += length;
    m_frame[n] = parkingSum(m_frame, n);
    m_requestLength = n + 1;
    m_address = address;
    m_wide = wide;
    m_expected = expected;
    m_received = 0;
    m_status = PENDING;
    return expected;
}

int XCParkingDeviceTransaction::buildRequest(int address, int command, const uint8_t* data, int length) {
    return build(address, false, command, data, length, answerLength(command, false));
}

int XCParkingDeviceTransaction::buildRequestWide(int address, int command, const uint8_t* data, int length) {
    return build(address, true, command, data, length, answerLength(command, true));
}

int XCParkingDeviceTransaction::buildRequestWideShort(int address, int command, const uint8_t* data,
                                                      int length) {
    return build(address, true, command, data, length, 1);
}

int XCParkingDeviceTransaction::getBytesExpected() const {
    int left = m_expected - m_received;
    return left > 0 ? left : 0;
}

void XCParkingDeviceTransaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0 || m_status != PENDING)
        return;
    int room = FRAME_SIZE - m_received;
    int n = count < room ? count : room;
    std::memcpy(m_frame + m_received, bytes, static_cast<size_t>(n));
    m_received += n;
    if (m_received < m_expected)
        return;
    // An answer from another address is never completed: the line times out.
    bool matches = m_wide ? (m_received >= 2 && m_frame[0] == ((m_address >> 8) & 0xFF) &&
                             m_frame[1] == (m_address & 0xFF))
                          : m_frame[0] == (m_address & 0xFF);
    if (!matches)
        return;
    if (m_expected <= (m_wide ? 2 : 1)) {
        m_status = OK;
        return;
    }
    uint8_t last = m_frame[m_received - 1];
    m_status = last == static_cast<uint8_t>(~parkingSum(m_frame, m_received - 1)) ? OK : BAD_CRC;
}

int XCParkingDeviceTransaction::putWord(uint8_t* destination, int value) {
    if (!destination) {
        logMessage(LogWarning, L"Wrong parameter content!");
        return 0;
    }
    if (value > 65535) {
        logMessage(LogErr, L"Value to write is out of bounds (%d > %d)!", value, 65535);
        return 0;
    }
    destination[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    destination[1] = static_cast<uint8_t>(value & 0xFF);
    return 2;
}

int XCParkingDeviceTransaction::putLong(uint8_t* destination, int32_t value) {
    if (!destination) {
        logMessage(LogWarning, L"Wrong parameter content!");
        return 0;
    }
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return 4;
}

int XCParkingDeviceTransaction::putFloat(uint8_t* destination, double value) {
    if (!destination) {
        logMessage(LogWarning, L"Wrong parameter content!");
        return 0;
    }
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    return 4;
}

int XCParkingDeviceTransaction::putInt64(uint8_t* destination, int64_t value) {
    if (!destination) {
        logMessage(LogWarning, L"Wrong parameter content!");
        return 0;
    }
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        destination[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    return 8;
}
