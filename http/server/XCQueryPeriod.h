#pragma once

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XmlDocument;

// The period parameters of a query, read and checked in one place for every
// request that takes them:
//   - "begin" and "end": dates DDMMYYYY[hh[mm[ss[mmm]]]] in digits;
//   - "period": a number of seconds, or a code: -1 or "AUTO" (chosen by the
//     span), 0 or "FILE" (as stored), -2 or "ALL" (one value for the whole
//     span);
//   - "groupBy": DAY, WEEK, MONTH, 3MONTH or YEAR, and the two words the
//     tables' and graphs' own buttons hand back to the client: USER (the
//     period of the go-to button) and AUTO.
// Where a name is repeated, every value is checked and the last one is
// taken.
//
// read refuses, with one line of plain text naming the parameter, what
// makes no sense: a date that is not of the form, a begin later than its
// end, a period that is not a number of seconds or a code, a groupBy
// outside the words above (the refusal names every one), and a missing
// begin or end when the request needs both (or, DatesPaired, when the
// other is given). A request answers such a refusal 400.
class XCQueryPeriod {
public:
    enum Flags {
        // Both begin and end must be given.
        DatesNeeded = 1,
        // An end equal to its begin stands for the whole day from the begin.
        EqualDatesMeanOneDay = 2,
        // An end given without its time of day is the last second of its day.
        EndAtDayEnd = 4,
        // The end may precede the begin: the tables that step from record to
        // record (harmonics, waveforms) hand back the next record's time as
        // the begin and the shown window's begin as the end.
        EndMayPrecedeBegin = 8,
        // Both dates or neither: one given without the other is missing.
        DatesPaired = 16,
    };
    // The codes of "period".
    enum PeriodCode { PeriodAll = -2, PeriodAuto = -1, PeriodFile = 0 };

    XCQueryPeriod();

    // Reads the parameters of the query document (root "uriParams"); false
    // with the reason when one of them makes no sense.
    bool read(const XmlDocument& params, int flags, XCString& reason);

    // False, with the reason, for the first "begin" or "end" that is given
    // but is not a date of the query form; a refusal that holds for every
    // request whatever else it reads.
    static bool checkDateTexts(const XmlDocument& params, XCString& reason);
    // The code of a "period" text (a decimal number from -2 to 2147483647,
    // "AUTO", "FILE" or "ALL"); false for any other text.
    static bool readPeriodCode(const XCString& text, int& code);

    // The dates given (invalid when not given).
    const XCDateTime& getBegin() const { return m_begin; }
    const XCDateTime& getEnd() const { return m_end; }
    // The period code; PeriodAuto when none was given.
    int getPeriodCode() const { return m_periodCode; }
    // The groupBy word; "WEEK" when none was given.
    const XCString& getGroupBy() const { return m_groupBy; }
    // With EndMayPrecedeBegin: the refusal of an end before its begin, for
    // the caller to give where the order matters; empty otherwise.
    const XCString& getOrderRefusal() const { return m_orderRefusal; }

private:
    XCDateTime m_begin;
    XCDateTime m_end;
    int m_periodCode;
    XCString m_groupBy;
    XCString m_orderRefusal;
};
