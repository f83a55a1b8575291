#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

#include "foundation/time/XCDateTime.h"

class XCDriver;
class XCHttpRequestHeader;
class XCHttpResponse;

// The answer of the system service's "busyPlaces.xml": a table of the
// parking places still occupied, one row per parking sensor whose last
// movement interval ("TMOV") of the period has begun and not ended, with
// the sensor's name and the interval's begin. One builder serves one
// request.
//
// Only each sensor's last record of the period matters, so its records are
// read back from the period's end a slice at a time (a day, then twice as
// long while the slices come empty, a day again after one that held more
// than an answer's budget), each slice within the budget of a set read
// whole for an answer (XCLoggerData::answerCellLimit): a day that holds
// more is refused 413 in words, before anything of the table is written.
class XCXmlCreatorTableBusyPlaces {
public:
    XCXmlCreatorTableBusyPlaces() = default;
    virtual ~XCXmlCreatorTableBusyPlaces() = default;

    // The period as local times; an invalid date makes it the current local
    // week. Returns 1.
    int setPeriod(const XCDateTime& begin, const XCDateTime& end);
    // Writes the whole answer, head included, over the sensors in their
    // order, or its refusal. Returns 1.
    int writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response,
                 const std::vector<XCDriver*>& sensors);

    // The clock of the default week: the wall clock unless a local time is
    // given here (tests).
    void setNowLocal(const XCDateTime& nowLocal) { m_nowLocal = nowLocal; }
    const XCDateTime& getBegin() const { return m_begin; }
    const XCDateTime& getEnd() const { return m_end; }

private:
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    // The begin of the open interval of the sensor's last record of the
    // period, invalid when there is none; false when a day of its records
    // passes the budget.
    bool lastOpenBegin(XCDriver& sensor, XCDateTime& begin) const;
    // The period of the document, in UTC.
    void resolvePeriod();

    XCDateTime m_begin;
    XCDateTime m_end;
    XCDateTime m_nowLocal;
};
