#pragma once

#include "tables/XCXmlTablePayload.h"

// Busy times per name: one row per entry with the name, the busy time
// (never more than the period) and its share of the period.
class XCXmlTableOccupancy : public XCXmlTablePayload {
public:
    int getTableType() const override { return 25; }

protected:
    int payloadKind() const override { return 16; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
};
