#include "formulas/virtual/CalculatedGroupRecords.h"

#include <cerrno>
#include <cmath>
#include <memory>

#include "datafiles/RecordRowDate.h"
#include "datafiles/RecordStoreReport.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/VirtualFileRunningTotals.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "formulas/XCEvaluator.h"
#include "formulas/virtual/CalculatedGroupStateFile.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/HistoryColumn.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kKindCounter = 9;
const size_t kPathSize = 1024;

} // namespace

CalculatedGroupRecords::CalculatedGroupRecords(XCDriverVirtualCalculatedVariables& group) : m_group(group) {}

XCTimeSpan CalculatedGroupRecords::period() const {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_group.storePeriod();
}

void CalculatedGroupRecords::setPeriod(const XCTimeSpan& period) {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_group.setStorePeriod(period);
}

XCDateTime CalculatedGroupRecords::nextStoreTime() const {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_nextStoreTime;
}

void CalculatedGroupRecords::reset(const XCTimeSpan& period) {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_group.setStorePeriod(period);
    m_nextStoreTime = XCDateTime();
    m_newData = false;
}

void CalculatedGroupRecords::scheduleFirst() {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    XCDateTime next = nowUtc();
    const XCTimeSpan period = m_group.storePeriod();
    next.truncateToPeriod(period);
    m_nextStoreTime = next + period;
}

void CalculatedGroupRecords::markNewData() {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_newData = true;
}

// ------------------------------------------------------------ records written

void CalculatedGroupRecords::onSecondTick(const XCDateTime& now) {
    if (!m_group.m_hasVariables || !now.isValid())
        return;
    if (m_keptRecord.isValid()) {
        // The record kept while the files were held goes first, at its own
        // date; until it is written, nothing else is.
        CSyncLock files(&m_group.getFileMutex());
        if (m_group.areFilesHeld() || !files.lock(0))
            return;
        const XCDateTime kept = m_keptRecord;
        m_keptRecord = XCDateTime();
        buildSnapshot();
        writeRecord(kept);
    }
    bool write = false;
    XCDateTime held;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (m_nextStoreTime.isValid() && now < m_nextStoreTime) {
            // After the wall clock went back by more than a period the group
            // holds its records until the clock passes its last one.
            const XCTimeSpan period = m_group.storePeriod();
            XCDateTime end = now;
            end.truncateToPeriod(period);
            end += period;
            if (m_newData && end < m_nextStoreTime) {
                held = now;
                held.truncateToPeriod(period);
            }
        }
    }
    if (held.isValid()) {
        XCDateTime last = nextStoreTime();
        last -= period();
        reportRecordHeld(m_group.getName(), held, last);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!m_nextStoreTime.isValid() || now < m_nextStoreTime)
            return;
        // Realigned to the period after the tick: after the wall clock
        // jumps forward the next record is due at the next boundary, not
        // once a tick until the old schedule has caught up.
        XCDateTime next = now;
        const XCTimeSpan period = m_group.storePeriod();
        next.truncateToPeriod(period);
        m_nextStoreTime = next + period;
        const XCVSFlagSet selection = m_group.getSelectionFlags();
        if (m_newData && (selection.test(5) || selection.test(6))) {
            write = true;
            m_newData = false;
        }
    }
    if (!write)
        return;
    CSyncLock files(&m_group.getFileMutex());
    if (m_group.areFilesHeld() || !files.lock(0)) {
        m_keptRecord = now;
        return;
    }
    buildSnapshot();
    writeRecord(now);
}

void CalculatedGroupRecords::evaluateEmptyValues(std::map<uint32_t, double>& emptyValues,
                                                 std::set<uint32_t>& failing) {
    for (auto& entry : m_group.m_calculated) {
        XCVirtualVariableCalculated& calculated = *entry.second;
        if (calculated.isInError() && !calculated.isText()) {
            failing.insert(XCDriver::handleCode(entry.first));
            continue;
        }
        if (!calculated.evaluatesEmptyValue() || calculated.getVariable()->getStoreInfo() == nullptr)
            continue;
        XCEvaluator evaluator;
        evaluator.setExpression(calculated.getEmptyValueFormula());
        evaluator.setPropertyMask(4, -1);
        if (evaluator.compile() == -1)
            continue;
        XCVSValue* result = nullptr;
        int kind = 0;
        const int code = evaluator.getPolaca().evaluate(result, kind);
        std::unique_ptr<XCVSValue> owned(result);
        if (code == 0 && owned)
            emptyValues[XCDriver::handleCode(entry.first)] = owned->asDouble();
    }
}

void CalculatedGroupRecords::buildSnapshot() {
    // The empty-value formulas are evaluated before the driver mutex is
    // taken: they may read this group's own variables.
    // A formula that cannot work stores no value: neither its empty value
    // nor a counter's reading, which would read back as real ones.
    std::map<uint32_t, double> emptyValues;
    std::set<uint32_t> failing;
    evaluateEmptyValues(emptyValues, failing);
    CSyncLock lock(&m_group.driverMutex);
    if (!m_group.lockOrReport(lock, L"variable"))
        return;
    m_group.storeSnapshot.clear();
    for (auto it = m_group.variablesByCodeBegin(); it != m_group.variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!variable->isEnabled() || store == nullptr)
            continue;
        bool has = false;
        double value = 0.0;
        if (failing.count(it->first) != 0) {
            // Left out: the record reads as no value for it.
        } else if (variable->getAggregateStatus()) {
            variable->getAggregateDouble(value);
            has = true;
        } else {
            // A forced variable has no value only while its first-value
            // formula cannot work and nobody forced one: no empty value.
            const XCVirtualVariableCalculated* calculated =
                m_group.findCalculatedVariable(XCDriver::makeHandle(it->first));
            const bool unforced =
                calculated != nullptr && calculated->isForced() && !variable->getValueStatus();
            const auto empty = emptyValues.find(it->first);
            if (empty != emptyValues.end() && !unforced) {
                value = empty->second;
                has = true;
            }
        }
        if (has) {
            StoreSnapshotEntry entry;
            entry.name = variable->getName();
            entry.stdCode = store->getStoreCode();
            entry.stdType = store->getStoreType();
            entry.value = value;
            m_group.storeSnapshot.push_back(entry);
        }
        if (variable->getKind() != kKindCounter)
            variable->resetAggregate();
    }
}

bool CalculatedGroupRecords::writeRecord(const XCDateTime& time) {
    const XCWString name = m_group.getName();
    wchar_t buffer[kPathSize];
    m_group.getDataFilePath(buffer, kPathSize, time, kStdKind);
    if (buffer[0] == L'\0')
        return false;
    const XCWString path(buffer);
    const XCTimeSpan period = this->period();
    XCVirtualFile file;
    if (file.open(path, false) != 1) {
        VirtualFileLayout layout(XCWString(L"1.0"));
        layout.addVariable(period.getTotalSeconds());
        layout.addNamedVariable(name);
        if (!writeVirtualFile(path, layout) || file.open(path, false) != 1) {
            const int error = errno;
            logMessage(LogErr,
                       L"Calculated variables group '%ls': record of '%ls' lost, the file cannot be made!",
                       name.data(), path.data());
            reportRecordNotStored(name, path, error);
            return false;
        }
    }
    XCDateTime date = time;
    date.truncateToPeriod(period);
    // A record dated before the file's last one (the wall clock went back
    // while the group was stopped) would go into the file's middle.
    if (recordPrecedesFileEnd(file, date)) {
        file.close();
        reportRecordHeld(name, date, XCDateTime());
        return false;
    }
    file.periodRuns().keepFor(file, path, secondsSpan(file.dataVersion()), date, period, name);
    // The counters' readings are kept first: a crash after them and before
    // the record leaves readings newer than the last record, from which a
    // start still counts every growth once; kept after the record, a crash
    // between would leave only readings the record outdates.
    m_group.m_stateFile->keepCounterReadings(date);
    bool written = false;
    errno = 0;
    try {
        file.newRecord();
        file.setRecordDate(date.toUnixTime());
        for (const StoreSnapshotEntry& entry : m_group.storeSnapshot)
            file.addValue(entry.stdCode, entry.value);
        written = file.appendRecord();
    } catch (...) {
        written = false;
    }
    const int error = errno;
    file.close();
    if (!written) {
        logMessage(LogErr, L"Calculated variables group '%ls': record not written to '%ls'!", name.data(),
                   path.data());
        reportRecordNotStored(name, path, error);
    } else {
        reportRecordStored(name, path);
    }
    return written;
}

// ------------------------------------------------------------ records read back

bool CalculatedGroupRecords::queryStored(HistoryRecordSet& records, const XCDateTime& from,
                                         const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    const XCTimeSpan period = this->period();
    if (spanShorter(period, records.getRecordPeriod()))
        records.setRecordPeriod(period);
    bool any = false;
    const XCDateTime last = to + period;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && !(last < month);
         month = dataFileMonth(month, 1)) {
        wchar_t path[kPathSize];
        m_group.getDataFilePath(path, kPathSize, month, kStdKind);
        if (path[0] != L'\0' && m_group.readHistoryFile(records, from, to, path))
            any = true;
    }
    return any;
}

std::vector<HistoryColumn> CalculatedGroupRecords::storedColumns(HistoryRecordSet& records) {
    std::vector<HistoryColumn> columns;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(m_group)) {
        XCVSVariable* variable = m_group.findVariableByCode(requested.code);
        XCVSStoreInfo* store = variable != nullptr ? variable->getStoreInfo() : nullptr;
        if (store == nullptr)
            continue;
        HistoryColumn column = historyColumn(
            requested.cell, *variable, m_group.findCalculatedVariable(XCDriver::makeHandle(requested.code)));
        column.recordId = store->getStoreCode();
        columns.push_back(column);
    }
    return columns;
}

void CalculatedGroupRecords::setReadingsBefore(XCVirtualFile& file, int start, const XCTimeSpan& span,
                                               std::vector<HistoryColumn>& columns) {
    std::vector<int32_t> totalIds;
    for (const HistoryColumn& column : columns)
        if (column.incremental)
            totalIds.push_back(column.recordId);
    XCDateTime firstDate;
    if (!totalIds.empty() && file.readRecord(start))
        firstDate = recordRowDate(file.recordDateValue(), file.periodRuns(), span) + span;
    const std::vector<double> before =
        virtualFileReadingsBefore(file, start, totalIds, kRunningTotalMonthsBack, [&](int back) {
            wchar_t path[kPathSize];
            path[0] = L'\0';
            if (firstDate.isValid())
                m_group.getDataFilePath(path, kPathSize, dataFileMonth(firstDate, -back), kStdKind);
            return XCWString(path);
        });
    size_t found = 0;
    for (HistoryColumn& column : columns)
        if (column.incremental)
            column.total.setReference(before[found++]);
}

bool CalculatedGroupRecords::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                             const XCDateTime& to, const wchar_t* path) {
    if (path == nullptr)
        return false;
    XCVirtualFile file;
    if (file.open(XCWString(path), true) != 1)
        return false;
    const XCTimeSpan span = file.dataVersion() != 0 ? secondsSpan(file.dataVersion()) : period();
    // Where the period changed within the month, a row's record lies
    // between its date plus the shortest and plus the longest period.
    const XCDateTime earliest = from + file.periodRuns().shortest(span);
    const XCDateTime first = file.firstRecordDate();
    const XCDateTime last = file.lastRecordDate();
    if (first.isValid() && last.isValid() &&
        ((to + file.periodRuns().longest(span)) < first || last < earliest))
        return true;
    // The index search answers -1 "at or after" a date before its first
    // entry; "at or before" then answers the first entry. Records before
    // "from" are skipped below, so starting early is harmless.
    int start = file.findRecord(earliest, 2);
    if (start < 0)
        start = file.findRecord(earliest, 1);
    if (start < 0)
        return true;

    std::vector<HistoryColumn> columns = storedColumns(records);
    if (columns.empty())
        return true;

    // The reading of each incremental column before the first record read:
    // the last one that holds it, in this file or the files of up to
    // kRunningTotalMonthsBack (11) months before.
    setReadingsBefore(file, start, span, columns);

    const int count = file.recordCount();
    for (int i = start; i < count; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime date = recordRowDate(file.recordDateValue(), file.periodRuns(), span);
        if (!date.isValid())
            continue;
        if (!(date < to))
            break;
        // A record before the period only moves the readings on. Rows
        // beyond the set's cell limit are refused: stop reading.
        HistoryRecordSet::Row* row = nullptr;
        if (!(date < from)) {
            row = records.findOrInsertRecord(date);
            if (row == nullptr)
                break;
        }
        for (HistoryColumn& column : columns) {
            const double reading = virtualFileReading(file, column.recordId);
            double cell = 0.0;
            if (!column.incremental) {
                if (row != nullptr && !std::isnan(reading))
                    row->setDouble(column.cell, reading);
            } else if (column.total.next(reading, cell) && row != nullptr) {
                row->setDouble(column.cell, cell);
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ counters' last stored values

void CalculatedGroupRecords::findNewestRecord(const XCDateTime& now, NewestFile& newest) const {
    // The group's data files from this month back, the newest first.
    const auto monthFile = [this, &now](int back, XCVirtualFile& file) {
        wchar_t path[kPathSize];
        m_group.getDataFilePath(path, kPathSize, dataFileMonth(now, -back), kStdKind);
        return path[0] != L'\0' && file.open(XCWString(path), true) == 1;
    };
    for (newest.back = 0; newest.back <= kRunningTotalMonthsBack; ++newest.back) {
        if (monthFile(newest.back, newest.file) && newest.file.lastRecordDate().isValid()) {
            newest.lastRecord = newest.file.lastRecordDate();
            break;
        }
        newest.file.close();
    }
}

std::map<int32_t, double> CalculatedGroupRecords::lastStoredValues(const XCDateTime& now, NewestFile& newest,
                                                                   const std::vector<int32_t>& codes) const {
    std::map<int32_t, double> stored;
    if (codes.empty())
        return stored;
    const std::vector<double> last = virtualFileReadingsBefore(
        newest.file, newest.file.recordCount(), codes, kRunningTotalMonthsBack - newest.back, [&](int back) {
            wchar_t path[kPathSize];
            m_group.getDataFilePath(path, kPathSize, dataFileMonth(now, -(newest.back + back)), kStdKind);
            return XCWString(path);
        });
    for (size_t k = 0; k < codes.size(); ++k)
        if (!std::isnan(last[k]))
            stored[codes[k]] = last[k];
    return stored;
}
