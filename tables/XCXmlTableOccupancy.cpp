/*
 * Supplies the busy-time kind of the payload table, with name, time and percentage for each entry.
 * The inherited frame picks the payloads and calls writeEntry per entry, which measures the busy
 * time against the table's own period, so both period ends must be settled before rows are
 * written.
 */
#include "tables/XCXmlTableOccupancy.h"

#include <cstdio>

#include "foundation/time/DateTimeTexts.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexOccupancy.h"

const XCXmlTablePayload::Header* XCXmlTableOccupancy::headers(size_t& count) const {
    static const Header kOccupancyHeaders[] = {
        {"NAME", "<size>30</size>", 356, nullptr, false},
        {"TIME", "<size>30</size>", 666, nullptr, true},
        {"OCCUPANCY", "<size>14</size>", 33981, " (%)", false},
    };
    count = sizeof kOccupancyHeaders / sizeof kOccupancyHeaders[0];
    return kOccupancyHeaders;
}

size_t XCXmlTableOccupancy::entryCount(const XCValueComplex& payload) const {
    return static_cast<const XCValueComplexOccupancy&>(payload).entries.size();
}

void XCXmlTableOccupancy::writeEntry(XCHttpResponse& response, const XCDateTime&, int,
                                     const XCValueComplex& payload, size_t entry) {
    const XCValueComplexOccupancy::Entry& item =
        static_cast<const XCValueComplexOccupancy&>(payload).entries[entry];
    const double length = static_cast<double>((m_lastRangeEnd - m_firstRangeBegin).getTotalSeconds());
    // Caps the time at the period: in a day of 86400 seconds, 90000 becomes 86400 and shows as 100
    // percent.
    const double busy = item.busyTime > length ? length : item.busyTime;
    response.writeText("<id>");
    writeEscapedWide(response, item.name);
    response.writeText("</id><size>-5</size><column><id>NAME</id><text><textStr>");
    writeEscapedWide(response, item.name);
    response.writeText("</textStr></text></column><column><id>TIME</id><text><textStr>");
    // A negative time has no duration text (and is never cast out of range).
    XCString duration;
    if (busy >= 0.0)
        formatDurationHms(static_cast<int64_t>(busy), duration);
    response.writeString(duration);
    response.writeText("</textStr></text>");
    writeOrderWeight(response, busy, true);
    response.writeText("</column><column><id>OCCUPANCY</id>");
    // A period of no length has no share to show.
    if (length > 0.0) {
        // "%f" of a share near the double's limit takes some 320 characters.
        char share[400];
        // For 21600 busy seconds in a day this gives 25.000000; the wish for two decimals travels
        // beside it in the decimals element.
        std::snprintf(share, sizeof share, "%f", busy * 100.0 / length);
        response.writeText("<text><textValue><value>");
        response.writeText(share);
        response.writeText("</value><decimals>2</decimals><rightPadding>0</rightPadding></textValue></text>");
    }
    // The period is the same for all rows, so ordering by busy seconds equals ordering by share,
    // and a row without a share still has a weight.
    writeOrderWeight(response, busy, true);
    response.writeText("</column>");
}
