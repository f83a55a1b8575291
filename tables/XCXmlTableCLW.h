#pragma once

#include "tables/XCXmlTablePayload.h"

// The billing closings that energy meters log: one row per closing record
// (a contract and a tariff of a logged value), filtered by the contract and
// the tariff the request chose ("ALL" for every one).
class XCXmlTableCLW : public XCXmlTablePayload {
public:
    XCXmlTableCLW();

    int getTableType() const override { return 11; }
    void setFilters(const XCString& contract, const XCString& tariff, const XCString& tag) override;

    // Whether a closing of the contract and tariff (0 the total) passes
    // the filters: "ALL" or an unknown text passes every one.
    bool passes(int32_t contract, int32_t tariff) const;

protected:
    int payloadKind() const override { return 7; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    bool keepsEntry(const XCValueComplex& payload, size_t entry) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
    bool headerUnit(XCString& unit) const override;
    bool titleNamesDevices() const override { return true; }
    void writeFilterButtons(XCHttpResponse& response) override;

private:
    XCString m_contractFilter;
    XCString m_tariffFilter;
};
