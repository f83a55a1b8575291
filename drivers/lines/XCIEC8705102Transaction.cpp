#include "drivers/lines/XCIEC8705102Transaction.h"

#include <cstring>

namespace {
// Type identification, variable structure qualifier and cause of
// transmission of each ASDU kind, and what its body holds. Kind 29 reads
// the integrated totals of an object range in a time range, one interval
// per answer (the billing meters' load profile).
enum IecBody {
    IEC_ZERO,
    IEC_CALLER,
    IEC_ZERO_THEN_CALLER,
    IEC_MINUS_123,
    IEC_KEY,
    IEC_ZERO_34_35,
    IEC_ZERO_37,
    IEC_ZERO_39,
    IEC_ZERO_31
};

struct IecAsduKind {
    uint8_t type;
    uint8_t qualifier;
    uint8_t cause;
    IecBody body;
};

const IecAsduKind kIecAsduKinds[XCIEC8705102Transaction::ASDU_KINDS] = {
    {100, 0, 5, IEC_ZERO},       {102, 0, 6, IEC_ZERO},
    {103, 0, 5, IEC_ZERO},       {123, 1, 6, IEC_ZERO},
    {134, 1, 6, IEC_CALLER},     {141, 1, 5, IEC_ZERO},
    {143, 1, 6, IEC_ZERO},       {144, 0, 5, IEC_MINUS_123},
    {159, 0, 5, IEC_ZERO},       {162, 3, 5, IEC_ZERO},
    {181, 1, 6, IEC_ZERO},       {182, 0, 5, IEC_ZERO},
    {183, 1, 6, IEC_KEY},        {185, 0, 5, IEC_ZERO},
    {187, 0, 6, IEC_ZERO},       {161, 4, 6, IEC_ZERO_THEN_CALLER},
    {162, 3, 5, IEC_ZERO},       {190, 1, 6, IEC_ZERO},
    {189, 1, 6, IEC_CALLER},     {122, 1, 6, IEC_CALLER},
    {161, 3, 6, IEC_ZERO},       {220, 0, 5, IEC_ZERO},
    {247, 2, 5, IEC_ZERO_34_35}, {249, 2, 6, IEC_ZERO_THEN_CALLER},
    {235, 0, 5, IEC_ZERO},       {237, 0, 6, IEC_ZERO_THEN_CALLER},
    {247, 1, 5, IEC_ZERO_37},    {247, 1, 5, IEC_ZERO_39},
    {250, 1, 5, IEC_ZERO_31},    {190, 1, 6, IEC_CALLER},
};
} // namespace

XCIEC8705102Transaction::XCIEC8705102Transaction() : XCIEC8705102Transaction(0, 0, 0) {}

XCIEC8705102Transaction::XCIEC8705102Transaction(int linkAddress, int asduAddress, uint32_t accessKey)
    : m_status(NONE), m_requestLength(0), m_received(0), m_linkAddress(linkAddress),
      m_asduAddress(asduAddress), m_accessKey(accessKey), m_expected(6), m_controlBase(CONTROL_FCB_CLEAR) {
    std::memset(m_frame, 0, sizeof(m_frame));
}

XCIEC8705102Transaction::~XCIEC8705102Transaction() {}

void XCIEC8705102Transaction::clear() {
    m_status = NONE;
    m_requestLength = 0;
    m_received = 0;
    m_expected = 6;
}

int XCIEC8705102Transaction::frameSum(const uint8_t* frame, int length) {
    int from = (length > 4 && frame[0] == 0x68 && frame[3] == 0x68) ? 4 : 1;
    unsigned sum = 0;
    for (int i = from; i < length; ++i)
        sum += frame[i];
    return static_cast<int>(sum & 0xFF);
}

int XCIEC8705102Transaction::buildFrame(int functionCode, int length, const uint8_t* userData) {
    if (length < 0 || length > MAX_USER_DATA || (length > 0 && !userData)) {
        clear();
        return 0;
    }
    int control = (functionCode & 0x0F) | m_controlBase;
    int at;
    if (length == 0) {
        int fc = functionCode & 0x0F;
        if (fc == 3 || fc == 11)
            control |= 0x10;
        else
            control &= ~0x10;
        m_frame[0] = 0x10;
        m_frame[1] = static_cast<uint8_t>(control);
        m_frame[2] = static_cast<uint8_t>(m_linkAddress & 0xFF);
        m_frame[3] = static_cast<uint8_t>((m_linkAddress >> 8) & 0xFF);
        at = 4;
    } else {
        // The user data may be this frame's own bytes: move them first.
        std::memmove(m_frame + 7, userData, static_cast<size_t>(length));
        m_frame[0] = 0x68;
        m_frame[1] = static_cast<uint8_t>((length + 3) & 0xFF);
        m_frame[2] = m_frame[1];
        m_frame[3] = 0x68;
        m_frame[4] = static_cast<uint8_t>(control);
        m_frame[5] = static_cast<uint8_t>(m_linkAddress & 0xFF);
        m_frame[6] = static_cast<uint8_t>((m_linkAddress >> 8) & 0xFF);
        at = 7 + length;
    }
    m_frame[at] = static_cast<uint8_t>(frameSum(m_frame, at));
    m_frame[at + 1] = 0x16;
    m_status = PENDING;
    m_received = 0;
    m_expected = 6;
    m_requestLength = at + 2;
    m_controlBase = m_controlBase == CONTROL_FCB_CLEAR ? CONTROL_FCB_SET : CONTROL_FCB_CLEAR;
    return m_requestLength;
}

int XCIEC8705102Transaction::buildAsdu(int kind, const uint8_t* bytes, int count) {
    if (kind < 0 || kind >= ASDU_KINDS || count < 0 || (count > 0 && !bytes)) {
        clear();
        return 0;
    }
    const IecAsduKind& k = kIecAsduKinds[kind];
    uint8_t asdu[MAX_USER_DATA];
    int n = 0;
    asdu[n++] = k.type;
    asdu[n++] = m_qualifier >= 0 ? static_cast<uint8_t>(m_qualifier) : k.qualifier;
    asdu[n++] = k.cause;
    asdu[n++] = static_cast<uint8_t>(m_asduAddress & 0xFF);
    asdu[n++] = static_cast<uint8_t>((m_asduAddress >> 8) & 0xFF);
    bool callerBytes = k.body == IEC_CALLER || k.body == IEC_ZERO_THEN_CALLER;
    if (k.body != IEC_CALLER)
        asdu[n++] = 0;
    if (callerBytes) {
        if (count > MAX_USER_DATA - n) {
            clear();
            return 0;
        }
        if (count > 0)
            std::memcpy(asdu + n, bytes, static_cast<size_t>(count));
        n += count;
    }
    switch (k.body) {
    case IEC_MINUS_123:
        asdu[n - 1] = static_cast<uint8_t>(((count > 0 ? bytes[0] : 0) - 123) & 0xFF);
        break;
    case IEC_KEY:
        for (int i = 0; i < 4; ++i)
            asdu[n++] = static_cast<uint8_t>((m_accessKey >> (8 * i)) & 0xFF);
        break;
    case IEC_ZERO_34_35:
        asdu[n++] = 0x34;
        asdu[n++] = 0x35;
        break;
    case IEC_ZERO_37:
        asdu[n++] = 0x37;
        break;
    case IEC_ZERO_39:
        asdu[n++] = 0x39;
        break;
    case IEC_ZERO_31:
        asdu[n++] = 0x31;
        break;
    default:
        break;
    }
    return buildFrame(3, n, asdu);
}

void XCIEC8705102Transaction::toggleFcb() {
    m_controlBase = m_controlBase == CONTROL_FCB_CLEAR ? CONTROL_FCB_SET : CONTROL_FCB_CLEAR;
}

int XCIEC8705102Transaction::getBytesExpected() const {
    int left = m_expected - m_received;
    return left > 0 ? left : 0;
}

int XCIEC8705102Transaction::getCauseOfTransmission() const {
    return m_received > 10 ? m_frame[9] : 255;
}

int XCIEC8705102Transaction::copyAnswer(uint8_t* destination) const {
    int n = m_expected < m_received ? m_expected : m_received;
    if (!destination || n <= 0)
        return 0;
    std::memcpy(destination, m_frame, static_cast<size_t>(n));
    return n;
}

void XCIEC8705102Transaction::judgeAnswer() {
    if (m_received <= 5)
        return;
    if (m_frame[0] == 0x10)
        m_expected = 6;
    else if (m_frame[0] == 0x68)
        m_expected = m_frame[1] + 6;
    else {
        m_status = BAD_REQUEST;
        return;
    }
    if (m_received < m_expected)
        return;
    if (frameSum(m_frame, m_expected - 2) != m_frame[m_expected - 2]) {
        m_status = BAD_CRC;
        return;
    }
    if (m_expected == 6) {
        m_status = (m_frame[1] & 0x0F) == 1 ? BAD_REQUEST : OK;
        return;
    }
    // A variable answer shorter than its ASDU header has no cause.
    int cause = m_expected > 10 ? m_frame[9] : 255;
    m_status = (cause <= 10 || cause == 13 || cause == 14 || cause == 18) ? OK : BAD_REQUEST;
}

void XCIEC8705102Transaction::feedSerialAnswer(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0 || m_status != PENDING)
        return;
    int room = FRAME_SIZE - m_received;
    int n = count < room ? count : room;
    std::memcpy(m_frame + m_received, bytes, static_cast<size_t>(n));
    m_received += n;
    judgeAnswer();
}
