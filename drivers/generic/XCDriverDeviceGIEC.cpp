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

const int kGiecTries = 3;
const int kGiecMaxErrors = 4;

uint32_t giecLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Runs the frame on the line up to three times while it times out; build
// makes a new frame before each try.
template <typename Build> int giecSend(XCDriverConnection* line, XCIEC8705102Transaction& t, Build build) {
    int status = XCDeviceTransaction::NONE;
    for (int i = 0; i < kGiecTries; ++i) {
        if (build(i) <= 0)
            return XCDeviceTransaction::ERROR;
        line->execute(&t, true);
        status = t.getStatus();
        if (status != XCDeviceTransaction::TIMEOUT)
            break;
    }
    return status;
}

// A "HH:MM" text as minutes of the day; 0 for anything else.
int giecMinutes(const XCWString& text) {
    if (text.length() != 5 || text.data()[2] != L':')
        return 0;
    const wchar_t* s = text.data();
    for (int i : {0, 1, 3, 4})
        if (s[i] < L'0' || s[i] > L'9')
            return 0;
    return ((s[0] - L'0') * 10 + (s[1] - L'0')) * 60 + (s[3] - L'0') * 10 + (s[4] - L'0');
}

} // namespace

XCDriverDeviceGIEC::XCDriverDeviceGIEC()
    : XCDriverDevice(new XCDriverVarsDeviceGIEC()), addressLink(0), measure(0), access(0), lastCot(0),
      showContract(255), turn(0), pendingIncrements(false) {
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
    // The keys are written with a lower-case first letter; files saved by
    // earlier versions hold them capitalised, which is read as well.
    auto readInt = [element](const wchar_t* key, const wchar_t* capitalised, int fallback) {
        if (element->findNode(key) != nullptr)
            return element->getChildInt(key, fallback);
        return element->getChildInt(capitalised, fallback);
    };
    showContract = readInt(L"showContract", L"ShowContract", 255);
    addressLink = element->getChildInt(L"addressLink", 0);
    measure = element->getChildInt(L"measure", 0);
    XCWString text;
    element->getChildText(text, L"access", L"0");
    access = static_cast<uint32_t>(std::wcstoul(text.data(), nullptr, 10));
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            wchar_t key[40], capitalised[40];
            std::swprintf(key, 40, L"contractedPowersC%dT%d", c, t);
            std::swprintf(capitalised, 40, L"ContractedPowersC%dT%d", c, t);
            const int power = readInt(key, capitalised, 0);
            if (XCVSVariable* v = findVariableByCode(GiecVars::contractedPowerCode(c, t)))
                v->setValueDouble(power);
        }
    element->getChildText(text, L"olsonZone", L"");
    zone.load(text);
    const XmlNode* downloads = element->findNode(L"downloadCfg");
    const XCWString name = getName();
    readDownloadConfig(downloads ? downloads->findNode(L"curve") : nullptr, curveConfig, name, L"curve");
    readDownloadConfig(downloads ? downloads->findNode(L"bill") : nullptr, billConfig, name, L"bill");
    return result;
}

int XCDriverDeviceGIEC::saveConfig(XmlNode* element) const {
    const int result = XCDriverDevice::saveConfig(element);
    if (element == nullptr)
        return result;
    element->setChildInt(L"showContract", showContract);
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            wchar_t key[40];
            std::swprintf(key, 40, L"contractedPowersC%dT%d", c, t);
            double value = 0;
            if (XCVSVariable* v = findVariableByCode(GiecVars::contractedPowerCode(c, t)))
                v->getValueDouble(value);
            element->setChildInt(key, static_cast<int>(value));
        }
    return result;
}

// ------------------------------------------------------------ life cycle

int XCDriverDeviceGIEC::start() {
    int powers[27];
    for (int i = 0; i < 27; ++i) {
        double value = 0;
        if (XCVSVariable* v = findVariableByCode(GiecVars::kFirstContractedPower + i))
            v->getValueDouble(value);
        powers[i] = static_cast<int>(value);
    }
    XCDriverDevice::start();
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        for (int i = 0; i < 27; ++i)
            if (XCVSVariable* v = findVariableByCode(GiecVars::kFirstContractedPower + i))
                v->setValueDouble(powers[i]);
        if (XCVSVariable* v = findVariableByCode(GiecVars::kForceDownCurve))
            v->setValueDouble(0);
        if (XCVSVariable* v = findVariableByCode(GiecVars::kForceDownBill))
            v->setValueDouble(0);
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, -1);
    setMaxErrors(kGiecMaxErrors);
    return 1;
}

bool XCDriverDeviceGIEC::isBaudRateSupported(int speedCode) const {
    return speedCode >= 12 && speedCode <= 15;
}

// ------------------------------------------------------------ accessors

bool XCDriverDeviceGIEC::isContractShown(int contract) const {
    if (contract < 1 || contract > 3)
        return false;
    return (showContract >> (contract - 1)) & 1;
}

double XCDriverDeviceGIEC::variableValue(uint32_t code) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    double value = 0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceGIEC::setVariableLocked(uint32_t code, double value) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

void XCDriverDeviceGIEC::setDateVariableLocked(uint32_t code, const XCDateTime& utc) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDate(utc);
}

double XCDriverDeviceGIEC::getQuadrantValue() {
    return variableValue(21);
}

double XCDriverDeviceGIEC::getContractTcValue(int contract) {
    if (!isContractShown(contract))
        return 0;
    return variableValue(18 + static_cast<uint32_t>(contract - 1));
}

void XCDriverDeviceGIEC::setContractedPower(int contract, int tariff, double value) {
    if (contract < 0 || contract > 2 || tariff < 0 || tariff > 8)
        return;
    setVariableLocked(GiecVars::contractedPowerCode(contract + 1, tariff + 1), value);
}

double XCDriverDeviceGIEC::getContractedPower(int contract, int tariff) {
    if (contract < 0 || contract > 2 || tariff < 0 || tariff > 8)
        return 0;
    return variableValue(GiecVars::contractedPowerCode(contract + 1, tariff + 1));
}

XCDateTime XCDriverDeviceGIEC::nowUtc() {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

XCDateTime XCDriverDeviceGIEC::nowLocal() {
    XCDateTime now;
    now.setToNowLocal();
    return now;
}

// ------------------------------------------------------------ session exchange

bool XCDriverDeviceGIEC::exchangeRequest(XCDriverConnection* line, XCIEC8705102Transaction& t, int request,
                                         const uint8_t* objects, int length) {
    int status = giecSend(line, t, [&t](int) { return t.buildFrame(11, 0, nullptr); });
    const bool fixedAnswer = status == XCDeviceTransaction::OK && t.frame()[0] == 0x10;
    if (!fixedAnswer) {
        // The meter answered with data or not at all: reset the link.
        status = giecSend(line, t, [&t](int) { return t.buildFrame(0, 0, nullptr); });
        if (status != XCDeviceTransaction::OK) {
            lastCot = t.getCauseOfTransmission();
            return false;
        }
        if (t.frame()[0] != 0x10) {
            lastCot = 0;
            return false;
        }
    }
    status = giecSend(line, t, [&](int) { return t.buildAsdu(request, objects, length); });
    if (status != XCDeviceTransaction::OK) {
        lastCot = t.getCauseOfTransmission();
        return false;
    }
    // A repeated class-2 request keeps the frame count bit of the first.
    status = giecSend(line, t, [&t](int i) {
        if (i > 0)
            t.toggleFcb();
        return t.buildFrame(11, 0, nullptr);
    });
    lastCot = t.getCauseOfTransmission();
    return status == XCDeviceTransaction::OK;
}

bool XCDriverDeviceGIEC::readNextAnswer(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    bool ok = false;
    for (int i = 0; i < kGiecTries; ++i) {
        if (t.buildFrame(11, 0, nullptr) <= 0)
            break;
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK) {
            ok = true;
            break;
        }
        t.toggleFcb();
    }
    lastCot = t.getCauseOfTransmission();
    return ok;
}

int XCDriverDeviceGIEC::answerOf(const XCIEC8705102Transaction& t, uint8_t* buffer) const {
    if (t.getStatus() != XCDeviceTransaction::OK)
        return 0;
    return t.copyAnswer(buffer);
}

XCDateTime XCDriverDeviceGIEC::meterTimeToUtc(const XCDateTime& local, bool summer) {
    if (!local.isValid() || !zone.isLoaded())
        return local;
    const int32_t offset = zone.getOffset(local, false, summer ? 1 : 2);
    return local - XCTimeSpan(0, 0, 0, offset, 0, 0);
}

XCDateTime XCDriverDeviceGIEC::utcToMeterTime(const XCDateTime& utc, bool& summer) {
    summer = false;
    if (!utc.isValid() || !zone.isLoaded())
        return utc;
    summer = zone.isDst(utc);
    return utc + XCTimeSpan(0, 0, 0, zone.getOffset(utc, true, 0), 0, 0);
}

XCDateTime XCDriverDeviceGIEC::decodeTimeTag(const uint8_t* tag) {
    XCDateTime local;
    local.set((tag[4] & 0x7F) + 2000, tag[3] & 0x0F, tag[2] & 0x1F, tag[1] & 0x1F, tag[0] & 0x3F, 0, 0, 0);
    if (!local.isValid() || !local.isValidCalendarTime() || local.getDay() != (tag[2] & 0x1F) ||
        local.getMonth() != (tag[3] & 0x0F) || (tag[1] & 0x1F) > 23 || (tag[0] & 0x3F) > 59)
        return XCDateTime();
    return meterTimeToUtc(local, (tag[1] & 0x80) != 0);
}

void XCDriverDeviceGIEC::encodeTimeTag(const XCDateTime& utc, uint8_t* tag) {
    bool summer = false;
    const XCDateTime local = utcToMeterTime(utc, summer);
    tag[0] = static_cast<uint8_t>(local.getMinute());
    tag[1] = static_cast<uint8_t>(local.getHour() | (summer ? 0x80 : 0));
    tag[2] = static_cast<uint8_t>(local.getDay() | (local.getIsoDayOfWeek() << 5));
    tag[3] = static_cast<uint8_t>(local.getMonth());
    tag[4] = static_cast<uint8_t>(local.getYear() % 100);
}

bool XCDriverDeviceGIEC::startSession(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    return exchangeRequest(line, t, kGiecSessionStart, nullptr, 0) && lastCot == 7;
}

void XCDriverDeviceGIEC::endSession(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    exchangeRequest(line, t, kGiecSessionEnd, nullptr, 0);
}

// ------------------------------------------------------------ polling

int XCDriverDeviceGIEC::pollStep(XCDriverConnection* line) {
    if (!line || !line->isOpen()) {
        setStatus(STATUS_BADCONNECTION);
        return 2;
    }
    if (errorCount >= maxErrors) {
        errorCount = maxErrors - 1;
        setStatus(STATUS_TIMEOUT);
        return 2;
    }
    if (identifyFirst) {
        if (!identify(line, false)) {
            if (getStatus() == STATUS_OTHER_MODEL)
                return 2;
            ++errorCount;
            return 1;
        }
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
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
        turn = turn == 0 ? 1 : 0;
    }
    XCIEC8705102Transaction t(addressLink, measure, access);
    const bool started = exchangeRequest(line, t, kGiecSessionStart, nullptr, 0);
    if (started) {
        readMeterClock(line, t);
        endSession(line, t);
        errorCount = 0;
        setLastReadingTime(nowUtc());
        setStatus(STATUS_OK);
        XCClock::sleepMs(400);
        return 2;
    }
    endSession(line, t);
    ++errorCount;
    XCClock::sleepMs(400);
    return 1;
}

void XCDriverDeviceGIEC::readMeterClock(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    if (lastCot != 7)
        return;
    if (!exchangeRequest(line, t, kGiecClock, nullptr, 0) || lastCot != 5)
        return;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    double fields[6];
    if (!parseClockAnswer(a, answerOf(t, a), fields))
        return;
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t i = 0; i < 6; ++i)
        if (XCVSVariable* v = findVariableByCode(GiecVars::kYear + i))
            v->setValueDouble(fields[i]);
}

bool XCDriverDeviceGIEC::parseClockAnswer(const uint8_t* a, int n, double fields[6]) {
    if (n != 22 || a[7] != 72)
        return false;
    // The millisecond field counts up to 59999: whole seconds are its
    // thousands.
    const int milliseconds = a[13] | (a[14] << 8);
    fields[0] = (a[19] & 0x7F) + 2000;
    fields[1] = a[18] & 0x0F;
    fields[2] = a[17] & 0x1F;
    fields[3] = a[16] & 0x1F;
    fields[4] = a[15] & 0x3F;
    fields[5] = milliseconds / 1000;
    return true;
}

bool XCDriverDeviceGIEC::parseConfigurationAnswer(const uint8_t* a, int n, GIECConfigurationAnswer& out) {
    if (n != 261 || a[7] != 142)
        return false;
    out.version = a[16] / 10.0;
    out.serial = static_cast<int32_t>(giecLe32(a + 17));
    for (int i = 0; i < 4; ++i)
        out.relation[i] = static_cast<int32_t>(giecLe32(a + 55 + 4 * i)) * 0.1;
    return true;
}

bool XCDriverDeviceGIEC::parseContractedPowersAnswer(const uint8_t* a, int n,
                                                     std::vector<GIECContractedPower>& out) {
    out.clear();
    if (n < 13 || a[7] != 145)
        return false;
    const int objects = a[8] & 0x7F;
    // The objects must lie inside the frame, before its checksum.
    if (n < 13 + 5 * objects + 2)
        return false;
    for (int j = 0; j < objects; ++j) {
        const uint8_t* object = a + 13 + 5 * j;
        // Only the addresses 21..29 are the tariffs 1..9; other objects
        // name no contracted power.
        if (object[0] < 21 || object[0] > 29)
            continue;
        GIECContractedPower power;
        power.position = j + 1;
        power.tariff = object[0] - 20;
        power.power = static_cast<int32_t>(giecLe32(object + 1));
        out.push_back(power);
    }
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
        if (startSession(line, t)) {
            endSession(line, t);
            return true;
        }
        return false;
    }
    integrationPeriod = XCTimeSpan();
    if (isHistoric()) {
        if (!startSession(line, t))
            return false;
        uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
        if (!exchangeRequest(line, t, kGiecConfiguration, nullptr, 0) || lastCot != 5 ||
            answerOf(t, a) != 261 || a[7] != 142 || a[72] == 0) {
            endSession(line, t);
            return false;
        }
        const XCTimeSpan period(0, 0, a[72], 0, 0, 0);
        if (!exchangeRequest(line, t, kGiecIdentDates, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 25 ||
            a[7] != 131) {
            endSession(line, t);
            return false;
        }
        const XCDateTime first = decodeTimeTag(a + 13);
        const XCDateTime second = decodeTimeTag(a + 18);
        endSession(line, t);
        {
            CSyncLock lock(&driverMutex);
            lock.lock(0xFFFFFFFFu);
            integrationPeriod = period;
            identDate1 = first;
            identDate2 = second;
        }
        if (!first.isValid() || !second.isValid())
            return false;
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, 14, 19, 20, -1);
    return true;
}

int XCDriverDeviceGIEC::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCIEC8705102Transaction t(addressLink, measure, access);
    const bool started = exchangeRequest(line, t, kGiecSessionStart, nullptr, 0);
    const bool ended = started && exchangeRequest(line, t, kGiecSessionEnd, nullptr, 0);
    return started && ended ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceGIEC::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 13))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (document == nullptr)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readDeviceInformation(line, progress, document)
                     : readContractedPowers(line, progress, document);
}

int XCDriverDeviceGIEC::readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                              XmlDocument* document) {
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

int XCDriverDeviceGIEC::readContractedPowers(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceContractedPowersCfg");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t))
        return REQUEST_NO_ANSWER;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    for (int c = 1; c <= 3; ++c) {
        const uint8_t record = static_cast<uint8_t>(133 + c);
        if (!exchangeRequest(line, t, kGiecContractedPowers, &record, 1) || lastCot != 5)
            continue;
        std::vector<GIECContractedPower> powers;
        if (!parseContractedPowersAnswer(a, answerOf(t, a), powers))
            continue;
        XmlNode* contract = root->addChild(L"contract");
        contract->setChildInt(L"num", c);
        XmlNode* tariffs = contract->addChild(L"tariffs");
        for (const GIECContractedPower& power : powers) {
            setVariableLocked(GiecVars::contractedPowerCode(c, power.tariff), power.power);
            XmlNode* tariff = tariffs->addChild(L"tariff");
            tariff->setChildInt(L"num", power.position);
            tariff->setChildInt(L"power", power.power);
        }
    }
    return exchangeRequest(line, t, kGiecSessionEnd, nullptr, 0) ? REQUEST_DONE : REQUEST_NO_ANSWER;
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
    if (code >= 33 && code <= 788)
        out.storePeriodSeconds = 3600;
    else if (code <= 5)
        out.storePeriodSeconds = integrationPeriod.getTotalSeconds();
    return true;
}

void XCDriverDeviceGIEC::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    XCDriverDevice::writeClientDescription(node, context, flags);
    if (node == nullptr)
        return;
    if (flags != nullptr && (flags[0] & 0x4000u) != 0 && getSelectionFlags().test(14)) {
        XCWString name = getName();
        name += L".TCLW";
        node->addChild(L"directVars")->setChildText(L"TCLW", name);
        node->addChild(L"directVarsFlags")->setChildText(L"TCLW", L"T");
    }
}
