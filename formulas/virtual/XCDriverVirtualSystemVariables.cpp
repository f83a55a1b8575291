/*
 * Runs a background worker and serves the system events of monthly files as history. runStart
 * launches the worker, whose passes renew the reading time and status and, at longer intervals,
 * check the disk through hooks that installDiskWatch stores. These hooks are shared by all
 * instances under their own mutex, and each check takes a fresh copy. History queries do not
 * involve the worker: queryEventHistory walks the months of the period and has readSystemEventFile
 * add the records to the caller's set.
 */
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"

#include <exception>
#include <mutex>

#include "datafiles/XCSystemEventFile.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "events/system/SystemEventHardDiskLowFreeSpace.h"
#include "events/system/SystemEventRemoveDataFilesError.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

std::mutex g_sysDiskWatchMutex;
XCDriverVirtualSystemVariables::DiskWatch g_sysDiskWatch;

const uint32_t kSysStartLimitMs = 10000;
const uint32_t kSysStopLimitMs = 10000;
const uint32_t kSysRefreshMs = 3000;
const uint64_t kSysDiskCheckMs = 5 * 60 * 1000;

// The event is deleted here only when post throws a CoreException; after a normal return the
// caller and this function must not touch it again. A failed post is logged and not passed on, so
// the disk check continues.
void postSysEvent(SystemEvent* event) {
    try {
        XCSystemEventsServer::instance().post(event, XCWString());
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        logMessage(LogErr, L"System event %ls not recorded", event->getName());
        delete event;
    }
}

XCDateTime firstOfMonth(const XCDateTime& date) {
    return XCDateTime(date.getYear(), date.getMonth(), 1, 0, 0, 0, 0, 0);
}

// December needs its own case: 12/2023 gives 1/2024, while 4/2023 gives 5/2023.
XCDateTime nextMonth(const XCDateTime& month) {
    return month.getMonth() == 12 ? XCDateTime(month.getYear() + 1, 1, 1, 0, 0, 0, 0, 0)
                                  : XCDateTime(month.getYear(), month.getMonth() + 1, 1, 0, 0, 0, 0, 0);
}

} // namespace

void XCDriverVirtualSystemVariables::installDiskWatch(const DiskWatch& watch) {
    std::lock_guard<std::mutex> lock(g_sysDiskWatchMutex);
    g_sysDiskWatch = watch;
}

XCDriverVirtualSystemVariables::XCDriverVirtualSystemVariables()
    : XCDriverVirtual(new XCDriverVarsVirtualSystemVariables()), m_recordPeriod(0, 0, 0, 60, 0, 0) {
    setId(L"R$SYS");
    setName(L"R$SYS");
    setDescription(L"");
}

// The worker holds a raw pointer to this object, so it must end before the members go.
XCDriverVirtualSystemVariables::~XCDriverVirtualSystemVariables() {
    stop();
}

bool XCDriverVirtualSystemVariables::matchesDeviceName(const wchar_t* name) const {
    return name != nullptr && XCWString(name) == XCWString(L"R$SYS") && nameIsOwn(L"R$SYS", name);
}

int XCDriverVirtualSystemVariables::start() {
    return runStart();
}

// A second call while the worker runs or is starting changes nothing and returns 1. The status
// stays STATUS_NOINIT unless the start succeeds.
int XCDriverVirtualSystemVariables::runStart() {
    const int state = m_control.state();
    if (state == XCWorkerControl::RUNNING || state == XCWorkerControl::STARTING)
        return 1;
    setStatus(STATUS_NOINIT);
    const XCWorkerControl::StartResult result = m_control.start(&threadEntry, this, kSysStartLimitMs);
    if (result != XCWorkerControl::STARTED) {
        logMessage(LogErr, L"System variables: the worker could not be started!");
        // After a time-out the thread may still come up later, so it is told to stop and waited
        // for before the failure is returned.
        if (result == XCWorkerControl::START_TIMED_OUT)
            stop();
        return 0;
    }
    setStatus(STATUS_OK);
    return 1;
}

// Tells whether the starting phase is over, not whether the worker runs: IDLE and STOPPED give
// true as well.
bool XCDriverVirtualSystemVariables::isStarted() const {
    return m_control.state() != XCWorkerControl::STARTING;
}

void XCDriverVirtualSystemVariables::stop() {
    m_control.requestStop();
    // A worker late by more than 10 s is logged and then joined, since returning while it still
    // uses the object would leave it with a dangling pointer.
    if (!m_control.waitStopped(kSysStopLimitMs)) {
        logMessage(LogErr, L"System variables: the worker did not stop in time!");
        m_control.join(L"System variables");
    }
}

bool XCDriverVirtualSystemVariables::isStopped() {
    const int state = m_control.state();
    return state == XCWorkerControl::IDLE || state == XCWorkerControl::STOPPED;
}

void* XCDriverVirtualSystemVariables::threadEntry(void* self) {
    static_cast<XCDriverVirtualSystemVariables*>(self)->threadMain();
    return nullptr;
}

void XCDriverVirtualSystemVariables::threadMain() {
    // Even when the run is refused, the stopped mark must be set, because stop() waits for it.
    if (!m_control.markRunning()) {
        m_control.markStopped();
        return;
    }
    // Counting from now puts the first disk check five minutes after the start, not on the first
    // pass.
    uint64_t lastCheck = XCClock::monotonicMs();
    while (!m_control.stopRequested()) {
        try {
            XCDateTime now;
            now.setToNowUtc();
            setLastReadingTime(now);
            setStatus(STATUS_OK);
            if (XCClock::monotonicMs() - lastCheck >= kSysDiskCheckMs) {
                // Set before the check, so that a check that throws is retried after five minutes
                // and not on the next pass. The handlers sit inside the loop, so an exception
                // costs one pass and not the worker.
                lastCheck = XCClock::monotonicMs();
                checkDisk();
            }
        } catch (const std::exception& e) {
            logMessage(LogErr, L"System variables: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"System variables: unexpected error!");
        }
        m_control.waitForStopRequestUntilUs(wholeSecondAfterUs(kSysRefreshMs));
    }
    m_control.markStopped();
}

void XCDriverVirtualSystemVariables::checkDisk() {
    DiskWatch watch;
    {
        // Only the copy is made under the lock; the hooks, which may delete a month of data, run
        // without it.
        std::lock_guard<std::mutex> lock(g_sysDiskWatchMutex);
        watch = g_sysDiskWatch;
    }
    if (watch.hasEnoughSpace == nullptr || watch.hasEnoughSpace())
        return;
    // Must come before any deletion: with a minimum larger than the file system, no deletion could
    // free enough, and each check would take another month.
    if (watch.minimumBeyondFileSystem != nullptr && watch.minimumBeyondFileSystem()) {
        logMessage(LogErr, L"The minimum free disk space is larger than the data file system: "
                           L"configuration error, no data files removed!");
        return;
    }
    postSysEvent(new SystemEventHardDiskLowFreeSpace());
    // A missing removal hook counts as a failed removal.
    if (watch.removeOldestMonth == nullptr || !watch.removeOldestMonth())
        postSysEvent(new SystemEventRemoveDataFilesError());
}

bool XCDriverVirtualSystemVariables::setEventCount(int count) {
    XCVSVariable* variable = findVariableByCode(XCDriverVarsVirtualSystemVariables::kNeve);
    if (variable == nullptr)
        return false;
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    return variable->setValueDouble(static_cast<double>(count));
}

bool XCDriverVirtualSystemVariables::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableInfoByHandle(handle, out))
        return false;
    out.storePeriodSeconds = m_recordPeriod.getTotalSeconds();
    return true;
}

bool XCDriverVirtualSystemVariables::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                                       const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    bool read = false;
    // A period from 30 January to 2 March opens the January, February and March files. A month
    // that cannot be read does not end the walk; one readable file makes the result true, even if
    // it adds no record.
    for (XCDateTime month = firstOfMonth(from); month.isValid() && month <= to; month = nextMonth(month)) {
        const XCWString path = systemEventFileName(XCSystemEventsServer::instance().getDataPath(), month);
        if (readSystemEventFile(records, path, from, to) == 1)
            read = true;
    }
    return read;
}

int XCDriverVirtualSystemVariables::readSystemEventFile(EventHistoryRecordSet& records, const XCWString& path,
                                                        const XCDateTime& from, const XCDateTime& to) {
    XCSystemEventFile file;
    if (file.open(path, true) != 1)
        return 0;
    const XCDateTime first = file.firstRecordDate();
    const XCDateTime last = file.lastRecordDate();
    // A file wholly outside the period counts as read, so it returns 1 without adding rows.
    if (first.isValid() && last.isValid() && (to < first || last < from))
        return 1;
    const int start = file.findRecord(from, 1);
    if (start < 0)
        return 1;
    const int column = records.indexOfVariable(concat(concat(getName(), L"."), XCWString(L"TEVE")));
    if (column < 0)
        return 0;
    const DriverSettings* settings = DriverSettings::getInstance();
    const bool onlyDriverMessages = settings != nullptr && settings->isLocalProduct();
    const int count = file.recordCount();
    for (int i = start; i < count; ++i) {
        if (file.readRecord(i) != 1)
            continue;
        XCDateTime date = file.getDate();
        if (!date.isValid())
            continue;
        // Cuts the date to the whole second, so 10:15:07.640 becomes 10:15:07.000. Both period
        // tests below and the row lookup use this cut date.
        date = XCDateTime(date.getYear(), date.getMonth(), date.getDay(), date.getHour(), date.getMinute(),
                          date.getSecond(), 0, 0);
        if (date < from)
            continue;
        // The end is exclusive. Stopping here relies on the records being in date order;
        // unreadable or undated ones were skipped above.
        if (!(date < to))
            break;
        // On a local product only events with code 30 reach the set.
        if (onlyDriverMessages && file.getCode() != 30)
            continue;
        EventHistoryRecordSet::Row* row = records.findOrInsertRecord(date);
        if (row == nullptr)
            continue;
        XCValue text;
        file.getRecordText(text);
        row->addValue(column, text);
    }
    return 1;
}

void XCDriverVirtualSystemVariables::writeClientDescription(XmlNode* node, void* context,
                                                            const uint32_t* flags) {
    if (node == nullptr)
        return;
    XCDriverVirtual::writeClientDescription(node, context, flags);
    XmlNode* text = node->findNode(L"text");
    if (text != nullptr)
        text->clear();
    else
        text = node->addChild(L"text");
    text->setChildText(L"textId", L"IDS_34250");
    // 0x1000 is bit 12, the same bit number tested in the selection flags; both must be set, and
    // null flags leave the direct variables out.
    if (flags != nullptr && (flags[0] & 0x1000u) != 0 && getSelectionFlags().test(12)) {
        node->addChild(L"directVars")->setChildText(L"TEVE", concat(getName(), L".TEVE"));
        node->addChild(L"directVarsFlags")->setChildText(L"TEVE", L"T");
    }
}
