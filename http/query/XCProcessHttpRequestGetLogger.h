#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "http/server/XCProcessHttpRequest.h"

class XCChargeUserSelectionScope;
class XCDriver;
class XCGUserGroup;

// GET services/logger/: the graph and the table of the logged data of a
// client's choice of variables and period. The handler reads the query,
// works out the period and the shifted periods of go-back variables and
// normalises the references. The graph document is written by the graph
// builder, the table document by the table builder; a table of a kind
// that this build does not write yet is answered with 501.
class XCProcessHttpRequestGetLogger : public XCProcessHttpRequest {
public:
    // What a graph or table request asks for.
    struct Request {
        std::vector<XCWString> variables;     // normalised, in query order
        std::vector<int> periodIndexes;       // per variable, its period pair
        std::vector<XCDateTime> periodBegins; // distinct pairs, in order of first use
        std::vector<XCDateTime> periodEnds;
        XCDateTime begin, end;  // as given; a graph without dates: its default (UTC), a table: invalid
        int periodSeconds = -1; // -1 automatic, 0 as in the file, -2 one value for the span
        int info = 0;           // 7 when no info was given
        XCString groupBy = XCString("WEEK");
        XCString contract = XCString("ALL"), tariff = XCString("ALL"), tag = XCString("ALL");
        // Table only: the refusal of an end before its begin, which only a
        // table of one instant takes (empty when the order is right).
        XCString orderRefusal;
        // Table only: the other parameters as "param" (name, value) under
        // the root "params".
        XmlDocument params;
    };

    static XCProcessHttpRequest* create();

    int process() override;

    int answerGraph();
    int answerTable();

    // Reads the query of a graph (table false) or table request; false when
    // its period parameters make no sense (readPeriod): the 400 answer is
    // then written and result holds the request function's result.
    bool readRequest(bool table, Request& out, int& result);
    // The charging user a table request selects for its own records: for
    // each extra parameter naming a variable of an existing driver the
    // selection is withdrawn; for a users-by-charger driver it becomes that
    // driver's user whose GUID (upper-case text) is the parameter's value
    // (none when no user has it). A driver the user may not see is passed
    // over as an unknown one is.
    // The drivers of the chosen users are held (in held) until the caller
    // lets them go, after the records are read.
    // The user chosen last (or null) is given in chosen when asked for.
    void selectChargeUser(const Request& request, XCChargeUserSelectionScope& selection,
                          std::vector<HeldDevice>& held, const XCGUserGroup** chosen = nullptr);

    // "Disc1@Peak:M.AE" becomes "Disc1.xdct@Peak:M.AE"; references without
    // a scope, or whose scope already ends with ".xdct", stay as they are.
    static XCWString normalizeVariableReference(const XCWString& reference);
    // The period a request without valid dates covers: the local day, week
    // (from the regional first day of the week), month, calendar quarter or
    // year of the current local time by groupBy, converted to UTC.
    static void defaultPeriod(const XCString& groupBy, XCDateTime& begin, XCDateTime& end);
    // The same from a given local time and first day of the week (1 Sunday
    // ... 7), as local times.
    static void defaultLocalPeriod(const XCString& groupBy, const XCDateTime& nowLocal, int firstDayOfWeek,
                                   XCDateTime& begin, XCDateTime& end);
    // The period pairs of the variables: a go-back count moves the period
    // back by its calendar unit or length (shiftPeriodBack).
    static void assignVariablePeriods(Request& request);

private:
    int answerNotAvailable(const char* what);
    // Whether a variable the user sees may lack records of the period the
    // server does not hold yet (a remote server's copy that has not reached
    // its end, or the present where it ends later).
    bool periodNotCopied(const Request& request);
    // The table document of the read request for the chosen charging user.
    int writeTable(const Request& request, const XCGUserGroup* user);
};
