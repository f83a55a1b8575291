#pragma once

#include "drivers/lines/XCConnection.h"
#include "foundation/text/XCStringT.h"

struct sockaddr_in;

// The keys of a network endpoint: "address" (host name or dotted IPv4) and
// "socket" (the peer's port).
class XCConnectionEthBase : public XCConnection {
public:
    XCConnectionEthBase();
    ~XCConnectionEthBase() override;

    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int matchesConfig(const XmlNode* element) const override;
    // Closes and opens again.
    void reconnect() override;

    const XCString& getAddress() const { return m_address; }
    int getSocket() const { return m_socket; }
    void setAddress(const char* address, int port);

    // Resolves the address: dotted IPv4 first, else the first IPv4 address
    // of a name lookup. False when there is none.
    static bool resolveIpv4(const char* host, int port, sockaddr_in& out);

protected:
    XCString m_address;
    int m_socket;
};
