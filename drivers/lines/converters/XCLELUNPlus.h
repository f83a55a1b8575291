#pragma once

#include <cstdint>
#include <string>

#include "foundation/text/XCStringT.h"

class XmlDocument;

// The set-up of a converter whose set-up is served over HTTP. Addresses are
// IPv4 addresses in network byte order.
struct LelunPlusSetupRecord {
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    int interface = 485; // serial interface
    int speed = 14;      // speed code; -1 for a rate that is no known rate
    int dataBits = 8;
    int stopBits = 1;
    int parity = 0;   // 0 none, 1 odd, 2 even
    int protocol = 0; // 0 "udp", 1 "tcp", 2 "modbustcp", 3 "modbustcp_bridges"
    int port = 10001; // the converter's data port
};

// The set-up client of the converters whose set-up is served over HTTP: the
// set-up as JSON through "/setup.cgi" (read by GET, written by a POST of
// "setup=" and the percent-encoded JSON), the identification text of
// "/device-id", firmware posted to "/upgrade.cgi". Every request is made on
// a client of its own and answers a Digest challenge with the target's user
// and password.
//
// The network set-up of a converter is given by its MAC: the text
// "SET_ETH|mac||address|netmask|gateway|dns1|dns2|" is sent three times by
// UDP to port 2000 of the new address while a static ARP entry maps that
// address to the MAC. Every field is taken apart and written again (a
// dotted IPv4 address, six hexadecimal pairs) before anything is sent or
// run, so a request text can never add or shift a field.
class XCLELUNPlus {
public:
    XCLELUNPlus();
    virtual ~XCLELUNPlus();

    // Keeps the UTF-8 forms.
    void setTarget(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password);
    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }

    // GET of the path; with status 200 the whole body becomes the text
    // (cleared first).
    bool fetchText(const char* path, std::string& text);
    // "/setup.cgi" answers 200.
    bool probe();
    bool readSetup(LelunPlusSetupRecord& record);
    // POST of "setup=" and the percent-encoded set-up JSON; 200 or 204.
    bool writeSetup(const LelunPlusSetupRecord& record);
    // "/device-id" as the identification document (root "deviceId").
    bool readDeviceId(XmlDocument& document);
    // POST of raw bytes; 200 or 204.
    bool postData(const char* path, const void* bytes, int count);

    // The set-up element of a write request: "network", "serial" and
    // "protocol" below the root, with the defaults of missing children.
    static void readDeviceCfg(const XmlDocument& document, LelunPlusSetupRecord& record);
    // Clears the document and writes the record as "deviceCfg".
    static void writeDeviceCfg(const LelunPlusSetupRecord& record, XmlDocument& document);

    // The set-up JSON as the converter takes it.
    static std::string formatSetupJson(const LelunPlusSetupRecord& record);
    // The set-up JSON as the converter answers it; false when it does not
    // parse or lacks a member.
    static bool parseSetupJson(const char* text, LelunPlusSetupRecord& record);

    // Gives the converter with the MAC the new address and network set-up.
    // On success a non-empty address replaces callerAddress. False when a
    // field is not of its form (the MAC and the address are required; the
    // netmask, gateway and name servers may be empty), when the ARP entry
    // cannot be made or when no send went out whole. No answer is awaited.
    bool setNetwork(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                    const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                    const wchar_t* secondaryDns);
    // The same operation for every client that sends the network text.
    static bool sendNetworkSetup(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                                 const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                                 const wchar_t* secondaryDns);
    // The network text of the fields; false when one is not of its form.
    static bool formatNetworkText(const std::string& mac, const std::string& address,
                                  const std::string& netmask, const std::string& gateway,
                                  const std::string& primaryDns, const std::string& secondaryDns,
                                  std::string& text, std::string& canonicalAddress);

    // The UDP port of the network text (2000; tests point it at their peer).
    static void setNetworkPort(int port);
    static int networkPort();

private:
    int request(int method, const char* path, const void* body, int count, std::string* bodyOut);

    std::string m_host;
    int m_port;
    std::string m_user;
    std::string m_password;
};
