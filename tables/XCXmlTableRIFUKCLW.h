#pragma once

#include "tables/XCXmlTableCLW.h"

// The same closings as the RIFUK meters log them (payload kind 13), with
// tariff and total registers.
class XCXmlTableRIFUKCLW : public XCXmlTableCLW {
public:
    int getTableType() const override { return 24; }

protected:
    int payloadKind() const override { return 13; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    bool keepsEntry(const XCValueComplex& payload, size_t entry) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
    bool headerUnit(XCString& unit) const override;
};
