/*
 * Supplies the columns, the tariff filter and the row cells of the closings table as overrides of
 * XCXmlTablePayload. The tariff text stored by setFilters drives both keepsEntry, which picks the
 * entries that show, and writeFilterButtons, which marks the chosen option. An entry index is also
 * the tariff number shown in its row and the second index into the payload's registers. writeEntry
 * fills cells under the ids that headers declares, so the two lists have to change together.
 */
#include "tables/XCXmlTableDUFURCLW.h"

#include <cmath>
#include <limits>

#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexDUFURCLW.h"

namespace {

// A register shown as a whole number: truncated toward zero, and held in
// 64 bits so that energies of 2^31 Wh and more keep their digits.
void writeRegisterColumn(XCHttpResponse& response, const char* id, double value) {
    char text[160];
    // Stays 0 for a value that is not finite or too large, because converting such a double to an
    // integer is undefined; 9.2e18 lies just under 2^63. So 1234.9 shows as 1234 and infinity as
    // 0.
    long long whole = 0;
    if (std::isfinite(value) && std::fabs(value) < 9.2e18)
        whole = static_cast<long long>(value);
    std::snprintf(text, sizeof text,
                  "<column><id>%s</id><text><textValue><value>%lld</value><decimals>0</decimals>"
                  "<rightPadding>0</rightPadding></textValue></text>",
                  id, whole);
    response.writeText(text);
    // The order weight gets the value before truncation: 12.2 and 12.9 both read 12 but pass
    // different weights.
    writeOrderWeight(response, value, true);
    response.writeText("</column>");
}

} // namespace

XCXmlTableDUFURCLW::XCXmlTableDUFURCLW() {
    setFilterParams(tableFilterElement("tariff", m_tariffFilter));
}

void XCXmlTableDUFURCLW::setFilters(const XCString& contract, const XCString& tariff, const XCString&) {
    m_contractFilter = contract;
    m_tariffFilter = tariff;
    setFilterParams(tableFilterElement("tariff", m_tariffFilter));
}

const XCXmlTablePayload::Header* XCXmlTableDUFURCLW::headers(size_t& count) const {
    static const Header kDufurHeaders[] = {
        {"END_DATE", "<size>11</size>", 34320, nullptr, false},
        {"TARIFF", "<size>5</size>", 34308, nullptr, false},
        {"AE", "<size>11</size>", 24500, " +", false},
        {"NAE", "<size>11</size>", 24500, " -", false},
        {"IE", "<size>11</size>", 35509, " 1Q", false},
        {"NIE", "<size>11</size>", 35509, " 3Q", false},
        {"CE", "<size>11</size>", 35509, " 2Q", false},
        {"NCE", "<size>11</size>", 35509, " 4Q", false},
        {"MD", "<size>11</size>", 271, nullptr, false, true},
    };
    count = sizeof kDufurHeaders / sizeof kDufurHeaders[0];
    return kDufurHeaders;
}

bool XCXmlTableDUFURCLW::headerUnit(XCString& unit) const {
    return firstDeviceVariableUnit(L"TCLW102", unit);
}

size_t XCXmlTableDUFURCLW::entryCount(const XCValueComplex&) const {
    return XCValueComplexDUFURCLW::TariffCount;
}

bool XCXmlTableDUFURCLW::keepsEntry(const XCValueComplex&, size_t entry) const {
    // The position in this list is the entry index, so TARIFF2 matches at k = 2 and keeps entry 2
    // alone. The list needs TariffCount names, since the loop runs that far.
    static const char* const kTariffs[] = {"TARIFFTOTAL", "TARIFF1", "TARIFF2", "TARIFF3"};
    for (size_t k = 0; k < XCValueComplexDUFURCLW::TariffCount; ++k)
        if (m_tariffFilter.equals(kTariffs[k]))
            return entry == k;
    return true; // "ALL" and any other text: every tariff
}

void XCXmlTableDUFURCLW::writeEntry(XCHttpResponse& response, const XCDateTime& date, int,
                                    const XCValueComplex& payload, size_t entry) {
    // Names pair with the payload's registers by position, so they must keep that order and number
    // RegisterCount.
    static const char* const kRegisters[] = {"AE", "NAE", "IE", "NIE", "CE", "NCE", "MD"};
    const XCValueComplexDUFURCLW& closing = static_cast<const XCValueComplexDUFURCLW&>(payload);
    writeRowId(response, date, -1);
    writeDateColumn(response, "END_DATE", date, "");
    writeIntegerColumn(response, "TARIFF", static_cast<int32_t>(entry), static_cast<double>(entry));
    for (int r = 0; r < XCValueComplexDUFURCLW::RegisterCount; ++r)
        writeRegisterColumn(response, kRegisters[r], closing.registers[r][entry]);
}

void XCXmlTableDUFURCLW::writeFilterButtons(XCHttpResponse& response) {
    writeFilterButtonHead(response, 34308, L"SYSTEM-tool_group_event.png");
    writeTextIdOption(response, m_tariffFilter.equals("ALL"), 32054, 0, "<tariff>ALL</tariff>");
    static const char* const kTariffs[] = {"TARIFF1", "TARIFF2", "TARIFF3"};
    for (int n = 1; n <= 3; ++n) {
        // The tariff number n starts at 1 and the list at 0, so n = 2 takes TARIFF2.
        const XCString params = tableFilterElement("tariff", XCString(kTariffs[n - 1]));
        writeTextIdOption(response, m_tariffFilter.equals(kTariffs[n - 1]), 32056, n, params.data());
    }
    writeTextIdOption(response, m_tariffFilter.equals("TARIFFTOTAL"), 209, 0, "<tariff>TARIFFTOTAL</tariff>");
    response.writeText("</button>");
}
