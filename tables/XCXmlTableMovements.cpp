/*
 * Supplies the movement-count kind of the payload table: two headers, and a row of name and count
 * for each entry. The inherited writeRows finds the payloads and opens and closes each row,
 * calling entryCount first and then writeEntry with an index below that count.
 */
#include "tables/XCXmlTableMovements.h"

#include <cstdio>

#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexMovements.h"

const XCXmlTablePayload::Header* XCXmlTableMovements::headers(size_t& count) const {
    static const Header kMovementsHeaders[] = {
        {"NAME", "<size>30</size>", 356, nullptr, false},
        {"MOVEMENTS", "<size>30</size>", 33982, nullptr, true},
    };
    count = sizeof kMovementsHeaders / sizeof kMovementsHeaders[0];
    return kMovementsHeaders;
}

size_t XCXmlTableMovements::entryCount(const XCValueComplex& payload) const {
    // The cast relies on writeRows having compared the payload's kind with payloadKind() first.
    return static_cast<const XCValueComplexMovements&>(payload).entries.size();
}

void XCXmlTableMovements::writeEntry(XCHttpResponse& response, const XCDateTime&, int,
                                     const XCValueComplex& payload, size_t entry) {
    const XCValueComplexMovements::Entry& item =
        static_cast<const XCValueComplexMovements&>(payload).entries[entry];
    response.writeText("<id>");
    writeEscapedWide(response, item.name);
    response.writeText("</id><size>-5</size><column><id>NAME</id><text><textStr>");
    writeEscapedWide(response, item.name);
    response.writeText("</textStr></text></column><column><id>MOVEMENTS</id><text><textStr>");
    char count[24];
    // An int takes at most 11 characters, so 24 are ample.
    std::snprintf(count, sizeof count, "%d", static_cast<int>(item.count));
    response.writeText(count);
    response.writeText("</textStr></text>");
    // Sorting goes by the number and not by the text, so 9 comes before 10.
    writeOrderWeight(response, static_cast<double>(item.count), true);
    response.writeText("</column>");
}
