#include "drivers/framework/XCSEGOK.h"

#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Speed codes of the high byte of register 1001 (1200 to 19200 bits/s).
const int kSegokSpeedCodes[5] = {9, 11, 12, 13, 14};

// Reads count input registers from first on the device's station; false
// unless the answer is OK.
bool readSegokRegisters(XCModBusTransaction& t, XCDriverConnection* line, int station, int first, int count) {
    if (!t.buildReadRegisters(station, first, count, 4))
        return false;
    line->execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK;
}

// The IPv4 address of the two registers from first on, high byte first
// (network byte order).
uint32_t segokAddress(const XCModBusTransaction& t, int first) {
    const int high = t.getRegister(first);
    const int low = t.getRegister(first + 1);
    uint32_t address = 0;
    uint8_t* b = reinterpret_cast<uint8_t*>(&address);
    b[0] = static_cast<uint8_t>(high >> 8);
    b[1] = static_cast<uint8_t>(high);
    b[2] = static_cast<uint8_t>(low >> 8);
    b[3] = static_cast<uint8_t>(low);
    return address;
}

} // namespace

XCSEGOK::XCSEGOK() : m_port(80) {}

XCSEGOK::~XCSEGOK() {}

void XCSEGOK::setTarget(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    m_host = converterUtf8(host);
    m_port = port;
    m_user = converterUtf8(user);
    m_password = converterUtf8(password);
}

bool XCSEGOK::readSetupRegisters(SegokSetupRecord& record, XCDriverDevice* device, XCDriverConnection* line) {
    if (device == nullptr || line == nullptr)
        return false;
    const int station = device->getStationNumber();
    XCModBusTransaction t(40, 0);
    if (!readSegokRegisters(t, line, station, 22020, 10))
        return false;
    record.ip = segokAddress(t, 22020);
    record.gateway = segokAddress(t, 22022);
    record.netmask = segokAddress(t, 22024);

    if (!readSegokRegisters(t, line, station, 22030, 3))
        return false;
    char mac[18];
    const int m0 = t.getRegister(22030), m1 = t.getRegister(22031), m2 = t.getRegister(22032);
    std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", (m0 >> 8) & 0xFF, m0 & 0xFF,
                  (m1 >> 8) & 0xFF, m1 & 0xFF, (m2 >> 8) & 0xFF, m2 & 0xFF);
    record.mac = mac;

    if (!readSegokRegisters(t, line, station, 1000, 3))
        return false;
    const int r1000 = t.getRegister(1000);
    const int r1001 = t.getRegister(1001);
    const int r1002 = t.getRegister(1002);
    const int speedIndex = (r1001 >> 8) & 0xFF;
    if (speedIndex > 4)
        return false;
    record.speed = kSegokSpeedCodes[speedIndex];
    if (((r1002 >> 8) & 0xFF) != 1)
        return false;
    record.byteSize = 8;
    if ((r1001 & 0xFF) != 0)
        return false;
    record.parity = 0;
    if ((r1002 & 0xFF) != 0)
        return false;
    record.stopBits = 0;
    if (((r1000 >> 8) & 0xFF) != 0)
        return false;
    record.flowControl = 0;
    return (r1000 & 0xFF) == station;
}

void XCSEGOK::writeDeviceCfg(const SegokSetupRecord& r, XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceCfg");
    root->addChild(L"address")->setTextUtf8(converterDotted(r.ip).c_str());
    root->addChild(L"netmask")->setTextUtf8(converterDotted(r.netmask).c_str());
    root->addChild(L"gateway")->setTextUtf8(converterDotted(r.gateway).c_str());
    root->addChild(L"MAC")->setTextUtf8(r.mac.c_str());
    root->addChild(L"port")->setTextInt(0);
    root->addChild(L"connection")->setTextInt(0);
    root->addChild(L"packingTime")->setTextInt(0);
    root->addChild(L"baudRate")->setTextInt(baudCodeToRate(r.speed));
    root->addChild(L"byteSize")->setTextInt(r.byteSize);
    root->addChild(L"parity")->setTextInt(r.parity);
    root->addChild(L"stopBits")->setTextInt(r.stopBits);
    root->addChild(L"flowControl")->setTextInt(0);
    root->addChild(L"line")->setTextInt(0);
}

bool XCSEGOK::setNetwork(const wchar_t* mac, const wchar_t* address, XCWString& callerAddress,
                         const wchar_t* netmask, const wchar_t* gateway, const wchar_t* primaryDns,
                         const wchar_t* secondaryDns) {
    return XCLELUNPlus::sendNetworkSetup(mac, address, callerAddress, netmask, gateway, primaryDns,
                                         secondaryDns);
}
