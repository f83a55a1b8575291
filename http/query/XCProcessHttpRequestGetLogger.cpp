/*
 * Turns queries for logged data into a graph or a table document. Both answers check the system
 * right, let readRequest gather the parameters and settle the period, and pass the variables the
 * user may see to a creator, which prepares and then writes the document. Variables refer to their
 * periods by index into one list of distinct pairs, so that list and the indexes must stay in step
 * from readRequest to the creator. The table answer also selects a charging user, and that
 * selection and the drivers behind it must last until the table is written. Refusals are answered
 * before the creator starts writing.
 */
#include "http/query/XCProcessHttpRequestGetLogger.h"

#include <cstdlib>
#include <cstring>

#include "drivers/framework/XCChargeUserSelection.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlNode.h"
#include "graphs/XCXmlCreatorGraph.h"
#include "http/server/XCJsonFormResponse.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "events/system/SystemEventHttpSystemEventsDenied.h"
#include "events/system/SystemEventHttpSystemEventsGranted.h"
#include "tables/XCXmlCreatorTable.h"
#include "tables/XCXmlTable.h"
#include "model/variables/shiftPeriodBack.h"

namespace {

bool loggerEndsWith(const XCWString& text, const wchar_t* suffix) {
    const int32_t length = text.length();
    const int32_t tail = static_cast<int32_t>(std::wcslen(suffix));
    // The length is compared first, because with a text shorter than the suffix the pointer would
    // start before the text.
    return length >= tail && std::wcscmp(text.data() + (length - tail), suffix) == 0;
}

// Gives midnight of the day. The month is not checked here, so the callers carry a step past
// December into the year themselves.
XCDateTime loggerDate(int year, int month, int day) {
    XCDateTime t;
    t.set(year, month, day, 0, 0, 0, 0, 0);
    return t;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetLogger::create() {
    return new XCProcessHttpRequestGetLogger();
}

int XCProcessHttpRequestGetLogger::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "graph.xml"))
        return answerGraph();
    // Both forms share one path up to the writing, where writeTable chooses between them by
    // isJsonMode.
    if (matchesRequest(path, "table.xml") || matchesRequest(path, "table.json"))
        return answerTable();
    return XCProcessHttpRequest::process();
}

XCWString XCProcessHttpRequestGetLogger::normalizeVariableReference(const XCWString& reference) {
    XCWString scope, selection, marker, count, device, variable;
    splitGoBackVariableName(reference, scope, selection, marker, count, device, variable);
    if (scope.isEmpty() || loggerEndsWith(scope, L".xdct"))
        return reference;
    XCWString out = scope;
    out += L".xdct@";
    out += selection;
    out += L":";
    // The go-back part is put back only when there is a count: with a marker m and the count 2,
    // "m@2:" comes between the selection and the device.
    if (!count.isEmpty()) {
        out += marker;
        out += L"@";
        out += count;
        out += L":";
    }
    out += device;
    out += L".";
    out += variable;
    return out;
}

// Both bounds are local midnights, the end being the first one after the period. A groupBy that
// matches none of the names, "WEEK" among them, gets the week of the last branch.
void XCProcessHttpRequestGetLogger::defaultLocalPeriod(const XCString& groupBy, const XCDateTime& nowLocal,
                                                       int firstDayOfWeek, XCDateTime& begin,
                                                       XCDateTime& end) {
    const int year = nowLocal.getYear();
    const int month = nowLocal.getMonth();
    const XCDateTime today = loggerDate(year, month, nowLocal.getDay());
    if (groupBy.equals("DAY")) {
        begin = today;
        end = begin + XCTimeSpan(1, 0, 0, 0, 0, 0);
    } else if (groupBy.equals("MONTH")) {
        begin = loggerDate(year, month, 1);
        end = month == 12 ? loggerDate(year + 1, 1, 1) : loggerDate(year, month + 1, 1);
    } else if (groupBy.equals("3MONTH")) {
        // The integer division finds the quarter's first month: November gives (11 - 1) / 3 * 3 +
        // 1 = 10. The end month would then be 13, so it becomes January of the next year; May
        // gives 4 and ends on 1 July.
        const int first = (month - 1) / 3 * 3 + 1;
        begin = loggerDate(year, first, 1);
        end = first + 3 > 12 ? loggerDate(year + 1, first + 3 - 12, 1) : loggerDate(year, first + 3, 1);
    } else if (groupBy.equals("YEAR")) {
        begin = loggerDate(year, 1, 1);
        end = loggerDate(year + 1, 1, 1);
    } else {
        // Days since the week began. With Monday (2) as first day, a Wednesday gives 4 - 2 = 2,
        // while a Sunday gives 1 - 2 = -1, which the added 7 turns into 6.
        int back = nowLocal.getDayOfWeek() - firstDayOfWeek;
        if (back < 0)
            back += 7;
        begin = today - XCTimeSpan(back, 0, 0, 0, 0, 0);
        end = begin + XCTimeSpan(7, 0, 0, 0, 0, 0);
    }
}

void XCProcessHttpRequestGetLogger::defaultPeriod(const XCString& groupBy, XCDateTime& begin,
                                                  XCDateTime& end) {
    XCDateTime now;
    now.setToNowLocal();
    int firstDay = getRegionalSettings().firstDayOfWeek;
    // defaultLocalPeriod adds 7 at most once, which is enough only for a first day from 1 to 7. A
    // setting outside that range counts as Sunday.
    if (firstDay < 1 || firstDay > 7)
        firstDay = 1;
    XCDateTime localBegin, localEnd;
    // The calendar steps are made in local time and only the finished bounds are converted; with
    // the time converted first, days would be cut at midnight UTC.
    defaultLocalPeriod(groupBy, now, firstDay, localBegin, localEnd);
    begin = XCDateTime::localToUtc(localBegin);
    end = XCDateTime::localToUtc(localEnd);
}

// Needs the final period and the normalised variables. It leaves one index per variable and keeps
// the begin and end lists equally long. For three variables of which only the second goes back,
// and so has another period, the indexes are 0, 1, 0 and two pairs are stored. The lists are
// cleared first, so a second call starts afresh.
void XCProcessHttpRequestGetLogger::assignVariablePeriods(Request& request) {
    request.periodIndexes.clear();
    request.periodBegins.clear();
    request.periodEnds.clear();
    for (const XCWString& reference : request.variables) {
        XCWString scope, selection, marker, count, device, variable;
        splitGoBackVariableName(reference, scope, selection, marker, count, device, variable);
        // A reference without a go-back count keeps these bounds, the request's own.
        XCDateTime begin = request.begin, end = request.end;
        if (!count.isEmpty()) {
            XCString narrow;
            wideToUtf8(narrow, count);
            shiftPeriodBack(request.begin, request.end, std::atoi(narrow.data()), begin, end);
        }
        int index = -1;
        for (size_t i = 0; i < request.periodBegins.size(); ++i) {
            if (request.periodBegins[i] == begin && request.periodEnds[i] == end) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0) {
            index = static_cast<int>(request.periodBegins.size());
            request.periodBegins.push_back(begin);
            request.periodEnds.push_back(end);
        }
        request.periodIndexes.push_back(index);
    }
}

bool XCProcessHttpRequestGetLogger::readRequest(bool table, Request& out, int& result) {
    XCQueryPeriod period;
    // For a table an end before its begin is let through, with the refusal kept as text: whether
    // it applies depends on the kind of table, which writeTable learns only later. For a graph a
    // false result means the answer is already written.
    if (!readPeriod(period, table ? XCQueryPeriod::EndMayPrecedeBegin : 0, result))
        return false;
    out.orderRefusal = period.getOrderRefusal();
    out.begin = period.getBegin();
    out.end = period.getEnd();
    out.periodSeconds = period.getPeriodCode();
    out.groupBy = period.getGroupBy();
    // The root is made even when no extra parameter follows, since the table creator is handed it
    // in any case.
    XmlNode* paramsRoot = out.params.createRoot(L"params");
    int info = 0;
    const XmlNode* query = getUriParams().getRoot();
    if (query != nullptr) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            const XCWString& text = (*it)->getText();
            XCString narrow;
            wideToUtf8(narrow, text);
            if (name.equals(L"var")) {
                if (!text.isEmpty())
                    out.variables.push_back(normalizeVariableReference(text));
            } else if (name.equals(L"begin") || name.equals(L"end") || name.equals(L"period") ||
                       name.equals(L"groupBy")) {
                // readPeriod has dealt with these four. Without this branch a table request would
                // collect them as extra parameters too.
                continue;
            } else if (name.equals(L"info")) {
                // The parts asked for are bits that add up over repeated parameters: "VALUES" and
                // "TOOLBAR" give 1 + 4 = 5. A word not listed here adds nothing, and if no listed
                // word was given the 0 becomes 7, everything, after the loop.
                if (narrow.equals("TOOLBAR"))
                    info |= 4;
                else if (narrow.equals("VALUES"))
                    info |= 1;
                else if (narrow.equals(table ? "TABLEINFO" : "GRAPHINFO"))
                    info |= 2;
                else if (narrow.equals("ALL"))
                    info |= 7;
            } else if (table && name.equals(L"contract")) {
                out.contract = narrow;
            } else if (table && name.equals(L"tariff")) {
                out.tariff = narrow;
            } else if (table && name.equals(L"tag")) {
                out.tag = narrow;
            } else if (table && !name.isEmpty()) {
                // Any other name is kept for the table as it came, repeats included;
                // selectChargeUser later looks among these for references to users drivers. A
                // graph request ignores such names.
                XmlNode* param = paramsRoot->addChild(L"param");
                param->addChild(L"name")->setText(name);
                param->addChild(L"value")->setText(text);
            }
        }
    }
    out.info = info == 0 ? 7 : info;
    // A table settles a period without dates by its kind's own rule; a
    // begin given alone stays (the tables of one instant show the record
    // nearest it). The graph takes the span of its groupBy around now.
    if (!out.begin.isValidCalendarTime() || !out.end.isValidCalendarTime()) {
        if (table) {
            // The begin survives only if it is a calendar time and the end holds no value at all.
            // An end that is set but is no calendar time clears both.
            if (!out.begin.isValidCalendarTime() || out.end.isValid())
                out.begin = XCDateTime();
            out.end = XCDateTime();
        } else {
            defaultPeriod(out.groupBy, out.begin, out.end);
        }
    }
    // Comes last, because the shifted periods are worked out from the period settled just above.
    assignVariablePeriods(out);
    return true;
}

int XCProcessHttpRequestGetLogger::answerNotAvailable(const char* what) {
    XCString text("The ");
    text += what;
    text += " is not available in this build.\n";
    // The header carries the content type and the length, so the type must be set and the text
    // complete before it is written.
    getResponse()->setContentType("text/plain");
    getResponse()->writeHeader(501, XCHttpResponse::FlagContentLength, static_cast<int>(text.length()));
    getResponse()->writeString(text);
    return getResponse()->finish();
}

bool XCProcessHttpRequestGetLogger::periodNotCopied(const Request& request) {
    XCDateTime until;
    until.setToNowUtc();
    // What lies ahead cannot have been copied yet, so an end of tomorrow is cut to the present. A
    // table without dates has an invalid end here, and the present stands for it.
    if (request.end.isValid() && request.end < until)
        until = request.end;
    for (size_t i = 0; i < request.variables.size(); ++i) {
        const std::unique_ptr<XCDriverVariable> seen = findSeenVariable(request.variables[i]);
        if (!seen || seen->getDriver() == nullptr)
            continue;
        XCWString scope, qualifier, goBack, count, device, variable, joined;
        splitGoBackVariableName(request.variables[i], scope, qualifier, goBack, count, device, variable);
        // The driver is asked by device and variable alone: "Disc1.xdct@Peak:M.AE" is looked up as
        // "M.AE".
        joinDotted(device, variable, joined);
        // The end of the variable's own period (a go-back one's lies
        // earlier), at most the present.
        XCDateTime end = until;
        if (i < request.periodIndexes.size()) {
            const size_t pair = static_cast<size_t>(request.periodIndexes[i]);
            if (pair < request.periodEnds.size() && request.periodEnds[pair].isValid() &&
                request.periodEnds[pair] < end)
                end = request.periodEnds[pair];
        }
        // One variable with records still to come is enough to mark the whole answer.
        if (seen->getDriver()->recordsNotCopiedBefore(joined, end))
            return true;
    }
    return false;
}

int XCProcessHttpRequestGetLogger::answerGraph() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    Request request;
    int result = 0;
    if (!readRequest(false, request, result))
        return result;
    GraphParameters parameters;
    // The period code travels as a number of seconds, including its special values -2, -1 and 0,
    // so this span is not always a real duration.
    parameters.period = XCTimeSpan(0, 0, 0, request.periodSeconds, 0, 0);
    parameters.infoFlags = request.info;
    parameters.groupBy = request.groupBy;
    parameters.windowBegins = request.periodBegins;
    parameters.windowEnds = request.periodEnds;
    parameters.requestBegin = request.begin;
    parameters.requestEnd = request.end;
    XCXmlCreatorGraph graph;
    graph.setParameters(parameters, false, nullptr, false);
    for (size_t i = 0; i < request.variables.size(); ++i) {
        // A variable of a device the user may not see is left out, as one
        // nobody knows is.
        if (!findSeenVariable(request.variables[i]))
            continue;
        GraphVariableRequest variable;
        variable.name = request.variables[i];
        // The index counts in the request's full list of periods, which was handed over whole. A
        // variable skipped above leaves its period there, so the indexes of the others stay right.
        variable.windowIndex = request.periodIndexes[i];
        graph.addVariable(variable);
    }
    graph.setNotCopied(periodNotCopied(request));
    XCString refusal;
    int status = 0;
    // Nothing has been written yet at this point, so the creator's own status and words can still
    // be the answer.
    if (!graph.prepare(refusal, status))
        return answerError(status, refusal);
    // The 404 is possible only while no header is out. If writing failed after that, the answer is
    // just brought to its end.
    if (!graph.writeXml(*getRequestHeader(), *getResponse()) && !getResponse()->hasHeader())
        return answerError(404, XCString("No variable of the request (var) has records a graph can show"));
    return finish();
}

void XCProcessHttpRequestGetLogger::selectChargeUser(const Request& request,
                                                     XCChargeUserSelectionScope& selection,
                                                     std::vector<HeldDevice>& held,
                                                     const XCGUserGroup** chosen) {
    const XmlNode* params = request.params.getRoot();
    if (params == nullptr)
        return;
    // The last parameter that names a visible device decides. If one selects a user and a later
    // one names a device of another sort, the selection is withdrawn and no user is chosen.
    for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
        XCWString name, value;
        (*it)->getChildText(name, L"name", L"");
        (*it)->getChildText(value, L"value", L"");
        XCWString scope, qualifier, device, variable;
        splitQualifiedVariableName(name, scope, qualifier, device, variable, false);
        if (device.isEmpty() || variable.isEmpty())
            continue;
        // A users driver the user may not see is passed over as an unknown
        // device is: whose charges are shown is its business, and its users
        // are chosen only by those who may see it.
        HeldDevice driver = findSeenDevice(device);
        if (!driver)
            continue;
        selection.select(nullptr);
        if (chosen != nullptr)
            *chosen = nullptr;
        const XCDriverVirtualGUSERS* users = dynamic_cast<const XCDriverVirtualGUSERS*>(driver.get());
        if (users == nullptr)
            continue;
        // The entry found next belongs to the driver, so the driver is put in held before the
        // entry is selected. The pointer users stays good after the move, since the device itself
        // lives on in held.
        held.push_back(std::move(driver));
        const XCGUsersEntry* entry = users->findEntry(value);
        selection.select(entry);
        if (chosen != nullptr)
            *chosen = entry;
    }
}

int XCProcessHttpRequestGetLogger::answerTable() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    Request request;
    int result = 0;
    if (!readRequest(true, request, result))
        return result;
    // The order of these declarations matters: locals are destroyed in reverse, so the selection
    // ends before the drivers that own its user are let go.
    std::vector<HeldDevice> held;
    XCChargeUserSelectionScope selection;
    const XCGUserGroup* user = nullptr;
    selectChargeUser(request, selection, held, &user);
    return writeTable(request, user);
}

int XCProcessHttpRequestGetLogger::writeTable(const Request& request, const XCGUserGroup* user) {
    XCXmlCreatorTable creator;
    creator.setChargeUser(user);
    bool systemEvents = false, systemEventsRefused = false;
    for (size_t i = 0; i < request.variables.size(); ++i) {
        XCWString scope, qualifier, goBack, count, device, variable;
        splitGoBackVariableName(request.variables[i], scope, qualifier, goBack, count, device, variable);
        // Worked out before the check of visibility, because a refused request for the system
        // events has to be noticed as well.
        const bool isSystemEvents = device.equals(L"R$SYS") && variable.equals(L"TEVE");
        // As in the graph: a hidden device's variable is an unknown one. The
        // system's own events are shown only to those who may see the
        // system device; a refusal of them is recorded, whatever the answer.
        if (!findSeenVariable(request.variables[i])) {
            systemEventsRefused = systemEventsRefused || isSystemEvents;
            continue;
        }
        // The events count as shown only if the creator took the variable; being visible is not
        // enough.
        if (creator.addVariable(request.variables[i], request.periodIndexes[i]) && isSystemEvents)
            systemEvents = true;
    }
    // Posted after the loop, so several refused references give one event, and before the first
    // return below, so that no later refusal can suppress it.
    if (systemEventsRefused)
        postSystemEvent(new SystemEventHttpSystemEventsDenied(), XCWString(L"R$SYS"));
    if (creator.getTable() == nullptr) {
        // A refused period is refused whatever the variables: only a table
        // of one instant takes an end before its begin.
        if (!request.orderRefusal.isEmpty())
            return answerError(400, request.orderRefusal);
        return answerError(404, XCString("No variable of the request (var) has records a table can show"));
    }
    if (!creator.isTableBuilt())
        return answerNotAvailable("table");
    // Only now is the kind of table known, so the refusal kept by readRequest can be applied or
    // dropped.
    if (!request.orderRefusal.isEmpty() && !creator.getTable()->showsOneInstant())
        return answerError(400, request.orderRefusal);
    if (systemEvents)
        postSystemEvent(new SystemEventHttpSystemEventsGranted(), XCWString(L"R$SYS"));
    creator.setPeriod(request.begin, request.end, request.periodBegins, request.periodEnds,
                      request.periodSeconds, request.info, request.groupBy, request.params.getRoot());
    creator.setFilters(request.contract, request.tariff, request.tag);
    creator.setNotCopied(periodNotCopied(request));
    XCString refusal;
    // Period, filters and the mark for missing records are set before this call. A refusal can
    // still be answered with a status, as no header is out yet.
    if (!creator.prepare(refusal))
        return answerError(413, refusal);
    if (!isJsonMode()) {
        if (!creator.writeXml(*getRequestHeader(), *getResponse()))
            getResponse()->writeHeader(404, 0);
        return finish();
    }
    // The JSON form: converted as the table is written.
    XCJsonFormResponse json(*this);
    // The creator does the same work as for XML but writes into the converter, so both forms come
    // from one builder.
    if (!creator.writeXml(*getRequestHeader(), json))
        getResponse()->writeHeader(404, 0);
    return finish();
}
