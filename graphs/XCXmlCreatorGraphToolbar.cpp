// The graph builder's toolbar: the buttons that send the graph request
// back with another window, group or period, and the record buttons of the
// graphs that show one record, with the record look-up behind them.

#include <cstdio>

#include "drivers/framework/RecordLookup.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/TextIds.h"
#include "graphs/GraphText.h"
#include "graphs/XCXmlCreatorGraph.h"
#include "graphs/XCXmlGraphSubset.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"

namespace {

// The value minStorePeriod holds while no series has told its store period. It is the largest
// 32-bit int, so tests such as minStorePeriod < seconds fail with it by themselves.
const int kToolbarUnknownStorePeriod = 2147483647;
// Aggregation codes compared with VariableInfo::aggregation in writePeriodButton: a variable with
// either one gives no reason to show the period button.
const int kToolbarSamples = 9;
const int kToolbarDiscrete = 10;

// Midnight on the first of a month, in whatever zone the caller means; the callers here pass local
// dates and convert the result to UTC. The month must already lie in 1 to 12, so the callers carry
// the year themselves.
XCDateTime toolbarFirstOfMonth(int year, int month) {
    return XCDateTime(year, month, 1, 0, 0, 0, 0, 0);
}

XCDateTime toolbarNowUtc() {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

// The open and close texts are written unescaped and may hold several tags, which lets a caller
// close the element before and open the next in one call, as with "</text><params><begin>".
void toolbarDate(XCHttpResponse& out, const char* open, const XCDateTime& date, const char* close) {
    out.writeText(open);
    writeGraphDate(out, date);
    out.writeText(close);
}

void toolbarInt(XCHttpResponse& out, const char* open, int value, const char* close) {
    out.writeText(open);
    writeGraphInt(out, value);
    out.writeText(close);
}

// The document carries the id of the text, not the words.
void toolbarTextId(XCHttpResponse& out, int id) {
    XCString text;
    makeStringId(id, text);
    out.writeText("<textId>");
    out.writeString(text);
    out.writeText("</textId>");
}

// "<textParams>", the text id, the integer parameter, "</textParams>".
void toolbarTextParams(XCHttpResponse& out, int id, int parameter) {
    out.writeText("<textParams>");
    toolbarTextId(out, id);
    toolbarInt(out, "<paramInteger>", parameter, "</paramInteger>");
    out.writeText("</textParams>");
}

// A configured day outside 1 to 7 counts as 1, so defaultLocalPeriod is not handed a day that does
// not exist.
int toolbarFirstDayOfWeek() {
    const int day = getRegionalSettings().firstDayOfWeek;
    return day < 1 || day > 7 ? 1 : day;
}

} // namespace

// Leaves "<button>" open: the caller adds its parameters or options and must write "</button>"
// itself. Without hooks, or when the image does not load, the image element is left out and the
// button is still complete.
void XCXmlCreatorGraph::writeButtonHead(XCHttpResponse& out, const char* type, bool enabled, int textId,
                                        const wchar_t* image) const {
    out.writeText("<button><type>");
    out.writeText(type);
    out.writeText(enabled ? "</type><enabled>T</enabled><text>" : "</type><enabled>F</enabled><text>");
    toolbarTextId(out, textId);
    out.writeText("</text><info>ALL</info>");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    if (hooks != nullptr && hooks->loadImageAsBase64(base64, XCWString(image))) {
        out.writeText("<image><image64>");
        out.writeString(base64);
        out.writeText("</image64></image>");
    }
}

// Closes a "<params>" that the caller must have opened. Anything else that belongs in the
// parameters has to be written before this call.
void XCXmlCreatorGraph::writeVariableParams(XCHttpResponse& out) const {
    for (const XCWString& name : variableNames) {
        out.writeText("<var>");
        writeGraphEscaped(out, name);
        out.writeText("</var>");
    }
    out.writeText("</params>");
}

// Opens "<params>" together with the begin date, and writeVariableParams closes it at the end. The
// dates go out as given, so the callers pass UTC.
void XCXmlCreatorGraph::writeWindowParams(XCHttpResponse& out, const XCDateTime& begin,
                                          const XCDateTime& end) const {
    toolbarDate(out, "<params><begin>", begin, "</begin>");
    toolbarDate(out, "<end>", end, "</end>");
    toolbarInt(out, "<period>", m_parameters.period.getTotalSeconds(), "</period>");
    out.writeText("<groupBy>");
    out.writeString(m_parameters.groupBy);
    out.writeText("</groupBy>");
    writeVariableParams(out);
}

// Offers the window that ends where the shown one begins. The calendar groups step in local time
// and convert to UTC afterwards, so a month starts at local midnight and a day stays a calendar
// day across a clock change. With MONTH, a begin in January 2024 gives 1 December 2023; with
// 3MONTH, April steps to January, and January to October of the year before.
int XCXmlCreatorGraph::writeBackButton(XCHttpResponse& out) {
    const GraphParameters& p = m_parameters;
    const XCDateTime local = XCDateTime::utcToLocal(p.requestBegin);
    const int y = local.getYear(), m = local.getMonth();
    XCDateTime t;
    if (p.groupBy.equals("MONTH"))
        t = XCDateTime::localToUtc(m == 1 ? toolbarFirstOfMonth(y - 1, 12) : toolbarFirstOfMonth(y, m - 1));
    else if (p.groupBy.equals("3MONTH"))
        t = XCDateTime::localToUtc(m >= 4 ? toolbarFirstOfMonth(y, m - 3) : toolbarFirstOfMonth(y - 1, 10));
    else if (p.groupBy.equals("YEAR"))
        t = XCDateTime::localToUtc(toolbarFirstOfMonth(y - 1, 1));
    else if (p.groupBy.equals("WEEK"))
        t = XCDateTime::localToUtc(local - XCTimeSpan(7, 0, 0, 0, 0, 0));
    else if (p.groupBy.equals("DAY"))
        t = XCDateTime::localToUtc(local - XCTimeSpan(1, 0, 0, 0, 0, 0));
    else {
        // Without a known group the window moves back by its own length: 10:00 to 12:00 becomes
        // 08:00 to 10:00.
        t = p.requestBegin - (p.requestEnd - p.requestBegin);
        // Below the lowest date-time the subtraction comes out later.
        if (t > toolbarNowUtc())
            t = XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0);
    }
    // Nothing up to the start of 2000 is offered. The 1999 date set above falls under this limit,
    // so a subtraction that went wrong ends in a disabled button.
    const bool enabled = t.isValid() && t > XCDateTime(2000, 1, 1, 0, 0, 0, 0, 0);
    writeButtonHead(out, "BSTD", enabled, 234, L"SYSTEM-tool_back.png");
    // A disabled button carries no parameters, so there is no window to request from it.
    if (enabled)
        writeWindowParams(out, t, p.requestBegin);
    out.writeText("</button>");
    return 1;
}

// Mirrors writeBackButton from the other side: the new window begins at the shown end, and t is
// the new end. With MONTH, a shown end of 1 December gives 1 January of the next year; with
// 3MONTH, an end in October does so too, since 10 + 3 is past 12.
int XCXmlCreatorGraph::writeNextButton(XCHttpResponse& out) {
    const GraphParameters& p = m_parameters;
    const XCDateTime local = XCDateTime::utcToLocal(p.requestEnd);
    const int y = local.getYear(), m = local.getMonth();
    XCDateTime t;
    if (p.groupBy.equals("MONTH"))
        t = XCDateTime::localToUtc(m + 1 > 12 ? toolbarFirstOfMonth(y + 1, 1)
                                              : toolbarFirstOfMonth(y, m + 1));
    else if (p.groupBy.equals("3MONTH"))
        t = XCDateTime::localToUtc(m + 3 > 12 ? toolbarFirstOfMonth(y + 1, 1)
                                              : toolbarFirstOfMonth(y, m + 3));
    else if (p.groupBy.equals("YEAR"))
        t = XCDateTime::localToUtc(toolbarFirstOfMonth(y + 1, 1));
    else if (p.groupBy.equals("WEEK"))
        t = XCDateTime::localToUtc(local + XCTimeSpan(7, 0, 0, 0, 0, 0));
    else if (p.groupBy.equals("DAY"))
        t = XCDateTime::localToUtc(local + XCTimeSpan(1, 0, 0, 0, 0, 0));
    else
        t = p.requestEnd + (p.requestEnd - p.requestBegin);
    // The test is on the shown end and not on t, so the next window may reach into the future as
    // long as it begins in the past. Once the shown window reaches the present, the button is
    // disabled.
    const bool enabled = p.requestEnd.isValid() && p.requestEnd < toolbarNowUtc();
    writeButtonHead(out, "BSTD", enabled, 235, L"SYSTEM-tool_next.png");
    if (enabled)
        writeWindowParams(out, p.requestEnd, t);
    out.writeText("</button>");
    return 1;
}

// Enabled whatever the window is, and carries the shown window unchanged.
int XCXmlCreatorGraph::writeGotoButton(XCHttpResponse& out) {
    const GraphParameters& p = m_parameters;
    writeButtonHead(out, "BGOTO", true, 413, L"SYSTEM-tool_goto.png");
    writeWindowParams(out, p.requestBegin, p.requestEnd);
    out.writeText("</button>");
    return 1;
}

// The button itself carries the period and the variables, and each option adds only its own begin,
// end and group. The options are worked out from the local begin, so choosing another group stays
// around the time being shown.
int XCXmlCreatorGraph::writeGroupByButton(XCHttpResponse& out, const XCDateTime& localBegin) {
    static const struct {
        const char* name;
        int textId;
        // Nominal lengths, used only to compare with the period: a month counts 31 days, three
        // months 90 and a year 365. The real window comes from defaultLocalPeriod.
        int seconds;
    } kOptions[] = {{"DAY", 754, 86400},
                    {"WEEK", 755, 604800},
                    {"MONTH", 756, 2678400},
                    {"3MONTH", 842, 7776000},
                    {"YEAR", 432, 31536000}};
    const int period = m_parameters.period.getTotalSeconds();
    writeButtonHead(out, "BSTD", true, 233, L"SYSTEM-tool_groupby.png");
    toolbarInt(out, "<params><period>", period, "</period>");
    writeVariableParams(out);
    for (const auto& option : kOptions) {
        // A group no longer than the period would hold one point at most, so it is dropped. With a
        // period of 86400 the DAY row goes and WEEK to YEAR stay; a period of 0 or a negative code
        // keeps all five.
        if (option.seconds <= period)
            continue;
        XCDateTime b, e;
        // Fills b and e in local time, which is why both are converted to UTC before they are
        // written.
        XCProcessHttpRequestGetLogger::defaultLocalPeriod(XCString(option.name), localBegin,
                                                          toolbarFirstDayOfWeek(), b, e);
        out.writeText("<option><type>RADIO</type><checked>");
        out.writeText(m_parameters.groupBy.equals(option.name) ? "T" : "F");
        out.writeText("</checked><text>");
        toolbarTextId(out, option.textId);
        toolbarDate(out, "</text><params><begin>", XCDateTime::localToUtc(b), "</begin>");
        toolbarDate(out, "<end>", XCDateTime::localToUtc(e), "</end>");
        out.writeText("<groupBy>");
        out.writeText(option.name);
        out.writeText("</groupBy></params></option>");
    }
    out.writeText("</button>");
    return 1;
}

// Writes nothing at all, not even a disabled button, when no variable is aggregated; the return
// value is 1 in that case too.
int XCXmlCreatorGraph::writePeriodButton(XCHttpResponse& out) {
    // Variables whose samples are not aggregated have no period to choose.
    bool aggregated = false;
    // One aggregated variable is enough, so the search stops at the first. A name that does not
    // bind, or whose information cannot be read, counts as not aggregated.
    for (const XCWString& name : variableNames) {
        XCDriverVariable variable;
        variable.setReference(name);
        VariableInfo info;
        if (variable.bind() && variable.getInfo(info) && info.aggregation != kToolbarSamples &&
            info.aggregation != kToolbarDiscrete) {
            aggregated = true;
            break;
        }
    }
    if (!aggregated)
        return 1;
    const GraphParameters& p = m_parameters;
    const int period = p.period.getTotalSeconds();
    // A period of 0 stands for the store period, so the FILE row gets the check mark. With a store
    // period of 300 and a period of 0, current is 300 and matches that row. While the store period
    // is unknown current stays 0 and no row is checked.
    const int current = period == 0 && minStorePeriod != kToolbarUnknownStorePeriod ? minStorePeriod : period;
    const int window = (p.requestEnd - p.requestBegin).getTotalSeconds();
    writeButtonHead(out, "BSTD", true, 232, L"SYSTEM-tool_period.png");
    toolbarDate(out, "<params><begin>", p.requestBegin, "</begin>");
    toolbarDate(out, "<end>", p.requestEnd, "</end>");
    out.writeText("<groupBy>");
    out.writeString(p.groupBy);
    out.writeText("</groupBy>");
    writeVariableParams(out);

    // Seconds, text id, text parameter (-1: none); the FILE row is the
    // second and takes the smallest store period.
    static const struct {
        int seconds;
        int textId;
        int parameter;
    } kOptions[] = {{-1, 753, -1},   {0, 757, -1},     {60, 35646, 1},     {300, 757, 5},
                    {600, 757, 10},  {900, 757, 15},   {1200, 757, 20},    {1800, 757, 30},
                    {3600, 762, -1}, {86400, 763, 24}, {2678400, 764, -1}, {-2, 36260, -1}};
    // The rows with -1 and -2 meet neither condition below, so they are offered for any window and
    // their codes go out unchanged as the period.
    for (const auto& option : kOptions) {
        int seconds = option.seconds;
        if (seconds == 0) {
            if (minStorePeriod == 0 || minStorePeriod == kToolbarUnknownStorePeriod)
                continue;
            seconds = minStorePeriod;
        } else if (seconds > 0) {
            // Day and month rows need an hour more than their length, which allows for the clock
            // change: a local day of 25 hours is 90000 seconds, not more than 86400 + 3600, so it
            // is not offered a one-day period.
            const int longer = seconds >= 86400 ? seconds + 3600 : seconds;
            // A fixed row must be coarser than the stored records and shorter than the window.
            // With a store period of 300 and a window of 86400 seconds, the rows from 600 to 3600
            // remain. The 300 row drops out, as the FILE row already stands for it. An unknown or
            // zero store period removes every fixed row.
            if (!(minStorePeriod > 0 && minStorePeriod < seconds && window > longer))
                continue;
        }
        out.writeText("<option><type>RADIO</type><checked>");
        out.writeText(seconds == current ? "T" : "F");
        out.writeText("</checked><text>");
        // Tests option.seconds and not seconds, which by now holds the store period for the FILE
        // row. From 60 seconds on the text counts whole minutes, 900 giving 15, while the period
        // sent stays in seconds.
        if (option.seconds == 0) {
            if (minStorePeriod > 59)
                toolbarTextParams(out, minutesTextId(minStorePeriod / 60), minStorePeriod / 60);
            else
                toolbarTextParams(out, 35580, minStorePeriod);
        } else if (option.parameter >= 0) {
            toolbarTextParams(out, option.textId, option.parameter);
        } else {
            toolbarTextId(out, option.textId);
        }
        toolbarInt(out, "</text><params><period>", seconds, "</period></params></option>");
    }
    out.writeText("</button>");
    return 1;
}

// The validity of the target decides both the enabled flag and whether parameters follow, so
// callers signal "no such record" with an invalid date.
void XCXmlCreatorGraph::writeRecordStepButton(XCHttpResponse& out, const XCDateTime& target, int textId,
                                              const wchar_t* image) const {
    writeButtonHead(out, "BSTD", target.isValid(), textId, image);
    if (target.isValid()) {
        toolbarDate(out, "<params><begin>", target, "</begin>");
        toolbarDate(out, "<end>", m_parameters.begin, "</end>");
        writeVariableParams(out);
    }
    out.writeText("</button>");
}

// When no previous record was found, the local variant still offers a way back if the shown time
// lies beyond the data: the target becomes a moment just past the latest data. Otherwise the
// invalid target disables the button.
int XCXmlCreatorGraph::writeRecordBackButton(XCHttpResponse& out, const XCDateTime& previous) {
    XCDateTime target = previous;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (!target.isValid() && hooks != nullptr && hooks->isLocalVariant()) {
        const XCDateTime latest = findLatestDataTime();
        if (latest.isValid() && m_parameters.begin > latest)
            target = latest + XCTimeSpan(0, 0, 0, 1, 0, 0);
    }
    writeRecordStepButton(out, target, 234, L"SYSTEM-tool_back.png");
    return 1;
}

// The counterpart for a shown time before the data: with no next record found, the local variant
// jumps to the earliest data time, taken without an offset.
int XCXmlCreatorGraph::writeRecordNextButton(XCHttpResponse& out, const XCDateTime& next) {
    XCDateTime target = next;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (!target.isValid() && hooks != nullptr && hooks->isLocalVariant()) {
        const XCDateTime earliest = findEarliestDataTime();
        if (earliest.isValid() && m_parameters.begin < earliest)
            target = earliest;
    }
    writeRecordStepButton(out, target, 235, L"SYSTEM-tool_next.png");
    return 1;
}

// Carries a begin and no end, because these graphs show a single record and not a window.
int XCXmlCreatorGraph::writeRecordGotoButton(XCHttpResponse& out, const XCDateTime& shown) {
    writeButtonHead(out, "BGOTO", true, 413, L"SYSTEM-tool_goto.png");
    toolbarDate(out, "<params><begin>", shown, "</begin>");
    writeVariableParams(out);
    out.writeText("</button>");
    return 1;
}

// Looks the times up through the names of the accepted series in m_subsets, not through
// variableNames. The result is true even when nothing was found, so callers must check the
// validity of the three dates.
bool XCXmlCreatorGraph::findRecordTimes(const XCDateTime& target, XCDateTime& nearest, XCDateTime& previous,
                                        XCDateTime& next) const {
    std::vector<XCWString> references;
    for (const XCXmlGraphSubset* subset : m_subsets)
        references.push_back(subset->getVariableName());
    findRecordTimesAround(references, target, (m_parameters.infoFlags & kGraphInfoToolbar) != 0, nearest,
                          previous, next);
    return true;
}
