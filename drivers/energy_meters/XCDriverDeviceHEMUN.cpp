/*
 * Drives a billing meter that gives its live values over Modbus and, where IEC access is on, uses
 * IEC 870-5-102 for identification, clock and stored data. Each pollStep call does one piece of
 * work: identification if needed, then one register block of kHemunReads, until endOfCycle makes
 * at most one download and reads the clock. identify settles the counts, scales and enabled
 * variables that decoding relies on, so it comes before the reads. Decoded values go into
 * variables found by code, and prepareStoreRecord turns those into the snapshots that are written
 * to file. driverMutex guards the variables and the link values of a request, which count only for
 * the thread that set them.
 */
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"

#include <cwchar>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "drivers/energy_meters/BillingMeterTable.h"
#include "drivers/energy_meters/XCDriverVarsDeviceHEMUN.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

typedef XCDriverVarsDeviceHEMUN HemunVars;

// Failed block reads in a row before pollStep reports a time-out; one successful read sets the
// count back to 0.
const int kHemunMaxErrors = 4;
// Serves both as the size of kHemunReads and as the step number at which pollStep turns to
// endOfCycle.
const int kHemunEndOfCycle = 33;

// IEC request kinds the identification sends beside the kit's own.
enum HemunRequest {
    kHemunInformation = 5,
    kHemunIdentDates = 13,
    kHemunCurveChannels = 26,
    kHemunDemandUnit = 27,
    kHemunReportedKind = 28
};

// Variable codes of the table.
enum : uint32_t {
    // A name ending in 1 is the first code of a run. Voltages, currents and power factors have
    // three codes, one per phase (VI1 is 0 to 2); powers have a fourth for the total (API1 is 10
    // to 13). The runs adjoin, so an index one too high writes into the next quantity.
    kHemunVI1 = 0,
    kHemunAI1 = 3,
    kHemunVAI1 = 6,
    kHemunAPI1 = 10,
    kHemunCPI1 = 14,
    kHemunIPI1 = 18,
    kHemunNCPI1 = 22,
    kHemunNIPI1 = 26,
    kHemunNAPI1 = 30,
    kHemunNVAI1 = 34,
    kHemunNPFI1 = 38,
    kHemunPFI1 = 41,
    kHemunAE = 44,
    kHemunTC1 = 246,
    kHemunQuad = 249,
    kHemunFirstClosing = 261,
    kHemunLastClosingValue = 1016,
    kHemunLastClosing = 1071,
    kHemunYear = 1072,
    // These lie inside the closing range 261 to 1071; identifyOverIec sets their units from the
    // meter's answer when variant is 1.
    kHemunFirstMD = 621,
    kHemunLastMD = 650
};

// The Modbus reads of the cycle, steps 0 to 32: first register, count and
// the first variable written (energies and contract blocks: one unsigned
// pair per variable, the total of a block at the tenth code).
struct HemunRead {
    int first;
    int count;
    uint32_t code;
};
// Row numbers are step numbers, and nextStep and decodeStep refer to them directly, so an inserted
// row shifts both. decodeStep also repeats the register addresses of steps 6 to 8 and 30 to 32 as
// literals, which must change together with the rows. The last row has a count of 0 because
// pollRead works it out from ioCount.
const HemunRead kHemunReads[kHemunEndOfCycle] = {
    {1800, 2, 44},   {1808, 2, 45},  {1816, 2, 46},   {1824, 2, 47},  {1832, 2, 48},   {1840, 2, 49},
    {1842, 18, 0},   {1862, 24, 6},  {4096, 1, 242},  {2570, 2, 246}, {2572, 2, 247},  {2574, 2, 248},
    {1886, 12, 62},  {1904, 2, 71},  {1926, 12, 122}, {1944, 2, 131}, {1986, 12, 212}, {2004, 2, 221},
    {2066, 12, 72},  {2084, 2, 81},  {2106, 12, 132}, {2124, 2, 141}, {2166, 12, 222}, {2184, 2, 231},
    {2266, 12, 112}, {2284, 2, 121}, {2306, 12, 202}, {2324, 2, 211}, {2326, 12, 172}, {2344, 2, 181},
    {787, 1, 249},   {32, 1, 1078},  {256, 0, 1082},
};

// Tariffs 1..6 and the total of the contract energies a meter reporting a
// kind of 2 or less does not have, and the contract values: (first code,
// count).
const struct {
    uint32_t first;
    uint32_t count;
} kHemunWithoutContracts[] = {
    {62, 6},  {71, 1},  {122, 6}, {131, 1}, {212, 6}, {221, 1}, {72, 6},  {81, 1},  {132, 6}, {141, 1},
    {222, 6}, {231, 1}, {112, 6}, {121, 1}, {202, 6}, {211, 1}, {172, 6}, {181, 1}, {246, 4},
};

// The high word comes first: registers holding 1 and 2 give 65538. Both registers must lie in the
// block that was read.
uint32_t hemunU32(const XCModBusTransaction& t, int reg) {
    return (static_cast<uint32_t>(t.getRegister(reg)) << 16) | static_cast<uint32_t>(t.getRegister(reg + 1));
}

// Reads the same pair as two's complement: 0xFFFF and 0xFFFE give -2.
int32_t hemunS32(const XCModBusTransaction& t, int reg) {
    return static_cast<int32_t>(hemunU32(t, reg));
}

// The kind of scale factor of a curve channel's meter code (1..31).
int hemunCurveKind(int code) {
    // The tests run upwards and have no lower bound, so a code of 0 would pass as kind 8;
    // takeCurveChannels filters the range before it calls.
    if (code <= 6)
        return 8;
    if (code <= 10)
        return 9;
    // Four codes in a row share a kind: 11 to 14 give 11, 15 to 18 give 12, and 23 to 26 give 14.
    if (code <= 26)
        return 11 + (code - 11) / 4;
    if (code == 27)
        return 15;
    // Reached by 28 to 31. The results thus run from 8 to 15, within the sixteen entries of
    // scaleFactors.
    return 10;
}

} // namespace

// Leaves the driver in its state before any identification: no inputs or outputs, a reported kind
// of 0, curve channels without variables and the scales of variant 0.
XCDriverDeviceHEMUN::XCDriverDeviceHEMUN(int variantNumber)
    : XCDriverDeviceBillingMeter(new XCDriverVarsDeviceHEMUN(), HemunVars::kFirstBilling),
      variant(variantNumber), outputCount(0), ioCount(0), reportedKind(0), familyCode(0), downloadIEC(false),
      downloadKind(0), iecFailures(0), phasePowerFactors{0, 0, 0} {
    profileSchedule.period = XCTimeSpan(0, 1, 0, 0, 0, 0);
    profileSchedule.flag = false;
    closingSchedule.period = XCTimeSpan(1, 0, 0, 0, 0, 0);
    closingSchedule.flag = false;
    for (CurveChannel& channel : curveChannels)
        channel = CurveChannel{0, -1, -1};
    // Indexed by quantity: 0 voltage, 1 current, 3 power factor, 4 active, 5 reactive and 6
    // apparent power, 7 energy. Entries 8 to 15 match the kinds hemunCurveKind returns.
    // identifyOverIec replaces 4 to 7 when variant is 1.
    const double factors[16] = {0.1,  0.01, 0.1, 0.01, 0.01, 0.01, 0.01, 1.0,
                                0.01, 0.1,  0.1, 0.01, 0.01, 0.01, 0.01, 0.1};
    for (int i = 0; i < 16; ++i)
        scaleFactors[i] = factors[i];
    requestLink = RequestLink{false, std::thread::id(), 0, 0, 0, false};
    // 255 has the three low bits set that setShowContract tests, so all three contracts start out
    // wanted.
    setShowContract(255);
}

XCDriverDeviceHEMUN::~XCDriverDeviceHEMUN() {
    logMessage(LogInfo, L"Driver Hemun, name=%ls, deleted.", getName().data());
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceHEMUN::loadConfig(const XmlNode* element) {
    const int result = XCDriverDevice::loadConfig(element);
    if (!result || element == nullptr)
        return result;
    logMessage(LogInfo, L"Loading Hemun config, name=%ls", getName().data());
    loadBillingKeys(element);
    XCWString text;
    element->getChildText(text, L"downloadIEC", L"F");
    // Only the exact text F, also the default, switches the download off; any other text switches
    // it on.
    downloadIEC = !(text == XCWString(L"F"));
    element->getChildText(olsonZone, L"olsonZone", L"");
    if (downloadIEC)
        zone.load(olsonZone);
    if (downloadIEC && !accessConfigured)
        logMessage(LogErr, L"Device '%ls': IEC access is off until its password is configured",
                   getName().data());
    // Without IEC nothing can fill the closing variables or the six codes from kHemunYear (1072 to
    // 1077), so they are disabled. This test must follow the loading of downloadIEC and the
    // billing keys, on which the answer depends.
    if (!isIecEnabled()) {
        setClosingVariablesEnabled(false);
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        for (uint32_t code = kHemunYear; code < kHemunYear + 6; ++code)
            enableCode(code, false);
    }
    return 1;
}

// A failure of the base class does not stop the driver's own keys from being written; its result
// is still what the caller gets. A null element ends the work after the base call.
int XCDriverDeviceHEMUN::saveConfig(XmlNode* element) const {
    const int result = XCDriverDevice::saveConfig(element);
    if (element == nullptr)
        return result;
    saveBillingKeys(element);
    element->setChildInt(L"addressLink", addressLink);
    element->setChildInt(L"measure", measure);
    saveAccessKey(element);
    element->setChildText(L"downloadIEC", downloadIEC ? L"T" : L"F");
    element->setChildText(L"olsonZone", olsonZone);
    return result;
}

// Applies the display factor and decimals of each configured unit to the codes that share it. A
// unit absent from the configuration leaves its variables as they are.
void XCDriverDeviceHEMUN::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    const struct {
        const wchar_t* key;
        // Two inclusive code ranges. {1, 0} is an empty one, since the loop starts above its end;
        // only AP-VA needs both, for import codes 6 to 13 and export codes 30 to 37.
        uint32_t ranges[2][2];
    } entries[] = {
        {L"unit?name=V?", {{0, 2}, {1, 0}}},        {L"unit?name=A?", {{3, 5}, {1, 0}}},
        {L"unit?name=AP-VA?", {{6, 13}, {30, 37}}}, {L"unit?name=CP-IP?", {{14, 29}, {1, 0}}},
        {L"unit?name=AE?", {{44, 45}, {1, 0}}},     {L"unit?name=CE-IE?", {{46, 49}, {1, 0}}},
    };
    for (const auto& entry : entries) {
        const XmlNode* unit = units->findNode(entry.key);
        if (unit == nullptr)
            continue;
        // A child missing from the node yields 500, which is passed on to setDisplayFormat like a
        // configured number.
        const int factor = unit->getChildInt(L"factor", 500);
        const int decimals = unit->getChildInt(L"decimals", 500);
        CSyncLock lock(&driverMutex);
        // The lock is taken anew for each unit, so a failure here ends the loop with the earlier
        // units already applied.
        if (!lockOrReport(lock, L"variable"))
            return;
        for (const auto& range : entry.ranges)
            for (uint32_t code = range[0]; code <= range[1]; ++code)
                if (XCVSVariable* v = findVariableByCode(code))
                    v->setDisplayFormat(factor, decimals);
    }
}

// Bits 0 to 2 of the mask stand for the three contracts; higher bits are not looked at here. A
// mask of 5 enables the first and third and disables the second.
void XCDriverDeviceHEMUN::setShowContract(int mask) {
    XCDriverDeviceBillingMeter::setShowContract(mask);
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t c = 0; c < 3; ++c) {
        const bool wanted = ((mask >> c) & 1) != 0;
        XCVSVariable* first = findVariableByCode(HemunVars::kFirstContractEnergy + 10 * c);
        // The first code of a contract speaks for all sixty of its codes: if it already has the
        // wanted state, the others are not touched. Code that switches single contract variables
        // must keep this shortcut in mind.
        if (first == nullptr || first->isEnabled() == wanted)
            continue;
        // Six kinds of energy with ten codes each; the kinds lie kFamilyMembers codes apart and
        // the contracts ten apart within a kind.
        for (uint32_t kind = 0; kind < 6; ++kind)
            for (uint32_t k = 0; k < 10; ++k)
                enableCode(HemunVars::kFirstContractEnergy + 10 * c + k +
                               BillingMeterTable::kFamilyMembers * kind,
                           wanted);
    }
}

void XCDriverDeviceHEMUN::setClosingVariablesEnabled(bool enabled) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t code = kHemunFirstClosing; code <= kHemunLastClosing; ++code)
        enableCode(code, enabled);
}

// The caller holds driverMutex. A code without a variable is passed over, which lets callers run
// over whole ranges that may have gaps.
void XCDriverDeviceHEMUN::enableCode(uint32_t code, bool enabled) {
    if (XCVSVariable* v = findVariableByCode(code)) {
        if (enabled)
            v->enable();
        else
            v->disable();
    }
}

// Needs driverMutex held by the caller, as enableCode does, and likewise ignores a code without a
// variable.
void XCDriverDeviceHEMUN::setCode(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

// ------------------------------------------------------------ link values of a request

void XCDriverDeviceHEMUN::setLinkParameters(int address, int measurePoint, int password, bool download) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    // The thread id ties the values to the request being served, so a poll running on another
    // thread keeps the configured ones. There is one slot: a second call replaces the values of
    // the first.
    requestLink = RequestLink{true,         std::this_thread::get_id(),      address,
                              measurePoint, static_cast<uint32_t>(password), download};
}

// The base class fills in its link values first; those of the request then overwrite them, so the
// order of the two parts matters.
void XCDriverDeviceHEMUN::prepareLink(XCIEC8705102Transaction& t) {
    XCDriverDeviceBillingMeter::prepareLink(t);
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (!requestLink.set || requestLink.thread != std::this_thread::get_id())
        return;
    t.setLinkAddress(requestLink.addressLink);
    t.setAsduAddress(requestLink.measure);
    t.setAccessKey(requestLink.access);
}

// Within a request its own download flag decides, even against the configuration; any other thread
// gets the configured answer.
bool XCDriverDeviceHEMUN::requestIecEnabled() {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (requestLink.set && requestLink.thread == std::this_thread::get_id())
        return requestLink.downloadIEC;
    return isIecEnabled();
}

int XCDriverDeviceHEMUN::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    int result = XCDriverDeviceBillingMeter::deviceRequest(line, type, progress, document);
    // The base class has the first say on each type. Only a type 2 it does not support is handled
    // here, and the setup is written only after the meter has answered on Modbus.
    if (result == REQUEST_UNSUPPORTED && type == 2) {
        result = verifyIdentity(line);
        if (result == REQUEST_DONE)
            result = writeSetup(line, document);
    }
    // The values given for this request end with it.
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    // The thread is compared again so that values meanwhile set by another thread for its own
    // request survive.
    if (requestLink.set && requestLink.thread == std::this_thread::get_id())
        requestLink.set = false;
    return result;
}

// ------------------------------------------------------------ life cycle

int XCDriverDeviceHEMUN::start() {
    XCDriverDeviceBillingMeter::start();
    const XCDateTime now = nowUtc();
    for (DownloadSchedule* schedule : {&profileSchedule, &closingSchedule}) {
        // Due times start at the current moment cut down to the period, so they are not in the
        // future and each download is due the first time its turn comes.
        schedule->nextDue = now;
        schedule->nextDue.truncateToPeriod(schedule->period);
        schedule->resumeFrom = XCDateTime();
    }
    downloadKind = 0;
    iecFailures = 0;
    // The -1 closes the list. identify later passes the same bits with 20 added.
    setSelectionFlagBits(2, 4, 5, 6, 14, 19, -1);
    setMaxErrors(kHemunMaxErrors);
    return 1;
}

bool XCDriverDeviceHEMUN::isBaudRateSupported(int speedCode) const {
    return speedCode >= 13 && speedCode <= 15;
}

// The two registers serve only to get an answer; their contents are not looked at.
bool XCDriverDeviceHEMUN::modbusPresence(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    return readRegistersWithRetry(t, line, stationNumber, 768, 2, 4, 1);
}

int XCDriverDeviceHEMUN::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    return modbusPresence(line) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceHEMUN::identify(XCDriverConnection* line, bool presenceOnly) {
    if (!modbusPresence(line))
        return false;
    // A presence check ends before any state is reset, so it cannot disturb an identified device.
    if (presenceOnly)
        return true;
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        // Values from an earlier identification are dropped first. With IEC off nothing sets
        // ioCount again, so it stays 0, the input and counter variables are disabled below, and
        // steps 31 and 32 are skipped.
        integrationPeriod = XCTimeSpan();
        ioCount = 0;
    }
    if (isIecEnabled()) {
        XCIEC8705102Transaction t;
        prepareLink(t);
        if (!startSession(line, t))
            return false;
        const bool identified = identifyOverIec(line, t);
        // Copied before the session is closed, so that the log shows the cause the identification
        // ended with.
        const int cause = lastCot;
        endSession(line, t);
        if (!identified) {
            logMessage(LogErr, L"Device '%ls': IEC identification failed (cause %d)", getName().data(),
                       cause);
            return false;
        }
    }
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        // Enables as many counters and digital inputs as the model has and disables the rest of
        // the four: an ioCount of 2 leaves C1, C1 + 1, DI1 and DI1 + 1 on.
        for (uint32_t i = 0; i < 4; ++i) {
            const bool present = i < static_cast<uint32_t>(ioCount.load());
            enableCode(HemunVars::kC1 + i, present);
            enableCode(HemunVars::kDI1 + i, present);
        }
    }
    setSelectionFlagBits(2, 4, 5, 6, 14, 19, 20, -1);
    return true;
}

// Needs an open session. Every answer is checked for cause, length and type byte before its fields
// are used; in these conditions answerOf must stand before the tests of a, because it fills the
// buffer. Apart from the reported kind, a wrong or absent answer fails the whole identification.
bool XCDriverDeviceHEMUN::identifyOverIec(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kHemunInformation, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 261 ||
        a[7] != 142)
        return false;
    // The model text is bytes 213..224; its tenth character names the
    // family, its ninth the inputs and outputs.
    const uint8_t* model = a + 213;
    if (model[9] != 'B')
        return false;
    int io = 0, outputs = 0;
    // A letter not listed leaves both counts at 0 and does not fail the identification.
    switch (model[8]) {
    case '5':
        io = 4;
        outputs = 2;
        break;
    case 'A':
        io = 4;
        break;
    case 'D':
        io = 2;
        outputs = 4;
        break;
    case '3':
        outputs = 4;
        break;
    default:
        break;
    }
    // Firmware 7.1 is the premium one, which only the ZESUL runs; its
    // period byte moved one place.
    const bool premium = a[229] == 7 && a[230] == 1;
    const int periodMinutes = premium ? a[71] : a[72];
    // The configured variant must agree with the firmware in both directions: a 7.1 meter fails
    // under variant 0, and any other firmware fails under variant 1. A period of 0 is refused
    // because it becomes the integration period.
    if (premium != (variant == 1) || periodMinutes == 0)
        return false;
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        familyCode = 4;
        ioCount = io;
        outputCount = outputs;
        integrationPeriod = XCTimeSpan(0, 0, periodMinutes, 0, 0, 0);
    }
    if (outputs != 0) {
        // The number of outputs the meter reports replaces the model's.
        XmlDocument scratch;
        // The root node belongs to a local document, so whatever is written to it is dropped on
        // leaving the block.
        if (!readOutputs(line, t, scratch.createRoot(L"main")))
            return false;
    }
    // This answer is optional. Without it reportedKind keeps its value, 0 after construction, and
    // the meter is treated as having no contracts.
    if (exchangeRequest(line, t, kHemunReportedKind, nullptr, 0) && lastCot == 5 && answerOf(t, a) == 17 &&
        a[7] == 251)
        reportedKind = a[14];
    if (reportedKind <= 2) {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        // The last block, 246 to 249, takes in the three contract values and the quadrant.
        // Together the blocks match the reads of steps 12 to 29, 9 to 11 and 30, which nextStep
        // jumps over for the same kinds.
        for (const auto& block : kHemunWithoutContracts)
            for (uint32_t i = 0; i < block.count; ++i)
                enableCode(block.first + i, false);
    }
    if (!exchangeRequest(line, t, kHemunIdentDates, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 25 ||
        a[7] != 131)
        return false;
    const XCDateTime first = decodeTimeTag(a + 13);
    const XCDateTime last = decodeTimeTag(a + 18);
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        identDate1 = first;
        identDate2 = last;
    }
    if (!first.isValid() || !last.isValid())
        return false;
    if (variant != 1)
        return true;

    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        // Variant 1 reports finer steps. A raw energy of 12345 becomes 123.45 here, where the
        // factor 1.0 of the constructor would give 12345. The decimals set below go with these
        // factors, so the two change together.
        scaleFactors[4] = scaleFactors[5] = scaleFactors[6] = 0.001;
        scaleFactors[7] = 0.01;
        for (uint32_t code = kHemunVAI1; code <= 37; ++code)
            if (XCVSVariable* v = findVariableByCode(code))
                v->setDisplayDecimals(3);
        for (uint32_t code = kHemunAE; code <= 49; ++code)
            if (XCVSVariable* v = findVariableByCode(code))
                v->setValueFormat(v->getUnitsFactor(), 2);
    }
    if (!readCurveChannels(line, t))
        return false;
    // Runs after readCurveChannels has stored the layout in curveChannels, since it compares that
    // array with the saved file.
    syncCurveChannelFile();
    if (!exchangeRequest(line, t, kHemunDemandUnit, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 19 ||
        a[7] != 248 || a[13] != 57)
        return false;
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t code = kHemunFirstMD; code <= kHemunLastMD; ++code)
        if (XCVSVariable* v = findVariableByCode(code))
            v->setUnits(a[14] == 1 ? 3 : 4);
    return true;
}

// The eight channel codes are bytes 14 to 21 of the answer. They are copied out first, and a
// refused answer leaves the present layout untouched.
bool XCDriverDeviceHEMUN::readCurveChannels(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kHemunCurveChannels, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 24 ||
        a[7] != 248 || a[13] != 55)
        return false;
    int codes[8];
    for (int k = 0; k < 8; ++k)
        codes[k] = a[14 + k];
    takeCurveChannels(codes);
    return true;
}

void XCDriverDeviceHEMUN::takeCurveChannels(const int codes[8]) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (int k = 0; k < 8; ++k) {
        const int code = codes[k];
        CurveChannel& channel = curveChannels[k];
        channel.meterCode = code;
        // An unknown code keeps its meterCode, so syncCurveChannelFile still notices when it
        // changes, but the channel gets no variable and no kind.
        if (code < 1 || code > 31) {
            channel.variableCode = -1;
            channel.kind = -1;
            continue;
        }
        // Codes 1 to 31 map to variables 1086 to 1116.
        channel.variableCode = 1085 + code;
        channel.kind = hemunCurveKind(code);
        const uint32_t m = static_cast<uint32_t>(code);
        enableCode(1085 + m, true);
        // The first six codes have two further variables each: code 6 enables 1116, 1122 and 1128.
        if (m <= 6) {
            enableCode(1116 + m, true);
            enableCode(1122 + m, true);
        }
    }
}

// Compares the channel layout just read with the one saved in the device's .xaux file and acts
// only on a difference. Without settings, a configuration path or a usable id it does nothing.
void XCDriverDeviceHEMUN::syncCurveChannelFile() {
    const DriverSettings* settings = DriverSettings::getInstance();
    const XCWString id = getId();
    // The id becomes part of a file name, so one that could lead out of the folder is refused.
    if (settings == nullptr || settings->getCfgPath().isEmpty() || !isFolderBoundName(id))
        return;
    XCWString path = settings->getCfgPath();
    path += id;
    path += L".xaux";
    XmlDocument document;
    // A file that is absent or cannot be parsed starts as an empty document; all eight keys then
    // count as changed.
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        document.clear();
        document.createRoot(L"cfg");
    }
    XmlNode* curve = document.getRoot()->findNode(L"varsCurve");
    if (curve == nullptr)
        curve = document.getRoot()->addChild(L"varsCurve");
    bool changed = false;
    for (int k = 0; k < 8; ++k) {
        wchar_t key[8];
        std::swprintf(key, 8, L"var%d", k);
        const int code = curveChannels[k].meterCode;
        if (curve->findNode(key) != nullptr && curve->getChildInt(key, -1) == code)
            continue;
        curve->setChildInt(key, code);
        changed = true;
    }
    // An unchanged layout must stop here, or every identification would set aside the curve files
    // still in use.
    if (!changed)
        return;
    // The document is replaced atomically. The TVF files of the old channel
    // layout go aside whether or not it could be saved: new records must
    // never land in a file whose fields are other channels'.
    if (!document.saveAs(path.data()))
        logMessage(LogErr, L"Device '%ls': the curve channels could not be saved", getName().data());
    retireTvfFiles();
}

// ------------------------------------------------------------ polling

int XCDriverDeviceHEMUN::pollStep(XCDriverConnection* line) {
    // Returns 1 after a step within the cycle and 2 when the line is not fit for use or the meter
    // has timed out; otherwise the result comes from identification or endOfCycle.
    if (!checkLine(line))
        return 2;
    // A timed-out meter gets three more attempts before the next time-out.
    if (errorCount >= maxErrors) {
        // With a maximum of 4 the count goes back to 1, so three more failures bring it to 4
        // again.
        errorCount = maxErrors - 3;
        setStatus(STATUS_TIMEOUT);
        return 2;
    }
    if (const int identification = identifyIfNeeded(line))
        return identification;
    const int step = pollStepIndex;
    // A negative index marks a cycle not yet begun; this call only sets the first step and sends
    // no read.
    if (step < 0) {
        pollStepIndex = 0;
        return 1;
    }
    if (step >= kHemunEndOfCycle)
        return endOfCycle(line);
    return pollRead(line, step);
}

int XCDriverDeviceHEMUN::pollRead(XCDriverConnection* line, int step) {
    const HemunRead& read = kHemunReads[step];
    // Each counter takes two registers: four of them make a read of 8, registers 256 to 263.
    const int count = step == 32 ? 2 * ioCount.load() : read.count;
    if ((step == 31 || step == 32) && ioCount == 0) {
        pollStepIndex = nextStep(step);
        return 1;
    }
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, read.first, count, 4, 1)) {
        // The step index stays where it is, so the next call asks for the same block again until
        // it succeeds or the time-out is reached.
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    decodeStep(step, t);
    pollStepIndex = nextStep(step);
    return 1;
}

int XCDriverDeviceHEMUN::nextStep(int step) const {
    // Goes from the outputs straight to the inputs, past the contract energies, contract values
    // and quadrant of steps 9 to 30. reportedKind starts at 0, so without an IEC answer they are
    // not read.
    if (step == 8 && (variant == 1 || reportedKind <= 2))
        return 31;
    return step + 1;
}

void XCDriverDeviceHEMUN::decodeStep(int step, const XCModBusTransaction& t) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    const HemunRead& read = kHemunReads[step];
    // One variable per register pair, all with the energy scale. Step 12 reads 12 registers from
    // 1886 into codes 62 to 67, and step 13 puts the total into 71; codes 68 to 70 are not read.
    if (step <= 5 || (step >= 12 && step <= 29)) {
        for (int i = 0; 2 * i < read.count; ++i)
            setCode(read.code + static_cast<uint32_t>(i), hemunU32(t, read.first + 2 * i) * scaleFactors[7]);
        return;
    }
    switch (step) {
    case 6:
        for (uint32_t i = 0; i < 3; ++i) {
            const int o = 2 * static_cast<int>(i);
            setCode(kHemunVI1 + i, hemunS32(t, 1842 + o) * scaleFactors[0]);
            setCode(kHemunAI1 + i, hemunS32(t, 1848 + o) * scaleFactors[1]);
            // Kept aside and not written yet, because whether they belong to import or export
            // follows from the sign of the active power, which step 7 brings.
            phasePowerFactors[i] = hemunS32(t, 1854 + o) * scaleFactors[3];
        }
        break;
    case 7:
        decodeQuadrants(t);
        break;
    case 8:
        for (uint32_t i = 0; i < 4; ++i)
            setCode(HemunVars::kDO1 + i, (t.getRegister(4096) >> i) & 1 ? 1.0 : 0.0);
        break;
    // A pair holding 0xFFFFFFFF therefore gives 0, not 4294967296.
    case 9:
    case 10:
    case 11:
        // The addition wraps at 32 bits before the conversion.
        setCode(read.code, static_cast<uint32_t>(hemunU32(t, read.first) + 1u));
        break;
    case 30:
        setCode(kHemunQuad, t.getRegister(787) & 0x0F);
        break;
    case 31:
        for (uint32_t i = 0; i < static_cast<uint32_t>(ioCount.load()); ++i)
            setCode(HemunVars::kDI1 + i, (t.getRegister(32) >> i) & 1 ? 1.0 : 0.0);
        break;
    case 32:
        for (uint32_t i = 0; i < static_cast<uint32_t>(ioCount.load()); ++i)
            setCode(HemunVars::kC1 + i, hemunU32(t, 256 + 2 * static_cast<int>(i)));
        break;
    default:
        break;
    }
}

// Each quantity is written on the side that applies and set to 0 on the other, so no value from an
// earlier direction is left standing. It relies on the power factors stored by step 6 of the same
// cycle.
void XCDriverDeviceHEMUN::decodeQuadrants(const XCModBusTransaction& t) {
    // Phases 1..3 and the total (i = 3): import quantities under the plain
    // names, export ones under the N names; inductive reactive power IPI,
    // capacitive CPI.
    for (uint32_t i = 0; i < 4; ++i) {
        const int o = 2 * static_cast<int>(i);
        const int32_t p = hemunS32(t, 1862 + o);
        const double q = hemunS32(t, 1870 + o) * scaleFactors[5];
        const double s = hemunS32(t, 1878 + o) * scaleFactors[6];
        // A power of exactly 0 counts as import.
        const bool import = p >= 0;
        // With the scale 0.01, a raw -500 gives NAPI 5.0 and API 0. The conversion to double comes
        // before the sign change because the lowest 32-bit value has no positive counterpart.
        setCode((import ? kHemunAPI1 : kHemunNAPI1) + i,
                (import ? p : -static_cast<double>(p)) * scaleFactors[4]);
        setCode((import ? kHemunVAI1 : kHemunNVAI1) + i, s);
        setCode((import ? kHemunNAPI1 : kHemunAPI1) + i, 0);
        setCode((import ? kHemunNVAI1 : kHemunVAI1) + i, 0);
        // Power factors have no total. With i = 3 the import write would land on code 44, the
        // first energy.
        if (i < 3) {
            setCode((import ? kHemunPFI1 : kHemunNPFI1) + i, phasePowerFactors[i]);
            setCode((import ? kHemunNPFI1 : kHemunPFI1) + i, 0);
        }
        const uint32_t reactive[4] = {kHemunIPI1, kHemunCPI1, kHemunNCPI1, kHemunNIPI1};
        // Index into reactive: import with q of 0 or more picks IPI, import with negative q CPI,
        // export with q of 0 or more NCPI, export with negative q NIPI. The other three are set to
        // 0.
        const int written = import ? (q >= 0 ? 0 : 1) : (q >= 0 ? 2 : 3);
        for (int r = 0; r < 4; ++r)
            setCode(reactive[r] + i, r == written ? (q >= 0 ? q : -q) : 0);
    }
}

int XCDriverDeviceHEMUN::endOfCycle(XCDriverConnection* line) {
    const XCDateTime now = nowUtc();
    if (isIecEnabled() && isHistoric()) {
        // The two kinds of download take turns, so a cycle makes at most one and each kind is
        // considered every second cycle in which IEC and history are on.
        DownloadSchedule& schedule = downloadKind == 0 ? profileSchedule : closingSchedule;
        if (schedule.nextDue.isValid() && !(now < schedule.nextDue)) {
            setStatus(STATUS_DOWNLOAD_FILE);
            // Advanced by one period, not realigned: a download that caught
            // up late is due again at once.
            const int result = downloadKind == 1 ? downloadClosings(line)
                               : variant == 1    ? downloadCurve(line)
                                                 : downloadLoadProfile(line);
            // Any other result leaves the due time alone, so the same download is tried again at
            // its next turn.
            if (result == 2)
                schedule.nextDue += schedule.period;
        }
        // Switches even when nothing was due or the download failed, so that one kind cannot hold
        // up the other.
        downloadKind = 1 - downloadKind;
    }
    int result = 2;
    if (isIecEnabled()) {
        if (readClockInDialogue(line)) {
            iecFailures = 0;
        } else {
            // The Modbus values go on being read; the refused session shows
            // in the status until one opens.
            if (iecFailures++ == 0)
                logMessage(LogErr, L"Device '%ls': IEC session refused", getName().data());
            result = REQUEST_LINE_UNUSABLE;
        }
    }
    // A refused IEC session does not undo the cycle: the Modbus values are announced as new and
    // the next cycle starts at step 0.
    pollStepIndex = 0;
    newData = true;
    setLastReadingTime(now);
    setStatus(result == 2 ? STATUS_OK : STATUS_WARNING);
    XCClock::sleepMs(400);
    return result;
}

// ------------------------------------------------------------ records

bool XCDriverDeviceHEMUN::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDevice::getVariableInfoByHandle(handle, out))
        return false;
    // The overrides below apply only to handles whose upper 32 bits are zero; the others keep what
    // the base class filled in.
    if ((handle >> 32) != 0)
        return true;
    const uint32_t code = handleCode(handle);
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    const int32_t profileSeconds = static_cast<int32_t>(integrationPeriod.getTotalSeconds());
    // Sets the store period by origin of the value: 3600 seconds for closings, the meter's
    // integration period for energies 44 to 49 when variant 0 has IEC on, and the same for the IEC
    // codes up to 1116. Other codes keep the base value.
    if (code >= kHemunFirstClosing && code <= kHemunLastClosingValue)
        out.storePeriodSeconds = 3600;
    else if (code >= kHemunAE && code <= 49 && isIecEnabled() && variant == 0)
        out.storePeriodSeconds = profileSeconds;
    else if (code >= HemunVars::kFirstIec && code <= 1116)
        out.storePeriodSeconds = profileSeconds;
    return true;
}

// Copies the aggregates of the enabled variables that have a store code, then resets them, so each
// record covers the time since the one before. Everything happens under one lock, which keeps the
// values of a record together.
void XCDriverDeviceHEMUN::prepareStoreRecord() {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    storeSnapshot.clear();
    wattSnapshot.clear();
    // The same condition decides in writeStdRecord whether wattSnapshot is written; the two must
    // stay equal.
    const bool totalsKept = !isIecEnabled() || variant == 1;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        if (!variable || !variable->getEnabled())
            continue;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!store || store->getStoreCode() == -1)
            continue;
        const int32_t recordCode = store->getStoreCode();
        const bool total = recordCode >= 890 && recordCode <= 895;
        // With IEC on and variant 0 the energies are not recorded from polling. They are skipped
        // before the reset, so their aggregates stay as they are.
        if (total && !totalsKept)
            continue;
        StoreSnapshotEntry entry;
        entry.name = variable->getName();
        entry.stdCode = recordCode;
        entry.stdType = store->getStoreType();
        variable->getAggregateDouble(entry.value);
        (total ? wattSnapshot : storeSnapshot).push_back(entry);
        variable->resetAggregate();
    }
}

void XCDriverDeviceHEMUN::writeStdRecord(const XCDateTime& time) {
    XCDriverDevice::writeStdRecord(time);
    if (!isIecEnabled() || variant == 1)
        writeWattRecord(time, wattSnapshot);
}

// Lays out the columns of the general file from the variables enabled at this moment: codes up to
// 250 and the four counters. Energies 44 to 49 are left out because createWattFile declares them.
bool XCDriverDeviceHEMUN::createStdFile(const XCWString& path) {
    StdFileLayout layout("DrvHEMUN", "Alpha", true);
    layout.addHeaderDouble(0, 310, static_cast<double>(storePeriod().getTotalSeconds()));
    layout.addHeaderDouble(1, 320, -1.0);
    layout.addHeaderDouble(1, 321, -3.0);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 393, -3.0);
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        const uint32_t code = it->first;
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        const bool inRange = code <= 250 || (code >= HemunVars::kC1 && code <= HemunVars::kC1 + 3);
        if (!inRange || (code >= kHemunAE && code <= 49) || store == nullptr || !variable->getEnabled())
            continue;
        const int type = stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType()));
        // Here a variable without a usable type gets no column, unlike in createWattFile, which
        // falls back to type 0.
        if (type < 0 || store->getStoreCode() < 0)
            continue;
        layout.addRecordVariable(type, store->getStoreCode());
    }
    return writeStdFile(path, layout);
}

bool XCDriverDeviceHEMUN::createWattFile(const XCWString& path) {
    StdFileLayout layout("DrvHEMUN", "Alpha", true);
    // The period in the header has to match the source of the records: the meter's integration
    // period with IEC on and variant 0, the driver's own store period when the records come from
    // polling.
    const int64_t seconds = isIecEnabled() && variant == 0 ? integrationPeriod.getTotalSeconds()
                                                           : storePeriod().getTotalSeconds();
    layout.addHeaderDouble(0, 310, static_cast<double>(seconds));
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(0, 322, 3.0);
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        const uint32_t code = it->first;
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        const bool total = code >= kHemunAE && code <= 49;
        // Besides the six energies, the file takes the enabled variables 251 to 260 that have a
        // store code.
        const bool marker = code >= 251 && code <= 260;
        if ((!total && !marker) || store == nullptr || !variable->getEnabled() || store->getStoreCode() < 0)
            continue;
        const int type = stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType()));
        layout.addRecordVariable(type < 0 ? 0 : type, store->getStoreCode());
    }
    return writeStdFile(path, layout);
}
