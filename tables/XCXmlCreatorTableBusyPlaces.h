#pragma once

#include <vector>

#include "foundation/time/XCDateTime.h"

class XCDriver;
class XCHttpRequestHeader;
class XCHttpResponse;

// The answer of the system service's "busyPlaces.xml": a table of the
// parking places still occupied, one row per parking sensor whose last
// movement interval ("TMOV") of the period has begun and not ended, with
// the sensor's name and the interval's begin. One builder serves one
// request.
class XCXmlCreatorTableBusyPlaces {
public:
    XCXmlCreatorTableBusyPlaces() = default;
    virtual ~XCXmlCreatorTableBusyPlaces() = default;

    // The period as local times; an invalid date makes it the current local
    // week. Returns 1.
    int setPeriod(const XCDateTime& begin, const XCDateTime& end);
    // Writes the whole answer, head included, over the sensors in their
    // order. Returns 1.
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
    void writeRows(const XCHttpRequestHeader& request, XCHttpResponse& response,
                   const std::vector<XCDriver*>& sensors);
    // The period of the document, in UTC.
    void resolvePeriod();

    XCDateTime m_begin;
    XCDateTime m_end;
    XCDateTime m_nowLocal;
};
