// The ZADIX variable selection on fixture devices: the sheets and their
// captions by the request's types, variables shown disabled where the
// device has them but the request does not offer them, the energy grid by
// tariff with the total last, the demand blocks by tariff, the harmonics
// with the neutral to order 50, and the inputs captioned with their own
// descriptions. Documents are read back by xmllint and compared with a
// golden file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/XCEngineHttpHooks.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTestSupport.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorZADIX.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

std::wstring zadixNumber(int n) {
    return std::to_wstring(n);
}

const char kZadixTab[] = "/varsSelection/horizontal/vertical/tab";

class SelectionZadix : public SelectionSuite {
protected:
    void add(SelectionFixtureDriver& d, const std::vector<std::wstring>& names,
             std::initializer_list<int> flags,
             const char* description = "<text><textStr>v</textStr></text>") {
        for (const std::wstring& name : names)
            ASSERT_NE(d.add(code++, name.c_str(), flags, description), nullptr)
                << std::string(name.begin(), name.end());
    }
    // prefix + kind + 1, 2, 3 and prefix + kind, for I, MX and MN.
    void addPhases(SelectionFixtureDriver& d, const std::wstring& prefix, std::initializer_list<int> flags) {
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            add(d, {prefix + kind + L"1", prefix + kind + L"2", prefix + kind + L"3", prefix + kind}, flags);
    }
    // A ZADIX for graphs (bit 6): measures, powers, demand by tariff,
    // energies with the total and T1 to T3, harmonics to the order with
    // the neutral, distortion totals (bit 7), inputs, counters and analog
    // inputs.
    void fill(SelectionFixtureDriver& d, int lastOrder = 50, int analogInputs = 2) {
        for (const wchar_t* prefix : {L"V", L"A", L"AP", L"NAP", L"PF"})
            addPhases(d, prefix, {6});
        add(d, {L"HZI", L"HZMX", L"HZMN"}, {6});
        add(d, {L"PST1", L"PST2", L"PST3", L"PSTI", L"PSTMX", L"PSTMN"}, {6});
        for (int t = 1; t <= 3; ++t)
            add(d, {L"MDAPIT" + zadixNumber(t), L"MDAPMXT" + zadixNumber(t), L"MDAMX2T" + zadixNumber(t)},
                {6});
        for (const wchar_t* energy : {L"AE", L"NCE"})
            add(d,
                {std::wstring(energy), std::wstring(energy) + L"T1", std::wstring(energy) + L"T2",
                 std::wstring(energy) + L"T3"},
                {6});
        for (int n = 1; n <= lastOrder; ++n)
            for (const wchar_t* kind : {L"V", L"A"}) {
                for (int p = 1; p <= 3; ++p)
                    add(d, {L"ARM" + zadixNumber(n) + kind + zadixNumber(p)}, {6, 7});
                add(d, {L"ARM" + zadixNumber(n) + kind + L"N"}, {6, 7});
            }
        add(d, {L"ARMA1", L"ARMA2", L"ARMA3", L"ARMAN", L"ARMV1", L"ARMV2", L"ARMV3", L"ARMVN"}, {7});
        add(d, {L"DEVQ1", L"DEVQ2", L"DEVQ3"}, {10});
        add(d, {L"DI1", L"DI2", L"C1"}, {2, 4, 6}, "<text><textStr>door</textStr></text>");
        for (int n = 1; n <= analogInputs; ++n)
            add(d, {L"AII" + zadixNumber(n)}, {6}, "<text><textStr>probe</textStr></text>");
    }
    std::string selection(SelectionFixtureDriver& d, const SelectionTypeSet& request) {
        XmlDocument out;
        EXPECT_EQ(1, XCSelectionXmlCreatorZADIX(&d, &metrics).build(out, request));
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    // The captions of the tab's sheets, the pieces of each joined by "+".
    static std::string sheets(const std::string& xml) {
        const std::string tab = kZadixTab;
        const int n = std::atoi(selectionXpath(xml, "count(" + tab + "/sheet)").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i) {
            const std::string sheet = tab + "/sheet[" + std::to_string(i) + "]";
            const int pieces = std::atoi(selectionXpath(xml, "count(" + sheet + "/text/*)").c_str());
            std::string caption;
            for (int k = 1; k <= pieces; ++k) {
                std::string piece =
                    selectionXpath(xml, "string(" + sheet + "/text/*[" + std::to_string(k) + "])");
                if (piece.rfind("IDS_", 0) == 0)
                    piece = piece.substr(piece.find_first_not_of("IDS_0"));
                caption += (k > 1 ? "+" : "") + piece;
            }
            out += (i > 1 ? " " : "") + caption;
        }
        return out;
    }

    uint32_t code = 9000;
};

} // namespace

TEST_F(SelectionZadix, GraphSelectionMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX1", new XCDriverVarsDevice());
    fill(d, 35);
    const std::string xml = selection(d, selectionKinds({6}));
    EXPECT_EQ("825 24534 271 181 808 809 487 540", sheets(xml));
    expectSelectionGolden(xml, "zadix-graph");
}

// The sheets and their captions follow the request's types: the
// distortion totals for harmonic graphs (562) or quality events (32680),
// before the inputs; the inputs sheet captioned "570 / 487" for EVENT or
// SCADA requests.
TEST_F(SelectionZadix, SheetsAndCaptionsFollowTheRequest) {
    const struct {
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {{6}, "825 24534 271 181 808 809 487 540"},     {{6, 7}, "825 24534 271 181 808 809 562 487 540"},
        {{10}, "825 24534 271 181 808 809 32680"},      {{2}, "825 24534 271 181 808 809 570+ / +487"},
        {{4}, "825 24534 271 181 808 809 570+ / +487"},
    };
    for (const auto& c : cases) {
        SelectionFixtureDriver d(L"ZADIX", L"ZX2", new XCDriverVarsDevice());
        fill(d);
        const std::string xml = selection(d, selectionKinds(c.bits));
        EXPECT_EQ(c.sheets, sheets(xml)) << c.sheets;
    }
}

// Quality events stand in the general sheet only for requests of every
// type (bit 6), captioned 32680 " - " 32209, their phases as instant values
// only.
TEST_F(SelectionZadix, QualityEventRowOnlyForAllTypes) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX3", new XCDriverVarsDevice());
    fill(d);
    add(d, {L"HEVQ1", L"HEVQ2", L"HEVQ3", L"HEVQI", L"HEVQMX", L"HEVQMN"}, {6});
    const std::string all = selection(d, selectionKinds({6}));
    const std::string label = "//multiCheck[check='ZX3.HEVQ1']";
    EXPECT_EQ("IDS_32680| - |IDS_32209", selectionXpath(all, "concat(" + label + "/text/*[1],'|'," + label +
                                                                 "/text/*[2],'|'," + label + "/text/*[3])"));
    EXPECT_EQ("1 1 0",
              selectionXpath(all, "concat(count(//check[id='ZX3.HEVQMX']),' ',"
                                  "count(//check[id='ZX3.HEVQ1']),' ',count(//check[id='ZX3.HEVQMX1']))"));
    const std::string graph = selection(d, selectionKinds({7}));
    EXPECT_EQ("0", selectionXpath(graph, "count(//check[id='ZX3.HEVQ1'])"));
}

// A variable that exists but is not offered by the request stands
// disabled in the general sheet, its reference kept; its row, toggle and
// header checks stay but are disabled when they hold nothing selectable.
TEST_F(SelectionZadix, GeneralSheetDisablesWhatIsNotSelectable) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX4", new XCDriverVarsDevice());
    fill(d);
    add(d, {L"DVI1", L"DVI2", L"DVI3", L"DVI"}, {9});
    const std::string xml = selection(d, selectionKinds({6}));
    const std::string sheet = std::string(kZadixTab) + "/sheet[1]";
    // The four DV boxes are there, disabled, with their references.
    EXPECT_EQ("4 4",
              selectionXpath(xml, "concat(count(" + sheet + "//check[starts-with(id,'ZX4.DVI')]),' ',count(" +
                                      sheet + "//check[starts-with(id,'ZX4.DVI')][enabled='F']))"));
    // The DV label holds no reference and is disabled; the voltages' label
    // is enabled.
    const std::string dvLabel = sheet + "//multiCheck[text/*='IDS_00346']";
    const std::string vLabel = sheet + "//multiCheck[text/*='IDS_00342']";
    EXPECT_EQ("0 F T", selectionXpath(xml, "concat(count(" + dvLabel + "/check),' '," + dvLabel +
                                               "/enabled,' '," + vLabel + "/enabled)"));
    // Rows the device lacks entirely still stand in all three blocks (DVN
    // here): the 21 rows of the table, in each block.
    EXPECT_EQ("21",
              selectionXpath(xml, "count(" + sheet + "//box[text/*='IDS_00138']/vertical/horizontal) - 2"));
}

// Energies by tariff: a row that lacks a tariff the header has leaves a gap
// under it; the total stands last. AE reaches T2 only, NCE T3.
TEST_F(SelectionZadix, EnergyGridKeepsEachCellUnderItsHeader) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX5", new XCDriverVarsDevice());
    add(d, {L"AE", L"AET1", L"AET2", L"NCE", L"NCET1", L"NCET2", L"NCET3"}, {6});
    add(d, {L"AET4"}, {6}); // beyond the missing T3: never reached
    const std::string xml = selection(d, selectionKinds({6}));
    const std::string page = std::string(kZadixTab) + "/sheet[text/*='IDS_00181']/horizontal/vertical";
    EXPECT_EQ("T1 T2 T3 IDS_32312",
              selectionXpath(xml, "concat(" + page + "/horizontal[1]/multiCheck[1]/text/*,' '," + page +
                                      "/horizontal[1]/multiCheck[2]/text/*,' '," + page +
                                      "/horizontal[1]/multiCheck[3]/text/*,' '," + page +
                                      "/horizontal[1]/multiCheck[4]/text/*)"));
    const std::string ae = page + "/horizontal[multiCheck/check='ZX5.AE']";
    // Label, then T1, T2, a gap under T3, the total: cells as horizontal
    // layouts, the gap of the same width.
    EXPECT_EQ("ZX5.AET1 ZX5.AET2 ZX5.AE 3 0",
              selectionXpath(xml, "concat(" + ae + "/horizontal[1]/check/id,' '," + ae +
                                      "/horizontal[2]/check/id,' '," + ae +
                                      "/horizontal[3]/check/id,' ',count(" + ae +
                                      "/horizontal),' ',count(//check[id='ZX5.AET4']))"));
    EXPECT_EQ("20", selectionXpath(xml, "string(" + ae + "/gap[size=20][last()]/size)"));
}

// Maximum demand by tariff: present values and maxima in their own blocks,
// the names of the tariff and phase forms.
TEST_F(SelectionZadix, DemandBlocksByTariff) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX6", new XCDriverVarsDevice());
    add(d, {L"MDAPIT1", L"MDAPIT2", L"MDAMX2T1", L"MDAMX2T2", L"MDAMX2T3", L"MDAMX2T4", L"MDAMX2T5"}, {6});
    add(d, {L"MDAPMXT1"}, {9}); // exists, not offered: an empty disabled cell
    const std::string xml = selection(d, selectionKinds({6}));
    const std::string sheet = std::string(kZadixTab) + "/sheet[text/*='IDS_00271']";
    EXPECT_EQ("825 24534 271", sheets(xml));
    EXPECT_EQ("1 1 1", selectionXpath(xml, "concat(count(" + sheet + "//check[id='ZX6.MDAPIT1']),' ',count(" +
                                               sheet + "//check[id='ZX6.MDAMX2T5']),' ',count(" + sheet +
                                               "//box[text/*='IDS_00184']//check[not(id)][enabled='F']))"));
    // The maximum block's header: T1 to T5, spread 20 % each.
    const std::string maxHead = sheet + "//box[text/*='IDS_00184']/vertical/horizontal[1]";
    EXPECT_EQ("5 T5", selectionXpath(xml, "concat(count(" + maxHead + "/multiCheck),' '," + maxHead +
                                              "/multiCheck[5]/text/*)"));
}

// Harmonics to order 50 in three parts of 17 lines, the neutral beside
// the phases (ARM5VN).
TEST_F(SelectionZadix, HarmonicsInThreePartsWithTheNeutral) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX7", new XCDriverVarsDevice());
    fill(d);
    const std::string xml = selection(d, selectionKinds({6}));
    const std::string page = std::string(kZadixTab) + "/sheet[text/*='IDS_00808']/horizontal";
    EXPECT_EQ("3 33 34 33", selectionXpath(xml, "concat(count(" + page + "/vertical),' '," + page +
                                                    "/vertical[1]/size,' '," + page +
                                                    "/vertical[2]/size,' '," + page + "/vertical[3]/size)"));
    // Each part's label column: 17 orders and lines (the third with one
    // empty line).
    const std::string third = page + "/vertical[3]/horizontal/vertical[1]/box/vertical";
    EXPECT_EQ("16", selectionXpath(xml, "count(" + third + "/multiCheck)"));
    const std::string row5 = page + "/vertical[1]//horizontal[check/id='ZX7.ARM5V1']";
    EXPECT_EQ("ZX7.ARM5VN", selectionXpath(xml, "string(" + row5 + "/check[4]/id)"));
    EXPECT_EQ("N",
              selectionXpath(xml, "string((" + page + "/vertical[1]//multiCheck[text/*='N'])[1]/text/*)"));
}

// The inputs: captioned with the variables' descriptions (markup that is
// not a text fragment kept as text), five analog inputs in three lines of
// 33 % with a trailing 1 %.
TEST_F(SelectionZadix, InputsCaptionedWithTheirDescriptions) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX8", new XCDriverVarsDevice());
    fill(d, 1, 5);
    add(d, {L"DI3"}, {2}, "<b>bold</b>");
    add(d, {L"DI4"}, {2}, "<text><textStr>open");
    const std::string xml = selection(d, selectionKinds({2, 6}));
    EXPECT_EQ("door", selectionXpath(xml, "string(//check[id='ZX8.DI1']/text/*)"));
    const std::string analog =
        std::string(kZadixTab) + "/sheet[text/*='IDS_00540']/vertical/horizontal/vertical";
    EXPECT_EQ("3 33 1 probe",
              selectionXpath(xml, "concat(count(" + analog + "/horizontal),' '," + analog +
                                      "/horizontal[1]/size,' '," + analog + "/gap[last()]/size,' '," +
                                      analog + "/horizontal[1]/check[1]/text/*)"));
    // The raw XML holds the broken descriptions escaped, never as markup.
    EXPECT_NE(std::string::npos, xml.find("&lt;b&gt;bold&lt;/b&gt;")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("<b>bold")) << xml;
    EXPECT_NE(std::string::npos, xml.find("&lt;text&gt;&lt;textStr&gt;open")) << xml;
}
