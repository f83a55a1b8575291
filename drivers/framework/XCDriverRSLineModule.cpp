/*
 * Supplies the behaviour shared by Modbus modules that are told apart by station number and module
 * code: configuration, channel names, set-up values, variable handles, history and poll steps.
 * Family and channel are packed into a variable code, and through it the set-up and naming parts
 * find the variables they change, under driverMutex. For a poll, pollPreamble checks line, error
 * limit and identity, beginPollRead sends pending writes, and finishModuleCycle or failOnceWork
 * records the outcome. A module code of 0 makes several overrides fall back to the plain device
 * driver.
 */
#include "drivers/framework/XCDriverRSLineModule.h"

#include <cstdio>
#include <cwchar>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

using Domain::CoreExceptionNS::CoreException;

// A group of user names in a module entry: its element, the path of a
// channel's entry, the variable it describes and the language text of a
// channel without a name.
struct XCDriverRSLineModule::UserGroup {
    const wchar_t* element;
    const wchar_t* entryName;
    int32_t family;
    // Becomes part of the variable code, so it must match the kind the module's variables were
    // built with; 0 for groups that are not analog.
    int32_t analogKind;
    int32_t textId;
};

namespace {

typedef XCDriverRSLineModule M;

} // namespace

static const XCDriverRSLineModule::UserGroup kCountersGroup = {L"userCounters", L"counter", M::kFamilyCounter,
                                                               0, 32065};
static const XCDriverRSLineModule::UserGroup kInputsGroup = {L"userDigitalInputs", L"digitalInput",
                                                             M::kFamilyDigitalInput, 0, 572};
static const XCDriverRSLineModule::UserGroup kOutputsGroup = {L"userDigitalOutputs", L"digitalOutput",
                                                              M::kFamilyDigitalOutput, 0, 573};
// The analog groups carry kind 1. With 0 the lookup would ask for a different variable code and
// the names would not reach the variables.
static const XCDriverRSLineModule::UserGroup kAnalogInputsGroup = {L"userAnalogInputs", L"analogInput",
                                                                   M::kFamilyAnalogInput, 1, 565};
static const XCDriverRSLineModule::UserGroup kAnalogOutputsGroup = {L"userAnalogOutputs", L"analogOutput",
                                                                    M::kFamilyAnalogOutput, 1, 661};
static const XCDriverRSLineModule::UserGroup kVoltageOutputsGroup = {
    L"userAnalogOutputsVoltage", L"analogOutput", M::kFamilyAnalogOutputVoltage, 1, 37413};
static const XCDriverRSLineModule::UserGroup kCurrentOutputsGroup = {
    L"userAnalogOutputsAmpers", L"analogOutput", M::kFamilyAnalogOutputCurrent, 1, 37414};

XCDriverRSLineModule::XCDriverRSLineModule(XCDriverVars* variables, int32_t moduleCode)
    : XCDriverDevice(variables), moduleCode(moduleCode), counterMaximum(0.0),
      counterWrapRatio(RunningTotalRollover::kFraction) {}

XCDriverRSLineModule::~XCDriverRSLineModule() = default;

XCWString XCDriverRSLineModule::modelNameOfCode(int32_t code) {
    // The module family registers each code with its model name.
    return XCDriverRSLineModuleFactory::getInstance().modelName(code);
}

XCWString XCDriverRSLineModule::getModuleModelName() const {
    return modelNameOfCode(moduleCode);
}

uint32_t XCDriverRSLineModule::moduleVariableCode(int32_t family, int32_t channel, int32_t counterKind,
                                                  int32_t analogKind) {
    // The argument order is that of packStructuredCode: analog kind first, channel and family
    // last. Lookups depend on the exact code, so each caller has to go through this one place.
    return packStructuredCode(analogKind, 0, 0, 0, 0, counterKind, channel, family);
}

XCVSVariable* XCDriverRSLineModule::findModuleVariable(int32_t family, int32_t channel, int32_t counterKind,
                                                       int32_t analogKind) const {
    // Channels count from 1 and end at 127; any other number gives null before a code is packed
    // from it. applyGroup repeats the check because it packs its codes without this method.
    if (channel < 1 || channel > 127)
        return nullptr;
    return findVariableByCode(moduleVariableCode(family, channel, counterKind, analogKind));
}

// Builds a module element in memory and feeds it to the device base's loadConfig, so a module set
// up by program takes the same path as one read from a file. The call names the base class, so an
// override in a subclass is not run.
int XCDriverRSLineModule::writeModuleXml(const XCWString& namePrefix, const XCTimeSpan& savePeriod) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"module");
    XCGuid id;
    // A new id is generated on each call, while the revision is that of a default-constructed
    // GUID.
    id.generate();
    wchar_t text[64];
    root->setChildText(L"id", id.toTextW(text, 64));
    root->setChildText(L"revision", XCGuid().toTextW(text, 64));
    root->setChildText(L"driver", getType());
    root->setChildInt(L"stNum", getStationNumber());
    root->setChildInt(L"savePeriod", savePeriod.getTotalSeconds());
    wchar_t name[64];
    // Station 5 gives "Module5" without a prefix and "Line1_Module5" with the prefix "Line1".
    if (namePrefix.isEmpty())
        std::swprintf(name, 64, L"Module%d", getStationNumber());
    else
        std::swprintf(name, 64, L"%ls_Module%d", namePrefix.data(), getStationNumber());
    // Bounds the name to 63 characters even when the formatted text did not fit.
    name[63] = L'\0';
    root->setChildText(L"name", name);
    return XCDriverDevice::loadConfig(root);
}

const XmlNode* XCDriverRSLineModule::loadModuleEntry(const XmlNode* modules) const {
    if (modules == nullptr)
        return nullptr;
    // Station number and model must both match, so an entry for station 5 is passed over when
    // another model is configured there. The first match wins, and the pointer returned belongs to
    // the caller's tree. A missing key reads as 0.
    for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it)
        if ((*it)->getChildInt(L"stNum", 0) == getStationNumber() &&
            (*it)->getChildInt(L"model", 0) == moduleCode)
            return *it;
    return nullptr;
}

const XmlNode* XCDriverRSLineModule::loadModulesConfig(const XmlNode* node) const {
    return node != nullptr ? loadModuleEntry(node->findNode(L"modules")) : nullptr;
}

const XmlNode* XCDriverRSLineModule::findChild(const wchar_t* path, const XmlNode* node) {
    return node != nullptr ? node->findNode(path) : nullptr;
}

int XCDriverRSLineModule::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    // Without a module code only the device keys are written, and that counts as success.
    if (moduleCode == 0)
        return 1;
    // These two keys are what loadModuleEntry compares; without them a saved entry would not be
    // found again.
    element->setChildInt(L"stNum", getStationNumber());
    element->setChildInt(L"model", moduleCode);
    return 1;
}

// ------------------------------------------------------------ set-up groups

namespace {

uint32_t factorCode(int channel) {
    return M::moduleVariableCode(M::kFamilyCounterFactor, channel);
}
// A preset has no variable of its own: it is addressed to the counter itself, so applying one
// replaces the counter's value.
uint32_t presetCode(int channel) {
    return M::moduleVariableCode(M::kFamilyCounter, channel);
}
uint32_t filterCode(int channel) {
    return M::moduleVariableCode(M::kFamilyInputFilter, channel);
}

// An entry without a factor counts as 1, which leaves the counter unscaled; text that does not
// begin with a number converts to 0.
double factorValue(const XmlNode* entry) {
    return std::wcstod(childTextOr(entry, L"factor", L"1").data(), nullptr);
}
double presetValue(const XmlNode* entry) {
    return std::wcstod(childTextOr(entry, L"value", L"0").data(), nullptr);
}
double filterValue(const XmlNode* entry) {
    // Integer division rounds down to a multiple of ten: 47 becomes 4 * 10 = 40, and 9 becomes 0.
    // A missing minTime gives 30.
    return static_cast<double>(entry->getChildInt(L"minTime", 30) / 10 * 10);
}

} // namespace

// Common loop of the factor, preset and filter set-up. The code function picks the variable of a
// channel and the value function reads the entry. A null node means nothing to do and returns 1.
// The first failed lock or write returns 0, and entries handled before it keep their new values.
int XCDriverRSLineModule::applyGroup(const XmlNode* node, XCDriverConnection* line, bool write,
                                     uint32_t (*code)(int channel), double (*value)(const XmlNode* entry)) {
    if (node == nullptr)
        return 1;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        const XmlNode* entry = *it;
        XCWString changed;
        entry->getAttribute(changed, L"changed", L"F");
        // Only entries marked as changed are applied; a missing attribute counts the same as "F".
        if (!entry->hasAttribute(L"changed") || changed == XCWString(L"F"))
            continue;
        const int channel = entry->getChildInt(L"num", 0);
        if (channel < 1 || channel > 127)
            continue;
        // A channel this module has no variable for is skipped and does not fail the set-up.
        XCVSVariable* variable = findVariableByCode(code(channel));
        if (variable == nullptr)
            continue;
        {
            // The lock covers only the change of the value. The block ends before the Modbus
            // write, so the values are not held locked while the line is busy.
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"set-up"))
                return 0;
            variable->setValueDouble(value(entry));
        }
        if (!write)
            continue;
        // Reached only for a changed entry that is to be written, so a null line is accepted as
        // long as write is false or nothing has changed.
        if (line == nullptr)
            throw CoreException(0);
        if (!writeModbusVariable(line, configRecord, variable))
            return 0;
    }
    return 1;
}

int XCDriverRSLineModule::applyCounterFactors(const XmlNode* node, XCDriverConnection* line, bool write) {
    return applyGroup(node, line, write, &factorCode, &factorValue);
}

int XCDriverRSLineModule::applyCounterPresets(const XmlNode* node, XCDriverConnection* line) {
    // Presets have no write switch: each changed one also goes to the module, so a line is
    // required here.
    return applyGroup(node, line, true, &presetCode, &presetValue);
}

int XCDriverRSLineModule::applyDigitalInputFilters(const XmlNode* node, XCDriverConnection* line,
                                                   bool write) {
    return applyGroup(node, line, write, &filterCode, &filterValue);
}

// --------------------------------------------------------------- user names

void XCDriverRSLineModule::loadUserNames(const UserGroup& group, const XmlNode* node, ChannelNames* names,
                                         CounterNames* counters) {
    // Exactly one list is used: names when it is given, otherwise counters, which must then not be
    // null. The caller sizes the list beforehand, and its size decides how many channels are read.
    const size_t count = names != nullptr ? names->size() : counters->size();
    // When the whole group is absent the list and the variables keep what they had.
    if (count == 0 || node == nullptr || node->findNode(group.element) == nullptr)
        return;
    wchar_t path[96];
    // The doubled percent sign leaves a %d for findNumberedNode to fill with the channel; for
    // counters the path becomes "userCounters/counter?num=%d?".
    std::swprintf(path, 96, L"%ls/%ls?num=%%d?", group.element, group.entryName);
    CSyncLock values(&driverMutex);
    // A failed lock does not end the load: the list is still filled below, and only the variables
    // are left as they were.
    const bool locked = lockOrReport(values, L"user names");
    for (size_t i = 0; i < count; ++i) {
        const int channel = static_cast<int>(i) + 1;
        const XmlNode* entry = findNumberedNode(node, path, channel);
        const XCWString description = childTextOr(entry, L"description");
        if (names != nullptr)
            (*names)[i] = description;
        else
            (*counters)[i] = std::make_pair(description, childTextOr(entry, L"unit"));
        if (!locked)
            continue;
        // Counter kind 0 is used, so only that variable of the channel takes the user's name.
        XCVSVariable* variable = findModuleVariable(group.family, channel, 0, group.analogKind);
        XCDriverCounterBank::describe(variable, description,
                                      TextDescription().param(group.textId, channel).c_str());
        // Only counters carry a unit; it is turned from the user's text into a unit code before it
        // is stored in the value info.
        if (variable != nullptr && counters != nullptr)
            if (XCVSValueInfo* info = variable->getValueInfo())
                info->setUnits(getUserUnitCode((*counters)[i].second));
        // A digital output shares its name with the pulse output of the same channel. That
        // description is text 34205, " - " and the user's name, or text 573 with the channel
        // number when the name is empty. Text 573 is also the one in kOutputsGroup, so the two
        // have to be changed together.
        if (group.family == kFamilyDigitalOutput) {
            XCVSVariable* pulse = findModuleVariable(kFamilyPulseOutput, channel);
            if (pulse == nullptr)
                continue;
            const XCString own = description.isEmpty()
                                     ? XCString(TextDescription().param(573, channel).c_str())
                                     : XCDriverCounterBank::literalText(description);
            XCString text(TextDescription().id(34205).text(" - ").c_str());
            text.append(own);
            pulse->setDescriptionText(text.data());
        }
    }
}

void XCDriverRSLineModule::saveUserNames(const UserGroup& group, const ChannelNames* names,
                                         const CounterNames* counters, XmlNode* node) const {
    const size_t count = names != nullptr ? names->size() : counters->size();
    // An empty list leaves a group already in the node untouched instead of clearing it.
    if (count == 0 || node == nullptr)
        return;
    // The old group goes first, otherwise a second save into the same node would add a second list
    // beside it.
    node->removeChildren(group.element);
    XmlNode* list = node->addChild(group.element);
    for (size_t i = 0; i < count; ++i) {
        XmlNode* entry = list->addChild(group.entryName);
        // Entries are numbered from 1 and written even for channels without a name, so index 0 is
        // saved as num 1, the number loadUserNames looks for.
        entry->setChildInt(L"num", static_cast<int>(i) + 1);
        if (names != nullptr) {
            entry->setChildText(L"description", (*names)[i]);
        } else {
            entry->setChildText(L"description", (*counters)[i].first);
            entry->setChildText(L"unit", (*counters)[i].second);
        }
    }
}

void XCDriverRSLineModule::loadUserCounters(const XmlNode* node, CounterNames& list) {
    loadUserNames(kCountersGroup, node, nullptr, &list);
}
void XCDriverRSLineModule::loadUserDigitalInputs(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kInputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::loadUserDigitalOutputs(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kOutputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::saveUserCounters(const CounterNames& list, XmlNode* node) const {
    saveUserNames(kCountersGroup, nullptr, &list, node);
}
void XCDriverRSLineModule::saveUserDigitalInputs(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kInputsGroup, &list, nullptr, node);
}
void XCDriverRSLineModule::saveUserDigitalOutputs(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kOutputsGroup, &list, nullptr, node);
}
void XCDriverRSLineModule::loadUserAnalogInputs(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kAnalogInputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::loadUserAnalogOutputs(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kAnalogOutputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::loadUserAnalogOutputsVoltage(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kVoltageOutputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::loadUserAnalogOutputsAmpers(const XmlNode* node, ChannelNames& list) {
    loadUserNames(kCurrentOutputsGroup, node, &list, nullptr);
}
void XCDriverRSLineModule::saveUserAnalogInputs(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kAnalogInputsGroup, &list, nullptr, node);
}
void XCDriverRSLineModule::saveUserAnalogOutputs(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kAnalogOutputsGroup, &list, nullptr, node);
}
void XCDriverRSLineModule::saveUserAnalogOutputsVoltage(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kVoltageOutputsGroup, &list, nullptr, node);
}
void XCDriverRSLineModule::saveUserAnalogOutputsAmpers(const ChannelNames& list, XmlNode* node) const {
    saveUserNames(kCurrentOutputsGroup, &list, nullptr, node);
}

// ------------------------------------------------------- names and state

bool XCDriverRSLineModule::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    // Module variables are addressed as owner.variable, plain device variables by the bare name.
    // On each failing path of the module case the handle is left unchanged.
    if (moduleCode == 0)
        return XCDriverDevice::getVariableHandle(name, handle);
    if (name == nullptr)
        return false;
    // The split is at the first dot: "Module5.X" gives the owner "Module5" and the variable "X". A
    // module whose own name contains a dot can therefore not be matched.
    const wchar_t* dot = std::wcschr(name, L'.');
    if (dot == nullptr)
        return false;
    XCWString owner;
    owner.assignChars(name, static_cast<int32_t>(dot - name));
    if (!(owner == getName()))
        return false;
    VariableHandle own = 0;
    if (!XCDriverDevice::getVariableHandle(dot + 1, own))
        return false;
    // The upper 32 bits hold the station number and the lower ones the code: station 5 with code
    // 0x1234 gives 0x0000000500001234. The step through uint32_t keeps a negative station number
    // from being sign-extended.
    handle = (static_cast<VariableHandle>(static_cast<uint32_t>(getStationNumber())) << 32) | handleCode(own);
    return true;
}

bool XCDriverRSLineModule::writeDeviceStateXml(XmlDocument& document) {
    if (moduleCode == 0)
        return XCDriverDevice::writeDeviceStateXml(document);
    return writeModuleStateXml(document, XCWString(L""));
}

bool XCDriverRSLineModule::writeModuleStateXml(XmlDocument& document, const XCWString& prefix) {
    XmlNode* root = document.getRoot();
    // The states are appended to a root that has to exist already; none is created here.
    if (root == nullptr)
        return false;
    XCWString owner;
    joinDotted(prefix, getName(), owner);
    return appendVariableStates(root, owner);
}

void XCDriverRSLineModule::onRenamed(const XmlNode* nameNode) {
    if (moduleCode == 0) {
        XCDriverDevice::onRenamed(nameNode);
        return;
    }
    if (nameNode == nullptr)
        return;
    wchar_t name[64];
    // Has the same form as the prefixed name in writeModuleXml: the new name "Line2" at station 5
    // gives "Line2_Module5".
    std::swprintf(name, 64, L"%ls_Module%d", nameNode->getText().data(), getStationNumber());
    name[63] = L'\0';
    const XCWString newName(name);
    {
        // The store tick writes under the file lock: no record moves away
        // half written.
        CSyncLock files(&fileMutex);
        // Without the lock neither the files nor the name change, so the two stay in step.
        if (!lockOrReport(files, L"rename"))
            return;
        // Has to come before setName, because getName still supplies the old name under which the
        // files are stored.
        renameMonthDataFiles(getName(), newName);
    }
    setName(newName.data());
}

// ------------------------------------------------------------------ history

bool XCDriverRSLineModule::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                           const XCDateTime& to, const wchar_t* path) {
    if (moduleCode == 0)
        return XCDriverDevice::readHistoryFile(records, from, to, path);
    // The requested variables are split in two, because counters are read with the maximum and
    // wrap ratio that deal with a counter running over, while other values are taken as they are.
    std::vector<HistoryRecordSet::Requested> plain;
    std::vector<HistoryRecordSet::Requested> counters;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        // The structured check comes first, so the family is only taken from codes that are built
        // that way.
        if (isStructuredCode(r.code) && variableCodeFamily(r.code) == kFamilyCounter)
            counters.push_back(r);
        else
            plain.push_back(r);
    }
    if (plain.empty() && counters.empty())
        return false;
    bool any = false;
    if (!plain.empty()) {
        XCStdFile file(true);
        if (path != nullptr && file.open(XCWString(path), true) &&
            fillHistoryRows(records, plain, file, from, to))
            any = true;
    }
    if (!counters.empty()) {
        // The counters get a file object of their own and open the path again, so this pass does
        // not depend on where the first one stopped reading. Rows from either pass are enough for
        // success.
        XCStdFile file(true);
        if (path != nullptr && file.open(XCWString(path), true) &&
            fillHistoryRowsWithCodes(records, counters, file, from, to, counterMaximum, counterWrapRatio))
            any = true;
    }
    return any;
}

// ------------------------------------------------- shared module behaviour

XCWString XCDriverRSLineModule::readModuleFirmwareVersion(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    // Three consecutive registers hold the parts of the version. A null line or a failed read
    // gives an empty text, which callers take as unknown.
    if (line == nullptr || !readRegistersWithRetry(t, line, stationNumber, kModuleFirmwareRegister, 3, 4, 3))
        return XCWString();
    wchar_t text[48];
    // Registers holding 1, 4 and 12 give "1.4.12".
    std::swprintf(text, 48, L"%d.%d.%d", t.getRegister(kModuleFirmwareRegister),
                  t.getRegister(kModuleFirmwareRegister + 1), t.getRegister(kModuleFirmwareRegister + 2));
    return XCWString(text);
}

XCWString XCDriverRSLineModule::moduleModelName(XCDriverConnection* line) {
    // The text comes from the firmware registers on the line; the registered name of the model is
    // given by getModuleModelName instead.
    const XCWString version = readModuleFirmwareVersion(line);
    return version.isEmpty() ? XCWString(L"unknown") : version;
}

int XCDriverRSLineModule::verifyModuleCode(XCDriverConnection* line) {
    // Three failures are kept apart: a line that cannot be used, a module that does not answer,
    // and one that answers with another code.
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kModuleCodeRegister, 2, 4, 3))
        return REQUEST_NO_ANSWER;
    // The first register is the high half: 0x0001 and 0x0002 give 0x00010002, or 65538. The cast
    // before the shift keeps a high half of 0x8000 or more from overflowing a signed int.
    const uint32_t code = (static_cast<uint32_t>(t.getRegister(kModuleCodeRegister)) << 16) |
                          static_cast<uint32_t>(t.getRegister(kModuleCodeRegister + 1));
    return code == static_cast<uint32_t>(moduleCode) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverRSLineModule::confirmModuleCode(XCDriverConnection* line) {
    const int check = verifyIdentity(line);
    // Only an answer with a foreign code changes the status. Silence or an unusable line just
    // returns false and leaves the status to the caller.
    if (check == REQUEST_OTHER_DEVICE)
        setStatus(STATUS_OTHER_MODEL);
    return check == REQUEST_DONE;
}

bool XCDriverRSLineModule::identifyModule(XCDriverConnection* line) {
    if (!confirmModuleCode(line))
        return false;
    // Sets the bits that startModule sets, except bit 3. The -1 ends the list and must stay last.
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

int XCDriverRSLineModule::startModule() {
    // The result of the base start is not looked at; 1 is returned in either case.
    XCDriverDevice::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

XmlNode* XCDriverRSLineModule::writeSetupHead(XCDriverConnection* line, XmlDocument* document) {
    XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    XmlNode* modules = root->findNode(L"modules");
    // An existing modules element is reused, so several modules can add their entries to one
    // document.
    if (modules == nullptr)
        modules = root->addChild(L"modules");
    XmlNode* entry = modules->addChild(L"module");
    entry->setChildInt(L"stNum", getStationNumber());
    entry->setChildInt(L"model", moduleCode);
    entry->setChildText(L"name", getName());
    entry->setChildText(L"id", getId());
    // A failed firmware read only leaves this text empty, while a failed serial read below ends
    // the method with null.
    entry->setChildText(L"firmware", readModuleFirmwareVersion(line));
    XCModBusTransaction t(40, 0);
    // By now the entry is part of the document, so after a null return it is still there, without
    // a serial.
    if (!readRegistersWithRetry(t, line, stationNumber, kModuleSerialRegister, 7, 4, 3))
        return nullptr;
    char serial[16];
    // Each register packs two characters, high byte first: 0x4142 gives "AB". Seven registers fill
    // indexes 0 to 13, and the terminator goes to 14.
    for (int i = 0; i < 7; ++i) {
        const int value = t.getRegister(kModuleSerialRegister + i);
        serial[2 * i] = static_cast<char>((value >> 8) & 0xFF);
        serial[2 * i + 1] = static_cast<char>(value & 0xFF);
    }
    serial[14] = '\0';
    entry->setChildTextUtf8(L"serial", serial);
    return entry;
}

const XmlNode* XCDriverRSLineModule::setupModules(const XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    return root != nullptr ? root->findNode(L"modules") : nullptr;
}

int XCDriverRSLineModule::pollPreamble(XCDriverConnection* line) {
    // The checks run in this order so that identification is only tried on a line that passed and
    // while the error limit is not reached. A 2 ends the attempt; otherwise the result of
    // identifyIfNeeded decides.
    if (!checkLine(line))
        return 2;
    if (checkMaxErrors())
        return 2;
    return identifyIfNeeded(line);
}

void XCDriverRSLineModule::beginPollRead(XCDriverConnection* line) {
    // Set before the pending writes, so that a status they set themselves is not overwritten here.
    setStatus(STATUS_OK);
    if (isWritePending())
        writePendingValues(line);
}

void XCDriverRSLineModule::failOnceWork() {
    ++errorCount;
    setStatus(STATUS_TIMEOUT);
}

int XCDriverRSLineModule::finishModuleCycle() {
    newData.store(true);
    // The reading time is in UTC and taken when the cycle finishes, not when its first register
    // was read.
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    setStatus(STATUS_OK);
    return 2;
}

bool XCDriverRSLineModule::createModuleStdFile(const char* name, const XCWString& path) {
    return createCounterStdFile(name, path, CounterHeaderOrder::PeriodFirst);
}

double XCDriverRSLineModule::readCounterMaximum(const DriverConfigRecord& description) const {
    // Counter 1 stands for all counters of the module, since readHistoryFile applies a single
    // maximum to each of them. A module without counter 1 gives 0.0.
    const XCVSVariable* counter = findModuleVariable(kFamilyCounter, 1);
    if (counter == nullptr)
        return 0.0;
    const double maximum = DriverConfigRecord::findVariable(description, counter).maximum;
    // A counter without a maximum is an error in the description and throws, so a returned 0.0 can
    // only mean that there is no counter 1.
    if (maximum == 0.0)
        throw CoreException(0, "Counter 1 of the module description has no maximum!");
    return maximum;
}
