#include "drivers/lines/converters/XCLELUNPlus.h"

#include <atomic>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/lines/converters/ConverterSupport.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/arpEntries.h"

namespace {

std::atomic<int> g_lelunPlusNetworkPort(2000);

const int kLelunPlusNetworkSends = 3;

const char* const kLelunPlusProtocols[4] = {"udp", "tcp", "modbustcp", "modbustcp_bridges"};

// The protocol text written for a record: "udp" for anything unknown.
const char* lelunPlusProtocolText(int protocol) {
    return protocol >= 1 && protocol <= 3 ? kLelunPlusProtocols[protocol] : kLelunPlusProtocols[0];
}

// -1 for a text that is no protocol of the converter.
int lelunPlusProtocolOfText(const std::string& text) {
    for (int i = 0; i < 4; ++i)
        if (text == kLelunPlusProtocols[i])
            return i;
    return -1;
}

const char* lelunPlusParityText(int parity) {
    return parity == 1 ? "o" : parity == 2 ? "e" : "n";
}

int lelunPlusParityOfText(const std::string& text) {
    return text == "e" ? 2 : text == "o" ? 1 : 0;
}

// Sends the text to port of the address, up to three times from one
// socket; true when one send went out whole.
bool sendLelunPlusNetworkText(const std::string& address, const std::string& text) {
    in_addr to;
    if (inet_aton(address.c_str(), &to) == 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    bool sent = false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
        sockaddr_in peer;
        std::memset(&peer, 0, sizeof peer);
        peer.sin_family = AF_INET;
        peer.sin_addr = to;
        peer.sin_port = htons(static_cast<uint16_t>(XCLELUNPlus::networkPort()));
        for (int i = 0; i < kLelunPlusNetworkSends; ++i) {
            const ssize_t n = ::sendto(fd, text.data(), text.size(), MSG_NOSIGNAL,
                                       reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
            if (n == static_cast<ssize_t>(text.size()))
                sent = true;
        }
    }
    ::close(fd);
    return sent;
}

} // namespace

XCLELUNPlus::XCLELUNPlus() : m_port(80) {}

XCLELUNPlus::~XCLELUNPlus() {}

void XCLELUNPlus::setNetworkPort(int port) {
    g_lelunPlusNetworkPort.store(port);
}

int XCLELUNPlus::networkPort() {
    return g_lelunPlusNetworkPort.load();
}

void XCLELUNPlus::setTarget(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    m_host = converterUtf8(host);
    m_port = port;
    m_user = converterUtf8(user);
    m_password = converterUtf8(password);
}

int XCLELUNPlus::request(int method, const char* path, const void* body, int count, std::string* bodyOut) {
    ConverterHttpRequest r;
    r.method = static_cast<ConverterHttpRequest::Method>(method);
    r.host = &m_host;
    r.port = m_port;
    r.path = path;
    r.body = body;
    r.bodyLength = count;
    r.user = &m_user;
    r.password = &m_password;
    return converterHttp(r, bodyOut);
}

bool XCLELUNPlus::fetchText(const char* path, std::string& text) {
    text.clear();
    return request(ConverterHttpRequest::Get, path, nullptr, 0, &text) == 200;
}

bool XCLELUNPlus::probe() {
    return request(ConverterHttpRequest::Get, "/setup.cgi", nullptr, 0, nullptr) == 200;
}

bool XCLELUNPlus::readSetup(LelunPlusSetupRecord& record) {
    std::string text;
    if (!fetchText("/setup.cgi", text))
        return false;
    return parseSetupJson(text.c_str(), record);
}

bool XCLELUNPlus::writeSetup(const LelunPlusSetupRecord& record) {
    XCString encoded;
    urlEncode(encoded, formatSetupJson(record).c_str());
    const std::string body = std::string("setup=") + encoded.data();
    const int status = request(ConverterHttpRequest::Post, "/setup.cgi", body.data(),
                               static_cast<int>(body.size()), nullptr);
    return status == 200 || status == 204;
}

bool XCLELUNPlus::readDeviceId(XmlDocument& document) {
    std::string text;
    if (!fetchText("/device-id", text))
        return false;
    return parseExportHeader(document, XCString(text.c_str()));
}

bool XCLELUNPlus::postData(const char* path, const void* bytes, int count) {
    const int status = request(ConverterHttpRequest::Post, path, bytes, count, nullptr);
    return status == 200 || status == 204;
}

// -------------------------------------------------------------- set-up JSON

std::string XCLELUNPlus::formatSetupJson(const LelunPlusSetupRecord& r) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"network\": { \"ip\":\"%s\",\"netmask\":\"%s\",\"gateway\":\"%s\" },"
                  "\"serial\": { \"interface\":%d,\"baudrate\":%d,\"databits\":%d,\"parity\":\"%s\","
                  "\"stopbits\":%d },"
                  "\"protocol\": { \"protocol\":\"%s\",\"tcpudp_port\":%d}}",
                  converterDotted(r.ip).c_str(), converterDotted(r.netmask).c_str(),
                  converterDotted(r.gateway).c_str(), r.interface, baudCodeToRate(r.speed), r.dataBits,
                  lelunPlusParityText(r.parity), r.stopBits, lelunPlusProtocolText(r.protocol), r.port);
    return text;
}

bool XCLELUNPlus::parseSetupJson(const char* text, LelunPlusSetupRecord& record) {
    JsonDocument document;
    if (text == nullptr || !document.parse(text) || document.getRoot() == nullptr)
        return false;
    const JsonValue* root = document.getRoot();
    std::string ip, netmask, gateway, parity, protocol;
    int interface, baudrate, dataBits, stopBits, port;
    if (!converterJsonText(root->findByPath(L"network/ip"), ip) ||
        !converterJsonText(root->findByPath(L"network/netmask"), netmask) ||
        !converterJsonText(root->findByPath(L"network/gateway"), gateway) ||
        !converterJsonInt(root->findByPath(L"serial/interface"), interface) ||
        !converterJsonInt(root->findByPath(L"serial/baudrate"), baudrate) ||
        !converterJsonInt(root->findByPath(L"serial/databits"), dataBits) ||
        !converterJsonText(root->findByPath(L"serial/parity"), parity) ||
        !converterJsonInt(root->findByPath(L"serial/stopbits"), stopBits) ||
        !converterJsonText(root->findByPath(L"protocol/protocol"), protocol) ||
        !converterJsonInt(root->findByPath(L"protocol/tcpudp_port"), port))
        return false;
    const int protocolCode = lelunPlusProtocolOfText(protocol);
    if (protocolCode < 0)
        return false;
    if (gateway.empty())
        gateway = "0.0.0.0";
    record.ip = inet_addr(ip.c_str());
    record.netmask = inet_addr(netmask.c_str());
    record.gateway = inet_addr(gateway.c_str());
    record.interface = interface;
    record.speed = baudRateToCode(baudrate);
    record.dataBits = dataBits;
    record.parity = lelunPlusParityOfText(parity);
    record.stopBits = stopBits;
    record.protocol = protocolCode;
    record.port = port;
    return true;
}

// ---------------------------------------------------------- "deviceCfg"

void XCLELUNPlus::readDeviceCfg(const XmlDocument& document, LelunPlusSetupRecord& record) {
    const XmlNode* root = document.getRoot();
    record.ip = inet_addr(converterChildText(root, L"network/ip", "0.0.0.0").c_str());
    record.netmask = inet_addr(converterChildText(root, L"network/netmask", "0.0.0.0").c_str());
    record.gateway = inet_addr(converterChildText(root, L"network/gateway", "0.0.0.0").c_str());
    record.interface = converterChildNumber(root, L"serial/interface", "485");
    record.speed = baudRateToCode(converterChildNumber(root, L"serial/baudrate", "19200"));
    record.dataBits = converterChildNumber(root, L"serial/databits", "8");
    record.parity = lelunPlusParityOfText(converterChildText(root, L"serial/parity", "n"));
    record.stopBits = converterChildNumber(root, L"serial/stopbits", "1");
    const int protocol = lelunPlusProtocolOfText(converterChildText(root, L"protocol/protocol", "udp"));
    record.protocol = protocol < 0 ? 0 : protocol;
    record.port = converterChildNumber(root, L"protocol/tcpudp_port", "10001");
}

void XCLELUNPlus::writeDeviceCfg(const LelunPlusSetupRecord& r, XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceCfg");
    XmlNode* network = converterChild(root, L"network");
    network->setChildTextUtf8(L"ip", converterDotted(r.ip).c_str());
    network->setChildTextUtf8(L"netmask", converterDotted(r.netmask).c_str());
    network->setChildTextUtf8(L"gateway", converterDotted(r.gateway).c_str());
    XmlNode* serial = converterChild(root, L"serial");
    serial->setChildInt(L"interface", r.interface);
    serial->setChildInt(L"baudrate", baudCodeToRate(r.speed));
    serial->setChildInt(L"databits", r.dataBits);
    serial->setChildTextUtf8(L"parity", lelunPlusParityText(r.parity));
    serial->setChildInt(L"stopbits", r.stopBits);
    XmlNode* protocol = converterChild(root, L"protocol");
    protocol->setChildTextUtf8(L"protocol", lelunPlusProtocolText(r.protocol));
    protocol->setChildInt(L"tcpudp_port", r.port);
}

// --------------------------------------------------------- network text

bool XCLELUNPlus::formatNetworkText(const std::string& mac, const std::string& address,
                                    const std::string& netmask, const std::string& gateway,
                                    const std::string& primaryDns, const std::string& secondaryDns,
                                    std::string& text, std::string& canonicalAddress) {
    std::string fields[4];
    const std::string* given[4] = {&netmask, &gateway, &primaryDns, &secondaryDns};
    for (int i = 0; i < 4; ++i)
        if (!given[i]->empty() && !converterCanonicalAddress(*given[i], fields[i]))
            return false;
    std::string canonicalMac;
    if (!converterCanonicalMac(mac, canonicalMac) || !converterCanonicalAddress(address, canonicalAddress))
        return false;
    text = "SET_ETH|" + canonicalMac + "||" + canonicalAddress + "|" + fields[0] + "|" + fields[1] + "|" +
           fields[2] + "|" + fields[3] + "|";
    return true;
}

bool XCLELUNPlus::sendNetworkSetup(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                                   const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                                   const wchar_t* secondaryDns) {
    std::string text, target;
    if (!formatNetworkText(converterUtf8(mac), converterUtf8(address), converterUtf8(netmask),
                           converterUtf8(gateway), converterUtf8(primaryDns), converterUtf8(secondaryDns),
                           text, target))
        return false;
    // The MAC of the text, in the form arp takes it.
    const std::string macText = text.substr(8, 17);
    if (!arpSet(target.c_str(), macText.c_str()))
        return false;
    const bool sent = sendLelunPlusNetworkText(target, text);
    arpDelete(target.c_str());
    if (sent)
        callerAddress = XCWString(target.c_str());
    return sent;
}

bool XCLELUNPlus::setNetwork(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                             const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                             const wchar_t* secondaryDns) {
    return sendNetworkSetup(mac, address, callerAddress, netmask, gateway, primaryDns, secondaryDns);
}
