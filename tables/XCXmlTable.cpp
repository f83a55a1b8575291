#include "tables/XCXmlTable.h"

#include "drivers/framework/DriverDataRange.h"
#include "drivers/framework/RecordLookup.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/DriverDataRange.h"
#include "drivers/framework/RecordLookup.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlEscape.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "http/wire/writeTextElement.h"

namespace {

const XCDateTime kTableEpoch(2000, 1, 1, 0, 0, 0, 0, 0);

XCDateTime firstOfMonth(int year, int month) {
    return XCDateTime(year, month, 1, 0, 0, 0, 0, 0);
}

XCString compactDate(const XCDateTime& date) {
    XCString text;
    formatDateTimeCompact(text, date, false, false);
    return text;
}

void writeDateElement(XCHttpResponse& response, const char* element, const XCDateTime& date) {
    response.writeText("<");
    response.writeText(element);
    response.writeText(">");
    response.writeString(compactDate(date));
    response.writeText("</");
    response.writeText(element);
    response.writeText(">");
}

void writeButtonImage(XCHttpResponse& response, const wchar_t* image) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    if (hooks == nullptr || !hooks->loadImageAsBase64(base64, XCWString(image)))
        return;
    response.writeText("<image><image64>");
    response.writeString(base64);
    response.writeText("</image64></image>");
}

int firstDayOfWeek() {
    const int day = getRegionalSettings().firstDayOfWeek;
    return day < 1 || day > 7 ? 1 : day;
}

} // namespace

XCXmlTable::XCXmlTable()
    : m_infoFlags(InfoAll), m_groupBy("WEEK"), m_params(nullptr), m_columnElement("var") {}

XCXmlTable::~XCXmlTable() {
    for (SColumn* column : m_columns)
        delete column;
}

XCDateTime XCXmlTable::nowUtc() const {
    if (m_nowUtc.isValid())
        return m_nowUtc;
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

void XCXmlTable::setPeriod(const XCDateTime& begin, const XCDateTime& end,
                           const std::vector<XCDateTime>& rangeBegins,
                           const std::vector<XCDateTime>& rangeEnds, int periodSeconds, int infoFlags,
                           const XCString& groupBy, const XmlNode* params) {
    m_requestBegin = begin;
    m_requestEnd = end;
    m_periodSpan = XCTimeSpan(0, 0, 0, periodSeconds, 0, 0);
    m_infoFlags = infoFlags;
    m_groupBy = groupBy;
    m_params = params;
    m_rangeBegins = rangeBegins;
    m_rangeEnds = rangeEnds;
    m_firstRangeBegin = XCDateTime();
    m_lastRangeEnd = XCDateTime();
    for (const XCDateTime& b : m_rangeBegins)
        if (!m_firstRangeBegin.isValid() || b < m_firstRangeBegin)
            m_firstRangeBegin = b;
    for (const XCDateTime& e : m_rangeEnds)
        if (!m_lastRangeEnd.isValid() || e > m_lastRangeEnd)
            m_lastRangeEnd = e;
}

void XCXmlTable::setDates(const XCDateTime& begin, const XCDateTime& end, int infoFlags,
                          const XCString& groupBy) {
    m_firstRangeBegin = begin;
    m_lastRangeEnd = end;
    m_periodSpan = XCTimeSpan();
    m_infoFlags = infoFlags;
    m_groupBy = groupBy;
    m_params = nullptr;
}

double XCXmlTable::displayFactor(const SColumn& column) {
    if (column.unitsFactor == column.displayUnitsFactor)
        return 1.0;
    return std::pow(10.0, column.unitsFactor - column.displayUnitsFactor);
}

double XCXmlTable::displayValue(const SColumn& column, double stored) {
    return roundHalfUp(stored * displayFactor(column), column.displayDecimals);
}

bool XCXmlTable::hasColumn(const XCWString& reference) const {
    for (const SColumn* column : m_columns)
        if (column->reference == reference)
            return true;
    return false;
}

int XCXmlTable::addVariable(const XCWString& reference, const VariableInfo& info) {
    if (hasColumn(reference))
        return 1;
    SColumn* column = new SColumn();
    XCString utf8;
    wideToUtf8(utf8, reference);
    escapeXmlUtf8(column->name, utf8);
    column->reference = reference;
    if (info.name != nullptr)
        column->variableName = XCWString(info.name);
    if (info.description != nullptr)
        column->description = XCString(info.description);
    column->aggregation = info.aggregation;
    column->unit = info.unit;
    column->unitsFactor = info.unitsFactor;
    column->decimals = info.decimals;
    column->displayUnitsFactor = info.displayUnitsFactor;
    column->displayDecimals = info.displayDecimals;
    const unsigned long long flags = info.flags.to_ullong();
    column->flags[0] = static_cast<uint32_t>(flags & 0xFFFFFFFFu);
    column->flags[1] = static_cast<uint32_t>(flags >> 32);
    m_columns.push_back(column);
    return 1;
}

void XCXmlTable::writeHeaders(XCHttpResponse& response, bool withUnits) const {
    char width[48];
    std::snprintf(width, sizeof width, "<size>%d</size>", 100 / (static_cast<int>(m_columns.size()) + 1));
    static const wchar_t* const kSystemPrefixes[] = {L"R$CAL", L"R$EVE", L"R$PKC", L"R$SYS", L"R$ZONE"};
    for (const SColumn* column : m_columns) {
        response.writeText("<header><id>");
        response.writeString(column->name);
        response.writeText("</id>");
        response.writeText(width);
        response.writeText("<text>");
        XCWString scope, qualifier, device, variable;
        splitQualifiedVariableName(column->reference, scope, qualifier, device, variable, true);
        for (const wchar_t* prefix : kSystemPrefixes) {
            const int32_t n = static_cast<int32_t>(std::wcslen(prefix));
            if (device.length() >= n && std::wcsncmp(device.data(), prefix, static_cast<size_t>(n)) == 0) {
                device = device.length() > n + 1 ? XCWString(device.data() + n + 1) : XCWString();
                break;
            }
        }
        response.writeText("<textStr>");
        writeEscapedWide(response, device);
        response.writeText("</textStr><textStr>.</textStr>");
        if (!column->texts.empty()) {
            for (const XCString& text : column->texts)
                writeTextElement(response, text, false);
        } else if (!column->description.isEmpty()) {
            writeTextElement(response, column->description, false);
        }
        if (!scope.isEmpty() || !qualifier.isEmpty()) {
            writeEscapedTextStr(response, " [");
            if (!scope.isEmpty()) {
                XCWString head, tail;
                splitAtDot(scope, head, tail, true);
                XCWString shown = head.isEmpty() ? scope : head;
                shown += L":";
                response.writeText("<textStr>");
                writeEscapedWide(response, shown);
                response.writeText("</textStr>");
            }
            if (!qualifier.isEmpty()) {
                response.writeText("<textStr>");
                writeEscapedWide(response, qualifier);
                response.writeText("</textStr>");
            }
            writeEscapedTextStr(response, "]");
        }
        XCWString unit;
        if (withUnits)
            formatUnitText(unit, column->unit, column->displayUnitsFactor);
        if (column->aggregation == 8) {
            char value[512];
            std::snprintf(value, sizeof value,
                          "<textValue><value>%f</value><decimals>%d</decimals><rightPadding>%d</rightPadding>"
                          "</textValue>",
                          roundHalfUp(column->total, column->displayDecimals), column->displayDecimals,
                          column->displayDecimals);
            writeEscapedTextStr(response, " (");
            response.writeText(value);
            if (!unit.isEmpty()) {
                writeEscapedTextStr(response, " ");
                response.writeText("<textStr>");
                writeEscapedWide(response, unit);
                response.writeText("</textStr>");
            }
            writeEscapedTextStr(response, ")");
        } else if (!unit.isEmpty()) {
            writeEscapedTextStr(response, " (");
            response.writeText("<textStr>");
            writeEscapedWide(response, unit);
            response.writeText("</textStr>");
            writeEscapedTextStr(response, ")");
        }
        response.writeText("</text><locked>F</locked><order>T</order></header>");
    }
}

XCDateTime XCXmlTable::findDataTime(bool latest, bool adjust) const {
    std::vector<XCWString> devices;
    for (const SColumn* column : m_columns) {
        XCWString device, variable;
        splitAtDot(column->reference, device, variable, false);
        if (!device.isEmpty())
            devices.push_back(device);
    }
    return findDevicesDataTime(devices, latest, adjust, firstDayOfWeek());
}

XCDateTime XCXmlTable::findLatestDataTime(bool adjust) const {
    return findDataTime(true, adjust);
}

XCDateTime XCXmlTable::findEarliestDataTime(bool adjust) const {
    return findDataTime(false, adjust);
}

bool XCXmlTable::findNearestRecordTimes(const std::vector<XCWString>& references, const XCDateTime& date,
                                        XCDateTime& nearest, XCDateTime& previous, XCDateTime& next) const {
    findRecordTimesAround(references, date, (m_infoFlags & InfoToolbar) != 0, nearest, previous, next);
    return true;
}

void XCXmlTable::writeColumnParams(XCHttpResponse& response) const {
    for (const SColumn* column : m_columns) {
        response.writeText("<");
        response.writeText(m_columnElement);
        response.writeText(">");
        response.writeString(column->name);
        response.writeText("</");
        response.writeText(m_columnElement);
        response.writeText(">");
    }
}

void XCXmlTable::writeButtonHead(XCHttpResponse& response, const char* type, bool enabled, int textId,
                                 const wchar_t* image) const {
    writeTableButtonHead(response, type, enabled, textId, image);
}

void XCXmlTable::writeButtonTail(XCHttpResponse& response, bool enabled, const XCDateTime& begin,
                                 const XCDateTime& end, const char* extraParams,
                                 const XCString* groupBy) const {
    if (enabled) {
        response.writeText("<params>");
        writeDateElement(response, "begin", begin);
        writeDateElement(response, "end", end);
        if (extraParams != nullptr)
            response.writeText(extraParams);
        writeColumnParams(response);
        if (groupBy != nullptr) {
            XCString escaped;
            escapeXmlUtf8(escaped, *groupBy);
            response.writeText("<groupBy>");
            response.writeString(escaped);
            response.writeText("</groupBy>");
        }
        response.writeText("</params>");
    }
    response.writeText("</button>");
}

bool XCXmlTable::loadDeviceRecords(XCEveLoggerData& data, XCString& refusal) const {
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        return false;
    XCEveLoggerInfo info;
    for (const SColumn* column : m_columns)
        info.addVariable(deviceRecordReference(column->reference));
    if (info.variableCount() == 0)
        return false;
    data.setInfo(info);
    data.setCellLimit(XCLoggerData::answerCellLimit());
    data.setPeriod(m_firstRangeBegin, (m_infoFlags & InfoValues) != 0 ? m_lastRangeEnd : m_firstRangeBegin);
    if (data.truncated()) {
        refusal = XCLoggerData::tooLongRefusal("table's records", data.cellLimit());
        return false;
    }
    return true;
}

bool XCXmlTable::readDeviceRecords(XCString& refusal) {
    std::unique_ptr<XCEveLoggerData> data(new XCEveLoggerData());
    XCString words;
    m_deviceRecords.reset();
    if (loadDeviceRecords(*data, words)) {
        m_deviceRecords = std::move(data);
        return true;
    }
    if (words.isEmpty())
        return true;
    refusal = words;
    return false;
}

bool XCXmlTable::readPeriodRecords(XCString& refusal) {
    m_periodRecords.reset();
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        return true;
    XCLoggerInfo info;
    for (const SColumn* column : m_columns)
        info.addVariable(column->reference);
    if (info.variableCount() == 0)
        return true;
    std::unique_ptr<XCLoggerData> data(new XCLoggerData());
    data->setInfo(info);
    data->setCellLimit(XCLoggerData::answerCellLimit());
    if (!data->setPeriod(m_firstRangeBegin,
                         (m_infoFlags & InfoValues) != 0 ? m_lastRangeEnd : m_firstRangeBegin) &&
        data->truncated()) {
        refusal = XCLoggerData::tooLongRefusal("table's records", data->cellLimit());
        return false;
    }
    m_periodRecords = std::move(data);
    return true;
}

void XCXmlTable::writeBackButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams) {
    const bool enabled = begin.isValid() && begin > kTableEpoch;
    writeButtonHead(response, "BSTD", enabled, 234, L"SYSTEM-tool_back.png");
    writeButtonTail(response, enabled, begin, end, extraParams, nullptr);
}

void XCXmlTable::writeNextButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams) {
    const bool enabled = begin.isValid() && begin < nowUtc();
    writeButtonHead(response, "BSTD", enabled, 235, L"SYSTEM-tool_next.png");
    writeButtonTail(response, enabled, begin, end, extraParams, nullptr);
}

void XCXmlTable::writeGotoButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const bool local = hooks != nullptr && hooks->isLocalVariant();
    writeButtonHead(response, "BGOTO", !local || begin.isValid() || end.isValid(), 413,
                    L"SYSTEM-tool_goto.png");
    response.writeText("<params>");
    if (begin.isValid())
        writeDateElement(response, "begin", begin);
    if (end.isValid())
        writeDateElement(response, "end", end);
    if (extraParams != nullptr)
        response.writeText(extraParams);
    writeColumnParams(response);
    response.writeText("</params></button>");
}

void XCXmlTable::applyDefaultPeriod() {
    const XCDateTime nowLocal = XCDateTime::utcToLocal(nowUtc());
    XCDateTime localBegin, localEnd;
    XCProcessHttpRequestGetLogger::defaultLocalPeriod(m_groupBy, nowLocal, firstDayOfWeek(), localBegin,
                                                      localEnd);
    m_firstRangeBegin = XCDateTime::localToUtc(localBegin);
    m_lastRangeEnd = XCDateTime::localToUtc(localEnd);
}

int XCXmlTable::writePeriodToolbar(XCHttpResponse& response) {
    if ((m_infoFlags & InfoToolbar) == 0)
        return 0;
    response.writeText("<toolbar>");
    writePeriodBackButton(response);
    writePeriodNextButton(response);
    writePeriodGotoButton(response);
    writeGroupByButton(response);
    writeFilterButtons(response);
    response.writeText("</toolbar>");
    return 1;
}

XCDateTime XCXmlTable::stepSpan(const XCDateTime& date, int direction, const XCTimeSpan& freeSpan) const {
    // The calendar step of the span, or the free span itself.
    return direction < 0 ? tablePeriodBack(m_groupBy, date, date + freeSpan)
                         : tablePeriodNext(m_groupBy, date - freeSpan, date);
}

void XCXmlTable::writePeriodBackButton(XCHttpResponse& response) {
    const XCDateTime& begin = m_firstRangeBegin;
    const XCDateTime candidate = tablePeriodBack(m_groupBy, begin, m_lastRangeEnd);
    const bool enabled = candidate.isValid() && candidate > kTableEpoch;
    writeButtonHead(response, "BSTD", enabled, 234, L"SYSTEM-tool_back.png");
    writeButtonTail(response, enabled, candidate, begin, m_filterParams.data(), &m_groupBy);
}

void XCXmlTable::writePeriodNextButton(XCHttpResponse& response) {
    const XCDateTime& end = m_lastRangeEnd;
    const XCDateTime candidate = tablePeriodNext(m_groupBy, m_firstRangeBegin, end);
    const bool enabled = end.isValid() && end < nowUtc();
    writeButtonHead(response, "BSTD", enabled, 235, L"SYSTEM-tool_next.png");
    writeButtonTail(response, enabled, end, candidate, m_filterParams.data(), &m_groupBy);
}

void XCXmlTable::writePeriodGotoButton(XCHttpResponse& response) {
    writeButtonHead(response, "BGOTO", true, 413, L"SYSTEM-tool_goto.png");
    response.writeText("<params>");
    writeDateElement(response, "begin", m_firstRangeBegin);
    writeDateElement(response, "end", m_lastRangeEnd);
    response.writeString(m_filterParams);
    writeColumnParams(response);
    response.writeText("<groupBy>USER</groupBy></params></button>");
}

void XCXmlTable::writeGroupByButton(XCHttpResponse& response, int64_t minimumSeconds) {
    static const struct {
        const char* name;
        int textId;
        int64_t seconds;
    } kOptions[] = {{"DAY", 754, 86400},
                    {"WEEK", 755, 604800},
                    {"MONTH", 756, 2678400},
                    {"3MONTH", 842, 7776000},
                    {"YEAR", 432, 31536000}};
    writeButtonHead(response, "BSTD", true, 233, L"SYSTEM-tool_groupby.png");
    response.writeText("<params>");
    writeColumnParams(response);
    response.writeText("</params>");
    const XCDateTime localBegin = XCDateTime::utcToLocal(m_firstRangeBegin);
    for (const auto& option : kOptions) {
        if (option.seconds <= minimumSeconds)
            continue;
        XCDateTime b, e;
        XCProcessHttpRequestGetLogger::defaultLocalPeriod(XCString(option.name), localBegin, firstDayOfWeek(),
                                                          b, e);
        response.writeText("<option><type>RADIO</type><checked>");
        response.writeText(m_groupBy.equals(option.name) ? "T" : "F");
        response.writeText("</checked><text>");
        writeTableTextId(response, option.textId);
        response.writeText("</text><params>");
        writeDateElement(response, "begin", XCDateTime::localToUtc(b));
        writeDateElement(response, "end", XCDateTime::localToUtc(e));
        response.writeString(m_filterParams);
        response.writeText("<groupBy>");
        response.writeText(option.name);
        response.writeText("</groupBy></params></option>");
    }
    response.writeText("</button>");
}

const char* XCXmlTable::rowDatePattern() const {
    if (m_groupBy.equals("DAY"))
        return "<pattern>HH:mm:ss</pattern>";
    if (m_groupBy.equals("WEEK"))
        return "<pattern>EEEE dd HH:mm:ss</pattern>";
    return "";
}

void XCXmlTable::writeTitlePeriod(XCHttpResponse& response) const {
    writeTablePeriodTitle(response, m_groupBy, m_firstRangeBegin, m_lastRangeEnd);
}

void writeFontElement(XCHttpResponse& response, const char* name, int size, int style, int color) {
    response.writeText("<font>");
    if (name != nullptr) {
        XCString escaped;
        escapeXmlUtf8(escaped, XCString(name));
        response.writeText("<name>");
        response.writeString(escaped);
        response.writeText("</name>");
    }
    char buffer[48];
    if (size > 0) {
        std::snprintf(buffer, sizeof buffer, "<size>%d</size>", size);
        response.writeText(buffer);
    }
    switch (style) {
    case 1:
        response.writeText("<style>BOLD</style>");
        break;
    case 2:
        response.writeText("<style>ITALIC</style>");
        break;
    case 3:
        response.writeText("<style>ITALICBOLD</style>");
        break;
    default:
        response.writeText("<style>NORMAL</style>");
        break;
    }
    std::snprintf(buffer, sizeof buffer, "<color>%06X</color>", static_cast<unsigned>(color) & 0xFFFFFFu);
    response.writeText(buffer);
    response.writeText("</font>");
}

void writeOrderWeight(XCHttpResponse& response, double value, bool asCellInfo) {
    // "%f" of 1e308 takes 316 characters; the exponent form at most 58.
    char number[400];
    if (value > 1e19 || value < -1e19)
        std::snprintf(number, sizeof number, "%.50e", value);
    else
        std::snprintf(number, sizeof number, "%f", value);
    if (asCellInfo)
        response.writeText("<cellInfo>");
    response.writeText("<orderWeight>");
    response.writeText(number);
    response.writeText("</orderWeight>");
    if (asCellInfo)
        response.writeText("</cellInfo>");
}

void writeDateOrderWeight(XCHttpResponse& response, const XCDateTime& date, bool asCellInfo) {
    double weight = 0.0;
    if (date.isValid()) {
        const XCTimeSpan since = date - kTableEpoch;
        weight = static_cast<double>(since.getTotalSeconds()) * 1000.0 + date.getMillisecond();
    }
    writeOrderWeight(response, weight, asCellInfo);
}

void formatDurationSeconds(int64_t seconds, XCString& out) {
    out = XCString();
    if (seconds < 0)
        return;
    const long long h = seconds / 3600, m = seconds % 3600 / 60, r = seconds % 3600 % 60;
    char buffer[64];
    if (h != 0)
        std::snprintf(buffer, sizeof buffer, "%lldh %lld' %lld''", h, m, r);
    else if (m > 0)
        std::snprintf(buffer, sizeof buffer, "%lld' %lld''", m, r);
    else
        std::snprintf(buffer, sizeof buffer, "%lld''", r);
    out = XCString(buffer);
}

void formatDurationMilliseconds(int64_t milliseconds, XCString& out) {
    out = XCString();
    if (milliseconds < 0)
        return;
    const long long ms = milliseconds;
    const long long h = ms / 3600000;
    const long long r = ms / 1000 - 3600 * h;
    char buffer[96];
    int n = 0;
    if (h > 0)
        n += std::snprintf(buffer + n, sizeof buffer - n, "%lldh ", h);
    if (r / 60 > 0)
        n += std::snprintf(buffer + n, sizeof buffer - n, "%lld' ", r / 60);
    if (r % 60 > 0)
        n += std::snprintf(buffer + n, sizeof buffer - n, "%lld'' ", r % 60);
    std::snprintf(buffer + n, sizeof buffer - n, "%lld ms", ms % 1000);
    out = XCString(buffer);
}

void writeTextValueElement(XCHttpResponse& response, double value, int decimals, bool padded) {
    // "%f" of a value near the double's limit takes some 320 characters.
    char text[512];
    if (padded)
        std::snprintf(text, sizeof text,
                      "<textValue><value>%f</value><decimals>%d</decimals><rightPadding>%d</rightPadding>"
                      "</textValue>",
                      value, decimals, decimals);
    else
        std::snprintf(text, sizeof text, "<textValue><value>%f</value><decimals>%d</decimals></textValue>",
                      value, decimals);
    response.writeText(text);
}

int64_t wholeMilliseconds(double milliseconds) {
    return std::isfinite(milliseconds) && milliseconds > -9.2e18 && milliseconds < 9.2e18
               ? static_cast<int64_t>(milliseconds)
               : 0;
}

void writeTableTextId(XCHttpResponse& response, int textId) {
    XCString id;
    makeStringId(textId, id);
    response.writeText("<textId>");
    response.writeString(id);
    response.writeText("</textId>");
}

void writeEscapedWide(XCHttpResponse& response, const XCWString& text) {
    XCString utf8, escaped;
    wideToUtf8(utf8, text);
    escapeXmlUtf8(escaped, utf8);
    response.writeString(escaped);
}

void writeEscapedTextStr(XCHttpResponse& response, const char* text) {
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(text));
    response.writeText("<textStr>");
    response.writeString(escaped);
    response.writeText("</textStr>");
}

void writeTextDate(XCHttpResponse& response, const XCDateTime& date, const char* pattern) {
    response.writeText("<textDate><date>");
    response.writeString(compactDate(date));
    response.writeText("</date>");
    response.writeText(pattern);
    response.writeText("</textDate>");
}

void writeTableInfoStart(XCHttpResponse& response) {
    response.writeText("<tableInfo><realTime>F</realTime><visibleHeader>T</visibleHeader>"
                       "<drawVerticalLine>T</drawVerticalLine><drawHorizontalLine>T</drawHorizontalLine>");
}

void writeTitleEnd(XCHttpResponse& response) {
    response.writeText("</text>");
    writeFontElement(response, nullptr, 0, 1, 0xFFFFFF);
    response.writeText("<background><type>SOLID</type><color>000000</color></background></title>");
}

void writeInfoElements(XCHttpResponse& response, int infoFlags) {
    if (infoFlags == XCXmlTable::InfoAll) {
        response.writeText("<info>ALL</info>");
        return;
    }
    if ((infoFlags & XCXmlTable::InfoValues) != 0)
        response.writeText("<info>VALUES</info>");
    if ((infoFlags & XCXmlTable::InfoTableInfo) != 0)
        response.writeText("<info>TABLEINFO</info>");
    if ((infoFlags & XCXmlTable::InfoToolbar) != 0)
        response.writeText("<info>TOOLBAR</info>");
}

void writeRadioOption(XCHttpResponse& response, bool checked, const char* text, const char* params) {
    response.writeText("<option><type>RADIO</type><checked>");
    response.writeText(checked ? "T" : "F");
    response.writeText("</checked><text>");
    response.writeText(text);
    response.writeText("</text><params>");
    response.writeText(params);
    response.writeText("</params></option>");
}

XCWString deviceRecordReference(const XCWString& reference) {
    XCWString scope, qualifier, device, variable;
    splitQualifiedVariableName(reference, scope, qualifier, device, variable, false);
    if (!device.isEmpty())
        return reference;
    XCWString out;
    joinDotted(variable, XCWString(L"TEVE"), out);
    return out;
}

XCDateTime tablePeriodBack(const XCString& groupBy, const XCDateTime& begin, const XCDateTime& end) {
    const XCDateTime local = XCDateTime::utcToLocal(begin);
    const int y = local.getYear(), m = local.getMonth();
    if (groupBy.equals("MONTH"))
        return XCDateTime::localToUtc(m == 1 ? firstOfMonth(y - 1, 12) : firstOfMonth(y, m - 1));
    if (groupBy.equals("3MONTH"))
        return XCDateTime::localToUtc(m >= 4 ? firstOfMonth(y, m - 3) : firstOfMonth(y - 1, 10));
    if (groupBy.equals("YEAR"))
        return XCDateTime::localToUtc(firstOfMonth(y - 1, 1));
    if (groupBy.equals("WEEK"))
        return XCDateTime::localToUtc(local - XCTimeSpan(7, 0, 0, 0, 0, 0));
    if (groupBy.equals("DAY"))
        return XCDateTime::localToUtc(local - XCTimeSpan(1, 0, 0, 0, 0, 0));
    return begin - (end - begin);
}

XCDateTime tablePeriodNext(const XCString& groupBy, const XCDateTime& begin, const XCDateTime& end) {
    const XCDateTime local = XCDateTime::utcToLocal(end);
    const int y = local.getYear(), m = local.getMonth();
    if (groupBy.equals("MONTH"))
        return XCDateTime::localToUtc(m == 12 ? firstOfMonth(y + 1, 1) : firstOfMonth(y, m + 1));
    if (groupBy.equals("3MONTH"))
        return XCDateTime::localToUtc(m + 3 > 12 ? firstOfMonth(y + 1, 1) : firstOfMonth(y, m + 3));
    if (groupBy.equals("YEAR"))
        return XCDateTime::localToUtc(firstOfMonth(y + 1, 1));
    if (groupBy.equals("WEEK"))
        return XCDateTime::localToUtc(local + XCTimeSpan(7, 0, 0, 0, 0, 0));
    if (groupBy.equals("DAY"))
        return XCDateTime::localToUtc(local + XCTimeSpan(1, 0, 0, 0, 0, 0));
    return end + (end - begin);
}

int tableFirstDayOfWeek() {
    return firstDayOfWeek();
}

void writeTableDateElement(XCHttpResponse& response, const char* element, const XCDateTime& date) {
    writeDateElement(response, element, date);
}

void writeTableButtonHead(XCHttpResponse& response, const char* type, bool enabled, int textId,
                          const wchar_t* image) {
    response.writeText("<button><type>");
    response.writeText(type);
    response.writeText("</type><enabled>");
    response.writeText(enabled ? "T" : "F");
    response.writeText("</enabled><text>");
    writeTableTextId(response, textId);
    response.writeText("</text><info>ALL</info>");
    writeButtonImage(response, image);
}

void writeTablePeriodTitle(XCHttpResponse& response, const XCString& groupBy, const XCDateTime& begin,
                           const XCDateTime& end) {
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    if (groupBy.equals("DAY")) {
        writeTextDate(response, begin, "<pattern>EEEE, d MMMM yyyy</pattern>");
    } else if (groupBy.equals("WEEK")) {
        writeTableTextId(response, 755);
        writeTextDate(response, begin, "<pattern> w, d MMMM yyyy - </pattern>");
        writeTextDate(response, end - day, "<pattern>d MMMM yyyy</pattern>");
    } else if (groupBy.equals("MONTH")) {
        writeTextDate(response, begin, "<pattern>MMMM yyyy</pattern>");
    } else if (groupBy.equals("3MONTH")) {
        writeTableTextId(response, 842);
        writeTextDate(response, begin, "<pattern> MMMM - </pattern>");
        writeTextDate(response, end - day, "<pattern>MMMM yyyy</pattern>");
    } else if (groupBy.equals("YEAR")) {
        writeTableTextId(response, 432);
        writeTextDate(response, begin, "<pattern> yyyy</pattern>");
    } else {
        writeTextDate(response, begin, "<pattern>d MMMM yyyy - </pattern>");
        writeTextDate(response, end, "<pattern>d MMMM yyyy</pattern>");
    }
}

void writeTableInfoFlags(XCHttpResponse& response, int infoFlags) {
    if (infoFlags == XCXmlTable::InfoAll) {
        response.writeText("<info>ALL</info>");
        return;
    }
    if ((infoFlags & XCXmlTable::InfoValues) != 0)
        response.writeText("<info>VALUES</info>");
    if ((infoFlags & XCXmlTable::InfoTableInfo) != 0)
        response.writeText("<info>TABLEINFO</info>");
    if ((infoFlags & XCXmlTable::InfoToolbar) != 0)
        response.writeText("<info>TOOLBAR</info>");
}
