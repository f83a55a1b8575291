/*
 * Polls a single-phase energy meter, keeps its maxima in step with the variables and reads or
 * writes its alarm set-up. identify checks the serial number and the model, then finds out whether
 * an alarm output is fitted; that result, kept in alarmOutputs, decides whether the poll visits
 * the output step. A variable reset only marks a restart of the maxima as pending, and the work is
 * left to the polling cycle. The set-up methods turn register blocks into XML and back, and ask
 * for the alarm registers only when an alarm is involved.
 */
#include "drivers/panel_meters/XCDriverDeviceLG.h"

#include <cstdlib>

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceLG.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The values are the variable codes used by the step decoder, the unit table and the history
// table, so they must agree with the variables the constructor creates.
enum LgCode : uint32_t {
    LgVI1 = 0,
    LgAI1 = 1,
    LgAPI1 = 2,
    LgHZI = 3,
    LgVMX1 = 4,
    LgAMX1 = 5,
    LgAPMX1 = 6,
    LgHZMX = 7,
    LgAE = 8,
    LgPAE = 9,
    LgAEB = 10,
    LgAEE = 11,
    LgDO1 = 12
};

// The readings, the maxima (read again after a restart that waits) and the
// alarm output.
const AnalyserReadStep kLgSteps[] = {
    {4, 0, 12, 0, false},
    {4, 96, 12, 0, true},
    {1, 0, 3, 0, false},
};
// The array index is the step number used in stepVisited and decodeStep, so the order of the steps
// must match both switches.
const int kLgStepCount = sizeof(kLgSteps) / sizeof(kLgSteps[0]);

// The meter's "no maximum yet" value.
const uint32_t kLgNoMaximum = 0x80000001u;

const AnalyserIdentity kLgIdentity = {10000, 326000000u, 326999999u, 10000, 56};

// Output code and coil address: coil 0 is the one that step 2 of the poll reads back.
const AnalyserOutputCoil kLgOutputs[] = {{LgDO1, 0}};

const AnalyserUnitEntry kLgUnits[] = {
    {L"V", false, {}, {LgVI1, LgVMX1}}, {L"A", false, {}, {LgAI1, LgAMX1}},
    {L"HZ", true, {}, {LgHZI, LgHZMX}}, {L"AP", false, {}, {LgAPI1, LgAPMX1}},
    {L"AE", false, {}, {LgAE, LgPAE}},
};

const int kLgTries = 3;

void lgProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Whether the description coils give an alarm output: either alarm kind
// field holds 1, 2 or 3.
bool lgHasAlarm(const XCModBusTransaction& bits) {
    // The two kind fields are neighbouring groups of four bits, 10004 to 10007 and 10000 to 10003.
    // Values of 0 or above 3 count as no alarm.
    const unsigned first = bits.getBitsValue(10004, 4);
    const unsigned second = bits.getBitsValue(10000, 4);
    return (first >= 1 && first <= 3) || (second >= 1 && second <= 3);
}

// The decimal number of the element's text (missing or empty: 0).
long lgSetupNumber(const XmlNode* alarm, const wchar_t* name) {
    XCString text;
    alarm->getChildTextUtf8(text, name, "");
    // Parsing stops at the first character that is no digit, so "12x" gives 12 and a text without
    // a number gives 0.
    return std::strtol(text.data(), nullptr, 10);
}

// The element's text as a decimal real, truncated to a signed 32-bit
// number (held to its range; missing, empty or no number: 0), as the
// register pair takes it.
uint32_t lgSetupLimit(const XmlNode* alarm, const wchar_t* name) {
    XCString text;
    alarm->getChildTextUtf8(text, name, "");
    const double value = std::strtod(text.data(), nullptr);
    // Written as a negated comparison so that NaN, which fails every comparison, enters this
    // branch too and ends as 0. A value of -3000000000 ends as 0x80000000.
    if (!(value > -2147483648.0))
        return value < 0.0 ? 0x80000000u : 0u;
    // The range has to be settled before the cast, because converting a double outside the int32_t
    // range is undefined behaviour.
    if (!(value < 2147483647.0))
        return 0x7FFFFFFFu;
    // The fraction is cut towards zero and the sign kept in two's complement: 12.9 gives 12 and -5
    // gives 0xFFFFFFFB.
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

} // namespace

XCDriverDeviceLG::XCDriverDeviceLG() : XCDriverDeviceAnalyser(new XCDriverVarsDeviceLG()), alarmOutputs(0) {}

XCDriverDeviceLG::~XCDriverDeviceLG() {}

// A reset refused by the base class leaves the meter's maxima alone.
bool XCDriverDeviceLG::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    resetMaxMinPending = true;
    return true;
}

int XCDriverDeviceLG::start() {
    XCDriverDeviceAnalyser::start();
    // Cleared after the base start, so a reset requested in an earlier run does not carry over.
    resetMaxMinPending = false;
    // Flag 3 is set here before the meter is known; identify sets the flags again and drops 3 when
    // there is no alarm output.
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return 1;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceLG::identity() const {
    return kLgIdentity;
}

bool XCDriverDeviceLG::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction firmware(40, 0);
    const SerialIdentification found = identifyBySerial(line, presenceOnly, firmware);
    // Any result other than "go on" ends the identification here, and only "present" counts as
    // success.
    if (found != SerialIdentificationGoOn)
        return found == SerialIdentificationPresent;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 56, 1, 1))
        return false;
    // The 56 bits read start at 10000, so the model field at 10048 to 10055 is the last byte of
    // the answer.
    if (bits.getBitsValue(10048, 8) != 1) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    const bool alarm = lgHasAlarm(bits);
    // The poll looks at this number and the sampling at the enabled code, so both are set from the
    // same finding.
    alarmOutputs = alarm ? 1 : 0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        enableCode(LgDO1, alarm);
    }
    if (alarm)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDeviceLG::readSteps(int& count) const {
    count = kLgStepCount;
    return kLgSteps;
}

bool XCDriverDeviceLG::stepVisited(int step) const {
    // The readings and the maxima are always visited; the output is read only when identify found
    // one.
    return step != 2 || alarmOutputs.load() > 0;
}

// Each quantity takes two registers, read as one unsigned 32-bit number. A raw voltage of 2305
// gives 230.5 and a raw current of 1500 gives 1.5.
void XCDriverDeviceLG::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0:
        sampleCode(LgAE, analyserU32(a, 8) * 0.001);
        sampleCode(LgPAE, analyserU32(a, 10) * 0.001);
        sampleCode(LgVI1, analyserU32(a, 0) * 0.1);
        sampleCode(LgAI1, analyserU32(a, 2) * 0.001);
        sampleCode(LgAPI1, analyserU32(a, 4) * 0.001);
        sampleCode(LgHZI, analyserU32(a, 6) * 0.1);
        break;
    case 1:
        // No maximum since the restart: the maxima have no value, and the
        // cycle goes on, so that the readings still make records.
        if (analyserU32(a, 96) == kLgNoMaximum) {
            // The first maximum alone decides for all four. Sampled as a number, the marker would
            // show up as a voltage of about 214,748,365 and spoil the period's maximum.
            for (uint32_t code : {LgVMX1, LgAMX1, LgAPMX1, LgHZMX})
                if (XCVSVariable* v = findVariableByCode(code))
                    v->invalidateValue();
            break;
        }
        sampleCode(LgVMX1, analyserU32(a, 96) * 0.1);
        sampleCode(LgAMX1, analyserU32(a, 98) * 0.001);
        sampleCode(LgAPMX1, analyserU32(a, 100) * 0.001);
        sampleCode(LgHZMX, analyserU32(a, 102) * 0.1);
        break;
    case 2:
        sampleCode(LgDO1, a.getBit(0) ? 1.0 : 0.0);
        break;
    default:
        break;
    }
}

const AnalyserOutputCoil* XCDriverDeviceLG::outputCoils(size_t& count) const {
    count = 1;
    return kLgOutputs;
}

// ------------------------------------------------------- station and speed

bool XCDriverDeviceLG::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || speedCode == 11 || speedCode == 12 || speedCode == 13;
}

int XCDriverDeviceLG::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setAnalyserBaudRate(line, newStation, speedCode, 3, 3);
}

// ---------------------------------------------------------------- set-up

int XCDriverDeviceLG::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                XmlDocument* document) {
    // The document is filled as the reads succeed, so after a later failure it holds the parts
    // read until then.
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    lgProgress(progress, 0.0);
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 56, 1, kLgTries))
        return REQUEST_NO_ANSWER;
    lgProgress(progress, 100.0 / 7.0);
    information->setChildText(L"model", bits.getBitsValue(10048, 8) == 1 ? L"D" : L"UNKNOWN");
    static const wchar_t* const inputs[3] = {L"30A", L"60A", L"10A"};
    const unsigned input = bits.getBitsValue(10012, 4);
    // Field values from 3 up have no text in the table; the element is then left out.
    if (input < 3)
        information->setChildText(L"inputType", inputs[input]);
    const bool alarm = lgHasAlarm(bits);
    information->setChildText(L"hasAlarm", setupFlag(alarm));
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1400, 3, block, kLgTries))
        return REQUEST_NO_ANSWER;
    lgProgress(progress, 200.0 / 7.0);
    // The characters come straight from the register bytes: 0x32 in the high byte of the first
    // register and 0x3135 in the second make "2.15".
    const wchar_t version[5] = {static_cast<wchar_t>(block[0] >> 8), L'.',
                                static_cast<wchar_t>(block[1] >> 8), static_cast<wchar_t>(block[1] & 0xFF),
                                0};
    information->setChildText(L"version", version);
    // Without an alarm output the document ends after "information", and the alarm registers are
    // not asked for.
    if (!alarm) {
        lgProgress(progress, 300.0 / 7.0);
        return REQUEST_DONE;
    }
    XmlNode* alarms = root->addChild(L"alarms");
    if (!readSetupRegisters(line, 1150, 6, block, kLgTries))
        return REQUEST_NO_ANSWER;
    lgProgress(progress, 300.0 / 7.0);
    XmlNode* entry = alarms->addChild(L"alarm");
    entry->setChildText(L"num", L"0");
    // The variable code sits in the high byte of the last register: 0x0500 is code 5.
    entry->setChildUnsigned(L"varCode", block[5] >> 8);
    // The high word comes first: 0x0001 and 0x86A0 make 100000.
    entry->setChildUnsigned(L"max", (static_cast<unsigned>(block[0]) << 16) | block[1]);
    entry->setChildUnsigned(L"min", (static_cast<unsigned>(block[2]) << 16) | block[3]);
    entry->setChildUnsigned(L"delay", block[4]);
    return REQUEST_DONE;
}

int XCDriverDeviceLG::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                 XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    const bool alarm = setupIsTrue(root, L"information/hasAlarm");
    const XmlNode* entry = root ? root->findNode(L"alarms/alarm") : nullptr;
    // An alarm said to be there but not given is not written as zeros.
    if (alarm && !entry)
        return REQUEST_NO_ANSWER;
    std::vector<uint16_t> block;
    if (alarm) {
        const uint32_t max = lgSetupLimit(entry, L"max");
        const uint32_t min = lgSetupLimit(entry, L"min");
        const long delay = lgSetupNumber(entry, L"delay");
        const long varCode = lgSetupNumber(entry, L"varCode");
        // The same layout as readSetup takes apart: two words each for max and min, then the
        // delay, then the code in the high byte. Only the low 16 bits of the delay fit, so 70000
        // would go out as 4464.
        block = {static_cast<uint16_t>(max >> 16), static_cast<uint16_t>(max & 0xFFFF),
                 static_cast<uint16_t>(min >> 16), static_cast<uint16_t>(min & 0xFFFF),
                 static_cast<uint16_t>(delay),     static_cast<uint16_t>((varCode & 0xFF) << 8)};
    }
    // Each pass tries the block once, so maxErrors bounds the total number of attempts. Without an
    // alarm nothing can fail before the coil, and the first pass finishes.
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        lgProgress(progress, 0.0);
        if (alarm && !writeSetupRegisters(line, 1150, block, 1))
            continue;
        lgProgress(progress, 50.0);
        // The coil follows only a block that was written; a failed block goes back to the start of
        // the loop without reaching it.
        sendCommandCoilOnce(line, 2000);
        lgProgress(progress, 100.0);
        markChanged();
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

// ------------------------------------------------------- records and units

void XCDriverDeviceLG::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    analyserEnergyHeaderItems(items);
}

const AnalyserUnitEntry* XCDriverDeviceLG::unitEntries(size_t& count) const {
    // The count comes from the table itself, so an added unit needs no change here.
    count = sizeof(kLgUnits) / sizeof(kLgUnits[0]);
    return kLgUnits;
}

const AnalyserHistoryTable* XCDriverDeviceLG::historyTable() const {
    // The counter wraps after 999,999,999 counts: one that went down from
    // above 98 % of it rolled over.
    static const AnalyserHistoryTable table = {0, {}, {{LgAE, LgAEB, LgAEE}}, {}, 999999999.0};
    // The table is a function-local static, so the pointer stays valid after the call. It lists
    // the AE counter alone; the partial counter LgPAE has no entry.
    return &table;
}
