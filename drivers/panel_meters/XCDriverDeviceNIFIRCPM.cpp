#include "drivers/panel_meters/XCDriverDeviceNIFIRCPM.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// A model code, the model and what it has.
struct CpmModel {
    int code;
    const wchar_t* model;
    bool customDisplayPoint;
    bool shuntPolarity;
};

const CpmModel kCpmModels[] = {
    {508, L"NIFIR ZUR mA 600V", false, true},     {518, L"NIFIR ZUR V 600V", false, true},
    {509, L"NIFIR ZUR mA 600V HS", false, false}, {519, L"NIFIR ZUR V 600V HS", false, false},
    {530, L"NIFIR ZUR mA 1500V", true, true},     {540, L"NIFIR ZUR V 1500V", true, true},
    {531, L"NIFIR ZUR mA 1500V HS", true, false}, {541, L"NIFIR ZUR V 1500V HS", true, false}};

const CpmModel* cpmModel(int code) {
    for (const CpmModel& m : kCpmModels)
        if (m.code == code)
            return &m;
    return nullptr;
}

// The command of each reset variable (by its index): energy 1, maxima and
// minima 3, capacity 2.
const uint8_t kCpmCommandOfIndex[4] = {0, 1, 3, 2};
const int kCpmMaxMinIndex = 2;

} // namespace

XCDriverDeviceNIFIRCPM::XCDriverDeviceNIFIRCPM()
    : XCDriverDeviceNIFIRMeter(new XCDriverVarsDeviceNIFIRCPM()), modelCode(0),
      hasCustorIzuvizaPointVoltage(false), hasShuntPolarity(true) {}

XCDriverDeviceNIFIRCPM::~XCDriverDeviceNIFIRCPM() {}

bool XCDriverDeviceNIFIRCPM::isModelCode(int code) const {
    return cpmModel(code) != nullptr;
}

void XCDriverDeviceNIFIRCPM::modelIdentified(int code) {
    const CpmModel* model = cpmModel(code);
    if (!model)
        return;
    modelCode = code;
    hasCustorIzuvizaPointVoltage = model->customDisplayPoint;
    hasShuntPolarity = model->shuntPolarity;
}

// ------------------------------------------------------------------ poll

void XCDriverDeviceNIFIRCPM::feed(double value, int family, int balance) {
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        if (variableCodeFamily(it->first) != family || !it->second)
            continue;
        const VariableCodeFields f = unpackVariableCode(it->first);
        if (f.balance == balance && f.sample == 0 && f.cardinal == 0) {
            it->second->setValueDouble(value);
            return;
        }
    }
}

void XCDriverDeviceNIFIRCPM::decodeMeasurements(const XCModBusTransaction& a) {
    const struct {
        int reg;
        int family;
        int valueType;
        int balance;
    } values[] = {
        {6, FamilyVoltagePN, 1, 0},     {8, FamilyVoltagePN, 2, 0},    {10, FamilyVoltagePN, 3, 0},
        {18, FamilyCurrent, 1, 0},      {20, FamilyCurrent, 2, 0},     {22, FamilyCurrent, 3, 0},
        {24, FamilyActivePower, 1, 0},  {26, FamilyActivePower, 2, 0}, {28, FamilyActivePower, 3, 0},
        {30, FamilyCapacity, -1, 0},    {32, FamilyCapacity, -1, 1},   {34, FamilyActiveEnergy, -1, 0},
        {36, FamilyActiveEnergy, -1, 1}};
    for (const auto& v : values) {
        if (v.valueType > 0) {
            getVariables()->setValueDoubleByFields(a.getFloat(v.reg), v.family, v.valueType, 4, v.balance, 0,
                                                   0);
            continue;
        }
        feed(a.getFloat(v.reg), v.family, v.balance);
    }
}

const std::vector<AnalyserUnitFamilies>& XCDriverDeviceNIFIRCPM::unitGroups() const {
    static const std::vector<AnalyserUnitFamilies> groups = {
        {L"V", {1, 2}, 0}, {L"A", {4, 34}, 0}, {L"AP", {7}, 0}, {L"AE", {20}, 0}};
    return groups;
}

bool XCDriverDeviceNIFIRCPM::isHistoryCounter(uint32_t code) const {
    return (code & kCodeStructuredFlag) != 0 && isPeriodCounterFamily(variableCodeFamily(code));
}

// --------------------------------------------------------------- commands

int XCDriverDeviceNIFIRCPM::writePendingValues(XCDriverConnection* line) {
    bool failed = XCDriverDeviceNIFIRMeter::writePendingValues(line) == 0;
    std::vector<uint16_t> unused;
    // The meter is asked this register before its commands.
    if (!readSetupRegisters(line, 2048, 1, unused))
        failed = true;
    for (int index = 1; index <= 3; ++index) {
        XCVSVariable* command = variableOf(FamilyReset, index);
        if (!command)
            continue;
        {
            // A disabled command is sent as well.
            CSyncLock values(&driverMutex);
            if (!values.lock(0xFFFFFFFFu) || !command->hasForcedValue())
                continue;
        }
        const uint8_t frame[6] = {0xAA, 0xCC, 0x11, 0x11, kCpmCommandOfIndex[index], 0xFF};
        const int status = sendDeviceFrameStatus(line, 14, frame, 6, 8);
        if (status != XCDeviceTransaction::OK && status != XCDeviceTransaction::BAD_ANSWER) {
            failed = true;
            continue;
        }
        {
            CSyncLock values(&driverMutex);
            if (values.lock(0xFFFFFFFFu))
                command->clearForcedValue();
        }
        sleepMs(1000);
        if (index != kCpmMaxMinIndex)
            continue;
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu))
            continue;
        for (int family : {FamilyVoltagePN, FamilyCurrent, FamilyActivePower})
            for (int type : {2, 3})
                if (XCVSVariable* extreme =
                        findVariableByCode(packStructuredCode(type, 4, 0, 0, 0, 0, 0, family)))
                    extreme->reset();
    }
    setPendingWrites(failed);
    return failed ? 0 : 1;
}

// ------------------------------------------------------------------ set-up

bool XCDriverDeviceNIFIRCPM::readSetupBlocks(XCDriverConnection* line, XmlNode* setup,
                                             XCHttpTaskProgress* progress, int& done) {
    const bool custom = hasCustorIzuvizaPointVoltage.load(), shunt = hasShuntPolarity.load();
    const int total = 5 + (custom ? 1 : 0) + (shunt ? 1 : 0) + relayCount;
    std::vector<uint16_t> w;
    auto read = [&](int first, int count) {
        if (!readSetupRegisters(line, first, count, w))
            return false;
        setProgress(progress, 100.0 * ++done / total);
        return true;
    };
    XmlNode* display = setup->addChild(L"display");
    if (!read(2049, 5))
        return false;
    display->setChildUnsigned(L"interval", w[0]);
    display->setChildUnsigned(L"offLimitAlarm", w[4]);
    if (custom) {
        if (!read(2092, 1))
            return false;
        display->setChildUnsigned(L"custorIzuvizaPointVoltage", w[0]);
    }
    XmlNode* relation = setup->addChild(L"transformationRelation");
    if (!read(264, 1))
        return false;
    relation->setChildUnsigned(L"voltageUnit", w[0]);
    if (!read(267, 1))
        return false;
    relation->setChildUnsigned(L"currentUnit", w[0]);
    static const AnalyserSetupField kRelation[] = {
        {L"primaryVoltage", 0, AnalyserU16, 0},        {L"decimalPointVoltage", 1, AnalyserU16, 0},
        {L"primaryCurrent", 2, AnalyserU16, 0},        {L"decimalPointCurrent", 3, AnalyserU16, 0},
        {L"secondaryValueVoltage", 4, AnalyserU16, 0}, {L"secondaryValueCurrent", 5, AnalyserU16, 0}};
    if (!read(2055, 6))
        return false;
    putSetupFields(relation, w, kRelation, 6);
    if (shunt) {
        if (!read(2094, 1))
            return false;
        relation->setChildUnsigned(L"shuntPolarity", w[0]);
    }
    static const AnalyserSetupField kOutput[] = {{L"item", 0, AnalyserU16, 0},
                                                 {L"upperLimit", 1, AnalyserU16, 0},
                                                 {L"lowerLimit", 2, AnalyserU16, 0},
                                                 {L"mode", 3, AnalyserU16, 0}};
    XmlNode* output = setup->addChild(L"analogOutput");
    if (!read(2068, 4))
        return false;
    putSetupFields(output, w, kOutput, 4);
    return true;
}

int XCDriverDeviceNIFIRCPM::writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                                             XCHttpTaskProgress* progress) {
    const XCWString name = logName();
    // One register of a block; false (logged) when the meter did not take
    // it.
    auto writeOne = [&](int address, const XmlNode* block, const wchar_t* item, const wchar_t* failure) {
        const long value = setupItem(block, item);
        if (writeSetupWords(line, address, {value}) == XCDeviceTransaction::OK)
            return true;
        logMessage(LogErr, failure, static_cast<int>(value), name.data());
        return false;
    };
    if (const XmlNode* display = changedBlock(setup, L"display")) {
        if (!writeOne(2049, display, L"interval",
                      L"Writing configuration 'display+interval' value %d to device '%ls' failed!"))
            return -1;
        pauseAfterWrite();
        if (!writeOne(2053, display, L"offLimitAlarm",
                      L"Writing configuration 'display+offLimitAlarm' value %d to device '%ls' failed!"))
            return -1;
        pauseAfterWrite();
        if (hasCustorIzuvizaPointVoltage.load()) {
            if (!writeOne(
                    2092, display, L"custorIzuvizaPointVoltage",
                    L"Writing configuration 'display+custorIzuvizaPointVoltage' value %d to device '%ls' "
                    L"failed!"))
                return -1;
            pauseAfterWrite();
        }
    }
    setProgress(progress, kBlockShare);
    if (const XmlNode* relation = changedBlock(setup, L"transformationRelation")) {
        std::vector<long> v;
        for (const wchar_t* item :
             {L"primaryVoltage", L"decimalPointVoltage", L"primaryCurrent", L"decimalPointCurrent",
              L"secondaryValueVoltage", L"secondaryValueCurrent"})
            v.push_back(setupItem(relation, item));
        if (writeSetupWords(line, 2055, v) != XCDeviceTransaction::OK) {
            logMessage(
                LogErr,
                L"Writing configuration 'transformationRelation' values %d,%d,%d,%d,%d,%d, to device '%ls' "
                L"failed!",
                static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]), name.data());
            return -1;
        }
        pauseAfterWrite();
        if (hasShuntPolarity.load() &&
            !writeOne(2094, relation, L"shuntPolarity",
                      L"Writing shunt polarity configuration to 'transformationRelation' values %d to device "
                      L"'%ls' failed!"))
            return -1;
    }
    setProgress(progress, 2 * kBlockShare);
    if (const XmlNode* output = changedBlock(setup, L"analogOutput")) {
        std::vector<long> v;
        for (const wchar_t* item : {L"item", L"upperLimit", L"lowerLimit", L"mode"})
            v.push_back(setupItem(output, item));
        if (writeSetupWords(line, 2068, v) != XCDeviceTransaction::OK) {
            logMessage(LogErr,
                       L"Writing configuration 'analogOutput' values %d,%d,%d,%d to device '%ls' failed!",
                       static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                       static_cast<int>(v[3]), name.data());
            return -1;
        }
        pauseAfterWrite();
    }
    setProgress(progress, 3 * kBlockShare);
    return REQUEST_DONE;
}
