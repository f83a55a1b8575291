// The downloads of a remote engine driver: the schedule of its download
// items, the records, events and records-log downloads from the remote
// server, and the local month files they are appended to.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "datafiles/RecordStoreReport.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCEventFile.h"
#include "datafiles/XCLogFile.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "datafiles/EvaFileHeader.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariableRemote.h"

namespace {

const size_t kDownloadPathSize = 1024;
// The longest record period a remote server may report (one day).
const int kDownloadMaxPeriod = 86400;
// How many times a records window may grow while it finds records sparse
// or none: 64 windows of a download's count of records at the remote
// server's record period.
const int kMaxSpanFactor = 64;

XCTimeSpan downloadSeconds(int64_t seconds) {
    return XCTimeSpan(0, 0, 0, static_cast<int32_t>(seconds), 0, 0);
}

XCTimeSpan downloadDays(int days) {
    return XCTimeSpan(days, 0, 0, 0, 0, 0);
}

// "DDMMYYYYhhmmss" of the date, as the remote services read it.
void downloadAppendCompact(XCString& path, const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    path.appendChars(text);
}

XCWString downloadChildText(const XmlNode* node, const wchar_t* name) {
    XCWString out;
    node->getChildText(out, name, L"");
    return out;
}

// A compact date text (DDMMYYYY, optionally hh, mm, ss and mmm); invalid
// for any other text.
XCDateTime downloadDate(const XmlNode* node, const wchar_t* name) {
    XCDateTime date;
    const XCWString text = downloadChildText(node, name);
    if (text.length() >= 8)
        parseDateTimeLenient(text.data(), date, false);
    return date;
}

// The socket number a charging record's socket name stands for: "PLUG" and
// "PLUG A" 1, "PLUG B" 2, otherwise the number after the first "." (0
// without one).
int downloadSocketNumber(const XCWString& name) {
    if (name.equals(L"PLUG") || name.equals(L"PLUG A"))
        return 1;
    if (name.equals(L"PLUG B"))
        return 2;
    const int dot = name.find(L".");
    if (dot < 0)
        return 0;
    return static_cast<int>(std::wcstol(name.data() + dot + 1, nullptr, 10));
}

// The charging record of a "fieldMEKES" element; false without "element".
bool downloadChargingRecord(const XmlNode* field, XCValue& out) {
    const XmlNode* element = field->findNode(L"element");
    if (element == nullptr)
        return false;
    XCValueComplexMEKES record;
    record.socket = downloadChildText(element, L"socketName");
    record.plug = downloadSocketNumber(record.socket);
    record.begin = downloadDate(element, L"requestdate");
    record.end = downloadDate(element, L"enddate");
    const struct {
        const wchar_t* name;
        double* target;
    } numbers[] = {{L"energy", &record.energy}, {L"tag", &record.tag}, {L"serial", &record.serial}};
    for (const auto& number : numbers) {
        double value = 0;
        *number.target = remoteNumber(downloadChildText(element, number.name), value) ? value : 0.0;
    }
    out.setComplex(record);
    return true;
}

} // namespace

bool XCDriverVirtualEngine::isRecordsDownloadKind(int kind) {
    return kind == 0 || kind == 2 || kind == 5 || kind == 8 || kind == 14;
}

// ------------------------------------------------------------ file names

const wchar_t* XCDriverVirtualEngine::remoteDataFileExtension(int kind) {
    switch (kind) {
    case 1:
        return L"evq";
    case 5:
        return L"wat";
    case 8:
        return L"cwf";
    case 11:
        return L"suc";
    case 13:
        return L"xeve";
    case 14:
        return L"mekes";
    case 18:
        return L"dat";
    case 19:
        return L"log";
    default:
        return L"std";
    }
}

void XCDriverVirtualEngine::buildRemoteDataFileName(wchar_t* buffer, size_t size, const XCDateTime& month,
                                                    const XCWString& device, int kind) const {
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = 0;
    // The device name comes from the remote server: it names a file only
    // when it cannot leave the month folder or match other files.
    if (!isSafeMirrorName(device))
        return;
    XCWString name = getName();
    name += L".";
    name += device;
    formatDataFilePath(buffer, size, currentDataFolder(), name, month, remoteDataFileExtension(kind));
}

// ---------------------------------------------------------------- schedule

int XCDriverVirtualEngine::checkDownloads() {
    if (downloadItems.empty() || !isHistoric())
        return 1;
    if (nextDownloadIndex >= downloadItems.size())
        nextDownloadIndex = 0;
    // Within the pause after the last download's records nothing is
    // downloaded: the step goes on with the building's status and values.
    if (downloadsPaused) {
        if (static_cast<int32_t>(getTickCountMs() - downloadsResumeTick) < 0) {
            lastCheckDownloaded = false;
            return 1;
        }
        downloadsPaused = false;
    }
    XCDateTime now;
    now.setToNowUtc();
    XCString name;
    wideToUtf8(name, getName());
    size_t due = downloadItems.size();
    // The trace of each check comes at every step of the driver: only a
    // verbose daemon writes it.
    const bool trace = verboseDiagnostics();
    // Every item is looked at from the one after the last download on,
    // round to the items before it: a catch-up goes on with the next due
    // item of any kind, so an item behind the present is downloaded again
    // in the same step when the items after it are not due.
    const size_t count = downloadItems.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t j = (nextDownloadIndex + k) % count;
        const XCDateTime& next = downloadItems[j].nextDownload;
        if (trace)
            std::fprintf(stderr,
                         "EngineTVS '%s' downloading check:\n Next = %02d/%02d/%04d %02d:%02d:%02d.%03d\n"
                         " Now = %02d/%02d/%04d %02d:%02d:%02d.%03d\n",
                         name.data() ? name.data() : "", next.getDay(), next.getMonth(), next.getYear(),
                         next.getHour(), next.getMinute(), next.getSecond(), next.getMillisecond(),
                         now.getDay(), now.getMonth(), now.getYear(), now.getHour(), now.getMinute(),
                         now.getSecond(), now.getMillisecond());
        if (next > now) {
            if (trace)
                std::fprintf(stderr, "-> nothing to download.\n");
            continue;
        }
        if (trace)
            std::fprintf(stderr, "-> downloading!\n");
        due = j;
        break;
    }
    if (due == downloadItems.size()) {
        nextDownloadIndex = static_cast<uint32_t>(downloadItems.size() + 1);
        lastCheckDownloaded = false;
        return 1;
    }
    lastCheckDownloaded = true;
    // The driver keeps the status of its last status check while a copy
    // runs: a remote server that answers is told as answering, not as a
    // file download, and each of its devices still behind says so in its
    // own state (isHistoryBehind).
    DownloadItem& item = downloadItems[due];
    const int result = downloadItem(item);
    // A window that did not reach the present leaves the item due: more
    // records wait.
    if (result == DownloadCaughtUp)
        item.nextDownload += item.span;
    // A download that failed copies nothing: its device is not told as
    // downloading while it fails, and the failure is named until a
    // download of the item works again.
    const bool failed = result == DownloadNoAnswer || result == DownloadRefused;
    if (isRecordsDownloadKind(item.kind))
        reportDownloadFailure(item, failed);
    item.failing = failed;
    updateHistoryBehind();
    if (result == DownloadNoAnswer) {
        ++errorCount;
        nextDownloadIndex = static_cast<uint32_t>(due);
        return 0;
    }
    errorCount = 0;
    nextDownloadIndex = static_cast<uint32_t>(due + 1);
    // A refused item is asked again at the next step, not at once in the
    // same catch-up.
    if (result == DownloadRefused)
        lastCheckDownloaded = false;
    return 1;
}

void XCDriverVirtualEngine::catchUpDownloads() {
    const uint32_t began = getTickCountMs();
    const uint32_t budget = catchUpBudgetMs();
    do {
        if (checkDownloads() == 0 || !lastCheckDownloaded)
            return;
    } while (threadState.load() != ThreadStopAsked && !demandPending.load() &&
             getTickCountMs() - began < budget);
}

void XCDriverVirtualEngine::reportDownloadFailure(const DownloadItem& item, bool failed) {
    if (failed == item.failing)
        return;
    XCWString cause(L"remote records of ");
    cause += getName();
    cause += L".";
    cause += item.device;
    // One cause per item: a device's items of other kinds fail or work on
    // their own.
    cause += L" ";
    cause += XCWString(std::to_wstring(item.kind).c_str());
    XCWString line(L"Driver '");
    line += getName();
    line += L"': the records of its remote device '";
    line += item.device;
    if (failed) {
        line += L"' cannot be downloaded (the remote server refused them or gave no usable answer)";
        raiseDataStop(cause, cause, line);
    } else {
        line += L"' are downloaded again";
        clearDataStop(cause, cause, line);
    }
}

void XCDriverVirtualEngine::endDownloadFailures() {
    XCWString scope(L"remote records of ");
    scope += getName();
    scope += L".";
    XCWString line(L"Driver '");
    line += getName();
    line += L"': its remote records are looked at anew";
    endDataStops(scope, line);
}

void XCDriverVirtualEngine::updateHistoryBehind() {
    std::vector<XCWString> behind;
    std::vector<XCWString> incomplete;
    std::vector<XCWString> devices;
    std::map<XCWString, HistoryReach> reach;
    for (const DownloadItem& item : downloadItems) {
        if (!isRecordsDownloadKind(item.kind))
            continue;
        if (!remoteListed(devices, item.device))
            devices.push_back(item.device);
        if (item.copying && !item.failing && !remoteListed(behind, item.device))
            behind.push_back(item.device);
        if (item.copying && !remoteListed(incomplete, item.device))
            incomplete.push_back(item.device);
        const auto known = reach.find(item.device);
        HistoryReach& of = reach[item.device];
        // The earliest of its items; one never answered leaves it unknown.
        if (known == reach.end() || !item.copiedUntil.isValid() ||
            (of.copiedUntil.isValid() && item.copiedUntil < of.copiedUntil))
            of.copiedUntil = item.copiedUntil;
        of.caughtUp = of.caughtUp && item.caughtUp && !item.failing;
    }
    CSyncLock lock(&driverMutex);
    if (lockOrReport(lock, L"variable")) {
        historyBehind.swap(behind);
        historyIncomplete.swap(incomplete);
        historyDevices.swap(devices);
        historyReach.swap(reach);
    }
}

bool XCDriverVirtualEngine::recordsNotCopiedBefore(const XCWString& variable, const XCDateTime& until) {
    // "<driver>.<device>.<variable>": the remote device is the part after
    // the driver's name.
    XCWString remote;
    const int32_t dot = variable.find(L".");
    if (dot < 0)
        return false;
    remote.assignTail(variable, dot + 1);
    XCWString device;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return true;
        const auto found = remoteVariables.find(remote);
        if (found == remoteVariables.end() || found->second.empty())
            return false;
        device = found->second.front()->getDevice();
    }
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return true;
    if (!remoteListed(historyDevices, device))
        return false;
    const auto reach = historyReach.find(device);
    // Not looked at yet in this run: nothing says how far its copy is.
    if (reach == historyReach.end() || !reach->second.copiedUntil.isValid())
        return true;
    // A copy caught up is sure of what lies before its last span: the
    // records the building stored since come with the next download (one
    // span later), whether the building answers now or not.
    return until > reach->second.copiedUntil;
}

void XCDriverVirtualEngine::getHistoryCopyProgress(size_t& behind, size_t& devices) {
    behind = 0;
    devices = 0;
    // Out of reach, nothing is being copied: the copy waits for the remote
    // server, and its status says why.
    const bool answering = isRemoteAnswering();
    // A line or a container of the remote server (one that cannot be
    // monitored in its status tree) may store records of its own, but it
    // is not a device whose history a user waits for: it is not counted.
    // Its variables are named by the remote device's name. A mirror that
    // takes its devices from the remote server's tree counts nothing until
    // it holds that tree (read, or kept from the last run): before, which
    // of them are devices is not known, and a count would hold the lines.
    std::vector<XCWString> notDevices;
    {
        CSyncLock hold(&statusTreeMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return;
        const XmlNode* root = statusTreeDoc.getRoot();
        const XmlNode* listed = root != nullptr ? root->findNode(L"devices") : nullptr;
        if (listed == nullptr && automaticVars)
            return;
        if (listed != nullptr)
            for (auto it = listed->childrenBegin(); it != listed->childrenEnd(); ++it)
                if ((*it)->getName().equals(L"device") && remoteChildText(*it, L"canMonitor").equals(L"F"))
                    notDevices.push_back(remoteChildText(*it, L"name"));
    }
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (const XCWString& device : historyDevices) {
        if (remoteListed(notDevices, device))
            continue;
        ++devices;
        if (answering && remoteListed(historyBehind, device))
            ++behind;
    }
}

bool XCDriverVirtualEngine::isHistoryBehind(const XCWString& remoteDevice) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    return remoteListed(historyBehind, remoteDevice);
}

bool XCDriverVirtualEngine::isHistoryIncomplete(const XCWString& remoteDevice) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    return remoteListed(historyIncomplete, remoteDevice);
}

int XCDriverVirtualEngine::downloadItem(DownloadItem& item) {
    if (isRecordsDownloadKind(item.kind))
        return downloadRecords(item);
    switch (item.kind) {
    case 1:
        return downloadKind();
    case 11:
        return downloadEvents(item);
    case 13:
        if (item.device.equals(L"R$SYS"))
            return DownloadBehind;
        return downloadDeviceEvents(item);
    case 19:
        return downloadRecordsLog(item);
    default:
        return DownloadBehind;
    }
}

int XCDriverVirtualEngine::computeRecordsWindow(XCDateTime& nowAligned, XCDateTime& begin, XCDateTime& end,
                                                DownloadItem& item) {
    XCDateTime now;
    now.setToNowUtc();
    nowAligned = now;
    nowAligned.truncateToPeriod(item.span);
    begin = end = nowAligned;
    bool found = false;
    int64_t windowSeconds = -1;
    if (item.resumeDate.isValid()) {
        // After records, from the last one on; after an empty window, from
        // its end while that lies a whole span in the past (no record can
        // come there later), else from its begin again.
        begin = item.resumeDate;
        if (item.emptyUntil.isValid())
            begin = item.emptyUntil + item.span < nowAligned && item.resumeDate < item.emptyUntil
                        ? item.emptyUntil
                        : item.lastBegin;
    } else if (item.lastBegin.isValid()) {
        const XCTimeSpan skip(0, 6, 0, 0, 0, 0);
        if (item.kind != 8 && item.kind != 14 && item.lastBegin + skip < nowAligned) {
            // No record yet, far behind the present: the search moves on by
            // 6 hours at a time, each look spanning the whole step from the
            // end of the last one answered empty, so none of the earliest
            // records is stepped over (a failed look is looked at again);
            // each look that stays empty makes the next one a step longer.
            begin = item.emptyUntil.isValid() ? item.emptyUntil : item.lastBegin;
            windowSeconds = skip.getTotalSeconds();
            if (item.span.getTotalSeconds() > windowSeconds)
                windowSeconds = item.span.getTotalSeconds();
            windowSeconds *= item.spanFactor;
        } else {
            begin = item.lastBegin;
        }
    } else {
        found = findLastLocalRecord(begin, item);
        if (!found)
            begin = nowAligned - downloadDays(daysBackToDownload);
    }
    if (windowSeconds < 0) {
        windowSeconds = item.span.getTotalSeconds();
        if (item.recordsWindow.getTotalSeconds() > windowSeconds)
            windowSeconds = item.recordsWindow.getTotalSeconds();
        windowSeconds *= item.spanFactor;
    }
    end = begin + downloadSeconds(windowSeconds);
    if (found)
        begin += downloadSeconds(1);
    if (end > now)
        end = now;
    return 1;
}

bool XCDriverVirtualEngine::findLastLocalRecord(XCDateTime& date, DownloadItem& item) {
    if (!date.isValid()) {
        date.setToNowUtc();
        date.truncateToPeriod(item.span);
    }
    XCDateTime month = date;
    for (int i = 0; i < 7; ++i) {
        wchar_t path[kDownloadPathSize];
        path[0] = 0;
        if (item.local)
            getDataFilePath(path, kDownloadPathSize, month, static_cast<unsigned>(item.kind));
        else
            buildRemoteDataFileName(path, kDownloadPathSize, month, item.device, item.kind);
        if (path[0] != 0) {
            XCVirtualFile file;
            if (file.open(XCWString(path), true)) {
                const XCDateTime last = file.lastRecordDate();
                if (last.isValid()) {
                    date = last;
                    item.resumeDate = last;
                    return true;
                }
            }
        }
        month = dataFileMonth(month, -1);
    }
    return false;
}

// ----------------------------------------------------------------- records

void XCDriverVirtualEngine::recordStored(DownloadItem& item, const XCDateTime& date, bool pauseHere) {
    item.resumeDate = date + downloadSeconds(1);
    if (pauseHere && inactivityDownloadTime > 0)
        sleepMs(static_cast<uint32_t>(inactivityDownloadTime));
}

bool XCDriverVirtualEngine::getRemoteRecordPeriod(const XCWString& device, int& seconds) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    const auto found = remoteRecordPeriods.find(device);
    if (found == remoteRecordPeriods.end())
        return false;
    seconds = found->second;
    return true;
}

void XCDriverVirtualEngine::buildRecordFields(
    const std::vector<std::pair<XCVSVariableRemote*, XCValue>>& values, RecordFields& fields) const {
    fields.clear();
    for (const auto& entry : values) {
        const XCValueComplex* payload = entry.second.getComplex();
        if (payload != nullptr) {
            const XCValueComplexMEKES* record = dynamic_cast<const XCValueComplexMEKES*>(payload);
            if (record == nullptr || record->plug < 1 || record->plug > 6)
                continue;
            const int s = record->plug;
            fields.emplace_back(s - 1, static_cast<double>(s));
            fields.emplace_back(s + 99, record->end.isValid() ? record->end.toUnixTime() : 0.0);
            fields.emplace_back(s + 199, record->begin.isValid() ? record->begin.toUnixTime() : 0.0);
            fields.emplace_back(s + 299, record->energy);
            fields.emplace_back(s + 399, record->tag);
            fields.emplace_back(s + 499, record->serial);
            continue;
        }
        if (entry.second.getType() != XCValue::TypeDouble || entry.first == nullptr)
            continue;
        XCVSStoreInfo* store = entry.first->getStoreInfo();
        if (store != nullptr)
            fields.emplace_back(store->getStoreCode(), entry.second.getDouble());
    }
}

bool XCDriverVirtualEngine::createRemoteDataFile(const XCWString& path, int periodSeconds) {
    if (periodSeconds < 1 || periodSeconds > kDownloadMaxPeriod) {
        XCTimeSpan store;
        getStorePeriod(store);
        periodSeconds = static_cast<int>(store.getTotalSeconds());
    }
    VirtualFileLayout layout(L"1.0");
    layout.addVariable(periodSeconds);
    layout.addNamedVariable(getName());
    return writeVirtualFile(path, layout);
}

int XCDriverVirtualEngine::requestRecords(RecordsRequest& request, DownloadItem& item) {
    auto position = item.variables.begin();
    for (;;) {
        if (position == item.variables.end())
            return 0;
        if (threadState.load() == ThreadStopAsked) {
            request.records.clear();
            return DownloadBehind;
        }
        XCString path("/services/user/records.xml?begin=");
        downloadAppendCompact(path, request.begin);
        path.appendChars("&end=");
        downloadAppendCompact(path, request.end);
        path.appendChars("&period=FILE");
        bool any = false;
        while (position != item.variables.end() && path.length() < maxRequestLength()) {
            for (XCVSVariableRemote* variable : position->second)
                if (variable != nullptr && variable->isEnabled()) {
                    path.appendChars("&var=");
                    appendEncoded(path, position->first);
                    any = true;
                    break;
                }
            ++position;
        }
        if (!any)
            continue;
        XmlDocument answer;
        const int status = getXml(path, &answer);
        // A refusal is an answer: the remote server is there but shows
        // these records to no one of this login.
        if (status == 401 || status == 403) {
            request.records.clear();
            return DownloadRefused;
        }
        const XmlNode* root = answer.getRoot();
        if (status != 200 || root == nullptr) {
            request.records.clear();
            item.span = XCTimeSpan(0, 0, recordsDownloadSpan(), 0, 0, 0);
            return DownloadNoAnswer;
        }
        for (auto child = root->childrenBegin(); child != root->childrenEnd(); ++child) {
            const XmlNode* node = *child;
            if (node->getName().equals(L"period")) {
                double reported = 0;
                if (!remoteNumber(node->getText(), reported))
                    continue;
                int period = reported >= 1 && reported <= kDownloadMaxPeriod ? static_cast<int>(reported) : 0;
                // Only a period a file can have is kept for the files and
                // the remote device's information.
                if (period > 0 && (request.minPeriod == -1 || period < request.minPeriod))
                    request.minPeriod = period;
                if (period == 0)
                    period = recordsDownloadSpan() * 60;
                const int n = downloadPeriod / period;
                const int64_t span = n < maxDownloadRegisters
                                         ? static_cast<int64_t>(period) * (n + 1)
                                         : static_cast<int64_t>(period) * maxDownloadRegisters;
                item.span = downloadSeconds(span);
                item.recordsWindow = downloadSeconds(static_cast<int64_t>(period) * maxDownloadRegisters);
                continue;
            }
            if (!node->getName().equals(L"record"))
                continue;
            const XCDateTime date = downloadDate(node, L"dateTime");
            if (!date.isValid())
                continue;
            auto& values = request.records[date];
            for (auto field = node->childrenBegin(); field != node->childrenEnd(); ++field) {
                const bool plain = (*field)->getName().equals(L"field");
                if (!plain && !(*field)->getName().equals(L"fieldMEKES"))
                    continue;
                const auto bound = item.variables.find(downloadChildText(*field, L"id"));
                if (bound == item.variables.end() || bound->second.empty())
                    continue;
                XCValue value;
                if (plain) {
                    double number = 0;
                    if (!remoteNumber(downloadChildText(*field, L"value"), number))
                        continue;
                    value.setDouble(number);
                } else if (!downloadChargingRecord(*field, value)) {
                    continue;
                }
                values.emplace_back(bound->second.front(), value);
            }
            request.end = date + downloadSeconds(1);
        }
        sleepMs(static_cast<uint32_t>(inactivityDownloadTime + 10));
    }
}

int XCDriverVirtualEngine::downloadRecords(DownloadItem& item) {
    RecordsRequest request;
    computeRecordsWindow(request.nowAligned, request.begin, request.end, item);
    item.lastBegin = request.begin;
    const int requested = requestRecords(request, item);
    if (requested != 0)
        return requested;
    const bool reached = request.end > request.nowAligned;
    if (request.records.empty()) {
        // The next window is twice as long (up to the bound), from the end
        // of this one while it lies in the past. An empty window tells
        // nothing of a copy under way: it stays told until the copy
        // reaches the present.
        item.spanFactor = item.spanFactor * 2 > kMaxSpanFactor ? kMaxSpanFactor : item.spanFactor * 2;
        // A window that reached the present tells nothing of its last
        // span: the remote server stores a period's record once the
        // period is over, stamped with its begin (a device's first record,
        // stored at its first reading, among them). The next look covers
        // that span again, so such a record is never stepped over.
        item.emptyUntil = request.end;
        if (reached) {
            const XCDateTime settled = request.nowAligned - item.span;
            item.emptyUntil = settled < request.begin ? request.begin : settled;
        }
        if (reached)
            item.copying = false;
        item.copiedUntil = item.emptyUntil;
        item.caughtUp = reached;
        return reached ? DownloadCaughtUp : DownloadBehind;
    }
    CSyncLock lock(&driverMutex);
    if (!lock.lock(CSyncObject::WAIT_FOREVER))
        return DownloadBehind;
    // Records come sparse (fewer than half of a download's count): the next
    // window is twice as long, up to the bound; more than the count, half
    // as long, down to the count's window.
    const int found = static_cast<int>(request.records.size());
    if (found * 2 < maxDownloadRegisters)
        item.spanFactor = item.spanFactor * 2 > kMaxSpanFactor ? kMaxSpanFactor : item.spanFactor * 2;
    else if (found > maxDownloadRegisters)
        item.spanFactor = item.spanFactor / 2 < 1 ? 1 : item.spanFactor / 2;
    item.emptyUntil = XCDateTime();
    if (request.minPeriod > 0)
        remoteRecordPeriods[item.device] = request.minPeriod;
    XCVirtualFile file;
    int fileMonth = -1;
    bool failed = false;
    RecordFields fields;
    // The pause after each record spares the building. Slept while the
    // driver mutex is held, it held every request that reads this
    // building's variables (a device's state, its values, its information)
    // for the whole answer's pauses, and the worker's status checks with
    // them (a building gone meanwhile was told answering for as long). The
    // pauses are added up and put off the next download instead.
    uint64_t pauseMs = 0;
    const auto stored = [&](const XCDateTime& date) {
        recordStored(item, date, false);
        if (inactivityDownloadTime > 0)
            pauseMs += static_cast<uint64_t>(inactivityDownloadTime);
    };
    for (const auto& record : request.records) {
        const XCDateTime& date = record.first;
        buildRecordFields(record.second, fields);
        const int month = date.getYear() * 12 + date.getMonth();
        if (month != fileMonth) {
            file.close();
            fileMonth = month;
            wchar_t path[kDownloadPathSize];
            path[0] = 0;
            if (item.local)
                getDataFilePath(path, kDownloadPathSize, date, static_cast<unsigned>(item.kind));
            else
                buildRemoteDataFileName(path, kDownloadPathSize, date, item.device, item.kind);
            if (path[0] != 0 && !file.open(XCWString(path), false) &&
                createRemoteDataFile(XCWString(path), request.minPeriod))
                file.open(XCWString(path), false);
            if (!file.isOpen()) {
                // The records of this month and after stay on the remote
                // server: the next download begins again before them.
                logMessage(LogWarning,
                           L"Driver '%ls': the file of month %02d-%04d of '%ls' cannot be written",
                           getName().data(), date.getMonth(), date.getYear(), item.device.data());
                failed = true;
                break;
            }
        }
        // A record dated before the file's last one would go into its
        // middle: skipped, as every store does.
        if (recordPrecedesFileEnd(file, date)) {
            stored(date);
            continue;
        }
        if (!file.newRecord()) {
            failed = true;
            break;
        }
        file.setRecordDate(date.toUnixTime());
        for (const auto& pair : fields)
            file.addValue(pair.first, pair.second);
        if (!file.appendRecord()) {
            // A date the file already holds was stored before; any other
            // refusal is a write that failed.
            const XCDateTime last = file.lastRecordDate();
            if (!last.isValid() || date > last) {
                failed = true;
                break;
            }
        }
        stored(date);
    }
    file.close();
    lock.unlock();
    if (pauseMs > 0) {
        downloadsPaused = true;
        downloadsResumeTick =
            getTickCountMs() + static_cast<uint32_t>(pauseMs > 0x7fffffff ? 0x7fffffff : pauseMs);
    }
    if (failed)
        return DownloadNoAnswer;
    item.copying = !(request.end > request.nowAligned);
    // Caught up, the present's last span may still get a record stamped
    // at its begin: the copy is sure of what lies before it.
    item.caughtUp = !item.copying;
    item.copiedUntil = item.caughtUp ? request.nowAligned - item.span : request.end;
    return item.copying ? DownloadBehind : DownloadCaughtUp;
}

// -------------------------------------------------- events and records log

XCWString XCDriverVirtualEngine::remoteEventIdOf(const XCWString& device) {
    static const wchar_t* const reserved[] = {L"R$CAL", L"R$EVE", L"R$PKC", L"R$SYS"};
    XCWString id;
    for (const wchar_t* name : reserved) {
        const int length = static_cast<int>(std::wcslen(name));
        if (device.length() > length && std::wcsncmp(device.data(), name, static_cast<size_t>(length)) == 0) {
            id.assignTail(device, length + 1);
            return id;
        }
    }
    return id;
}

void XCDriverVirtualEngine::computeEventsWindow(XCDateTime& nowAligned, XCDateTime& begin, XCDateTime& end,
                                                DownloadItem& item, bool recordsLog) {
    XCDateTime now;
    now.setToNowUtc();
    nowAligned = now;
    nowAligned.truncateToPeriod(item.span);
    const int factor0 = item.spanFactor;
    const XCTimeSpan skipTest = recordsLog ? XCTimeSpan(1, 0, 0, 0, 0, 0) : XCTimeSpan(0, 1, 0, 0, 0, 0);
    const XCTimeSpan skip = recordsLog ? XCTimeSpan(0, 23, 0, 0, 0, 0) : XCTimeSpan(0, 1, 0, 0, 0, 0);
    bool found = false;
    if (item.resumeDate.isValid()) {
        begin = factor0 == 1 ? item.resumeDate : item.lastBegin;
    } else if (item.lastBegin.isValid()) {
        if (item.lastBegin + skipTest < nowAligned) {
            // No record yet, far behind: the search goes on from the end
            // of the last window answered empty, in windows that grow
            // while they stay empty (a failed look is looked at again).
            begin = item.emptyUntil.isValid() ? item.emptyUntil : item.lastBegin + skip;
        } else {
            begin = item.lastBegin;
        }
    } else {
        XCDateTime month = nowAligned;
        for (int i = 0; i < 7 && !found; ++i, month = dataFileMonth(month, -1)) {
            const XCDateTime last = lastEventFileRecord(item, month);
            if (last.isValid()) {
                begin = last;
                item.resumeDate = last;
                found = true;
            }
        }
        if (!found)
            begin = nowAligned - downloadDays(daysBackToDownload);
    }
    XCTimeSpan window;
    if (nowAligned - begin > XCTimeSpan(1, 0, 0, 0, 0, 0))
        window = downloadDays(recordsLog ? item.spanFactor : factor0);
    else if (recordsLog)
        window = downloadSeconds(item.span.getTotalSeconds() * item.spanFactor);
    else
        window = downloadSeconds(item.span.getTotalSeconds() / 60 * 60 * factor0);
    end = begin + window;
    if (found)
        begin += downloadSeconds(1);
    if (end > now)
        end = now;
    item.lastBegin = begin;
}

int XCDriverVirtualEngine::requestEventRecords(const char* service, const XCDateTime& begin,
                                               const XCDateTime& end, const XCWString& id,
                                               XmlDocument& answer, int* httpStatus, int readMs) {
    XCString path(service);
    path.appendChars("?begin=");
    downloadAppendCompact(path, begin);
    path.appendChars("?end=");
    downloadAppendCompact(path, end);
    path.appendChars("?id=");
    appendEncoded(path, id);
    const int status = getXml(path, &answer, readMs);
    if (httpStatus != nullptr)
        *httpStatus = status;
    if (status == 401 || status == 403)
        return DownloadRefused;
    if (status != 200)
        return DownloadNoAnswer;
    return answer.getRoot() == nullptr ? DownloadBehind : 0;
}

int XCDriverVirtualEngine::finishEventDownload(DownloadItem& item, bool stored, bool failed,
                                               const XCDateTime& end, const XCDateTime& nowAligned) {
    item.spanFactor = stored ? 1 : item.spanFactor + 1;
    if (failed)
        return DownloadNoAnswer;
    const bool reached = end > nowAligned;
    if (!stored) {
        // As with records: a look that reached the present tells nothing
        // of its last span, where the remote server may still store a
        // record stamped before the look's end (written a moment after its
        // change, or on a clock a little behind this one). The search goes
        // on from a span before the present, so no such record is stepped
        // over for good.
        item.emptyUntil = end;
        if (reached) {
            const XCDateTime settled = nowAligned - item.span;
            item.emptyUntil = settled < item.lastBegin ? item.lastBegin : settled;
        }
    }
    return reached ? DownloadCaughtUp : DownloadBehind;
}

XCDateTime XCDriverVirtualEngine::lastEventFileRecord(const DownloadItem& item, const XCDateTime& month) {
    XCDateTime last;
    wchar_t path[kDownloadPathSize];
    buildRemoteDataFileName(path, kDownloadPathSize, month, item.device, item.kind);
    if (path[0] == 0)
        return last;
    if (item.kind == 19) {
        XCLogFile file(false);
        if (file.open(XCWString(path), true))
            last = file.lastRecordDate();
    } else if (item.kind == 13) {
        XCVirtualFile file;
        if (file.open(XCWString(path), true))
            last = file.lastRecordDate();
    } else {
        XCEventFile file;
        if (file.open(XCWString(path), true))
            last = file.lastRecordDate();
    }
    return last;
}

int XCDriverVirtualEngine::downloadEvents(DownloadItem& item) {
    XCDateTime nowAligned, begin, end;
    computeEventsWindow(nowAligned, begin, end, item, false);
    const XCWString id = remoteEventIdOf(item.device);
    XmlDocument answer;
    const int asked = requestEventRecords("/services/user/events.xml", begin, end, id, answer);
    if (asked != 0)
        return asked;
    XmlNode* root = answer.getRoot();
    bool stored = false;
    bool failed = false;
    const XmlNode* group = id.isEmpty() ? nullptr : remoteChildWith(root, L"recordGroup", L"id", id);
    if (group != nullptr) {
        XCEventFile file;
        int fileMonth = -1;
        for (auto child = group->childrenBegin(); child != group->childrenEnd() && !failed; ++child) {
            const XmlNode* record = *child;
            if (!record->getName().equals(L"record"))
                continue;
            XCGuid instance;
            instance.parse(downloadChildText(record, L"eventId"));
            if (instance.isNull())
                continue;
            XCString annotation;
            record->getChildTextUtf8(annotation, L"annotation", "");
            const XCWString value = downloadChildText(record, L"value");
            const int state = value.equals(L"ON")    ? 1
                              : value.equals(L"OFF") ? 2
                              : value.equals(L"ACK") ? 4
                                                     : 0;
            if (state == 0)
                continue;
            const XCDateTime date = downloadDate(record, L"date");
            if (!date.isValid())
                continue;
            const int month = date.getYear() * 12 + date.getMonth();
            if (month != fileMonth) {
                file.close();
                fileMonth = month;
                wchar_t filePath[kDownloadPathSize];
                buildRemoteDataFileName(filePath, kDownloadPathSize, date, item.device, item.kind);
                if (filePath[0] != 0 && !file.open(XCWString(filePath), false) &&
                    createEventFile(XCWString(filePath), EventFileHeader("EVENTv2.70", 2000)))
                    file.open(XCWString(filePath), false);
            }
            if (!file.isOpen() || !file.newRecord()) {
                failed = true;
                break;
            }
            file.setEventId(instance);
            file.setDate(date);
            file.setValue(state);
            file.setAnnotation(annotation);
            if (!file.appendRecord()) {
                logMessage(LogWarning, L"Problem detected when updating events file '%ls'! Nothing done...",
                           file.getPath().data());
                failed = true;
                break;
            }
            recordStored(item, date);
            stored = true;
        }
        file.close();
    }
    return finishEventDownload(item, stored, failed, end, nowAligned);
}

int XCDriverVirtualEngine::downloadRecordsLog(DownloadItem& item) {
    XCDateTime nowAligned, begin, end;
    computeEventsWindow(nowAligned, begin, end, item, true);
    XmlDocument answer;
    const int asked = requestEventRecords("/services/user/recordsLog.xml", begin, end, item.device, answer);
    if (asked != 0)
        return asked;
    XmlNode* root = answer.getRoot();
    bool stored = false;
    bool failed = false;
    // The group is found by its text, never by a path made of it.
    const XmlNode* group = remoteChildWith(root, L"recordGroup", L"device", item.device);
    if (group != nullptr) {
        // Every entry of one record is a log record of the same date.
        XCLogFile file(false);
        int fileMonth = -1;
        XCString driverName;
        wideToUtf8(driverName, getName());
        for (auto child = group->childrenBegin(); child != group->childrenEnd() && !failed; ++child) {
            const XmlNode* record = *child;
            if (!record->getName().equals(L"record"))
                continue;
            const XCDateTime date = downloadDate(record, L"dateTime");
            if (!date.isValid())
                continue;
            const int month = date.getYear() * 12 + date.getMonth();
            if (month != fileMonth) {
                file.close();
                fileMonth = month;
                wchar_t filePath[kDownloadPathSize];
                buildRemoteDataFileName(filePath, kDownloadPathSize, date, item.device, item.kind);
                if (filePath[0] != 0 && !file.open(XCWString(filePath), false) &&
                    writeEvaFile(XCWString(filePath),
                                 EvaFileHeader("VirtualEngine", "LOGv4.04", driverName.data(), 2013)))
                    file.open(XCWString(filePath), false);
            }
            if (!file.isOpen()) {
                failed = true;
                break;
            }
            if (const XmlNode* field = record->findNode(L"field")) {
                for (auto entry = field->childrenBegin(); entry != field->childrenEnd(); ++entry) {
                    if (!(*entry)->getName().equals(L"value"))
                        continue;
                    double number = 0;
                    if (!remoteNumber((*entry)->getText(), number))
                        continue;
                    const unsigned bits = static_cast<unsigned>(static_cast<long>(number)) & 0xFFFFu;
                    if (!file.newRecord() || !file.setRecordTime(date.toUnixTime())) {
                        failed = true;
                        break;
                    }
                    file.setGroup(static_cast<double>(bits >> 12));
                    file.setCode(static_cast<double>(bits & 0xFFFu));
                    if (!file.appendRecord()) {
                        failed = true;
                        break;
                    }
                }
            }
            if (failed)
                break;
            recordStored(item, date);
            stored = true;
        }
        file.close();
    }
    return finishEventDownload(item, stored, failed, end, nowAligned);
}

int XCDriverVirtualEngine::downloadDeviceEvents(DownloadItem& item) {
    XCDateTime nowAligned, begin, end;
    computeEventsWindow(nowAligned, begin, end, item, false);
    XmlDocument answer;
    const int asked = requestEventRecords("/services/user/recordsEve.xml", begin, end, item.device, answer);
    if (asked != 0)
        return asked;
    XmlNode* root = answer.getRoot();
    bool stored = false;
    bool failed = false;
    // The group is found by its text, never by a path made of it.
    const XmlNode* group = remoteChildWith(root, L"recordGroup", L"device", item.device);
    if (group != nullptr) {
        XCVirtualFile file;
        int fileMonth = -1;
        for (auto child = group->childrenBegin(); child != group->childrenEnd() && !failed; ++child) {
            const XmlNode* record = *child;
            if (!record->getName().equals(L"record"))
                continue;
            const XCDateTime date = downloadDate(record, L"dateTime");
            if (!date.isValid())
                continue;
            // The text numbers of the record's events: "<textId>IDS_n</textId>"
            // texts, or plain numbers.
            std::vector<double> numbers;
            for (auto field = record->childrenBegin(); field != record->childrenEnd(); ++field) {
                if (!(*field)->getName().equals(L"field"))
                    continue;
                for (auto value = (*field)->childrenBegin(); value != (*field)->childrenEnd(); ++value) {
                    if (!(*value)->getName().equals(L"value"))
                        continue;
                    const XCWString& text = (*value)->getText();
                    const int ids = text.find(L"IDS_");
                    double number = 0;
                    if (ids >= 0) {
                        wchar_t* stop = nullptr;
                        const long parsed = std::wcstol(text.data() + ids + 4, &stop, 10);
                        if (stop != text.data() + ids + 4 && parsed > 0)
                            numbers.push_back(static_cast<double>(parsed));
                    } else if (remoteNumber(text, number)) {
                        numbers.push_back(number);
                    }
                }
            }
            if (numbers.empty())
                continue;
            const int month = date.getYear() * 12 + date.getMonth();
            if (month != fileMonth) {
                file.close();
                fileMonth = month;
                wchar_t filePath[kDownloadPathSize];
                buildRemoteDataFileName(filePath, kDownloadPathSize, date, item.device, item.kind);
                if (filePath[0] != 0 && !file.open(XCWString(filePath), false) &&
                    createRemoteDataFile(XCWString(filePath), -1))
                    file.open(XCWString(filePath), false);
            }
            if (recordPrecedesFileEnd(file, date)) {
                recordStored(item, date);
                continue;
            }
            if (!file.isOpen() || !file.newRecord()) {
                failed = true;
                break;
            }
            file.setRecordDate(date.toUnixTime());
            for (size_t k = 0; k < numbers.size(); ++k)
                file.addValue(static_cast<int32_t>(k + 1), numbers[k]);
            if (!file.appendRecord()) {
                const XCDateTime last = file.lastRecordDate();
                if (!last.isValid() || date > last) {
                    failed = true;
                    break;
                }
            }
            recordStored(item, date);
            stored = true;
        }
        file.close();
    }
    return finishEventDownload(item, stored, failed, end, nowAligned);
}
