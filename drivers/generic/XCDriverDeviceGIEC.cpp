/*
 * Runs the poll cycle of an electricity meter read over IEC 870-5-102. The first step identifies
 * the meter and plans its downloads; later steps take over forced values, run one download turn
 * for historic drivers and then read the clock. loadConfig fills the two schedules that pollStep
 * and the download code share, and turn says which of them is served. The dialogues here build
 * their own transaction from the same link settings, and a session that has been started must be
 * ended on each way out. Failed steps add up in errorCount, which a good clock reading clears.
 */
#include "drivers/generic/XCDriverDeviceGIEC.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

// The HTTP task progress is only reset here; its class lives with the HTTP
// wire classes.
#include "http/wire/XCHttpTaskProgress.h"

namespace {

typedef XCDriverVarsDeviceGIEC GiecVars;

// Request indexes of the IEC 870-5-102 transaction.
enum GiecRequest {
    kGiecClock = 2,
    kGiecCurveIncrementsAlt = 3,
    kGiecBills = 4,
    kGiecConfiguration = 5,
    kGiecContractedPowers = 7,
    kGiecSessionStart = 12,
    kGiecIdentDates = 13,
    kGiecSessionEnd = 14,
    kGiecCurveIncrements = 17,
    kGiecCurve = 18,
    kGiecCurveAlt = 19
};

// Failed steps in a row after which pollStep reports a timeout.
const int kGiecMaxErrors = 4;

// A "HH:MM" text as minutes of the day; 0 for anything else.
int giecMinutes(const XCWString& text) {
    if (text.length() != 5 || text.data()[2] != L':')
        return 0;
    const wchar_t* s = text.data();
    for (int i : {0, 1, 3, 4})
        if (s[i] < L'0' || s[i] > L'9')
            return 0;
    // "07:30" gives (0 * 10 + 7) * 60 + 3 * 10 + 0 = 450.
    return ((s[0] - L'0') * 10 + (s[1] - L'0')) * 60 + (s[3] - L'0') * 10 + (s[4] - L'0');
}

} // namespace

XCDriverDeviceGIEC::XCDriverDeviceGIEC()
    : XCDriverDeviceBillingMeter(new XCDriverVarsDeviceGIEC(), 18), turn(0), pendingIncrements(false) {
    // The spans are set here because readDownloadConfig leaves them alone; the downloads cut the
    // current time down to them.
    curveConfig.span = XCTimeSpan(0, 1, 0, 0, 0, 0);
    billConfig.span = XCTimeSpan(1, 0, 0, 0, 0, 0);
}

XCDriverDeviceGIEC::~XCDriverDeviceGIEC() {}

XCDriverDeviceGIEC* XCDriverDeviceGIEC::create() {
    return new XCDriverDeviceGIEC();
}

// ------------------------------------------------------------ configuration

bool XCDriverDeviceGIEC::readDownloadConfig(const XmlNode* node, GIECDownloadConfig& out,
                                            const XCWString& device, const wchar_t* which) {
    // A missing node counts as success with the download off; the other settings then keep their
    // values.
    out.enabled = false;
    if (node == nullptr)
        return true;
    XCWString text;
    node->getChildText(text, L"enabled", L"");
    out.enabled = text == XCWString(L"T");
    node->getChildText(out.type, L"type", L"");
    out.backdays = node->getChildInt(L"backdays", 0);
    out.when = node->getChildInt(L"when", 0);
    node->getChildText(text, L"from", L"00:00");
    out.from = giecMinutes(text);
    node->getChildText(text, L"to", L"00:00");
    // giecMinutes gives 0 both for midnight and for text it cannot read, so the shape of the text
    // decides: "00:00" as the end means 1440, the end of the day, and a text of another shape
    // stays 0.
    const bool readable = text.length() == 5 && text.data()[2] == L':';
    out.to = giecMinutes(text);
    if (readable && out.to == 0)
        out.to = 1440;
    // A schedule that could never come due would loop for ever when it is
    // computed: refuse it here.
    if (out.enabled && ((out.type == XCWString(L"HOURLY") && out.when <= 0) ||
                        (out.type == XCWString(L"WEEKLY") && (out.when < 0 || out.when > 6)))) {
        logMessage(LogErr, L"Device '%ls': %ls download %ls with when %d disabled", device.data(), which,
                   out.type.data(), out.when);
        out.enabled = false;
        return false;
    }
    return true;
}

int XCDriverDeviceGIEC::loadConfig(const XmlNode* element) {
    const int result = XCDriverDevice::loadConfig(element);
    if (element == nullptr)
        return result;
    loadBillingKeys(element);
    XCWString text;
    element->getChildText(text, L"olsonZone", L"");
    zone.load(text);
    const XmlNode* downloads = element->findNode(L"downloadCfg");
    const XCWString name = getName();
    // A missing parent node is handed on as null, which switches the download off. A refused
    // schedule does not change the result of loadConfig either: the device loads without that
    // download.
    readDownloadConfig(downloads ? downloads->findNode(L"curve") : nullptr, curveConfig, name, L"curve");
    readDownloadConfig(downloads ? downloads->findNode(L"bill") : nullptr, billConfig, name, L"bill");
    return result;
}

int XCDriverDeviceGIEC::saveConfig(XmlNode* element) const {
    const int result = XCDriverDevice::saveConfig(element);
    if (element == nullptr)
        return result;
    saveBillingKeys(element);
    return result;
}

// ------------------------------------------------------------ life cycle

int XCDriverDeviceGIEC::start() {
    XCDriverDeviceBillingMeter::start();
    // downloadTurn acts on a value of 1, so a forced download left over from before the start is
    // dropped.
    setVariableLocked(GiecVars::kForceDownCurve, 0);
    setVariableLocked(GiecVars::kForceDownBill, 0);
    // identify sets the same bits and also 20 once it has succeeded.
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, -1);
    setMaxErrors(kGiecMaxErrors);
    return 1;
}

// ------------------------------------------------------------ accessors

double XCDriverDeviceGIEC::getQuadrantValue() {
    return variableValue(21);
}

double XCDriverDeviceGIEC::getContractTcValue(int contract) {
    if (!isContractShown(contract))
        return 0;
    // Contracts count from 1, so contract 1 reads variable 18 and contract 3 reads variable 20.
    return variableValue(18 + static_cast<uint32_t>(contract - 1));
}

XCDateTime XCDriverDeviceGIEC::nowLocal() {
    XCDateTime now;
    now.setToNowLocal();
    return now;
}

// ------------------------------------------------------------ polling

int XCDriverDeviceGIEC::pollStep(XCDriverConnection* line) {
    // The step returns 1 after a failure that it counted in errorCount, and 2 when it is finished
    // or gives up.
    if (!line || !line->isOpen()) {
        setStatus(STATUS_BADCONNECTION);
        return 2;
    }
    if (errorCount >= maxErrors) {
        // One below the limit, so that a single further failure brings the timeout back: with a
        // limit of 4 the count goes 4, 3, 4.
        errorCount = maxErrors - 1;
        setStatus(STATUS_TIMEOUT);
        return 2;
    }
    if (identifyFirst) {
        if (!identify(line, false)) {
            // Another meter model ends the step without counting an error and keeps its own
            // status.
            if (getStatus() == STATUS_OTHER_MODEL)
                return 2;
            ++errorCount;
            return 1;
        }
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
        // With last invalid, the next download looks for its start in the data files again and
        // falls back to backdays.
        curveConfig.last = XCDateTime();
        if (curveConfig.enabled)
            scheduleFirstDownload(0);
        billConfig.last = XCDateTime();
        if (billConfig.enabled)
            scheduleFirstDownload(1);
    }
    if (isWritePending())
        writePendingValues(line);
    if (isHistoric()) {
        if (configOf(turn).enabled)
            downloadTurn(line);
        // The turn changes even when its download is disabled or has failed, so neither download
        // can hold up the other.
        turn = turn == 0 ? 1 : 0;
    }
    // The clock reading decides the result of the step whatever the download returned, and on
    // success STATUS_OK replaces the download status.
    if (readClockInDialogue(line)) {
        errorCount = 0;
        setLastReadingTime(nowUtc());
        setStatus(STATUS_OK);
        XCClock::sleepMs(400);
        return 2;
    }
    ++errorCount;
    XCClock::sleepMs(400);
    return 1;
}

bool XCDriverDeviceGIEC::parseConfigurationAnswer(const uint8_t* a, int n, GIECConfigurationAnswer& out) {
    // The exact length covers the highest byte read below, a[70], so no further bounds checks are
    // needed. On false, out is left untouched.
    if (n != 261 || a[7] != 142)
        return false;
    out.version = a[16] / 10.0;
    out.serial = static_cast<int32_t>(readLe32(a + 17));
    // Each value is a little-endian count of tenths: 1100 becomes 110.0.
    for (int i = 0; i < 4; ++i)
        out.relation[i] = static_cast<int32_t>(readLe32(a + 55 + 4 * i)) * 0.1;
    return true;
}

int XCDriverDeviceGIEC::writePendingValues(XCDriverConnection*) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t code : {static_cast<uint32_t>(GiecVars::kForceDownCurve),
                          static_cast<uint32_t>(GiecVars::kForceDownBill)}) {
        XCVSVariable* v = findVariableByCode(code);
        if (v == nullptr || !v->hasForcedValue())
            continue;
        double forced = 0;
        v->getForcedDouble(forced);
        if (forced != 1)
            return 0;
        // Nothing is sent to the meter: the forced 1 becomes the variable's value, which
        // downloadTurn reads later.
        v->clearForcedValue();
        v->setValueDouble(1);
        break;
    }
    setPendingWrites(false);
    return 1;
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceGIEC::identify(XCDriverConnection* line, bool presenceOnly) {
    XCIEC8705102Transaction t(addressLink, measure, access);
    if (presenceOnly) {
        // A presence check leaves the integration period and the selection bits as they are.
        if (startSession(line, t)) {
            endSession(line, t);
            return true;
        }
        return false;
    }
    // Dropped before the dialogue, so that a failed identification cannot leave an earlier period
    // in use; createCurveFile refuses a period that is not positive.
    integrationPeriod = XCTimeSpan();
    // Drivers that are not historic skip the dialogue, and identify then succeeds without asking
    // the meter.
    if (isHistoric() && !readIdentificationDialogue(line))
        return false;
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, 20, -1);
    return true;
}

int XCDriverDeviceGIEC::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCIEC8705102Transaction t(addressLink, measure, access);
    const bool started = exchangeRequest(line, t, kGiecSessionStart, nullptr, 0);
    // The end request goes out only after an answered start, and both must succeed.
    const bool ended = started && exchangeRequest(line, t, kGiecSessionEnd, nullptr, 0);
    return started && ended ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceGIEC::readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                              XmlDocument* document) {
    // The nodes are made before the meter is asked, so after REQUEST_NO_ANSWER the document holds
    // them without values.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* relation = root->addChild(L"transformationRelation");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t))
        return REQUEST_NO_ANSWER;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    GIECConfigurationAnswer answer;
    // The order of the tests matters: the cause and the frame are looked at only after a
    // successful exchange, and answerOf fills the buffer before the parser runs.
    if (!exchangeRequest(line, t, kGiecConfiguration, nullptr, 0) || lastCot != 5 ||
        !parseConfigurationAnswer(a, answerOf(t, a), answer)) {
        endSession(line, t);
        return REQUEST_NO_ANSWER;
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"%.1f", answer.version);
    information->setChildText(L"version", text);
    std::swprintf(text, 64, L"%ld", static_cast<long>(answer.serial));
    information->setChildText(L"serial", text);
    const wchar_t* const names[4] = {L"primaryVoltage", L"secondaryVoltage", L"primaryCurrent",
                                     L"secondaryCurrent"};
    for (int i = 0; i < 4; ++i) {
        std::swprintf(text, 64, L"%.1f", answer.relation[i]);
        relation->setChildText(names[i], text);
    }
    endSession(line, t);
    return REQUEST_DONE;
}

// ------------------------------------------------------------ small overrides

void XCDriverDeviceGIEC::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    struct Entry {
        const wchar_t* key;
        std::vector<uint32_t> codes;
    };
    const Entry entries[2] = {{L"unit?name=AE?", {0, 1}}, {L"unit?name=CE-IE?", {2, 3, 4, 5}}};
    for (const Entry& entry : entries) {
        // A unit that the configuration lacks leaves the display format of its variables
        // unchanged.
        const XmlNode* unit = units->findNode(entry.key);
        if (unit == nullptr)
            continue;
        const int factor = unit->getChildInt(L"factor", 500);
        const int decimals = unit->getChildInt(L"decimals", 500);
        CSyncLock lock(&driverMutex);
        lock.lock(kLockWaitMs);
        for (uint32_t code : entry.codes)
            if (XCVSVariable* v = findVariableByCode(code))
                v->setDisplayFormat(factor, decimals);
    }
}

bool XCDriverDeviceGIEC::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriver::getVariableInfoByHandle(handle, out))
        return false;
    const uint32_t code = handleCode(handle);
    // Codes 0 to 5 follow the integration period found at identification, so their value can
    // change after it; codes outside both ranges keep what the base class gave.
    if (code >= 33 && code <= 788)
        out.storePeriodSeconds = 3600;
    else if (code <= 5)
        out.storePeriodSeconds = integrationPeriod.getTotalSeconds();
    return true;
}
