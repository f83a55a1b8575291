#include "drivers/containers/XCDriverContainerKIGIRTCP.h"

#include <atomic>
#include <cstdlib>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCSEGOK.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

std::atomic<int> g_kigirPollPauseMs(500);

void kigirPercent(XCHttpTaskProgress* progress, double value) {
    if (progress != nullptr)
        progress->setPercentDone(value);
}

// The progress title of a set-up type; 0 for a type the container passes
// on to its line.
int kigirSetupTitle(int type) {
    switch (type) {
    case 1:
    case 29:
    case 34:
    case 47:
        return 35029;
    case 2:
    case 33:
    case 46:
        return 35030;
    case 32:
        return 35039;
    default:
        return 0;
    }
}

// "deviceParams/user" and "deviceParams/password" of the request.
void kigirCredentials(const XmlDocument* document, XCWString& user, XCWString& password) {
    if (document == nullptr || document->getRoot() == nullptr)
        return;
    document->getRoot()->getChildText(user, L"deviceParams/user", L"");
    document->getRoot()->getChildText(password, L"deviceParams/password", L"");
}

} // namespace

XCDriverContainerKIGIRTCP::XCDriverContainerKIGIRTCP(XCDriverDevice* analyser)
    : XCDriverContainer(analyser), webPort(80) {}

XCDriverContainerKIGIRTCP::~XCDriverContainerKIGIRTCP() {}

void XCDriverContainerKIGIRTCP::setPollPauseMs(int ms) {
    g_kigirPollPauseMs.store(ms);
}

XCWString XCDriverContainerKIGIRTCP::getNetworkAddress() const {
    CSyncLock lock(&addressMutex);
    lock.lock(static_cast<uint32_t>(-1));
    return networkAddress;
}

int XCDriverContainerKIGIRTCP::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    XCWString type;
    element->getChildText(type, L"type", L"");
    if (!(type == XCWString(L"ModbusTCP")))
        return 0;
    replaceConnection(new XCDriverConnectionGMBTCP());
    if (connection->loadConfig(element) == 0)
        return 0;
    XCWString address;
    element->getChildText(address, L"address", L"");
    {
        CSyncLock lock(&addressMutex);
        lock.lock(static_cast<uint32_t>(-1));
        networkAddress = address;
    }
    XCString port;
    element->getChildTextUtf8(port, L"socketCfg", "80");
    webPort = static_cast<int>(std::strtol(port.data(), nullptr, 10));
    if (device->loadConfig(element) == 0)
        return 0;
    connection->addChild(device.get());
    return 1;
}

int XCDriverContainerKIGIRTCP::saveConfig(XmlNode* element) const {
    if (XCDriverContainer::saveConfig(element) == 0)
        return 0;
    element->setChildInt(L"socketCfg", webPort);
    return 1;
}

bool XCDriverContainerKIGIRTCP::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || speedCode == 11 || speedCode == 12 || speedCode == 13 || speedCode == 14;
}

int XCDriverContainerKIGIRTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}

int XCDriverContainerKIGIRTCP::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                           XmlDocument* document) {
    if (!connection)
        return REQUEST_LINE_UNUSABLE;
    CSyncLock request(&requestMutex);
    if (!request.lock(1000))
        return REQUEST_LOCK_TIMEOUT;
    const int title = kigirSetupTitle(type);
    if (title == 0) {
        request.unlock();
        return connection->lineRequest(type, progress, target, document);
    }
    if (progress != nullptr) {
        progress->setTitle(getLanguageString(title).data());
        progress->setDescriptions(24561, 35028, 2000);
    }
    CSyncLock turn(&turnMutex);
    if (!turn.lock(30000))
        return REQUEST_LOCK_TIMEOUT;
    // Types 1 and 2 run through the line's own request, which takes the
    // line's locks; the set-up of the interface runs on the line's medium
    // as well, so it holds them too.
    if (type == 1 || type == 2)
        return runNetworkRequest(type, progress, document);
    const uint32_t requestWait = static_cast<uint32_t>(connection->getTimeOut() + 5000);
    return connection->runHoldingLine(requestWait, 30000, [&]() -> int {
        if (type != 32 && !connection->isOpen()) {
            connection->close();
            sleepMs(100);
            if (!connection->open())
                return REQUEST_LINE_UNUSABLE;
        }
        if (progress != nullptr) {
            progress->setTitle(getLanguageString(35032).data());
            progress->setDescription(24561);
            progress->setPercentDone(0);
        }
        return runNetworkRequest(type, progress, document);
    });
}

int XCDriverContainerKIGIRTCP::runNetworkRequest(int type, XCHttpTaskProgress* progress,
                                                 XmlDocument* document) {
    switch (type) {
    case 1:
    case 2:
        return connection->lineRequest(type, progress, device.get(), document);
    case 29:
    case 34:
    case 47:
        return readNetworkSetup(progress, document);
    case 32:
        return writeNetworkSetupAndVerify(progress, document);
    case 33:
    case 46:
        return writeNetworkSetup(progress, document);
    default:
        return REQUEST_UNSUPPORTED;
    }
}

int XCDriverContainerKIGIRTCP::readNetworkSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    kigirPercent(progress, 0);
    XCWString user, password;
    kigirCredentials(document, user, password);
    XCSEGOK client;
    client.setTarget(getNetworkAddress().data(), webPort, user.data(), password.data());
    SegokSetupRecord record;
    if (!client.readSetupRegisters(record, device.get(), connection.get()))
        return REQUEST_NO_ANSWER;
    kigirPercent(progress, 50);
    XCSEGOK::writeDeviceCfg(record, *document);
    kigirPercent(progress, 100);
    return REQUEST_DONE;
}

int XCDriverContainerKIGIRTCP::writeNetworkSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    kigirPercent(progress, 0);
    XCWString user, password;
    kigirCredentials(document, user, password);
    kigirPercent(progress, 50);
    const XmlNode* root = document->getRoot();
    XCWString mac, address, netmask, gateway, primary, secondary;
    root->getChildText(mac, L"MAC", L"");
    root->getChildText(address, L"address", L"");
    root->getChildText(netmask, L"netmask", L"255.255.0.0");
    root->getChildText(gateway, L"gateway", L"0.0.0.0");
    root->getChildText(primary, L"primaryDNS", L"0.0.0.0");
    root->getChildText(secondary, L"secondaryDNS", L"0.0.0.0");
    XCSEGOK client;
    XCWString stored = getNetworkAddress();
    if (!client.setNetwork(mac.data(), address.data(), stored, netmask.data(), gateway.data(), primary.data(),
                           secondary.data()))
        return REQUEST_NO_ANSWER;
    {
        CSyncLock lock(&addressMutex);
        lock.lock(static_cast<uint32_t>(-1));
        networkAddress = stored;
    }
    kigirPercent(progress, 100);
    return REQUEST_DONE;
}

int XCDriverContainerKIGIRTCP::writeNetworkSetupAndVerify(XCHttpTaskProgress* progress,
                                                          XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    kigirCredentials(document, user, password);
    kigirPercent(progress, 0);
    const XmlNode* root = document->getRoot();
    XCWString mac, address, netmask, gateway, primary, secondary;
    root->getChildText(mac, L"mac", L"");
    root->getChildText(address, L"address", L"");
    root->getChildText(netmask, L"netmask", L"255.255.0.0");
    root->getChildText(gateway, L"gateway", L"0.0.0.0");
    root->getChildText(primary, L"primaryDNS", L"0.0.0.0");
    root->getChildText(secondary, L"secondaryDNS", L"0.0.0.0");
    XCSEGOK client;
    XCWString stored = getNetworkAddress();
    if (!client.setNetwork(mac.data(), address.data(), stored, netmask.data(), gateway.data(), primary.data(),
                           secondary.data()))
        return REQUEST_NO_ANSWER;
    {
        CSyncLock lock(&addressMutex);
        lock.lock(static_cast<uint32_t>(-1));
        networkAddress = stored;
    }
    kigirPercent(progress, 50);
    sleepMs(100);
    client.setTarget(stored.data(), webPort, user.data(), password.data());
    SegokSetupRecord record;
    bool read = false;
    double done = 55;
    for (int i = 0; i < 11 && !read; ++i) {
        sleepMs(static_cast<uint32_t>(g_kigirPollPauseMs.load()));
        read = client.readSetupRegisters(record, device.get(), connection.get());
        if (!read) {
            kigirPercent(progress, done);
            done += 5;
        }
    }
    if (!read)
        return REQUEST_NO_ANSWER;
    XCSEGOK::writeDeviceCfg(record, *document);
    kigirPercent(progress, 100);
    return REQUEST_DONE;
}
