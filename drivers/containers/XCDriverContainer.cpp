#include "drivers/containers/XCDriverContainer.h"

#include <atomic>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

std::atomic<uint32_t> g_containerStopWaitMs(30000);

// The 64-bit handle of a code: the code in the low word, its sign extension
// in the high word.
XCDriver::VariableHandle containerSignExtended(uint32_t code) {
    return static_cast<XCDriver::VariableHandle>(static_cast<int64_t>(static_cast<int32_t>(code)));
}

// The medium code of a "type" text (as the lines' matchesLineConfig
// answers it); -1 for a text that names no medium.
int containerMediumCode(const XCWString& type) {
    if (type == XCWString(L"RS"))
        return 0;
    if (type == XCWString(L"UDP"))
        return 1;
    if (type == XCWString(L"TCP"))
        return 2;
    if (type == XCWString(L"ModbusTCP"))
        return 3;
    if (type == XCWString(L"GSM"))
        return 4;
    return -1;
}

} // namespace

XCDriverContainer::XCDriverContainer(XCDriverDevice* inner)
    : XCDriver(new XCDriverVars(), KIND_ORDINARY), device(inner) {}

XCDriverContainer::~XCDriverContainer() {
    // The polling thread reaches the device: it must have ended before
    // either of them goes.
    if (connection && connection->getLineState() != XCDriverConnection::STOPPED) {
        connection->stop();
        const uint32_t begin = getTickCountMs();
        while (connection->getLineState() != XCDriverConnection::STOPPED) {
            if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_containerStopWaitMs.load()) {
                // Freeing them now would pull the line and the device from
                // under the thread that still uses them: both are left.
                logMessage(LogErr, L"Container '%ls': its line did not stop in time; line and device left!",
                           getName().data());
                (void)connection.release();
                (void)device.release();
                return;
            }
            sleepMs(5);
        }
    }
    connection.reset();
    device.reset();
}

void XCDriverContainer::setStopWaitMs(uint32_t ms) {
    g_containerStopWaitMs.store(ms);
}

// ------------------------------------------------------------------ identity

void XCDriverContainer::setId(const wchar_t* id) {
    device->setId(id);
}
XCWString XCDriverContainer::getId() const {
    return device->getId();
}
void XCDriverContainer::setRevision(const wchar_t* revision) {
    device->setRevision(revision);
}
XCWString XCDriverContainer::getRevision() const {
    return device->getRevision();
}
void XCDriverContainer::setName(const wchar_t* name) {
    device->setName(name);
}
XCWString XCDriverContainer::getName() const {
    return device->getName();
}
void XCDriverContainer::setSelectionFlags(const XCVSFlagSet& flags) {
    device->setSelectionFlags(flags);
}
XCVSFlagSet XCDriverContainer::getSelectionFlags() const {
    return device->getSelectionFlags();
}
void XCDriverContainer::setDescription(const wchar_t* description) {
    device->setDescription(description);
}
XCWString XCDriverContainer::getDescription() const {
    return device->getDescription();
}
void XCDriverContainer::markChanged() {
    device->markChanged();
}
XCGuid XCDriverContainer::getChangeGuid() const {
    return device->getChangeGuid();
}
void XCDriverContainer::setChangeGuid(const XCGuid& guid) {
    device->setChangeGuid(guid);
}
int XCDriverContainer::getStatus() {
    return device->getStatus();
}
bool XCDriverContainer::setStatus(int status) {
    return device->setStatus(status);
}
void XCDriverContainer::setLastReadingTime(const XCDateTime& time) {
    device->setLastReadingTime(time);
}

// ----------------------------------------------------------------- variables

uint32_t XCDriverContainer::lineHandleCode(int n) {
    return packVariableCode(1, 0, 0, 0, 0, 0, 0, n, 0);
}

bool XCDriverContainer::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (device->getVariableHandle(name, handle))
        return true;
    VariableHandle lineHandle = 0;
    if (!connection || !connection->getVariableHandle(name, lineHandle))
        return false;
    const uint32_t lineCode = handleCode(lineHandle);
    std::lock_guard<std::mutex> guard(handleMutex);
    auto known = handleMap.find(lineCode);
    if (known != handleMap.end()) {
        handle = containerSignExtended(known->second);
        return true;
    }
    // Seven bits hold the number: a line with more variables than that
    // gives no handle rather than one that names another variable.
    const int n = static_cast<int>(handleMap.size()) + 1;
    if (n > 127)
        return false;
    const uint32_t code = lineHandleCode(n);
    handleMap[lineCode] = code;
    reverseHandleMap[code] = lineCode;
    handle = containerSignExtended(code);
    return true;
}

XCDriver* XCDriverContainer::routeHandle(VariableHandle& handle) {
    const uint32_t code = handleCode(handle);
    if ((code & 0x80000000u) == 0 || (code & 0x1FFu) != 0)
        return device.get();
    std::lock_guard<std::mutex> guard(handleMutex);
    auto line = reverseHandleMap.find(code);
    if (line == reverseHandleMap.end() || !connection)
        return nullptr;
    handle = containerSignExtended(line->second);
    return connection.get();
}

void XCDriverContainer::releaseVariableHandle(VariableHandle handle) {
    if (XCDriver* owner = routeHandle(handle))
        owner->releaseVariableHandle(handle);
}

int XCDriverContainer::getVariableStatusByHandle(VariableHandle handle) {
    XCDriver* owner = routeHandle(handle);
    return owner ? owner->getVariableStatusByHandle(handle) : 0;
}

bool XCDriverContainer::isVariableEnabledByHandle(VariableHandle handle) {
    XCDriver* owner = routeHandle(handle);
    return owner ? owner->isVariableEnabledByHandle(handle) : false;
}

bool XCDriverContainer::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    XCDriver* owner = routeHandle(handle);
    return owner ? owner->getVariableValueByHandle(handle, out) : false;
}

bool XCDriverContainer::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    XCDriver* owner = routeHandle(handle);
    return owner ? owner->getVariableInfoByHandle(handle, out) : false;
}

bool XCDriverContainer::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    XCDriver* owner = routeHandle(handle);
    return owner ? owner->getVariableDescription(handle, out) : false;
}

bool XCDriverContainer::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (variable == nullptr)
        return false;
    const XCWString name = variable->getName();
    if (device->getVariables()->hasVariableName(name.data()))
        return device->getVariableValue(variable, out);
    if (connection && connection->getVariables()->hasVariableName(name.data()))
        return connection->getVariableValue(variable, out);
    return false;
}

bool XCDriverContainer::forceVariableDouble(VariableHandle handle, double value) {
    XCValue number;
    number.setDouble(value);
    return forceVariableByHandle(handle, number);
}

bool XCDriverContainer::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    return device->forceVariableByHandle(handle, value);
}

int XCDriverContainer::getVariableCount() const {
    return device->getVariableCount();
}
int XCDriverContainer::getVariableHistoryFlags(VariableHandle handle) {
    return device->getVariableHistoryFlags(handle);
}
XCWString XCDriverContainer::getVariableFileName(VariableHandle handle) {
    XCDriver* owner = routeHandle(handle);
    return owner == device.get() ? device->getVariableFileName(handle) : XCWString();
}
bool XCDriverContainer::resetAllVariables() {
    return device->resetAllVariables();
}
bool XCDriverContainer::resetVariable(VariableHandle handle) {
    return device->resetVariable(handle);
}
XCDriverVars::NameMap::iterator XCDriverContainer::variablesByNameBegin() {
    return device->variablesByNameBegin();
}
XCDriverVars::NameMap::iterator XCDriverContainer::variablesByNameEnd() {
    return device->variablesByNameEnd();
}
uint64_t XCDriverContainer::variableNamesStamp() {
    return device->variableNamesStamp();
}
XCDriverVars::CodeMap::iterator XCDriverContainer::variablesByCodeBegin() {
    return device->variablesByCodeBegin();
}
XCDriverVars::CodeMap::iterator XCDriverContainer::variablesByCodeEnd() {
    return device->variablesByCodeEnd();
}

// --------------------------------------------------------------------- flags

void XCDriverContainer::setCommEnabled(bool enabled) {
    if (connection)
        connection->setCommEnabled(enabled);
}
bool XCDriverContainer::isCommEnabled() const {
    return connection ? connection->isCommEnabled() : false;
}
void XCDriverContainer::setHistoric(bool enabled) {
    device->setHistoric(enabled);
}
bool XCDriverContainer::isHistoric() const {
    return device->isHistoric();
}
void XCDriverContainer::setVisible(bool enabled) {
    device->setVisible(enabled);
}
bool XCDriverContainer::isVisible() const {
    return device->isVisible();
}

// ------------------------------------------------------------- configuration

XCDriverConnection* XCDriverContainer::createLineOfType(const XCWString& type) {
    if (type == XCWString(L"UDP"))
        return new XCDriverConnectionUDP();
    if (type == XCWString(L"TCP"))
        return new XCDriverConnectionTCP();
    if (type == XCWString(L"ModbusTCP"))
        return new XCDriverConnectionModbusTCP();
    if (type == XCWString(L"RS"))
        return new XCDriverConnectionRS();
    if (type == XCWString(L"GSM"))
        return new XCDriverConnectionGSM();
    return nullptr;
}

const wchar_t* XCDriverContainer::mediumOfLine(const XCDriverConnection* line) {
    if (line == nullptr)
        return nullptr;
    // The Modbus/TCP line is a TCP line as well: test it first.
    if (dynamic_cast<const XCDriverConnectionModbusTCP*>(line) != nullptr)
        return L"ModbusTCP";
    if (dynamic_cast<const XCDriverConnectionTCP*>(line) != nullptr)
        return L"TCP";
    if (dynamic_cast<const XCDriverConnectionUDP*>(line) != nullptr)
        return L"UDP";
    if (dynamic_cast<const XCDriverConnectionRS*>(line) != nullptr)
        return L"RS";
    if (dynamic_cast<const XCDriverConnectionGSM*>(line) != nullptr)
        return L"GSM";
    return nullptr;
}

void XCDriverContainer::replaceConnection(XCDriverConnection* line) {
    connection.reset(line);
}

int XCDriverContainer::loadLineAndDevice(const XmlNode* lineElement, const XmlNode* deviceElement) {
    if (connection->loadConfig(lineElement) == 0)
        return 0;
    if (device->loadConfig(deviceElement) == 0)
        return 0;
    connection->addChild(device.get());
    return 1;
}

int XCDriverContainer::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    connection.reset();
    XCWString type;
    element->getChildText(type, L"type", L"");
    XCDriverConnection* line = createLineOfType(type);
    if (line == nullptr) {
        XCWString name;
        element->getChildText(name, L"name", L"");
        logMessage(LogErr, L"Container '%ls': line type '%ls' is not one of its media!", name.data(),
                   type.data());
        return 0;
    }
    replaceConnection(line);
    return loadLineAndDevice(element, element);
}

int XCDriverContainer::saveConfig(XmlNode* element) const {
    if (element == nullptr || !connection)
        return 0;
    if (device->saveConfig(element) == 0 || connection->saveConfig(element) == 0)
        return 0;
    const wchar_t* medium = mediumOfLine(connection.get());
    // A member's fixed line speaks Modbus/TCP: its "type" is what that
    // member's load and match accept.
    if (medium == nullptr && connection->matchesLineConfig() == 3)
        medium = L"ModbusTCP";
    if (medium == nullptr)
        return 0;
    element->setChildText(L"type", medium);
    return 1;
}

bool XCDriverContainer::matchesConfig(const XmlNode* element, bool compareType) const {
    if (element == nullptr || !connection || !XCDriver::matchesConfig(element, compareType))
        return false;
    XCWString type;
    element->getChildText(type, L"type", L"");
    const int medium = containerMediumCode(type);
    if (medium < 0 || medium != connection->matchesLineConfig())
        return false;
    return connection->matchesConfig(element, false) && device->matchesConfig(element, false);
}

// ---------------------------------------------------------------- life cycle

int XCDriverContainer::start() {
    return connection ? connection->start() : 0;
}
int XCDriverContainer::runStart() {
    return connection ? connection->runStart() : 0;
}
bool XCDriverContainer::isStarted() const {
    return connection ? connection->isStarted() : true;
}
void XCDriverContainer::stop() {
    if (connection)
        connection->stop();
}
bool XCDriverContainer::isStopped() {
    return connection ? connection->isStopped() : true;
}
void XCDriverContainer::onSecondTick(const XCDateTime& now) {
    if (connection)
        connection->onSecondTick(now);
}

// ---------------------------------------------------- requests, descriptions

int XCDriverContainer::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                     XmlDocument* document) {
    // Asked without a line (the device commands address a first-level
    // driver so): the request runs on the container's own line, under its
    // lock, as its polling does.
    if (line == nullptr && connection)
        return lineRequest(type, progress, device.get(), document);
    return device->deviceRequest(line, type, progress, document);
}
void XCDriverContainer::applyUnits(const XmlNode* units) {
    device->applyUnits(units);
}
bool XCDriverContainer::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                     const XCDateTime& to) {
    return device->queryHistory(records, from, to);
}
bool XCDriverContainer::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                        const XCDateTime& to, const wchar_t* path) {
    return device->readHistoryFile(records, from, to, path);
}
bool XCDriverContainer::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to) {
    return device->queryEventFiles(records, from, to, 0);
}
void XCDriverContainer::writeDescriptionXml(XCString& out) {
    device->writeDescriptionXml(out);
}
void XCDriverContainer::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    device->writeClientDescription(node, context, flags);
}
void XCDriverContainer::writeIdIfSelectable(XmlNode* node, const uint64_t* mask) {
    device->writeIdIfSelectable(node, mask);
}
int XCDriverContainer::writeDeviceInfoXml(XCString& out) {
    return device->writeDeviceInfoXml(out);
}
int XCDriverContainer::writeExtraInfoXml(XCString& out) {
    return device->writeExtraInfoXml(out);
}
bool XCDriverContainer::writeDeviceStateXml(XmlDocument& document) {
    return device->writeDeviceStateXml(document);
}
bool XCDriverContainer::isChildDriver(const XCDriver* driver) const {
    return device->isChildDriver(driver);
}

int XCDriverContainer::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                   XmlDocument* document) {
    if (!connection)
        return REQUEST_LINE_UNUSABLE;
    switch (type) {
    case 32:
    case 33:
    case 34:
    case 35:
    case 46:
    case 47:
        return connection->lineRequest(type, progress, connection.get(), document);
    case 29: {
        int result = connection->lineRequest(29, progress, connection.get(), document);
        if (result != 0)
            return result;
        XmlDocument search;
        result = connection->lineRequest(29, progress, target, &search);
        if (result != 0 && search.getRoot() != nullptr && document != nullptr) {
            XmlNode* root = document->createRoot(search.getRoot()->getName().data());
            root->copyFrom(*search.getRoot());
        }
        return result;
    }
    default:
        return connection->lineRequest(type, progress, target, document);
    }
}

// ----------------------------------------------------------- added operations

void XCDriverContainer::setDiscriminator(const wchar_t* text) {
    device->setDiscriminator(text);
}
const wchar_t* XCDriverContainer::getDiscriminator() const {
    return device->getDiscriminator();
}
void XCDriverContainer::setSavePeriod(const XCTimeSpan& period) {
    device->setSavePeriod(period);
}
bool XCDriverContainer::identify(XCDriverConnection* line, bool presenceOnly) {
    return device->identify(line, presenceOnly);
}
int XCDriverContainer::setDeviceBaudRate(XCDriverConnection* line, int station, int speedCode) {
    return device->setDeviceBaudRate(line, station, speedCode);
}
