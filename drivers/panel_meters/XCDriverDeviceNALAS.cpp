#include "drivers/panel_meters/XCDriverDeviceNALAS.h"

#include <cmath>
#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNALAS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

const AnalyserReadStep kNalasStepsV1[] = {{3, 0, 7, 0, false}, {3, 7, 20, 0, false}};
const AnalyserReadStep kNalasStepsV2[] = {{3, 0, 7, 0, false}, {3, 45, 60, 0, false}};

// A forced energy counter: its family, the first of the eight registers
// its preset is written to (generated counters 10 further on) and the
// factor of the written integer.
struct NalasPreset {
    int32_t family;
    int firstRegister;
    double factor;
};

const NalasPreset kNalasPresetsV1[] = {
    {FamilyActiveEnergy, 9, 100.0}, {FamilyInductiveEnergy, 19, 100.0}, {FamilyCapacitiveEnergy, 19, -100.0}};
const NalasPreset kNalasPresetsV2[] = {
    {FamilyActiveEnergy, 45, 100.0}, {FamilyInductiveEnergy, 65, 100.0}, {FamilyCapacitiveEnergy, 85, 100.0}};

double nalasU32(const XCModBusTransaction& t, int reg) {
    return static_cast<double>(analyserU32(t, reg));
}

} // namespace

XCDriverDeviceNALAS::XCDriverDeviceNALAS()
    : XCDriverDeviceModbusMeter(new XCDriverVarsDeviceNALAS()), model(ModelV1_2Q) {
    maxErrors = 3;
}

XCDriverDeviceNALAS::~XCDriverDeviceNALAS() {}

const wchar_t* XCDriverDeviceNALAS::modelText(int model) {
    switch (model) {
    case ModelV2_4Q:
        return L"V2_4Q";
    case ModelV2_2Q:
        return L"V2_2Q";
    default:
        return L"V1_2Q";
    }
}

int XCDriverDeviceNALAS::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    const XCWString name = getName();
    XCModBusTransaction t(40, 0);
    if (readRegistersWithRetry(t, line, stationNumber, 44, 1, 3, 3)) {
        const int value = t.getRegister(44);
        if (value == 184 || value == 853) {
            model = value == 184 ? ModelV2_4Q : ModelV2_2Q;
            logMessage(LogEmerg,
                       value == 184 ? L"Checked '%ls', model = V2_4Q" : L"Checked '%ls', model = V2_2Q",
                       name.data());
            return REQUEST_DONE;
        }
        logMessage(LogErr, L"Could not identify '%ls' model!", name.data());
        return REQUEST_OTHER_DEVICE;
    }
    // The older model has no register 44.
    XCModBusTransaction older(40, 0);
    if (!readRegistersWithRetry(older, line, stationNumber, 39, 3, 3, 3))
        return REQUEST_NO_ANSWER;
    if (older.getRegister(40) != 0 || older.getRegister(41) != 0)
        return REQUEST_OTHER_DEVICE;
    XCModBusTransaction speed(40, 0);
    if (!readRegistersWithRetry(speed, line, stationNumber, 42, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    const int value = speed.getRegister(42);
    if (value < 1 || value > 4)
        return REQUEST_OTHER_DEVICE;
    model = ModelV1_2Q;
    return REQUEST_DONE;
}

void XCDriverDeviceNALAS::onIdentified() {
    if (model != ModelV2_4Q)
        disableGeneratedEnergies();
}

XCWString XCDriverDeviceNALAS::getModelName(XCDriverConnection*) {
    XCWString text(L"unknown (model ");
    text.append(modelText(model));
    text.append(L")");
    return text;
}

const AnalyserReadStep* XCDriverDeviceNALAS::readSteps(int& count) const {
    count = 2;
    return model == ModelV1_2Q ? kNalasStepsV1 : kNalasStepsV2;
}

void XCDriverDeviceNALAS::decodeStep(int step, const XCModBusTransaction& t) {
    if (step == 0) {
        setMeterValue(FamilyVoltagePN, true, false, t.getRegister(0) * 0.1);
        setMeterValue(FamilyCurrent, true, false, t.getRegister(1) * 0.1);
        setMeterValue(FamilyFrequency, true, false, t.getRegister(2) * 0.1);
        setMeterValue(FamilyActivePower, true, false, t.getRegister(3) * 0.001);
        setReactivePair(true, static_cast<int16_t>(t.getRegister(4)) * 0.001);
        setMeterValue(FamilyApparentPower, true, false, t.getRegister(5) * 0.001);
        setMeterValue(FamilyPowerFactor, true, false, t.getRegister(6) * 0.001);
        return;
    }
    if (model == ModelV1_2Q) {
        setMeterValue(FamilyActiveEnergy, false, false, nalasU32(t, 7) * 0.01);
        setReactivePair(false, analyserS32(t, 17) * 0.01);
        return;
    }
    setMeterValue(FamilyActiveEnergy, false, false, nalasU32(t, 45) * 0.01);
    setMeterValue(FamilyInductiveEnergy, false, false, nalasU32(t, 65) * 0.01);
    setMeterValue(FamilyCapacitiveEnergy, false, false, nalasU32(t, 85) * 0.01);
    if (model == ModelV2_4Q) {
        setMeterValue(FamilyActiveEnergy, false, true, nalasU32(t, 55) * 0.01);
        setMeterValue(FamilyInductiveEnergy, false, true, nalasU32(t, 75) * 0.01);
        setMeterValue(FamilyCapacitiveEnergy, false, true, nalasU32(t, 95) * 0.01);
    }
}

int XCDriverDeviceNALAS::writePendingValues(XCDriverConnection* line) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    const int current = model;
    const NalasPreset* presets = current == ModelV1_2Q ? kNalasPresetsV1 : kNalasPresetsV2;
    const int directions = current == ModelV2_4Q ? 2 : 1;
    bool allWritten = true;
    for (int i = 0; i < 3; ++i) {
        for (int generated = 0; generated < directions; ++generated) {
            XCVSVariable* counter =
                findVariableByCode(packStructuredCode(0, 4, 0, 0, generated, 0, 0, presets[i].family));
            if (!counter || !counter->hasForcedValue())
                continue;
            double forced = 0.0;
            counter->getForcedDouble(forced);
            const double scaled = std::trunc(forced * presets[i].factor);
            if (!std::isfinite(scaled) || scaled < -2147483648.0 || scaled > 2147483647.0) {
                // The counter's registers cannot hold it: dropped, not sent.
                const XCWString name = counter->getName();
                logMessage(LogErr, L"Forced value of '%ls' does not fit the meter's counter; not written",
                           name.data());
                counter->clearForcedValue();
                allWritten = false;
                continue;
            }
            const uint32_t preset = static_cast<uint32_t>(static_cast<int32_t>(scaled));
            uint8_t data[16] = {static_cast<uint8_t>(preset >> 24), static_cast<uint8_t>(preset >> 16),
                                static_cast<uint8_t>(preset >> 8), static_cast<uint8_t>(preset)};
            XCModBusTransaction t(40, 0);
            if (line &&
                t.buildWriteRegisters(stationNumber, presets[i].firstRegister + 10 * generated, 8, data, 16))
                line->execute(&t, true);
            if (line && t.getStatus() == XCDeviceTransaction::OK)
                counter->clearForcedValue();
            else
                allWritten = false;
        }
    }
    if (allWritten)
        setPendingWrites(false);
    return allWritten ? 1 : 0;
}

int XCDriverDeviceNALAS::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    XCWString model(L"NALAS (");
    model.append(modelText(this->model));
    model.append(L")");
    return readSerialSetup(line, progress, document, 39, 3, 3, 0, L"xxxx", model);
}

int XCDriverDeviceNALAS::writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_DONE;
}

const MeterSpeedRegisters& XCDriverDeviceNALAS::speedRegisters() const {
    static const MeterSpeedRegisters registers = {42, 43, 3, false, 12, 3, 2, true};
    return registers;
}

bool XCDriverDeviceNALAS::unlockSetup(XCDriverConnection* line) {
    XCModBusTransaction key(40, 0);
    if (!key.buildReadRegisters(stationNumber, 105, 2, 3))
        return false;
    line->execute(&key, true);
    if (key.getStatus() != XCDeviceTransaction::OK)
        return true;
    const int r105 = key.getRegister(105), r106 = key.getRegister(106);
    const uint8_t pdu[9] = {0xFE,
                            0x01,
                            0x00,
                            0x02,
                            0x04,
                            static_cast<uint8_t>(r105 >> 8),
                            static_cast<uint8_t>(r105),
                            static_cast<uint8_t>(r106 >> 8),
                            static_cast<uint8_t>(r106)};
    XCModBusTransaction unlock(40, 0);
    if (!unlock.buildRawPdu(stationNumber, 0x28, pdu, 9, 8))
        return false;
    line->execute(&unlock, true);
    return unlock.getStatus() == XCDeviceTransaction::OK;
}
