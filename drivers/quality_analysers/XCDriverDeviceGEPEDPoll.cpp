// The GEPED serial driver on the analyser's bus: passwords, identity and
// identification, speed and station, units, and the poll step.
#include <cstdio>
#include <string>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/quality_analysers/GepedBusCommands.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/quality_analysers/XCGEPEDSetupFile.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Talks to the analyser through the GepedBus commands. identify() obtains the passwords that the
// later exchanges carry, reads the model and its options, switches the variable table to match and
// takes the record periods from the set-up file. pollTransaction() is the repeated step: it stores
// one answer in the variables, keeps the clock and gives the downloads their turn. The table and
// the option flags are shared with other threads, so they change under the driver mutex, which
// identify() releases before it uses the line again.
typedef XCDriverVarsDeviceGEPED GepedSerialVars;

// Model codes of byte 3 of "TAR": RUMIN 1, 2, 3, 4 and 6, VEVI 0 and 5.
bool gepedSerialIsRumin(int code) {
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 6;
}

// Codes above 6 match neither variant. Of the rest, those that are not RUMIN belong to variant 1,
// so 5 is accepted by VEVI only.
bool gepedSerialModelMatches(int code, int variant) {
    if (code > 6)
        return false;
    return gepedSerialIsRumin(code) ? variant == 0 : variant == 1;
}

// Both ends are included, and codes the table does not hold are passed over, so a range may have
// gaps.
void gepedSerialSwitch(XCDriverVars& table, uint32_t first, uint32_t last, bool on) {
    for (uint32_t code = first; code <= last; ++code)
        if (XCVSVariable* v = table.getVariable(code))
            on ? v->enable() : v->disable();
}

void gepedSerialSwitchNamed(XCDriverVars& table, const wchar_t* const* names, int count, bool on) {
    for (int i = 0; i < count; ++i)
        if (XCVSVariable* v = table.findVariableByName(names[i]))
            on ? v->enable() : v->disable();
}

// The per-phase stems of the current side, switched with the model.
const wchar_t* const kGepedSerialCurrentStems[] = {L"AI",  L"API",  L"NAPI", L"CPI",  L"NCPI",
                                                   L"IPI", L"NIPI", L"PFI",  L"NPFI", L"DAI"};

void gepedSerialSwitchStems(XCDriverVars& table, const wchar_t* const* stems, int count, bool on) {
    for (int i = 0; i < count; ++i)
        for (int p = 1; p <= 3; ++p) {
            // Stem and phase form the name: AI and 2 give AI2. The longest stem has four letters,
            // so 16 characters leave ample room for digit and terminator.
            wchar_t name[16];
            std::swprintf(name, 16, L"%ls%d", stems[i], p);
            if (XCVSVariable* v = table.findVariableByName(name))
                on ? v->enable() : v->disable();
        }
}

} // namespace

bool XCDriverDeviceGEPED::readPasswords(XCDriverConnection* line) {
    return GepedBus::readPasswords(line, stationNumber, readPassword, writePassword);
}

bool XCDriverDeviceGEPED::isOwnModel(int modelCode) const {
    return gepedSerialModelMatches(modelCode, variant);
}

bool XCDriverDeviceGEPED::setDeviceClock(XCDriverConnection* line, const XCDateTime& time) {
    return GepedBus::setClock(line, stationNumber, writePassword, time);
}

int XCDriverDeviceGEPED::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    // The passwords are fetched only while identification is outstanding; otherwise the stored
    // ones are used.
    if (needsIdentification() && !readPasswords(line))
        return REQUEST_NO_ANSWER;
    GepedBus::TarBytes tar;
    if (!GepedBus::readTar(line, stationNumber, readPassword, 4, 4, tar))
        return REQUEST_NO_ANSWER;
    // A wrong model is only reported to the caller here, while identify() also sets the status.
    return gepedSerialModelMatches(tar.byte[3], variant) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceGEPED::identify(XCDriverConnection* line, bool presenceOnly) {
    // Has to come first, because the TAR request carries the read password.
    if (!readPasswords(line))
        return false;
    // An analyser that gave its passwords is present; the model is not checked and the table stays
    // untouched.
    if (presenceOnly)
        return true;
    GepedBus::TarBytes tar;
    if (!GepedBus::readTar(line, stationNumber, readPassword, 1, 4, tar))
        return false;
    const int model = tar.byte[3];
    if (!gepedSerialModelMatches(model, variant)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    const bool rumin = variant == 0;
    // The model's flags and the table change under the driver mutex: views
    // and requests read them from other threads. No bus exchange runs here.
    CSyncLock modelLock(&driverMutex);
    if (!lockOrReport(modelLock, L"variable"))
        return false;
    // STP is off for both variants. That keeps its download turn idle and makes the test further
    // down disable the threshold variables.
    downloads[STP].available = false;
    // In bytes 1 and 2 a set bit grants an option, in byte 0 it takes one away. Byte 2 = 0x30
    // gives the WAT file, current unbalance and VNom690; byte 0 = 0x08 removes the waveforms but
    // leaves voltage unbalance.
    downloads[WAT].available = (tar.byte[2] & 0x20) != 0;
    hasMultiFlicker = (tar.byte[2] & 0x08) != 0;
    hasDigitalInputs = (tar.byte[1] & 0x04) != 0;
    hasVNom690 = (tar.byte[2] & 0x10) != 0;
    hasWaveForm = (tar.byte[0] & 0x08) == 0;
    hasVoltageUnbalance = (tar.byte[0] & 0x04) == 0;
    hasCurrentUnbalance = (tar.byte[2] & 0x20) != 0;
    const bool flickerDerived = (tar.byte[1] & 0x01) != 0;
    maxArmonic = GepedBus::maxArmonicOf(tar);

    XCDriverVars& table = *getVariables();
    gepedSerialSwitch(table, GepedSerialVars::kCodeFOV1, GepedSerialVars::kCodeFOV1 + 5, hasWaveForm);
    gepedSerialSwitch(table, 97, 98, hasVoltageUnbalance);
    gepedSerialSwitch(table, 99, 100, hasCurrentUnbalance);
    gepedSerialSwitch(table, 74, 78, flickerDerived);
    // The model's channels.
    XCVSVariable* vni = table.getVariable(GepedSerialVars::kCodeVNI);
    XCVSVariable* ani = table.getVariable(GepedSerialVars::kCodeANI);
    // The neutral voltage exists on every RUMIN model but 6 and, for VEVI, on model 5 only; the
    // neutral current is never enabled for VEVI.
    const bool neutralVoltage = rumin ? model != 6 : model == 5;
    const bool neutralCurrent = rumin && model != 6;
    if (vni)
        neutralVoltage ? vni->enable() : vni->disable();
    if (ani)
        neutralCurrent ? ani->enable() : ani->disable();
    gepedSerialSwitchStems(table, kGepedSerialCurrentStems, 10, rumin);
    gepedSerialSwitch(table, 51, 52, rumin);
    gepedSerialSwitch(table, GepedSerialVars::kCodeAE, GepedSerialVars::kCodeNIEE, rumin);
    // Must follow the option switches above, which may have enabled these current-side codes.
    // hasCurrentUnbalance is cleared because it shares its bit with the WAT file, and the set-up
    // capabilities below are filled from it.
    if (!rumin) {
        gepedSerialSwitch(table, 76, 78, false);
        gepedSerialSwitch(table, 99, 100, false);
        gepedSerialSwitch(table, GepedSerialVars::kCodeFOV1 + 3, GepedSerialVars::kCodeFOV1 + 5, false);
        hasCurrentUnbalance = false;
    }
    // Harmonics by order.
    for (int h = 1; h <= 50; ++h) {
        // Each order takes three codes, one per phase. Order 5 has voltages 113 to 115 and
        // currents 263 to 265; its daily codes, which start at order 2, are 410 to 412 and 557 to
        // 559. A maxArmonic of 0 disables them all.
        const uint32_t voltage = 101 + 3 * (h - 1);
        gepedSerialSwitch(table, voltage, voltage + 2, h <= maxArmonic);
        gepedSerialSwitch(table, voltage + 150, voltage + 152, h <= maxArmonic && rumin);
        if (h >= 2) {
            const uint32_t daily = 401 + 3 * (h - 2);
            gepedSerialSwitch(table, daily, daily + 2, h <= maxArmonic);
            gepedSerialSwitch(table, daily + 147, daily + 149, h <= maxArmonic);
        }
    }
    static const wchar_t* const kSummaries[] = {L"ARMV1",    L"ARMV2",    L"ARMV3",
                                                L"ARMMXCV1", L"ARMMXCV2", L"ARMMXCV3",
                                                L"ARMMXPV1", L"ARMMXPV2", L"ARMMXPV3"};
    static const wchar_t* const kCurrentSummaries[] = {L"ARMA1", L"ARMA2", L"ARMA3"};
    gepedSerialSwitchNamed(table, kSummaries, 9, maxArmonic != 0);
    gepedSerialSwitchNamed(table, kCurrentSummaries, 3, maxArmonic != 0 && rumin);
    if (!downloads[STP].available)
        gepedSerialSwitch(table, GepedSerialVars::kCodeHZMINT, GepedSerialVars::kCodeLastThreshold, false);
    // Released before the next exchange, so that other threads do not wait for the serial line.
    modelLock.unlock();

    // Time mode and clock.
    const bool deviceInUtc = (tar.byte[1] & 0x10) != 0;
    // With the zone at UTC, a clock that cannot be kept in UTC ends the identification. In any
    // other zone an analyser in UTC mode is sent WUT0, and identification goes on whatever it
    // answers.
    if (olsonZone == XCWString(L"UTC")) {
        if (!GepedBus::keepUtcClock(line, stationNumber, readPassword, writePassword, deviceInUtc))
            return false;
    } else if (deviceInUtc) {
        XCZelBusTransaction t;
        GepedBus::exchange(line, t, stationNumber, writePassword, "WUT0", -1, true);
    }

    // The set-up file.
    XCGEPEDSetupFile setup(false, getWorkPath());
    setup.setPauses(transferPauseMs, 500);
    setup.setWorkerAnswerTimes(transferAnswerMs, transferStartMs);
    if (setup.readFromDevice(stationNumber, readPassword, line)) {
        {
            // Held for this block only, because writeToDevice() below uses the line; the mutex is
            // taken again after it.
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"variable"))
                return false;
            setSavePeriod(XCTimeSpan(0, 0, 0, static_cast<int32_t>(setup.getStorePeriod()), 0, 0));
            // One of the two sets of voltages is enabled and the other disabled; selector 0
            // chooses the pairs.
            const bool phaseVoltages = setup.getVoltageSelector() != 0;
            static const wchar_t* const kPhase[] = {L"VI1", L"VI2", L"VI3"};
            static const wchar_t* const kPairs[] = {L"VI12", L"VI23", L"VI31"};
            gepedSerialSwitchNamed(table, kPhase, 3, phaseVoltages);
            gepedSerialSwitchNamed(table, kPairs, 3, !phaseVoltages);
        }
        XCGEPEDSetupFile::Capabilities caps;
        caps.voltageOnly = !rumin;
        caps.maxArmonic = maxArmonic;
        caps.voltageUnbalance = hasVoltageUnbalance;
        caps.currentUnbalance = hasCurrentUnbalance;
        caps.waveForm = hasWaveForm;
        caps.multiFlicker = hasMultiFlicker;
        caps.watFile = downloads[WAT].available;
        caps.neutralVoltage = neutralVoltage;
        caps.neutralCurrent = neutralCurrent;
        // Only a set-up without the standard marks is rebuilt, and it is written back only if the
        // rebuild succeeds. The checksums come after the rebuild, since the record list has
        // changed, and before the write.
        if (!setup.hasStandardMarks() && setup.rebuildRecordList(caps)) {
            setup.updateChecksums();
            setup.writeToDevice(stationNumber, readPassword, writePassword, line);
        }
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // Without either option no input is enabled, whatever the set-up file says. A larger count
        // is cut to the 20 inputs the loop covers.
        int inputs = (hasMultiFlicker || hasDigitalInputs) ? setup.getDigitalInputCount() : 0;
        if (inputs > 20)
            inputs = 20;
        for (int k = 0; k < 20; ++k) {
            gepedSerialSwitch(table, GepedSerialVars::kCodeDI1 + k, GepedSerialVars::kCodeDI1 + k,
                              k < inputs);
            // Each input has three further codes that need the multi-flicker option as well: k = 2
            // takes 783 to 785.
            gepedSerialSwitch(table, 777 + 3 * k, 779 + 3 * k, k < inputs && hasMultiFlicker);
        }
        downloads[STD].recordPeriod = setup.getStorePeriod();
        // A period word of 0 gives no EVQ period: the previous one stays.
        if (const unsigned evq = setup.getEvqPeriodWord())
            downloads[EVQ].recordPeriod = 1.0 / (0.1 * evq);
        if (downloads[WAT].available)
            downloads[WAT].recordPeriod = setup.getWatPeriodWord();
    } else if (setup.getResult() == 68) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    } else if (setup.getResult() != 2) {
        // Result 2 is let through: identification then completes without set-up data, and the
        // record periods, the choice of voltages and the input switches stay as they were.
        return false;
    }

    // Two selection flags depend on the model: 7 needs harmonics and 8 needs waveforms.
    XCVSFlagSet flags;
    for (int bit : {2, 4, 5, 6, 9, 10, 11, 12})
        flags.set(bit);
    if (maxArmonic > 0)
        flags.set(7);
    if (hasWaveForm)
        flags.set(8);
    setSelectionFlags(flags);
    return true;
}

int XCDriverDeviceGEPED::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // Speed code 0 keeps the present speed and is accepted on any kind of connection; a speed
    // change needs an RS connection and code 13 or 14.
    if (speedCode != 0 &&
        (dynamic_cast<XCDriverConnectionRS*>(line) == nullptr || (speedCode != 13 && speedCode != 14)))
        return 0;
    XCZelBusTransaction t;
    if (!GepedBus::exchange(line, t, stationNumber, readPassword, "RRS", 19, false, 3))
        return 0;
    // The fifth character stays 0 and ends the text. The speed stands at positions 8 to 11 of the
    // answer, and an answer that ends earlier is refused.
    char current[5] = {0};
    for (int i = 0; i < 4; ++i) {
        if (8 + i >= GepedBus::textEnd(t))
            return 0;
        current[i] = static_cast<char>(t.frame()[8 + i]);
    }
    std::string target(speedCode == 13 ? "9600" : speedCode == 14 ? "1920" : current);
    // When neither the station nor the speed would change, nothing is written and the call counts
    // as done.
    if (newStation <= 0 && target == current)
        return 1;
    // Matters when the speed was read back from the analyser: 3840 is passed on unchanged, while a
    // text that is none of the three becomes 1920.
    if (target != "1920" && target != "9600" && target != "3840")
        target = "1920";
    const int station = newStation > 0 ? newStation : stationNumber;
    char command[32];
    // Station 7 with speed code 13 gives WRS0708196009600. The command itself goes to the present
    // stationNumber, which this method leaves unchanged.
    std::snprintf(command, sizeof command, "WRS%02d081%s%s", station, target.c_str(), target.c_str());
    XCZelBusTransaction w;
    return GepedBus::exchange(line, w, stationNumber, writePassword, command, -1, true, 3) ? 1 : 0;
}

void XCDriverDeviceGEPED::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock lock(&getDriverMutex());
    // If the mutex is not obtained in time, the formats stay as they were.
    if (lock.lock(kLockWaitMs))
        GepedBus::applyUnits(*getVariables(), units, true);
}

XCDriverDevice::PollTransactionResult XCDriverDeviceGEPED::pollTransaction(XCDriverConnection* line) {
    XCZelBusTransaction t;
    GepedBus::VpsAnswer answer;
    // A failed exchange or an answer that cannot be decoded stores nothing, and errorCount and the
    // last reading time stay as they were.
    if (!GepedBus::exchange(line, t, stationNumber, readPassword, "VPS", -1, false) ||
        !GepedBus::decodeVps(t, answer))
        return PollRetry;
    errorCount = 0;
    XCDateTime now;
    now.setToNowUtc();
    {
        CSyncLock lock(&getDriverMutex());
        // If the mutex is not obtained in time, the values of this poll are dropped, but the
        // reading time is still set and the download turn still runs.
        if (lock.lock(kLockWaitMs)) {
            DriverSettings* settings = DriverSettings::getInstance();
            // Without a settings instance the product counts as not local.
            const bool local = settings != nullptr && settings->isLocalProduct();
            if (GepedBus::clockNeedsSetting(answer, now, !local))
                setDeviceClock(line, now);
            XCDriverVars& table = *getVariables();
            GepedBus::storeVps(table, answer, true);
            alarms.update(table, GepedSerialVars::kCodeALEVEI1, answer.counters, getTickCountMs());
            if (hasMultiFlicker || hasDigitalInputs)
                GepedBus::storeInputs(table, answer);
        }
    }
    // Taken again, because the wait for the mutex and a clock setting may have used up time since
    // the first reading.
    now.setToNowUtc();
    setLastReadingTime(now);
    // Runs after the mutex is released, since a file transfer can last long and other threads need
    // the table meanwhile.
    runDownloadTurn(line);
    return PollCycleDone;
}
