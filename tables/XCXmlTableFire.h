#pragma once

#include "tables/XCXmlTablePayload.h"

// The entries that fire panels record: one row per entry with its record
// date, description, address, point and zone texts.
class XCXmlTableFire : public XCXmlTablePayload {
public:
    int getTableType() const override { return 12; }

protected:
    int payloadKind() const override { return 15; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
};
