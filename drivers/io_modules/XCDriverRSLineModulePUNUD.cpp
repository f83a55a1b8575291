#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"

#include <cstdio>

#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

using Domain::CoreExceptionNS::CoreException;

namespace {

const int kPunudChannels = 4;
const int kStatusOk = 6;

// Register of the n-th channel's value of the groups of the map.
int punudCounterRegister(int n) {
    return 22996 + 4 * n;
}
int punudInputModeRegister(int n) {
    return 20388 + 12 * n;
}
int punudPulseFactorRegister(int n) {
    return 20002 + 20 * (n - 1);
}
int punudPulsePeriodRegister(int n) {
    return 20006 + 20 * (n - 1);
}

bool punudChangedT(const XmlNode* node) {
    XCWString changed;
    node->getAttribute(changed, L"changed", L"");
    return changed == XCWString(L"T");
}

// The entry's channel when it is one of the module's four, else 0.
int punudChannel(const XmlNode* entry) {
    const int n = entry->getChildInt(L"num", 0);
    return n >= 1 && n <= kPunudChannels ? n : 0;
}

void punudBigEndian(uint8_t* out, const uint32_t* words, int count) {
    for (int i = 0; i < count; ++i) {
        out[2 * i] = static_cast<uint8_t>((words[i] >> 8) & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
}

} // namespace

XCDriverRSLineModulePUNUD::XCDriverRSLineModulePUNUD(int station, int32_t code)
    : XCDriverRSLineModule(new XCDriverVarsRSLineModulePUNUD(), code), inputModesPending(true),
      defaultHighPeriod(10),
      defaultLowPeriod(10), pulseCounterFactor{1, 1, 1, 1}, pulseHighPeriod{0, 0, 0, 0}, pulseLowPeriod{
                                                                                             0, 0, 0, 0} {
    counterMaximum = 1e12;
    counterWrapRatio = RunningTotalRollover::kFraction;
    stationNumber = station;
    if (isAnalogVariant()) {
        userAnalogInputs.assign(kPunudChannels, XCWString(L""));
        userAnalogOutputsVoltage.assign(kPunudChannels, XCWString(L""));
        userAnalogOutputsAmpers.assign(kPunudChannels, XCWString(L""));
    } else {
        userCounters.assign(kPunudChannels, std::make_pair(XCWString(L""), XCWString(L"")));
        userDigitalInputs.assign(kPunudChannels, XCWString(L""));
        userDigitalOutputs.assign(kPunudChannels, XCWString(L""));
    }
}

XCDriverRSLineModulePUNUD::~XCDriverRSLineModulePUNUD() = default;

// ---------------------------------------------------------- configuration

void XCDriverRSLineModulePUNUD::setOutputMode(int n, int mode) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"output mode"))
        return;
    if (XCVSVariable* variable = findModuleVariable(kFamilyOutputMode, n))
        variable->setValueDouble(mode);
}

int XCDriverRSLineModulePUNUD::loadConfig(const XmlNode* entry) {
    if (entry == nullptr || !XCDriverDevice::loadConfig(entry))
        return 0;
    if (isAnalogVariant()) {
        loadUserAnalogInputs(entry, userAnalogInputs);
        loadUserAnalogOutputsVoltage(entry, userAnalogOutputsVoltage);
        loadUserAnalogOutputsAmpers(entry, userAnalogOutputsAmpers);
        return 1;
    }
    loadUserCounters(entry, userCounters);
    loadUserDigitalInputs(entry, userDigitalInputs);
    loadUserDigitalOutputs(entry, userDigitalOutputs);
    if (moduleCode != 557)
        return 1;
    const XmlNode* outputs = entry->findNode(L"userDigitalOutputs");
    if (outputs == nullptr) {
        for (int n = 1; n <= kPunudChannels; ++n) {
            setOutputMode(n, 1);
            pulseCounterFactor[n - 1] = 1;
            pulseHighPeriod[n - 1] = 0;
            pulseLowPeriod[n - 1] = 0;
        }
        return 1;
    }
    for (auto it = outputs->childrenBegin(); it != outputs->childrenEnd(); ++it) {
        const int n = punudChannel(*it);
        if (n == 0)
            continue;
        setOutputMode(n, (*it)->getChildInt(L"pulse_MODE", 1));
        pulseCounterFactor[n - 1] = (*it)->getChildInt(L"pulse_CNT_FACTOR", 0);
        pulseHighPeriod[n - 1] = (*it)->getChildInt(L"pulse_HIGH_PERIOD", 0);
        pulseLowPeriod[n - 1] = (*it)->getChildInt(L"pulse_LOW_PERIOD", 0);
    }
    return 1;
}

void XCDriverRSLineModulePUNUD::saveAnalogUserNames(XmlNode* element) const {
    saveUserAnalogInputs(userAnalogInputs, element);
    saveUserAnalogOutputsVoltage(userAnalogOutputsVoltage, element);
    saveUserAnalogOutputsAmpers(userAnalogOutputsAmpers, element);
}

void XCDriverRSLineModulePUNUD::saveDigitalUserNames(XmlNode* element) const {
    saveUserCounters(userCounters, element);
    saveUserDigitalInputs(userDigitalInputs, element);
    saveUserDigitalOutputs(userDigitalOutputs, element);
    if (moduleCode != 557)
        return;
    XmlNode* outputs = element->findNode(L"userDigitalOutputs");
    if (outputs == nullptr)
        return;
    for (auto it = outputs->childrenBegin(); it != outputs->childrenEnd(); ++it) {
        const int n = punudChannel(*it);
        if (n == 0)
            continue;
        double mode = 0;
        if (const XCVSVariable* variable = findModuleVariable(kFamilyOutputMode, n))
            variable->getValueDouble(mode);
        char text[64];
        std::snprintf(text, sizeof text, "%f", mode);
        (*it)->setChildTextUtf8(L"pulse_MODE", text);
        (*it)->setChildInt(L"pulse_CNT_FACTOR", pulseCounterFactor[n - 1]);
        (*it)->setChildInt(L"pulse_HIGH_PERIOD", pulseHighPeriod[n - 1]);
        (*it)->setChildInt(L"pulse_LOW_PERIOD", pulseLowPeriod[n - 1]);
    }
}

int XCDriverRSLineModulePUNUD::saveConfig(XmlNode* element) const {
    if (!XCDriverRSLineModule::saveConfig(element))
        return 0;
    if (isAnalogVariant())
        saveAnalogUserNames(element);
    else
        saveDigitalUserNames(element);
    return 1;
}

int XCDriverRSLineModulePUNUD::start() {
    startModule();
    // The output modes come from the configuration, never from the module:
    // what was loaded stands as read.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"start"))
        return 1;
    for (int n = 1;; ++n) {
        XCVSVariable* variable = findModuleVariable(kFamilyOutputMode, n);
        if (variable == nullptr)
            break;
        double mode = 0;
        variable->getValueDouble(mode);
        variable->setValueDouble(mode);
    }
    return 1;
}

// --------------------------------------------------------- identification

bool XCDriverRSLineModulePUNUD::identify(XCDriverConnection* line, bool presenceOnly) {
    if (!confirmModuleCode(line))
        return false;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"identify"))
            return false;
        auto disable = [&](int32_t family, int32_t analogKind) {
            for (int n = 1;; ++n) {
                XCVSVariable* variable = findModuleVariable(family, n, 0, analogKind);
                if (variable == nullptr)
                    break;
                variable->disable();
            }
        };
        if (isAnalogVariant()) {
            disable(kFamilyDigitalInput, 0);
            disable(kFamilyInputMode, 0);
            disable(kFamilyDigitalOutput, 0);
            disable(kFamilyCounter, 0);
            disable(kFamilyPulseOutput, 0);
        } else {
            disable(kFamilyAnalogInput, 1);
            disable(kFamilyAnalogOutputVoltage, 1);
            disable(kFamilyAnalogOutputCurrent, 1);
        }
        if (moduleCode != 557)
            for (uint32_t code = 0; code < 4; ++code)
                if (XCVSVariable* variable = findVariableByCode(code))
                    variable->disable();
    }
    if (moduleCode == 558 || moduleCode == 559) {
        for (int n = 1; n <= kPunudChannels; ++n) {
            const uint32_t words[2] = {static_cast<uint32_t>(defaultHighPeriod),
                                       static_cast<uint32_t>(defaultLowPeriod)};
            uint8_t data[4];
            punudBigEndian(data, words, 2);
            XCModBusTransaction t(40, 0);
            if (!writeRegistersWithRetry(t, line, stationNumber, punudPulsePeriodRegister(n), 2, data, 16, 1))
                return false;
        }
    }
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// ---------------------------------------------------------------- polling

int XCDriverRSLineModulePUNUD::readDigitalInputModes(XCDriverConnection* line) {
    for (int n = 1;; ++n) {
        XCVSVariable* variable = findModuleVariable(kFamilyInputMode, n);
        if (variable == nullptr)
            return kStatusOk;
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, punudInputModeRegister(n), 1, 3, 1))
            return t.getStatus();
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"input modes"))
            variable->setValueDouble(t.getRegister(punudInputModeRegister(n)) != 0 ? 1.0 : 0.0);
    }
}

bool XCDriverRSLineModulePUNUD::readDigitalInputModesOnce(XCDriverConnection* line, int& status) {
    status = kStatusOk;
    if (!inputModesPending)
        return true;
    XCVSVariable* guard = findModuleVariable(kFamilyDigitalInput, 1);
    if (guard == nullptr)
        throw CoreException(0);
    if (!guard->isEnabled())
        return true;
    status = readDigitalInputModes(line);
    if (status != kStatusOk)
        return false;
    inputModesPending = false;
    return true;
}

int XCDriverRSLineModulePUNUD::readStep(XCDriverConnection* line, int index) {
    static const struct {
        int32_t family;
        int32_t analogKind;
        int function;
        int first;
        int count;
    } kSteps[] = {
        {kFamilyDigitalInput, 0, 2, 0, 4},
        {kFamilyDigitalOutput, 0, 1, 2000, 4},
        {kFamilyCounter, 0, 3, 23000, 16},
        {kFamilyAnalogInput, 1, 4, 5040, 8},
        {kFamilyAnalogOutputVoltage, 1, 3, 15000, 4},
        {kFamilyAnalogOutputCurrent, 1, 3, 15020, 4},
    };
    const auto& step = kSteps[index];
    XCVSVariable* guard = findModuleVariable(step.family, 1, 0, step.analogKind);
    if (guard == nullptr)
        throw CoreException(0);
    if (!guard->isEnabled())
        return kStatusOk;
    XCModBusTransaction t(40, 0);
    const bool bits = step.function <= 2;
    const bool read =
        bits ? readBitsWithRetry(t, line, stationNumber, step.first, step.count, step.function, 1)
             : readRegistersWithRetry(t, line, stationNumber, step.first, step.count, step.function, 1);
    if (!read) {
        if (step.family == kFamilyDigitalOutput) {
            const XCWString name = getName();
            logMessage(LogEmerg, L"Device '%ls' didn't update DO variable values (modbus error)!",
                       name.data());
        }
        return t.getStatus() == kStatusOk ? 0 : t.getStatus();
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"poll"))
        return kStatusOk;
    for (int n = 1;; ++n) {
        XCVSVariable* variable = findModuleVariable(step.family, n, 0, step.analogKind);
        if (variable == nullptr)
            break;
        double value = 0;
        switch (index) {
        case 0:
            value = t.getBit(n - 1) ? 1.0 : 0.0;
            break;
        case 1:
            value = t.getBit(1999 + n) ? 1.0 : 0.0;
            break;
        case 2: {
            uint64_t count = 0;
            for (int r = 0; r < 4; ++r)
                count = (count << 16) |
                        static_cast<uint64_t>(t.getRegister(punudCounterRegister(n) + r) & 0xFFFF);
            value = static_cast<double>(count);
            break;
        }
        case 3: {
            const int first = 5038 + 2 * n;
            const uint32_t raw = (static_cast<uint32_t>(t.getRegister(first)) << 16) |
                                 static_cast<uint32_t>(t.getRegister(first + 1) & 0xFFFF);
            value = raw * 1e-6;
            break;
        }
        case 4:
            value = static_cast<double>(t.getRegister(14999 + n) & 0xFFFF);
            break;
        default:
            value = static_cast<double>(t.getRegister(15019 + n) & 0xFFFF);
            break;
        }
        variable->setValueDouble(value);
    }
    return kStatusOk;
}

int XCDriverRSLineModulePUNUD::pollStep(XCDriverConnection* line) {
    const int preamble = pollPreamble(line);
    if (preamble != 0)
        return preamble;
    int status = kStatusOk;
    if (!readDigitalInputModesOnce(line, status)) {
        failOnceWork();
        return status;
    }
    beginPollRead(line);
    if (pollStepIndex < 0 || pollStepIndex > 5) {
        pollStepIndex = 0;
        return 1;
    }
    if (readStep(line, pollStepIndex) != kStatusOk) {
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    if (++pollStepIndex <= 5)
        return 1;
    pollStepIndex = 0;
    return finishModuleCycle();
}

bool XCDriverRSLineModulePUNUD::writeForcedValues(XCDriverConnection* line) {
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"forced values"))
            return false;
    }
    bool all = true;
    auto each = [&](int32_t family, int32_t analogKind, bool coil, int base, int registers) {
        for (int n = 1;; ++n) {
            XCVSVariable* variable = findModuleVariable(family, n, 0, analogKind);
            if (variable == nullptr)
                break;
            if (!variable->isEnabled())
                continue;
            const bool written = coil ? writeModbusCoil(line, variable, base + n)
                                      : writeModbusRegisterValue(line, variable, base + n, registers, 1.0);
            if (!written)
                all = false;
        }
    };
    for (int n = 1;; ++n) {
        XCVSVariable* counter = findModuleVariable(kFamilyCounter, n);
        if (counter == nullptr)
            break;
        if (counter->isEnabled() && !writeModbusRegisterValue(line, counter, punudCounterRegister(n), 4, 1.0))
            all = false;
    }
    for (int n = 1;; ++n) {
        XCVSVariable* mode = findModuleVariable(kFamilyInputMode, n);
        if (mode == nullptr)
            break;
        if (mode->isEnabled() && !writeModbusRegisterValue(line, mode, punudInputModeRegister(n), 1, 1.0))
            all = false;
    }
    for (uint32_t code = 0; code < 4; ++code) {
        XCVSVariable* value = findVariableByCode(code);
        if (value != nullptr && value->isEnabled() &&
            !writeModbusRegisterValue(line, value, 20 + 4 * static_cast<int>(code), 4, 1.0))
            all = false;
    }
    each(kFamilyDigitalOutput, 0, true, 1999, 0);
    each(kFamilyPulseOutput, 0, true, 2039, 0);
    each(kFamilyAnalogOutputVoltage, 1, false, 14999, 1);
    each(kFamilyAnalogOutputCurrent, 1, false, 15019, 1);
    return all;
}

int XCDriverRSLineModulePUNUD::writePendingValues(XCDriverConnection* line) {
    if (!writeForcedValues(line))
        return 0;
    setPendingWrites(false);
    return 1;
}

// ---------------------------------------------------------------- set-up

int XCDriverRSLineModulePUNUD::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    const int begun = beginSetupRequest(line, type, progress, document);
    if (begun != -1)
        return begun;
    return type == 1 ? readSetup(line, document) : writeSetup(line, document);
}

int XCDriverRSLineModulePUNUD::readSetup(XCDriverConnection* line, XmlDocument* document) {
    XmlNode* entry = writeSetupHead(line, document);
    if (entry == nullptr)
        return REQUEST_NO_ANSWER;
    auto readRegisters = [&](XCModBusTransaction& t, int first, int count) {
        return readRegistersWithRetry(t, line, stationNumber, first, count, 3, 3);
    };
    if (moduleCode == 556) {
        XmlNode* outputs = entry->addChild(L"analogOutputs");
        for (int n = 1; n <= kPunudChannels; ++n) {
            XmlNode* output = outputs->addChild(L"analogOutput");
            output->setChildInt(L"num", n);
            XCModBusTransaction voltage(40, 0);
            if (!readRegisters(voltage, 14999 + n, 1))
                return REQUEST_NO_ANSWER;
            output->addChild(L"voltage")->setChildInt(L"miliVolts", voltage.getRegister(14999 + n) & 0xFFFF);
            XCModBusTransaction current(40, 0);
            if (!readRegisters(current, 15019 + n, 1))
                return REQUEST_NO_ANSWER;
            output->addChild(L"current")
                ->setChildInt(L"microAmpers", current.getRegister(15019 + n) & 0xFFFF);
        }
    }
    if (moduleCode == 557) {
        XmlNode* outputs = entry->addChild(L"digitalOutputs");
        for (int n = 1; n <= kPunudChannels; ++n) {
            XmlNode* output = outputs->addChild(L"do");
            output->setChildInt(L"num", n);
            double mode = 0;
            if (const XCVSVariable* variable = findModuleVariable(kFamilyOutputMode, n))
                variable->getValueDouble(mode);
            char text[64];
            std::snprintf(text, sizeof text, "%f", mode);
            output->setChildTextUtf8(L"mode", text);
            XCModBusTransaction factor(40, 0);
            if (!readRegisters(factor, punudPulseFactorRegister(n), 2))
                return REQUEST_NO_ANSWER;
            const uint32_t value =
                (static_cast<uint32_t>(factor.getRegister(punudPulseFactorRegister(n))) << 16) |
                static_cast<uint32_t>(factor.getRegister(punudPulseFactorRegister(n) + 1) & 0xFFFF);
            output->setChildUnsigned(L"cntFactor", value);
            XCModBusTransaction periods(40, 0);
            if (!readRegisters(periods, punudPulsePeriodRegister(n), 2))
                return REQUEST_NO_ANSWER;
            output->setChildInt(L"highPeriod", periods.getRegister(punudPulsePeriodRegister(n)));
            output->setChildInt(L"lowhPeriod", periods.getRegister(punudPulsePeriodRegister(n) + 1));
        }
    }
    if (moduleCode != 556) {
        XmlNode* inputs = entry->addChild(L"digitalInputs");
        for (int n = 1; n <= kPunudChannels; ++n) {
            XmlNode* input = inputs->addChild(L"di");
            input->setChildInt(L"num", n);
            XCModBusTransaction mode(40, 0);
            if (!readRegisters(mode, punudInputModeRegister(n), 1))
                return REQUEST_NO_ANSWER;
            input->setChildInt(L"mode", mode.getRegister(punudInputModeRegister(n)));
        }
    }
    if (isAnalogVariant())
        saveAnalogUserNames(entry);
    else {
        saveUserCounters(userCounters, entry);
        saveUserDigitalInputs(userDigitalInputs, entry);
        saveUserDigitalOutputs(userDigitalOutputs, entry);
    }
    return REQUEST_DONE;
}

bool XCDriverRSLineModulePUNUD::writeSetupAttempt(XCDriverConnection* line, const XmlNode* entry) {
    auto write = [&](int first, const uint32_t* words, int count) {
        uint8_t data[8];
        punudBigEndian(data, words, count);
        XCModBusTransaction t(40, 0);
        return writeRegistersWithRetry(t, line, stationNumber, first, count, data, 16, 1);
    };
    if (const XmlNode* outputs = findChild(L"digitalOutputs", entry)) {
        for (auto it = outputs->childrenBegin(); it != outputs->childrenEnd(); ++it) {
            const int n = punudChannel(*it);
            if (!punudChangedT(*it) || n == 0)
                continue;
            const int requested = (*it)->getChildInt(L"mode", 0);
            setOutputMode(n, requested);
            double mode = requested;
            if (const XCVSVariable* variable = findModuleVariable(kFamilyOutputMode, n))
                variable->getValueDouble(mode);
            if (mode == 0) {
                pulseCounterFactor[n - 1] = 1;
                pulseHighPeriod[n - 1] = 10;
                pulseLowPeriod[n - 1] = 10;
            } else {
                const int factor = (*it)->getChildInt(L"cntFactor", 1);
                pulseCounterFactor[n - 1] = factor < 1 ? 1 : factor;
                pulseHighPeriod[n - 1] = (*it)->getChildInt(L"highPeriod", 0);
                pulseLowPeriod[n - 1] = (*it)->getChildInt(L"lowhPeriod", 0);
            }
            const uint32_t factor = static_cast<uint32_t>(pulseCounterFactor[n - 1]);
            const uint32_t factorWords[2] = {factor >> 16, factor & 0xFFFF};
            const uint32_t periods[2] = {static_cast<uint32_t>(pulseHighPeriod[n - 1]),
                                         static_cast<uint32_t>(pulseLowPeriod[n - 1])};
            if (!write(punudPulseFactorRegister(n), factorWords, 2) ||
                !write(punudPulsePeriodRegister(n), periods, 2))
                return false;
        }
    }
    if (const XmlNode* inputs = findChild(L"digitalInputs", entry)) {
        for (auto it = inputs->childrenBegin(); it != inputs->childrenEnd(); ++it) {
            const int n = punudChannel(*it);
            if (!punudChangedT(*it) || n == 0)
                continue;
            const int mode = (*it)->getChildInt(L"mode", 0);
            const uint32_t word = static_cast<uint32_t>(mode);
            if (!write(punudInputModeRegister(n), &word, 1))
                return false;
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"input mode"))
                continue;
            if (XCVSVariable* variable = findModuleVariable(kFamilyInputMode, n))
                variable->setValueDouble(mode);
        }
    }
    if (const XmlNode* outputs = findChild(L"analogOutputs", entry)) {
        for (auto it = outputs->childrenBegin(); it != outputs->childrenEnd(); ++it) {
            const int n = punudChannel(*it);
            if (n == 0)
                continue;
            const XmlNode* voltage = (*it)->findNode(L"voltage");
            if (voltage != nullptr && punudChangedT(voltage)) {
                const uint32_t word = static_cast<uint32_t>(voltage->getChildInt(L"miliVolts", 0));
                if (!write(14999 + n, &word, 1))
                    return false;
            }
            const XmlNode* current = (*it)->findNode(L"current");
            if (current != nullptr && punudChangedT(current)) {
                const uint32_t word = static_cast<uint32_t>(current->getChildInt(L"microAmpers", 0));
                if (!write(15019 + n, &word, 1))
                    return false;
            }
        }
    }
    return true;
}

int XCDriverRSLineModulePUNUD::writeSetup(XCDriverConnection* line, XmlDocument* document) {
    const XmlNode* modules = setupModules(document);
    if (modules == nullptr)
        return REQUEST_NO_ANSWER;
    const XmlNode* entry = loadModuleEntry(modules);
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    bool done = false;
    for (int attempt = 0; attempt < attempts && !done; ++attempt)
        done = writeSetupAttempt(line, entry);
    if (!done)
        return REQUEST_NO_ANSWER;
    auto changed = [&](const wchar_t* group) {
        const XmlNode* node = findChild(group, entry);
        return node != nullptr && punudChangedT(node);
    };
    if (isAnalogVariant()) {
        if (changed(L"userAnalogInputs"))
            loadUserAnalogInputs(entry, userAnalogInputs);
        if (changed(L"userAnalogOutputsVoltage"))
            loadUserAnalogOutputsVoltage(entry, userAnalogOutputsVoltage);
        if (changed(L"userAnalogOutputsAmpers"))
            loadUserAnalogOutputsAmpers(entry, userAnalogOutputsAmpers);
    } else {
        if (changed(L"userCounters"))
            loadUserCounters(entry, userCounters);
        if (changed(L"userDigitalInputs"))
            loadUserDigitalInputs(entry, userDigitalInputs);
        if (changed(L"userDigitalOutputs"))
            loadUserDigitalOutputs(entry, userDigitalOutputs);
    }
    markChanged();
    return REQUEST_DONE;
}

XCDriverRSLineModule* createRSLineModulePUNUD(int station, int32_t code) {
    return new XCDriverRSLineModulePUNUD(station, code);
}
