#include "drivers/tcp/XCDriverTCPDevice.h"

#include <vector>

#include "datafiles/StdFileLayout.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsTCPDevice.h"

namespace {

std::atomic<uint32_t> g_tcpDeviceStopWaitMs(30000);

// "UDP", "TCP" or "ModbusTCP" by the line's class; null for another class.
const wchar_t* tcpDeviceChannelName(const XCDriverConnection* line) {
    if (dynamic_cast<const XCDriverConnectionModbusTCP*>(line) != nullptr)
        return L"ModbusTCP";
    if (dynamic_cast<const XCDriverConnectionTCP*>(line) != nullptr)
        return L"TCP";
    if (dynamic_cast<const XCDriverConnectionUDP*>(line) != nullptr)
        return L"UDP";
    return nullptr;
}

} // namespace

XCDriverTCPDevice::XCDriverTCPDevice(XCDriverVarsTCPDevice* variables)
    : XCDriverDevice(variables), runState(kStopped) {}

XCDriverTCPDevice::~XCDriverTCPDevice() {
    if (connection && runState.load() == kStarted)
        stop();
    if (connection && connection->getLineState() != XCDriverConnection::STOPPED) {
        // Freeing the line now would pull it from under its threads.
        logMessage(LogErr, L"Device '%ls': its line still runs; it is left in place and not deleted!",
                   getName().data());
        (void)connection.release();
    }
}

void XCDriverTCPDevice::setStopWaitMs(uint32_t ms) {
    g_tcpDeviceStopWaitMs.store(ms);
}

uint32_t XCDriverTCPDevice::getStopWaitMs() {
    return g_tcpDeviceStopWaitMs.load();
}

bool XCDriverTCPDevice::createMeterStdFile(const char* name, const XCWString& path) {
    StdFileLayout layout(name, "Alpha", true);
    layout.addHeaderDouble(0, 310, static_cast<double>(storePeriod().getTotalSeconds()));
    layout.addHeaderDouble(1, 320, -1.0);
    layout.addHeaderDouble(1, 321, -3.0);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 393, -3.0);
    addStoredRecordVariables(layout);
    return writeStdFile(path, layout);
}

// ------------------------------------------------------------ configuration

int XCDriverTCPDevice::loadConfig(const XmlNode* element) {
    if (XCDriverDevice::loadConfig(element) == 0)
        return 0;
    connection.reset();
    XCWString type, driver;
    element->getChildText(type, L"type", L"");
    element->getChildText(driver, L"driver", L"");
    // An element saved by the device itself carries no "driver": the
    // device's own type stands for it.
    if (driver.isEmpty())
        driver = XCWString(getType());
    const XCWString name = getName();

    std::vector<XCWString> allowed;
    if (!getAllowedChannelTypes(driver, allowed)) {
        logMessage(LogErr, L"Device '%ls': type '%ls' has no channel list; no line created!", name.data(),
                   driver.data());
        return 0;
    }
    bool listed = false;
    for (const XCWString& channel : allowed) {
        if (channel == type) {
            listed = true;
            break;
        }
    }
    if (!listed) {
        logMessage(LogErr, L"Device '%ls': channel type '%ls' is not allowed for '%ls'; no line created!",
                   name.data(), type.data(), driver.data());
        return 0;
    }
    XCDriverConnection* line = nullptr;
    if (type == XCWString(L"UDP"))
        line = new XCDriverConnectionUDP();
    else if (type == XCWString(L"TCP"))
        line = new XCDriverConnectionTCP();
    else if (type == XCWString(L"ModbusTCP"))
        line = new XCDriverConnectionModbusTCP();
    if (line == nullptr) {
        logMessage(LogErr, L"Device '%ls': channel type '%ls' is no line of its own; no line created!",
                   name.data(), type.data());
        return 0;
    }
    connection.reset(line);
    if (connection->loadConfig(element) == 0) {
        logMessage(LogErr, L"Device '%ls': its line's configuration did not load!", name.data());
        return 0;
    }
    connection->addChild(this);
    return 1;
}

int XCDriverTCPDevice::saveConfig(XmlNode* element) const {
    XCDriverDevice::saveConfig(element);
    if (!connection)
        return 0;
    const wchar_t* channel = tcpDeviceChannelName(connection.get());
    if (channel == nullptr || connection->saveConfig(element) == 0)
        return 0;
    element->setChildText(L"type", channel);
    return 1;
}

bool XCDriverTCPDevice::matchesConfig(const XmlNode* element, bool compareType) const {
    if (!XCDriver::matchesConfig(element, compareType) || !connection)
        return false;
    XCWString type;
    element->getChildText(type, L"type", L"");
    const wchar_t* channel = tcpDeviceChannelName(connection.get());
    if (channel == nullptr || type != XCWString(channel))
        return false;
    return connection->matchesConfig(element, false);
}

// --------------------------------------------------------------- life cycle

int XCDriverTCPDevice::start() {
    if (runState.load() == kStarted)
        return 1;
    XCDriverDevice::start();
    runState.store(kStarted);
    return connection ? connection->start() : 0;
}

bool XCDriverTCPDevice::isStarted() const {
    return connection ? connection->isStarted() : false;
}

void XCDriverTCPDevice::stop() {
    if (runState.load() == kStopped)
        return;
    runState.store(kStopped);
    XCDriverDevice::stop();
    if (!connection)
        return;
    connection->stop();
    const uint32_t begin = getTickCountMs();
    while (!connection->isStopped()) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_tcpDeviceStopWaitMs.load()) {
            logMessage(LogErr, L"Device '%ls': its line did not stop within %u ms!", getName().data(),
                       g_tcpDeviceStopWaitMs.load());
            return;
        }
        sleepMs(5);
    }
}

bool XCDriverTCPDevice::isStopped() {
    // The line asks its children whether they stopped while it stops: a
    // line still stopping answers as a device does (stopped).
    if (connection && connection->isStopped())
        return connection->isOpen() == 0;
    return true;
}

bool XCDriverTCPDevice::joinStop() {
    stop();
    if (connection)
        connection->joinStop();
    return isStopped();
}

void XCDriverTCPDevice::addChild(XCDriver* driver) {
    if (connection)
        connection->addChild(driver);
}

void XCDriverTCPDevice::removeChild(XCDriver* driver) {
    if (connection)
        connection->removeChild(driver);
}

bool XCDriverTCPDevice::containsDriver(const XCDriver* driver) const {
    return connection ? connection->containsDriver(driver) : false;
}

XCDriver* XCDriverTCPDevice::findChildByConfig(const XmlNode* element) const {
    return connection ? connection->findChildByConfig(element) : nullptr;
}

void XCDriverTCPDevice::onSecondTick(const XCDateTime& now) {
    if (connection)
        connection->onSecondTick(now);
}

// ---------------------------------------------------------------- variables

bool XCDriverTCPDevice::isConnectionHandle(VariableHandle handle) {
    const uint32_t code = handleCode(handle);
    return (code & kConnectionCodeBit) != 0 && (code & 0x80000000u) == 0;
}

XCDriver::VariableHandle XCDriverTCPDevice::toConnectionHandle(VariableHandle handle) {
    return makeHandle(handleCode(handle) & ~kConnectionCodeBit);
}

bool XCDriverTCPDevice::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (XCDriverDevice::getVariableHandle(name, handle))
        return true;
    VariableHandle inner = 0;
    if (!connection || !connection->getVariableHandle(name, inner))
        return false;
    handle = makeHandle(handleCode(inner) | kConnectionCodeBit);
    return true;
}

void XCDriverTCPDevice::releaseVariableHandle(VariableHandle handle) {
    if ((handleCode(handle) & kConnectionCodeBit) != 0) {
        if (connection)
            connection->releaseVariableHandle(toConnectionHandle(handle));
        return;
    }
    XCDriverDevice::releaseVariableHandle(handle);
}

int XCDriverTCPDevice::getVariableStatusByHandle(VariableHandle handle) {
    if (isConnectionHandle(handle))
        return connection ? connection->getVariableStatusByHandle(toConnectionHandle(handle)) : 0;
    return XCDriverDevice::getVariableStatusByHandle(handle);
}

bool XCDriverTCPDevice::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    if (isConnectionHandle(handle))
        return connection && connection->getVariableValueByHandle(toConnectionHandle(handle), out);
    return XCDriverDevice::getVariableValueByHandle(handle, out);
}

bool XCDriverTCPDevice::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (isConnectionHandle(handle))
        return connection && connection->getVariableInfoByHandle(toConnectionHandle(handle), out);
    return XCDriverDevice::getVariableInfoByHandle(handle, out);
}

bool XCDriverTCPDevice::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (isConnectionHandle(handle))
        return connection && connection->getVariableDescription(toConnectionHandle(handle), out);
    return XCDriverDevice::getVariableDescription(handle, out);
}

// ----------------------------------------------------------------- requests

int XCDriverTCPDevice::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                   XmlDocument* document) {
    if (!connection)
        return REQUEST_LINE_UNUSABLE;
    if (type != 29)
        return connection->lineRequest(type, progress, target, document);
    int result = connection->lineRequest(29, progress, connection.get(), document);
    if (result != 0)
        return result;
    XmlDocument fresh;
    result = connection->lineRequest(29, progress, target, &fresh);
    if (result != 0)
        return result;
    if (fresh.getRoot() != nullptr && document != nullptr) {
        XmlNode* root = document->createRoot(fresh.getRoot()->getName().data());
        root->copyFrom(*fresh.getRoot());
    }
    return 0;
}
