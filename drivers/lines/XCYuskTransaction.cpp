#include "drivers/lines/XCYuskTransaction.h"

#include <cstdio>
#include <cstring>

namespace {
uint8_t yuskSum(const uint8_t* bytes, int n) {
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}
} // namespace

XCYuskTransaction::XCYuskTransaction()
    : m_status(NONE), m_requestLength(0), m_expected(0), m_received(0), m_station(0), m_kind(-1) {
    std::memset(m_frame, 0, sizeof(m_frame));
}

XCYuskTransaction::~XCYuskTransaction() {}

int XCYuskTransaction::finish(int length, int station, int kind, int expected) {
    m_frame[length] = yuskSum(m_frame, length);
    m_requestLength = length + 1;
    m_station = station;
    m_kind = kind;
    m_expected = expected;
    m_received = 0;
    m_status = PENDING;
    return m_requestLength;
}

int XCYuskTransaction::buildIdentify(int station) {
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = 0x05;
    return finish(2, station, 0x05, 4);
}

int XCYuskTransaction::buildReadTag(int station, bool longForm) {
    int command = longForm ? 0xB0 : 0x10;
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(command);
    return finish(2, station, command, longForm ? 10 : 8);
}

int XCYuskTransaction::buildLoadKey(int station, const uint8_t key[6]) {
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = 0x7A;
    for (int i = 0; i < 6; ++i)
        m_frame[2 + i] = key ? key[5 - i] : 0;
    return finish(8, station, 0x7A, 3);
}

int XCYuskTransaction::block(int station, int command, bool keyB, int blockNumber, int count,
                             const uint8_t* serial, const uint8_t* data) {
    if (count < 0 || count > MAX_BLOCKS) {
        m_status = NONE;
        m_requestLength = 0;
        m_received = 0;
        m_kind = -1;
        return 0;
    }
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(command);
    m_frame[2] = static_cast<uint8_t>((keyB ? 0x04 : 0) | (serial ? 0x02 : 0) | 0x08);
    m_frame[3] = static_cast<uint8_t>(count);
    m_frame[4] = static_cast<uint8_t>(blockNumber);
    m_frame[5] = 0;
    for (int i = 0; i < 4; ++i)
        m_frame[6 + i] = serial ? serial[i] : 0;
    int n = 10;
    if (data) {
        std::memcpy(m_frame + n, data, 16);
        n += 16;
    }
    return finish(n, station, command, command == 0x92 ? count * 16 + 7 : 7);
}

int XCYuskTransaction::buildReadBlocks(int station, bool keyB, int blockNumber, int count,
                                       const uint8_t* serial) {
    return block(station, 0x92, keyB, blockNumber, count, serial, nullptr);
}

int XCYuskTransaction::buildWriteBlock(int station, bool keyB, int blockNumber, int count,
                                       const uint8_t serial[4], const uint8_t data[16]) {
    static const uint8_t kNoSerial[4] = {0, 0, 0, 0};
    static const uint8_t kNoData[16] = {0};
    return block(station, 0x93, keyB, blockNumber, count, serial ? serial : kNoSerial, data ? data : kNoData);
}

int XCYuskTransaction::buildCommandZero(int station) {
    return buildSimpleCommand(station, 0x00);
}

int XCYuskTransaction::buildSimpleCommand(int station, int command) {
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(command);
    return finish(2, station, command & 0xFF, 1);
}

int XCYuskTransaction::buildCommand18(int station, int value) {
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(0x18 | (value & 7));
    return finish(2, station, 0x18, 1);
}

int XCYuskTransaction::buildCommand20(int station, int value) {
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(0x20 | (value & 6));
    return finish(2, station, 0x20, 1);
}

int XCYuskTransaction::buildCommand24(int station, int value) {
    int command = (0x24 | value) & 0xFF;
    m_frame[0] = static_cast<uint8_t>(station);
    m_frame[1] = static_cast<uint8_t>(command);
    return finish(2, station, command, 2);
}

int XCYuskTransaction::getBytesExpected() const {
    int left = m_expected - m_received;
    return left > 0 ? left : 0;
}

bool XCYuskTransaction::isComplete() const {
    switch (m_kind) {
    case 0x10:
    case 0xB0:
    case 0x7A:
    case 0x92:
    case 0x93: {
        if (m_received < 2)
            return false;
        int b1 = m_frame[1];
        bool shortAnswer = (m_kind == 0x10 && b1 == 0) || (m_kind == 0xB0 && b1 == 1) ||
                           (m_kind == 0x7A && b1 != 0) || ((m_kind == 0x92 || m_kind == 0x93) && b1 == 1);
        return m_received >= (shortAnswer ? 3 : m_expected);
    }
    default:
        return m_received >= m_expected;
    }
}

void XCYuskTransaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0 || m_status != PENDING)
        return;
    int room = FRAME_SIZE - m_received;
    int n = count < room ? count : room;
    std::memcpy(m_frame + m_received, bytes, static_cast<size_t>(n));
    m_received += n;
    // An answer of another station is never completed: the line times out.
    if (m_received < 1 || m_frame[0] != (m_station & 0xFF) || !isComplete())
        return;
    if (m_expected <= 1) {
        m_status = OK;
        return;
    }
    // The complement covers the bytes before the last one received.
    uint8_t last = m_frame[m_received - 1];
    m_status = last == static_cast<uint8_t>(~yuskSum(m_frame, m_received - 1)) ? OK : BAD_CRC;
}

int XCYuskTransaction::getAnswerByte1() const {
    return m_received > 1 ? m_frame[1] : -1;
}

int XCYuskTransaction::getAnswerByte2() const {
    return m_received > 2 ? m_frame[2] : -1;
}

bool XCYuskTransaction::hasTag() const {
    if (m_kind == 0x10)
        return m_received >= 8 && m_frame[1] != 0;
    if (m_kind == 0xB0)
        return m_received >= 10 && m_frame[1] != 1;
    return false;
}

bool XCYuskTransaction::getTagNumber(double& number) const {
    if (!hasTag())
        return false;
    const uint8_t* p = m_frame + (m_kind == 0x10 ? 2 : 4);
    double value = 0;
    for (int i = 0; i < 5; ++i)
        value = value * 256.0 + p[i];
    number = value;
    return true;
}

namespace {
template <typename Unit> void yuskHex(XCStringT<Unit>& text, const uint8_t* p, int n) {
    static const char kDigits[] = "0123456789ABCDEF";
    Unit buffer[16];
    for (int i = 0; i < n; ++i) {
        buffer[2 * i] = static_cast<Unit>(kDigits[p[i] >> 4]);
        buffer[2 * i + 1] = static_cast<Unit>(kDigits[p[i] & 0x0F]);
    }
    text.assignChars(buffer, 2 * n);
}
} // namespace

bool XCYuskTransaction::getTagText(XCString& text) const {
    text.assign("");
    if (!hasTag())
        return false;
    if (m_kind == 0x10)
        yuskHex(text, m_frame + 2, 5); // "%02X%02X%02X%02X%02X"
    else
        yuskHex(text, m_frame + 2, 7); // "%02X%02X%02X%02X%02X%02X%02X"
    return true;
}

bool XCYuskTransaction::getTagTextWide(XCWString& text) const {
    text.assign(L"");
    if (!hasTag())
        return false;
    if (m_kind == 0x10)
        yuskHex(text, m_frame + 2, 5);
    else if (m_frame[1] == 4)
        yuskHex(text, m_frame + 4, 5);
    else if (m_frame[1] == 7)
        yuskHex(text, m_frame + 2, 7);
    else
        return false;
    return true;
}

bool XCYuskTransaction::copyAnswer(uint8_t* destination, int& length) const {
    length = 0;
    if (getAnswerByte1() == 1)
        return false;
    int n = m_expected < m_received ? m_expected : m_received;
    if (destination && n > 0)
        std::memcpy(destination, m_frame, static_cast<size_t>(n));
    length = n > 0 ? n : 0;
    return true;
}
