#include "drivers/lines/XCZModemTransaction.h"

#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace {
const char kZmHexDigits[] = "0123456789abcdef";

int zmHexValue(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool zmIsSubpacketEnd(int c) {
    return c >= XCZModemTransaction::ZCRCE && c <= XCZModemTransaction::ZCRCW;
}

// Outcomes of reading a subpacket or an escaped byte.
const int kZmPastEnd = -1;
const int kZmCancelled = -2;
const int kZmBadCrc = -3;
} // namespace

XCZModemTransaction::XCZModemTransaction()
    : m_dataLength(0), m_received(0), m_status(NONE), m_requestLength(0), m_readLimit(0), m_position(0),
      m_maxFrameLength(1024), m_extraAnswerTime(0), m_answerTimeout(DEFAULT_ANSWER_TIMEOUT), m_crc32(false),
      m_eofSent(false), m_continueData(false), m_waitRz(false), m_waitHeader(false), m_waitOO(false),
      m_dataHeader(true), m_marker(-1), m_subpacketEnd(-1), m_left(0), m_counting(false), m_cancelRun(0) {
    std::memset(m_frame, 0, sizeof(m_frame));
    std::memset(m_data, 0, sizeof(m_data));
    std::memset(m_fileInfo, 0, sizeof(m_fileInfo));
}

XCZModemTransaction::~XCZModemTransaction() {}

uint16_t XCZModemTransaction::crc16(const uint8_t* bytes, int n, uint16_t crc) {
    for (int i = 0; i < n; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

uint32_t XCZModemTransaction::crc32(const uint8_t* bytes, int n) {
    return static_cast<uint32_t>(::crc32(0L, bytes, static_cast<uInt>(n)));
}

bool XCZModemTransaction::needsEscape(uint8_t b) {
    switch (b) {
    case 0x0D:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x18:
    case 0x8D:
    case 0x90:
    case 0x91:
    case 0x93:
        return true;
    default:
        return false;
    }
}

void XCZModemTransaction::begin(int readLimit) {
    std::memset(m_frame, 0, sizeof(m_frame));
    std::memset(m_data, 0, sizeof(m_data));
    m_received = 0;
    m_dataLength = 0;
    m_requestLength = 0;
    m_status = PENDING;
    m_readLimit = readLimit;
    m_waitRz = false;
    m_waitHeader = false;
    m_waitOO = false;
    m_continueData = false;
    m_marker = -1;
    m_subpacketEnd = -1;
    m_left = 0;
    m_counting = false;
    m_cancelRun = 0;
}

void XCZModemTransaction::put(uint8_t b) {
    if (m_requestLength < FRAME_SIZE)
        m_frame[m_requestLength++] = b;
}

void XCZModemTransaction::putEscaped(uint8_t b) {
    if (needsEscape(b)) {
        put(ZDLE);
        put(static_cast<uint8_t>(b ^ 0x40));
    } else {
        put(b);
    }
}

void XCZModemTransaction::putHexHeader(int type, int p0, int p1, int p2, int p3) {
    uint8_t h[5] = {static_cast<uint8_t>(type), static_cast<uint8_t>(p0), static_cast<uint8_t>(p1),
                    static_cast<uint8_t>(p2), static_cast<uint8_t>(p3)};
    uint16_t crc = crc16(h, 5);
    put(ZPAD);
    put(ZPAD);
    put(ZDLE);
    put(ZHEX);
    for (uint8_t b : h) {
        put(static_cast<uint8_t>(kZmHexDigits[b >> 4]));
        put(static_cast<uint8_t>(kZmHexDigits[b & 0x0F]));
    }
    for (int shift = 12; shift >= 0; shift -= 4)
        put(static_cast<uint8_t>(kZmHexDigits[(crc >> shift) & 0x0F]));
    put('\r');
    put(0x8A);
    if (type != ZACK && type != ZFIN)
        put(XON);
}

void XCZModemTransaction::putBinaryHeader(int type, uint32_t position) {
    uint8_t h[5] = {static_cast<uint8_t>(type), static_cast<uint8_t>(position & 0xFF),
                    static_cast<uint8_t>((position >> 8) & 0xFF),
                    static_cast<uint8_t>((position >> 16) & 0xFF),
                    static_cast<uint8_t>((position >> 24) & 0xFF)};
    uint16_t crc = crc16(h, 5);
    put(ZPAD);
    put(ZDLE);
    put(ZBIN);
    for (uint8_t b : h)
        putEscaped(b);
    putEscaped(static_cast<uint8_t>(crc >> 8));
    putEscaped(static_cast<uint8_t>(crc & 0xFF));
}

void XCZModemTransaction::buildTransferStart() {
    begin(1);
    put('r');
    put('z');
    put('\r');
    putHexHeader(ZRQINIT, 0, 0, 0, 0);
    m_eofSent = false;
    m_waitHeader = true;
}

void XCZModemTransaction::buildFileHeader(const char* name, long size) {
    begin(1);
    putBinaryHeader(ZFILE, 0);
    // Subpacket: name, NUL, size, NUL; a name is cut where the frame could
    // no longer hold it escaped.
    uint8_t sub[1100];
    int n = 0;
    for (const char* p = name ? name : ""; *p && n < 1024; ++p)
        sub[n++] = static_cast<uint8_t>(*p);
    sub[n++] = 0;
    char sizeText[32];
    int m = std::snprintf(sizeText, sizeof(sizeText), "%ld", size);
    for (int i = 0; i < m; ++i)
        sub[n++] = static_cast<uint8_t>(sizeText[i]);
    sub[n++] = 0;
    for (int i = 0; i < n; ++i)
        putEscaped(sub[i]);
    sub[n] = ZCRCW;
    uint16_t crc = crc16(sub, n + 1);
    put(ZDLE);
    put(ZCRCW);
    putEscaped(static_cast<uint8_t>(crc >> 8));
    putEscaped(static_cast<uint8_t>(crc & 0xFF));
    put(XON);
    m_waitHeader = true;
}

bool XCZModemTransaction::buildDataFrame(FILE* file) {
    if (!file || std::fseek(file, static_cast<long>(m_position), SEEK_SET) != 0) {
        begin(0);
        m_status = NONE;
        return false;
    }
    begin(1);
    m_waitHeader = true;
    // The receiver finds data only behind a ZDATA header: at the start and
    // whenever it asked for a position. Otherwise the frame continues the
    // subpackets of the last one.
    if (m_position == 0 || m_dataHeader)
        putBinaryHeader(ZDATA, m_position);
    m_dataHeader = false;
    // A receiver buffer of 20 bytes or less would leave no room: such a
    // receiver still gets frames of 64 bytes.
    int limit = m_maxFrameLength - 20;
    if (limit < 64)
        limit = 64;
    uint16_t crc = 0;
    int c = EOF;
    while (m_requestLength < limit && m_requestLength <= 1023 && (c = std::fgetc(file)) != EOF) {
        uint8_t b = static_cast<uint8_t>(c);
        putEscaped(b);
        crc = crc16(&b, 1, crc);
    }
    bool atEnd = c == EOF;
    if (!atEnd) {
        int next = std::fgetc(file);
        atEnd = next == EOF;
        if (!atEnd)
            std::ungetc(next, file);
    }
    long reached = std::ftell(file);
    if (reached >= 0)
        m_position = static_cast<uint32_t>(reached);
    uint8_t end = atEnd ? ZCRCE : ZCRCQ;
    crc = crc16(&end, 1, crc);
    put(ZDLE);
    put(end);
    putEscaped(static_cast<uint8_t>(crc >> 8));
    putEscaped(static_cast<uint8_t>(crc & 0xFF));
    if (atEnd) {
        putBinaryHeader(ZEOF, m_position);
        m_eofSent = true;
    } else {
        put(XON);
    }
    return true;
}

void XCZModemTransaction::buildHexHeader(int type, int p0, int p1, int p2, int p3) {
    begin(1);
    putHexHeader(type, p0, p1, p2, p3);
    m_crc32 = false;
    m_waitHeader = true;
}

void XCZModemTransaction::buildFinalHexHeader(int type, int p0, int p1, int p2, int p3) {
    begin(1);
    putHexHeader(type, p0, p1, p2, p3);
    m_crc32 = false;
    m_waitOO = true;
}

void XCZModemTransaction::buildAckAndContinue(int p0, int p1, int p2, int p3) {
    // The subpackets that follow keep the CRC kind of their header.
    begin(1);
    putHexHeader(ZACK, p0, p1, p2, p3);
    m_continueData = true;
}

void XCZModemTransaction::prepareAnswerOnly(bool continueData) {
    begin(1);
    if (continueData)
        m_continueData = true;
    else
        m_waitRz = true;
}

void XCZModemTransaction::prepareHeaderOnly() {
    begin(1);
    m_crc32 = false;
    m_waitHeader = true;
}

void XCZModemTransaction::buildOverAndOut() {
    begin(0);
    put('O');
    put('O');
    m_waitHeader = true;
}

void XCZModemTransaction::buildCancel() {
    begin(0);
    for (int i = 0; i < 8; ++i)
        put(ZDLE);
    for (int i = 0; i < 10; ++i)
        put(0x08);
    put(0);
}

void XCZModemTransaction::setStatus(int status) {
    buildCancel();
    m_status = status;
}

bool XCZModemTransaction::complete() {
    m_status = OK;
    m_counting = false;
    return true;
}

void XCZModemTransaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0)
        return;
    for (int i = 0; i < count && m_status == PENDING; ++i) {
        uint8_t b = bytes[i];
        if (m_waitOO) {
            m_frame[0] = m_frame[1];
            m_frame[1] = b;
            if (m_frame[0] == 'O' && m_frame[1] == 'O') {
                m_received = 2;
                m_waitOO = false;
                complete();
                return;
            }
            continue;
        }
        if (m_waitRz) {
            m_frame[0] = m_frame[1];
            m_frame[1] = m_frame[2];
            m_frame[2] = b;
            if (m_frame[0] == 'r' && m_frame[1] == 'z' && m_frame[2] == '\r') {
                m_received = 3;
                m_waitRz = false;
            }
            continue;
        }
        if (m_waitHeader) {
            // Five ZDLE in a row are the peer's cancel.
            m_cancelRun = b == ZDLE ? m_cancelRun + 1 : 0;
            if (m_cancelRun >= 5) {
                std::memset(m_frame, ZDLE, 5);
                m_received = 5;
                m_waitHeader = false;
                complete();
                return;
            }
            m_frame[0] = m_frame[1];
            m_frame[1] = m_frame[2];
            m_frame[2] = b;
            if (m_frame[0] == ZPAD && m_frame[1] == ZDLE && (b == ZBIN || b == ZHEX || b == ZBIN32)) {
                m_received = 3;
                m_marker = b;
                m_subpacketEnd = -1;
                m_crc32 = b == ZBIN32;
                m_waitHeader = false;
                if (b == ZHEX) {
                    m_counting = true;
                    m_left = 16;
                }
            }
            continue;
        }
        // Collecting. A raw XON or XOFF is flow control: the rest of the
        // chunk is dropped with it.
        if (b == XON || b == XOFF)
            return;
        m_frame[m_received++] = b;
        if (m_received >= FRAME_SIZE) {
            complete();
            return;
        }
        bool startsCount = false;
        bool counted = true;
        if (b == 0x08 && (m_marker == ZBIN || m_marker == ZBIN32)) {
            // ZFIN type byte: position and CRC follow.
            m_left = m_marker == ZBIN ? 6 : 8;
            m_counting = true;
            startsCount = true;
            m_marker = -1;
        } else if (b == 0x0B && (m_marker == ZBIN || m_marker == ZBIN32)) {
            // ZEOF type byte.
            m_left = m_crc32 ? 8 : 6;
            m_counting = true;
            startsCount = true;
            m_marker = -1;
        } else if (b == ZDLE) {
            bool headerByte = m_counting && m_received >= 2 && m_frame[m_received - 2] == ZPAD &&
                              m_subpacketEnd == ZCRCE && m_left <= (m_crc32 ? 12 : 10);
            counted = headerByte;
            m_marker = ZDLE;
        } else if ((b == ZBIN || b == ZBIN32) && m_marker == ZDLE) {
            m_marker = b;
            if (b == ZBIN32)
                m_crc32 = true;
        } else if (b == ZHEX && m_marker == ZDLE) {
            m_marker = ZHEX;
            m_counting = true;
            m_left = 16;
        } else if (zmIsSubpacketEnd(b) && m_marker == ZDLE) {
            if (b == ZCRCE)
                m_left = m_crc32 ? 16 : 12;
            else
                m_left = m_crc32 ? 4 : 2;
            m_counting = true;
            startsCount = true;
            m_marker = b;
            m_subpacketEnd = b;
        } else if (b != 0x08 && b != 0x0B && b != ZBIN && b != ZHEX && b != ZBIN32 && !zmIsSubpacketEnd(b)) {
            m_marker = -1;
        }
        if (m_counting && !startsCount && counted && --m_left <= 0) {
            complete();
            return;
        }
    }
}

int XCZModemTransaction::unescaped(int& at) const {
    if (at >= m_received)
        return kZmPastEnd;
    uint8_t b = m_frame[at++];
    if (b != ZDLE)
        return b;
    int run = 1;
    while (at < m_received && m_frame[at] == ZDLE) {
        ++run;
        ++at;
    }
    if (run >= 5)
        return kZmCancelled;
    if (at >= m_received)
        return kZmPastEnd;
    return m_frame[at++] ^ 0x40;
}

int XCZModemTransaction::parseAnswer() {
    m_dataLength = 0;
    if (m_continueData) {
        m_continueData = false;
        return parseData(0);
    }
    int at = 0;
    int zdleRun = 0;
    while (at < m_received && (m_frame[at] == ZPAD || m_frame[at] == ZDLE)) {
        zdleRun = m_frame[at] == ZDLE ? zdleRun + 1 : 0;
        if (zdleRun >= 5)
            return RESULT_CANCEL;
        ++at;
    }
    if (at >= m_received)
        return RESULT_REJECTED;
    switch (m_frame[at]) {
    case ZBIN:
        return parseBinaryHeader(at + 1, false);
    case ZBIN32:
        m_crc32 = true;
        return parseBinaryHeader(at + 1, true);
    case ZHEX:
        return parseHexHeader(at + 1);
    default:
        return RESULT_REJECTED;
    }
}

int XCZModemTransaction::parseHexHeader(int at) {
    if (at + 14 > m_received)
        return RESULT_REJECTED;
    uint8_t h[7];
    for (int i = 0; i < 7; ++i) {
        int hi = zmHexValue(m_frame[at + 2 * i]);
        int lo = zmHexValue(m_frame[at + 2 * i + 1]);
        if (hi < 0 || lo < 0)
            return RESULT_REJECTED;
        h[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (crc16(h, 5) != ((h[5] << 8) | h[6]))
        return RESULT_REJECTED;
    switch (h[0]) {
    case ZRQINIT:
        return RESULT_RQINIT;
    case ZRINIT:
        if (m_eofSent)
            return RESULT_RINIT_AFTER_EOF;
        m_maxFrameLength = h[1] | (h[2] << 8);
        if (m_maxFrameLength == 0)
            m_maxFrameLength = 1024;
        return RESULT_PROCEED;
    case ZFIN:
        return RESULT_FIN;
    case ZRPOS:
    case ZDATA:
        m_position =
            static_cast<uint32_t>(h[1] | (h[2] << 8) | (h[3] << 16)) | (static_cast<uint32_t>(h[4]) << 24);
        // The sender starts again behind a ZDATA header at that position.
        m_dataHeader = true;
        return RESULT_PROCEED;
    case ZCAN:
        return RESULT_CANCEL;
    default:
        return RESULT_REJECTED;
    }
}

int XCZModemTransaction::parseBinaryHeader(int at, bool crc32Header) {
    uint8_t h[5];
    for (int i = 0; i < 5; ++i) {
        int b = unescaped(at);
        if (b == kZmCancelled)
            return RESULT_CANCEL;
        if (b < 0)
            return RESULT_REJECTED;
        h[i] = static_cast<uint8_t>(b);
    }
    uint8_t c[4];
    int crcBytes = crc32Header ? 4 : 2;
    for (int i = 0; i < crcBytes; ++i) {
        int b = unescaped(at);
        if (b == kZmCancelled)
            return RESULT_CANCEL;
        if (b < 0)
            return RESULT_REJECTED;
        c[i] = static_cast<uint8_t>(b);
    }
    bool good = crc32Header ? crc32(h, 5) ==
                                  (static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
                                   (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[3]) << 24))
                            : crc16(h, 5) == ((c[0] << 8) | c[1]);
    if (!good)
        return RESULT_REJECTED;
    uint32_t position =
        static_cast<uint32_t>(h[1] | (h[2] << 8) | (h[3] << 16)) | (static_cast<uint32_t>(h[4]) << 24);
    switch (h[0]) {
    case ZFILE:
        return parseFileInformation(at, crc32Header);
    case ZFIN:
        return RESULT_FIN;
    case ZDATA:
        // Data is taken only at the current position; anything else asks
        // for it again (a gap or a repeat would corrupt the file).
        if (position != m_position)
            return RESULT_REJECTED;
        return parseData(at);
    case ZEOF:
        return position == m_position ? RESULT_EOF : RESULT_REJECTED;
    default:
        return RESULT_REJECTED;
    }
}

namespace {
// Reads one subpacket of frame[0, received) from at into data: its length,
// or kZmPastEnd, kZmCancelled or kZmBadCrc. end receives the end character.
int zmReadSubpacket(const uint8_t* frame, int received, int& at, bool crc32Mode, uint8_t* data, int dataSize,
                    int& end) {
    int n = 0;
    end = -1;
    for (;;) {
        if (at >= received)
            return kZmPastEnd;
        uint8_t b = frame[at++];
        if (b == XCZModemTransaction::ZDLE) {
            int run = 1;
            while (at < received && frame[at] == XCZModemTransaction::ZDLE) {
                ++run;
                ++at;
            }
            if (run >= 5)
                return kZmCancelled;
            if (at >= received)
                return kZmPastEnd;
            uint8_t c = frame[at++];
            if (zmIsSubpacketEnd(c)) {
                end = c;
                break;
            }
            b = static_cast<uint8_t>(c ^ 0x40);
        }
        if (n >= dataSize)
            return kZmBadCrc;
        data[n++] = b;
    }
    uint8_t c[4];
    int crcBytes = crc32Mode ? 4 : 2;
    for (int i = 0; i < crcBytes; ++i) {
        if (at >= received)
            return kZmPastEnd;
        uint8_t b = frame[at++];
        if (b == XCZModemTransaction::ZDLE) {
            int run = 1;
            while (at < received && frame[at] == XCZModemTransaction::ZDLE) {
                ++run;
                ++at;
            }
            if (run >= 5)
                return kZmCancelled;
            if (at >= received)
                return kZmPastEnd;
            b = static_cast<uint8_t>(frame[at++] ^ 0x40);
        }
        c[i] = b;
    }
    uint8_t endByte = static_cast<uint8_t>(end);
    bool good;
    if (crc32Mode) {
        uLong crc = ::crc32(0L, data, static_cast<uInt>(n));
        crc = ::crc32(crc, &endByte, 1);
        good = static_cast<uint32_t>(crc) ==
               (static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
                (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[3]) << 24));
    } else {
        uint16_t crc = XCZModemTransaction::crc16(data, n);
        crc = XCZModemTransaction::crc16(&endByte, 1, crc);
        good = crc == ((c[0] << 8) | c[1]);
    }
    return good ? n : kZmBadCrc;
}
} // namespace

int XCZModemTransaction::parseFileInformation(int at, bool crc32Header) {
    int end;
    int n = zmReadSubpacket(m_frame, m_received, at, crc32Header, m_data, DATA_SIZE, end);
    if (n == kZmCancelled)
        return RESULT_CANCEL;
    if (n < 0 || end != ZCRCW)
        return RESULT_REJECTED;
    // The name up to its NUL, then the information text up to its NUL (or
    // the end of the subpacket): at most seven numbers separated by spaces.
    int i = 0;
    while (i < n && m_data[i] != 0)
        ++i;
    if (i >= n)
        return RESULT_REJECTED;
    ++i;
    char text[256];
    int t = 0;
    while (i < n && m_data[i] != 0 && t < static_cast<int>(sizeof(text)) - 1)
        text[t++] = static_cast<char>(m_data[i++]);
    text[t] = 0;
    long fields[7] = {0, 0, 0, 0, 0, 0, 0};
    int field = 0;
    const char* p = text;
    for (;;) {
        char* next = nullptr;
        fields[field] = std::strtol(p, &next, 10);
        const char* space = std::strchr(p, ' ');
        if (!space)
            break;
        if (++field >= 7)
            return RESULT_REJECTED;
        p = space + 1;
    }
    std::memcpy(m_fileInfo, fields, sizeof(fields));
    m_dataLength = 0;
    return RESULT_PROCEED;
}

int XCZModemTransaction::parseData(int at) {
    int end;
    int n = zmReadSubpacket(m_frame, m_received, at, m_crc32, m_data, DATA_SIZE, end);
    if (n == kZmCancelled)
        return RESULT_CANCEL;
    if (n < 0)
        return RESULT_REJECTED;
    m_dataLength = n;
    m_position += static_cast<uint32_t>(n);
    switch (end) {
    case ZCRCG:
        return RESULT_DATA_GO_ON;
    case ZCRCQ:
        return RESULT_DATA_ACK;
    case ZCRCW:
        return RESULT_PROCEED;
    default:
        break;
    }
    // ZCRCE: the frame behind it, normally the ZEOF header at the new
    // position; a header that would carry data again is not taken.
    while (at < m_received && (m_frame[at] == ZPAD || m_frame[at] == ZDLE))
        ++at;
    if (at >= m_received)
        return RESULT_REJECTED;
    uint8_t letter = m_frame[at];
    if (letter == ZHEX)
        return parseHexHeader(at + 1);
    if (letter != ZBIN && letter != ZBIN32)
        return RESULT_REJECTED;
    int probe = at + 1;
    int type = unescaped(probe);
    if (type == ZDATA || type == ZFILE)
        return RESULT_REJECTED;
    if (letter == ZBIN32)
        m_crc32 = true;
    return parseBinaryHeader(at + 1, letter == ZBIN32);
}
