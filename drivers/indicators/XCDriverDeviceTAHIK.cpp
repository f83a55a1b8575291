/*
 * Polls a family of meters whose model becomes known only at run time: identification reads a
 * model code, and the matching row of one table gives the variables to enable, the register block
 * to read and the registers to zero. Each answer is decoded by model and scaled with factors from
 * the configuration or from the device itself. The counter model can also have a flow variable,
 * which the store tick feeds with the count. Resets of the device's peaks and valleys are only
 * marked as pending and go out when the line is available. The texts and flow settings of the
 * configuration are guarded by configMutex, and variables are configured and enabled under
 * driverMutex.
 */
#include "drivers/indicators/XCDriverDeviceTAHIK.h"

#include <cmath>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIK.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

namespace {

typedef XCDriverVarsDeviceTAHIK TahikVars;

// The values are compared with the code read from the identity registers, so they must not be
// renumbered. 6 and 8 have no model, and identify refuses them.
enum TahikModel {
    TahikAC = 1,
    TahikDC = 2,
    TahikZUR = 3,
    TahikFT = 4,
    TahikCT = 5,
    TahikWG = 7,
    TahikTMP = 9,
    TahikSG = 10
};

// The counter counts up to 99999 and then starts again from 0.
const double kTahikCounterMaximum = 99999.0;
// Given to the flow variable as it stands and to the history limits as a share of the maximum:
// 89999.1 / 99999 is 0.9.
const double kTahikCounterRollover = 89999.1;

const uint32_t kTahikSingleValueCodes[] = {TahikVars::kME, TahikVars::kPK, TahikVars::kVL};
const uint32_t kTahikZurCodes[] = {TahikVars::kVI,   TahikVars::kAI,   TahikVars::kAPI, TahikVars::kVMX,
                                   TahikVars::kAMX,  TahikVars::kAPMX, TahikVars::kVMN, TahikVars::kAMN,
                                   TahikVars::kAPMN, TahikVars::kAE,   TahikVars::kAEB, TahikVars::kAEE};
// kF1 is not listed, because whether it is enabled depends on the configuration; identify decides
// that separately.
const uint32_t kTahikCounterCodes[] = {TahikVars::kC1, TahikVars::kC1B, TahikVars::kC1E};

// The registers from which decodeStep takes VL and PK. The one of ME is left out, so a reset does
// not touch the present reading.
const int kTahikZeroHalves[] = {4, 6};
// Covers the maxima and minima only. Registers 5 to 7 hold the energy and must stay off this list,
// or each restart of the extremes would write zeros over it.
const int kTahikZeroZur[] = {8, 9, 10, 11, 12, 13, 14, 15};
// Both words of the peak and of the valley; their decimal-point registers 6 and 9 are not written.
const int kTahikZeroFt[] = {4, 5, 7, 8};
const int kTahikZeroTemperature[] = {4, 5, 6, 7};

// A model: its code and text, the variables it has, its read (function 3:
// first register, count) and the peak and valley registers zeroed.
struct TahikModelRow {
    int code;
    const wchar_t* text;
    const uint32_t* codes;
    size_t codeCount;
    // The block must cover each register that decodeStep uses for the model: first register 1 and
    // count 15 give registers 1 to 15 for ZUR, first register 2 and count 6 give 2 to 7 for AC.
    AnalyserReadStep read;
    const int* zeroed;
    size_t zeroCount;
};

// Expands to two initialisers, the array and its length. It needs a real array, since sizeof of a
// pointer would give a wrong length; the CT row, with nothing to zero, therefore writes nullptr
// and 0 itself.
#define TAHIK_ROWS(a) a, sizeof(a) / sizeof((a)[0])

// A new model needs a row here and a case in decodeStep: without the row it is refused at
// identification, without the case its answers give no values.
const TahikModelRow kTahikModels[] = {
    {TahikAC, L"AC", TAHIK_ROWS(kTahikSingleValueCodes), {3, 2, 6, 0, true}, TAHIK_ROWS(kTahikZeroHalves)},
    {TahikDC, L"DC", TAHIK_ROWS(kTahikSingleValueCodes), {3, 2, 6, 0, true}, TAHIK_ROWS(kTahikZeroHalves)},
    {TahikZUR, L"ZUR", TAHIK_ROWS(kTahikZurCodes), {3, 1, 15, 0, true}, TAHIK_ROWS(kTahikZeroZur)},
    {TahikFT, L"FT", TAHIK_ROWS(kTahikSingleValueCodes), {3, 1, 9, 0, true}, TAHIK_ROWS(kTahikZeroFt)},
    {TahikCT, L"CT", TAHIK_ROWS(kTahikCounterCodes), {3, 1, 2, 0, true}, nullptr, 0},
    {TahikWG, L"WG", TAHIK_ROWS(kTahikSingleValueCodes), {3, 2, 6, 0, true}, TAHIK_ROWS(kTahikZeroHalves)},
    {TahikTMP,
     L"TMP",
     TAHIK_ROWS(kTahikSingleValueCodes),
     {3, 1, 7, 0, true},
     TAHIK_ROWS(kTahikZeroTemperature)},
    {TahikSG,
     L"SG",
     TAHIK_ROWS(kTahikSingleValueCodes),
     {3, 1, 7, 0, true},
     TAHIK_ROWS(kTahikZeroTemperature)},
};

#undef TAHIK_ROWS

// The rows are static, so callers may keep the pointer. An unknown code gives nullptr, and so does
// 0, the model code before the first identification.
const TahikModelRow* tahikModel(int code) {
    for (const TahikModelRow& row : kTahikModels)
        if (row.code == code)
            return &row;
    return nullptr;
}

// The identity registers: the model code, high word first.
const AnalyserIdentity kTahikIdentity = {10000, 1u, 10u, 0, 0};

const AnalyserUnitEntry kTahikUnits[] = {
    {L"V", false, {}, {TahikVars::kVI, TahikVars::kVMX, TahikVars::kVMN}},
    {L"A", false, {}, {TahikVars::kAI, TahikVars::kAMX, TahikVars::kAMN}},
    {L"AP", false, {}, {TahikVars::kAPI, TahikVars::kAPMX, TahikVars::kAPMN}},
    {L"AE", false, {}, {TahikVars::kAE}},
    {L"ME", false, {}, {TahikVars::kME, TahikVars::kPK, TahikVars::kVL, TahikVars::kC1, TahikVars::kF1}},
    {L"C1", false, {}, {TahikVars::kC1}},
    {L"F1", false, {}, {TahikVars::kF1}},
};

// The count wraps after 99999 (the file keeps it unscaled); the energy
// counter after 999999999 stored counts, the table's maximum.
const AnalyserCounterLimit kTahikCountLimits[] = {
    {kTahikCounterMaximum, 1.0, kTahikCounterRollover / kTahikCounterMaximum}};

// Decimals of a configuration key: an integer text; anything else than the
// values allowed gives the fallback.
int tahikDecimals(const XmlNode* element, const wchar_t* key, const wchar_t* fallbackText, int highest,
                  int fallback) {
    // With highest 2 and fallback 3, the texts 0, 1 and 2 are taken as they are, while 3, 7 and -1
    // all give 3. With highest 0 and fallback 1, only 0 and 1 can result.
    const long value = std::wcstol(childTextOr(element, key, fallbackText).data(), nullptr, 10);
    return value >= 0 && value <= highest ? static_cast<int>(value) : fallback;
}

// Turns a number of decimals into the multiplier for a raw count: 3 gives 0.001 and 0 gives 1.
double tahikPowerOfTen(int decimals) {
    return std::pow(10.0, -decimals);
}

uint32_t tahikU32(const XCModBusTransaction& answer, int reg) {
    return analyserU32(answer, reg);
}

void tahikSetUnit(XCVSVariable* variable, const XCWString& unit) {
    if (variable)
        variable->setUnits(getUserUnitCode(unit));
}

XCWString tahikNumber(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return XCWString(text);
}

} // namespace

// The decimals and their factors start at the values loadConfig falls back to, 3, 1 and 3, and
// each pair must agree. Model code 0 matches no row, so readSteps offers no read before the device
// is identified.
XCDriverDeviceTAHIK::XCDriverDeviceTAHIK()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceTAHIK()), modelCode(0), flowTimeBase(3600), flowWindow(30),
      flowEnabled(false), counterFactor(1.0), flowFactor(1.0), flowFeedCountdown(10),
      resetExtremesPending(false), measureDecimals(3), measureFactor(0.001), voltageDecimals(1),
      voltageFactor(0.1), currentDecimals(3), currentFactor(0.001) {}

XCDriverDeviceTAHIK::~XCDriverDeviceTAHIK() {}

const wchar_t* XCDriverDeviceTAHIK::modelText(int code) {
    const TahikModelRow* row = tahikModel(code);
    return row ? row->text : L"UNKNOWN";
}

// The bound is tested while the code is still unsigned, so a large value from the registers cannot
// become a negative int in the cast. Codes such as 0, 6 and 8 pass the bound but fail the lookup.
bool XCDriverDeviceTAHIK::isAcceptedModel(uint32_t code) {
    return code <= 10u && tahikModel(static_cast<int>(code)) != nullptr;
}

// Takes the mutex that readFlowConfig holds while it writes the window, so the two may run on
// different threads.
int XCDriverDeviceTAHIK::getFlowWindow() const {
    std::lock_guard<std::mutex> guard(configMutex);
    return flowWindow;
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceTAHIK::loadConfig(const XmlNode* element) {
    // When the base refuses the element, none of the settings below is changed.
    if (!XCDriverDeviceAnalyser::loadConfig(element))
        return 0;
    const int measure = tahikDecimals(element, L"deviceMeasureDecimals", L"3", 2, 3);
    measureDecimals = measure;
    measureFactor = tahikPowerOfTen(measure);
    const int voltage = tahikDecimals(element, L"deviceVoltageDecimals", L"1", 0, 1);
    voltageDecimals = voltage;
    voltageFactor = tahikPowerOfTen(voltage);
    const int current = tahikDecimals(element, L"deviceCurrentDecimals", L"3", 2, 3);
    currentDecimals = current;
    currentFactor = tahikPowerOfTen(current);
    setUserUnit(childTextOr(element, L"userUnit"));
    // A section that is absent leaves the counter or flow settings as they were.
    if (const XmlNode* counter = element ? element->findNode(L"counter") : nullptr)
        readCounterConfig(counter);
    if (const XmlNode* flow = element ? element->findNode(L"flow") : nullptr)
        readFlowConfig(flow);
    return 1;
}

// The text is stored first and is kept even when the variables cannot be locked; their units then
// stay unchanged. The inner block releases configMutex before driverMutex is requested. That
// matters because identify takes configMutex while it holds driverMutex, and the opposite nesting
// could deadlock.
void XCDriverDeviceTAHIK::setUserUnit(const XCWString& text) {
    {
        std::lock_guard<std::mutex> guard(configMutex);
        userUnitText = text;
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t code : kTahikSingleValueCodes)
        tahikSetUnit(findVariableByCode(code), text);
}

void XCDriverDeviceTAHIK::readCounterConfig(const XmlNode* element) {
    const XCWString description = childTextOr(element, L"description");
    const XCWString unit = childTextOr(element, L"unit");
    counterFactor = std::wcstod(childTextOr(element, L"factor", L"1").data(), nullptr);
    {
        // Held only for the two assignments and released before driverMutex is requested, as in
        // setUserUnit.
        std::lock_guard<std::mutex> guard(configMutex);
        counterDescription = description;
        counterUnit = unit;
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    XCVSVariable* counter = findVariableByCode(TahikVars::kC1);
    XCDriverCounterBank::describe(counter, description, TextDescription().id(668).c_str());
    tahikSetUnit(counter, unit);
}

void XCDriverDeviceTAHIK::readFlowConfig(const XmlNode* element) {
    const XCWString description = childTextOr(element, L"description");
    const XCWString unit = childTextOr(element, L"unit");
    flowFactor = std::wcstod(childTextOr(element, L"factor", L"1").data(), nullptr);
    const int timeBase =
        static_cast<int>(std::wcstol(childTextOr(element, L"time", L"60").data(), nullptr, 10));
    // Only the exact text T enables the flow; an absent key counts as F.
    const bool enabled = childTextOr(element, L"enabled", L"F") == XCWString(L"T");
    long window = std::wcstol(childTextOr(element, L"window", L"30").data(), nullptr, 10);
    // A window outside 1 to 900 is replaced, not clipped: 0 and 1000 both give 30.
    if (window < 1 || window > 900)
        window = 30;
    {
        std::lock_guard<std::mutex> guard(configMutex);
        flowDescription = description;
        flowUnit = unit;
        flowTimeBase = timeBase;
        flowEnabled = enabled;
        flowWindow = static_cast<int32_t>(window);
    }
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    XCVSVariable* flow = findVariableByCode(TahikVars::kF1);
    if (!flow)
        return;
    flow->setEnabled(enabled);
    // Works with the local copies, because configMutex is already released here. If the variable
    // is not an XCVSVariableFlow, only this step is skipped and it still gets its description and
    // unit.
    if (XCVSVariableFlow* rate = dynamic_cast<XCVSVariableFlow*>(flow))
        rate->configure(timeBase, kTahikCounterMaximum, kTahikCounterRollover, static_cast<int32_t>(window));
    XCDriverCounterBank::describe(flow, description, TextDescription().id(669).c_str());
    tahikSetUnit(flow, unit);
}

int XCDriverDeviceTAHIK::saveConfig(XmlNode* element) const {
    if (!XCDriverDeviceAnalyser::saveConfig(element))
        return 0;
    // Held to the end of the method, so the texts and flow settings written below belong to one
    // configuration. The factors, decimals and model code are loaded separately.
    std::lock_guard<std::mutex> guard(configMutex);
    element->setChildText(L"userUnit", userUnitText);
    wchar_t number[16];
    auto writeInt = [&](const wchar_t* key, int value) {
        std::swprintf(number, 16, L"%d", value);
        element->setChildText(key, number);
    };
    // Keys that do not apply to the identified model are removed, so that those saved for another
    // model do not linger. Before identification the code is 0 and the default case leaves the
    // keys as they are.
    switch (modelCode.load()) {
    case TahikAC:
    case TahikDC:
    case TahikCT:
    case TahikWG:
        writeInt(L"deviceMeasureDecimals", measureDecimals.load());
        element->removeChildren(L"deviceVoltageDecimals");
        element->removeChildren(L"deviceCurrentDecimals");
        break;
    case TahikFT:
    case TahikTMP:
    case TahikSG:
        // These models report their decimal point themselves.
        element->removeChildren(L"deviceMeasureDecimals");
        element->removeChildren(L"deviceVoltageDecimals");
        element->removeChildren(L"deviceCurrentDecimals");
        break;
    case TahikZUR:
        writeInt(L"deviceVoltageDecimals", voltageDecimals.load());
        writeInt(L"deviceCurrentDecimals", currentDecimals.load());
        element->removeChildren(L"deviceMeasureDecimals");
        break;
    default:
        break;
    }
    // The counter and flow sections belong to the counter model; for the others the method ends
    // without touching them.
    if (modelCode.load() != TahikCT)
        return 1;
    // Old sections go first, because addChild below adds new ones; repeated saves would otherwise
    // pile them up.
    element->removeChildren(L"counter");
    element->removeChildren(L"flow");
    XmlNode* counter = element->addChild(L"counter");
    counter->setChildText(L"description", counterDescription);
    counter->setChildText(L"unit", counterUnit);
    counter->setChildText(L"factor", tahikNumber(L"%f", counterFactor.load()));
    XmlNode* flow = element->addChild(L"flow");
    flow->setChildText(L"description", flowDescription);
    flow->setChildText(L"unit", flowUnit);
    flow->setChildText(L"factor", tahikNumber(L"%f", flowFactor.load()));
    flow->setChildInt(L"time", flowTimeBase);
    flow->setChildText(L"enabled", flowEnabled ? L"T" : L"F");
    flow->setChildInt(L"window", flowWindow);
    return 1;
}

// ---------------------------------------------------------------- values

bool XCDriverDeviceTAHIK::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (!variable)
        return false;
    const uint32_t code = variable->getCode();
    // C1 and F1 are held as raw counts and scaled only when they are read here. The other
    // variables were scaled in decodeStep, so the base can return them directly.
    if (code != TahikVars::kC1 && code != TahikVars::kF1)
        return XCDriverDeviceAnalyser::getVariableValue(variable, out);
    CSyncLock values(&driverMutex);
    // Without a lock or a valid reading the call fails and leaves the output value as it was.
    if (!lockOrReport(values, L"variable") || variable->getValueStatus() == 0)
        return false;
    double value = 0.0;
    variable->getValueDouble(value);
    const double factor = code == TahikVars::kC1 ? counterFactor.load() : flowFactor.load();
    // Decimals and user factor both apply: a count of 1234 with three decimals (0.001) and a
    // counter factor of 10 gives 12.34. counterIncreaseFactor must use the same product for C1, or
    // history and live value would differ.
    out.setDouble(value * measureFactor.load() * factor);
    return true;
}

bool XCDriverDeviceTAHIK::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    // There is no line to write to at this point, so the device's own peaks are only marked;
    // sendPendingCommands zeroes them. A reset the base refuses marks nothing.
    resetExtremesPending = true;
    return true;
}

int XCDriverDeviceTAHIK::start() {
    XCDriverDeviceAnalyser::start();
    flowFeedCountdown = 10;
    resetExtremesPending = false;
    // The same bits that identify sets for the models other than CT, so they hold until a counter
    // is recognised.
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return 1;
}

void XCDriverDeviceTAHIK::onStoreTick(const XCDateTime& time) {
    // With storing off the flow gets no samples, its countdown stands still and the base does not
    // see the tick.
    if (!storeEnabled)
        return;
    XCVSVariable* counter = findVariableByCode(TahikVars::kC1);
    XCVSVariable* flow = findVariableByCode(TahikVars::kF1);
    // The decrement comes last in the condition, so only ticks with both variables present and
    // enabled are counted, and the tenth of them feeds the flow. When the lock fails the countdown
    // is not rewound, so the next such tick tries again.
    if (counter && flow && counter->getEnabled() && flow->getEnabled() && --flowFeedCountdown <= 0) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            double count = 0.0;
            // Only a count the device gave; no reading is no sample.
            if (counter->getValueStatus() != 0 && (counter->getValueDouble(count), true))
                flow->setValueDouble(count);
            // Rewound even when the count was not valid, so the next attempt comes ten ticks
            // later.
            flowFeedCountdown = 10;
        }
    }
    // Called after the feed, so that a new flow sample is already in place when the base handles
    // the tick.
    XCDriverDeviceAnalyser::onStoreTick(time);
}

void XCDriverDeviceTAHIK::afterStoredPeriod() {
    // Lets the peaks and valleys start anew for the next store period, by the same flag that
    // resetVariable uses.
    resetExtremesPending = true;
}

// -------------------------------------------------------- identification

const AnalyserIdentity& XCDriverDeviceTAHIK::identity() const {
    return kTahikIdentity;
}

bool XCDriverDeviceTAHIK::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t code = 0;
    if (!readSerialNumber(line, kTahikIdentity.serialAddress, code, 1))
        return false;
    // A presence test ends before the model is examined, so it changes neither the model code, nor
    // the enabled variables, nor the status.
    if (presenceOnly)
        return true;
    const TahikModelRow* row = isAcceptedModel(code) ? tahikModel(static_cast<int>(code)) : nullptr;
    if (!row) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    // Selects the table row that readSteps and resetDeviceExtremes use from now on, and the case
    // taken in decodeStep and saveConfig.
    modelCode = row->code;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            // Everything is switched off first; otherwise variables of a previously identified
            // model would stay enabled beside those of the new one.
            for (uint32_t c = 0; c < TahikVars::kCodeCount; ++c)
                enableCode(c, false);
            for (size_t i = 0; i < row->codeCount; ++i)
                enableCode(row->codes[i], true);
            if (row->code == TahikCT) {
                // Nested inside driverMutex. Code that needs both mutexes must take them in this
                // order.
                std::lock_guard<std::mutex> guard(configMutex);
                enableCode(TahikVars::kF1, flowEnabled);
            }
        }
    }
    // The two sets differ only in bit 0, which is left out for the counter model.
    if (row->code == TahikCT)
        setSelectionFlagBits(2, 4, 5, 6, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

int XCDriverDeviceTAHIK::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t code = 0;
    if (!readSerialNumber(line, kTahikIdentity.serialAddress, code, 3))
        return REQUEST_NO_ANSWER;
    // Tests only that the code belongs to the family and changes no state. If an AC meter is
    // replaced by a DC one the result is still REQUEST_DONE, and the model code changes only when
    // identify runs.
    return isAcceptedModel(code) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceTAHIK::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDeviceTAHIK::readSteps(int& count) const {
    const TahikModelRow* row = tahikModel(modelCode.load());
    // One block holds all values of a model, so the count is 1, or 0 with a null pointer while no
    // model is known. The pointer leads into the static table and stays valid.
    count = row ? 1 : 0;
    return row ? &row->read : nullptr;
}

bool XCDriverDeviceTAHIK::sendPendingCommands(XCDriverConnection* line) {
    if (!resetExtremesPending)
        return true;
    resetDeviceExtremes(line);
    newData = false;
    errorCount = 0;
    resetExtremesPending = false;
    return true;
}

bool XCDriverDeviceTAHIK::resetDeviceExtremes(XCDriverConnection* line) {
    const TahikModelRow* row = tahikModel(modelCode.load());
    // Sends one write of 0 with function 6 for each listed register: two for AC, eight for ZUR,
    // none for CT. A null line or an unknown model ends the loop before its first pass.
    for (size_t i = 0; line && row && i < row->zeroCount; ++i) {
        XCModBusTransaction t(40, 0);
        if (t.buildWriteSingle(stationNumber, row->zeroed[i], 0, 6))
            line->execute(&t, true);
    }
    return true;
}

void XCDriverDeviceTAHIK::sample(uint32_t code, double value) {
    sampleCode(code, value);
}

// The step number is not used, because each model has a single read. The register numbers below
// are the device's own, not offsets into the answer: the AC block starts at 2 and its first value
// is fetched as 2.
void XCDriverDeviceTAHIK::decodeStep(int, const XCModBusTransaction& a) {
    const double mf = measureFactor.load();
    switch (modelCode.load()) {
    case TahikAC:
    case TahikWG:
        sample(TahikVars::kME, a.getRegister(2) * mf);
        sample(TahikVars::kVL, a.getRegister(4) * mf);
        sample(TahikVars::kPK, a.getRegister(6) * mf);
        break;
    case TahikDC:
        // DC values can be negative, hence the cast: a register of 0xFFF6 is -10, or -0.01 with
        // three decimals, and would otherwise be taken as 65526.
        sample(TahikVars::kME, static_cast<int16_t>(a.getRegister(2)) * mf);
        sample(TahikVars::kVL, static_cast<int16_t>(a.getRegister(4)) * mf);
        sample(TahikVars::kPK, static_cast<int16_t>(a.getRegister(6)) * mf);
        break;
    case TahikZUR: {
        const double vf = voltageFactor.load(), cf = currentFactor.load();
        sample(TahikVars::kVI, a.getRegister(1) * vf);
        sample(TahikVars::kAI, a.getRegister(2) * cf);
        // The whole part and the thousandths come in separate registers: 12 and 345 give 12.345.
        // The voltage and current decimals do not apply here.
        sample(TahikVars::kAPI, a.getRegister(3) + a.getRegister(4) * 0.001);
        // Register 5 counts thousands, so the pair is joined in decimal and not as two binary
        // words. Registers 5, 6 and 7 holding 12, 345 and 678 give 12345 and, with the thousandths
        // added below, 12345.678. The largest possible whole part, 65600535, fits 32 bits.
        const uint32_t kwh =
            static_cast<uint32_t>(a.getRegister(5)) * 1000u + static_cast<uint32_t>(a.getRegister(6));
        sample(TahikVars::kAE, kwh + a.getRegister(7) * 0.001);
        sample(TahikVars::kVMX, a.getRegister(8) * vf);
        sample(TahikVars::kVMN, a.getRegister(9) * vf);
        sample(TahikVars::kAMX, a.getRegister(10) * cf);
        sample(TahikVars::kAMN, a.getRegister(11) * cf);
        sample(TahikVars::kAPMX, a.getRegister(12) + a.getRegister(13) * 0.001);
        sample(TahikVars::kAPMN, a.getRegister(14) + a.getRegister(15) * 0.001);
        break;
    }
    case TahikFT:
        // Each of the three values has its own decimal register: a raw 12345 with 2 in register 3
        // gives 123.45. The peak comes before the valley here, unlike in the other models with ME,
        // PK and VL.
        sample(TahikVars::kME, tahikU32(a, 1) * tahikPowerOfTen(a.getRegister(3)));
        sample(TahikVars::kPK, tahikU32(a, 4) * tahikPowerOfTen(a.getRegister(6)));
        sample(TahikVars::kVL, tahikU32(a, 7) * tahikPowerOfTen(a.getRegister(9)));
        break;
    case TahikTMP:
    case TahikSG: {
        // Register 3 is the decimal point of all three values.
        const double f = tahikPowerOfTen(a.getRegister(3));
        // These values are signed, so readings below zero keep their sign: a raw -235 with a
        // decimal point of 1 gives -23.5.
        sample(TahikVars::kME, analyserS32(a, 1) * f);
        sample(TahikVars::kVL, analyserS32(a, 4) * f);
        sample(TahikVars::kPK, analyserS32(a, 6) * f);
        break;
    }
    case TahikCT: {
        const uint32_t count = tahikU32(a, 1);
        // A count above 99999 cannot come from this counter, so it is dropped without a sample. A
        // valid one is passed on unscaled; getVariableValue applies the factors.
        if (count <= static_cast<uint32_t>(kTahikCounterMaximum))
            sample(TahikVars::kC1, count);
        break;
    }
    default:
        break;
    }
}

// ------------------------------------------------------ requests and files

int XCDriverDeviceTAHIK::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // Only type 1 is added to what the base offers; any other result of the base, errors included,
    // is returned unchanged.
    if (base != REQUEST_UNSUPPORTED || type != 1)
        return base;
    // Identifies the device first, so that the model text written by readSetup is that of the
    // meter now on the line.
    const int ready = verifyAndIdentify(line);
    return ready != REQUEST_DONE ? ready : readSetup(line, progress, document);
}

int XCDriverDeviceTAHIK::readSetup(XCDriverConnection*, XCHttpTaskProgress* progress, XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // Earlier content of the document is discarded. Nothing is read from the line here, since the
    // model code set by the identification is all that is reported; progress may be null.
    document->clear();
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress)
        progress->setPercentDone(0.0);
    information->setChildText(L"model", modelText(modelCode.load()));
    if (progress)
        progress->setPercentDone(100.0);
    return REQUEST_DONE;
}

int XCDriverDeviceTAHIK::writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}

void XCDriverDeviceTAHIK::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    // Goes ahead of the items already in the list, while the model's own are appended, so the
    // order of the result depends on both.
    items.insert(items.begin(), AnalyserHeaderItem{1, 392, 1.0});
    // Constants, whatever decimals are configured.
    if (modelCode.load() == TahikZUR) {
        items.push_back({1, 320, -1.0});
        items.push_back({1, 321, -3.0});
    } else {
        items.push_back({1, 480, -3.0});
    }
}

const AnalyserUnitEntry* XCDriverDeviceTAHIK::unitEntries(size_t& count) const {
    count = sizeof(kTahikUnits) / sizeof(kTahikUnits[0]);
    return kTahikUnits;
}

const AnalyserHistoryTable* XCDriverDeviceTAHIK::historyTable() const {
    // One table serves every model, so it has the energy group of ZUR as well as the count group
    // of CT. It is built on the first call, and the returned pointer stays valid.
    static const AnalyserHistoryTable table = {
        0,
        {},
        {{TahikVars::kAE, TahikVars::kAEB, TahikVars::kAEE},
         {TahikVars::kC1, TahikVars::kC1B, TahikVars::kC1E, kTahikCountLimits, 1}},
        {},
        999999999.0,
    };
    return &table;
}

double XCDriverDeviceTAHIK::counterIncreaseFactor(uint32_t counter) const {
    // The count is stored raw and needs its factors here: an increase of 250 with two decimals
    // (0.01) and a counter factor of 2 gives 5. The energy was already scaled when it was sampled,
    // so it gets 1.
    return counter == TahikVars::kC1 ? measureFactor.load() * counterFactor.load() : 1.0;
}
