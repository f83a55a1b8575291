#include "drivers/compact/XCDriverDeviceJANON.h"

#include <cstdio>

#include "drivers/compact/XCDriverVarsDeviceJANON.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

uint32_t janonCode(int family, int kind, int phase, int generated = 0, int tariff = 0, int index = 0) {
    return packStructuredCode(kind, phase, tariff, 0, generated, 0, index, family);
}

// The identity pair: 61450 high word, 61451 low word.
const AnalyserIdentity kJanonIdentity = {61450, XCDriverDeviceJANON::kModuleCode,
                                         XCDriverDeviceJANON::kModuleCode, 0, 0};

// The reset commands and their coils.
const struct {
    const wchar_t* name;
    int coil;
} kJanonResetCoils[] = {{L"RSTENERGY", 2121}, {L"RSTMAXDEMAND", 2110}, {L"RSTTIME", 2100},
                        {L"RSTMAXMIN", 2103}, {L"RSTEVQ", 11100},      {L"RSTMAXDEMANDMAX", 2111},
                        {L"RSTTOTAL", 2120}};
// The coils of the counter resets RESET_COUNTER_1 to RESET_COUNTER_8.
const int kJanonCounterResetCoils[8] = {50960, 50961, 50962, 50963, 51960, 51961, 51962, 51963};

std::vector<AnalyserOutputCoil> janonOutputsMake() {
    std::vector<AnalyserOutputCoil> rows;
    for (int n = 1; n <= 10; ++n)
        rows.push_back({janonCode(42, 0, 0, 0, 0, n), XCDriverDeviceJANON::kOutputCoils[n - 1]});
    return rows;
}

// The CO2 ratios (family 33: consumed from 10100, generated from 10118)
// and the cost ratios (32: from 10200 and 10218) of tariffs 1 to 4, as
// floats.
std::vector<AnalyserForcedRegister> janonRatiosMake() {
    std::vector<AnalyserForcedRegister> rows;
    for (int family : {33, 32}) {
        const int base = family == 33 ? 10100 : 10200;
        for (int generated = 0; generated <= 1; ++generated)
            for (int tariff = 1; tariff <= 4; ++tariff)
                rows.push_back({janonCode(family, 0, 0, generated, tariff),
                                base + 18 * generated + 2 * (tariff - 1), 1.0, 2, true});
    }
    return rows;
}

// The accumulated values read back as period increases, with their begin
// and end readings (the reading field, bits 16-17, 1 and 2): the energies,
// times, costs and CO2 per phase, sign and tariff, and the counters.
std::vector<AnalyserCounterRow> janonCounterRowsMake() {
    std::vector<AnalyserCounterRow> rows;
    for (int family : {20, 21, 22, 23, 24, 29, 30, 31})
        for (int phase = 0; phase <= 4; ++phase)
            for (int generated = 0; generated <= 1; ++generated)
                for (int tariff = 0; tariff <= 4; ++tariff) {
                    const uint32_t counter = janonCode(family, 0, phase, generated, tariff);
                    rows.push_back({counter, counter | (1u << 16), counter | (2u << 16)});
                }
    for (int n = 1; n <= 8; ++n) {
        const uint32_t counter = janonCode(43, 0, 0, 0, 0, n);
        rows.push_back({counter, counter | (1u << 16), counter | (2u << 16)});
    }
    return rows;
}

// Whether a code's family and index fall in a slot's group.
bool janonInGroup(uint32_t code, std::initializer_list<int> families, int first, int last) {
    if (!isStructuredCode(code))
        return false;
    const int family = variableCodeFamily(code);
    const int index = static_cast<int>((code >> 9) & 0x7Fu);
    for (int f : families)
        if (f == family)
            return index >= first && index <= last;
    return false;
}

void janonSetForceable(XCVSVariable* variable, bool forceable) {
    uint64_t bits = 0;
    variable->getFlags(bits);
    XCVSFlagSet flags(bits);
    flags.set(kFlagForceable, forceable);
    variable->setFlags(flags);
}

} // namespace

XCDriverDeviceJANON::XCDriverDeviceJANON(const DriverConfigRecord& description, int32_t moduleCode,
                                         int station)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceJANON(description), moduleCode),
      MaximumDemandWindow(1), slotModules{0, 0} {
    for (const DriverConfigModbusBlock& block : description.modbusBlocks) {
        const int function = block.readFunction();
        if (function < 1 || function > 4) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "JANON description: a block at register %d reads with function %d",
                          static_cast<int>(block.firstRegister), function);
            throw Domain::CoreExceptionNS::CoreException(3, text);
        }
        blockSteps.push_back({function, block.firstRegister, block.registerCount, 0, false});
    }
    configRecord = description;
    stationNumber = station;
}

XCDriverDeviceJANON::~XCDriverDeviceJANON() {}

XCDriver* XCDriverDeviceJANON::create(int) {
    return createModule(0, 0);
}

XCDriverRSLineModule* XCDriverDeviceJANON::createModule(int station, int32_t code) {
    try {
        return new XCDriverDeviceJANON(loadDriverConfigFromJson(XCWString(L"JANON"), false), code, station);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"JANON driver not created: %s",
                   e.getMessage() ? e.getMessage() : "description not loaded");
        return nullptr;
    }
}

int XCDriverDeviceJANON::start() {
    XCDriverDeviceAnalyser::start();
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceJANON::identity() const {
    return kJanonIdentity;
}

bool XCDriverDeviceJANON::readPair(XCDriverConnection* line, int first, int function, uint32_t& value) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, 2, function, 1))
        return false;
    value = analyserU32(t, first);
    return true;
}

int XCDriverDeviceJANON::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 61450, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    return analyserU32(t, 61450) == static_cast<uint32_t>(kModuleCode) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceJANON::identify(XCDriverConnection* line, bool presenceOnly) {
    const int check = verifyIdentity(line);
    if (check == REQUEST_OTHER_DEVICE)
        setStatus(STATUS_OTHER_MODEL);
    if (check != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 10061, 1, 3, 1))
        return false;
    const int fixed = t.getRegister(10061) != 0 ? 1 : 0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        setFixedWindow(fixed);
    }
    // The measurement quadrants: read as the device expects, not kept.
    if (!readRegistersWithRetry(t, line, stationNumber, 10018, 1, 3, 1))
        return false;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
            if (it->second && isStructuredCode(it->first) && variableCodeFamily(it->first) != 42)
                it->second->setEnabled(true);
    }
    int32_t modules[2] = {0, 0};
    if (getModuleCode() == 0) {
        uint32_t code = 0;
        if (!readPair(line, 13804, 4, code))
            return false;
        modules[1] = static_cast<int32_t>(code);
        setUpSlot(2, modules[1]);
        if (!readPair(line, 13802, 4, code))
            return false;
        modules[0] = static_cast<int32_t>(code);
        setUpSlot(1, modules[0]);
    } else {
        setUpSlot(2, 0);
        setUpSlot(1, 0);
    }
    slotModules[0] = modules[0];
    slotModules[1] = modules[1];
    return true;
}

void XCDriverDeviceJANON::setUpSlot(int slot, int32_t module) {
    const bool empty = module == 0;
    const bool analog = module == 556;
    const bool thermal = module == 557;
    const bool relays = module == 558 || module == 559;
    const bool dropAlarms = empty;
    const bool dropAnalog = empty || thermal || relays;
    const bool dropDigital = empty || analog;
    const bool dropForcing = empty || thermal;
    const bool dropCounters = empty || analog;
    const int in0 = 4 * slot - 3, in1 = 4 * slot;
    const int out0 = 4 * slot - 1, out1 = 4 * slot + 2;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* v = it->second;
        const uint32_t code = it->first;
        if (!v)
            continue;
        if ((dropAlarms && janonInGroup(code, {80}, out0, out1)) ||
            (dropAnalog && janonInGroup(code, {44, 46}, in0, in1)) ||
            (dropDigital &&
             (janonInGroup(code, {41, 82}, in0, in1) || janonInGroup(code, {42, 81}, out0, out1))) ||
            (dropCounters && janonInGroup(code, {43}, in0, in1)))
            v->setEnabled(false);
        if (dropCounters && !isStructuredCode(code) && code >= static_cast<uint32_t>(4 * slot + 2) &&
            code <= static_cast<uint32_t>(4 * slot + 5))
            v->setEnabled(false);
        if (dropForcing && janonInGroup(code, {42}, out0, out1))
            janonSetForceable(v, false);
    }
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceJANON::readSteps(int& count) const {
    count = static_cast<int>(blockSteps.size());
    return blockSteps.data();
}

XCDriverDevice::PollTransactionResult XCDriverDeviceJANON::pollTransaction(XCDriverConnection* line) {
    // A description without blocks has nothing to read: each cycle fails.
    if (blockSteps.empty())
        return PollFailed;
    return XCDriverDeviceAnalyser::pollTransaction(line);
}

void XCDriverDeviceJANON::decodeStep(int step, const XCModBusTransaction& answer) {
    configRecord.modbusBlocks[static_cast<size_t>(step)].storeVariableValues(answer, this, *variables);
}

bool XCDriverDeviceJANON::sendPendingCommands(XCDriverConnection* line) {
    static const AnalyserRecordResets resets = {kResetCoilMaxMin, kResetCoilDemand};
    return sendRecordResets(line, resets);
}

int XCDriverDeviceJANON::completedCycleStatus() {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return STATUS_OK;
    for (int n = 1; n <= 10; ++n) {
        XCVSVariable* output = findVariableByCode(janonCode(42, 0, 0, 0, 0, n));
        XCVSVariable* mode = findVariableByCode(janonCode(81, 0, 0, 0, 0, n));
        if (!output || !mode || !mode->getEnabled() || mode->getValueStatus() == 0)
            continue;
        double value = 0.0;
        mode->getValueDouble(value);
        janonSetForceable(output, value == 0.0);
    }
    return STATUS_OK;
}

// ------------------------------------------------------------ forced writes

int XCDriverDeviceJANON::writeForcedValues(XCDriverConnection* line) {
    static const std::vector<AnalyserOutputCoil> outputs = janonOutputsMake();
    static const std::vector<AnalyserForcedRegister> ratios = janonRatiosMake();
    std::vector<AnalyserCommandCoil> commands;
    for (const auto& r : kJanonResetCoils) {
        XCVSVariable* v = findVariable(r.name);
        if (v && isStructuredCode(v->getCode()) && variableCodeFamily(v->getCode()) == 52)
            commands.push_back({v->getCode(), r.coil});
    }
    for (int n = 0; n < XCDriverVarsDeviceJANON::kCounterResets; ++n)
        commands.push_back({XCDriverVarsDeviceJANON::kCodeFirstCounterReset + static_cast<uint32_t>(n),
                            kJanonCounterResetCoils[n]});
    return writeForcedRows(line, outputs.data(), outputs.size(), ratios.data(), ratios.size(),
                           commands.data(), commands.size())
               ? 0
               : -1;
}

int XCDriverDeviceJANON::writePendingValues(XCDriverConnection* line) {
    // writeForcedRows clears the pending-writes flag once every write was
    // taken.
    return writeForcedValues(line) == 0 ? 1 : 0;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceJANON::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    analyserCompactHeaderItems(items);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (int n = 1; n <= 34; ++n) {
        XCVSVariable* counter = findVariableByCode(janonCode(43, 0, 0, 0, 0, n));
        if (!counter || !counter->getEnabled())
            continue;
        const XCVSStoreInfo* store = counter->getStoreInfo();
        const XCVSValueInfo* info = counter->getValueInfoConst();
        if (!store || store->getStoreCode() < 0 || !info)
            continue;
        items.push_back({1, n <= 24 ? 393 + n : 4050 + n, static_cast<double>(info->getUnitsFactor())});
    }
}

void XCDriverDeviceJANON::beforeStoreTime() {
    if (isFixedWindow() != 1)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // The reactive demand (family 39) is no window value: its variables keep
    // what the poll reads.
    for (int family = 34; family <= 38; ++family)
        for (int phase = 1; phase <= 4; ++phase)
            for (int tariff = 1; tariff <= 4; ++tariff) {
                const double window = getMaximum(janonCode(family, 0, phase, 0, tariff));
                for (int kind = 1; kind <= 2; ++kind)
                    if (XCVSVariable* v = findVariableByCode(janonCode(family, kind, phase, 0, tariff)))
                        v->setValueDouble(window);
            }
}

bool XCDriverDeviceJANON::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    if (!isStructuredCode(code))
        return false;
    const int family = variableCodeFamily(code);
    if (family >= 34 && family <= 38) {
        value = getMaximum(code & ~(3u << 29));
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceJANON::afterStoredPeriod() {
    const bool sliding = isFixedWindow() == 0;
    askRecordResets(sliding);
    if (sliding) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            getMaxima().clear();
    }
}

const AnalyserHistoryTable* XCDriverDeviceJANON::historyTable() const {
    // The spectra ARMVp and ARMAp gather the stored orders 2-40 of their
    // phase; the fundamental is not part of them.
    static const double limit = XCDriverVarsDeviceJANON::kCounterLimit;
    static const AnalyserHistoryTable table = {
        0,
        {},
        janonCounterRowsMake(),
        {{janonCode(18, 0, 1), janonCode(16, 0, 1, 0, 0, 1), 40, 1u << 26, 1u << 9, 1u << 26},
         {janonCode(19, 0, 1), janonCode(17, 0, 1, 0, 0, 1), 40, 1u << 26, 1u << 9, 1u << 26}},
        limit,
        {{limit, 1.0}},
    };
    return &table;
}

uint32_t XCDriverDeviceJANON::mapVariableCode(uint32_t code) const {
    uint32_t mapped = 0;
    return analyserCompactRecordCode(code, mapped) ? mapped : XCDriverDeviceAnalyser::mapVariableCode(code);
}

void XCDriverDeviceJANON::applyUnits(const XmlNode* units) {
    std::map<int, int> factors, decimals;
    parseUnitFamilies(factors, decimals, analyserCompactUnitFamilies(), units);
    applyUnitFamilies(factors, decimals);
}

// ------------------------------------------------------------------- speed

bool XCDriverDeviceJANON::isBaudRateSupported(int speedCode) const {
    if (getModuleCode() != 0)
        return speedCode == 4098;
    return (speedCode >= 12 && speedCode <= 15) || speedCode == 4097 || speedCode == 4098;
}

int XCDriverDeviceJANON::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (speedCode != 0 && !isBaudRateSupported(speedCode))
        return 0;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 10041, 3, 3, 3))
        return 0;
    const uint32_t current = analyserU32(t, 10042);
    const uint32_t speed = speedCode != 0 ? static_cast<uint32_t>(speedCode) : current;
    if (newStation <= 0 && speed == current)
        return 1;
    const int station = newStation > 0 ? newStation : stationNumber;
    const uint8_t data[8] = {0,
                             static_cast<uint8_t>(station),
                             static_cast<uint8_t>(speed >> 24),
                             static_cast<uint8_t>(speed >> 16),
                             static_cast<uint8_t>(speed >> 8),
                             static_cast<uint8_t>(speed),
                             0,
                             0};
    XCModBusTransaction w(40, 0);
    return writeRegistersWithRetry(w, line, stationNumber, 10041, 4, data, 16, 3) ? 1 : 0;
}
