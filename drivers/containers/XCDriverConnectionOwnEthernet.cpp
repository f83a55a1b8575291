#include "drivers/containers/XCDriverConnectionOwnEthernet.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/supportsStationNumberChange.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

std::atomic<int> g_ownEthernetSettleMs(1000);

const int kOwnEthernetModbusTcp = 5;

void ownEthernetPercent(XCHttpTaskProgress* progress, double value) {
    if (progress != nullptr)
        progress->setPercentDone(value);
}

int ownEthernetInt(const XmlNode* element, const wchar_t* key) {
    XCString text;
    element->getChildTextUtf8(text, key, "0");
    return static_cast<int>(std::strtol(text.data(), nullptr, 10));
}

} // namespace

XCDriverConnectionOwnEthernet::XCDriverConnectionOwnEthernet() : socket(502), stNum(0) {
    createLine(kOwnEthernetModbusTcp);
}

XCDriverConnectionOwnEthernet::~XCDriverConnectionOwnEthernet() {}

void XCDriverConnectionOwnEthernet::setSettleMs(int ms) {
    g_ownEthernetSettleMs.store(ms);
}

int XCDriverConnectionOwnEthernet::settleMs() {
    return g_ownEthernetSettleMs.load();
}

int XCDriverConnectionOwnEthernet::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    element->getChildText(address, L"address", L"");
    socket = ownEthernetInt(element, L"socket");
    stNum = ownEthernetInt(element, L"stNum");
    return XCDriverConnectionBase::loadConfig(element);
}

int XCDriverConnectionOwnEthernet::saveConfig(XmlNode* element) const {
    if (element == nullptr)
        return 0;
    element->setChildText(L"address", address);
    element->setChildInt(L"socket", socket);
    element->setChildInt(L"stNum", stNum);
    return XCDriverConnectionBase::saveConfig(element);
}

bool XCDriverConnectionOwnEthernet::matchesConfig(const XmlNode* element, bool compareType) const {
    if (element == nullptr)
        return false;
    XCWString other;
    element->getChildText(other, L"address", L"");
    if (!(other == address) || ownEthernetInt(element, L"socket") != socket)
        return false;
    return XCDriverConnectionBase::matchesConfig(element, compareType);
}

XCWString XCDriverConnectionOwnEthernet::dottedAddress(int high, int low) {
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d.%d.%d.%d", (high >> 8) & 0xFF, high & 0xFF,
                  (low >> 8) & 0xFF, low & 0xFF);
    return XCWString(text);
}

XCWString XCDriverConnectionOwnEthernet::macText(const uint8_t* bytes) {
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5]);
    return XCWString(text);
}

bool XCDriverConnectionOwnEthernet::readRegisters(XCModBusTransaction& transaction, XCDriverConnection* line,
                                                  int unit, int first, int count, int function) {
    return XCDriver::readRegistersWithRetry(transaction, line, unit, first, count, function, 3);
}

int XCDriverConnectionOwnEthernet::requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                    XmlDocument* document) {
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionOwnEthernet::writeConverterNetwork(XCDriverConnection* line,
                                                         XCHttpTaskProgress* progress,
                                                         XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    ownEthernetPercent(progress, 0);
    const XmlNode* root = document->getRoot();
    XCWString mac, newAddress, netmask, gateway;
    root->getChildText(mac, L"mac", L"");
    root->getChildText(newAddress, L"address", L"");
    root->getChildText(netmask, L"netmask", L"255.255.0.0");
    root->getChildText(gateway, L"gateway", L"0.0.0.0");
    // The line keeps talking to its configured address: the new one goes
    // into a scratch string.
    XCWString scratch;
    if (!XCLELUNPlus::sendNetworkSetup(mac.data(), newAddress.data(), scratch, netmask.data(), gateway.data(),
                                       L"0.0.0.0", L"0.0.0.0"))
        return REQUEST_NO_ANSWER;
    ownEthernetPercent(progress, 50);
    sleepMs(100);
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionOwnEthernet::changeDeviceStationNumber(XCDriver* target, XCDriverConnection* line,
                                                             XCHttpTaskProgress* progress,
                                                             XmlDocument* document) {
    XCDriverContainer* container = ownContainer(target);
    if (container == nullptr)
        return REQUEST_NO_ANSWER;
    XCDriverDevice* device = container->getDevice();
    if (device == nullptr)
        return REQUEST_NO_ANSWER;
    const XCWString type(device->getType());
    bool changeable = false;
    try {
        changeable = supportsStationNumberChange(type);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        // A model missing from the map cannot be changed either.
        changeable = false;
    }
    if (!changeable)
        return REQUEST_NO_ANSWER;
    const int lowest = getMinStationNumber(type);
    const int highest = getMaxStationNumber(type);
    int station = 0;
    if (document != nullptr && document->getRoot() != nullptr)
        station = ownEthernetInt(document->getRoot(), L"newStnum");
    if (station < lowest || station > highest)
        return REQUEST_NO_ANSWER;
    ownEthernetPercent(progress, 0);
    XCDriverConnection* bus = line != nullptr ? line : this;
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < 3; ++i) {
        ownEthernetPercent(progress, i * 33.333333333333336);
        if (device->setDeviceBaudRate(bus, station, 0) != 0) {
            result = REQUEST_DONE;
            break;
        }
    }
    bus->close();
    sleepMs(100);
    bus->open();
    return result;
}
