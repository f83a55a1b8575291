#include "drivers/lines/converters/XCFERUL.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/lines/converters/ConverterSupport.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/arpEntries.h"

namespace {

const uint8_t kFerulGetHeader[4] = {0x35, 0x73, 0x00, 0x02};
const uint8_t kFerulGetAnswer[4] = {0x35, 0x73, 0x80, 0x02};
const uint8_t kFerulSetHeader[4] = {0x35, 0x73, 0x00, 0x01};
const uint8_t kFerulSetAnswer[4] = {0x35, 0x73, 0x80, 0x01};

const int kFerulAssignAttempts = 3;
const int kFerulAssignPolls = 10;
const int kFerulWriteSettleMs = 2000;

// Receives one datagram on the connected socket within the wait: its
// length, 0 when none came.
int receiveFerulAnswer(int fd, uint8_t* answer, int capacity) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, XCFERUL::kAnswerWaitMs) != 1)
        return 0;
    const ssize_t n = ::recv(fd, answer, static_cast<size_t>(capacity), 0);
    return n > 0 ? static_cast<int>(n) : 0;
}

std::string ferulMacText(const uint8_t mac[6]) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

const char* ferulProtocolText(int protocol) {
    return protocol == 0 ? "udp" : protocol == 1 ? "tcp" : "mbtcp";
}

const char* ferulParityText(int parity) {
    return parity == 1 ? "o" : parity == 2 ? "e" : "n";
}

uint32_t ferulAddressOf(const std::string& text) {
    return inet_addr(text.empty() ? "0.0.0.0" : text.c_str());
}

} // namespace

// ------------------------------------------------------------------ pairs

std::string FerulPairs::get(const std::string& key) const {
    for (const auto& p : m_pairs)
        if (p.first == key)
            return p.second;
    return std::string();
}

bool FerulPairs::has(const std::string& key) const {
    for (const auto& p : m_pairs)
        if (p.first == key)
            return true;
    return false;
}

void FerulPairs::set(const std::string& key, const std::string& value) {
    for (auto& p : m_pairs)
        if (p.first == key) {
            p.second = value;
            return;
        }
    m_pairs.emplace_back(key, value);
}

// ----------------------------------------------------------------- client

XCFERUL::XCFERUL() : m_port(2000) {}

XCFERUL::~XCFERUL() {}

void XCFERUL::setTarget(const wchar_t* host, int port) {
    m_host = converterUtf8(host);
    m_port = port;
}

int XCFERUL::exchange(const uint8_t* request, int length, uint8_t* answer, int capacity) {
    if (request == nullptr || length <= 0 || answer == nullptr || capacity <= 0)
        return -1;
    if (m_port < 1 || m_port > 65535)
        return -1;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(m_port);
    if (getaddrinfo(m_host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        return -1;
    int result = -1;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Connected: only the converter's own datagrams reach the socket.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 &&
            ::send(fd, request, static_cast<size_t>(length), MSG_NOSIGNAL) == length)
            result = receiveFerulAnswer(fd, answer, capacity);
        ::close(fd);
        break;
    }
    freeaddrinfo(found);
    return result;
}

int XCFERUL::exchangeByMac(const uint8_t mac[6], const uint8_t* request, int length, uint8_t* answer,
                           int capacity) {
    std::string address;
    if (!converterCanonicalAddress(m_host, address))
        return -1;
    const std::string macText = ferulMacText(mac);
    if (!arpSet(address.c_str(), macText.c_str()))
        return -1;
    const int result = exchange(request, length, answer, capacity);
    arpDelete(address.c_str());
    return result;
}

int XCFERUL::buildGetRequest(uint8_t* out) {
    std::memcpy(out, kFerulGetHeader, 4);
    std::memset(out + 4, 0, 6);
    return 10;
}

int XCFERUL::buildSetRequest(const uint8_t mac[6], const FerulPairs& pairs, uint8_t* out) {
    std::memcpy(out, kFerulSetHeader, 4);
    std::memcpy(out + 4, mac, 6);
    int at = 10;
    for (const auto& p : pairs.pairs()) {
        const std::string text = p.first + "=" + p.second;
        if (at + static_cast<int>(text.size()) + 1 + 1 > kMaxDatagram)
            return -1;
        std::memcpy(out + at, text.c_str(), text.size() + 1);
        at += static_cast<int>(text.size()) + 1;
    }
    out[at++] = 0;
    return at;
}

bool XCFERUL::parseGetAnswer(const uint8_t* answer, int length, FerulSetupRecord& record, FerulPairs& pairs) {
    if (length <= 10 || std::memcmp(answer, kFerulGetAnswer, 4) != 0)
        return false;
    std::memcpy(record.mac, answer + 4, 6);
    // Header bytes beyond the answer read as 0.
    auto byteAt = [answer, length](int i) { return i < length ? answer[i] : 0; };
    record.product = (byteAt(10) << 8) | byteAt(11);
    record.version = (byteAt(12) << 8) | byteAt(13);
    // The texts from byte 14, each ended by a NUL, the list by an empty
    // text; a text without its NUL before the end of the answer is dropped.
    int at = 14;
    while (at < length) {
        const uint8_t* start = answer + at;
        const void* nul = std::memchr(start, 0, static_cast<size_t>(length - at));
        if (nul == nullptr)
            break;
        const int textLength = static_cast<int>(static_cast<const uint8_t*>(nul) - start);
        if (textLength == 0)
            break;
        const std::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(textLength));
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            pairs.set(text.substr(0, equals), text.substr(equals + 1));
        at += textLength + 1;
    }
    return true;
}

void XCFERUL::applyPairs(const FerulPairs& pairs, FerulSetupRecord& record) {
    record.ip = inet_addr(pairs.get("eth.address").c_str());
    record.netmask = inet_addr(pairs.get("eth.netmask").c_str());
    record.gateway = ferulAddressOf(pairs.get("eth.gateway"));
    const std::string protocol = pairs.get("net.proto");
    if (protocol == "mbtcp")
        record.protocol = 2;
    else if (protocol == "tcp")
        record.protocol = 1;
    else if (protocol == "udp")
        record.protocol = 0;
    record.port = converterTruncatedInt(pairs.get("net.port").c_str());
    record.speed = converterTruncatedInt(pairs.get("rs.baudrate").c_str());
    record.dataBits = converterTruncatedInt(pairs.get("rs.databits").c_str());
    record.stopBits = converterTruncatedInt(pairs.get("rs.stopbits").c_str());
    record.txDelay = converterTruncatedInt(pairs.get("rs.tx-delay").c_str());
    record.rxTime = converterTruncatedInt(pairs.get("rs.rx-time").c_str());
    const std::string parity = pairs.get("rs.parity");
    if (parity == "e")
        record.parity = 2;
    else if (parity == "o")
        record.parity = 1;
    else if (parity == "n")
        record.parity = 0;
}

FerulPairs XCFERUL::pairsOfRecord(const FerulSetupRecord& r) {
    FerulPairs pairs;
    pairs.set("eth.address", converterDotted(r.ip));
    pairs.set("eth.netmask", converterDotted(r.netmask));
    pairs.set("eth.gateway", converterDotted(r.gateway));
    pairs.set("net.proto", ferulProtocolText(r.protocol));
    pairs.set("net.port", std::to_string(r.port));
    pairs.set("rs.baudrate", std::to_string(r.speed));
    pairs.set("rs.databits", std::to_string(r.dataBits));
    pairs.set("rs.parity", ferulParityText(r.parity));
    pairs.set("rs.stopbits", std::to_string(r.stopBits));
    pairs.set("rs.tx-delay", std::to_string(r.txDelay));
    pairs.set("rs.rx-time", std::to_string(r.rxTime));
    return pairs;
}

bool XCFERUL::readSetup(FerulSetupRecord& record) {
    uint8_t request[10];
    uint8_t answer[kMaxDatagram];
    const int length = exchange(request, buildGetRequest(request), answer, kMaxDatagram);
    FerulPairs pairs;
    if (length <= 10 || !parseGetAnswer(answer, length, record, pairs))
        return false;
    applyPairs(pairs, record);
    return true;
}

bool XCFERUL::sendPairs(const uint8_t mac[6], const FerulPairs& pairs) {
    uint8_t request[kMaxDatagram];
    const int length = buildSetRequest(mac, pairs, request);
    if (length < 0)
        return false;
    uint8_t answer[kMaxDatagram];
    const int received = exchangeByMac(mac, request, length, answer, kMaxDatagram);
    return received == 10 && std::memcmp(answer, kFerulSetAnswer, 4) == 0 &&
           std::memcmp(answer + 4, mac, 6) == 0;
}

bool XCFERUL::writeSetup(const FerulSetupRecord& record) {
    if (!sendPairs(record.mac, pairsOfRecord(record)))
        return false;
    sleepMs(kFerulWriteSettleMs);
    return true;
}

bool XCFERUL::parseMac(const char* text, uint8_t mac[6]) {
    if (text == nullptr)
        return false;
    std::string normalised(text);
    if (normalised.size() > 17)
        return false;
    for (char& c : normalised) {
        if (c == '-')
            c = ':';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Six values of one or two hexadecimal digits separated by ":".
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && (at >= normalised.size() || normalised[at++] != ':'))
            return false;
        unsigned value = 0;
        int digits = 0;
        while (at < normalised.size() && digits < 2 &&
               std::isxdigit(static_cast<unsigned char>(normalised[at]))) {
            const char c = normalised[at++];
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        if (digits == 0)
            return false;
        mac[i] = static_cast<uint8_t>(value);
    }
    if (at != normalised.size())
        return false;
    return true;
}

bool XCFERUL::assignAddressByMac(const char* macText, const char* netmask, const char* gateway) {
    uint8_t mac[6];
    if (!parseMac(macText, mac))
        return false;
    FerulPairs pairs;
    pairs.set("net.proto", "mbtcp");
    pairs.set("eth.address", m_host);
    pairs.set("eth.netmask", netmask != nullptr ? netmask : "");
    if (gateway != nullptr && *gateway != 0)
        pairs.set("eth.gateway", gateway);
    for (int attempt = 1; attempt <= kFerulAssignAttempts; ++attempt)
        if (sendPairs(mac, pairs))
            break;
    uint8_t request[10];
    const int requestLength = buildGetRequest(request);
    uint8_t answer[kMaxDatagram];
    for (int poll = 1; poll <= kFerulAssignPolls; ++poll) {
        const int length = exchange(request, requestLength, answer, kMaxDatagram);
        if (length == 0)
            continue;
        FerulSetupRecord record;
        FerulPairs found;
        if (length > 10 && parseGetAnswer(answer, length, record, found)) {
            if (found.get("eth.address") == m_host)
                return true;
            sleepMs(500);
            sleepMs(500);
        } else {
            sleepMs(500);
        }
    }
    return false;
}

// ---------------------------------------------------------- "deviceCfg"

std::string XCFERUL::versionString(int version) {
    const int v = version & 0x7FFF;
    const char letter = v % 10 == 0 ? ' ' : static_cast<char>(96 + v % 10);
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d%c%s", v / 100, (v / 10) % 10, letter,
                  (version & 0x8000) != 0 ? " Beta" : "");
    return text;
}

void XCFERUL::readDeviceCfg(const XmlDocument& document, FerulSetupRecord& record) {
    const XmlNode* root = document.getRoot();
    record.product = converterChildNumber(root, L"product", "0");
    record.version = converterChildNumber(root, L"version", "0");
    if (!parseMac(converterChildText(root, L"mac", "").c_str(), record.mac))
        std::memset(record.mac, 0, sizeof record.mac);
    record.ip = ferulAddressOf(converterChildText(root, L"network/ip", "0.0.0.0"));
    record.netmask = ferulAddressOf(converterChildText(root, L"network/netmask", "0.0.0.0"));
    record.gateway = ferulAddressOf(converterChildText(root, L"network/gateway", "0.0.0.0"));
    const std::string protocol = converterChildText(root, L"protocol/protocol", "modbustcp");
    record.protocol = protocol == "tcp" ? 1 : protocol == "udp" ? 0 : 2;
    record.port = converterChildNumber(root, L"protocol/tcpudp_port", record.protocol == 2 ? "502" : "10001");
    record.speed = baudRateToCode(converterChildNumber(root, L"serial/baudrate", "19200"));
    record.dataBits = converterChildNumber(root, L"serial/databits", "8");
    const std::string parity = converterChildText(root, L"serial/parity", "n");
    record.parity = parity == "e" ? 2 : parity == "o" ? 1 : 0;
    record.stopBits = converterChildNumber(root, L"serial/stopbits", "1");
    record.rxTime = converterChildNumber(root, L"serial/rxtime", "100");
    record.txDelay = converterChildNumber(root, L"serial/txdelay", "40");
}

void XCFERUL::writeDeviceCfg(const FerulSetupRecord& r, XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceCfg");
    root->addChild(L"product")->setTextInt(r.product);
    root->addChild(L"version")->setTextInt(r.version);
    root->addChild(L"versionString")->setTextUtf8(versionString(r.version).c_str());
    root->addChild(L"mac")->setTextUtf8(ferulMacText(r.mac).c_str());
    XmlNode* network = root->addChild(L"network");
    network->addChild(L"ip")->setTextUtf8(converterDotted(r.ip).c_str());
    network->addChild(L"netmask")->setTextUtf8(converterDotted(r.netmask).c_str());
    network->addChild(L"gateway")->setTextUtf8(converterDotted(r.gateway).c_str());
    XmlNode* serial = root->addChild(L"serial");
    serial->addChild(L"baudrate")->setTextInt(baudCodeToRate(r.speed));
    serial->addChild(L"databits")->setTextInt(r.dataBits);
    serial->addChild(L"parity")->setTextUtf8(ferulParityText(r.parity));
    serial->addChild(L"stopbits")->setTextInt(r.stopBits);
    serial->addChild(L"rxtime")->setTextInt(r.rxTime);
    serial->addChild(L"txdelay")->setTextInt(r.txDelay);
    XmlNode* protocol = root->addChild(L"protocol");
    protocol->addChild(L"protocol")
        ->setTextUtf8(r.protocol == 1   ? "tcp"
                      : r.protocol == 2 ? "modbustcp"
                                        : "udp");
    protocol->addChild(L"tcpudp_port")->setTextInt(r.port);
}
