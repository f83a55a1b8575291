/*
 * Runs a counter and digital input module on a serial line from a register description, with a
 * variant giving the numbers of channels and the optional parts. Construction sizes the user text
 * lists and sets initial values; the first poll then reads the factors and filters from the module
 * before any block is polled. After that each poll step reads at most one block of the
 * description, the position being kept between steps. Set-up requests use the same XML groups as
 * that first read, so reading and applying are shared by both paths. The driver mutex guards the
 * storing of initial and polled values.
 */
#include "drivers/io_modules/XCDriverRSLineModuleGIMAN.h"

#include <cstdio>
#include <cstdlib>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/io_modules/XCDriverVarsRSLineModuleGIMAN.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/config/DriverConfigRecord.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The two families listed here get their starting values from the description in initialise(); the
// counter factors are not among them and come from the module with the first set-up read.
const XCDriverRSLineModuleGIMAN::Variant kGimanVariant = {
    L"RSLINEGIMAN",
    "DrvRSGIMAN",
    20,
    20,
    0,
    {XCDriverRSLineModule::kFamilyInputFilter, XCDriverRSLineModule::kFamilyInputMode},
    true};

// A missing group counts as unchanged, so applySetup() can pass the result of findChild() without
// testing it. Only the exact text "T" counts as changed.
bool gimanChangedT(const XmlNode* group) {
    if (group == nullptr)
        return false;
    XCWString changed;
    group->getAttribute(changed, L"changed", L"");
    return changed == XCWString(L"T");
}

} // namespace

XCDriverRSLineModuleGIMAN::XCDriverRSLineModuleGIMAN(int station, int32_t code,
                                                     const DriverConfigRecord& description)
    : XCDriverRSLineModule(new XCDriverVarsRSLineModuleGIMAN(description), code), variant(kGimanVariant),
      setupPending(true) {
    stationNumber = station;
    initialise(description);
}

// For a module with a variable table and variant of its own. The variant must be set before
// initialise() runs, because the list sizes and the initial families are taken from it.
XCDriverRSLineModuleGIMAN::XCDriverRSLineModuleGIMAN(int station, int32_t code,
                                                     const DriverConfigRecord& description,
                                                     XCDriverVars* table, const Variant& variant)
    : XCDriverRSLineModule(table, code), variant(variant), setupPending(true) {
    stationNumber = station;
    initialise(description);
}

XCDriverRSLineModuleGIMAN::~XCDriverRSLineModuleGIMAN() = default;

void XCDriverRSLineModuleGIMAN::initialise(const DriverConfigRecord& description) {
    counterMaximum = readCounterMaximum(description);
    counterWrapRatio = RunningTotalRollover::kFraction;
    configRecord = description;
    userCounters.assign(static_cast<size_t>(variant.counters),
                        std::make_pair(XCWString(L""), XCWString(L"")));
    userDigitalInputs.assign(static_cast<size_t>(variant.inputs), XCWString(L""));
    userDigitalOutputs.assign(static_cast<size_t>(variant.outputs), XCWString(L""));
    // If the lock cannot be had, construction still completes, only without the described initial
    // values.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"initial values"))
        return;
    for (int32_t family : variant.initialFamilies) {
        // Channels are numbered from 1 without gaps: the first number that has no variable ends
        // the family.
        for (int n = 1;; ++n) {
            XCVSVariable* variable = findModuleVariable(family, n);
            if (variable == nullptr)
                break;
            const DriverConfigVariable described = DriverConfigRecord::findVariable(description, variable);
            // The description keeps 1 / "Factor".
            variable->setValueDouble(std::strtod(described.defaultValue.data(), nullptr) * described.factor);
        }
    }
}

int XCDriverRSLineModuleGIMAN::loadConfig(const XmlNode* entry) {
    if (entry == nullptr || !XCDriverDevice::loadConfig(entry))
        return 0;
    loadUserCounters(entry, userCounters);
    loadUserDigitalInputs(entry, userDigitalInputs);
    loadUserDigitalOutputs(entry, userDigitalOutputs);
    return 1;
}

int XCDriverRSLineModuleGIMAN::saveConfig(XmlNode* element) const {
    if (!XCDriverRSLineModule::saveConfig(element))
        return 0;
    saveUserCounters(userCounters, element);
    saveUserDigitalInputs(userDigitalInputs, element);
    saveUserDigitalOutputs(userDigitalOutputs, element);
    return 1;
}

// ---------------------------------------------------------------- polling

bool XCDriverRSLineModuleGIMAN::onceAfterStart(XCDriverConnection* line) {
    return loadSetupOnce(line);
}

// Reads the set-up into a scratch document and applies it without a line, as the values have just
// come from the module. The document has no user text groups, so applySetup() leaves the
// configured texts alone. The flag is cleared only after both steps succeed; until then each poll
// step that gets this far tries again.
bool XCDriverRSLineModuleGIMAN::loadSetupOnce(XCDriverConnection* line) {
    if (!setupPending)
        return true;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"documentName");
    if (!readSetupRegisters(line, root))
        return false;
    if (applySetup(root, nullptr, false) != 0)
        return false;
    setupPending = false;
    return true;
}

// One call makes at most one block read, so other work can take its turn on the line. With three
// blocks of which the last has nothing to refresh, the first two calls read and return 1, and the
// third skips the last block and ends the cycle without a read.
int XCDriverRSLineModuleGIMAN::pollStep(XCDriverConnection* line) {
    const int preamble = pollPreamble(line);
    if (preamble != 0)
        return preamble;
    if (!onceAfterStart(line)) {
        failOnceWork();
        return 1;
    }
    beginPollRead(line);
    const std::vector<DriverConfigModbusBlock>& blocks = configRecord.modbusBlocks;
    for (;;) {
        // Also ends the cycle at once when the description has no blocks.
        if (pollStepIndex < 0 || static_cast<size_t>(pollStepIndex) >= blocks.size()) {
            pollStepIndex = 0;
            return finishModuleCycle();
        }
        const DriverConfigModbusBlock& block = blocks[static_cast<size_t>(pollStepIndex)];
        bool refreshed = false;
        // One variable to refresh is enough to have the whole block read.
        for (const DriverConfigVariable& v : block.variables)
            if (v.refresh)
                refreshed = true;
        if (!refreshed) {
            ++pollStepIndex;
            errorCount = 0;
            continue;
        }
        XCModBusTransaction transaction(40, 0);
        block.prepareReadTransaction(transaction, stationNumber);
        line->execute(&transaction, true);
        if (transaction.getStatus() != XCDeviceTransaction::OK) {
            // The index stays where it is, so the same block is tried again; a successful read
            // sets the count back to zero.
            ++errorCount;
            return 1;
        }
        {
            // Locked only once the exchange is over, so that threads wanting the values do not
            // wait for the line. If the lock fails, this reading is dropped and the block is read
            // again in the next cycle.
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"poll"))
                block.storeVariableValues(transaction, nullptr, *variables);
        }
        errorCount = 0;
        if (static_cast<size_t>(++pollStepIndex) >= blocks.size()) {
            pollStepIndex = 0;
            return finishModuleCycle();
        }
        return 1;
    }
}

int XCDriverRSLineModuleGIMAN::writeForcedValues(XCDriverConnection* line) {
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"forced values"))
            return 0;
    }
    // A failed write does not stop the loop: the remaining variables still get their turn, and the
    // result only tells whether all succeeded.
    bool all = true;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
        if (it->second != nullptr && !writeForcedModbusVariable(line, configRecord, it->second))
            all = false;
    return all ? 1 : 0;
}

int XCDriverRSLineModuleGIMAN::writePendingValues(XCDriverConnection* line) {
    if (writeForcedValues(line) != 1)
        return 0;
    // Reached only when every forced value went out; after a failure the pending mark stays, so
    // the writes remain due.
    setPendingWrites(false);
    return 1;
}

// ---------------------------------------------------------------- set-up

int XCDriverRSLineModuleGIMAN::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    // -1 means that the request may go on; anything else is already its final answer.
    const int begun = beginSetupRequest(line, type, progress, document);
    if (begun != -1)
        return begun;
    return type == 1 ? readSetup(line, document) : writeSetup(line, document);
}

// Adds one group with an entry per channel, each read in an exchange of its own. A channel without
// a variable keeps an entry with just its number, while a failed read ends the group and leaves
// the document partly filled.
bool XCDriverRSLineModuleGIMAN::readSetupGroup(XCDriverConnection* line, XmlNode* element,
                                               const wchar_t* group, const wchar_t* entryName,
                                               const wchar_t* valueName, int count, int32_t family) {
    XmlNode* list = element->addChild(group);
    for (int n = 1; n <= count; ++n) {
        XmlNode* entry = list->addChild(entryName);
        entry->setAttribute(L"changed", L"T");
        entry->setChildInt(L"num", n);
        XCVSVariable* variable = findModuleVariable(family, n);
        if (variable == nullptr)
            continue;
        const DriverConfigVariable described = DriverConfigRecord::findVariable(configRecord, variable);
        XCModBusTransaction transaction(40, 0);
        if (!readRegistersWithRetry(transaction, line, stationNumber, described.address,
                                    described.registerCount, described.readFunction, 3))
            return false;
        char text[64];
        // Six decimals are kept: 0.1234567 becomes "0.123457".
        std::snprintf(text, sizeof text, "%f", described.decodeValue(transaction));
        entry->setChildTextUtf8(valueName, text);
    }
    return true;
}

bool XCDriverRSLineModuleGIMAN::readSetupRegisters(XCDriverConnection* line, XmlNode* element) {
    if (!readSetupGroup(line, element, L"countersFactor", L"counter", L"factor", variant.counters,
                        kFamilyCounterFactor))
        return false;
    if (variant.presets && !readSetupGroup(line, element, L"countersValue", L"counter", L"value",
                                           variant.counters, kFamilyCounter))
        return false;
    return readSetupGroup(line, element, L"digitalInputsFilter", L"diFilter", L"minTime", variant.inputs,
                          kFamilyInputFilter);
}

int XCDriverRSLineModuleGIMAN::readSetup(XCDriverConnection* line, XmlDocument* document) {
    XmlNode* entry = writeSetupHead(line, document);
    if (entry == nullptr || !readSetupRegisters(line, entry))
        return REQUEST_NO_ANSWER;
    // The user texts are added from memory; only the groups before them are read from the module.
    saveUserCounters(userCounters, entry);
    saveUserDigitalInputs(userDigitalInputs, entry);
    saveUserDigitalOutputs(userDigitalOutputs, entry);
    return REQUEST_DONE;
}

int XCDriverRSLineModuleGIMAN::applySetup(const XmlNode* entry, XCDriverConnection* line, bool write) {
    const XmlNode* factors = findChild(L"countersFactor", entry);
    const XmlNode* filters = findChild(L"digitalInputsFilter", entry);
    // Both groups are required and are checked before anything is applied, so a document lacking
    // one changes nothing.
    if (factors == nullptr || filters == nullptr)
        return 4096;
    if (!applyCounterFactors(factors, line, write) || !applyDigitalInputFilters(filters, line, write))
        return REQUEST_NO_ANSWER;
    // User texts are replaced only after the factors and filters have been accepted, and only for
    // groups marked as changed.
    if (gimanChangedT(findChild(L"userCounters", entry)))
        loadUserCounters(entry, userCounters);
    if (gimanChangedT(findChild(L"userDigitalInputs", entry)))
        loadUserDigitalInputs(entry, userDigitalInputs);
    if (gimanChangedT(findChild(L"userDigitalOutputs", entry)))
        loadUserDigitalOutputs(entry, userDigitalOutputs);
    return REQUEST_DONE;
}

int XCDriverRSLineModuleGIMAN::writeSetup(XCDriverConnection* line, XmlDocument* document) {
    const XmlNode* modules = setupModules(document);
    if (modules == nullptr)
        return REQUEST_NO_ANSWER;
    const XmlNode* entry = loadModuleEntry(modules);
    const int applied = applySetup(entry, line, true);
    if (applied != REQUEST_DONE)
        return applied;
    // applySetup() does not look at the counter values; they are handled here, after the factors
    // and filters. A document without this group is accepted and leaves the counters as they are.
    if (variant.presets) {
        const XmlNode* presets = findChild(L"countersValue", entry);
        if (presets != nullptr && !applyCounterPresets(presets, line))
            return REQUEST_NO_ANSWER;
    }
    markChanged();
    return REQUEST_DONE;
}

// The caller owns the new module. The loaded description is a temporary, which initialise() copies
// into the module for later polls and requests.
XCDriverRSLineModule* createRSLineModuleGIMAN(int station, int32_t code) {
    return new XCDriverRSLineModuleGIMAN(station, code,
                                         loadDriverConfigFromJson(XCWString(L"RSLINEGIMAN"), false));
}
