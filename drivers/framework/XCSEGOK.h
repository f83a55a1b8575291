#pragma once

#include <cstdint>
#include <string>

#include "foundation/text/XCStringT.h"

class XCDriverConnection;
class XCDriverDevice;
class XmlDocument;

// The set-up of a device's own Ethernet interface as its Modbus registers
// hold it. Addresses are IPv4 addresses in network byte order.
struct SegokSetupRecord {
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    std::string mac; // six upper-case hexadecimal pairs joined by ":"
    int speed = 0;   // speed code
    int byteSize = 0;
    int parity = 0;
    int stopBits = 0;
    int flowControl = 0;
};

// The set-up client of the devices whose Ethernet interface keeps its
// set-up in Modbus registers: reads it through the device's own line and
// presents it as the "deviceCfg" element of the Ethernet lines (with the
// MAC). The network set-up is given by the MAC like the HTTP-configured
// converters' (XCLELUNPlus::setNetwork).
class XCSEGOK {
public:
    XCSEGOK();
    virtual ~XCSEGOK();

    // Keeps the UTF-8 forms; the operations take what they need as
    // arguments.
    void setTarget(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password);
    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }

    // Input registers 22020-22029 (ip, gateway, netmask), 22030-22032 (MAC)
    // and 1000-1002 (serial set-up, station) of the device's station, read
    // through the line, which the caller holds. False on the first failed
    // read or check; the record may then be filled in part.
    bool readSetupRegisters(SegokSetupRecord& record, XCDriverDevice* device, XCDriverConnection* line);
    // Clears the document and writes the record as "deviceCfg".
    static void writeDeviceCfg(const SegokSetupRecord& record, XmlDocument& document);

    // As XCLELUNPlus::setNetwork.
    bool setNetwork(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                    const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                    const wchar_t* secondaryDns);

private:
    std::string m_host;
    int m_port;
    std::string m_user;
    std::string m_password;
};
