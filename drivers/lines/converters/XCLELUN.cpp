#include "drivers/lines/converters/XCLELUN.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/arpEntries.h"

namespace {

std::atomic<int> g_lelunDefaultPort(30718);

// How long the connection attempt that makes a converter take its address
// may last.
const int kLelunProbeConnectMs = 3000;
const int kLelunIdentityTimeoutMs = 1500;

const uint8_t kLelunAskSetup[4] = {0x00, 0x00, 0x00, 0xF8};
const uint8_t kLelunSetupAnswer[4] = {0x00, 0x00, 0x00, 0xF9};
const uint8_t kLelunWriteCommand[4] = {0x00, 0x00, 0x00, 0xFD};
const uint8_t kLelunWriteAnswer[4] = {0x00, 0x00, 0x00, 0xFB};
const uint8_t kLelunAskIdentity[4] = {0x00, 0x00, 0x00, 0xF6};
const uint8_t kLelunIdentityAnswer[4] = {0x00, 0x00, 0x00, 0xF7};

// Speed codes by index of byte 21 (index 11 to 15 read as 110 bits/s).
const int kLelunSpeedCodes[11] = {15, 14, 13, 12, 11, 9, 8, 7, 4098, 4097, 230400};

// Resolves the host to an IPv4 address (network byte order).
bool resolveLelunHost(const std::string& host, in_addr& out) {
    if (inet_aton(host.c_str(), &out))
        return true;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// A TCP connection attempt to port 1 of the address, bounded in time: true
// when the connection was made or refused (the address answered).
bool probeLelunAddress(uint32_t address) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(1);
    to.sin_addr.s_addr = address;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0) {
        answered = true;
    } else if (errno == ECONNREFUSED) {
        answered = true;
    } else if (errno == EINPROGRESS) {
        pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, kLelunProbeConnectMs) == 1) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0)
                answered = error == 0 || error == ECONNREFUSED;
        }
    }
    ::close(fd);
    return answered;
}

uint32_t lelunReadAddress(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void lelunWriteAddress(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

std::string lelunDotted(uint32_t address) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

} // namespace

XCLELUN::XCLELUN() : m_port(g_lelunDefaultPort.load()) {}

XCLELUN::~XCLELUN() {}

void XCLELUN::setDefaultPort(int port) {
    g_lelunDefaultPort.store(port);
}

int XCLELUN::defaultPort() {
    return g_lelunDefaultPort.load();
}

void XCLELUN::setTarget(const char* host, int port) {
    m_host = host != nullptr ? host : "";
    m_port = port;
}

int XCLELUN::exchange(const uint8_t* request, int length, uint8_t* answer, int capacity, int timeoutMs) {
    in_addr address;
    if (!resolveLelunHost(m_host, address))
        return 0;
    if (address.s_addr == INADDR_BROADCAST)
        return -1;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_port));
    to.sin_addr = address;
    int result = -1;
    for (int send = 0; send < 2 && result < 0; ++send) {
        ssize_t sent = ::sendto(fd, request, static_cast<size_t>(length), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        if (sent != length)
            break;
        const uint32_t begin = getTickCountMs();
        for (;;) {
            const int elapsed = tickDiffMs(getTickCountMs(), begin);
            if (elapsed >= timeoutMs)
                break;
            const int wait = timeoutMs - elapsed < 5 ? timeoutMs - elapsed : 5;
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, wait) != 1)
                continue;
            sockaddr_in from;
            socklen_t fromSize = sizeof(from);
            ssize_t got = ::recvfrom(fd, answer, static_cast<size_t>(capacity), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got <= 0)
                continue;
            // Another sender's datagram is no answer of the converter.
            if (from.sin_addr.s_addr != to.sin_addr.s_addr || from.sin_port != to.sin_port)
                continue;
            result = static_cast<int>(got);
            break;
        }
    }
    ::close(fd);
    return result;
}

// ------------------------------------------------------------ operations

bool XCLELUN::readSetup(LelunSetupRecord& record, int timeoutMs) {
    uint8_t answer[kRecordSize + 1];
    if (exchange(kLelunAskSetup, 4, answer, sizeof(answer), timeoutMs) != kRecordSize ||
        std::memcmp(answer, kLelunSetupAnswer, 4) != 0)
        return false;
    decode(answer, record);
    return true;
}

bool XCLELUN::writeSetup(const LelunSetupRecord& record, int timeoutMs) {
    uint8_t frame[kRecordSize];
    encodeFull(record, frame);
    uint8_t answer[16];
    return exchange(frame, kRecordSize, answer, sizeof(answer), timeoutMs) == 4 &&
           std::memcmp(answer, kLelunWriteAnswer, 4) == 0;
}

bool XCLELUN::updateSetup(const LelunSetupRecord& record, int timeoutMs) {
    uint8_t frame[kRecordSize + 1];
    if (exchange(kLelunAskSetup, 4, frame, sizeof(frame), timeoutMs) != kRecordSize ||
        std::memcmp(frame, kLelunSetupAnswer, 4) != 0)
        return false;
    applyUpdate(record, frame);
    uint8_t answer[16];
    return exchange(frame, kRecordSize, answer, sizeof(answer), timeoutMs) == 4 &&
           std::memcmp(answer, kLelunWriteAnswer, 4) == 0;
}

bool XCLELUN::queryIdentity(uint8_t mac[6], int timeoutMs) {
    uint8_t answer[kIdentitySize + 1];
    if (exchange(kLelunAskIdentity, 4, answer, sizeof(answer), timeoutMs) != kIdentitySize ||
        std::memcmp(answer, kLelunIdentityAnswer, 4) != 0)
        return false;
    std::memcpy(mac, answer + 24, 6);
    return true;
}

bool XCLELUN::findByMac(const uint8_t mac[6], uint32_t address) {
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    if (!arpSet(bytes, mac))
        return false;
    const bool answered = probeLelunAddress(address);
    const bool deleted = arpDelete(bytes);
    if (!deleted || !answered)
        return false;
    setTarget(lelunDotted(address).c_str(), defaultPort());
    uint8_t found[6];
    return queryIdentity(found, kLelunIdentityTimeoutMs) && std::memcmp(found, mac, 6) == 0;
}

// ------------------------------------------------------------ the record

int XCLELUN::hostBitsOfMask(uint32_t netmask) {
    uint32_t mask = ntohl(netmask);
    int bits = 0;
    while (bits < 32 && (mask & (1u << bits)) == 0)
        ++bits;
    return bits == 8 ? 0 : bits;
}

uint32_t XCLELUN::maskOfHostBits(int hostBits) {
    if (hostBits == 0)
        return htonl(0xFFFFFF00u);
    if (hostBits >= 32 || hostBits < 0)
        return 0;
    return htonl(0xFFFFFFFFu << hostBits);
}

int XCLELUN::speedIndexOfCode(int speedCode) {
    for (int i = 0; i < 11; ++i)
        if (kLelunSpeedCodes[i] == speedCode)
            return i;
    return -1;
}

int XCLELUN::speedCodeOfIndex(int index) {
    index &= 0x0F;
    return index <= 10 ? kLelunSpeedCodes[index] : 3;
}

bool XCLELUN::packingBytes(int packingTime, uint8_t& control, uint8_t& interval) {
    if (packingTime == 0) {
        control = 0x77;
        interval = 0;
    } else if (packingTime < 15) {
        control = 0x87;
        interval = 0;
    } else if (packingTime < 55) {
        control = 0x87;
        interval = 1;
    } else if (packingTime < 255) {
        control = 0x87;
        interval = 2;
    } else if (packingTime <= 5004) {
        control = 0x87;
        interval = 3;
    } else {
        return false;
    }
    return true;
}

int XCLELUN::packingTimeOfBytes(uint8_t control, uint8_t interval) {
    if ((control & 0x80) == 0)
        return 0;
    static const int times[4] = {12, 52, 250, 5000};
    return times[interval & 0x03];
}

uint8_t XCLELUN::serialFormatByte(const LelunSetupRecord& record) {
    uint8_t format = static_cast<uint8_t>(record.line & 0x03);
    format |= record.byteSize == 7 ? 0x08 : 0x0C;
    if (record.parity == 1)
        format |= 0x10;
    else if (record.parity == 2)
        format |= 0x30;
    format |= record.stopBits == 2 ? 0xC0 : 0x40;
    return format;
}

void XCLELUN::encodeFull(const LelunSetupRecord& record, uint8_t out[kRecordSize]) {
    std::memset(out, 0, kRecordSize);
    std::memcpy(out, kLelunWriteCommand, 4);
    lelunWriteAddress(out + 4, record.ip);
    out[10] = static_cast<uint8_t>(hostBitsOfMask(record.netmask));
    out[11] = 0x2D;
    lelunWriteAddress(out + 16, record.gateway);
    out[20] = serialFormatByte(record);
    const int index = speedIndexOfCode(record.speed);
    if (index >= 0)
        out[21] = static_cast<uint8_t>(index);
    out[22] = static_cast<uint8_t>(record.flowControl);
    out[24] = static_cast<uint8_t>(record.port & 0xFF);
    out[25] = static_cast<uint8_t>((record.port >> 8) & 0xFF);
    out[32] = record.connection == 1 ? 0xCC : 0xC0;
    out[33] = record.connection == 1 ? 0x01 : 0x00;
    packingBytes(record.packingTime, out[38], out[39]);
}

void XCLELUN::applyUpdate(const LelunSetupRecord& record, uint8_t inout[kRecordSize]) {
    std::memcpy(inout, kLelunWriteCommand, 4);
    lelunWriteAddress(inout + 4, record.ip);
    inout[10] = static_cast<uint8_t>(hostBitsOfMask(record.netmask));
    lelunWriteAddress(inout + 16, record.gateway);
    inout[20] = serialFormatByte(record);
    const int index = speedIndexOfCode(record.speed);
    if (index >= 0)
        inout[21] = static_cast<uint8_t>((inout[21] & 0xF0) | index);
}

void XCLELUN::decode(const uint8_t in[kRecordSize], LelunSetupRecord& record) {
    record.ip = lelunReadAddress(in + 4);
    record.netmask = maskOfHostBits(in[10]);
    record.gateway = lelunReadAddress(in + 16);
    const uint8_t format = in[20];
    record.line = format & 0x03;
    record.byteSize = (format & 0x04) ? 8 : 7;
    switch ((format >> 4) & 0x03) {
    case 1:
        record.parity = 1;
        break;
    case 3:
        record.parity = 2;
        break;
    default:
        record.parity = 0;
        break;
    }
    record.stopBits = (format & 0x80) ? 2 : 1;
    record.speed = speedCodeOfIndex(in[21]);
    record.flowControl = in[22];
    record.port = in[24] | (in[25] << 8);
    if ((in[32] & 0x0C) != 0x0C)
        record.connection = 2;
    else
        record.connection = in[33] == 1 ? 1 : 0;
    record.packingTime = packingTimeOfBytes(in[38], in[39]);
}

// ------------------------------------------------------ the XML element

void XCLELUN::writeElement(const LelunSetupRecord& record, XmlNode* root) {
    root->setChildTextUtf8(L"address", lelunDotted(record.ip).c_str());
    root->setChildTextUtf8(L"netmask", lelunDotted(record.netmask).c_str());
    root->setChildTextUtf8(L"gateway", lelunDotted(record.gateway).c_str());
    root->setChildInt(L"port", record.port);
    root->setChildInt(L"connection", record.connection);
    root->setChildInt(L"packingTime", record.packingTime);
    root->setChildInt(L"baudRate", record.speed);
    root->setChildInt(L"byteSize", record.byteSize);
    root->setChildInt(L"parity", record.parity);
    root->setChildInt(L"stopBits", record.stopBits);
    root->setChildInt(L"flowControl", record.flowControl);
    root->setChildInt(L"line", record.line);
}

void XCLELUN::readElement(const XmlNode* root, LelunSetupRecord& record) {
    const struct {
        const wchar_t* name;
        uint32_t* field;
    } addresses[] = {{L"address", &record.ip}, {L"netmask", &record.netmask}, {L"gateway", &record.gateway}};
    for (const auto& a : addresses) {
        std::string text;
        {
            XCString value;
            root->getChildTextUtf8(value, a.name, "");
            text = value.data() != nullptr ? value.data() : "";
        }
        in_addr parsed;
        *a.field = inet_aton(text.c_str(), &parsed) ? parsed.s_addr : 0;
    }
    record.port = root->getChildInt(L"port", 0);
    record.connection = root->getChildInt(L"connection", 0);
    record.packingTime = root->getChildInt(L"packingTime", 0);
    record.speed = root->getChildInt(L"baudRate", 0);
    record.byteSize = root->getChildInt(L"byteSize", 0);
    record.parity = root->getChildInt(L"parity", 0);
    record.stopBits = root->getChildInt(L"stopBits", 0);
    record.flowControl = root->getChildInt(L"flowControl", 0);
    record.line = root->getChildInt(L"line", 0);
}
