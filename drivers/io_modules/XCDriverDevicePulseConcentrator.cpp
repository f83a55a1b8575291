/*
 * Drives four models of pulse concentrator with one class, choosing registers, variable codes and
 * file format by model. A poll walks a list of reads, one per call, and completes its cycle after
 * the last; forced values are written ahead of the reads. The driver mutex guards the variables,
 * and a second mutex guards the analog set-up and the version text. History comes from STD files,
 * or for VISALA from TVF files, where increments and rates are worked out from neighbouring
 * records. Set-up requests check the identity of the device before they read or write it.
 */
#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/io_modules/XCDriverDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverDeviceVISAL.h"
#include "drivers/io_modules/XCDriverDeviceVISALA.h"
#include "drivers/io_modules/XCDriverVarsDeviceNOBAX.h"
#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISAL.h"
#include "drivers/io_modules/XCDriverVarsDeviceVISALA.h"
#include "datafiles/XCTvfFile.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverDevicePulseConcentrator PulseConcentratorDriver;

// Time counters have no flows: their bank's flow codes lie outside every
// table.
const uint32_t kPulseNoFlowCodes = 0xFFFF0000u;

// One row per model, picked with the Model value as index, so the rows must stay in the order
// NOBAX, SAKAS, VISAL, VISALA. The last two texts name the list and entry nodes of the inputs in
// the configuration; saveConfig looks up the list by the first of them.
const XCDriverCounterBank::Layout kPulseLayouts[] = {
    {XCDriverVarsDeviceNOBAX::kInputs, XCDriverVarsDeviceNOBAX::kCounters,
     XCDriverVarsDeviceNOBAX::kFirstInput, XCDriverVarsDeviceNOBAX::kFirstCounter,
     XCDriverVarsDeviceNOBAX::kFirstCounterBegin, XCDriverVarsDeviceNOBAX::kFirstCounterEnd,
     XCDriverVarsDeviceNOBAX::kFirstFlow, XCDriverVarsDeviceNOBAX::kFirstCounterStoreCode, L"digitals",
     L"digital"},
    {XCDriverVarsDeviceSAKAS::kInputs, XCDriverVarsDeviceSAKAS::kCounters,
     XCDriverVarsDeviceSAKAS::kFirstInput, XCDriverVarsDeviceSAKAS::kFirstCounter,
     XCDriverVarsDeviceSAKAS::kFirstCounterBegin, XCDriverVarsDeviceSAKAS::kFirstCounterEnd,
     XCDriverVarsDeviceSAKAS::kFirstFlow, XCDriverVarsDeviceSAKAS::kFirstCounterStoreCode, L"digitals",
     L"digital"},
    {XCDriverVarsDeviceVISAL::kInputs, XCDriverVarsDeviceVISAL::kCounters,
     XCDriverVarsDeviceVISAL::kFirstInput, XCDriverVarsDeviceVISAL::kFirstCounter,
     XCDriverVarsDeviceVISAL::kFirstCounterBegin, XCDriverVarsDeviceVISAL::kFirstCounterEnd,
     XCDriverVarsDeviceVISAL::kFirstFlow, XCDriverVarsDeviceVISAL::kFirstCounterStoreCode, L"digitalInputs",
     L"digitalInput"},
    {XCDriverVarsDeviceVISALA::kInputs, XCDriverVarsDeviceVISALA::kCounters,
     XCDriverVarsDeviceVISALA::kFirstInput, XCDriverVarsDeviceVISALA::kFirstCounter,
     XCDriverVarsDeviceVISALA::kFirstCounterBegin, XCDriverVarsDeviceVISALA::kFirstCounterEnd,
     XCDriverVarsDeviceVISALA::kFirstFlow, XCDriverVarsDeviceVISALA::kFirstCounterStoreCode, L"digitalInputs",
     L"digitalInput"},
};

// Describes the SAKAS time counters as a bank of their own, so the same history reader can serve
// them. It has no inputs, hence the count of 0 and the empty node names.
const XCDriverCounterBank::Layout kSakasTimeLayout = {0,
                                                      XCDriverVarsDeviceSAKAS::kCounters,
                                                      0,
                                                      XCDriverVarsDeviceSAKAS::kFirstTimeCounter,
                                                      XCDriverVarsDeviceSAKAS::kFirstTimeCounterBegin,
                                                      XCDriverVarsDeviceSAKAS::kFirstTimeCounterEnd,
                                                      kPulseNoFlowCodes,
                                                      XCDriverVarsDeviceSAKAS::kFirstTimeCounterStoreCode,
                                                      L"",
                                                      L""};

// Builds the variable table handed to the base constructor. VISALA leaves the switch and returns
// at the end, so a table is returned on every path.
XCDriverVars* pulseConcentratorTable(PulseConcentratorDriver::Model model) {
    switch (model) {
    case PulseConcentratorDriver::NOBAX:
        return new XCDriverVarsDeviceNOBAX();
    case PulseConcentratorDriver::SAKAS:
        return new XCDriverVarsDeviceSAKAS();
    case PulseConcentratorDriver::VISAL:
        return new XCDriverVarsDeviceVISAL();
    case PulseConcentratorDriver::VISALA:
        break;
    }
    return new XCDriverVarsDeviceVISALA();
}

// What one read of a poll cycle fills.
enum PulseStepKind {
    PulseStepCounters,
    PulseStepTimeCounters,
    PulseStepInputs,
    PulseStepOutputs,
    PulseStepAnalogs,
    PulseStepNothing
};
// One Modbus read: function code, first register, number of registers, and what to do with the
// answer.
struct PulseStepRead {
    int function;
    int first;
    int count;
    PulseStepKind kind;
};

// Gives the reads that make up one cycle, in order; the lists are built once and shared by the
// devices of a model. A 32-bit count takes two registers, so the 50 registers from 128 hold 25
// counts. NOBAX needs a single read: 54 registers from 2 reach to 55 and cover the input bits in 2
// and 3 as well as 24 counts from 8 on. A read must cover all registers that pollTransaction takes
// from it.
const std::vector<PulseStepRead>& pulseConcentratorSteps(PulseConcentratorDriver::Model model) {
    static const std::vector<PulseStepRead> nobax = {{3, 2, 54, PulseStepCounters}};
    static const std::vector<PulseStepRead> sakas = {{4, 0, 2, PulseStepInputs},
                                                     {4, 128, 50, PulseStepCounters},
                                                     {4, 178, 50, PulseStepTimeCounters},
                                                     {4, 243, 2, PulseStepNothing}};
    static const std::vector<PulseStepRead> visal = {
        {4, 0, 8, PulseStepCounters}, {4, 8192, 1, PulseStepInputs}, {4, 4096, 1, PulseStepOutputs}};
    static const std::vector<PulseStepRead> visala = {{4, 0, 4, PulseStepCounters},
                                                      {4, 8192, 1, PulseStepInputs},
                                                      {4, 4096, 1, PulseStepOutputs},
                                                      {4, 1280, 4, PulseStepAnalogs}};
    switch (model) {
    case PulseConcentratorDriver::NOBAX:
        return nobax;
    case PulseConcentratorDriver::SAKAS:
        return sakas;
    case PulseConcentratorDriver::VISAL:
        return visal;
    case PulseConcentratorDriver::VISALA:
        break;
    }
    return visala;
}

// The output, command and timer registers are used for VISAL and VISALA. The version length of 3
// registers, which is 6 bytes, also serves SAKAS.
const int kPulseOutputsRegister = 4096;
const int kPulseCommandRegister = 5376;
const int kPulseTimersRegister = 9472;
const int kPulseVersionRegisters = 3;

// The driver mutex without limit, as the poll and write paths take it.
struct PulseConcentratorLock {
    explicit PulseConcentratorLock(CMutex& mutex) : lock(&mutex) { lock.lock(static_cast<uint32_t>(-1)); }
    CSyncLock lock;
};

// Joins two registers with the high word first: 1 and 2 give 65538. The bit sets of SAKAS have the
// low word first and must not be read with this.
uint32_t pulseConcentratorCount(const XCModBusTransaction& t, int first) {
    return (static_cast<uint32_t>(t.getRegister(first)) << 16) |
           static_cast<uint32_t>(t.getRegister(first + 1));
}

void pulseConcentratorProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

// Adds one numbered entry to a set-up document. The "changed" mark starts as F, and the write
// requests send a count only when it is T, so a document read and returned as it was presets no
// counter. Timers are added without the mark.
XmlNode* pulseConcentratorEntry(XmlNode* list, const wchar_t* name, int num, const wchar_t* value,
                                bool changed) {
    XmlNode* entry = list->addChild(name);
    entry->setChildInt(L"num", num);
    entry->setChildText(L"value", value);
    if (changed)
        entry->setChildText(L"changed", L"F");
    return entry;
}

void pulseConcentratorCountEntry(XmlNode* list, const wchar_t* name, int num, uint32_t count) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%u", count);
    pulseConcentratorEntry(list, name, num, text, true);
}

// A changed entry's count; false when the entry is absent or unchanged,
// `bad` set when its value is no count.
bool pulseConcentratorChangedCount(const XmlNode* root, const wchar_t* format, int num, uint32_t& count,
                                   bool& bad) {
    wchar_t path[96];
    std::swprintf(path, 96, format, num);
    const XmlNode* entry = root->findNode(path);
    // An entry that is not marked as changed is treated like one that is not there, whatever its
    // value.
    if (entry == nullptr || !entry->childTextEquals(L"changed", L"T"))
        return false;
    XCWString text;
    entry->getChildText(text, L"value", L"");
    // A value that is no count still returns true, with `bad` set. Callers must test `bad` before
    // they use the count.
    if (!XCDriverCounterBank::parseCount(text, count))
        bad = true;
    return true;
}

} // namespace

// The model picks the variable table and the counter bank. The time bank is built for every model
// but read only for SAKAS.
XCDriverDevicePulseConcentrator::XCDriverDevicePulseConcentrator(Model which)
    : XCDriverDevice(pulseConcentratorTable(which)), model(which), bank(kPulseLayouts[which]),
      timeBank(kSakasTimeLayout) {}

XCDriverDevicePulseConcentrator::~XCDriverDevicePulseConcentrator() = default;

// Hands out a copy taken under the set-up mutex, so the caller can work with it while loadConfig
// replaces the original. Numbers start at 1, array places at 0.
XCDriverDevicePulseConcentrator::AnalogInputCfg XCDriverDevicePulseConcentrator::analogInput(int n) const {
    std::lock_guard<std::mutex> hold(setupMutex);
    return analogs[n - 1];
}

std::string XCDriverDevicePulseConcentrator::versionUtf8() const {
    std::lock_guard<std::mutex> hold(setupMutex);
    return version;
}

// Spreads the raw value over 1024 steps between scaleZero and full scale. For a 0-20 mA input from
// 0 to 100, raw 512 gives 50. For a 4-20 mA input with the same range, scaleZero is -25, so raw
// 512 gives -25 + 125 * 0.5 = 37.5.
double XCDriverDevicePulseConcentrator::scaleAnalog(const AnalogInputCfg& input, unsigned raw) {
    return input.scaleZero + (input.fullScale - input.scaleZero) * static_cast<double>(raw) / 1024.0;
}

// ------------------------------------------------------------ configuration

int XCDriverDevicePulseConcentrator::loadConfig(const XmlNode* element) {
    if (element == nullptr || XCDriverDevice::loadConfig(element) == 0)
        return 0;
    // Held until the end of the method, because the loaders below change variables and do not take
    // the driver mutex themselves.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    bank.load(*this, element);
    if (model == SAKAS)
        loadTimeCounters(element);
    if (model == VISAL || model == VISALA)
        loadOutputs(element);
    if (model == VISALA)
        loadAnalogInputs(element);
    return 1;
}

void XCDriverDevicePulseConcentrator::loadTimeCounters(const XmlNode* element) {
    for (int n = 1; n <= XCDriverVarsDeviceSAKAS::kCounters; ++n) {
        const XmlNode* entry = findNumberedNode(element, L"timecounters/timecounter?num=%d?", n);
        // The configured text is kept as it is for saveConfig, apart from what the variable shows.
        timeCounterTexts[n - 1] = childTextOr(entry, L"description");
        XCDriverCounterBank::describe(findVariableByCode(XCDriverVarsDeviceSAKAS::kFirstTimeCounter + n - 1),
                                      timeCounterTexts[n - 1], TextDescription().param(38140, n).c_str());
    }
}

// Names the outputs and their pulse commands. VISAL and VISALA have different counts and codes, so
// these are chosen first and one loop then serves both.
void XCDriverDevicePulseConcentrator::loadOutputs(const XmlNode* element) {
    const bool visal = model == VISAL;
    const int outputs = visal ? XCDriverVarsDeviceVISAL::kOutputs : XCDriverVarsDeviceVISALA::kOutputs;
    const uint32_t firstOutput = visal ? uint32_t{XCDriverVarsDeviceVISAL::kFirstOutput}
                                       : uint32_t{XCDriverVarsDeviceVISALA::kFirstOutput};
    const uint32_t firstPulse = visal ? uint32_t{XCDriverVarsDeviceVISAL::kFirstPulse}
                                      : uint32_t{XCDriverVarsDeviceVISALA::kFirstPulse};
    for (int n = 1; n <= outputs; ++n) {
        const XmlNode* entry = findNumberedNode(element, L"digitalOutputs/digitalOutput?num=%d?", n);
        outputTexts[n - 1] = childTextOr(entry, L"description");
        const TextDescription numbered = TextDescription().param(573, n);
        XCDriverCounterBank::describe(findVariableByCode(firstOutput + n - 1), outputTexts[n - 1],
                                      numbered.c_str());
        // The pulse command is named after its output.
        XCString pulse(TextDescription().id(34205).text(" - ").c_str());
        // An output without a description lends its numbered name to the command, so the text
        // after the dash is never left out.
        pulse.append(outputTexts[n - 1].isEmpty() ? XCString(numbered.c_str())
                                                  : XCDriverCounterBank::literalText(outputTexts[n - 1]));
        if (XCVSVariable* v = findVariableByCode(firstPulse + n - 1))
            v->setDescriptionText(pulse.data());
    }
}

void XCDriverDevicePulseConcentrator::loadAnalogInputs(const XmlNode* element) {
    for (int n = 1; n <= XCDriverVarsDeviceVISALA::kAnalogs; ++n) {
        const XmlNode* entry = findNumberedNode(element, L"analogInputs/analogInput?num=%d?", n);
        AnalogInputCfg input;
        input.description = childTextOr(entry, L"description");
        input.unit = childTextOr(entry, L"unit");
        const XCWString zero = childTextOr(entry, L"zero");
        const XCWString fullScale = childTextOr(entry, L"fullScale");
        // With neither limit given, the input keeps its initial range. As soon as one is given,
        // both are taken from the configuration.
        if (!zero.isEmpty() || !fullScale.isEmpty()) {
            input.zero = std::wcstod(zero.data(), nullptr);
            input.fullScale = std::wcstod(fullScale.data(), nullptr);
        }
        // Only the exact text "4-20 mA" selects type 1; any other text, or none, means 0-20 mA.
        // saveConfig writes the same two texts.
        input.type = childTextOr(entry, L"type") == XCWString(L"4-20 mA") ? 1 : 0;
        // 4 mA reads as zero and 20 mA as full scale: 0 mA stands a quarter
        // of the span below zero.
        input.scaleZero = input.type == 1 ? input.zero - 0.25 * (input.fullScale - input.zero) : input.zero;
        if (XCVSVariable* v = findVariableByCode(XCDriverVarsDeviceVISALA::kFirstAnalog + n - 1)) {
            XCDriverCounterBank::describe(v, input.description, TextDescription().param(565, n).c_str());
            v->setUnits(getUserUnitCode(input.unit));
        }
        // The set-up mutex is taken inside the driver mutex, here as in the poll. Code that holds
        // the set-up mutex must not ask for the driver mutex, or the two orders could deadlock.
        std::lock_guard<std::mutex> hold(setupMutex);
        analogs[n - 1] = input;
    }
}

int XCDriverDevicePulseConcentrator::saveConfig(XmlNode* element) const {
    if (element == nullptr || XCDriverDevice::saveConfig(element) == 0)
        return 0;
    // The bank writes its own lists; the lists of the model follow. Each of these is removed
    // before it is built again, so saving into an element that is already filled does not double
    // the entries.
    bank.save(element);
    XmlNode* inputs = element->findNode(bank.layout().inputList);
    if (model == SAKAS) {
        element->removeChildren(L"timecounters");
        XmlNode* list = element->addChild(L"timecounters", inputs);
        for (int n = 1; n <= XCDriverVarsDeviceSAKAS::kCounters; ++n) {
            XmlNode* entry = list->addChild(L"timecounter");
            entry->setChildInt(L"num", n);
            entry->setChildText(L"description", timeCounterTexts[n - 1]);
        }
    }
    if (model == VISAL || model == VISALA) {
        element->removeChildren(L"digitalOutputs");
        XmlNode* list = element->addChild(L"digitalOutputs");
        const int outputs =
            model == VISAL ? XCDriverVarsDeviceVISAL::kOutputs : XCDriverVarsDeviceVISALA::kOutputs;
        for (int n = 1; n <= outputs; ++n) {
            XmlNode* entry = list->addChild(L"digitalOutput");
            entry->setChildInt(L"num", n);
            entry->setChildText(L"description", outputTexts[n - 1]);
        }
    }
    if (model == VISALA) {
        element->removeChildren(L"analogInputs");
        XmlNode* list = element->addChild(L"analogInputs");
        wchar_t number[64];
        for (int n = 1; n <= XCDriverVarsDeviceVISALA::kAnalogs; ++n) {
            // Works on a copy, so the set-up mutex is not held while nodes are built.
            const AnalogInputCfg input = analogInput(n);
            XmlNode* entry = list->addChild(L"analogInput");
            entry->setChildInt(L"num", n);
            entry->setChildText(L"description", input.description);
            entry->setChildText(L"unit", input.unit);
            // The zero and full scale are saved as configured. The derived scaleZero is left out,
            // because loadAnalogInputs works it out again from these and the type.
            std::swprintf(number, 64, L"%f", input.zero);
            entry->setChildText(L"zero", number);
            std::swprintf(number, 64, L"%f", input.fullScale);
            entry->setChildText(L"fullScale", number);
            entry->setChildText(L"type", input.type == 1 ? L"4-20 mA" : L"0-20 mA");
        }
    }
    return 1;
}

void XCDriverDevicePulseConcentrator::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    bank.applyUnits(*this, units);
    struct Group {
        const wchar_t* path;
        uint32_t first;
        int count;
    };
    // Collects the formats that the bank does not handle. The SAKAS time counters share the one
    // entry CT1, while each VISALA analog input has an entry of its own, hence a count of 1.
    std::vector<Group> groups;
    if (model == SAKAS)
        groups.push_back({L"unit?name=CT1?", XCDriverVarsDeviceSAKAS::kFirstTimeCounter,
                          XCDriverVarsDeviceSAKAS::kCounters});
    if (model == VISALA) {
        static const wchar_t* const names[] = {L"unit?name=A1?", L"unit?name=A2?", L"unit?name=A3?",
                                               L"unit?name=A4?"};
        for (int n = 0; n < XCDriverVarsDeviceVISALA::kAnalogs; ++n)
            groups.push_back({names[n], XCDriverVarsDeviceVISALA::kFirstAnalog + n, 1});
    }
    for (const Group& g : groups) {
        const XmlNode* unit = units->findNode(g.path);
        if (unit == nullptr)
            continue;
        // A factor or decimals text that is not given is passed on as 500, and a group without a
        // unit entry has been skipped before this.
        const int32_t factor =
            static_cast<int32_t>(std::wcstol(childTextOr(unit, L"factor", L"500").data(), nullptr, 10));
        const int32_t decimals =
            static_cast<int32_t>(std::wcstol(childTextOr(unit, L"decimals", L"500").data(), nullptr, 10));
        for (int n = 0; n < g.count; ++n)
            if (XCVSVariable* v = findVariableByCode(g.first + static_cast<uint32_t>(n)))
                v->setDisplayFormatAlias(factor, decimals);
    }
}

int XCDriverDevicePulseConcentrator::start() {
    XCDriverDevice::start();
    // Flow countdowns start afresh with the driver, so none left from an earlier run carries over.
    bank.resetFlowCountdowns();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// ---------------------------------------------------------------- variables

bool XCDriverDevicePulseConcentrator::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (variable == nullptr)
        return false;
    // The bank gets the first chance to give a scaled value; if it declines, the base answers.
    return bank.scaledValue(*this, variable, out) || XCDriverDevice::getVariableValue(variable, out);
}

bool XCDriverDevicePulseConcentrator::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDevice::getVariableInfoByHandle(handle, out))
        return false;
    int32_t decimals = 0;
    // Handles with anything in their upper 32 bits are left to the base. For the others the lower
    // half is the variable code, and the bank may replace the decimals that the base has set.
    if ((handle >> 32) == 0 && bank.factorDecimals(handleCode(handle), decimals))
        out.decimals = decimals;
    return true;
}

// ----------------------------------------------------------------- identity

struct XCDriverDevicePulseConcentrator::Identity {
    // The read that shows which model answers: function code, first register and number of
    // registers.
    int function;
    int first;
    int count;
    // 0: the register's value must be 15 or more (NOBAX); otherwise the
    // serial number's millions.
    uint32_t serialMillions;
    // The version registers read at identification; -1 none.
    int versionRegister;
};

const XCDriverDevicePulseConcentrator::Identity& XCDriverDevicePulseConcentrator::identity() const {
    // In Model order, as the model is the index. A serial number of 917123456 divided by 1000000
    // gives 917 and so belongs to SAKAS, while 903 belongs to VISAL and 907 to VISALA.
    static const Identity identities[] = {
        {3, 4, 1, 0, -1}, {4, 10000, 2, 917, 1400}, {4, 13571, 2, 903, 13568}, {4, 13571, 2, 907, -1}};
    return identities[model];
}

bool XCDriverDevicePulseConcentrator::identityMet(const XCModBusTransaction& t) const {
    const Identity& id = identity();
    // NOBAX is recognised by the value of one register. The other models compare the millions of a
    // serial number held in two registers, high word first.
    if (id.serialMillions == 0)
        return t.getRegister(id.first) >= 15;
    return pulseConcentratorCount(t, id.first) / 1000000u == id.serialMillions;
}

XCWString XCDriverDevicePulseConcentrator::versionText(const XCModBusTransaction& t, int first, int count) {
    // Bounded by the answer's data, whether or not a zero byte ends it.
    std::string text;
    for (int i = 1; i < 2 * count; ++i) {
        const int byte = t.getDataByte(first + i);
        // A zero or negative byte ends the text, so a short version leaves no trailing characters.
        if (byte <= 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    XCWString wide;
    utf8ToWide(wide, XCString(text.c_str()));
    return wide;
}

// Finds out whether the expected model answers. With presenceOnly an answer is enough and its
// content is not looked at. Otherwise the identity must match, and where the model has a version
// register that read must succeed too, or the identification fails.
bool XCDriverDevicePulseConcentrator::identify(XCDriverConnection* line, bool presenceOnly) {
    const Identity& id = identity();
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, stationNumber, id.first, id.count, id.function, 1))
        return false;
    if (presenceOnly)
        return true;
    if (!identityMet(t)) {
        // Tells a wrong device apart from a silent one, which returns false without setting this
        // status here.
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    if (id.versionRegister >= 0) {
        XCModBusTransaction v;
        if (!readRegistersWithRetry(v, line, stationNumber, id.versionRegister, kPulseVersionRegisters, 4, 1))
            return false;
        // The version text is kept for VISAL alone. It is converted before the set-up mutex is
        // taken, and versionUtf8 reads it under the same mutex.
        if (model == VISAL) {
            XCString utf8;
            wideToUtf8(utf8, versionText(v, id.versionRegister, kPulseVersionRegisters));
            std::lock_guard<std::mutex> hold(setupMutex);
            version = utf8.data();
        }
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

// The check that set-up requests make before they touch the device. It keeps three failures apart:
// a line that is not open, no answer after 3 tries, and an answer from a device of another kind.
int XCDriverDevicePulseConcentrator::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    const Identity& id = identity();
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, stationNumber, id.first, id.count, id.function, 3))
        return REQUEST_NO_ANSWER;
    return identityMet(t) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// -------------------------------------------------------------- line speed

int XCDriverDevicePulseConcentrator::speedIndex(int speedCode) const {
    // Translates a general speed code into the index the model stores. The columns follow the
    // Model order and -1 means not supported: code 12 is index 1 on NOBAX, 0 on SAKAS and VISALA,
    // and not available on VISAL. Unknown codes also give -1.
    struct Row {
        int code;
        int index[4]; // NOBAX, SAKAS, VISAL, VISALA
    };
    static const Row rows[] = {{9, {3, -1, -1, -1}},   {11, {2, -1, -1, -1}}, {12, {1, 0, -1, 0}},
                               {13, {0, 1, 1, 1}},     {14, {-1, 2, 2, 2}},   {15, {-1, 3, -1, -1}},
                               {4097, {-1, 4, -1, -1}}};
    for (const Row& row : rows)
        if (row.code == speedCode)
            return row.index[model];
    return -1;
}

int XCDriverDevicePulseConcentrator::setDeviceBaudRate(XCDriverConnection* line, int newStation,
                                                       int speedCode) {
    // Code 0 keeps the device's speed, so -1 is no error in that case. With any other code it
    // means the model cannot do the speed, and nothing is sent.
    const int target = speedCode == 0 ? -1 : speedIndex(speedCode);
    if (speedCode != 0 && target < 0)
        return 0;
    // NOBAX keeps station and speed together in register 1. On the other models this is the speed
    // register, which follows the station register by one: 512 and 513, or 12288 and 12289.
    const int setupRegister = model == NOBAX ? 1 : model == SAKAS ? 513 : 12289;
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, stationNumber, setupRegister, 1, model == NOBAX ? 3 : 4, 3))
        return 0;
    const int value = t.getRegister(setupRegister);
    // Just the bits that hold the speed are compared: the two lowest on NOBAX, the low byte on
    // SAKAS, the whole register on VISAL and VISALA.
    const int current = model == NOBAX ? (value & 0x03) : model == SAKAS ? (value & 0xFF) : value;
    int speed = target;
    if (speedCode == 0)
        speed = model == NOBAX ? (value & 0x03) : (value & 0xFF);
    // Nothing to change counts as success and spares the device a write.
    if (newStation <= 0 && speed == current)
        return 1;
    const int station = newStation > 0 ? newStation : stationNumber;
    if (model == NOBAX) {
        if (speed > 3)
            speed = 0;
        // The station goes into the high byte, and the low byte holds bit 0x80 and the speed.
        // Station 5 with speed 2 gives 0x0582.
        const uint16_t word = static_cast<uint16_t>(((station & 0xFF) << 8) | 0x80 | speed);
        return writeRegisterWithRetry(line, stationNumber, 1, word, 6, 3) ? 1 : 0;
    }
    // The indexes in the speed table lie within these limits, so the limits matter for a speed
    // read back from the device with code 0. An index out of range is then written as 2.
    if (model == SAKAS && speed > 4)
        speed = 2;
    if (model == VISAL && speed != 1 && speed != 2)
        speed = 2;
    if (model == VISALA && speed > 2)
        speed = 2;
    // Station and speed go out in one write, so the device does not get one without the other.
    // Station 7 with speed 1 is sent as 0, 7, 0, 1.
    const uint8_t bytes[4] = {static_cast<uint8_t>(station >> 8), static_cast<uint8_t>(station),
                              static_cast<uint8_t>(speed >> 8), static_cast<uint8_t>(speed)};
    XCModBusTransaction w;
    return writeRegistersWithRetry(w, line, stationNumber, model == SAKAS ? 512 : 12288, 2, bytes, 16, 3) ? 1
                                                                                                          : 0;
}

// ------------------------------------------------------------------ polling

XCDriverDevice::PollTransactionResult
XCDriverDevicePulseConcentrator::pollTransaction(XCDriverConnection* line) {
    // Forced values go out before the read of this step. The result is not needed here:
    // writePendingValues takes back the pending mark only when everything was written, so what
    // failed is tried again in a later call.
    if (isWritePending())
        writePendingValues(line);
    const std::vector<PulseStepRead>& steps = pulseConcentratorSteps(model);
    // An index outside the list, which can differ in length between models, starts the cycle over
    // without an exchange.
    if (pollStepIndex < 0 || pollStepIndex >= static_cast<int>(steps.size())) {
        pollStepIndex = 0;
        return PollContinue;
    }
    const PulseStepRead& step = steps[static_cast<size_t>(pollStepIndex)];
    XCModBusTransaction t;
    // After a failed read the step index stays where it is, so the same read is repeated and no
    // part of the cycle is left out.
    if (!readRegistersWithRetry(t, line, stationNumber, step.first, step.count, step.function, 1))
        return PollRetry;
    const XCDriverCounterBank::Layout& layout = bank.layout();
    {
        // Taken after the answer has arrived, so other users of the variables do not wait for the
        // line.
        PulseConcentratorLock values(driverMutex);
        switch (step.kind) {
        case PulseStepCounters: {
            // The NOBAX block begins at register 2 with the input bits, but its counts begin at 8.
            // On the other models the counts start the block.
            const int first = model == NOBAX ? 8 : step.first;
            // Each count takes two registers: on NOBAX the counter at n = 3 comes from registers
            // 14 and 15.
            for (int n = 0; n < layout.counters; ++n)
                if (XCVSVariable* v = findVariableByCode(layout.firstCounter + n))
                    v->setValueDoubleAlias(static_cast<double>(pulseConcentratorCount(t, first + 2 * n)));
            if (model == NOBAX) {
                // Here the high word comes first, so register 3 holds the first 16 inputs and
                // register 2 the rest: input 17, at n = 16, is the lowest bit of register 2.
                const uint32_t bits =
                    (static_cast<uint32_t>(t.getRegister(2)) << 16) | static_cast<uint32_t>(t.getRegister(3));
                for (int n = 0; n < layout.inputs; ++n)
                    if (XCVSVariable* v = findVariableByCode(layout.firstInput + n))
                        v->setValueDoubleAlias(((bits >> n) & 1u) != 0 ? 1.0 : 0.0);
            }
            break;
        }
        case PulseStepTimeCounters:
            for (int n = 0; n < XCDriverVarsDeviceSAKAS::kCounters; ++n)
                if (XCVSVariable* v = findVariableByCode(XCDriverVarsDeviceSAKAS::kFirstTimeCounter + n))
                    v->setValueDoubleAlias(
                        static_cast<double>(pulseConcentratorCount(t, step.first + 2 * n)));
            break;
        case PulseStepInputs: {
            // SAKAS: the low word first; VISAL and VISALA: one register.
            uint32_t bits = static_cast<uint32_t>(t.getRegister(step.first));
            // The SAKAS read has two registers, and the second supplies bits 16 and up. A
            // one-register read must skip this, as the next register is not in the answer.
            if (step.count == 2)
                bits |= static_cast<uint32_t>(t.getRegister(step.first + 1)) << 16;
            for (int n = 0; n < layout.inputs; ++n)
                if (XCVSVariable* v = findVariableByCode(layout.firstInput + n))
                    v->setValueDoubleAlias(((bits >> n) & 1u) != 0 ? 1.0 : 0.0);
            break;
        }
        case PulseStepOutputs: {
            const bool visal = model == VISAL;
            const int outputs =
                visal ? XCDriverVarsDeviceVISAL::kOutputs : XCDriverVarsDeviceVISALA::kOutputs;
            const uint32_t first = visal ? uint32_t{XCDriverVarsDeviceVISAL::kFirstOutput}
                                         : uint32_t{XCDriverVarsDeviceVISALA::kFirstOutput};
            const int bits = t.getRegister(step.first);
            for (int n = 0; n < outputs; ++n)
                if (XCVSVariable* v = findVariableByCode(first + n))
                    v->setValueDoubleAlias(((bits >> n) & 1) != 0 ? 1.0 : 0.0);
            break;
        }
        case PulseStepAnalogs:
            // Each input is copied under the set-up mutex while the driver mutex is held, the same
            // order as in loadAnalogInputs.
            for (int n = 0; n < XCDriverVarsDeviceVISALA::kAnalogs; ++n)
                if (XCVSVariable* v = findVariableByCode(XCDriverVarsDeviceVISALA::kFirstAnalog + n))
                    v->setValueDoubleAlias(scaleAnalog(analogInput(n + 1),
                                                       static_cast<unsigned>(t.getRegister(step.first + n))));
            break;
        // The answer is dropped, yet the read is part of the cycle: without an answer to it the
        // cycle does not complete.
        case PulseStepNothing:
            break;
        }
    }
    // New data and the reading time are set after the last step alone, so they stand for a
    // complete round of reads.
    if (++pollStepIndex < static_cast<int>(steps.size()))
        return PollContinue;
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

// ------------------------------------------------------------ forced writes

bool XCDriverDevicePulseConcentrator::writeOneRegister(XCDriverConnection* line, int reg, uint16_t value) {
    // One register, high byte first, written with function 16 and a single try. Repeating is left
    // to the callers.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    XCModBusTransaction t;
    return writeRegistersWithRetry(t, line, stationNumber, reg, 1, bytes, 16, 1);
}

bool XCDriverDevicePulseConcentrator::writeTwoRegisters(XCDriverConnection* line, int reg, uint16_t first,
                                                        uint16_t second) {
    // Sends two registers in the order given. Which half of a 32-bit value comes first is up to
    // the caller: high for counts, low for the SAKAS bit sets.
    const uint8_t bytes[4] = {static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
                              static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)};
    XCModBusTransaction t;
    return writeRegistersWithRetry(t, line, stationNumber, reg, 2, bytes, 16, 1);
}

// Writes a 32-bit count with the high word first, as the poll reads it: 65538 goes out as 1 and 2.
// NOBAX takes it as two single writes with function 6, and the low word is not sent if the high
// one fails. The other models get both words in one write.
bool XCDriverDevicePulseConcentrator::writeCount(XCDriverConnection* line, int firstRegister,
                                                 uint32_t count) {
    const uint16_t high = static_cast<uint16_t>(count >> 16);
    const uint16_t low = static_cast<uint16_t>(count & 0xFFFF);
    if (model == NOBAX)
        return writeRegisterWithRetry(line, stationNumber, firstRegister, high, 6, 1) &&
               writeRegisterWithRetry(line, stationNumber, firstRegister + 1, low, 6, 1);
    return writeTwoRegisters(line, firstRegister, high, low);
}

// Sends the forced values of one block of counters and clears each when it is written. The first
// failed write returns 0 and leaves that preset and those after it forced, so a later call carries
// on from there. `pulses` is false for the time counters, which have no flow.
int XCDriverDevicePulseConcentrator::writeForcedCounters(XCDriverConnection* line, uint32_t firstCode,
                                                         int firstRegister, bool pulses) {
    const XCDriverCounterBank::Layout& layout = bank.layout();
    for (int n = 0; n < layout.counters; ++n) {
        XCVSVariable* counter = findVariableByCode(firstCode + n);
        if (counter == nullptr || !counter->hasForcedValue())
            continue;
        double forced = 0.0;
        counter->getForcedDouble(forced);
        // The condition is put as a negated range so that a value that is not a number is refused
        // too. The refused preset is cleared, or it would be logged again with each call.
        if (!(forced >= 0.0 && forced <= 4294967295.0)) {
            // No count the device can hold: refused, not sent.
            logMessage(LogErr, L"Driver '%ls': counter preset %g refused: out of range", getName().data(),
                       forced);
            counter->clearForcedValue();
            continue;
        }
        // The counter at n starts 2 * n registers after the first, and a fraction is cut off: 12.9
        // is sent as 12.
        if (!writeCount(line, firstRegister + 2 * n, static_cast<uint32_t>(forced)))
            return 0;
        counter->clearForcedValue();
        // The jump to the preset count is no flow.
        if (pulses)
            if (XCVSVariable* flow = findVariableByCode(layout.firstFlow + n))
                flow->invalidateValue();
    }
    return 1;
}

// Handles switched outputs and pulse commands one after the other. A failure of the first does not
// stop the second, and the result is 0 if either failed.
int XCDriverDevicePulseConcentrator::writeForcedOutputs(XCDriverConnection* line) {
    const bool visal = model == VISAL;
    const int outputs = visal ? XCDriverVarsDeviceVISAL::kOutputs : XCDriverVarsDeviceVISALA::kOutputs;
    const uint32_t firstOutput = visal ? uint32_t{XCDriverVarsDeviceVISAL::kFirstOutput}
                                       : uint32_t{XCDriverVarsDeviceVISALA::kFirstOutput};
    const uint32_t firstPulse = visal ? uint32_t{XCDriverVarsDeviceVISAL::kFirstPulse}
                                      : uint32_t{XCDriverVarsDeviceVISALA::kFirstPulse};
    int result = 1;
    bool anyForced = false;
    // Looks for a forced output first, so the read and write of the output register are spared
    // when there is none.
    for (int n = 0; n < outputs; ++n)
        if (XCVSVariable* v = findVariableByCode(firstOutput + n))
            anyForced = anyForced || v->hasForcedValue();
    if (anyForced) {
        XCModBusTransaction t;
        // The present word is read so that outputs without a forced value keep their state. A word
        // of 0101 in binary with DO2 forced on and DO1 forced off becomes 0110. If the read fails
        // the word stays -1, nothing is written and the values remain forced.
        int word = -1;
        if (readRegistersWithRetry(t, line, stationNumber, kPulseOutputsRegister, 1, 4, 1))
            word = t.getRegister(kPulseOutputsRegister);
        if (word >= 0) {
            for (int n = 0; n < outputs; ++n) {
                XCVSVariable* v = findVariableByCode(firstOutput + n);
                if (v == nullptr || !v->hasForcedValue())
                    continue;
                double forced = 0.0;
                v->getForcedDouble(forced);
                word = forced > 0.0 ? (word | (1 << n)) : (word & ~(1 << n));
            }
        }
        if (word >= 0 && writeOneRegister(line, kPulseOutputsRegister, static_cast<uint16_t>(word))) {
            // Cleared only now that the write has succeeded, so a failed write keeps the values
            // for another try.
            for (int n = 0; n < outputs; ++n)
                if (XCVSVariable* v = findVariableByCode(firstOutput + n))
                    v->clearForcedValue();
        } else {
            result = 0;
        }
    }
    // The command word is built from 0, without a read: DO1 and DO3 together give 5. A forced
    // value of 0 or less asks for no pulse, so it is cleared at once and does not stay pending.
    int command = 0;
    for (int n = 0; n < outputs; ++n) {
        XCVSVariable* v = findVariableByCode(firstPulse + n);
        if (v == nullptr || !v->hasForcedValue())
            continue;
        double forced = 0.0;
        v->getForcedDouble(forced);
        if (forced > 0.0)
            command |= 1 << n;
        else
            v->clearForcedValue();
    }
    if (command != 0) {
        if (writeOneRegister(line, kPulseCommandRegister, static_cast<uint16_t>(command))) {
            for (int n = 0; n < outputs; ++n)
                if (XCVSVariable* v = findVariableByCode(firstPulse + n))
                    v->clearForcedValue();
        } else {
            result = 0;
        }
    }
    return result;
}

// Writes what is forced and returns 1 only when all of it went out. The driver mutex is held
// during the exchanges, so the forced values cannot change between being sent and being cleared.
int XCDriverDevicePulseConcentrator::writePendingValues(XCDriverConnection* line) {
    CSyncLock values(&driverMutex);
    if (!values.lock(static_cast<uint32_t>(-1)))
        return 0;
    const XCDriverCounterBank::Layout& layout = bank.layout();
    // These registers must match the ones the poll reads: counts start at 8 on NOBAX, at 128 on
    // SAKAS and at 0 on the others.
    const int counterRegister = model == NOBAX ? 8 : model == SAKAS ? 128 : 0;
    int result = writeForcedCounters(line, layout.firstCounter, counterRegister, true);
    // The parts run one after the other even if an earlier one failed, so one refused write does
    // not hold back the rest.
    if (model == SAKAS &&
        writeForcedCounters(line, XCDriverVarsDeviceSAKAS::kFirstTimeCounter, 178, false) == 0)
        result = 0;
    if ((model == VISAL || model == VISALA) && writeForcedOutputs(line) == 0)
        result = 0;
    // After a failure the mark stays, and it is what makes pollTransaction call this method again.
    if (result == 1)
        setPendingWrites(false);
    return result;
}

// ------------------------------------------------------------------ records

void XCDriverDevicePulseConcentrator::onStoreTick(const XCDateTime& time) {
    // Without a store period nothing is fed or stored.
    if (!storeEnabled || storePeriod().getTotalSeconds() <= 0)
        return;
    {
        // Flows are fed before storeIfDue, so a record written in this tick can have the latest
        // ones. The lock ends with the block and is not held during storing.
        PulseConcentratorLock values(driverMutex);
        bank.feedFlows(*this);
    }
    storeIfDue(time);
}

bool XCDriverDevicePulseConcentrator::createStdFile(const XCWString& path) {
    // Has no name for VISALA, so the test below must come before the list is indexed.
    static const char* const names[] = {"DrvNOBAX", "DrvSAKAS", "DrvVISAL"};
    if (model == VISALA)
        return false;
    return createCounterStdFile(names[model], path);
}

// VISALA keeps TVF files and the other models STD files. Writing, querying and reading make the
// same choice, so a change here must be made there as well.
unsigned XCDriverDevicePulseConcentrator::recordFileKind() const {
    return model == VISALA ? kTvfKind : kStdKind;
}

void XCDriverDevicePulseConcentrator::writeStdRecord(const XCDateTime& time) {
    // The base calls this to store a record whatever the format, so despite the name VISALA writes
    // a TVF record here.
    if (model == VISALA)
        writeTvfRecord(time, typeModelNumber());
    else
        XCDriverDevice::writeStdRecord(time);
}

bool XCDriverDevicePulseConcentrator::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                   const XCDateTime& to) {
    if (model == VISALA)
        return queryHistoryFiles(records, from, to, kTvfKind);
    return XCDriverDevice::queryHistory(records, from, to);
}

bool XCDriverDevicePulseConcentrator::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                      const XCDateTime& to, const wchar_t* path) {
    // One reader at a time, and none while the store tick appends.
    CSyncLock files(&getFileMutex());
    if (!files.lock(static_cast<uint32_t>(-1)) || path == nullptr)
        return false;
    if (model == VISALA)
        return readTvfHistoryFile(records, from, to, path);
    if (!readCounterHistoryFile(bank, records, from, to, path))
        return false;
    // A second pass over the same file adds the time counters to the rows. The first pass decides
    // the result; this one does not change it.
    if (model == SAKAS)
        readCounterHistoryFile(timeBank, records, from, to, path);
    return true;
}

namespace {

// The rows of a VISALA TVF file: the counters' rules as the STD readers
// have them (XCDriverCounterBank), over the fields of the counters, and the
// analog inputs as stored.
class VisalaHistoryVisitor : public XCDriverDevice::TvfRowVisitor {
public:
    // Keeps references to the device, the bank and the list of requested variables, so all three
    // must outlive the visitor.
    VisalaHistoryVisitor(XCDriverDevice& device, const XCDriverCounterBank& bank,
                         const std::vector<HistoryRecordSet::Requested>& requested, double periodSeconds)
        : m_device(device), m_bank(bank), m_requested(requested), m_periodSeconds(periodSeconds) {}

    // Fills one row from the current record and the reading before it. The order matters: take the
    // current readings, find the earlier ones on the first row, fill the cells, and only then let
    // the current readings become the previous ones.
    void visit(HistoryRecordSet::Row& row, XCTvfFile& file, int index) override {
        const XCDriverCounterBank::Layout& layout = m_bank.layout();
        double current[XCDriverVarsDeviceVISALA::kCounters];
        bool present[XCDriverVarsDeviceVISALA::kCounters];
        // A record without a counter's reading (its no-value mark) leaves
        // that counter's reference as it is.
        for (int n = 0; n < layout.counters; ++n)
            present[n] = field(file, layout.firstCounterStoreCode + n,
                               XCDriverVarsDeviceVISALA::kCounterStoreType, current[n]) &&
                         !std::isnan(current[n]);
        // Looking back moves the file to other records. The counts of this record are already in
        // `current`, but the analog fields and the record period are read further down, so the
        // record is loaded again.
        if (!m_started) {
            m_started = true;
            findPrevious(file, index);
            file.readRecord(index);
        }
        for (const HistoryRecordSet::Requested& r : m_requested) {
            const uint32_t code = r.code;
            double value = 0.0;
            // Analog values are not counters: they are copied with their stored value, without
            // factor or difference. The position within the block of codes is also the position
            // within the block of store codes.
            if (code >= XCDriverVarsDeviceVISALA::kFirstAnalog &&
                code < XCDriverVarsDeviceVISALA::kFirstAnalog + XCDriverVarsDeviceVISALA::kAnalogs) {
                XCValue stored;
                const int id = XCDriverVarsDeviceVISALA::kFirstAnalogStoreCode +
                               static_cast<int>(code - XCDriverVarsDeviceVISALA::kFirstAnalog);
                if (file.getRecordField(id, XCDriverVarsDeviceVISALA::kAnalogStoreType, stored))
                    row.setValue(r.cell, stored);
                continue;
            }
            const int n = counterOf(code);
            if (n < 0 || !present[n])
                continue;
            // The reading at the end of the period needs the current record alone, so it is given
            // even when no earlier reading is known.
            if (code == layout.firstCounterEnd + static_cast<uint32_t>(n)) {
                row.setDouble(r.cell, current[n] * m_bank.counter(n + 1).factor);
                continue;
            }
            // The remaining values need the reading before. With readings 100 and 130 and a factor
            // of 0.5, the begin value is 50 and the counter value 15. With flow factor 1, time
            // 3600 and a period of 900 s, the rate is 30 * 3600 / 900 = 120.
            if (!m_hasPrevious[n])
                continue;
            if (code == layout.firstCounterBegin + static_cast<uint32_t>(n))
                row.setDouble(r.cell, m_previous[n] * m_bank.counter(n + 1).factor);
            else if (!XCDriverCounterBank::increase(m_previous[n], current[n], value))
                continue;
            else if (code == layout.firstCounter + static_cast<uint32_t>(n))
                row.setDouble(r.cell, value * m_bank.counter(n + 1).factor);
            else if (periodSeconds(file) > 0)
                row.setDouble(r.cell, value * m_bank.flow(n + 1).factor * m_bank.flow(n + 1).time /
                                          periodSeconds(file));
        }
        // A counter that this record does not hold keeps its older reference, so the next increase
        // spans the gap and no counts are lost.
        for (int n = 0; n < layout.counters; ++n)
            if (present[n]) {
                m_previous[n] = current[n];
                m_hasPrevious[n] = true;
            }
    }

private:
    // A rate is over the record's own period (the store period only for a
    // record without one), never over 0.
    double periodSeconds(const XCTvfFile& file) const {
        const int own = file.recordPeriodSeconds();
        return own > 0 ? static_cast<double>(own) : m_periodSeconds;
    }
    static bool field(const XCTvfFile& file, int id, int type, double& out) {
        // Returns false when the record does not have the field, and `out` is then left untouched.
        // A stored no-value mark passes as a number that is not a number, which visit filters out.
        XCValue value;
        if (!file.getRecordField(id, type, value))
            return false;
        out = value.getDouble();
        return true;
    }
    // The counter input of a counter, reading or flow code; -1 for others.
    int counterOf(uint32_t code) const {
        const XCDriverCounterBank::Layout& layout = m_bank.layout();
        const uint32_t count = static_cast<uint32_t>(layout.counters);
        // Tries the four blocks of codes in turn; they are equally long, so the distance from the
        // start of a block is the counter's place, from 0. The bank numbers its counters from 1,
        // hence the n + 1 in visit.
        for (uint32_t first :
             {layout.firstCounter, layout.firstCounterBegin, layout.firstCounterEnd, layout.firstFlow})
            if (code >= first && code < first + count)
                return static_cast<int>(code - first);
        return -1;
    }
    // The readings before the first record of the walk, by the
    // running-total rule: the last record before it that holds each
    // counter, in this file or an earlier month's.
    void findPrevious(XCTvfFile& file, int index) {
        const XCDriverCounterBank::Layout& layout = m_bank.layout();
        XCDateTime date;
        if (file.readRecord(index))
            file.getRecordDate(date);
        std::vector<XCDriverDevice::TypedField> fields;
        for (int n = 0; n < layout.counters; ++n)
            fields.push_back(
                {layout.firstCounterStoreCode + n, XCDriverVarsDeviceVISALA::kCounterStoreType, false});
        // The answer has one reading per field in the order asked for, so place n belongs to
        // counter n. A counter without an earlier reading comes back as not a number and stays
        // without a reference until visit sees its first value.
        const std::vector<double> before = m_device.tvfReadingsBefore(file, index, date, fields);
        for (int n = 0; n < layout.counters; ++n) {
            m_hasPrevious[n] = !std::isnan(before[static_cast<size_t>(n)]);
            if (m_hasPrevious[n])
                m_previous[n] = before[static_cast<size_t>(n)];
        }
    }

    XCDriverDevice& m_device;
    const XCDriverCounterBank& m_bank;
    const std::vector<HistoryRecordSet::Requested>& m_requested;
    double m_periodSeconds;
    bool m_started = false;
    // The 0 in m_previous means nothing by itself; it is a reading only where m_hasPrevious is
    // true.
    bool m_hasPrevious[XCDriverVarsDeviceVISALA::kCounters] = {false, false};
    double m_previous[XCDriverVarsDeviceVISALA::kCounters] = {0.0, 0.0};
};

} // namespace

bool XCDriverDevicePulseConcentrator::readTvfHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                         const XCDateTime& to, const wchar_t* path) {
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    XCTvfFile file;
    // The file is opened before the request is looked at, so a file that cannot be opened is a
    // failure even if nothing was asked for.
    if (!file.open(XCWString(path), true))
        return false;
    if (requested.empty())
        return true;
    // The visitor refers to `requested` and the bank, and both last until the walk is over. The
    // store period is the fallback for records without a period of their own.
    VisalaHistoryVisitor visitor(*this, bank, requested,
                                 static_cast<double>(storePeriod().getTotalSeconds()));
    return walkTvfHistoryRows(records, file, from, to, 5, visitor);
}

// ----------------------------------------------------------------- requests

int XCDriverDevicePulseConcentrator::deviceRequest(XCDriverConnection* line, int type,
                                                   XCHttpTaskProgress* progress, XmlDocument* document) {
    // The base answers first, and just types 1 and 2 that it does not support go on from here. The
    // identity is checked next, so a set-up is not read from or written to another kind of device.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int verified = verifyIdentity(line);
    if (verified != REQUEST_DONE)
        return verified;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDevicePulseConcentrator::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                               XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    const int station = stationNumber;
    // VISALA repeats the whole sequence up to maxErrors times with one try per read. The other
    // models go through once and try each read 3 times.
    const int attempts = model == VISALA ? (maxErrors > 0 ? maxErrors : 1) : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt builds the document afresh: a retry lists no entry
        // twice.
        document->clear();
        XmlNode* root = document->createRoot(L"deviceCfg");
        XmlNode* information = root->addChild(L"information");
        XmlNode* counters = root->addChild(L"counters");
        pulseConcentratorProgress(progress, 0);
        XCModBusTransaction t;
        if (model == NOBAX) {
            if (!readRegistersWithRetry(t, line, station, 4, 1, 3, 3))
                return REQUEST_NO_ANSWER;
            information->setChildInt(L"version", t.getRegister(4));
            pulseConcentratorProgress(progress, 50);
            XCModBusTransaction c;
            // 48 registers from 8 hold the 24 counts. Entries in a set-up document are numbered
            // from 0, while those in the configuration are numbered from 1.
            if (!readRegistersWithRetry(c, line, station, 8, 48, 3, 3))
                return REQUEST_NO_ANSWER;
            for (int k = 0; k < 24; ++k)
                pulseConcentratorCountEntry(counters, L"counter", k, pulseConcentratorCount(c, 8 + 2 * k));
            pulseConcentratorProgress(progress, 100);
            return REQUEST_DONE;
        }
        if (model == SAKAS) {
            XmlNode* timeCounters = root->addChild(L"timecounters");
            XmlNode* configuration = root->addChild(L"configuration");
            XmlNode* modes = root->addChild(L"timecountersmode");
            XmlNode* states = root->addChild(L"timecountersstate");
            const double step = 100.0 / 9.0;
            if (!readRegistersWithRetry(t, line, station, 1400, kPulseVersionRegisters, 4, 3))
                return REQUEST_NO_ANSWER;
            information->setChildText(L"version", versionText(t, 1400, kPulseVersionRegisters));
            pulseConcentratorProgress(progress, step);
            struct Block {
                XmlNode* list;
                const wchar_t* name;
                int first;
            };
            // Both blocks have the same shape, 25 counts in 50 registers, so one loop reads the
            // counters from 128 and the time counters from 178.
            const Block blocks[] = {{counters, L"counter", 128}, {timeCounters, L"timecounter", 178}};
            int done = 1;
            for (const Block& b : blocks) {
                XCModBusTransaction c;
                if (!readRegistersWithRetry(c, line, station, b.first, 50, 4, 3))
                    return REQUEST_NO_ANSWER;
                for (int k = 0; k < 25; ++k)
                    pulseConcentratorCountEntry(b.list, b.name, k,
                                                pulseConcentratorCount(c, b.first + 2 * k));
                pulseConcentratorProgress(progress, step * ++done);
            }
            const struct {
                const wchar_t* name;
                int reg;
            } words[] = {{L"mintimeperpulse", 240}, {L"timebase", 245}};
            // The entries carry the "changed" mark like the counts, and writeSakasSetup writes the
            // register back only when the mark is T.
            for (const auto& w : words) {
                XCModBusTransaction c;
                if (!readRegistersWithRetry(c, line, station, w.reg, 1, 4, 3))
                    return REQUEST_NO_ANSWER;
                XmlNode* entry = configuration->addChild(w.name);
                entry->setChildInt(L"value", c.getRegister(w.reg));
                entry->setChildText(L"changed", L"F");
                pulseConcentratorProgress(progress, step * ++done);
            }
            const struct {
                XmlNode* list;
                const wchar_t* name;
                int reg;
            } bitSets[] = {{states, L"timecounterstate", 241}, {modes, L"timecountermode", 246}};
            for (const auto& b : bitSets) {
                XCModBusTransaction c;
                if (!readRegistersWithRetry(c, line, station, b.reg, 2, 4, 3))
                    return REQUEST_NO_ANSWER;
                // The low word comes first here, unlike in the counts. The state of time counter
                // 20 is therefore bit 4 of register 242.
                const uint32_t bits = static_cast<uint32_t>(c.getRegister(b.reg)) |
                                      (static_cast<uint32_t>(c.getRegister(b.reg + 1)) << 16);
                for (int k = 0; k < 25; ++k)
                    pulseConcentratorEntry(b.list, b.name, k, ((bits >> k) & 1u) ? L"1" : L"0", true);
                pulseConcentratorProgress(progress, step * ++done);
            }
            pulseConcentratorProgress(progress, 100);
            return REQUEST_DONE;
        }
        // VISAL, VISALA. Progress in thirds: version, counters, timers.
        XmlNode* timers = root->addChild(L"timers");
        const int tries = model == VISAL ? 3 : 1;
        if (!readRegistersWithRetry(t, line, station, 13568, kPulseVersionRegisters, 4, tries)) {
            if (model == VISAL)
                return REQUEST_NO_ANSWER;
            continue;
        }
        information->setChildText(L"version", versionText(t, 13568, kPulseVersionRegisters));
        pulseConcentratorProgress(progress, 100.0 / 3.0);
        const int counterCount = model == VISAL ? 4 : 2;
        XCModBusTransaction c;
        // Both models read 8 registers. VISAL takes four counts from them and VISALA the first
        // two.
        if (!readRegistersWithRetry(c, line, station, 0, 8, 4, tries)) {
            if (model == VISAL)
                return REQUEST_NO_ANSWER;
            continue;
        }
        for (int k = 0; k < counterCount; ++k)
            pulseConcentratorCountEntry(counters, L"counter", k, pulseConcentratorCount(c, 2 * k));
        pulseConcentratorProgress(progress, 200.0 / 3.0);
        XCModBusTransaction r;
        if (!readRegistersWithRetry(r, line, station, kPulseTimersRegister, 2, 4, tries)) {
            if (model == VISAL)
                return REQUEST_NO_ANSWER;
            continue;
        }
        // One entry per timer, zero or not, so that num is the timer's
        // number and a written-back document keeps every timer in place.
        const int timerCount = model == VISAL ? 4 : 2;
        for (int k = 0; k < timerCount; ++k) {
            // Two timers share a register, the even one in the low byte. A word of 0x0A05 means 5
            // for timer 0 and 10 for timer 1; timer 3 is the high byte of register 9473.
            const int word = r.getRegister(kPulseTimersRegister + k / 2);
            const int byte = (k % 2) == 0 ? (word & 0xFF) : (word >> 8);
            wchar_t text[16];
            std::swprintf(text, 16, L"%d", byte);
            pulseConcentratorEntry(timers, L"timer", k, text, false);
        }
        pulseConcentratorProgress(progress, 100);
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

// Writes counters and timers for all models but SAKAS, which has its own method. A faulty value
// anywhere in these entries ends the request with REQUEST_BAD_DOCUMENT before the device is
// touched.
int XCDriverDevicePulseConcentrator::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    if (model == SAKAS)
        return writeSakasSetup(line, progress, root);
    // Every changed count is checked before anything is written.
    const int counterCount = bank.layout().counters;
    // Filled in rising counter order, and the write loop depends on that order.
    std::vector<std::pair<int, uint32_t>> presets;
    for (int k = 0; k < counterCount; ++k) {
        uint32_t count = 0;
        bool bad = false;
        if (pulseConcentratorChangedCount(root, L"counters/counter?num=%d?", k, count, bad)) {
            if (bad)
                return REQUEST_BAD_DOCUMENT;
            presets.push_back({k, count});
        }
    }
    // Timers: the document's, or the device's own where the document has
    // none.
    const int timerCount = model == VISAL ? 4 : model == VISALA ? 2 : 0;
    // The -1 marks a timer that the document does not give, which is filled from the device later.
    int timers[4] = {-1, -1, -1, -1};
    bool missing = false;
    for (int k = 0; k < timerCount; ++k) {
        wchar_t path[48];
        std::swprintf(path, 48, L"timers/timer?num=%d?", k);
        const XmlNode* entry = root->findNode(path);
        if (entry == nullptr) {
            missing = true;
            continue;
        }
        // A timer has one byte, so 0 to 255 is allowed. An entry without a value reads as -1 and
        // makes the document bad, while an absent entry does not.
        const int value = entry->getChildInt(L"value", -1);
        if (value < 0 || value > 255)
            return REQUEST_BAD_DOCUMENT;
        timers[k] = value;
    }
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        pulseConcentratorProgress(progress, 0);
        bool passed = true;
        // Starts again with each attempt, so a repeat writes the presets from the first one on.
        size_t next = 0;
        const int counterRegister = model == NOBAX ? 8 : 0;
        for (int k = 0; k < counterCount && passed; ++k) {
            // Walks the presets in step with the counters: `next` moves on only past a written
            // preset, so counters without one are passed over.
            if (next < presets.size() && presets[next].first == k) {
                if (!writeCount(line, counterRegister + 2 * k, presets[next].second)) {
                    passed = false;
                    break;
                }
                ++next;
                // The jump to the preset count is no flow.
                PulseConcentratorLock values(driverMutex);
                if (XCVSVariable* flow = findVariableByCode(bank.layout().firstFlow + k))
                    flow->invalidateValue();
            }
            pulseConcentratorProgress(progress, (k + 1) * 100.0 / counterCount);
        }
        if (passed && timerCount > 0) {
            // A fresh copy per attempt: values read from the device go into the copy, and `timers`
            // keeps the -1 marks for the next attempt.
            int now[4] = {timers[0], timers[1], timers[2], timers[3]};
            // Timers are written two to a register, so a value must be known for each of them. The
            // device is read only if the document leaves one out.
            if (missing) {
                XCModBusTransaction r;
                if (!readRegistersWithRetry(r, line, stationNumber, kPulseTimersRegister, 2, 4, 1)) {
                    passed = false;
                } else {
                    for (int k = 0; k < timerCount; ++k)
                        if (now[k] < 0) {
                            const int word = r.getRegister(kPulseTimersRegister + k / 2);
                            now[k] = (k % 2) == 0 ? (word & 0xFF) : (word >> 8);
                        }
                }
            }
            if (passed) {
                if (model == VISAL) {
                    // The high byte goes first and holds the odd timer, so timer 1 precedes timer
                    // 0. Timers 5, 10, 0 and 20 are sent as 10, 5, 20, 0.
                    const uint8_t bytes[4] = {static_cast<uint8_t>(now[1]), static_cast<uint8_t>(now[0]),
                                              static_cast<uint8_t>(now[3]), static_cast<uint8_t>(now[2])};
                    XCModBusTransaction w;
                    passed = writeRegistersWithRetry(w, line, stationNumber, kPulseTimersRegister, 2, bytes,
                                                     16, 1);
                } else {
                    // VISALA has two timers and so one register: 5 for timer 0 and 10 for timer 1
                    // give 0x0A05.
                    passed = writeOneRegister(line, kPulseTimersRegister,
                                              static_cast<uint16_t>((now[1] << 8) | now[0]));
                }
            }
        }
        if (passed)
            return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

// Writes the SAKAS set-up in the order counts, single words, bit sets. Counts are checked before
// the first write. Values go out when their entry is marked as changed; the two bit sets are
// written back in any case.
int XCDriverDevicePulseConcentrator::writeSakasSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                     const XmlNode* root) {
    // A count to write and the first of its two registers.
    struct Preset {
        int reg;
        uint32_t count;
    };
    std::vector<Preset> presets;
    const struct {
        const wchar_t* format;
        int first;
    } kinds[] = {{L"counters/counter?num=%d?", 128}, {L"timecounters/timecounter?num=%d?", 178}};
    for (const auto& kind : kinds)
        for (int k = 0; k < 25; ++k) {
            uint32_t count = 0;
            bool bad = false;
            if (pulseConcentratorChangedCount(root, kind.format, k, count, bad)) {
                if (bad)
                    return REQUEST_BAD_DOCUMENT;
                presets.push_back({kind.first + 2 * k, count});
            }
        }
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    const double step = 100.0 / 175.0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        pulseConcentratorProgress(progress, 0);
        int steps = 0;
        bool passed = true;
        for (int k = 0; k < 50 && passed; ++k) {
            // Runs through both blocks with one index: k = 30 is place 5 in the second block, so
            // its register is 178 + 2 * 5 = 188.
            const int reg = (k < 25 ? 128 : 178) + 2 * (k % 25);
            for (const Preset& p : presets)
                if (p.reg == reg && !writeCount(line, reg, p.count))
                    passed = false;
            pulseConcentratorProgress(progress, ++steps * step);
        }
        // A failed count starts the next attempt, which sends the counts again from the beginning.
        if (!passed)
            continue;
        // From here on the attempts no longer apply: a failed exchange ends the request at once,
        // and success returns at the end of this round.
        const struct {
            const wchar_t* path;
            int reg;
        } words[] = {{L"configuration/mintimeperpulse", 240}, {L"configuration/timebase", 245}};
        for (const auto& w : words) {
            const XmlNode* entry = root->findNode(w.path);
            if (entry != nullptr && entry->childTextEquals(L"changed", L"T")) {
                const int value = entry->getChildInt(L"value", 0);
                if (!writeOneRegister(line, w.reg, static_cast<uint16_t>(value)))
                    return REQUEST_NO_ANSWER;
            }
            pulseConcentratorProgress(progress, ++steps * step);
        }
        const struct {
            const wchar_t* format;
            int reg;
        } bitSets[] = {{L"timecountersmode/timecountermode?num=%d?", 246},
                       {L"timecountersstate/timecounterstate?num=%d?", 241}};
        for (const auto& b : bitSets) {
            // The present bits are read first so that time counters without a changed entry keep
            // theirs. Without this a document with one changed entry would reset the others.
            XCModBusTransaction r;
            if (!readRegistersWithRetry(r, line, stationNumber, b.reg, 2, 4, 3))
                return REQUEST_NO_ANSWER;
            uint32_t bits = static_cast<uint32_t>(r.getRegister(b.reg)) |
                            (static_cast<uint32_t>(r.getRegister(b.reg + 1)) << 16);
            for (int k = 0; k < 25; ++k) {
                wchar_t path[96];
                std::swprintf(path, 96, b.format, k);
                const XmlNode* entry = root->findNode(path);
                if (entry == nullptr || !entry->childTextEquals(L"changed", L"T"))
                    continue;
                // The value 1 sets the bit and any other text clears it. For k = 20 that is bit 4
                // of the second register.
                if (entry->childTextEquals(L"value", L"1"))
                    bits |= 1u << k;
                else
                    bits &= ~(1u << k);
            }
            // The low word goes first, as it was read; writeCount would send the halves the other
            // way round.
            if (!writeTwoRegisters(line, b.reg, static_cast<uint16_t>(bits & 0xFFFF),
                                   static_cast<uint16_t>(bits >> 16)))
                return REQUEST_NO_ANSWER;
            steps += 25;
            pulseConcentratorProgress(progress, steps * step);
        }
        pulseConcentratorProgress(progress, 100);
        return REQUEST_DONE;
    }
    // Reached when the counts failed in every attempt.
    return REQUEST_NO_ANSWER;
}
