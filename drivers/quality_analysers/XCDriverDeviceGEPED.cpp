#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"

#include <cstdlib>
#include <cstring>

#include "drivers/framework/DriverSettings.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"

namespace {

typedef XCDriverVarsDeviceGEPED GepedSerialVars;

// A stop waits this long for a running transfer: longer than the longest
// single exchange of a receive (190 s for the first answer).
const uint32_t kGepedStopWaitMs = 200000;

long gepedNumber(const XCWString& text) {
    return std::wcstol(text.data(), nullptr, 10);
}

XCWString gepedNumberText(long value) {
    wchar_t text[24];
    std::swprintf(text, 24, L"%ld", value);
    return XCWString(text);
}

} // namespace

XCDriverDeviceGEPED::XCDriverDeviceGEPED(int variantNumber)
    : XCDriverDevice(new XCDriverVarsDeviceGEPED()), downloadTurn(0), variant(variantNumber), runState(4),
      maxArmonic(0), hasVoltageUnbalance(false), hasCurrentUnbalance(false), hasWaveForm(false),
      hasMultiFlicker(false), hasVNom690(false), hasDigitalInputs(false), olsonZone(L"UTC"),
      stopWaitMs(kGepedStopWaitMs) {
    std::strcpy(readPassword, "8461");
    std::strcpy(writePassword, "8461");
    setStorePeriod(XCTimeSpan(0, 0, 10, 0, 0, 0));
    struct Defaults {
        bool available;
        XCTimeSpan align;
        double period;
        int32_t type, value;
    };
    const XCTimeSpan hour(0, 1, 0, 0, 0, 0), day(1, 0, 0, 0, 0, 0), week(7, 0, 0, 0, 0, 0);
    const Defaults defaults[kFileKinds] = {
        {true, hour, 600, EVERY_HOURS, 1}, {true, hour, 0.02, EVERY_HOURS, 1},
        {true, day, 86400, DAILY, 1},      {false, week, 604800, EVERY_HOURS, 168},
        {true, hour, 0, EVERY_HOURS, 1},   {false, hour, 900, EVERY_HOURS, 1}};
    for (int k = 0; k < kFileKinds; ++k) {
        GEPEDDownloadEntry& e = downloads[k];
        e.available = defaults[k].available;
        e.alignSpan = defaults[k].align;
        e.recordPeriod = defaults[k].period;
        e.type = defaults[k].type;
        e.value = defaults[k].value;
    }
}

XCDriverDeviceGEPED::~XCDriverDeviceGEPED() {
    // A transfer still running is stopped and joined before the driver goes.
    transfer.stopRunning(stopWaitMs);
    transfer.endReceive();
    runState.store(4);
}

XCDriver* XCDriverDeviceGEPED::create(int variant) {
    return new XCDriverDeviceGEPED(variant);
}

int XCDriverDeviceGEPED::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    long type = 3, value = 2, interval = 0, files = 63;
    DriverSettings* settings = DriverSettings::getInstance();
    const bool local = settings != nullptr && settings->isLocalProduct();
    XCWString text;
    bool configured = true;
    if (local) {
        element->getChildText(text, L"downloadCfg/enable", L"F");
        configured = text == XCWString(L"T");
    }
    if (configured) {
        element->getChildText(text, L"downloadCfg/type", L"3");
        type = gepedNumber(text);
        element->getChildText(text, L"downloadCfg/value", L"1");
        value = gepedNumber(text);
        element->getChildText(text, L"downloadCfg/interval", L"0");
        interval = gepedNumber(text);
        element->getChildText(text, L"downloadCfg/files", L"63");
        files = gepedNumber(text);
    }
    element->getChildText(olsonZone, L"olsonZone", L"");
    for (int k = 0; k < kFileKinds; ++k) {
        GEPEDDownloadEntry& e = downloads[k];
        if (k == STP && local) {
            e.enabled = false;
            continue;
        }
        if (k == H24 && type == EVERY_HOURS) {
            e.type = DAILY;
            e.value = 0;
        } else {
            e.type = static_cast<int32_t>(type);
            e.value = static_cast<int32_t>(value);
        }
        e.enabled = ((files >> k) & 1) != 0;
        e.interval = static_cast<int32_t>(interval);
    }
    workPath = gepedWorkPath(*this);
    return 1;
}

int XCDriverDeviceGEPED::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    // The schedule is one for all kinds: the STD entry carries it (H24 may
    // have been made daily from an hourly one).
    const GEPEDDownloadEntry& std = downloads[STD];
    long files = 0;
    for (int k = 0; k < kFileKinds; ++k)
        if (downloads[k].enabled)
            files |= 1L << k;
    XmlNode* cfg = element->findNode(L"downloadCfg");
    if (cfg == nullptr)
        cfg = element->addChild(L"downloadCfg");
    DriverSettings* settings = DriverSettings::getInstance();
    if (settings != nullptr && settings->isLocalProduct()) {
        cfg->setChildText(L"enable", L"T");
        files |= 1L << STP; // the local variant never loads STP as enabled
    }
    cfg->setChildText(L"type", gepedNumberText(std.type));
    cfg->setChildText(L"value", gepedNumberText(std.value));
    cfg->setChildText(L"interval", gepedNumberText(std.interval));
    cfg->setChildText(L"files", gepedNumberText(files));
    element->setChildText(L"olsonZone", olsonZone);
    return 1;
}

bool XCDriverDeviceGEPED::isInDownloadWindow(const GEPEDDownloadEntry& entry, const XCDateTime& local) {
    const int s = entry.interval / 100, e = entry.interval % 100, h = local.getHour();
    if (s == e)
        return true;
    if (s < e)
        return s <= h && h < e;
    return h < e || h >= s;
}

int XCDriverDeviceGEPED::computeNextDownload(GEPEDDownloadEntry& entry) const {
    XCDateTime next = entry.nextDownload;
    const XCTimeSpan oneDay(1, 0, 0, 0, 0, 0);
    if (entry.type == EVERY_HOURS) {
        next += XCTimeSpan(0, entry.value, 0, 0, 0, 0);
    } else {
        XCDateTime local = XCDateTime::utcToLocal(next);
        if (entry.type == WEEKLY) {
            const int d = local.getIsoDayOfWeek();
            const int days = d <= entry.value ? entry.value + 1 - d : entry.value + 8 - d;
            local += XCTimeSpan(days, 0, 0, 0, 0, 0);
        } else if (entry.type == DAILY) {
            local += oneDay;
        } else if (entry.type == MONTHLY) {
            const int d = local.getDay();
            const int n = local.getDaysInMonth();
            if (entry.value == 0) {
                // The last day of the month; on the last day already, the last
                // day of the next month (the schedule must move on).
                int year = local.getYear(), month = local.getMonth();
                if (d == n) {
                    month = month == 12 ? 1 : month + 1;
                    year = month == 1 ? year + 1 : year;
                }
                local.set(year, month, XCDateTime::daysInMonth(month, year), local.getHour(),
                          local.getMinute(), local.getSecond(), local.getMillisecond(),
                          local.getMicrosecondPart());
            } else {
                const int days = d < entry.value ? entry.value - d : n + entry.value - d;
                local += XCTimeSpan(days, 0, 0, 0, 0, 0);
            }
        }
        next = XCDateTime::localToUtc(local);
    }
    const int s = entry.interval / 100, e = entry.interval % 100;
    if (s != e) {
        XCDateTime local = XCDateTime::utcToLocal(next);
        if (!isInDownloadWindow(entry, local)) {
            if (s < e && local.getHour() >= e)
                local += oneDay;
            local.set(local.getYear(), local.getMonth(), local.getDay(), s, local.getMinute(),
                      local.getSecond(), 0, 0);
            next = XCDateTime::localToUtc(local);
        }
    }
    entry.nextDownload = next;
    return 1;
}

int XCDriverDeviceGEPED::start() {
    XCDriverDevice::start();
    if (workPath.isEmpty())
        workPath = gepedWorkPath(*this);
    for (GEPEDDownloadEntry& e : downloads) {
        e.nextDownload.setToNowUtc();
        e.lastRecordTime = XCDateTime();
        e.nextDownload.truncateToPeriod(e.alignSpan);
        computeNextDownload(e);
    }
    downloadTurn.store(0);
    alarms.arm();
    storeEnabled = true;
    setSelectionFlagBits(2, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1);
    runState.store(2);
    return 1;
}

void XCDriverDeviceGEPED::stop() {
    int running = 2;
    if (!runState.compare_exchange_strong(running, 3))
        return;
    transfer.stopRunning(stopWaitMs);
    runState.store(4);
}

void XCDriverDeviceGEPED::onStoreTick(const XCDateTime&) {
    CSyncLock lock(&getDriverMutex());
    if (!lock.lock(kLockWaitMs) || !storeEnabled)
        return;
    alarms.fallBack(*getVariables(), GepedSerialVars::kCodeALEVEI1, getTickCountMs());
}

int XCDriverDeviceGEPED::getVariableHistoryFlags(VariableHandle handle) {
    if (!hasVariableHandle(handle))
        return 0;
    if ((handle >> 32) != 0)
        return 1;
    const uint32_t code = handleCode(handle);
    if (code >= 401 && code <= 694)
        return 1 << H24;
    if (code >= 695 && code <= 756)
        return 1 << STP;
    if (code >= 849 && code <= 854)
        return 1 << H24;
    if (code >= GepedSerialVars::kCodeAE && code <= GepedSerialVars::kCodeNIEE)
        return downloads[WAT].available ? 1 << WAT : 1;
    if (code >= GepedSerialVars::kCodeHEVQ1 && code <= GepedSerialVars::kCodeVEVQ3)
        return 1 << EVQ;
    return 1;
}

bool XCDriverDeviceGEPED::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDevice::getVariableInfoByHandle(handle, out))
        return false;
    const uint32_t code = handleCode(handle);
    // Identification sets the periods from the device's set-up.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    double period = downloads[STD].recordPeriod;
    if (code >= GepedSerialVars::kCodeAE && code <= GepedSerialVars::kCodeNIEE && downloads[WAT].available)
        period = downloads[WAT].recordPeriod;
    else if (code >= 401 && code <= 694)
        period = downloads[H24].recordPeriod;
    else if (code >= 695 && code <= 756)
        period = downloads[STP].recordPeriod;
    else if (code >= GepedSerialVars::kCodeFOV1 && code <= GepedSerialVars::kCodeVEVQ3)
        period = 0;
    out.storePeriodSeconds = static_cast<int32_t>(period);
    return true;
}

void XCDriverDeviceGEPED::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    XCDriverDevice::writeClientDescription(node, context, flags);
    writeDirectEventVariable(node, flags);
}
