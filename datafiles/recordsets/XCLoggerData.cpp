#include "datafiles/recordsets/XCLoggerData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerDataBack.h"
#include "datafiles/recordsets/XCLoggerDataDiscriminator.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/VariableNames.h"
#include "model/tables/VariableInfo.h"

namespace {

// A day of the last year a date-time holds: no request asks for it, so a
// summary is never reused before one was computed.
XCDateTime summarySentinel() {
    return XCDateTime(2135, 12, 31, 0, 0, 0, 0, 0);
}

// The reference carries a go-back part, also one whose count is refused
// (0): such a column is only ever filled by the go-back loader.
bool hasGoBackPart(const XCVariable& v) {
    if (v.isGoBack())
        return true;
    XCWString scope, qualifier, goBack, count, device, variable;
    splitGoBackVariableName(v.getReference(), scope, qualifier, goBack, count, device, variable);
    return goBack.equals(L"GOBACK");
}

// A device variable the devices' own loaders serve: bound, with neither a
// scope nor a go-back part.
XCDriverVariable* plainDeviceVariable(XCVariable* variable) {
    XCDriverVariable* v = dynamic_cast<XCDriverVariable*>(variable);
    return v && v->isBound() && !v->isRemoteReference() && !hasGoBackPart(*v) ? v : nullptr;
}

} // namespace

namespace {

std::atomic<size_t> g_defaultCellLimit{XCLoggerData::kDefaultCellLimit};

} // namespace

XCString XCLoggerData::tooLongRefusal(const char* records, size_t limit) {
    char words[240];
    std::snprintf(words, sizeof words,
                  "The %s would hold more than %zu values (records times variables): ask for a shorter span "
                  "(begin, end)",
                  records, limit);
    return XCString(words);
}

void XCLoggerData::setDefaultCellLimit(size_t cells) {
    g_defaultCellLimit.store(cells > 0 ? cells : kDefaultCellLimit);
}

size_t XCLoggerData::answerCellLimit() {
    const size_t cells = g_defaultCellLimit.load();
    return cells < kAnswerCellLimit ? cells : kAnswerCellLimit;
}

XCLoggerData::XCLoggerData()
    : m_summaryBegin(summarySentinel()), m_summaryEnd(summarySentinel()),
      m_cellLimit(g_defaultCellLimit.load()) {
    newRawList();
}

XCLoggerData::~XCLoggerData() = default;

size_t XCLoggerData::maximumRows() const {
    const size_t columns = static_cast<size_t>(std::max(1, m_info.variableCount()));
    return std::max<size_t>(1, m_cellLimit / columns);
}

void XCLoggerData::newRawList() {
    m_recordLists.emplace_back(new LoggerDataRecordList(&m_info, maximumRows()));
}

void XCLoggerData::setCellLimit(size_t cells) {
    m_cellLimit = cells;
    for (auto& list : m_recordLists)
        list->setMaximumRows(maximumRows());
}

bool XCLoggerData::readsDeviceRecordsOnly() const {
    for (auto it = m_info.variablesBegin(); it != m_info.variablesEnd(); ++it)
        if (plainDeviceVariable(it->get()) == nullptr)
            return false;
    return m_info.variableCount() > 0;
}

bool XCLoggerData::truncated() const {
    for (const auto& list : m_recordLists)
        if (list->overflowed())
            return true;
    return false;
}

void XCLoggerData::setInfo(const XCLoggerInfo& info) {
    m_info.assign(info);
    rawRecords().setInterval(XCTimeSpan(0, 0, 0, 2147483647, 0, 0));
    m_info.bindVariables();
    setCellLimit(m_cellLimit);
}

bool XCLoggerData::setPeriod(const XCDateTime& begin, const XCDateTime& end) {
    m_requestedBegin = begin;
    m_requestedEnd = end;
    if (!begin.isValid() || !end.isValid() || end < begin)
        return false;
    bool result;
    if (!m_loadedBegin.isValid()) {
        m_loadedBegin = begin;
        m_loadedEnd = end;
        result = load(begin, end);
    } else {
        result = true;
        if (begin < m_loadedBegin) {
            clearAggregates();
            const XCDateTime loadedBegin = m_loadedBegin;
            result = load(begin, loadedBegin);
            if (m_loadedBegin == loadedBegin)
                m_loadedBegin = begin;
        }
        if (end > m_loadedEnd) {
            clearAggregates();
            if (!load(m_loadedEnd, end))
                result = false;
            m_loadedEnd = end;
        }
    }
    rawRecords().selectWindow(m_loadedBegin, m_loadedEnd);
    return result;
}

bool XCLoggerData::load(const XCDateTime& from, const XCDateTime& to) {
    XCLoggerDataBack back;
    back.setZeroWhenMissing(m_info.zeroWhenMissing());
    XCLoggerDataDiscriminator discriminators;
    discriminators.setZeroWhenMissing(m_info.zeroWhenMissing());
    std::vector<XCDriver*> drivers;
    for (auto it = m_info.variablesBegin(); it != m_info.variablesEnd(); ++it) {
        XCDriverVariable* v = dynamic_cast<XCDriverVariable*>(it->get());
        if (!v)
            continue;
        if (v->isRemoteReference()) {
            // a scope names a discriminator of the configuration folder
            discriminators.addVariable(v->getReference());
            continue;
        }
        if (hasGoBackPart(*v)) {
            back.addVariable(v->getReference());
            continue;
        }
        XCDriver* driver = v->getDriver();
        if (!driver)
            continue;
        const XCWString id = driver->getId();
        const bool listed = std::any_of(drivers.begin(), drivers.end(),
                                        [&](XCDriver* d) { return d == driver || d->getId() == id; });
        if (!listed)
            drivers.push_back(driver);
    }
    bool result = true;
    for (XCDriver* driver : drivers)
        if (!driver->queryHistory(*this, from, to))
            result = false;
    if (back.entryCount() > 0) {
        if (!back.load(*this, from, to))
            result = false;
        const XCDateTime first = rawRecords().firstRecordDate();
        if (first.isValidCalendarTime() && first < m_loadedBegin) {
            m_loadedBegin = first;
            m_requestedBegin = first;
        }
    }
    if (discriminators.entryCount() > 0 && !discriminators.load(*this, from, to))
        result = false;
    if (truncated())
        result = false;
    return result;
}

LoggerDataRecordList* XCLoggerData::recordsForPeriod(const XCTimeSpan& period) {
    LoggerDataRecordList& raw = rawRecords();
    if (period <= raw.interval()) {
        raw.selectAll();
        return &raw;
    }
    for (size_t i = 1; i < m_recordLists.size(); ++i)
        if (m_recordLists[i]->interval() == period)
            return m_recordLists[i].get();
    raw.selectAll();
    std::unique_ptr<LoggerDataRecordList> list(new LoggerDataRecordList(&m_info, maximumRows()));
    list->aggregateFrom(raw, period, m_requestedBegin);
    list->selectAll();
    m_recordLists.push_back(std::move(list));
    return m_recordLists.back().get();
}

LoggerDataRecord* XCLoggerData::summaryRecord(const XCDateTime& from, const XCDateTime& to) {
    if (m_summary && from == m_summaryBegin && to == m_summaryEnd)
        return m_summary.get();
    m_summaryBegin = from;
    m_summaryEnd = to;
    m_summary.reset();
    LoggerDataRecordList& raw = rawRecords();
    raw.selectWindow(from, to);
    if (raw.windowBegin() == raw.windowEnd())
        return nullptr;
    const int columns = m_info.variableCount();
    std::vector<PeriodAccumulator> accumulators;
    for (int c = 0; c < columns; ++c) {
        VariableInfo info;
        XCVariable* variable = m_info.variableAt(c);
        if (!variable || !variable->getInfo(info))
            return nullptr;
        accumulators.emplace_back(info.aggregation);
    }
    for (auto at = raw.windowBegin(); at != raw.windowEnd(); ++at)
        for (int c = 0; c < columns; ++c)
            if (const LoggerDataRecord::Cell* cell = at->cell(c))
                if (cell->isSet)
                    accumulators[c].addToSummary(cell->value);
    m_summary.reset(new LoggerDataRecord(raw.windowBegin()->date, columns));
    for (int c = 0; c < columns; ++c)
        accumulators[c].writeSummaryValue(*m_summary, c);
    return m_summary.get();
}

XCDateTime XCLoggerData::firstRecordDate() const {
    return rawRecords().firstRecordDate();
}

void XCLoggerData::clearAggregates() {
    m_recordLists.resize(1);
}

void XCLoggerData::clear() {
    m_recordLists.clear();
    m_summary.reset();
    newRawList();
    m_summaryBegin = summarySentinel();
    m_summaryEnd = summarySentinel();
    m_loadedBegin = XCDateTime();
    m_loadedEnd = XCDateTime();
}

XCTimeSpan XCLoggerData::getRecordPeriod() const {
    return rawRecords().interval();
}

void XCLoggerData::setRecordPeriod(const XCTimeSpan& period) {
    // The rows as read are never widened: a reader only lowers the period.
    if (period < rawRecords().interval())
        rawRecords().setInterval(period);
}

std::vector<HistoryRecordSet::Requested> XCLoggerData::requestedVariables(XCDriver& driver) {
    std::vector<Requested> out;
    for (int c = 0; c < m_info.variableCount(); ++c) {
        XCDriverVariable* v = plainDeviceVariable(m_info.variableAt(c));
        if (v && v->getDriver() == &driver)
            out.push_back(
                {XCDriver::handleCode(v->getHandle()), c, static_cast<uint32_t>(v->getHandle() >> 32)});
    }
    return out;
}

HistoryRecordSet::Row* XCLoggerData::findOrInsertRecord(const XCDateTime& time) {
    return rawRecords().findOrInsertRecord(time);
}
