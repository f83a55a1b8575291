#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"

#include <cstdlib>
#include <cwchar>

#include "drivers/energy_meters/BillingMeterTable.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The HTTP task progress is only reset here; its class lives with the HTTP
// wire classes.
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// Request kinds of the IEC 870-5-102 transaction.
enum BillingRequest {
    kBillingClock = 2,
    kBillingConfiguration = 5,
    kBillingContractedPowers = 7,
    kBillingSessionStart = 12,
    kBillingIdentDates = 13,
    kBillingSessionEnd = 14
};

const int kBillingTries = 3;

// Runs the frame on the line up to three times while it times out; build
// makes a new frame before each try.
template <typename Build> int billingSend(XCDriverConnection* line, XCIEC8705102Transaction& t, Build build) {
    int status = XCDeviceTransaction::NONE;
    for (int i = 0; i < kBillingTries; ++i) {
        if (build(i) <= 0)
            return XCDeviceTransaction::ERROR;
        line->execute(&t, true);
        status = t.getStatus();
        if (status != XCDeviceTransaction::TIMEOUT)
            break;
    }
    return status;
}

} // namespace

XCDriverDeviceBillingMeter::XCDriverDeviceBillingMeter(XCDriverVars* variables, uint32_t firstBilling)
    : XCDriverDevice(variables), firstBillingCode(firstBilling), addressLink(0), measure(0), access(0),
      accessConfigured(false), lastCot(0), showContract(255) {}

XCDriverDeviceBillingMeter::~XCDriverDeviceBillingMeter() {}

// ------------------------------------------------------------ configuration

void XCDriverDeviceBillingMeter::loadBillingKeys(const XmlNode* element) {
    // The keys are written with a lower-case first letter; files saved by
    // earlier versions hold them capitalised, which is read as well.
    auto readInt = [element](const wchar_t* key, const wchar_t* capitalised, int fallback) {
        if (element->findNode(key) != nullptr)
            return element->getChildInt(key, fallback);
        return element->getChildInt(capitalised, fallback);
    };
    setShowContract(readInt(L"showContract", L"ShowContract", 255));
    addressLink = element->getChildInt(L"addressLink", 0);
    measure = element->getChildInt(L"measure", 0);
    access = 0;
    accessConfigured = false;
    if (const XmlNode* node = element->findNode(L"access")) {
        const XCWString& text = node->getText();
        XCWString scrambled;
        node->getAttribute(scrambled, L"scrambled", L"F");
        std::vector<wchar_t> buffer(text.data(), text.data() + text.length());
        buffer.push_back(0);
        bool readable = true;
        if (scrambled == XCWString(L"T"))
            readable = unscrambleHexText(buffer.data(), static_cast<int>(buffer.size())) == 1;
        if (readable && buffer[0] != 0) {
            access = static_cast<uint32_t>(std::wcstoul(buffer.data(), nullptr, 10));
            accessConfigured = true;
        }
    }
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            wchar_t key[40], capitalised[40];
            std::swprintf(key, 40, L"contractedPowersC%dT%d", c, t);
            std::swprintf(capitalised, 40, L"ContractedPowersC%dT%d", c, t);
            const int power = readInt(key, capitalised, 0);
            if (XCVSVariable* v = findVariableByCode(contractedPowerCode(c, t)))
                v->setValueDouble(power);
        }
}

void XCDriverDeviceBillingMeter::saveBillingKeys(XmlNode* element) const {
    element->setChildInt(L"showContract", showContract);
    for (int c = 1; c <= 3; ++c)
        for (int t = 1; t <= 9; ++t) {
            wchar_t key[40];
            std::swprintf(key, 40, L"contractedPowersC%dT%d", c, t);
            double value = 0;
            if (XCVSVariable* v = findVariableByCode(contractedPowerCode(c, t)))
                v->getValueDouble(value);
            element->setChildInt(key, static_cast<int>(value));
        }
}

void XCDriverDeviceBillingMeter::saveAccessKey(XmlNode* element) const {
    element->removeChildren(L"access");
    if (!accessConfigured)
        return;
    wchar_t text[64];
    std::swprintf(text, 64, L"%lu", static_cast<unsigned long>(access));
    if (scrambleToHexText(text, 64) != 1)
        return;
    XmlNode* node = element->addChild(L"access");
    node->setText(text);
    node->setAttribute(L"scrambled", L"T");
}

// ------------------------------------------------------------ life cycle

int XCDriverDeviceBillingMeter::start() {
    double powers[27];
    contractedPowers(powers);
    int whole[27];
    for (int i = 0; i < 27; ++i)
        whole[i] = static_cast<int>(powers[i]);
    XCDriverDevice::start();
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (int i = 0; i < 27; ++i)
        if (XCVSVariable* v = findVariableByCode(firstBillingCode + BillingMeterTable::kFirstContractedPower +
                                                 static_cast<uint32_t>(i)))
            v->setValueDouble(whole[i]);
    return 1;
}

bool XCDriverDeviceBillingMeter::isBaudRateSupported(int speedCode) const {
    return speedCode >= 12 && speedCode <= 15;
}

// ------------------------------------------------------------ accessors

bool XCDriverDeviceBillingMeter::isContractShown(int contract) const {
    if (contract < 1 || contract > 3)
        return false;
    return (showContract >> (contract - 1)) & 1;
}

uint32_t XCDriverDeviceBillingMeter::contractedPowerCode(int contract, int tariff) const {
    return firstBillingCode + BillingMeterTable::contractedPowerOffset(contract, tariff);
}

double XCDriverDeviceBillingMeter::variableValue(uint32_t code) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    double value = 0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceBillingMeter::setVariableLocked(uint32_t code, double value) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

void XCDriverDeviceBillingMeter::setDateVariableLocked(uint32_t code, const XCDateTime& utc) {
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDate(utc);
}

void XCDriverDeviceBillingMeter::setContractedPower(int contract, int tariff, double value) {
    if (contract < 0 || contract > 2 || tariff < 0 || tariff > 8)
        return;
    setVariableLocked(contractedPowerCode(contract + 1, tariff + 1), value);
}

double XCDriverDeviceBillingMeter::getContractedPower(int contract, int tariff) {
    if (contract < 0 || contract > 2 || tariff < 0 || tariff > 8)
        return 0;
    return variableValue(contractedPowerCode(contract + 1, tariff + 1));
}

void XCDriverDeviceBillingMeter::contractedPowers(double* out) {
    for (int i = 0; i < 27; ++i)
        out[i] = variableValue(firstBillingCode + BillingMeterTable::kFirstContractedPower +
                               static_cast<uint32_t>(i));
}

XCDateTime XCDriverDeviceBillingMeter::nowUtc() {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

// ------------------------------------------------------------ the IEC dialogue

bool XCDriverDeviceBillingMeter::exchangeRequest(XCDriverConnection* line, XCIEC8705102Transaction& t,
                                                 int request, const uint8_t* objects, int length) {
    int status = billingSend(line, t, [&t](int) { return t.buildFrame(11, 0, nullptr); });
    const bool fixedAnswer = status == XCDeviceTransaction::OK && t.frame()[0] == 0x10;
    if (!fixedAnswer) {
        // The meter answered with data or not at all: reset the link.
        status = billingSend(line, t, [&t](int) { return t.buildFrame(0, 0, nullptr); });
        if (status != XCDeviceTransaction::OK) {
            lastCot = t.getCauseOfTransmission();
            return false;
        }
        if (t.frame()[0] != 0x10) {
            lastCot = 0;
            return false;
        }
    }
    status = billingSend(line, t, [&](int) { return t.buildAsdu(request, objects, length); });
    if (status != XCDeviceTransaction::OK) {
        lastCot = t.getCauseOfTransmission();
        return false;
    }
    // A repeated class-2 request keeps the frame count bit of the first.
    status = billingSend(line, t, [&t](int i) {
        if (i > 0)
            t.toggleFcb();
        return t.buildFrame(11, 0, nullptr);
    });
    lastCot = t.getCauseOfTransmission();
    return status == XCDeviceTransaction::OK;
}

bool XCDriverDeviceBillingMeter::readNextAnswer(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    bool ok = false;
    for (int i = 0; i < kBillingTries; ++i) {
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

int XCDriverDeviceBillingMeter::answerOf(const XCIEC8705102Transaction& t, uint8_t* buffer) const {
    if (t.getStatus() != XCDeviceTransaction::OK)
        return 0;
    return t.copyAnswer(buffer);
}

XCDateTime XCDriverDeviceBillingMeter::meterTimeToUtc(const XCDateTime& local, bool summer) {
    if (!local.isValid() || !zone.isLoaded())
        return local;
    const int32_t offset = zone.getOffset(local, false, summer ? 1 : 2);
    return local - XCTimeSpan(0, 0, 0, offset, 0, 0);
}

XCDateTime XCDriverDeviceBillingMeter::utcToMeterTime(const XCDateTime& utc, bool& summer) {
    summer = false;
    if (!utc.isValid() || !zone.isLoaded())
        return utc;
    summer = zone.isDst(utc);
    return utc + XCTimeSpan(0, 0, 0, zone.getOffset(utc, true, 0), 0, 0);
}

XCDateTime XCDriverDeviceBillingMeter::decodeTimeTag(const uint8_t* tag) {
    XCDateTime local;
    local.set((tag[4] & 0x7F) + 2000, tag[3] & 0x0F, tag[2] & 0x1F, tag[1] & 0x1F, tag[0] & 0x3F, 0, 0, 0);
    if (!local.isValid() || !local.isValidCalendarTime() || local.getDay() != (tag[2] & 0x1F) ||
        local.getMonth() != (tag[3] & 0x0F) || (tag[1] & 0x1F) > 23 || (tag[0] & 0x3F) > 59)
        return XCDateTime();
    return meterTimeToUtc(local, (tag[1] & 0x80) != 0);
}

void XCDriverDeviceBillingMeter::encodeTimeTag(const XCDateTime& utc, uint8_t* tag) {
    bool summer = false;
    const XCDateTime local = utcToMeterTime(utc, summer);
    tag[0] = static_cast<uint8_t>(local.getMinute());
    tag[1] = static_cast<uint8_t>(local.getHour() | (summer ? 0x80 : 0));
    tag[2] = static_cast<uint8_t>(local.getDay() | (local.getIsoDayOfWeek() << 5));
    tag[3] = static_cast<uint8_t>(local.getMonth());
    tag[4] = static_cast<uint8_t>(local.getYear() % 100);
}

void XCDriverDeviceBillingMeter::prepareLink(XCIEC8705102Transaction& t) {
    t.setLinkAddress(addressLink);
    t.setAsduAddress(measure);
    t.setAccessKey(access);
}

bool XCDriverDeviceBillingMeter::startSession(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    return exchangeRequest(line, t, kBillingSessionStart, nullptr, 0) && lastCot == 7;
}

void XCDriverDeviceBillingMeter::endSession(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    exchangeRequest(line, t, kBillingSessionEnd, nullptr, 0);
}

bool XCDriverDeviceBillingMeter::readIdentificationDialogue(XCDriverConnection* line) {
    XCIEC8705102Transaction t;
    prepareLink(t);
    if (!startSession(line, t))
        return false;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kBillingConfiguration, nullptr, 0) || lastCot != 5 ||
        answerOf(t, a) != 261 || a[7] != 142 || a[72] == 0) {
        endSession(line, t);
        return false;
    }
    const XCTimeSpan period(0, 0, a[72], 0, 0, 0);
    if (!exchangeRequest(line, t, kBillingIdentDates, nullptr, 0) || lastCot != 5 || answerOf(t, a) != 25 ||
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
    return first.isValid() && second.isValid();
}

void XCDriverDeviceBillingMeter::readMeterClock(XCDriverConnection* line, XCIEC8705102Transaction& t) {
    if (lastCot != 7)
        return;
    if (!exchangeRequest(line, t, kBillingClock, nullptr, 0) || lastCot != 5)
        return;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    double fields[6];
    if (!parseClockAnswer(a, answerOf(t, a), fields))
        return;
    CSyncLock lock(&driverMutex);
    lock.lock(0xFFFFFFFFu);
    for (uint32_t i = 0; i < 6; ++i)
        if (XCVSVariable* v = findVariableByCode(firstBillingCode + BillingMeterTable::kYear + i))
            v->setValueDouble(fields[i]);
}

bool XCDriverDeviceBillingMeter::readClockInDialogue(XCDriverConnection* line) {
    XCIEC8705102Transaction t;
    prepareLink(t);
    const bool started = exchangeRequest(line, t, kBillingSessionStart, nullptr, 0) && lastCot == 7;
    if (started)
        readMeterClock(line, t);
    endSession(line, t);
    return started;
}

bool XCDriverDeviceBillingMeter::parseClockAnswer(const uint8_t* a, int n, double fields[6]) {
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

uint32_t XCDriverDeviceBillingMeter::readLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool XCDriverDeviceBillingMeter::parseContractedPowersAnswer(const uint8_t* a, int n,
                                                             std::vector<BillingContractedPower>& out) {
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
        BillingContractedPower power;
        power.position = j + 1;
        power.tariff = object[0] - 20;
        power.power = static_cast<int32_t>(readLe32(object + 1));
        out.push_back(power);
    }
    return true;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceBillingMeter::deviceRequest(XCDriverConnection* line, int type,
                                              XCHttpTaskProgress* progress, XmlDocument* document) {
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

int XCDriverDeviceBillingMeter::readContractedPowers(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                     XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceContractedPowersCfg");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCIEC8705102Transaction t;
    prepareLink(t);
    if (!startSession(line, t))
        return REQUEST_NO_ANSWER;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    for (int c = 1; c <= 3; ++c) {
        const uint8_t record = contractedPowersPayload(c);
        if (!exchangeRequest(line, t, kBillingContractedPowers, &record, 1) || lastCot != 5)
            continue;
        std::vector<BillingContractedPower> powers;
        if (!parseContractedPowersAnswer(a, answerOf(t, a), powers))
            continue;
        XmlNode* contract = root->addChild(L"contract");
        contract->setChildInt(L"num", c);
        XmlNode* tariffs = contract->addChild(L"tariffs");
        for (const BillingContractedPower& power : powers) {
            setVariableLocked(contractedPowerCode(c, power.tariff), power.power);
            XmlNode* tariff = tariffs->addChild(L"tariff");
            tariff->setChildInt(L"num", power.position);
            tariff->setChildInt(L"power", power.power);
        }
    }
    return exchangeRequest(line, t, kBillingSessionEnd, nullptr, 0) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

void XCDriverDeviceBillingMeter::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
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
