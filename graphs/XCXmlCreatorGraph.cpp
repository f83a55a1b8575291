/*
 * Builds the XML answer for one graph out of logger variables that share a graph type. Parameters
 * are set first, then variables are added, each becoming a series in a zone and an entry that
 * remembers its window and go-back count. The prepare step may then load the records, and writeXml
 * streams the document. Loading ahead matters because writeXml sends status 200 at once, after
 * which a refusal can no longer be answered. Standard graphs condense their records to a period,
 * DEVQ and SQUARE graphs plot a whole interval, and the remaining types show the one record
 * nearest to a time.
 */
#include "graphs/XCXmlCreatorGraph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DriverDataRange.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "graphs/GraphText.h"
#include "graphs/XCXmlGraphSubsetARM.h"
#include "graphs/XCXmlGraphSubsetDEVQ.h"
#include "graphs/XCXmlGraphSubsetFO.h"
#include "graphs/XCXmlGraphSubsetSQUARE.h"
#include "graphs/XCXmlGraphSubsetSTD.h"
#include "graphs/XCXmlGraphSubsetVEVQ.h"
#include "graphs/XCXmlGraphSubsetXFO.h"
#include "graphs/XCXmlGraphSubsetXFO3.h"
#include "graphs/XCXmlGraphZone.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "platform/XCFreeMemory.h"

namespace {

// Stands for "no variable gave a store period". As the largest int it loses against every real
// period in the minimum kept by addVariable, and aggregationSeconds turns it into 900 seconds.
const int kUnknownStorePeriod = 2147483647;
const int kDaySeconds = 86400;

const char* creatorTypeElement(int type) {
    switch (type) {
    case XCXmlGraphSubset::kGraphSTD:
        return "<type>GSTD</type>";
    case XCXmlGraphSubset::kGraphARM:
        return "<type>GARM</type>";
    case XCXmlGraphSubset::kGraphFO:
        return "<type>GFO</type>";
    case XCXmlGraphSubset::kGraphDEVQ:
        return "<type>GDEVQ</type>";
    case XCXmlGraphSubset::kGraphVEVQ:
        return "<type>GVEVQ</type>";
    case XCXmlGraphSubset::kGraphXFO:
        return "<type>GXFO</type>";
    case XCXmlGraphSubset::kGraphXFO3:
        return "<type>GXFO3</type>";
    case XCXmlGraphSubset::kGraphSQUARE:
        return "<type>GSQUARE</type>";
    default:
        return "";
    }
}

// The series of a graph of one spectrum or waveform.
XCXmlGraphSubsetRecord* createRecordSeries(int type, const XCWString& name) {
    // The default covers XFO3. addVariable handles STD, SQUARE, DEVQ and VEVQ before it calls
    // this, so a new graph type that is not a record series needs its own branch there.
    switch (type) {
    case XCXmlGraphSubset::kGraphARM:
        return new XCXmlGraphSubsetARM(name);
    case XCXmlGraphSubset::kGraphFO:
        return new XCXmlGraphSubsetFO(name);
    case XCXmlGraphSubset::kGraphXFO:
        return new XCXmlGraphSubsetXFO(name);
    default:
        return new XCXmlGraphSubsetXFO3(name);
    }
}

} // namespace

XCXmlCreatorGraph::XCXmlCreatorGraph()
    : minStorePeriod(kUnknownStorePeriod), graphType(XCXmlGraphSubset::kGraphNone), writeXmlDeclaration(true),
      mixUnitsInZone(false), externalRecords(nullptr) {}

// The creator owns both lists. Zones only get pointers to the series, so they go first and none is
// left holding a deleted series.
XCXmlCreatorGraph::~XCXmlCreatorGraph() {
    for (XCXmlGraphZone* zone : m_zones)
        delete zone;
    for (XCXmlGraphSubset* subset : m_subsets)
        delete subset;
}

bool XCXmlCreatorGraph::setParameters(const GraphParameters& parameters, bool writeXmlDeclaration,
                                      XCLoggerData* externalRecords, bool mixUnitsInZone) {
    // The begin and end passed in are dropped and rebuilt as the hull of the windows: windows of 1
    // to 5 May and 3 to 9 May give 1 to 9 May. With no windows both stay invalid, which
    // applyDataRangeOrDefaultWindow later fills. Call this before addVariable, which looks up its
    // window and the unit mixing here.
    m_parameters = parameters;
    m_parameters.begin = XCDateTime();
    m_parameters.end = XCDateTime();
    for (const XCDateTime& begin : parameters.windowBegins)
        if (!m_parameters.begin.isValid() || begin < m_parameters.begin)
            m_parameters.begin = begin;
    for (const XCDateTime& end : parameters.windowEnds)
        if (!m_parameters.end.isValid() || end > m_parameters.end)
            m_parameters.end = end;
    this->writeXmlDeclaration = writeXmlDeclaration;
    this->externalRecords = externalRecords;
    this->mixUnitsInZone = mixUnitsInZone;
    return true;
}

// The bits are tested in a fixed order, and the first one set decides. Flags of 0x480 carry both
// the ARM bit 0x80 and the DEVQ bit 0x400 and give ARM. With none of the bits set the variable is
// a standard one.
int XCXmlCreatorGraph::graphTypeOfFlags(uint32_t lowWord) {
    if (lowWord & 0x80u)
        return XCXmlGraphSubset::kGraphARM;
    if (lowWord & 0x100u)
        return XCXmlGraphSubset::kGraphFO;
    if (lowWord & 0x8000u)
        return XCXmlGraphSubset::kGraphXFO;
    if (lowWord & 0x10000u)
        return XCXmlGraphSubset::kGraphXFO3;
    if (lowWord & 0x400u)
        return XCXmlGraphSubset::kGraphDEVQ;
    if (lowWord & 0x800u)
        return XCXmlGraphSubset::kGraphVEVQ;
    if (lowWord & 0x10000000u)
        return XCXmlGraphSubset::kGraphSQUARE;
    return XCXmlGraphSubset::kGraphSTD;
}

bool XCXmlCreatorGraph::addVariable(const wchar_t* name, int length, int scaleKind, int windowIndex) {
    GraphVariableRequest request;
    request.name = XCWString(L"");
    // Stops at the length or at a terminating zero, whichever comes first, so the name need not be
    // terminated. The request is local, so the scale kind that the other overload may write into
    // it does not reach the caller.
    for (int i = 0; i < length && name[i] != 0; ++i)
        request.name.appendChar(name[i]);
    request.scaleKind = scaleKind;
    request.windowIndex = windowIndex;
    return addVariable(request);
}

// Adds one variable, or returns false and leaves the creator as it was: each check that can fail
// comes before the first change to a member. On success the series, the name and the entry are
// appended together, so the three lists keep the same order.
bool XCXmlCreatorGraph::addVariable(GraphVariableRequest& request) {
    XCWString scope, qualifier, goBack, count, device, variable;
    splitGoBackVariableName(request.name, scope, qualifier, goBack, count, device, variable);

    XCDriverVariable bound;
    bound.setReference(request.name);
    VariableInfo info;
    if (!bound.bind() || !bound.getInfo(info))
        return false;
    // The first variable accepted fixes the type of the graph, and later ones of another type are
    // refused. This is why the body writers can choose their path by graphType alone.
    const int type = graphTypeOfFlags(static_cast<uint32_t>(info.flags.to_ullong() & 0xFFFFFFFFu));
    if (graphType != XCXmlGraphSubset::kGraphNone && type != graphType)
        return false;

    XCXmlGraphSubset* subset = nullptr;
    if (type == XCXmlGraphSubset::kGraphSTD) {
        // The smallest reported period wins, with 0 counted as one second so that it can serve as
        // a condensing period. Periods 900, 0 and 60 leave 1, and a negative period is ignored.
        subset = new XCXmlGraphSubsetSTD(request, info);
        // Device drivers report their save period; other drivers 0.
        if (info.storePeriodSeconds >= 0 && info.storePeriodSeconds < minStorePeriod)
            minStorePeriod = info.storePeriodSeconds == 0 ? 1 : info.storePeriodSeconds;
    } else if (type == XCXmlGraphSubset::kGraphSQUARE) {
        XCXmlGraphSubsetSQUARE* square = new XCXmlGraphSubsetSQUARE(request.name);
        if (!square->setVariable(request.name)) {
            delete square;
            return false;
        }
        subset = square;
        request.scaleKind = type;
    } else if (type == XCXmlGraphSubset::kGraphDEVQ || type == XCXmlGraphSubset::kGraphVEVQ) {
        if (type == XCXmlGraphSubset::kGraphDEVQ)
            subset = new XCXmlGraphSubsetDEVQ(request.name, info);
        else
            subset = new XCXmlGraphSubsetVEVQ(request.name, info);
        request.scaleKind = type;
    } else {
        XCXmlGraphSubsetRecord* series = createRecordSeries(type, request.name);
        if (!series->setVariable(request.name)) {
            delete series;
            return false;
        }
        subset = series;
        request.scaleKind = type;
    }
    graphType = type;

    // From here the destructor frees the series, whichever zone takes it.
    m_subsets.push_back(subset);
    bool placed = false;
    // The first zone that accepts the series gets it, so the order in which variables are added
    // shapes the zones. If none accepts, a new zone is made for it, with the second argument set
    // to true.
    for (XCXmlGraphZone* zone : m_zones)
        if (zone->addSubset(subset, false, mixUnitsInZone)) {
            placed = true;
            break;
        }
    if (!placed) {
        XCXmlGraphZone* zone = new XCXmlGraphZone();
        zone->addSubset(subset, true, mixUnitsInZone);
        m_zones.push_back(zone);
    }

    // The entry keeps two names. The full one, with its go-back part, names the column in the
    // merged records. The plain one is what is read from the logger: scope S, qualifier Q, device
    // D and variable V give "S@Q:D.V", or "D.V" without a scope. Without a go-back count the two
    // are equal.
    GraphVariableEntry entry;
    entry.fullName = request.name;
    entry.device = device;
    if (!count.isEmpty()) {
        XCString narrow;
        wideToUtf8(narrow, count);
        entry.goBack = std::atoi(narrow.data());
        if (!scope.isEmpty()) {
            entry.plainName = scope;
            entry.plainName += L"@";
            entry.plainName += qualifier;
            entry.plainName += L":";
        }
        entry.plainName += device;
        entry.plainName += L".";
        entry.plainName += variable;
    } else {
        entry.plainName = request.name;
    }
    const size_t window = static_cast<size_t>(request.windowIndex);
    // The sign is tested before the converted index is used, since a negative one would turn into
    // a huge size. An index outside the windows leaves the entry without dates, and it later takes
    // the plotted span.
    if (request.windowIndex >= 0 && window < m_parameters.windowBegins.size() &&
        window < m_parameters.windowEnds.size()) {
        entry.windowBegin = m_parameters.windowBegins[window];
        entry.windowEnd = m_parameters.windowEnds[window];
    }
    variableNames.push_back(request.name);
    m_entries.push_back(entry);
    return true;
}

// Gives the seconds that one plotted value stands for. A positive period is used as it is, and 0
// means the store period of the files. The value -2 chooses by the requested span, and other
// negative values choose by the plotted span, so begin and end must be settled before this is
// called.
int XCXmlCreatorGraph::aggregationSeconds(const GraphParameters& parameters, int minStorePeriod) {
    const int fileSeconds = minStorePeriod == kUnknownStorePeriod ? 900 : minStorePeriod;
    const int period = parameters.period.getTotalSeconds();
    if (period > 0)
        return period;
    if (period == 0)
        return fileSeconds;
    if (period == -2) {
        // Long requests get fixed blocks: 400 days give 365-day values, 100 days give 91-day
        // values and 30 days give 31-day values. Up to 27 days the whole request becomes one
        // value, so 10 days give 864000 seconds. A request of no length gives 0.
        const int requested = (parameters.requestEnd - parameters.requestBegin).getTotalSeconds();
        const int days = requested / kDaySeconds;
        if (days > 364)
            return 365 * kDaySeconds;
        if (days > 88)
            return 91 * kDaySeconds;
        if (days > 27)
            return 31 * kDaySeconds;
        return requested;
    }
    // Whole days only, as the division drops the rest: 23 hours count as 0 and use the store
    // period, 36 hours count as 1 and use 900. Seven days use 1800 seconds, which is 336 steps.
    const int days = (parameters.end - parameters.begin).getTotalSeconds() / kDaySeconds;
    if (days <= 0)
        return fileSeconds;
    if (days == 1)
        return 900;
    if (days <= 10)
        return 1800;
    if (days <= 31)
        return 3600;
    return kDaySeconds;
}

std::vector<XCWString> XCXmlCreatorGraph::deviceNames() const {
    std::vector<XCWString> devices;
    for (const GraphVariableEntry& entry : m_entries)
        devices.push_back(entry.device);
    return devices;
}

XCDateTime XCXmlCreatorGraph::findEarliestDataTime() const {
    return findDevicesDataTime(deviceNames(), false, true, getRegionalSettings().firstDayOfWeek);
}

XCDateTime XCXmlCreatorGraph::findLatestDataTime() const {
    return findDevicesDataTime(deviceNames(), true, true, getRegionalSettings().firstDayOfWeek);
}

// Settles the plotted span and must run before records are read or a period is chosen. In the
// local variant, with neither end given, the span comes from the data itself. Whatever is still
// open then goes to applyDefaultWindow.
void XCXmlCreatorGraph::applyDataRangeOrDefaultWindow(bool intervalBody) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && hooks->isLocalVariant() && !m_parameters.begin.isValid() &&
        !m_parameters.end.isValid()) {
        const XCDateTime earliest = findEarliestDataTime();
        if (earliest.isValid()) {
            const XCDateTime latest = findLatestDataTime();
            m_parameters.begin = earliest;
            // With a latest time the whole data range is plotted and grouped as AUTO. Without one
            // the grouping is WEEK, and an interval graph gets seven days from the earliest time.
            // The added second puts an interval's end past its latest record.
            if (latest.isValid()) {
                m_parameters.end = intervalBody ? latest + XCTimeSpan(0, 0, 0, 1, 0, 0) : latest;
                m_parameters.groupBy = XCString("AUTO");
            } else {
                m_parameters.end = intervalBody ? earliest + XCTimeSpan(7, 0, 0, 0, 0, 0) : earliest;
                m_parameters.groupBy = XCString("WEEK");
            }
            m_parameters.period = XCTimeSpan();
        }
    }
    applyDefaultWindow();
    // Variables without a window of their own are read over the plotted
    // span.
    for (GraphVariableEntry& entry : m_entries)
        if (!entry.windowBegin.isValid() && !entry.windowEnd.isValid()) {
            entry.windowBegin = m_parameters.begin;
            entry.windowEnd = m_parameters.end;
        }
}

void XCXmlCreatorGraph::applyDefaultWindow() {
    // One missing end is enough to hand both to defaultPeriod, together with the grouping.
    if (m_parameters.begin.isValid() && m_parameters.end.isValid())
        return;
    XCProcessHttpRequestGetLogger::defaultPeriod(m_parameters.groupBy, m_parameters.begin, m_parameters.end);
}

// Fills main with one column for each full name by reading each go-back count separately and
// merging the rows by date. Entries with counts 0 and 1 of the same variable are two groups, both
// reading the same plain name over their own windows. Returns false when a group was cut at its
// cell limit or main gives no row, since the graph would then be incomplete.
bool XCXmlCreatorGraph::loadRecords(XCLoggerData& main) {
    XCLoggerInfo mainInfo;
    for (const GraphVariableEntry& entry : m_entries)
        mainInfo.addVariable(entry.fullName);
    main.setInfo(mainInfo);
    main.setCellLimit(XCLoggerData::answerCellLimit());
    for (GraphVariableEntry& entry : m_entries)
        entry.mainColumn = main.info().indexOfVariable(entry.fullName);

    const bool values = (m_parameters.infoFlags & kGraphInfoValues) != 0;
    std::vector<bool> done(m_entries.size(), false);
    for (size_t first = 0; first < m_entries.size(); ++first) {
        if (done[first])
            continue;
        // One go-back group: every entry looking back as far, loaded by its
        // plain name over the group's window.
        const int goBack = m_entries[first].goBack;
        // The window of the group's first entry serves all its members. Without the values flag
        // the end equals the begin, so the columns are set up without reading the whole window.
        const XCDateTime begin = m_entries[first].windowBegin;
        const XCDateTime end = values ? m_entries[first].windowEnd : begin;
        XCLoggerInfo groupInfo;
        std::vector<size_t> members;
        for (size_t i = first; i < m_entries.size(); ++i) {
            if (done[i] || m_entries[i].goBack != goBack)
                continue;
            GraphVariableEntry& entry = m_entries[i];
            // Two entries with the same plain name share one group column but keep their own main
            // columns.
            if (groupInfo.indexOfVariable(entry.plainName) < 0)
                groupInfo.addVariable(entry.plainName);
            members.push_back(i);
            done[i] = true;
        }
        XCLoggerData group;
        group.setInfo(groupInfo);
        group.setCellLimit(main.cellLimit());
        for (size_t i : members)
            m_entries[i].groupColumn = group.info().indexOfVariable(m_entries[i].plainName);
        // Rows past the set's limit are not held: a graph of only those
        // held would pass for the whole window.
        if (!group.setPeriod(begin, end) && group.truncated())
            return false;
        const XCTimeSpan groupPeriod = group.getRecordPeriod();
        LoggerDataRecordList* rows = group.recordsForPeriod(groupPeriod);
        main.setRecordPeriod(groupPeriod);
        for (auto row = rows->begin(); row != rows->end(); ++row) {
            // The main row is looked up only once a set cell is found, so a row with nothing set
            // adds no empty row to main. The lookup is by date, which lets several groups write
            // into one row.
            HistoryRecordSet::Row* target = nullptr;
            for (size_t i : members) {
                const GraphVariableEntry& entry = m_entries[i];
                const LoggerDataRecord::Cell* cell = row->cell(entry.groupColumn);
                if (cell == nullptr || !cell->isSet || entry.mainColumn < 0)
                    continue;
                if (target == nullptr)
                    target = main.findOrInsertRecord(row->date);
                if (target == nullptr)
                    return false;
                target->setValue(entry.mainColumn, cell->value);
            }
        }
    }
    return true;
}

// Tries to fill main with condensed points without holding the raw records. False means this way
// does not apply, main is untouched and loadRecords has to do it. True means it was used, or that
// room was refused, so the caller must look at m_roomRefused first. The full flag reports more
// points than the limit.
bool XCXmlCreatorGraph::streamRecords(XCLoggerData& main, bool& full) {
    full = false;
    if (m_entries.empty() || (m_parameters.infoFlags & kGraphInfoValues) == 0)
        return false;
    // Each go-back count's variables over the window of its first, as
    // loadRecords reads them whole.
    std::vector<LoggerRecordStream::BackRange> ranges;
    XCLoggerInfo mainInfo;
    for (const GraphVariableEntry& entry : m_entries) {
        mainInfo.addVariable(entry.fullName);
        bool listed = false;
        for (const LoggerRecordStream::BackRange& range : ranges)
            listed = listed || range.back == entry.goBack;
        if (!listed)
            ranges.push_back(LoggerRecordStream::BackRange{entry.goBack, entry.windowBegin, entry.windowEnd});
    }
    LoggerRecordStream stream(mainInfo, m_entries.front().windowBegin, m_entries.front().windowEnd, ranges);
    // Asked before the claim and before main is changed, so that the caller can still fall back to
    // a whole read.
    if (!stream.isSliceable())
        return false;
    // No record is read before the points have their room.
    if (!claimValues(expectedPointValues()))
        return true;
    main.setInfo(mainInfo);
    for (GraphVariableEntry& entry : m_entries)
        entry.mainColumn = main.info().indexOfVariable(entry.fullName);
    // The stream and main number their columns separately, so each value needs both. A variable
    // missing on either side is left out.
    std::vector<std::pair<int, int>> cells; // (stream column, main column)
    for (const GraphVariableEntry& entry : m_entries) {
        const int from = stream.info().indexOfVariable(entry.fullName);
        if (from >= 0 && entry.mainColumn >= 0)
            cells.emplace_back(from, entry.mainColumn);
    }
    // The points as writeStdBody takes them: condensed to the graph's
    // period unless it is not longer than the records' interval.
    const XCTimeSpan span(0, 0, 0, aggregationSeconds(m_parameters, minStorePeriod), 0, 0);
    full = !stream.fillCondensed(main, cells, span, kShownValueLimit);
    return true;
}

size_t XCXmlCreatorGraph::expectedPointValues() const {
    // At least 1, because aggregationSeconds can give 0 for a request of no length and the period
    // is a divisor below.
    const int64_t period = std::max(aggregationSeconds(m_parameters, minStorePeriod), 1);
    size_t values = 0;
    for (const GraphVariableEntry& entry : m_entries) {
        // A day at 900 seconds counts as 86400 / 900 + 1 = 97 values, so two such entries give
        // 194. A reversed window counts as one value. The sum stops at kShownValueLimit, as the
        // stream does not fill more than that.
        const int64_t seconds = (entry.windowEnd - entry.windowBegin).getTotalSeconds();
        values += static_cast<size_t>(std::max<int64_t>(seconds, 0) / period + 1);
        if (values >= kShownValueLimit)
            return kShownValueLimit;
    }
    return values;
}

// The bytes charged for one held value when room is claimed, more on a sanitized heap. At 56 bytes
// the 97 values of one day come to 5432.
int64_t XCXmlCreatorGraph::heldPerValue() {
    return heapIsSanitized() ? 72 : 56;
}

bool XCXmlCreatorGraph::claimValues(size_t values) {
    // The outcome is also kept in a member, because streamRecords has no other way to tell its
    // caller that it stopped for lack of room. The count is widened before the multiplication.
    m_roomRefused = !XCParkedAnswer::claimRoom(m_room, static_cast<int64_t>(values) * heldPerValue());
    return !m_roomRefused;
}

// Loads the records before the answer starts. On false, refusal holds the text and status is 413
// for too many records or 503 for no room. Status is set to 413 at the start even when the result
// is true, so it means something only after false. Record graphs and graphs with external records
// return true with nothing loaded.
bool XCXmlCreatorGraph::prepare(XCString& refusal, int& status) {
    m_prepared.reset();
    status = 413;
    const bool values = (m_parameters.infoFlags & kGraphInfoValues) != 0;
    const auto refusedRoom = [&]() {
        refusal = XCString(XCParkedAnswer::budgetRefusal().c_str());
        status = 503;
        return false;
    };
    if (graphType == XCXmlGraphSubset::kGraphDEVQ || graphType == XCXmlGraphSubset::kGraphSQUARE) {
        // Read whole, as much as a whole read holds.
        if (values && !claimValues(XCLoggerData::answerCellLimit()))
            return refusedRoom();
        std::unique_ptr<XCLoggerData> records(new XCLoggerData());
        if (!loadIntervalRecords(*records)) {
            refusal = XCLoggerData::tooLongRefusal("graph's records", records->cellLimit());
            return false;
        }
        m_prepared = std::move(records);
        return true;
    }
    if (graphType != XCXmlGraphSubset::kGraphSTD || externalRecords != nullptr)
        return true;
    applyDataRangeOrDefaultWindow(false);
    std::unique_ptr<XCLoggerData> records(new XCLoggerData());
    bool full = false;
    const bool streamed = streamRecords(*records, full);
    // Comes before the other checks because streamRecords answers true both after filling the
    // records and after a refused claim.
    if (m_roomRefused)
        return refusedRoom();
    // A whole read can hold up to the cell limit, so room for that many is claimed, not for the
    // expected points.
    if (!streamed && values && !claimValues(XCLoggerData::answerCellLimit()))
        return refusedRoom();
    if (!streamed && !loadRecords(*records)) {
        refusal = XCLoggerData::tooLongRefusal("graph's records", records->cellLimit());
        return false;
    }
    if (full) {
        refusal = LoggerRecordStream::tooLongRefusal("graph", "points", kShownValueLimit);
        return false;
    }
    m_prepared = std::move(records);
    return true;
}

void XCXmlCreatorGraph::writeStdBody(XCHttpResponse& out) {
    // Declared at function level because the record list used by the zones below comes from it
    // when nothing was prepared.
    XCLoggerData own;
    XCLoggerData* records = externalRecords;
    // prepare has already settled the window for these records. Otherwise it is settled here, also
    // for external records, since the period below and the toolbar read it.
    if (m_prepared) {
        records = m_prepared.get();
    } else {
        applyDataRangeOrDefaultWindow(false);
        if (records == nullptr) {
            loadRecords(own);
            records = &own;
        }
    }
    const int seconds = aggregationSeconds(m_parameters, minStorePeriod);
    LoggerDataRecordList* list = records->recordsForPeriod(XCTimeSpan(0, 0, 0, seconds, 0, 0));
    if ((m_parameters.infoFlags & kGraphInfoToolbar) != 0)
        writeWindowToolbar(out, true);
    for (XCXmlGraphZone* zone : m_zones)
        zone->writeXml(out, m_parameters, records->info(), *list);
}

// Shows a single record. The target is the given begin, the earliest data in the local variant, or
// else the present time. It is moved to the nearest record, and a window just long enough for that
// record is read. The previous and next times found on the way feed the toolbar buttons.
void XCXmlCreatorGraph::writeRecordBody(XCHttpResponse& out) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && hooks->isLocalVariant() && !m_parameters.begin.isValid() &&
        !m_parameters.end.isValid()) {
        const XCDateTime earliest = findEarliestDataTime();
        if (earliest.isValid()) {
            m_parameters.begin = earliest;
            if (graphType != XCXmlGraphSubset::kGraphVEVQ)
                m_parameters.period = XCTimeSpan();
        }
    }
    XCDateTime target = m_parameters.begin;
    if (!target.isValid())
        target.setToNowUtc();
    XCDateTime nearest, previous, next;
    findRecordTimes(target, nearest, previous, next);
    // Without a nearest record the target itself is kept, so the window and the goto button still
    // have a date.
    m_parameters.begin = nearest.isValid() ? nearest : target;
    // An event is shown by the millisecond.
    m_parameters.end =
        m_parameters.begin + (graphType == XCXmlGraphSubset::kGraphVEVQ ? XCTimeSpan(0, 0, 0, 0, 1, 0)
                                                                        : XCTimeSpan(0, 0, 0, 1, 0, 0));
    XCLoggerInfo info;
    for (XCXmlGraphSubset* subset : m_subsets)
        subset->setLoggerInfo(info);
    XCLoggerData data;
    data.setInfo(info);
    data.setPeriod(m_parameters.begin, m_parameters.end);
    LoggerDataRecordList* list = data.recordsForPeriod(XCTimeSpan());
    // The date of the record actually read is preferred, as it may lie a little after the window's
    // begin.
    const XCDateTime shown = list->size() > 0 ? list->begin()->date : m_parameters.begin;
    if ((m_parameters.infoFlags & kGraphInfoToolbar) != 0) {
        out.writeText("<toolbar>");
        writeRecordBackButton(out, previous);
        writeRecordNextButton(out, next);
        writeRecordGotoButton(out, shown);
        out.writeText("</toolbar>");
    }
    if ((m_parameters.infoFlags & kGraphInfoGraphInfo) != 0 && list->size() > 0) {
        out.writeText("<title><subtitle><text><textDate><date>");
        writeGraphDate(out, shown);
        out.writeText("</date></textDate></text></subtitle></title>");
    }
    for (XCXmlGraphZone* zone : m_zones)
        zone->writeXml(out, m_parameters, data.info(), *list);
}

void XCXmlCreatorGraph::writeWindowToolbar(XCHttpResponse& out, bool withPeriod) {
    out.writeText("<toolbar>");
    writeBackButton(out);
    writeNextButton(out);
    writeGotoButton(out);
    // The plotted begin is kept in UTC, while the group-by button works with local time.
    writeGroupByButton(out, XCDateTime::utcToLocal(m_parameters.begin));
    if (withPeriod)
        writePeriodButton(out);
    out.writeText("</toolbar>");
}

// Reads the whole plotted span for DEVQ and SQUARE graphs, with the columns named by the series
// themselves. False is returned only when the read failed because it was cut at the limit; a
// failed read that was not cut still counts as usable.
bool XCXmlCreatorGraph::loadIntervalRecords(XCLoggerData& data) {
    applyDataRangeOrDefaultWindow(true);
    XCLoggerInfo info;
    for (XCXmlGraphSubset* subset : m_subsets)
        subset->setLoggerInfo(info);
    data.setInfo(info);
    data.setCellLimit(XCLoggerData::answerCellLimit());
    const bool values = (m_parameters.infoFlags & kGraphInfoValues) != 0;
    return data.setPeriod(m_parameters.begin, values ? m_parameters.end : m_parameters.begin) ||
           !data.truncated();
}

void XCXmlCreatorGraph::writeIntervalBody(XCHttpResponse& out) {
    // The prepared records are moved out, so they are freed on return and a second call would load
    // again.
    std::unique_ptr<XCLoggerData> read = std::move(m_prepared);
    if (!read) {
        read.reset(new XCLoggerData());
        loadIntervalRecords(*read);
    }
    XCLoggerData& data = *read;
    LoggerDataRecordList* list = data.recordsForPeriod(XCTimeSpan());
    if ((m_parameters.infoFlags & kGraphInfoToolbar) != 0)
        writeWindowToolbar(out, false);
    if ((m_parameters.infoFlags & kGraphInfoGraphInfo) != 0) {
        out.writeText("<title><subtitle><text><textDate><date>");
        writeGraphDate(out, m_parameters.begin);
        out.writeText("</date></textDate><textStr> - </textStr><textDate><date>");
        writeGraphDate(out, m_parameters.end);
        out.writeText("</date></textDate></text></subtitle></title>");
    }
    for (XCXmlGraphZone* zone : m_zones)
        zone->writeXml(out, m_parameters, data.info(), *list);
}

// Returns false before writing anything when no variable was accepted, which leaves the response
// free for another answer. After that the header is out and the result is true.
bool XCXmlCreatorGraph::writeXml(const XCHttpRequestHeader& head, XCHttpResponse& out) {
    if (graphType == XCXmlGraphSubset::kGraphNone)
        return false;
    out.writeHeader(200, head.acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    if (writeXmlDeclaration)
        out.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    out.writeText("<graph>");
    out.writeText(creatorTypeElement(graphType));
    if (m_notCopied)
        out.writeText("<notCopied>T</notCopied>");
    const int flags = m_parameters.infoFlags;
    // The full set is written as one ALL element. Other combinations get one element for each bit,
    // and no bits give no element.
    if (flags == kGraphInfoAll) {
        out.writeText("<info>ALL</info>");
    } else {
        if (flags & kGraphInfoValues)
            out.writeText("<info>VALUES</info>");
        if (flags & kGraphInfoGraphInfo)
            out.writeText("<info>GRAPHINFO</info>");
        if (flags & kGraphInfoToolbar)
            out.writeText("<info>TOOLBAR</info>");
    }
    if (flags & kGraphInfoGraphInfo)
        out.writeText("<graphInfo><static>T</static><hasZoom>T</hasZoom><hasPan>T</hasPan>"
                      "<hasTooltip>T</hasTooltip><hasMagnifyingGlass>T</hasMagnifyingGlass>"
                      "<hasTitle>T</hasTitle></graphInfo>"
                      "<font><style>BOLD</style><color>FFFFFF</color></font>");
    // The same split as in prepare, so the records loaded there reach the body that expects them.
    // The last branch serves VEVQ as well as the four record types.
    if (graphType == XCXmlGraphSubset::kGraphSTD)
        writeStdBody(out);
    else if (graphType == XCXmlGraphSubset::kGraphDEVQ || graphType == XCXmlGraphSubset::kGraphSQUARE)
        writeIntervalBody(out);
    else
        writeRecordBody(out);
    out.writeText("</graph>");
    return true;
}
