#pragma once

#include "tables/XCXmlTablePayload.h"

// The closing records of DUFUR energy meters: one row per closing and
// tariff (0 the total, 1 to 3) with the energy registers and the maximum
// demand, filtered by the tariff the request chose.
class XCXmlTableDUFURCLW : public XCXmlTablePayload {
public:
    XCXmlTableDUFURCLW();

    int getTableType() const override { return 30; }
    void setFilters(const XCString& contract, const XCString& tariff, const XCString& tag) override;

protected:
    int payloadKind() const override { return 19; }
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
