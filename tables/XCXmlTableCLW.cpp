#include "tables/XCXmlTableCLW.h"

#include <cstdio>

#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexCLW.h"

namespace {

// The filter's number: CONTRACTn or TARIFFn with n from 1 to last,
// TARIFFTOTAL 0 (total allowed), -1 for any other text (no filter).
int filterNumber(const XCString& filter, const char* prefix, int last, bool total) {
    if (total && filter.equals("TARIFFTOTAL"))
        return 0;
    char name[24];
    for (int n = 1; n <= last; ++n) {
        std::snprintf(name, sizeof name, "%s%d", prefix, n);
        if (filter.equals(name))
            return n;
    }
    return -1;
}

} // namespace

XCXmlTableCLW::XCXmlTableCLW() : m_contractFilter(""), m_tariffFilter("") {
    setFilters(XCString(""), XCString(""), XCString(""));
}

void XCXmlTableCLW::setFilters(const XCString& contract, const XCString& tariff, const XCString&) {
    m_contractFilter = contract;
    m_tariffFilter = tariff;
    XCString params = tableFilterElement("contract", m_contractFilter);
    params.append(tableFilterElement("tariff", m_tariffFilter));
    setFilterParams(params);
}

bool XCXmlTableCLW::passes(int32_t contract, int32_t tariff) const {
    const int wantedContract = filterNumber(m_contractFilter, "CONTRACT", 3, false);
    const int wantedTariff = filterNumber(m_tariffFilter, "TARIFF", 9, true);
    return (wantedContract < 0 || contract == wantedContract) && (wantedTariff < 0 || tariff == wantedTariff);
}

const XCXmlTablePayload::Header* XCXmlTableCLW::headers(size_t& count) const {
    static const Header kClwHeaders[] = {
        {"BEGIN_DATE", "<size>11</size>", 34311, nullptr, false},
        {"END_DATE", "<size>11</size>", 34320, nullptr, false},
        {"CONTRACT", "<size>5</size>", 34307, nullptr, false},
        {"TARIFF", "<size>5</size>", 34308, nullptr, false},
        {"AEINC", "<size>11</size>", 34321, nullptr, false},
        {"IEINC", "<size>11</size>", 34322, nullptr, false},
        {"CEINC", "<size>11</size>", 34323, nullptr, false},
        {"AEABS", "<size>11</size>", 34459, nullptr, false},
        {"IEABS", "<size>11</size>", 34460, nullptr, false},
        {"CEABS", "<size>11</size>", 34461, nullptr, false},
        {"MD", "<size>11</size>", 271, nullptr, false, true},
        {"MDDATE", "<size>11</size>", 34310, nullptr, false},
        {"EXC", "<size>13</size>", 34326, nullptr, false},
    };
    count = sizeof kClwHeaders / sizeof kClwHeaders[0];
    return kClwHeaders;
}

bool XCXmlTableCLW::headerUnit(XCString& unit) const {
    return firstDeviceVariableUnit(L"MDC1TOT", unit);
}

size_t XCXmlTableCLW::entryCount(const XCValueComplex& payload) const {
    return static_cast<const XCValueComplexCLW&>(payload).closings.size();
}

bool XCXmlTableCLW::keepsEntry(const XCValueComplex& payload, size_t entry) const {
    const XCValueComplexCLW::Closing& closing =
        static_cast<const XCValueComplexCLW&>(payload).closings[entry];
    return passes(closing.contract, closing.period);
}

void XCXmlTableCLW::writeEntry(XCHttpResponse& response, const XCDateTime& date, int,
                               const XCValueComplex& payload, size_t entry) {
    const XCValueComplexCLW::Closing& c = static_cast<const XCValueComplexCLW&>(payload).closings[entry];
    writeRowId(response, date, -1);
    writeDateColumn(response, "BEGIN_DATE", date, "");
    writeDateColumn(response, "END_DATE", c.periodEnd, "");
    writeIntegerColumn(response, "CONTRACT", c.contract, c.contract);
    writeIntegerColumn(response, "TARIFF", c.period, c.period);
    writeIntegerColumn(response, "AEINC", c.activeIncrement, c.activeIncrement);
    writeIntegerColumn(response, "IEINC", c.inductiveIncrement, c.inductiveIncrement);
    writeIntegerColumn(response, "CEINC", c.capacitiveIncrement, c.capacitiveIncrement);
    writeIntegerColumn(response, "AEABS", c.activeAbsolute, c.activeAbsolute);
    writeIntegerColumn(response, "IEABS", c.inductiveAbsolute, c.inductiveAbsolute);
    writeIntegerColumn(response, "CEABS", c.capacitiveAbsolute, c.capacitiveAbsolute);
    writeIntegerColumn(response, "MD", c.maxDemand, c.maxDemand);
    // The maximum demand's date is written whatever its validity.
    response.writeText("<column><id>MDDATE</id><text>");
    writeTextDate(response, c.maxDemandTime, "");
    response.writeText("</text>");
    writeDateOrderWeight(response, c.maxDemandTime, true);
    response.writeText("</column>");
    writeIntegerColumn(response, "EXC", c.excess, c.excess);
}

void XCXmlTableCLW::writeFilterButtons(XCHttpResponse& response) {
    const XCString tariff = tableFilterElement("tariff", m_tariffFilter);
    const XCString contract = tableFilterElement("contract", m_contractFilter);
    char name[24];

    writeFilterButtonHead(response, 34307, L"SYSTEM-tool_group_event.png");
    XCString params("<contract>ALL</contract>");
    params.append(tariff);
    writeTextIdOption(response, m_contractFilter.equals("ALL"), 32054, 0, params.data());
    for (int n = 1; n <= 3; ++n) {
        std::snprintf(name, sizeof name, "CONTRACT%d", n);
        params = tableFilterElement("contract", XCString(name));
        params.append(tariff);
        writeTextIdOption(response, m_contractFilter.equals(name), 32308, n, params.data());
    }
    response.writeText("</button>");

    writeFilterButtonHead(response, 34308, L"SYSTEM-tool_group_event.png");
    params = contract;
    params.append(XCString("<tariff>ALL</tariff>"));
    writeTextIdOption(response, m_tariffFilter.equals("ALL"), 32054, 0, params.data());
    for (int n = 1; n <= 9; ++n) {
        std::snprintf(name, sizeof name, "TARIFF%d", n);
        params = contract;
        params.append(tableFilterElement("tariff", XCString(name)));
        writeTextIdOption(response, m_tariffFilter.equals(name), 32056, n, params.data());
    }
    params = contract;
    params.append(XCString("<tariff>TARIFFTOTAL</tariff>"));
    writeTextIdOption(response, m_tariffFilter.equals("TARIFFTOTAL"), 209, 0, params.data());
    response.writeText("</button>");
}
