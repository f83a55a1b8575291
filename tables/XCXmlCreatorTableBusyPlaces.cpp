/*
 * Lists the sensors whose last TMOV record within a period holds an interval that has begun and
 * not ended, one row each with the sensor's name and the begin. writeXml first settles the period,
 * then searches each sensor's records backwards, and writes the head only when every search has
 * succeeded. The period members are shared by the search and the title and are converted to UTC in
 * place, so each writeXml needs its own setPeriod before it.
 */
#include "tables/XCXmlCreatorTableBusyPlaces.h"

#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/VariableNames.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexInterval.h"
#include "tables/XCXmlTable.h"

namespace {

// The interval of a movement value that has begun (state 1 or 2, with a
// date) and not ended (state 0, no date); null otherwise.
const XCValueComplexInterval* busyPlacesOpenInterval(const XCValue& value) {
    const XCValueComplex* payload = value.getComplex();
    // The kind test is what makes the cast below valid. The returned pointer leads into the
    // value's payload, so it is used only while the value lives.
    if (payload == nullptr || payload->getKind() != 5)
        return nullptr;
    const auto& interval = static_cast<const XCValueComplexInterval&>(*payload);
    const bool begun = (interval.beginState == 1 || interval.beginState == 2) && interval.begin.isValid();
    // An end state of 0 with a valid end date, or another state without a date, does not count as
    // open.
    const bool open = interval.endState == 0 && !interval.end.isValid();
    return begun && open ? &interval : nullptr;
}

} // namespace

int XCXmlCreatorTableBusyPlaces::setPeriod(const XCDateTime& begin, const XCDateTime& end) {
    m_begin = begin;
    m_end = end;
    return 1;
}

void XCXmlCreatorTableBusyPlaces::resolvePeriod() {
    // One invalid bound is enough to replace both, so a half-given period becomes the default
    // week. A valid m_nowLocal takes the place of the clock.
    if (!m_begin.isValid() || !m_end.isValid()) {
        XCDateTime now = m_nowLocal;
        if (!now.isValid())
            now.setToNowLocal();
        int firstDay = getRegionalSettings().firstDayOfWeek;
        // A first day outside 1 to 7, such as 0 or 8, becomes 1.
        if (firstDay < 1 || firstDay > 7)
            firstDay = 1;
        XCProcessHttpRequestGetLogger::defaultLocalPeriod(XCString("WEEK"), now, firstDay, m_begin, m_end);
    }
    // Both given and default bounds are local up to here; the record search below works with the
    // converted ones.
    m_begin = XCDateTime::localToUtc(m_begin);
    m_end = XCDateTime::localToUtc(m_end);
}

int XCXmlCreatorTableBusyPlaces::writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response,
                                          const std::vector<XCDriver*>& sensors) {
    resolvePeriod();
    // The rows are found before the head, so that a refusal can still be
    // the answer.
    struct Busy {
        const XCDriver* sensor;
        XCDateTime begin;
    };
    std::vector<Busy> busy;
    for (XCDriver* sensor : sensors) {
        XCDateTime begin;
        // False means too many records to read, and one such sensor refuses the whole answer,
        // whatever rows were already found. True with an invalid begin means nothing is open, and
        // the sensor gets no row.
        if (!lastOpenBegin(*sensor, begin)) {
            response.writeErrorAnswer(
                413, XCLoggerData::tooLongRefusal("table's records", XCLoggerData::answerCellLimit()));
            return 1;
        }
        if (begin.isValid())
            busy.push_back(Busy{sensor, begin});
    }
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table>"
                       "<type>TBUSYPLACES</type>");
    writeTitle(response);
    writeTableInfo(response);
    for (const Busy& row : busy) {
        // A failed write ends the loop, so no further rows are formatted for a response that no
        // longer takes text.
        if (!response.writeText("<row>"))
            break;
        response.writeText("<id>");
        writeEscapedWide(response, row.sensor->getName());
        response.writeText("</id><size>-5</size><column><id>NAME</id><text><textStr>");
        writeEscapedWide(response, row.sensor->getName());
        response.writeText("</textStr></text></column><column><id>BEGIN</id><text>");
        writeTextDate(response, row.begin, "");
        response.writeText("</text>");
        writeDateOrderWeight(response, row.begin, true);
        response.writeText("</column></row>");
    }
    response.writeText("</table>");
    return 1;
}

// Reads windows backwards from the period's end until one holds a record, so a recently active
// sensor costs a short read. For a 10-day period without records the windows are day 10, days 8 to
// 9, days 4 to 7, and then 8 days cut to days 1 to 3.
bool XCXmlCreatorTableBusyPlaces::lastOpenBegin(XCDriver& sensor, XCDateTime& begin) const {
    begin = XCDateTime();
    if (!m_begin.isValid() || !m_end.isValid() || !(m_begin < m_end))
        return true;
    XCWString reference;
    joinDotted(sensor.getName(), XCWString(L"TMOV"), reference);
    XCEveLoggerInfo info;
    info.addVariable(reference);
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    XCTimeSpan slice = day;
    XCDateTime to = m_end;
    while (m_begin < to) {
        XCDateTime from = to - slice;
        // Keeps older records out and lets the loop end, as the next upper bound is then m_begin
        // itself.
        if (from < m_begin)
            from = m_begin;
        XCEveLoggerData data;
        data.setInfo(info);
        // Set anew for each read: the limit applies to one window, not to the sum over windows or
        // sensors.
        size_t budget = XCLoggerData::answerCellLimit();
        if (!data.setPeriodWithin(from, to, budget)) {
            // Too many for one read: a day at a time from here, and a day
            // that holds more is refused.
            if (slice.getTotalSeconds() <= day.getTotalSeconds())
                return false;
            // The upper bound stays where it is, so the retry covers the newest day of the same
            // window and skips nothing.
            slice = day;
            continue;
        }
        EveLoggerDataRecordList& records = data.records();
        const EveLoggerDataRecord* last = records.lastRecord();
        const int position = data.info().indexOfVariable(reference);
        if (last != nullptr) {
            // The last record of the period decides, open or not.
            XCValue value;
            // A last record without a TMOV value also ends the search, leaving begin invalid.
            if (position >= 0 && last->hasValue(position) && last->getValue(position, 0, value)) {
                const XCValueComplexInterval* interval = busyPlacesOpenInterval(value);
                if (interval != nullptr)
                    begin = interval->begin;
            }
            return true;
        }
        to = from;
        // Grows only after an empty window: 1, 2, 4 and so on up to 64 days, where it stays. After
        // a fall back to one day the doubling starts again.
        if (slice.getTotalSeconds() < 64 * day.getTotalSeconds())
            slice = XCTimeSpan(slice.getTotalDays() * 2, 0, 0, 0, 0, 0);
    }
    return true;
}

void XCXmlCreatorTableBusyPlaces::writeTitle(XCHttpResponse& response) {
    response.writeText("<title><text>");
    // The dash is part of the first pattern, so the two dates read as one range, such as 3 May
    // 2024 - 9 May 2024.
    writeTextDate(response, m_begin, "<pattern>d MMMM yyyy - </pattern>");
    writeTextDate(response, m_end, "<pattern>d MMMM yyyy</pattern>");
    writeTitleEnd(response);
}

void XCXmlCreatorTableBusyPlaces::writeTableInfo(XCHttpResponse& response) {
    static const struct {
        const char* id;
        int textId;
        // These ids have to match the column ids that writeXml puts in each row.
        const char* size;
    } kBusyPlacesColumns[] = {{"NAME", 355, "16"}, {"BEGIN", 32055, "30"}};
    writeTableInfoStart(response);
    for (const auto& column : kBusyPlacesColumns) {
        response.writeText("<header><id>");
        response.writeText(column.id);
        response.writeText("</id><size>");
        response.writeText(column.size);
        response.writeText("</size><text>");
        writeTableTextId(response, column.textId);
        response.writeText("</text><locked>F</locked><order>T</order></header>");
    }
    response.writeText("</tableInfo>");
}
