/*
 * Turns the intervals found in device event records into a table with one row per interval.
 * prepareTable settles the period and reads the records, then writeTable takes them over and sends
 * title, headers, toolbar and rows in that order. The helpers at the top write the parts of one
 * cell, and the duration helper also hands back the weight its column is sorted by. Headers and
 * rows are tied by their column ids, and the rows name status images whose content goes out with
 * the table information.
 */
#include "tables/XCXmlTableMOV.h"

#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexInterval.h"

namespace {

// A red text id; its order weight is minus the id.
double writeRedText(XCHttpResponse& response, int textId) {
    writeEscapedTextStr(response, "<HTML><font color=#FF0000>");
    writeTableTextId(response, textId);
    writeEscapedTextStr(response, "</font></P></HTML>");
    // Real durations weigh 0 or more, so red texts sort below all of them, grouped by text: id
    // 33998 weighs -33998.
    return -static_cast<double>(textId);
}

// States 1 and 2 pass without an image at either end. In another state the date decides: state 0
// with a valid date names IMAGE_ERROR, state 0 without one names IMAGE_WARNING.
void writeEndImage(XCHttpResponse& response, int state, const XCDateTime& date) {
    if (state == 1 || state == 2)
        return;
    response.writeText("<image><imageId>");
    response.writeText(date.isValid() ? "IMAGE_ERROR" : "IMAGE_WARNING");
    response.writeText("</imageId></image>");
}

void writeDatePart(XCHttpResponse& response, const XCDateTime& date, const char* pattern) {
    if (date.isValid()) {
        response.writeText("<text>");
        writeTextDate(response, date, pattern);
        response.writeText("</text>");
    }
    // The weight call is made for an invalid date too, although such a date gets no text.
    writeDateOrderWeight(response, date, true);
}

int64_t secondsBetween(const XCDateTime& from, const XCDateTime& to) {
    const XCTimeSpan span = to - from;
    return static_cast<int64_t>(span.getTotalSeconds());
}

// The duration cell's content; returns its order weight.
double writeDuration(XCHttpResponse& response, const XCValueComplexInterval& interval) {
    const XCDateTime& b = interval.begin;
    const XCDateTime& e = interval.end;
    const int sb = interval.beginState, se = interval.endState;
    // The tests run from begin to end and the first that fails decides the cell, so a bad begin
    // hides a bad end. Without a begin date, a valid end in state 1 shows text 33996; with any
    // other end the cell stays empty and weighs 0.
    if (!b.isValid())
        return e.isValid() && se == 1 ? writeRedText(response, 33996) : 0.0;
    if (sb == 0)
        return writeRedText(response, 33995);
    // The rule is stricter here than for the images: begin must be in state 2 and end in state 1.
    // A begin in state 1 gets no image but still shows text 190.
    if (sb != 2)
        return writeRedText(response, 190);
    if (!e.isValid())
        return writeRedText(response, 33997);
    if (se == 0)
        return writeRedText(response, 33995);
    if (se != 1)
        return writeRedText(response, 190);
    if (b > e)
        return writeRedText(response, 33998);
    // Begin is not after end here, so the result cannot be negative. From 10:00:00 to 10:01:30 it
    // is 90, which is both formatted and returned as the weight.
    const int64_t seconds = secondsBetween(b, e);
    XCString text;
    formatDurationHms(seconds, text);
    response.writeText("<textStr>");
    response.writeString(text);
    response.writeText("</textStr>");
    return static_cast<double>(seconds);
}

void writeStatusImage(XCHttpResponse& response, const char* id, const wchar_t* file) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    // When there are no hooks or the file cannot be loaded, the whole image element is left out
    // rather than sent empty.
    if (hooks == nullptr || !hooks->loadImageAsBase64(base64, XCWString(file)))
        return;
    response.writeText("<image><imageId>");
    response.writeText(id);
    response.writeText("</imageId><image64>");
    response.writeString(base64);
    response.writeText("</image64></image>");
}

} // namespace

XCXmlTableMOV::XCXmlTableMOV() {
    setColumnParamElement("device");
}

bool XCXmlTableMOV::prepareTable(XCString& refusal) {
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        applyDefaultPeriod();
    return readDeviceRecords(refusal);
}

int XCXmlTableMOV::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCString refusal;
    // Records from an earlier prepareTable call are used as they are. If the table has to prepare
    // itself here, the refusal words are dropped and the caller sees only 0, so a caller who wants
    // the words must call prepareTable first.
    if (!m_deviceRecords && !prepareTable(refusal))
        return 0;
    // Taking the records out of the member ties their life to this call and leaves the member
    // empty, so a second writeTable reads afresh. Nothing has been written up to this point, so a
    // return of 0 means an untouched response.
    const std::unique_ptr<XCEveLoggerData> read = std::move(m_deviceRecords);
    if (!read)
        return 0;
    XCEveLoggerData& data = *read;
    writeTitle(response);
    writeTableInfo(response);
    writePeriodToolbar(response);
    writeRows(response, data.info(), data.records());
    return 1;
}

int XCXmlTableMOV::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    response.writeText("<title><text>");
    writeEscapedTextStr(response, "<HTML><P align='CENTER'>");
    bool first = true;
    // One line per column, not per distinct device: two columns of the same device name it twice.
    for (const SColumn* column : m_columns) {
        if (!first)
            writeEscapedTextStr(response, "<BR>");
        first = false;
        XCWString device, variable;
        splitAtDot(column->reference, device, variable, false);
        response.writeText("<textStr>");
        writeEscapedWide(response, device);
        response.writeText("</textStr>");
    }
    writeEscapedTextStr(response, "<BR>");
    writeTitlePeriod(response);
    writeEscapedTextStr(response, "</P></HTML>");
    writeTitleEnd(response);
    return 1;
}

int XCXmlTableMOV::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    static const struct {
        const char* id;
        const char* size;
        int textId;
    } kHeaders[] = {{"BEGIN_DATE", "<size>33</size>", 33993},
                    {"END_DATE", "<size>33</size>", 33994},
                    {"DURATION", "<size>34</size>", 32726}};
    writeTableInfoStart(response);
    // The ids must stay equal to the column ids that writeRows sends.
    for (const auto& header : kHeaders) {
        response.writeText("<header><id>");
        response.writeText(header.id);
        response.writeText("</id>");
        response.writeText(header.size);
        response.writeText("<text>");
        writeTableTextId(response, header.textId);
        response.writeText("</text><locked>T</locked><order>T</order></header>");
    }
    response.writeText("</tableInfo>");
    writeStatusImage(response, "IMAGE_ERROR", L"SYSTEM-status_timeout.png");
    writeStatusImage(response, "IMAGE_WARNING", L"SYSTEM-warning.png");
    return 1;
}

int XCXmlTableMOV::writeRows(XCHttpResponse& response, const XCEveLoggerInfo& info,
                             EveLoggerDataRecordList& records) {
    // Looked up once for the whole table and kept parallel to m_columns, so positions[c] belongs
    // to column c. A negative entry marks a variable the records do not have, and its column is
    // skipped in each record.
    std::vector<int> positions;
    for (const SColumn* column : m_columns)
        positions.push_back(info.indexOfVariable(deviceRecordReference(column->reference)));
    const char* pattern = rowDatePattern();
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
        const EveLoggerDataRecord& record = *it;
        XCString date;
        formatDateTimeCompact(date, record.date(), false, false);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const int position = positions[c];
            if (position < 0 || !record.hasValue(position))
                continue;
            XCValue value;
            record.getValue(position, 0, value);
            const XCValueComplex* payload = value.getComplex();
            // The kind has to be tested before the cast below, because static_cast checks nothing
            // at run time.
            if (payload == nullptr || payload->getKind() != 5)
                continue;
            const auto& interval = static_cast<const XCValueComplexInterval&>(*payload);
            if (!response.writeText("<row>"))
                break;
            response.writeText("<id>");
            // The column name comes before the date so that two columns with an interval in the
            // same record get different row ids.
            response.writeString(m_columns[c]->name);
            response.writeString(date);
            response.writeText("</id><size>-5</size><column><id>BEGIN_DATE</id>");
            writeEndImage(response, interval.beginState, interval.begin);
            writeDatePart(response, interval.begin, pattern);
            response.writeText("</column><column><id>END_DATE</id>");
            writeEndImage(response, interval.endState, interval.end);
            writeDatePart(response, interval.end, pattern);
            response.writeText("</column><column><id>DURATION</id><text>");
            // The text element is already open, so a red text and a duration both land inside it.
            // The weight is kept until that element is closed, since it belongs to the column.
            const double weight = writeDuration(response, interval);
            response.writeText("</text>");
            writeOrderWeight(response, weight, true);
            response.writeText("</column></row>");
        }
    }
    return 1;
}
