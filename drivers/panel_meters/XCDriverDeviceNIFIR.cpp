#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"

namespace {

// Two codes for each model.
const struct {
    int code;
    const wchar_t* model;
} kNifirModels[] = {{500, L"NIFIR Vac"},  {510, L"NIFIR Vac"},  {501, L"NIFIR LVdc"}, {511, L"NIFIR LVdc"},
                    {542, L"NIFIR Vdc"},  {543, L"NIFIR Vdc"},  {502, L"NIFIR HVdc"}, {512, L"NIFIR HVdc"},
                    {503, L"NIFIR mVdc"}, {513, L"NIFIR mVdc"}, {504, L"NIFIR Aac"},  {514, L"NIFIR Aac"},
                    {505, L"NIFIR mAdc"}, {515, L"NIFIR mAdc"}, {506, L"NIFIR Adc"},  {516, L"NIFIR Adc"}};

const wchar_t* const kNifirTypes[] = {L"NIFIRAAC", L"NIFIRADC", L"NIFIRVAC", L"NIFIRVDC"};

// What the meter takes for each item.
bool nifirBrightness(long v) {
    return v >= 0 && v <= 4;
}
bool nifirOffLimitAlarm(long v) {
    return v == 0 || (v >= 300 && v <= 1200);
}
bool nifirUnit(long v) {
    return v >= 0 && v <= 1;
}
bool nifirPrimary(long v) {
    return v == 0 || (v >= 1000 && v <= 9999);
}
bool nifirDecimalPoint(long v) {
    return v >= 0 && v <= 3;
}
bool nifirSecondary(long v) {
    return v >= 0 && v <= 5;
}
// A negative limit goes out as its low 16 bits.
bool nifirWord(long v) {
    return v <= 65535;
}
bool nifirOutputMode(long v) {
    return v == 0 || v == 1 || v == 2 || v == 7 || v == 8;
}
bool nifirRelayMode(long v) {
    return v >= 0 && v <= 2;
}
bool nifirFourDigits(long v) {
    return v >= 0 && v <= 9999;
}

const wchar_t* const kNifirTransformation[6] = {
    L"unit",           L"primaryVoltage",      L"decimalPointVoltage",
    L"primaryCurrent", L"decimalPointCurrent", L"secondaryValue"};
bool (*const kNifirTransformationRanges[6])(long) = {nifirUnit,    nifirPrimary,      nifirDecimalPoint,
                                                     nifirPrimary, nifirDecimalPoint, nifirSecondary};
bool (*const kNifirRelayRanges[6])(long) = {nifirRelayMode,  nifirFourDigits, nifirWord,
                                            nifirFourDigits, nifirFourDigits, nifirFourDigits};
const wchar_t* const kNifirTransformationRange[6] = {
    L"Configuration 'transformationRelation+unit' value %d for device '%ls' is out of range!",
    L"Configuration 'transformationRelation+primaryVoltage' value %d for device '%ls' is out of range!",
    L"Configuration 'transformationRelation+decimalPointVoltage' value %d for device '%ls' is out of range!",
    L"Configuration 'transformationRelation+primaryCurrent' value %d for device '%ls' is out of range!",
    L"Configuration 'transformationRelation+decimalPointCurrent' value %d for device '%ls' is out of range!",
    L"Configuration 'transformationRelation+secondaryValue' value %d for device '%ls' is out of range!"};
const wchar_t* const kNifirRelayRange[6] = {
    L"Configuration 'relays+relay%d+mode' value %d for device '%ls' is out of range!",
    L"Configuration 'relays+relay%d+pulse' value %d for device '%ls' is out of range!",
    L"Configuration 'relays+relay%d+item' value %d for device '%ls' is out of range!",
    L"Configuration 'relays+relay%d+delay' value %d for device '%ls' is out of range!",
    L"Configuration 'relays+relay%d+value' value %d for device '%ls' is out of range!",
    L"Configuration 'relays+relay%d+hysteresis' value %d for device '%ls' is out of range!"};

const AnalyserSetupField kNifirDisplay[] = {{L"brightness", 1, AnalyserU16, 0},
                                            {L"offLimitAlarm", 5, AnalyserU16, 0}};
const AnalyserSetupField kNifirTransformationFields[] = {{L"unit", 0, AnalyserU16, 0},
                                                         {L"primaryVoltage", 1, AnalyserU16, 0},
                                                         {L"decimalPointVoltage", 2, AnalyserU16, 0},
                                                         {L"primaryCurrent", 3, AnalyserU16, 0},
                                                         {L"decimalPointCurrent", 4, AnalyserU16, 0},
                                                         {L"secondaryValue", 5, AnalyserU16, 0}};
const AnalyserSetupField kNifirAnalog[] = {
    {L"upperLimit", 1, AnalyserU16, 0}, {L"lowerLimit", 2, AnalyserU16, 0}, {L"mode", 3, AnalyserU16, 0}};

bool nifirBusy(int status) {
    return status == XCDeviceTransaction::BUSY;
}

} // namespace

XCDriverDeviceNIFIR::XCDriverDeviceNIFIR(int variant)
    : XCDriverDeviceNIFIRMeter(new XCDriverVarsDeviceNIFIR()), variant(variant) {}

XCDriverDeviceNIFIR::~XCDriverDeviceNIFIR() {}

const wchar_t* XCDriverDeviceNIFIR::getType() const {
    return variant >= 0 && variant <= 3 ? kNifirTypes[variant] : L"NIFIRVAC";
}

bool XCDriverDeviceNIFIR::isModelCode(int code) const {
    for (const auto& m : kNifirModels)
        if (m.code == code)
            return true;
    return false;
}

int XCDriverDeviceNIFIR::verifyIdentity(XCDriverConnection* line) {
    const int result = XCDriverDeviceNIFIRMeter::verifyIdentity(line);
    if (result == REQUEST_OTHER_DEVICE)
        setStatus(STATUS_OTHER_MODEL);
    return result;
}

void XCDriverDeviceNIFIR::decodeMeasurements(const XCModBusTransaction& a) {
    XCDriverVars* table = getVariables();
    table->setValueDoubleByFields(a.getFloat(6), FamilyVoltagePN, 1, 4, 0, 0, 0);
    table->setValueDoubleByFields(a.getFloat(18), FamilyCurrent, 1, 4, 0, 0, 0);
    table->setValueDoubleByFields(a.getFloat(44), FamilyFrequency, 1, 4, 0, 0, 0);
}

void XCDriverDeviceNIFIR::decodeRelayWords(const XCModBusTransaction& a) {
    XCDriverDeviceNIFIRMeter::decodeRelayWords(a);
    sampleCode(XCDriverVarsDeviceNIFIR::kCodePulseWeight1, static_cast<uint16_t>(a.getRegister(2081)));
    sampleCode(XCDriverVarsDeviceNIFIR::kCodePulseWeight2, static_cast<uint16_t>(a.getRegister(2087)));
}

const std::vector<AnalyserUnitFamilies>& XCDriverDeviceNIFIR::unitGroups() const {
    static const std::vector<AnalyserUnitFamilies> groups = {
        {L"V", {1, 2}, 0}, {L"A", {4, 34}, 0}, {L"HZ", {6}, 0}};
    return groups;
}

bool XCDriverDeviceNIFIR::readSetupBlocks(XCDriverConnection* line, XmlNode* setup,
                                          XCHttpTaskProgress* progress, int& done) {
    const struct {
        const wchar_t* name;
        int first;
        int count;
        const AnalyserSetupField* fields;
        size_t fieldCount;
    } blocks[] = {{L"display", 2048, 6, kNifirDisplay, 2},
                  {L"transformationRelation", 2054, 6, kNifirTransformationFields, 6},
                  {L"analogOutput", 2068, 4, kNifirAnalog, 3}};
    for (const auto& b : blocks) {
        std::vector<uint16_t> words;
        if (!readSetupRegisters(line, b.first, b.count, words))
            return false;
        putSetupFields(setup->addChild(b.name), words, b.fields, b.fieldCount);
        setProgress(progress, 100.0 * ++done / (3 + relayCount));
    }
    return true;
}

bool XCDriverDeviceNIFIR::inRange(const wchar_t* message, long value, bool (*accepts)(long)) {
    if (accepts(value))
        return true;
    const XCWString name = logName();
    logMessage(LogErr, message, static_cast<int>(value), name.data());
    return false;
}

int XCDriverDeviceNIFIR::writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                                          XCHttpTaskProgress* progress) {
    const XCWString name = logName();
    if (const XmlNode* display = changedBlock(setup, L"display")) {
        const long brightness = setupItem(display, L"brightness");
        if (!inRange(L"Configuration 'display+brightness' value %d for device '%ls' is out of range!",
                     brightness, nifirBrightness))
            return REQUEST_OUT_OF_RANGE;
        int status = writeSetupWords(line, 2049, {brightness});
        if (status != XCDeviceTransaction::OK) {
            logMessage(LogErr, L"Writing configuration 'display+brightness' value %d to device '%ls' failed!",
                       static_cast<int>(brightness), name.data());
            return nifirBusy(status) ? -1 : REQUEST_WRITE_REFUSED;
        }
        pauseAfterWrite();
        const long offLimit = setupItem(display, L"offLimitAlarm");
        if (!inRange(L"Configuration 'display+offLimitAlarm' value %d for device '%ls' is out of range!",
                     offLimit, nifirOffLimitAlarm))
            return -1;
        status = writeSetupWords(line, 2053, {offLimit});
        if (status != XCDeviceTransaction::OK) {
            logMessage(LogErr,
                       L"Writing configuration 'display+offLimitAlarm' value %d to device '%ls' failed!",
                       static_cast<int>(offLimit), name.data());
            return -1;
        }
        pauseAfterWrite();
    }
    setProgress(progress, kBlockShare);
    if (const XmlNode* relation = changedBlock(setup, L"transformationRelation")) {
        std::vector<long> values;
        for (int i = 0; i < 6; ++i) {
            values.push_back(setupItem(relation, kNifirTransformation[i]));
            if (!inRange(kNifirTransformationRange[i], values.back(), kNifirTransformationRanges[i]))
                return REQUEST_OUT_OF_RANGE;
        }
        const int status = writeSetupWords(line, 2054, values);
        if (status != XCDeviceTransaction::OK) {
            logMessage(
                LogErr,
                L"Writing configuration 'transformationRelation' values %d,%d,%d,%d,%d,%d to device '%ls' "
                L"failed!",
                static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                static_cast<int>(values[3]), static_cast<int>(values[4]), static_cast<int>(values[5]),
                name.data());
            return nifirBusy(status) ? -1 : REQUEST_WRITE_REFUSED;
        }
        pauseAfterWrite();
    }
    setProgress(progress, 2 * kBlockShare);
    if (const XmlNode* output = changedBlock(setup, L"analogOutput")) {
        const long upper = setupItem(output, L"upperLimit");
        const long lower = setupItem(output, L"lowerLimit");
        const long mode = setupItem(output, L"mode");
        if (!inRange(L"Configuration 'analogOutput+upperLimit' value %d for device '%ls' is out of range!",
                     upper, nifirWord) ||
            !inRange(L"Configuration 'analogOutput+lowerLimit' value %d for device '%ls' is out of range!",
                     lower, nifirWord) ||
            !inRange(L"Configuration 'analogOutput+mode' value %d for device '%ls' is out of range!", mode,
                     nifirOutputMode))
            return REQUEST_OUT_OF_RANGE;
        // The meter's output item is fixed: 0.
        const int status = writeSetupWords(line, 2068, {0, upper, lower, mode});
        if (status != XCDeviceTransaction::OK) {
            logMessage(LogErr,
                       L"Writing configuration 'analogOutput' values %d,%d,%d to device '%ls' failed!",
                       static_cast<int>(upper), static_cast<int>(lower), static_cast<int>(mode), name.data());
            return nifirBusy(status) ? -1 : REQUEST_WRITE_REFUSED;
        }
        pauseAfterWrite();
    }
    setProgress(progress, 3 * kBlockShare);
    return REQUEST_DONE;
}

bool XCDriverDeviceNIFIR::acceptsRelayValues(int index, const long values[6]) {
    for (int k = 0; k < 6; ++k) {
        if (kNifirRelayRanges[k](values[k]))
            continue;
        const XCWString name = logName();
        logMessage(LogErr, kNifirRelayRange[k], index, static_cast<int>(values[k]), name.data());
        return false;
    }
    return true;
}

bool XCDriverDeviceNIFIR::relayFailureEndsWrite(int status) const {
    return !nifirBusy(status);
}
