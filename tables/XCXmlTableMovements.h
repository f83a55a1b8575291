#pragma once

#include "tables/XCXmlTablePayload.h"

// Counts of movements per name: one row per entry with the name and the
// count.
class XCXmlTableMovements : public XCXmlTablePayload {
public:
    int getTableType() const override { return 27; }

protected:
    int payloadKind() const override { return 17; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
};
