// The closing, charging and CPP event tables over a device whose history
// the test gives: the contract, tariff and tag filters and their buttons,
// the charging user's charges, 64-bit registers, event texts by code,
// escaped producer texts, and a client that stops reading.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulas/virtual/XCGUserGroup.h"
#include "foundation/codec/XCGuid.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexCPP.h"
#include "model/values/XCValueComplexDUFURCLW.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/values/XCValueComplexRIFUKCLW.h"
#include "tables/TableHistorySupport.h"

namespace {

// The two record dates return in the expected row ids, written as day, month, year, hour, minute
// and second: kDay1 becomes 09122026100000 and kDay2 becomes 10122026123000. Both must stay inside
// the December 2026 period that month() asks for.
const XCDateTime kDay1(2026, 12, 9, 10, 0, 0, 0, 0);
const XCDateTime kDay2(2026, 12, 10, 12, 30, 0, 0, 0);

// The codes count up from 100, and chargeRecords() switches on the same names. The last two have
// no case there, so they have no records and serve only as variables the device owns.
enum : uint32_t { kCLW = 100, kRIFUK, kDUFUR, kMEKES, kMEKES2, kRECHARGE, kCPP, kMDC1TOT, kTCLW102 };

// A meter and charge point "CT" with a variable of each kind, the maximum
// demand in kW of its closings; "CX" has the same kinds without them.
class ChargeTableVars : public XCDriverVars {
public:
    explicit ChargeTableVars(bool withUnits) : m_withUnits(withUnits) {}
    bool createVariables() override {
        XCDriverVars::createVariables();
        const struct {
            uint32_t code;
            const wchar_t* name;
            int flag;
        } kVariables[] = {{kCLW, L"CLW", 14},     {kRIFUK, L"RIFUK", 24},   {kDUFUR, L"DUFUR", 33},
                          {kMEKES, L"MEKES", 18}, {kMEKES2, L"MEKES2", 18}, {kRECHARGE, L"RECHARGE", 22},
                          {kCPP, L"CPP", 27}};
        // Each variable is declared as a double although its records hold complex payloads; the
        // flag is what sets the kinds apart. MEKES and MEKES2 share flag 18, and the charge test
        // puts both in one table, while RIFUK with flag 24 does not join a CLW table.
        for (const auto& v : kVariables)
            addVariable(v.code, v.name, "charges", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
                ->setFlagBits(v.flag, -1);
        // A closing table whose first device lacks these variables is written without its
        // tableInfo element. ClosingTableDocument checks that with CX, so the two devices must
        // keep differing here.
        if (m_withUnits) {
            for (const auto& v : {std::make_pair(kMDC1TOT, L"MDC1TOT"), std::make_pair(kTCLW102, L"TCLW102")})
                addVariable(v.first, v.second, "demand", XCVSValue::TypeDOUBLE, 0, 4, 0, 0, kNotStored, -1)
                    ->setDisplayFormat(3, 1);
        }
        return true;
    }

private:
    bool m_withUnits;
};

// Every amount is the base plus its own offset from 1 to 8, so a value in the document shows which
// field and which closing it came from. Contract 2 with tariff 0 gets base 200, and its maximum
// demand is therefore 207.
XCValueComplexCLW::Closing closing(int contract, int tariff, int base) {
    XCValueComplexCLW::Closing c;
    c.contract = contract;
    c.period = tariff;
    c.activeIncrement = base + 1;
    c.inductiveIncrement = base + 2;
    c.capacitiveIncrement = base + 3;
    c.activeAbsolute = base + 4;
    c.inductiveAbsolute = base + 5;
    c.capacitiveAbsolute = base + 6;
    c.maxDemand = base + 7;
    c.excess = base + 8;
    // The demand peak lies one day before the period's end, so a swap of the two date columns
    // would show. Neither date depends on the record's date: the closings of the kDay2 record also
    // carry dates around kDay1.
    c.maxDemandTime = kDay1 - XCTimeSpan(1, 0, 0, 0, 0, 0);
    c.periodEnd = kDay1;
    return c;
}

// The tag is a number held in a double, and the table shows it as ten hexadecimal digits, or as
// empty text when it is 0. The charge begins at kDay1 even when it belongs to the kDay2 record.
XCValue charge(double tag, double energy, const wchar_t* socket, int minutes) {
    XCValueComplexMEKES c;
    c.tag = tag;
    c.energy = energy;
    c.socket = XCWString(socket);
    c.begin = kDay1;
    // The five fixed seconds keep the duration from being zero even for 0 minutes. Minutes may
    // exceed 59: 90 becomes 1h 30' 5'' in the table.
    c.end = kDay1 + XCTimeSpan(0, 0, minutes, 5, 0, 0);
    return tablePayloadValue(c);
}

// The history of both days: closings of three contracts and tariffs 0 to
// 2 (one closing without an end date), DUFUR registers, charges of three
// tags (one without a tag), and CPP events.
bool chargeRecords(uint32_t code, const XCDateTime& date, XCValue& out) {
    // Any date other than kDay1 counts as the second day. The kinds that return this value have a
    // record on the first day only, although they fill the output on both.
    const bool first = date == kDay1;
    switch (code) {
    case kCLW: {
        XCValueComplexCLW closings;
        // The contract is the outer loop, so the nine closings run 1/0, 1/1, 1/2, 2/0 and so on.
        // The filter test expects its rows in this order within each record.
        for (int contract = 1; contract <= 3; ++contract)
            for (int tariff = 0; tariff <= 2; ++tariff)
                closings.closings.push_back(closing(contract, tariff, 100 * contract + 10 * tariff));
        // The index depends on the loop order above: positions 0 to 2 are contract 1, so 3 is
        // contract 2 with tariff 0, the one closing per day that ClosingTableDocument selects.
        if (!first)
            closings.closings[3].periodEnd = XCDateTime(); // contract 2, total
        out = tablePayloadValue(closings);
        return true;
    }
    case kRIFUK: {
        XCValueComplexRIFUKCLW closings;
        XCValueComplexRIFUKCLW::Closing c;
        c.contract = 2;
        c.tariff = 0;
        c.activeTotal = 7;
        closings.closings.push_back(c);
        out = tablePayloadValue(closings);
        return first;
    }
    case kDUFUR: {
        XCValueComplexDUFURCLW registers;
        // The thousands give the register's index, the units the tariff, and the .75 shows whether
        // a fraction is cut or rounded. The register at index 6 holds 6002.75 for tariff 2.
        for (int r = 0; r < XCValueComplexDUFURCLW::RegisterCount; ++r)
            for (int k = 0; k < XCValueComplexDUFURCLW::TariffCount; ++k)
                registers.registers[r][k] = 1000.0 * r + k + 0.75;
        // This replaces the loop's value with one more than the largest signed 32-bit integer, so
        // a conversion through 32 bits would spoil the digits.
        registers.registers[XCValueComplexDUFURCLW::AE][0] = 2147483648.0; // 2^31 Wh
        out = tablePayloadValue(registers);
        return first;
    }
    case kMEKES:
    case kRECHARGE:
        // The first tag needs more than 32 bits and the second needs leading zeros to fill ten
        // digits. The first socket contains characters that must be escaped in XML.
        out = first ? charge(0x1A2B3C4D5E, 12.5, L"CT.1 & <north>", 90)
                    : charge(0x0000000102, 3.25, L"CT.2", 5);
        return true;
    // The tag 0 stands for a charge without a tag. Its record shares the date of the first MEKES
    // charge, which makes two rows that only their position can tell apart.
    case kMEKES2:
        out = charge(0, 1.0, L"CT.3", 0);
        return first;
    case kCPP: {
        XCValueComplexCPP events;
        // Codes and texts are matched by index, so both lists need the same length and order.
        // Codes 0 and 22 have an event text id in the table; 12 and -4 have none.
        events.codes = {0, 12, 22, -4};
        events.texts = {XCWString(L"Plug 1 & 2"), XCWString(L"<none>"), XCWString(L"reset"),
                        XCWString(L"odd")};
        out = tablePayloadValue(events);
        return first;
    }
    default:
        return false;
    }
}

class ChargeTables : public ::testing::Test {
protected:
    ChargeTables()
        : ct(L"CT", new ChargeTableVars(true), chargeRecords),
          cx(L"CX", new ChargeTableVars(false), chargeRecords) {
        // Both devices get the same two dates in ascending order, and both take their records from
        // chargeRecords(). Differences between their tables therefore come from their variables.
        for (TableHistoryDriver* d : {&ct, &cx}) {
            d->at(kDay1);
            d->at(kDay2);
        }
    }
    // A request for December 2026 of the variables.
    static TableRequest month(std::vector<const wchar_t*> variables) {
        // No filter is set here, so a plain request keeps every row. Tests that filter set
        // contract, tariff, tag or chargeUser on the returned copy before asking for the document.
        TableRequest request;
        request.variables = std::move(variables);
        request.begin = XCDateTime(2026, 12, 1, 0, 0, 0, 0, 0);
        request.end = XCDateTime(2027, 1, 1, 0, 0, 0, 0, 0);
        request.groupBy = "MONTH";
        return request;
    }
    // Rows count from 1, as XPath does. A missing row, column or element gives an empty string
    // just like an empty one, so tests that must tell these apart use count() as well.
    static std::string column(const std::string& xml, int row, const char* id, const char* path) {
        return xmlXpath(xml, "string(/table/row[" + std::to_string(row) + "]/column[id='" + id + "']/" +
                                 path + ")");
    }
    TableHistoryDriver ct;
    TableHistoryDriver cx;
};

} // namespace

// Each expected list repeats its pairs because the filter is applied to both daily records:
// TARIFF1 with all contracts keeps three closings a day, six rows in all.
TEST_F(ChargeTables, ClosingsFollowTheContractAndTariffFilters) {
    const struct {
        const char* contract;
        const char* tariff;
        const char* rows; // contract/tariff of each row, blank-separated
    } cases[] = {
        {"CONTRACT2", "TARIFFTOTAL", "2/0 2/0"},
        {"CONTRACT3", "TARIFF2", "3/2 3/2"},
        {"ALL", "TARIFF1", "1/1 2/1 3/1 1/1 2/1 3/1"},
        {"CONTRACT1", "ALL", "1/0 1/1 1/2 1/0 1/1 1/2"},
        // A text the filters do not know keeps every closing.
        {"CONTRACT7", "whatever", "1/0 1/1 1/2 2/0 2/1 2/2 3/0 3/1 3/2 1/0 1/1 1/2 2/0 2/1 2/2 3/0 3/1 3/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.contract) + " " + c.tariff);
        TableRequest request = month({L"CT.CLW"});
        request.contract = c.contract;
        request.tariff = c.tariff;
        const std::string xml = tableDocument(request);
        // Malformed XML ends the test at once, since the XPath results read below would mean
        // nothing.
        ASSERT_TRUE(tableWellFormed(xml)) << xml;
        std::string rows;
        const int count = std::atoi(xmlXpath(xml, "count(/table/row)").c_str());
        // Rows are joined in document order, so the comparison checks the order and the number of
        // rows as well as which closings remain.
        for (int i = 1; i <= count; ++i)
            rows += (i > 1 ? " " : "") + column(xml, i, "CONTRACT", "text/textValue/value") + "/" +
                    column(xml, i, "TARIFF", "text/textValue/value");
        EXPECT_EQ(c.rows, rows);
        // The period buttons keep the filters.
        EXPECT_EQ(c.contract, xmlXpath(xml, "string(/table/toolbar/button[3]/params/contract)"));
        // The filter text is passed on as it was received: the last case expects CONTRACT7 and
        // whatever in the buttons, even though neither limits the rows.
        EXPECT_EQ(c.tariff, xmlXpath(xml, "string(/table/toolbar/button[4]/option[1]/params/tariff)"));
    }
}

// The chosen contract and tariff leave one closing per record, so row 1 belongs to kDay1 and row 2
// to kDay2, where the end date was cleared.
TEST_F(ChargeTables, ClosingTableDocument) {
    TableRequest request = month({L"CT.CLW", L"CT.RIFUK"});
    request.contract = "CONTRACT2";
    request.tariff = "TARIFFTOTAL";
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TCLW F", xmlXpath(xml, "concat(/table/type, ' ', /table/graphAllowed)"));
    // The RIFUK variable is of another kind: it does not join.
    EXPECT_EQ("1", xmlXpath(xml, "count(/table/toolbar/button[1]/params/var)"));
    EXPECT_EQ("CT<BR>", xmlXpath(xml, "concat(/table/title/text/textStr[2], /table/title/text/textStr[3])"));
    EXPECT_EQ("13", xmlXpath(xml, "count(/table/tableInfo/header)"));
    // The header text is a text id followed by three strings that together read " (kW)". All three
    // are joined here because reading only the first would miss the unit.
    EXPECT_EQ("IDS_00271 (kW)", xmlXpath(xml, "concat(/table/tableInfo/header[id='MD']/text/textId, "
                                              "/table/tableInfo/header[id='MD']/text/textStr[1], "
                                              "/table/tableInfo/header[id='MD']/text/textStr[2], "
                                              "/table/tableInfo/header[id='MD']/text/textStr[3])"));
    // Contract: all and three contracts; tariff: all, nine tariffs and the
    // total; the chosen ones checked.
    EXPECT_EQ("4 11", xmlXpath(xml, "concat(count(/table/toolbar/button[5]/option), ' ', "
                                    "count(/table/toolbar/button[6]/option))"));
    EXPECT_EQ("CONTRACT2",
              xmlXpath(xml, "string(/table/toolbar/button[5]/option[checked='T']/params/contract)"));
    EXPECT_EQ("TARIFFTOTAL",
              xmlXpath(xml, "string(/table/toolbar/button[6]/option[checked='T']/params/tariff)"));
    // The first option means all contracts, so contract 3 is the fourth. Its number is a parameter
    // of the shared text id, not part of the text.
    EXPECT_EQ("IDS_32308 3",
              xmlXpath(xml, "concat(/table/toolbar/button[5]/option[4]/text/textParams/textId, "
                            "' ', /table/toolbar/button[5]/option[4]/text/textParams/paramInteger)"));
    // Both records' rows have the record's date as id, no position; the
    // second day's closing has no end date: only its order weight.
    EXPECT_EQ("09122026100000 10122026123000", tableRowIds(xml));
    // 207 is the base 200 of contract 2 with tariff 0, plus the offset 7 that closing() gives the
    // maximum demand.
    EXPECT_EQ("207", column(xml, 1, "MD", "text/textValue/value"));
    EXPECT_EQ("09122026100000", column(xml, 1, "END_DATE", "text/textDate/date"));
    EXPECT_EQ("08122026100000", column(xml, 1, "MDDATE", "text/textDate/date"));
    // The cell itself remains, without a text element and with weight zero, so the column still
    // exists in a row that has no end date.
    EXPECT_EQ("0 0.000000", xmlXpath(xml, "concat(count(/table/row[2]/column[id='END_DATE']/text), ' ', "
                                          "/table/row[2]/column[id='END_DATE']/cellInfo/orderWeight)"));

    // The RIFUK closings are a table of their own.
    const std::string rifuk = tableDocument(month({L"CT.RIFUK"}));
    ASSERT_TRUE(tableWellFormed(rifuk)) << rifuk;
    // The 7 is the activeTotal set in chargeRecords(), which appears in the AETOTAL column.
    EXPECT_EQ("TCPLC 11 7", xmlXpath(rifuk, "concat(/table/type, ' ', count(/table/tableInfo/header), ' ', "
                                            "/table/row/column[id='AETOTAL']/text/textValue/value)"));
    // A first device without the maximum demand's variable: no table
    // information, the rest is written.
    const std::string bare = tableDocument(month({L"CX.CLW", L"CT.CLW"}));
    ASSERT_TRUE(tableWellFormed(bare)) << bare;
    // No filter is set, so 2 devices with 2 records of 9 closings each give 36 rows, even though
    // the table information is left out.
    EXPECT_EQ("0 1 36", xmlXpath(bare, "concat(count(/table/tableInfo), ' ', count(/table/title), ' ', "
                                       "count(/table/row))"));
}

// A tariff beyond the registers' tariffs, such as TARIFF9, keeps all four rows just as an empty
// text does. TARIFFTOTAL selects tariff 0.
TEST_F(ChargeTables, DufurTariffRowsWithWholeRegisters) {
    const struct {
        const char* tariff;
        const char* tariffs;
    } cases[] = {
        {"ALL", "0 1 2 3"}, {"TARIFFTOTAL", "0"}, {"TARIFF2", "2"}, {"", "0 1 2 3"}, {"TARIFF9", "0 1 2 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tariff);
        TableRequest request = month({L"CT.DUFUR"});
        request.tariff = c.tariff;
        const std::string xml = tableDocument(request);
        ASSERT_TRUE(tableWellFormed(xml)) << xml;
        std::string tariffs;
        const int count = std::atoi(xmlXpath(xml, "count(/table/row)").c_str());
        for (int i = 1; i <= count; ++i)
            tariffs += (i > 1 ? " " : "") + column(xml, i, "TARIFF", "text/textValue/value");
        EXPECT_EQ(c.tariffs, tariffs);
    }
    const std::string xml = tableDocument(month({L"CT.DUFUR"}));
    // No type element for this kind; the title names the device.
    EXPECT_EQ("0 CT", xmlXpath(xml, "concat(count(/table/type), ' ', /table/title/text/textStr[2])"));
    // The four tariff rows come from one record and share its id without a suffix, so the id alone
    // does not identify a row here.
    EXPECT_EQ("09122026100000 09122026100000 09122026100000 09122026100000", tableRowIds(xml));
    // 2^31 Wh keeps its digits; a fraction is cut in the text and kept in
    // the order weight.
    EXPECT_EQ("2147483648", column(xml, 1, "AE", "text/textValue/value"));
    // Row 3 is tariff 2, whose MD register was filled with 1000 × 6 + 2 + 0.75. The text shows
    // 6002, while sorting still uses 6002.75.
    EXPECT_EQ("6002 6002.750000", column(xml, 3, "MD", "text/textValue/value") + " " +
                                      column(xml, 3, "MD", "cellInfo/orderWeight"));
    EXPECT_EQ("IDS_35509 3Q", xmlXpath(xml, "concat(/table/tableInfo/header[id='NIE']/text/textId, "
                                            "/table/tableInfo/header[id='NIE']/text/textStr)"));
    // Tariff button: all, three tariffs, the total; the period buttons
    // carry the tariff.
    EXPECT_EQ("5 T", xmlXpath(xml, "concat(count(/table/toolbar/button[5]/option), ' ', "
                                   "/table/toolbar/button[5]/option[1]/checked)"));
    // The request left the tariff unset, and the button writes that as ALL.
    EXPECT_EQ("ALL", xmlXpath(xml, "string(/table/toolbar/button[3]/params/tariff)"));
    EXPECT_EQ("0", xmlXpath(tableDocument(month({L"CX.DUFUR"})), "count(/table/tableInfo)"));
}

TEST_F(ChargeTables, ChargesByTagWithEscapedSockets) {
    const std::string xml = tableDocument(month({L"CT.MEKES", L"CT.MEKES2"}));
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TMEKES F F", xmlXpath(xml, "concat(/table/type, ' ', /table/graphAllowed, ' ', "
                                          "/table/propertiesAllowed)"));
    // One row per charge, two variables of one record told apart.
    EXPECT_EQ("09122026100000_0 09122026100000_1 10122026123000_0", tableRowIds(xml));
    EXPECT_EQ("5", xmlXpath(xml, "count(/table/row[1]/column)"));
    EXPECT_EQ("CT.1 & <north>", column(xml, 1, "SOCKET", "text/textStr"));
    EXPECT_EQ("1A2B3C4D5E", column(xml, 1, "TAG", "text/textStr"));
    EXPECT_EQ("", column(xml, 2, "TAG", "text/textStr"));
    EXPECT_EQ("1h 30' 5''", column(xml, 1, "CHARGE_TIME", "text/textStr"));
    // The value is written with all its digits, and the number of decimals to show travels beside
    // it in an element of its own.
    EXPECT_EQ("12.500000 3", column(xml, 1, "ENERGY", "text/textValue/value") + " " +
                                 column(xml, 1, "ENERGY", "text/textValue/decimals"));
    EXPECT_EQ("IDS_24508 (kWh)", xmlXpath(xml, "concat(/table/tableInfo/header[id='ENERGY']/text/textId, "
                                               "/table/tableInfo/header[id='ENERGY']/text/textStr[1], "
                                               "/table/tableInfo/header[id='ENERGY']/text/textStr[2], "
                                               "/table/tableInfo/header[id='ENERGY']/text/textStr[3])"));
    // The tag button: all, then every tag of the period by number, the
    // empty tag first.
    EXPECT_EQ("ALL||0000000102|1A2B3C4D5E",
              xmlXpath(xml, "concat(/table/toolbar/button[5]/option[1]/params/tag, '|', "
                            "/table/toolbar/button[5]/option[2]/params/tag, '|', "
                            "/table/toolbar/button[5]/option[3]/params/tag, '|', "
                            "/table/toolbar/button[5]/option[4]/params/tag)"));

    const struct {
        const char* tag;
        const char* rows;
    } cases[] = {{"1A2B3C4D5E", "09122026100000_0"},
                 {"", "09122026100000_1"},
                 {"0000000102", "10122026123000_0"},
                 {"FFFFFFFFFF", ""}};
    // An empty tag is a filter of its own that keeps only the charge without a tag, unlike a
    // request that leaves the tag unset and keeps all three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TableRequest request = month({L"CT.MEKES", L"CT.MEKES2"});
        request.tag = c.tag;
        const std::string filtered = tableDocument(request);
        // The suffix is not renumbered by the filter: the untagged charge keeps _1 even when it is
        // the only row left of its record.
        EXPECT_EQ(c.rows, tableRowIds(filtered));
        EXPECT_EQ(c.tag, xmlXpath(filtered, "string(/table/toolbar/button[1]/params/tag)"));
        // The option list stays whole; an unknown tag checks none.
        EXPECT_EQ("4", xmlXpath(filtered, "count(/table/toolbar/button[5]/option)"));
        // The case's expected rows decide this: an empty list means that the tag is unknown and no
        // option is checked, otherwise exactly one is.
        EXPECT_EQ(c.rows[0] == '\0' ? "0" : "1",
                  xmlXpath(filtered, "count(/table/toolbar/button[5]/option[checked='T'])"));
    }
}

// RECHARGE has the same payloads as MEKES, but here the user's tags choose the rows. The user owns
// only 0000000102, so the kDay1 charge drops out and the kDay2 one remains.
TEST_F(ChargeTables, RechargeKeepsTheUsersTags) {
    XCGUserGroup user(XCGuid().parse(L"6B29FC40-CA47-11D0-8F5E-00A0C91E6BF6"));
    user.addUser(XCWString(L"0000000102"));
    TableRequest request = month({L"CT.RECHARGE"});
    // The request holds a pointer to the local user, which must stay alive until tableDocument()
    // has returned.
    request.chargeUser = &user;
    const std::string xml = tableDocument(request);
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("TMEKES", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ("10122026123000_0", tableRowIds(xml));
    EXPECT_EQ("IDS_00922", xmlXpath(xml, "string(/table/tableInfo/header[id='BEGIN_DATE']/text/textId)"));
    // A user the system does not name shows "?".
    EXPECT_EQ("<HTML><P align='CENTER'>?", xmlXpath(xml, "string(/table/title/text/textStr[1])"));
}

TEST_F(ChargeTables, CppEventsByCode) {
    const std::string xml = tableDocument(month({L"CT.CPP"}));
    ASSERT_TRUE(tableWellFormed(xml)) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/type)"));
    // All four events come from one variable in one record, so they share the suffix _0; it does
    // not count the events.
    EXPECT_EQ("09122026100000_0 09122026100000_0 09122026100000_0 09122026100000_0", tableRowIds(xml));
    const struct {
        int row;
        const char* text;
        const char* event; // the text id, or "" for none
        const char* weight;
    } cases[] = {{1, "Plug 1 & 2", "IDS_36437", "0.000000"},
                 {2, "<none>", "", "12.000000"},
                 {3, "reset", "IDS_36444", "22.000000"},
                 {4, "odd", "", "-4.000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(c.text, column(xml, c.row, "CHARGE", "text/textStr"));
        EXPECT_EQ(c.event, column(xml, c.row, "EVENT", "text/textId"));
        // The order weight is the event code itself, negative codes included, so events sort by
        // code whether or not they have a text id.
        EXPECT_EQ(c.weight, column(xml, c.row, "EVENT", "cellInfo/orderWeight"));
    }
    // An event code without a text id still gets a plain string in its cell, which the empty
    // textId expected for row 2 does not show.
    EXPECT_EQ("1", xmlXpath(xml, "count(/table/row[2]/column[id='EVENT']/text/textStr)"));
}

// The kinds in the loop differ in how many rows a record gives: one for a charge, four for the CPP
// events and DUFUR tariffs, nine for the closings. Stopping must work within a record as well as
// between records.
TEST_F(ChargeTables, AClientThatStopsReadingEndsTheRows) {
    for (const wchar_t* variable : {L"CT.MEKES", L"CT.CPP", L"CT.CLW", L"CT.DUFUR"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(variable)));
        TableClientGoneAfterOneRow client;
        tableDocument(month({variable}), &client);
        // The count includes the refused attempt: the first row is accepted, the second fails, and
        // the writing ends there. The closings alone would otherwise try 18 rows.
        EXPECT_EQ(2, client.rows) << "no row is tried after the failed one";
    }
}
