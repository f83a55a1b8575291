/*
 * Drives a gateway through two lines that it owns: a socket line for the gateway itself and an RS
 * line that polls the modules behind it. Loading the configuration builds both, and start and stop
 * take them together under one atomic flag. A variable handle that carries a module's station goes
 * to the RS line, any other to the gateway's own table, and the listing by name merges the two.
 * Identification and set-up requests reach the gateway through a short-lived client with address,
 * port and credentials, not through the polled socket. The configuration has to be loaded before
 * start, which throws without the lines.
 */
#include "drivers/tcp/XCDriverTCPDeviceLineNOTU.h"

#include <cwchar>
#include <map>
#include <string>

#include "drivers/framework/ConverterLineSupport.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLINENOTU.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsTCPDevice.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

using Domain::CoreExceptionNS::CoreException;

namespace {

const char* const kUnexpected = "Unexpected situation detected!";
const char* const kNoLine = "Unexpected situation detected: line connection doesn't exist!";

// The text of a member of the gateway's device information; false when it
// is absent or no text.
bool lineNotuMemberText(const JsonValue* root, const wchar_t* path, XCWString& out) {
    // The output is left alone when the member is missing, so a caller can set a default
    // beforehand.
    std::string text;
    if (root == nullptr || !converterJsonText(root->findByPath(path), text))
        return false;
    utf8ToWide(out, XCString(text.c_str()));
    return true;
}

// A handle of a module variable carries the module's station in its second
// word.
bool lineNotuIsModuleHandle(XCDriver::VariableHandle handle) {
    return XCDriverRSLineModule::stationOfHandle(handle) != 0;
}

// The credentials of a set-up request, which go to the gateway only: neither
// the user nor the password stays in the document that is answered.
void lineNotuTakeCredentials(XmlDocument* document, XCWString& user, XCWString& password) {
    takeConverterCredentials(document, user, password);
    // The user may be removed only now, after the call above has had the document to take it from.
    if (document != nullptr && document->getRoot() != nullptr)
        document->getRoot()->removeNode(L"deviceParams/user");
}

} // namespace

// The flag starts as stopped, so the first start can claim it and the destructor of a device that
// was never started does not call stop. The expected identifier comes from the type index and is
// compared with the gateway's answer in identify.
XCDriverTCPDeviceLineNOTU::XCDriverTCPDeviceLineNOTU()
    : XCDriverTCPDevice(new XCDriverVarsTCPDevice()), setupPort(80), channelType(L"ModbusTCP"),
      expectedId(driverTypeIndex(XCString("LINENOTU"))), stoppedFlag(1) {
    stationNumber = kStation;
}

XCDriverTCPDeviceLineNOTU::~XCDriverTCPDeviceLineNOTU() {
    // The wait in stop is bounded, so the line may still be running afterwards; its state is
    // therefore looked at again below.
    if (stoppedFlag.load() == 0)
        stop();
    if (!rsLine)
        return;
    if (rsLine->getLineState() != XCDriverConnection::STOPPED) {
        // Freeing the line now would pull it from under its threads.
        logMessage(LogErr,
                   L"Device '%ls': its line of modules still runs; it is left in place and not deleted!",
                   getName().data());
        (void)rsLine.release();
        return;
    }
    // loadConfig made this gateway a child of its own line. It is taken out first, so that the
    // line is not destroyed with a child that is itself being destroyed.
    rsLine->removeChild(this);
    rsLine.reset();
}

// For calls that make no sense without the RS line; the others test the pointer and answer without
// the modules.
XCDriverConnectionRSLINE& XCDriverTCPDeviceLineNOTU::requireLine() const {
    if (!rsLine)
        throw CoreException(0, kNoLine);
    return *rsLine;
}

// ------------------------------------------------------------ configuration

int XCDriverTCPDeviceLineNOTU::loadConfig(const XmlNode* element) {
    if (element == nullptr || XCDriverDevice::loadConfig(element) == 0)
        return 0;
    element->getChildText(gatewayAddress, L"address", L"");
    setupPort = element->getChildInt(L"socketCfg", 80);
    element->getChildText(channelType, L"type", L"ModbusTCP");
    element->getChildText(user, L"user", L"");
    element->getChildText(password, L"password", L"");
    // An object takes its lines once. A second load throws, also after a first one that failed
    // behind the choice of the channel type, because the lines are already there by then.
    if (connection || rsLine)
        throw CoreException(0, kUnexpected);
    const XCWString name = getName();

    // The socket line and the generic line under the RS line are of the
    // channel type; the type's channel list is not consulted here.
    XCDriverConnectionGenericBase* generic = nullptr;
    // Both lines are chosen in one place so that they stay of the same channel type: the first
    // object carries the gateway's own traffic, the second goes under the RS line.
    if (channelType == XCWString(L"UDP")) {
        connection.reset(new XCDriverConnectionUDP());
        generic = new XCDriverConnectionGUDP();
    } else if (channelType == XCWString(L"TCP")) {
        connection.reset(new XCDriverConnectionTCP());
        generic = new XCDriverConnectionGTCP();
    } else if (channelType == XCWString(L"ModbusTCP")) {
        connection.reset(new XCDriverConnectionModbusTCP());
        generic = new XCDriverConnectionGMBTCP();
    } else {
        logMessage(LogErr, L"%ls: Channel type '%ls' is not UDP, TCP or ModbusTCP!", name.data(),
                   channelType.data());
        return 0;
    }
    rsLine.reset(new XCDriverConnectionRSLINE(generic));

    const XmlNode* lineElement = element->findNode(L"connectionLine");
    // A return of 0 from here on leaves the lines in place, so the object cannot be loaded again.
    if (lineElement == nullptr) {
        logMessage(LogEmerg, L"%ls: Does not exist xml tag to load config line connection!", name.data());
        return 0;
    }
    XmlDocument lineDocument;
    // The line's element is copied because the cadence is changed below and the caller's element
    // is read-only.
    XmlNode* lineRoot = lineDocument.createRoot(L"connectionLine");
    lineRoot->copyFrom(*lineElement);
    if (XmlNode* cadence = lineRoot->findNode(L"cadence")) {
        XCWString minimum;
        // The minimum comes from the device's own cadence, not from the line's, and is 10 when the
        // device has none.
        element->getChildText(minimum, L"cadence/minimum_value", L"10");
        cadence->setChildText(L"minimum_value", minimum);
    } else {
        // The RS line takes no configuration without a cadence.
        cadence = lineRoot->addChild(L"cadence");
        cadence->setChildText(L"value", L"10");
        cadence->setChildText(L"enabled", L"T");
        cadence->setChildText(L"minimum_value", L"10");
    }
    // The line's module file is named after its first child.
    rsLine->addChild(this);
    if (rsLine->loadConfig(lineRoot) == 0) {
        logMessage(LogEmerg, L"%ls: Couldn't load config line connection!", name.data());
        return 0;
    }

    // The names cross here: "connectionRS" configures the socket line, while "connectionLine"
    // above went to the RS line. saveConfig writes them back the same way.
    const XmlNode* rsElement = element->findNode(L"connectionRS");
    if (rsElement == nullptr) {
        logMessage(LogEmerg, L"%ls: Does not exist xml tag to load config RS485 connection!", name.data());
        return 0;
    }
    if (connection->loadConfig(rsElement) == 0) {
        logMessage(LogEmerg, L"%ls: Couldn't load config RS485 connection!", name.data());
        return 0;
    }

    // The gateway answers at station 255, and the application says so.
    stationNumber = kStation;
    // The station was set again just before, since the base class has read the configuration after
    // the constructor set it.
    if (DriverApplicationHooks* hooks = driverApplicationHooks())
        hooks->setDeviceChildText(getId(), L"stNum", L"255");
    return 1;
}

// Both lines must exist, or nothing is written. When a line fails to save, 0 is returned and the
// element stays partly filled.
int XCDriverTCPDeviceLineNOTU::saveConfig(XmlNode* element) const {
    if (element == nullptr || !connection || !rsLine)
        return 0;
    XCDriverDevice::saveConfig(element);
    element->setChildText(L"address", gatewayAddress);
    element->setChildText(L"socketCfg", std::to_wstring(setupPort).c_str());
    element->setChildText(L"type", channelType);
    element->setChildText(L"user", user);
    element->setChildText(L"password", password);
    // The old children go first, so that saving into the same element again does not leave two of
    // each.
    element->removeChildren(L"connectionLine");
    element->removeChildren(L"connectionRS");
    if (rsLine->saveConfig(element->addChild(L"connectionLine")) == 0)
        return 0;
    return connection->saveConfig(element->addChild(L"connectionRS")) == 0 ? 0 : 1;
}

// --------------------------------------------------------------- life cycle

int XCDriverTCPDeviceLineNOTU::start() {
    // The RS line starts its children, this gateway among them, from its
    // start thread: that second call finds the gateway started.
    int expected = 1;
    // The exchange from 1 to 0 lets one caller through. Every failure below stores 1 again, so a
    // later start can try anew.
    if (!stoppedFlag.compare_exchange_strong(expected, 0))
        return 1;
    if (!connection) {
        stoppedFlag.store(1);
        throw CoreException(0, kUnexpected);
    }
    if (!connection->start()) {
        stoppedFlag.store(1);
        return 0;
    }
    if (!rsLine) {
        connection->stop();
        stoppedFlag.store(1);
        throw CoreException(0, kNoLine);
    }
    // The device is reset before the RS line's thread may poll it.
    XCDriverDevice::start();
    // When the RS line does not start, the socket line is stopped again: the two run together or
    // not at all.
    if (!rsLine->start()) {
        connection->stop();
        stoppedFlag.store(1);
        return 0;
    }
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    return 1;
}

// The exchange from 0 to 1 lets one caller do the work; a second call returns at once, without
// waiting for the lines.
void XCDriverTCPDeviceLineNOTU::stop() {
    int expected = 0;
    if (!stoppedFlag.compare_exchange_strong(expected, 1))
        return;
    XCDriverDevice::stop();
    // Both lines are asked to stop before the wait begins, so they wind down side by side and
    // share one time limit.
    if (connection)
        connection->stop();
    if (rsLine)
        rsLine->stop();
    const uint32_t limit = getStopWaitMs();
    const uint32_t begin = getTickCountMs();
    for (;;) {
        // A line that does not exist counts as stopped, otherwise the loop would run to its limit.
        const bool socketStopped = !connection || connection->isStopped();
        const bool lineStopped = !rsLine || rsLine->isStopped();
        if (socketStopped && lineStopped)
            return;
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= limit) {
            // The socket line is named when the RS line has stopped; if both still run, the
            // message names the line of modules.
            logMessage(LogErr, L"Device '%ls': its %ls did not stop within %u ms!", getName().data(),
                       lineStopped ? L"socket line" : L"line of modules", limit);
            return;
        }
        sleepMs(5);
    }
}

// The answer is true while either line is still running, and once both have stopped it depends on
// whether one is still open. If it were false during the RS line's own stop, that line would be
// waiting for a child that waits for it.
bool XCDriverTCPDeviceLineNOTU::isStopped() {
    // The RS line asks its children whether they stopped while it stops
    // itself: then the gateway answers as a device does.
    const bool socketStopped = !connection || connection->isStopped();
    const bool lineStopped = !rsLine || rsLine->isStopped();
    if (!socketStopped || !lineStopped)
        return true;
    if (connection && connection->isOpen())
        return false;
    return !(rsLine && rsLine->isOpen());
}

// ---------------------------------------------------------------- variables

bool XCDriverTCPDeviceLineNOTU::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (XCDriverTCPDevice::getVariableHandle(name, handle))
        return true;
    VariableHandle inner = 0;
    // Only the modules' handles: the RS line's own variables would carry the
    // codes of the gateway's own.
    if (!rsLine || !rsLine->getVariableHandle(name, inner) || !lineNotuIsModuleHandle(inner))
        return false;
    handle = inner;
    return true;
}

void XCDriverTCPDeviceLineNOTU::releaseVariableHandle(VariableHandle handle) {
    // A module handle is not passed to the own table even when the RS line is gone, because its
    // code could match a variable of the gateway.
    if (lineNotuIsModuleHandle(handle)) {
        if (rsLine)
            rsLine->releaseVariableHandle(handle);
        return;
    }
    XCDriverTCPDevice::releaseVariableHandle(handle);
}

int XCDriverTCPDeviceLineNOTU::getVariableStatusByHandle(VariableHandle handle) {
    if (lineNotuIsModuleHandle(handle) && rsLine)
        return rsLine->getVariableStatusByHandle(handle);
    // Rebuilding the handle from its code drops the station, so the own table sees a plain handle.
    return XCDriverTCPDevice::getVariableStatusByHandle(makeHandle(handleCode(handle)));
}

// Unlike the status, information and forcing calls, this one has no way back to the own table: a
// module handle that the RS line cannot answer gives false, not the value of a gateway variable
// with the same code.
bool XCDriverTCPDeviceLineNOTU::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    if (lineNotuIsModuleHandle(handle))
        return rsLine && rsLine->getVariableValueByHandle(handle, out);
    return XCDriverTCPDevice::getVariableValueByHandle(handle, out);
}

bool XCDriverTCPDeviceLineNOTU::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (XCDriverRSLineModule* module = moduleOfVariable(variable))
        return module->getVariableValue(variable, out);
    return XCDriverTCPDevice::getVariableValue(variable, out);
}

bool XCDriverTCPDeviceLineNOTU::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    // A module handle that the RS line does not answer falls through to the gateway's own variable
    // of the same code.
    if (lineNotuIsModuleHandle(handle) && rsLine && rsLine->getVariableInfoByHandle(handle, out))
        return true;
    return XCDriverTCPDevice::getVariableInfoByHandle(makeHandle(handleCode(handle)), out);
}

bool XCDriverTCPDeviceLineNOTU::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (lineNotuIsModuleHandle(handle) && rsLine && rsLine->getVariableDescription(handle, out))
        return true;
    return XCDriverTCPDevice::getVariableDescription(makeHandle(handleCode(handle)), out);
}

// Wraps the number and takes the common way, so both kinds of forcing choose between module and
// gateway alike.
bool XCDriverTCPDeviceLineNOTU::forceVariableDouble(VariableHandle handle, double value) {
    XCValue number;
    number.setDouble(value);
    return forceVariableByHandle(handle, number);
}

bool XCDriverTCPDeviceLineNOTU::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    if (lineNotuIsModuleHandle(handle) && rsLine && rsLine->forceVariableByHandle(handle, value))
        return true;
    return XCDriverTCPDevice::forceVariableByHandle(makeHandle(handleCode(handle)), value);
}

// The order is the reverse of getVariableHandle: the RS line is searched first. STATUS and VDTTM
// are excepted, so these two names always mean the gateway's own variables.
XCVSVariable* XCDriverTCPDeviceLineNOTU::findVariable(const wchar_t* name) const {
    if (name != nullptr && rsLine && std::wcscmp(name, L"STATUS") != 0 && std::wcscmp(name, L"VDTTM") != 0) {
        if (XCVSVariable* found = rsLine->findVariable(name))
            return found;
    }
    return XCDriverTCPDevice::findVariable(name);
}

// Modules can use the same codes, so the code only finds the candidate and the comparison of
// pointers decides: the module is the one whose table holds this very object.
XCDriverRSLineModule* XCDriverTCPDeviceLineNOTU::moduleOfVariable(const XCVSVariable* variable) const {
    if (variable == nullptr || !rsLine)
        return nullptr;
    for (XCDriverRSLineModule* module : rsLine->copyModuleList())
        if (module->findVariableByCode(variable->getCode()) == variable)
            return module;
    return nullptr;
}

XCDriverVars::NameMap::iterator XCDriverTCPDeviceLineNOTU::variablesByNameBegin() {
    std::vector<XCDriverRSLineModule*> modules;
    if (rsLine)
        modules = rsLine->copyModuleList();
    // What the listing is made of; the map is rebuilt only when that
    // changed, so that listings running at the same time keep their map.
    std::vector<std::pair<const void*, uint64_t>> sources;
    // Each source is an address with the stamp of its names. A module added, removed or moved in
    // the list changes the vector, and so does a table with a new stamp.
    sources.emplace_back(this, XCDriverTCPDevice::variableNamesStamp());
    for (XCDriverRSLineModule* module : modules)
        sources.emplace_back(module, module->variableNamesStamp());
    std::lock_guard<std::mutex> guard(mergedMutex);
    if (sources == mergedSources && !mergedNames.empty())
        return mergedNames.begin();
    // Sorted by name as the table's own listing; a module's prefixed name
    // replaces a device variable of the same name.
    std::map<XCWString, XCVSVariable*, XCDriverVars::NameLess> merged;
    // The gateway's names go in first; the modules' names below are assigned by key, which is what
    // lets them replace an equal one.
    for (auto it = XCDriverTCPDevice::variablesByNameBegin(); it != XCDriverTCPDevice::variablesByNameEnd();
         ++it)
        merged.insert(*it);
    for (XCDriverRSLineModule* module : modules) {
        // A module named "M1" with a variable "VI1" is listed as "M1.VI1", so equal variables of
        // two modules stay apart as long as the modules' names differ.
        const XCWString prefix = concat(module->getName(), L".");
        for (auto it = module->variablesByCodeBegin(); it != module->variablesByCodeEnd(); ++it)
            if (it->second != nullptr)
                merged[concat(prefix, it->second->getName())] = it->second;
    }
    // Refilling the list makes iterators handed out earlier invalid, which is why the test above
    // avoids it when nothing has changed. The sources and the new stamp are stored under the same
    // lock, so the three belong together.
    mergedNames.assign(merged.begin(), merged.end());
    mergedSources = sources;
    mergedStamp = XCDriverVars::newNameStamp();
    return mergedNames.begin();
}

uint64_t XCDriverTCPDeviceLineNOTU::variableNamesStamp() {
    // The listing is brought up to date first; its stamp changes only when
    // it was built anew.
    variablesByNameBegin();
    std::lock_guard<std::mutex> guard(mergedMutex);
    return mergedStamp;
}

// Does not bring the listing up to date, so variablesByNameBegin has to be called first; the end
// then belongs to the listing which that call left.
XCDriverVars::NameMap::iterator XCDriverTCPDeviceLineNOTU::variablesByNameEnd() {
    std::lock_guard<std::mutex> guard(mergedMutex);
    return mergedNames.end();
}

// ------------------------------------------------------------------ polling

int XCDriverTCPDeviceLineNOTU::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    if (checkMaxErrors())
        return 2;
    const int identified = identifyIfNeeded(line);
    if (identified != 0)
        return identified;
    if (isWritePending())
        writePendingValues(line);
    // The gateway reads nothing over the bus: the line polls its modules.
    if (pollStepIndex != 0) {
        // A step index other than 0 is put back without touching time or status; the full step
        // follows with index 0.
        pollStepIndex = 0;
        return 1;
    }
    // Time, new-data mark and status are set without an exchange here: they say that the line was
    // usable and the gateway identified, not that its modules answer.
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    newData.store(true);
    setStatus(STATUS_OK);
    return 2;
}

// The socket line that is passed in is not used: pending values are the modules', and the RS line
// writes them.
int XCDriverTCPDeviceLineNOTU::writePendingValues(XCDriverConnection*) {
    if (!rsLine)
        return 0;
    CSyncLock values(&driverMutex);
    // The cast gives 0xFFFFFFFF, the longest wait the parameter can carry. The mutex is then held
    // over the writing and the clearing of the mark.
    values.lock(static_cast<uint32_t>(-1));
    const int result = rsLine->writeModulesPendingValues();
    // With any other result the mark stays, and pollStep tries the writing again.
    if (result == 1)
        setPendingWrites(false);
    return result;
}

void XCDriverTCPDeviceLineNOTU::onSecondTick(const XCDateTime& now) {
    if (connection)
        connection->onSecondTick(now);
    if (rsLine)
        rsLine->onSecondTick(now);
}

bool XCDriverTCPDeviceLineNOTU::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                             const XCDateTime& to) {
    XCTimeSpan period;
    getStorePeriod(period);
    // The period is only ever shortened: with records at 15 minutes, a store period of 5 minutes
    // sets 5, while one of 60 leaves 15.
    if (period < records.getRecordPeriod())
        records.setRecordPeriod(period);
    return requireLine().queryHistory(records, from, to);
}

// ------------------------------------------------------------- documents

XCWString XCDriverTCPDeviceLineNOTU::getReportedSerialNumber() const {
    // Identification and set-up requests store the number while documents read it, so a copy is
    // made under the lock.
    std::lock_guard<std::mutex> guard(serialMutex);
    return reportedSerialNumber;
}

void XCDriverTCPDeviceLineNOTU::setReportedSerialNumber(const XCWString& serialNumber) {
    std::lock_guard<std::mutex> guard(serialMutex);
    reportedSerialNumber = serialNumber;
}

int XCDriverTCPDeviceLineNOTU::writeDeviceInfoXml(XCString& out) {
    XCDriverTCPDevice::writeDeviceInfoXml(out);
    // The serial number is the one the gateway reported; none before it did.
    const XCWString serialNumber = getReportedSerialNumber();
    if (!serialNumber.isEmpty()) {
        XCString escaped;
        // The number is text from the gateway, so it is escaped before it goes between the tags; a
        // "&" or "<" in it would otherwise break the document.
        escapeXmlUtf8(escaped, XCString(converterUtf8(serialNumber.data()).c_str()));
        out.appendChars("<serialNumber>");
        out.append(escaped);
        out.appendChars("</serialNumber>");
    }
    const std::vector<XCDriverRSLineModule*> modules =
        rsLine ? rsLine->copyModuleList() : std::vector<XCDriverRSLineModule*>();
    // No empty "modules" element is written for a gateway without modules.
    if (modules.empty())
        return 1;
    out.appendChars("<modules>");
    for (XCDriverRSLineModule* module : modules) {
        const std::string entry = "<module><stNum>" + std::to_string(module->getStationNumber()) +
                                  "</stNum><model>" + std::to_string(module->getModuleCode()) +
                                  "</model></module>";
        out.appendChars(entry.c_str());
    }
    out.appendChars("</modules>");
    return 1;
}

bool XCDriverTCPDeviceLineNOTU::writeDeviceStateXml(XmlDocument& document) {
    if (!XCDriverTCPDevice::writeDeviceStateXml(document))
        return false;
    if (!rsLine)
        return true;
    const XCWString name = getName();
    bool result = true;
    // One module's failure does not end the loop: the others still write their state, and the
    // result tells that something is missing.
    for (XCDriverRSLineModule* module : rsLine->copyModuleList())
        if (!module->writeModuleStateXml(document, name))
            result = false;
    return result;
}

void XCDriverTCPDeviceLineNOTU::collectChildren(std::list<XCDriver*>& out) {
    // Cleared before the line is asked for, so the list is empty even when requireLine throws. The
    // pointers put in still belong to the line.
    out.clear();
    for (XCDriverRSLineModule* module : requireLine().copyModuleList())
        out.push_back(module);
}

void XCDriverTCPDeviceLineNOTU::onRenamed(const XmlNode* element) {
    requireLine().onRenamed(element);
}

bool XCDriverTCPDeviceLineNOTU::createStdFile(const XCWString& path) {
    return createMeterStdFile("LineNOTU", path);
}

// ----------------------------------------------------------------- identity

int XCDriverTCPDeviceLineNOTU::verifyIdentity(XCDriverConnection* line) {
    // Asks the gateway nothing: an open line is enough here. Its identifier is checked in
    // identify.
    return line != nullptr && line->isOpen() ? REQUEST_DONE : REQUEST_LINE_UNUSABLE;
}

bool XCDriverTCPDeviceLineNOTU::identify(XCDriverConnection* line, bool presenceOnly) {
    if (verifyIdentity(line) != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    // The client opens a connection of its own with the stored credentials; the polled line served
    // only for the check above.
    XCLINENOTU client;
    if (!client.connect(gatewayAddress.data(), setupPort, user.data(), password.data()))
        return false;
    JsonDocument info;
    if (!client.readDeviceInfo(info) || info.getRoot() == nullptr)
        return false;
    // Starts at 0 for the message; an answer without the member is refused just like one with
    // another identifier.
    int serialId = 0;
    if (!converterJsonInt(info.getRoot()->findByPath(L"SerialId"), serialId) || serialId != expectedId) {
        logMessage(LogErr, L"%ls: the gateway answers identifier %d, not %d!", getName().data(), serialId,
                   expectedId);
        return false;
    }
    // An answer without a serial number is still accepted, and the number reported earlier stays.
    XCWString serialNumber;
    if (lineNotuMemberText(info.getRoot(), L"SerialNumber", serialNumber))
        setReportedSerialNumber(serialNumber);
    if (DriverApplicationHooks* hooks = driverApplicationHooks())
        hooks->renewDevicesTreeStamp();
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    return true;
}

// ----------------------------------------------------------------- requests

int XCDriverTCPDeviceLineNOTU::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                           XmlDocument* document) {
    // Requests aimed at a LINENOTU go to the RS line, which knows the modules; a request without a
    // target or for another type stays on the socket line.
    if (!connection)
        return REQUEST_LINE_UNUSABLE;
    // The RS line opens itself within the request when it is not open.
    if (target != nullptr && std::wcscmp(target->getType(), L"LINENOTU") == 0)
        return requireLine().lineRequest(type, progress, target, document);
    return connection->lineRequest(type, progress, target, document);
}

int XCDriverTCPDeviceLineNOTU::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    // Without a line the request is queued through lineRequest with this gateway as its target;
    // with an open one it is carried out here.
    if (line == nullptr)
        return lineRequest(type, progress, this, document);
    if (!line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    // Type 2 writes the set-up, types 1 and 29 both read it. A closed line is reported before an
    // unsupported type.
    if (type != 1 && type != 2 && type != 29)
        return REQUEST_UNSUPPORTED;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    return type == 2 ? writeSetup(line, progress, document) : readSetup(line, progress, document);
}

int XCDriverTCPDeviceLineNOTU::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 0);
    // The credentials of the request are used here, not the stored ones that identify uses, so a
    // caller with wrong ones gets no answer even while polling works.
    XCWString requestUser, requestPassword;
    lineNotuTakeCredentials(document, requestUser, requestPassword);
    XCLINENOTU client;
    if (!client.connect(gatewayAddress.data(), setupPort, requestUser.data(), requestPassword.data()))
        return REQUEST_NO_ANSWER;
    // None of the calls gives the network addresses: they read as zeros.
    NotuSetupRecord record;
    record.hasNetwork = true;
    // Both parts must be read before anything is written to the document. A failure further down
    // returns with the document already partly filled.
    if (!client.readProtocol(record) || !client.readSerialPort(record))
        return REQUEST_NO_ANSWER;
    XCLINENOTU::writeDeviceCfg(record, *document);
    converterProgress(progress, 33);
    JsonDocument info;
    if (!client.readDeviceInfo(info))
        return REQUEST_NO_ANSWER;
    // The question marks remain in the document for members that the gateway does not give, but
    // they are never stored as the reported serial number.
    XCWString version(L"?"), serialNumber(L"?");
    lineNotuMemberText(info.getRoot(), L"Firmware/ESP32", version);
    if (lineNotuMemberText(info.getRoot(), L"SerialNumber", serialNumber))
        setReportedSerialNumber(serialNumber);
    XmlNode* information = document->getRoot()->addChild(L"information");
    information->setChildText(L"version", version);
    information->setChildText(L"serialNumber", serialNumber);
    converterProgress(progress, 66);
    // The modules' part decides the result of the whole request; progress still reaches 100 when
    // it fails.
    const int result = requireLine().readConverterConfig(line, progress, document);
    converterProgress(progress, 100);
    return result;
}

int XCDriverTCPDeviceLineNOTU::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString requestUser, requestPassword;
    lineNotuTakeCredentials(document, requestUser, requestPassword);
    // Only the parts present in the document are written, and one with neither part ends as done.
    // The modules go first: if they fail, the protocol is not touched, but if the protocol fails,
    // the modules stay written.
    const XmlNode* root = document->getRoot();
    if (root->findNode(L"modules") != nullptr &&
        requireLine().writeConverterConfig(line, progress, document) != 0)
        return REQUEST_NO_ANSWER;
    if (root->findNode(L"protocol") != nullptr) {
        NotuSetupRecord record;
        XCLINENOTU::readDeviceCfg(*document, record);
        XCLINENOTU client;
        // The gateway's own timeout and delay go back with the protocol.
        if (!client.connect(gatewayAddress.data(), setupPort, requestUser.data(), requestPassword.data()) ||
            !client.writeProtocol(record))
            return REQUEST_NO_ANSWER;
    }
    converterProgress(progress, 100);
    return REQUEST_DONE;
}
