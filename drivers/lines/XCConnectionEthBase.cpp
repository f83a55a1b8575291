#include "drivers/lines/XCConnectionEthBase.h"

#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/xml/XmlNode.h"

XCConnectionEthBase::XCConnectionEthBase() : m_address(""), m_socket(0) {}

XCConnectionEthBase::~XCConnectionEthBase() {}

int XCConnectionEthBase::loadConfig(const XmlNode* element) {
    if (!element)
        return 1;
    element->getChildTextUtf8(m_address, L"address", "");
    m_socket = element->getChildInt(L"socket", 0);
    return 1;
}

int XCConnectionEthBase::saveConfig(XmlNode* element) const {
    if (!element)
        return 1;
    element->setChildTextUtf8(L"address", m_address);
    element->setChildInt(L"socket", m_socket);
    return 1;
}

int XCConnectionEthBase::matchesConfig(const XmlNode* element) const {
    if (!element)
        return 0;
    XCString address;
    element->getChildTextUtf8(address, L"address", "");
    return (address == m_address && element->getChildInt(L"socket", 0) == m_socket) ? 1 : 0;
}

void XCConnectionEthBase::reconnect() {
    close();
    open();
}

void XCConnectionEthBase::setAddress(const char* address, int port) {
    m_address.assign(address ? address : "");
    m_socket = port;
}

bool XCConnectionEthBase::resolveIpv4(const char* host, int port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof(out));
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    if (!host || !*host)
        return false;
    if (inet_pton(AF_INET, host, &out.sin_addr) == 1)
        return true;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}
