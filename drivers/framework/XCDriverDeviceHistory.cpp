// The device base's history queries over its monthly STD files.

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverDevice.h"

#include <cmath>
#include <cwchar>

#include "datafiles/RecordRowDate.h"
#include "datafiles/XCClwFile.h"
#include "datafiles/XCEvaFile.h"
#include "datafiles/XCEveFile.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverCounterBank.h"
#include "foundation/text/VariableNames.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

const size_t kHistoryPathSize = 1024;
const uint32_t kStartOfPeriodBit = 1u << 16;
const uint32_t kEndOfPeriodBit = 1u << 17;

// The readings before record `first` of an open TVF, TVV or CLW file by
// the running-total rule: for each column, the last record before it that
// holds a value, in this file and then in the files of the months before
// `date`'s, which `openMonth(file, month)` opens (false: none). `reading(file,
// column)` is the column's reading in the file's current record, NaN when
// the record does not hold it.
template <typename File, typename OpenMonth, typename Reading>
std::vector<double> typedReadingsBefore(File& file, int first, const XCDateTime& date, size_t columns,
                                        OpenMonth openMonth, Reading reading) {
    std::vector<double> readings(columns, NAN);
    File earlier;
    File* open = &file;
    RunningTotalFiles files;
    files.openMonthBefore = [&](int back) {
        open = &earlier;
        earlier.close();
        if (!date.isValid() || !openMonth(earlier, dataFileMonth(date, -back)))
            return -1;
        return earlier.recordCount();
    };
    files.readRecord = [&](int index) { return open->isOpen() && open->readRecord(index); };
    files.reading = [&](size_t column) { return reading(*open, column); };
    findRunningTotalReadingsBefore(files, first, kRunningTotalMonthsBack, readings);
    return readings;
}

// A typed field of the current record; NaN when the record lacks it.
template <typename File> double typedFieldReading(File& file, int fieldId, int fieldType) {
    XCValue value;
    return file.getRecordField(fieldId, fieldType, value) ? value.getDouble() : NAN;
}

// Gives the path of each month's file of the kind, from the month of `from`
// while the month starts no later than one period past `to` (a record is
// dated at its period's end), to `visit`; true when any visit was.
template <typename Visit>
bool visitMonthFiles(const XCDriver& driver, const XCDateTime& from, const XCDateTime& to,
                     const XCTimeSpan& period, unsigned kind, Visit visit) {
    if (!from.isValid() || !to.isValid())
        return false;
    const XCDateTime last = to + period;
    bool any = false;
    wchar_t path[kHistoryPathSize];
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        path[0] = 0;
        driver.getDataFilePath(path, kHistoryPathSize, month, kind);
        if (path[0] && visit(path))
            any = true;
    }
    return any;
}

bool endsWith(const XCWString& text, const wchar_t* suffix) {
    const size_t n = std::wcslen(suffix);
    const size_t length = text.length();
    return length >= n && std::wcscmp(text.data() + length - n, suffix) == 0;
}

// Adds the events of [from, to] of an open event file to the column: the
// text or the code of each event by `valueOf`.
template <typename File, typename ValueOf>
bool readEvents(File& file, EventHistoryRecordSet& records, int column, const XCDateTime& from,
                const XCDateTime& to, ValueOf valueOf) {
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to < firstDate || lastDate < from))
        return true;
    const int first = file.findRecord(from, 1);
    for (int i = first < 0 ? file.recordCount() : first, n = file.recordCount(); i < n; ++i) {
        XCDateTime date;
        if (!file.readRecord(i) || !file.getRecordDate(date) || !date.isValid() || date < from)
            continue;
        if (to < date)
            break;
        if (EventHistoryRecordSet::Row* row = records.findOrInsertRecord(date)) {
            XCValue value;
            valueOf(file, value);
            row->addValue(column, value);
        }
    }
    return true;
}

} // namespace

XCDateTime XCDriverDevice::historyRowTime(const XCStdFile& file, int dateIndex, const XCTimeSpan& period) {
    return recordRowDate(file.getRecordDouble(dateIndex), file.periodRuns(), period);
}

bool XCDriverDevice::queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) {
    return queryHistoryFiles(records, from, to, 0);
}

bool XCDriverDevice::queryHistoryFiles(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to, unsigned kind) {
    const XCTimeSpan period = storePeriod();
    if (period.getTotalSeconds() < records.getRecordPeriod().getTotalSeconds())
        records.setRecordPeriod(period);
    return visitMonthFiles(*this, from, to, period, kind,
                           [&](const wchar_t* path) { return readHistoryFile(records, from, to, path); });
}

namespace {

// The records of a TVF or TVV file in [from, to), each with its row, for
// the visitor (row, index); the file's current record is that record.
template <typename File, typename Visit>
bool walkTypedHistoryRows(HistoryRecordSet& records, File& file, const XCDateTime& from, const XCDateTime& to,
                          int rowStepSeconds, const XCTimeSpan& period, Visit visit) {
    if (!file.isOpen())
        return false;
    if (file.recordCount() <= 0)
        return true;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to + period < firstDate || lastDate < from))
        return true;
    // A record is dated at the end of its period (the store tick that wrote
    // it) and its row is the period's start, as for STD records: a record
    // dated before `from` has its row before it too. The date search gives
    // nothing for a date before the first record: reading starts there.
    const int first = firstDate.isValid() && !(firstDate < from) ? 0 : file.findRecord(from, 2);
    if (first < 0)
        return true;
    for (int i = first, n = file.recordCount(); i < n; ++i) {
        XCDateTime end;
        if (!file.readRecord(i) || !file.getRecordDate(end) || !end.isValid())
            continue;
        const int seconds = file.recordPeriodSeconds();
        const XCDateTime row =
            recordRowDate(end, XCTimeSpan(0, 0, 0, seconds > 0 ? seconds : 0, 0, 0), rowStepSeconds);
        if (!row.isValid())
            continue;
        if (row < from)
            continue;
        if (!(row < to))
            break;
        HistoryRecordSet::Row* target = records.findOrInsertRecord(row);
        if (target == nullptr)
            continue;
        visit(*target, i);
    }
    return true;
}

// The rows of a TVF or TVV file for fillTvfHistoryRows and
// fillTvvHistoryRows.
template <typename File>
bool fillTypedHistoryRows(HistoryRecordSet& records, const std::vector<XCDriverDevice::TvfHistoryCell>& cells,
                          File& file, const XCDateTime& from, const XCDateTime& to, int rowStepSeconds,
                          const XCTimeSpan& period) {
    if (!file.isOpen())
        return false;
    if (cells.empty())
        return true;
    return walkTypedHistoryRows(records, file, from, to, rowStepSeconds, period,
                                [&](HistoryRecordSet::Row& target, int) {
                                    for (const XCDriverDevice::TvfHistoryCell& cell : cells) {
                                        XCValue value;
                                        if (file.getRecordField(cell.fieldId, cell.fieldType, value))
                                            target.setDouble(cell.cell, value.getDouble());
                                    }
                                });
}

} // namespace

bool XCDriverDevice::fillTvfHistoryRows(HistoryRecordSet& records, const std::vector<TvfHistoryCell>& cells,
                                        XCTvfFile& file, const XCDateTime& from, const XCDateTime& to,
                                        int rowStepSeconds) {
    return fillTypedHistoryRows(records, cells, file, from, to, rowStepSeconds, storePeriod());
}

bool XCDriverDevice::walkTvfHistoryRows(HistoryRecordSet& records, XCTvfFile& file, const XCDateTime& from,
                                        const XCDateTime& to, int rowStepSeconds, TvfRowVisitor& visitor) {
    return walkTypedHistoryRows(
        records, file, from, to, rowStepSeconds, storePeriod(),
        [&](HistoryRecordSet::Row& row, int index) { visitor.visit(row, file, index); });
}

bool XCDriverDevice::fillTvvHistoryRows(HistoryRecordSet& records, const std::vector<TvfHistoryCell>& cells,
                                        XCTvvFile& file, const XCDateTime& from, const XCDateTime& to,
                                        int rowStepSeconds) {
    return fillTypedHistoryRows(records, cells, file, from, to, rowStepSeconds, storePeriod());
}

int XCDriverDevice::beginHistoryRead(XCStdFile& file,
                                     const std::vector<HistoryRecordSet::Requested>& requested,
                                     const XCDateTime& from, const XCDateTime& to, XCTimeSpan& period,
                                     int& first) {
    first = -1;
    if (requested.empty())
        return 0;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return -1;
    period = storePeriod();
    if (file.findHeaderVariable(310) >= 0 && file.getPeriod().getTotalSeconds() > 0)
        period = file.getPeriod();
    // Where the period changed within the month, a row's record lies
    // between its date plus the shortest and plus the longest period.
    const XCTimeSpan shortest = file.periodRuns().shortest(period);
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() &&
        (to + file.periodRuns().longest(period) < firstDate || lastDate < from + shortest))
        return 0;
    first = findFirstStdRecordAtOrAfter(file, from + shortest);
    return first < 0 ? 0 : 1;
}

std::vector<int> XCDriverDevice::recordIndexes(XCStdFile& file,
                                               const std::vector<HistoryRecordSet::Requested>& requested) {
    std::vector<int> indexes;
    for (const HistoryRecordSet::Requested& r : requested) {
        XCVSVariable* variable = findVariableByCode(r.code);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        indexes.push_back(store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode())
                                                              : -1);
    }
    return indexes;
}

bool XCDriverDevice::fillHistoryRows(HistoryRecordSet& records,
                                     const std::vector<HistoryRecordSet::Requested>& requested,
                                     XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    XCTimeSpan period;
    int first = -1;
    if (const int begun = beginHistoryRead(file, requested, from, to, period, first); begun <= 0)
        return begun == 0;
    const std::vector<int> indexes = recordIndexes(file, requested);
    const int dateIndex = file.findRecordVariable(kDateVariable);
    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = historyRowTime(file, dateIndex, period);
        if (!time.isValid() || time < from)
            continue;
        if (time >= to)
            break;
        HistoryRecordSet::Row* row = records.findOrInsertRecord(time);
        for (size_t k = 0; row && k < requested.size(); ++k)
            if (indexes[k] >= 0)
                row->setDouble(requested[k].cell, file.getRecordDouble(indexes[k]));
    }
    return true;
}

bool XCDriverDevice::fillHistoryRowsWithCodes(HistoryRecordSet& records,
                                              const std::vector<HistoryRecordSet::Requested>& requested,
                                              XCStdFile& file, const XCDateTime& from, const XCDateTime& to,
                                              double counterMaximum, double rolloverFraction,
                                              bool maximumInStoredCounts) {
    XCTimeSpan period;
    int first = -1;
    if (const int begun = beginHistoryRead(file, requested, from, to, period, first); begun <= 0)
        return begun == 0;
    const int dateIndex = file.findRecordVariable(kDateVariable);

    // Per requested variable: the record index of the value it follows and
    // whether it wants the increase, the value at the period's start or the
    // value at its end.
    enum Use { None, Increase, AtStart, AtEnd };
    struct Column {
        int index = -1;
        int recordCode = -1;
        Use use = None;
        RunningTotalRollover rollover;
    };
    std::vector<Column> columns(requested.size());
    const std::vector<int> own = recordIndexes(file, requested);
    for (size_t k = 0; k < requested.size(); ++k) {
        Column& c = columns[k];
        const uint32_t code = requested[k].code;
        if (own[k] >= 0) {
            c.index = own[k];
            c.use = Increase;
        } else if (code & (kStartOfPeriodBit | kEndOfPeriodBit)) {
            XCVSVariable* base = findVariableByCode(code & ~(kStartOfPeriodBit | kEndOfPeriodBit));
            XCVSStoreInfo* store = base ? base->getStoreInfo() : nullptr;
            c.index =
                store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode()) : -1;
            c.use = c.index < 0 ? None : (code & kStartOfPeriodBit) ? AtStart : AtEnd;
        }
        if (c.index >= 0) {
            c.recordCode = file.recordVariableCode(c.index) & 0x0FFF;
            const double unit = maximumInStoredCounts ? file.recordScale(c.index) : 1.0;
            c.rollover = RunningTotalRollover{unit * counterMaximum, unit, rolloverFraction};
        }
    }

    // The readings before the first record read: the last one that holds
    // each value, in this file or an earlier month's.
    std::vector<int> codes;
    for (const Column& c : columns)
        if (c.index >= 0)
            codes.push_back(c.recordCode);
    XCDateTime firstDate;
    if (file.readRecord(first))
        file.getRecordDate(firstDate);
    const std::vector<double> before = stdReadingsBefore(file, first, firstDate, codes);
    std::vector<RunningTotal> totals;
    size_t found = 0;
    for (const Column& c : columns) {
        totals.emplace_back(c.rollover);
        if (c.index >= 0)
            totals.back().setReference(before[found++]);
    }

    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = historyRowTime(file, dateIndex, period);
        if (time.isValid() && to <= time)
            break;
        const bool inPeriod = time.isValid() && from <= time;
        HistoryRecordSet::Row* row = inPeriod ? records.findOrInsertRecord(time) : nullptr;
        for (size_t k = 0; k < columns.size(); ++k) {
            const Column& c = columns[k];
            if (c.index < 0)
                continue;
            RunningTotal& total = totals[k];
            const double current = file.getRecordDouble(c.index);
            const int cell = requested[k].cell;
            if (row && c.use == AtEnd)
                row->setDouble(cell, current);
            else if (row && c.use == AtStart && total.hasReference())
                row->setDouble(cell, total.reference());
            double increment = 0.0;
            if (total.next(stdRunningTotalReading(file, c.index), increment) && row && c.use == Increase)
                row->setDouble(cell, increment);
        }
    }
    return true;
}

std::vector<double> XCDriverDevice::stdReadingsBefore(XCStdFile& file, int first, const XCDateTime& date,
                                                      const std::vector<int>& recordCodes, unsigned kind) {
    std::vector<double> readings(recordCodes.size(), NAN);
    // The file the walk reads: the one being read, then each earlier
    // month's, with the record index of each code in it.
    XCStdFile earlier(true);
    XCStdFile* open = &file;
    std::vector<int> indexes;
    const auto indexCodes = [&](XCStdFile& f) {
        indexes.clear();
        bool any = false;
        for (int code : recordCodes) {
            indexes.push_back(f.findRecordVariable(code));
            any = any || indexes.back() >= 0;
        }
        return any;
    };
    if (file.isOpen())
        indexCodes(file);
    else
        indexes.assign(recordCodes.size(), -1);
    RunningTotalFiles files;
    files.openMonthBefore = [&](int back) {
        if (!date.isValid())
            return -1;
        wchar_t path[kHistoryPathSize];
        path[0] = 0;
        getDataFilePath(path, kHistoryPathSize, dataFileMonth(date, -back), kind);
        earlier.close();
        open = &earlier;
        if (!path[0] || !earlier.open(XCWString(path), true))
            return -1;
        return indexCodes(earlier) ? earlier.recordCount() : 0;
    };
    files.readRecord = [&](int index) { return open->readRecord(index); };
    files.reading = [&](size_t column) { return stdRunningTotalReading(*open, indexes[column]); };
    findRunningTotalReadingsBefore(files, first, kRunningTotalMonthsBack, readings);
    return readings;
}

double XCDriverDevice::stdRunningTotalReading(const XCStdFile& file, int index) {
    if (index < 0)
        return NAN;
    const double reading = file.getRecordDouble(index);
    const double limit = file.recordMaximum(index);
    return limit > 0.0 && reading >= limit ? NAN : reading;
}

bool XCDriverDevice::findLastStdValue(const XCDateTime& date, int recordCode, double& out) {
    XCStdFile none(true);
    const double found = stdReadingsBefore(none, 0, date, {recordCode})[0];
    if (std::isnan(found))
        return false;
    out = found;
    return true;
}

XCWString XCDriverDevice::typedFieldFilePath(const XCDateTime& month, unsigned kind) const {
    wchar_t path[kHistoryPathSize];
    formatDataFilePath(path, kHistoryPathSize, currentDataFolder(), getName(), month,
                       dataFileExtension(kind));
    return XCWString(path);
}

std::vector<double> XCDriverDevice::tvfReadingsBefore(XCTvfFile& file, int first, const XCDateTime& date,
                                                      const std::vector<TypedField>& fields) {
    return typedReadingsBefore(
        file, first, date, fields.size(),
        [&](XCTvfFile& f, const XCDateTime& month) {
            return f.open(typedFieldFilePath(month, kTvfKind), true) == 1;
        },
        [&](XCTvfFile& f, size_t k) {
            int type = fields[k].type;
            // An older file holds a double field in 4 bytes, as an integer.
            if (fields[k].narrowDoubleAsInteger && type == -8 && f.fieldSize(fields[k].id) == 4)
                type = -1;
            return typedFieldReading(f, fields[k].id, type);
        });
}

std::vector<double> XCDriverDevice::tvvReadingsBefore(XCTvvFile& file, int first, const XCDateTime& date,
                                                      const std::vector<TypedField>& fields) {
    return typedReadingsBefore(
        file, first, date, fields.size(),
        [&](XCTvvFile& f, const XCDateTime& month) {
            return f.open(typedFieldFilePath(month, kTvvKind), true) == 1;
        },
        [&](XCTvvFile& f, size_t k) { return typedFieldReading(f, fields[k].id, fields[k].type); });
}

namespace {

bool foundReading(double reading, double& out) {
    if (std::isnan(reading))
        return false;
    out = reading;
    return true;
}

} // namespace

bool XCDriverDevice::findLastClwValue(const XCDateTime& date, int recordCode, double& out) {
    XCClwFile none;
    int index = -1;
    return foundReading(
        typedReadingsBefore(
            none, 0, date, 1,
            [&](XCClwFile& f, const XCDateTime& month) {
                wchar_t path[kHistoryPathSize];
                path[0] = 0;
                getDataFilePath(path, kHistoryPathSize, month, kClwKind);
                if (!path[0] || !f.open(XCWString(path), true))
                    return false;
                index = f.findRecordVariable(recordCode);
                return true;
            },
            [&](XCClwFile& f, size_t) { return index >= 0 ? f.getRecordDouble(index) : NAN; })[0],
        out);
}

bool XCDriverDevice::findLastTvfValue(const XCDateTime& date, int fieldId, int fieldType, double& out) {
    XCTvfFile none;
    return foundReading(tvfReadingsBefore(none, 0, date, {{fieldId, fieldType, false}})[0], out);
}

bool XCDriverDevice::findLastTvvValue(const XCDateTime& date, int fieldId, int fieldType, double& out) {
    XCTvvFile none;
    return foundReading(tvvReadingsBefore(none, 0, date, {{fieldId, fieldType, false}})[0], out);
}

bool XCDriverDevice::queryEventFiles(EventHistoryRecordSet& records, const XCDateTime& from,
                                     const XCDateTime& to, int kind) {
    return visitMonthFiles(*this, from, to, storePeriod(), kEveKind,
                           [&](const wchar_t* path) { return readEventFile(records, from, to, path, kind); });
}

bool XCDriverDevice::readEventFile(EventHistoryRecordSet& records, const XCDateTime& from,
                                   const XCDateTime& to, const wchar_t* path, int kind) {
    if ((kind != 0 && kind != 1) || !path)
        return false;
    // The set names the column as the request named the device: by its
    // name or by its id.
    const XCWString variable(kind == 0 ? L"TEVE" : L"TEVECODE");
    int column = -1;
    for (const XCWString& device : {getName(), getId()}) {
        XCWString columnName;
        joinDotted(device, variable, columnName);
        if (column < 0 && !device.isEmpty())
            column = records.indexOfVariable(columnName);
    }
    if (column < 0)
        return false;
    const XCWString filePath(path);
    if (endsWith(filePath, L".eve")) {
        XCEveFile file;
        if (!file.open(filePath, true))
            return false;
        return readEvents(file, records, column, from, to, [kind](const XCEveFile& f, XCValue& value) {
            if (kind == 1)
                f.getCode(value);
            else
                f.getRecordText(value);
        });
    }
    if (endsWith(filePath, L".eva")) {
        XCEvaFile file;
        if (!file.open(filePath, true))
            return false;
        return readEvents(file, records, column, from, to, [kind](const XCEvaFile& f, XCValue& value) {
            // The event code of an EVA record is made of its two signed
            // code words.
            if (kind == 1)
                value.setDouble(f.group() * 4294967296.0 + f.code());
            else
                f.getRecordText(value);
        });
    }
    return false;
}

double XCDriverDevice::averageOfThreeRecordValues(const XCStdFile& file, int first, int second, int third) {
    return sumOfThreeRecordValues(file, first, second, third) / 3.0;
}

double XCDriverDevice::sumOfThreeRecordValues(const XCStdFile& file, int first, int second, int third) {
    return file.getRecordDouble(first) + file.getRecordDouble(second) + file.getRecordDouble(third);
}

void XCDriverDevice::addStoredRecordVariables(StdFileLayout& layout) {
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (variable == nullptr || !variable->getEnabled() || store == nullptr || store->getStoreCode() < 0)
            continue;
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType())),
                                 store->getStoreCode());
    }
}

bool XCDriverDevice::createCounterStdFile(const char* name, const XCWString& path, CounterHeaderOrder order) {
    StdFileLayout layout(name, "Alpha", true);
    const double period = static_cast<double>(storePeriod().getTotalSeconds());
    if (order == CounterHeaderOrder::PeriodFirst)
        layout.addHeaderDouble(0, 310, period);
    layout.addHeaderDouble(1, 392, 1.0);
    if (order == CounterHeaderOrder::ScaleFirst)
        layout.addHeaderDouble(0, 310, period);
    addStoredRecordVariables(layout);
    return writeStdFile(path, layout);
}

bool XCDriverDevice::readCounterHistoryFile(const XCDriverCounterBank& bank, HistoryRecordSet& records,
                                            const XCDateTime& from, const XCDateTime& to,
                                            const wchar_t* path) {
    XCStdFile file(true);
    if (!path || !file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    XCTimeSpan period;
    int first = -1;
    const int begun = beginHistoryRead(file, requested, from, to, period, first);
    if (begun < 0)
        return false;
    if (begun > 0)
        bank.readHistory(*this, records, requested, file, dateIndex, from, to, period, first);
    return true;
}
