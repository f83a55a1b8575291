#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"

namespace {

// Two codes for each model: Vac, LVdc, Vdc, HVdc, mVdc, Aac, mAdc, Adc.
const int kNifirModelCodes[] = {500, 510, 501, 511, 542, 543, 502, 512,
                                503, 513, 504, 514, 505, 515, 506, 516};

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
const wchar_t* const kNifirRelayItemNames[6] = {L"mode",  L"pulse", L"item",
                                                L"delay", L"value", L"hysteresis"};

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
    for (int c : kNifirModelCodes)
        if (c == code)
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
        setProgress(progress, 100.0 * ++done / (3 + kRelayCount));
    }
    return true;
}

bool XCDriverDeviceNIFIR::inRange(const wchar_t* item, long value, bool (*accepts)(long)) {
    if (accepts(value))
        return true;
    const XCWString name = logName();
    logMessage(LogErr, L"Configuration '%ls' value %d for device '%ls' is out of range!", item,
               static_cast<int>(value), name.data());
    return false;
}

int XCDriverDeviceNIFIR::writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                                          XCHttpTaskProgress* progress) {
    const XCWString name = logName();
    if (const XmlNode* display = changedBlock(setup, L"display")) {
        const long brightness = setupItem(display, L"brightness");
        if (!inRange(L"display+brightness", brightness, nifirBrightness))
            return REQUEST_OUT_OF_RANGE;
        int status = writeSetupWords(line, 2049, {brightness});
        if (status != XCDeviceTransaction::OK) {
            logMessage(LogErr, L"Writing configuration 'display+brightness' value %d to device '%ls' failed!",
                       static_cast<int>(brightness), name.data());
            return nifirBusy(status) ? -1 : REQUEST_WRITE_REFUSED;
        }
        pauseAfterWrite();
        const long offLimit = setupItem(display, L"offLimitAlarm");
        if (!inRange(L"display+offLimitAlarm", offLimit, nifirOffLimitAlarm))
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
            const XCWString item = XCWString(L"transformationRelation+") + XCWString(kNifirTransformation[i]);
            if (!inRange(item.data(), values.back(), kNifirTransformationRanges[i]))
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
        if (!inRange(L"analogOutput+upperLimit", upper, nifirWord) ||
            !inRange(L"analogOutput+lowerLimit", lower, nifirWord) ||
            !inRange(L"analogOutput+mode", mode, nifirOutputMode))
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
        logMessage(LogErr, L"Configuration 'relays+relay%d+%ls' value %d for device '%ls' is out of range!",
                   index, kNifirRelayItemNames[k], static_cast<int>(values[k]), name.data());
        return false;
    }
    return true;
}

bool XCDriverDeviceNIFIR::relayFailureEndsWrite(int status) const {
    return !nifirBusy(status);
}
