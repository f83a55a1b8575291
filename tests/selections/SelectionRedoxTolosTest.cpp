// The REDOX and TOLOS selections on fixture devices: the sheets by the
// request's types, the outputs for SCADA and EVENT, the energy grid (each
// cell under its own tariff's header, the total last), the harmonic halves,
// the TOLOS types and tariff flag, and the maximum/minimum selections.
// Documents are read back by xmllint and compared with golden files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorMaxMinREDOX.h"
#include "selections/XCSelectionXmlCreatorMaxMinTOLOS.h"
#include "selections/XCSelectionXmlCreatorREDOX.h"
#include "selections/XCSelectionXmlCreatorTOLOS.h"
#include "views/analysers/AnalyserViews.h"
#include "views/framework/DriverTable.h"

namespace {

enum : unsigned { kRtEventBit = 2, kRtScadaBit = 4, kRtGraphBit = 6, kRtHarmonicBit = 7 };

const char kRtTab[] = "/varsSelection/horizontal/vertical/tab";

// What a fixture holds: the energies' columns ("" the total, "T1" ...)
// and the harmonic orders.
struct CompactFixture {
    std::vector<std::wstring> tariffs = {L"", L"T1", L"T2", L"T3"};
    int lastOrder = 31;
};

class SelectionRedoxTolos : public SelectionSuite {
protected:
    void add(XCDriver& d, const std::vector<std::wstring>& names, std::initializer_list<int> flags) {
        auto* fixture = dynamic_cast<SelectionFixtureDriver*>(&d);
        for (const std::wstring& name : names) {
            if (fixture != nullptr) {
                ASSERT_NE(fixture->add(code++, name.c_str(), flags), nullptr);
                continue;
            }
            XCVSVariable* v =
                d.getVariables()->addVariable(code++, name.c_str(), "<text><textStr>v</textStr></text>",
                                              XCVSValue::TypeDOUBLE, 0, 0, 0, 2, XCDriverVars::kNotStored, 0);
            ASSERT_NE(v, nullptr);
            XCVSFlagSet set;
            for (int bit : flags)
                set.set(static_cast<size_t>(bit));
            v->setFlags(set);
        }
    }
    // Measures with maxima and minima, maximum demands, powers, DO1 to
    // DO4 (EVENT and SCADA), energies, harmonics and the spectrum.
    void fill(XCDriver& d, const CompactFixture& f) {
        for (const wchar_t* kind : {L"I", L"MX", L"MN"}) {
            for (const wchar_t* prefix : {L"V", L"A", L"MDA", L"AP", L"NCOS"})
                for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                    add(d, {std::wstring(prefix) + kind + phase}, {kRtGraphBit});
            add(d, {std::wstring(L"HZ") + kind}, {kRtGraphBit});
        }
        add(d, {L"MDAPI", L"MDAPMX", L"MDAPMN", L"NMDVAI1"}, {kRtGraphBit});
        add(d, {L"DO1", L"DO2", L"DO3", L"DO4"}, {kRtEventBit, kRtScadaBit});
        for (const std::wstring& t : f.tariffs)
            for (const wchar_t* energy : {L"AE", L"NCE", L"RE", L"NRE", L"NAE"})
                add(d, {std::wstring(energy) + t}, {kRtGraphBit});
        for (int n = 1; n <= f.lastOrder; ++n)
            for (const wchar_t* kind : {L"V", L"A"})
                for (int p = 1; p <= 3; ++p)
                    add(d, {L"ARM" + std::to_wstring(n) + kind + std::to_wstring(p)}, {kRtGraphBit});
        add(d, {L"ARMA1", L"ARMA2", L"ARMA3", L"ARMV1", L"ARMV3"}, {kRtHarmonicBit});
    }
    template <class Creator> std::string selection(XCDriver& d, std::initializer_list<unsigned> bits) {
        return selectionDocument<Creator>(d, metrics, selectionKinds(bits));
    }
    template <class Creator> std::string maxMin(XCDriver& d) {
        return selectionMaxMinDocument<Creator>(d, metrics);
    }
    static std::string sheets(const std::string& xml) { return selectionSheetCaptions(xml, kRtTab); }
    // The items of the energy grid's line (0: the header row) as "w:what"
    // with what the check's reference, its caption or "gap".
    static std::string gridLine(const std::string& xml, int line) {
        const std::string grid = std::string(kRtTab) + "/sheet[text/textId='IDS_00181']/horizontal/vertical";
        const std::string row = grid + "/horizontal[" + std::to_string(line + 1) + "]";
        const int n = std::atoi(selectionXpath(xml, "count(" + row + "/*[not(self::size)])").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i) {
            const std::string item = row + "/*[not(self::size)][" + std::to_string(i) + "]";
            const std::string name = selectionXpath(xml, "name(" + item + ")");
            std::string what = name;
            if (name == "horizontal")
                what = selectionXpath(xml, "string(" + item + "/check/id)");
            else if (name == "multiCheck" && line == 0)
                what = selectionXpath(xml, "concat(" + item + "/text/textId," + item + "/text/textStr)");
            else if (name == "multiCheck")
                what = selectionXpath(xml, "string(" + item + "/check[1])");
            const std::string size = selectionXpath(xml, "string(" + item + "/size)");
            if (name == "gap" && size.find('-') == 0)
                continue; // the symbolic gaps between cells
            out += (out.empty() ? "" : " ") + size + ":" + what;
        }
        return out;
    }

    uint32_t code = 9000;
};

} // namespace

TEST_F(SelectionRedoxTolos, RedoxSheetsByRequestTypes) {
    const struct {
        std::initializer_list<unsigned> bits;
        const char* sheets;
        const char* outputs; // DO checks of the general sheet
    } cases[] = {
        {{kRtGraphBit}, "825 24534 181 808 809", "0"},
        {{kRtGraphBit, kRtHarmonicBit}, "825 24534 181 808 809 562", "0"},
        {{kRtHarmonicBit}, "562", "0"},
        {{kRtEventBit}, "825", "4"},
        {{kRtScadaBit}, "825", "4"},
    };
    for (const auto& c : cases) {
        SelectionFixtureDriver d(L"REDOX", L"RX1", new XCDriverVarsDevice());
        fill(d, CompactFixture());
        const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, c.bits);
        SCOPED_TRACE(c.sheets);
        EXPECT_EQ(c.sheets, sheets(xml));
        EXPECT_EQ(c.outputs, selectionXpath(xml, "count(//check[starts-with(id,'RX1.DO')])"));
    }
    // DO3 under III of column I, its label 573 with the number 3, no row
    // toggle; the MX and MN columns keep a gap in its place.
    SelectionFixtureDriver d(L"REDOX", L"RX2", new XCDriverVarsDevice());
    fill(d, CompactFixture());
    const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, {kRtEventBit});
    const std::string column = std::string(kRtTab) + "/sheet[1]/horizontal/vertical[2]/box/vertical";
    const std::string line = column + "/horizontal[check/id='RX2.DO3']";
    EXPECT_EQ("0 3 IDS_00573 3",
              selectionXpath(
                  xml, "concat(count(" + line + "/multiCheck),' ',count(" + line +
                           "/gap[size=25]),' ',//multiCheck[check='RX2.DO3']/text/textParams/textId,' '," +
                           "//multiCheck[check='RX2.DO3']/text/textParams/paramInteger)"));
    // The value columns are built although only column I has lines.
    EXPECT_EQ("25 25 25 25", selectionXpath(xml, std::string("concat(") + kRtTab +
                                                     "/sheet[1]/horizontal/vertical[1]/size,' '," + kRtTab +
                                                     "/sheet[1]/horizontal/vertical[2]/size,' '," + kRtTab +
                                                     "/sheet[1]/horizontal/vertical[3]/size,' '," + kRtTab +
                                                     "/sheet[1]/horizontal/vertical[4]/size)"));
}

TEST_F(SelectionRedoxTolos, RedoxGraphSelectionMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"REDOX", L"RX3", new XCDriverVarsDevice());
    fill(d, CompactFixture());
    const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, {kRtGraphBit, kRtHarmonicBit});
    // Maximum demand has no minimum; MDA (kind 33) is a standard row.
    EXPECT_EQ("1 0 1",
              selectionXpath(xml, "concat(count(//check[id='RX3.MDAPMX']),' ',"
                                  "count(//check[id='RX3.MDAPMN']),' ',count(//check[id='RX3.MDAMN1']))"));
    expectSelectionGolden(xml, "redox-graph");
}

// The energy grid: the header has a column per tariff some row reaches,
// the total last; every cell stands under its own column, a gap where its
// row lacks that tariff. A row ends at the first tariff that does not
// exist.
TEST_F(SelectionRedoxTolos, RedoxEnergyGrid) {
    const struct {
        std::vector<std::wstring> ae;  // AE's columns
        std::vector<std::wstring> nce; // NCE's columns
        const char* header;
        const char* aeLine;
        const char* nceLine;
    } cases[] = {
        // Four columns: the label and each cell at 20.
        {{L"", L"T1", L"T2", L"T3"},
         {L"", L"T1", L"T2", L"T3"},
         "20:gap 20:T1 20:T2 20:T3 20:IDS_32312",
         "20:V.AE 20:V.AET1 20:V.AET2 20:V.AET3 20:V.AE",
         ""},
        // Three columns: 22 and 26.
        {{L"", L"T1", L"T2"},
         {},
         "22:gap 26:T1 26:T2 26:IDS_32312",
         "22:V.AE 26:V.AET1 26:V.AET2 26:V.AE",
         ""},
        // NCE without T1: its scan ends at T1, though T2 exists; its
        // total stands under the total's header, gaps under T1 and T2.
        {{L"", L"T1", L"T2"},
         {L"", L"T2"},
         "22:gap 26:T1 26:T2 26:IDS_32312",
         "22:V.AE 26:V.AET1 26:V.AET2 26:V.AE",
         "22:V.NCE 26:gap 26:gap 26:V.NCE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        SelectionFixtureDriver d(L"REDOX", L"V", new XCDriverVarsDevice());
        for (const std::wstring& t : c.ae)
            add(d, {L"AE" + t}, {kRtGraphBit});
        for (const std::wstring& t : c.nce)
            add(d, {L"NCE" + t}, {kRtGraphBit});
        const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, {kRtGraphBit});
        EXPECT_EQ(c.header, gridLine(xml, 0));
        std::string ae = gridLine(xml, 1);
        // A line's label reads as its first reference.
        EXPECT_EQ(c.aeLine, ae);
        if (*c.nceLine != '\0') {
            EXPECT_EQ(c.nceLine, gridLine(xml, 2));
        }
    }
    // A tariff that exists without being offered gets no cell and no
    // header; the scan goes on to the next tariff.
    SelectionFixtureDriver d(L"REDOX", L"W", new XCDriverVarsDevice());
    add(d, {L"AE", L"AET2"}, {kRtGraphBit});
    add(d, {L"AET1"}, {kRtScadaBit});
    const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, {kRtGraphBit});
    EXPECT_EQ("20:gap 40:T2 40:IDS_32312", gridLine(xml, 0));
    EXPECT_EQ("20:W.AE 40:W.AET2 40:W.AE", gridLine(xml, 1));
}

// A harmonics sheet needs both halves (1-16 and 17-31), each of 17 lines.
TEST_F(SelectionRedoxTolos, RedoxHarmonicHalves) {
    const struct {
        int lastOrder;
        const char* sheets;
    } cases[] = {{16, "825 24534 181"}, {17, "825 24534 181 808 809"}, {31, "825 24534 181 808 809"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastOrder);
        SelectionFixtureDriver d(L"REDOX", L"RX4", new XCDriverVarsDevice());
        CompactFixture f;
        f.lastOrder = c.lastOrder;
        fill(d, f);
        const std::string xml = selection<XCSelectionXmlCreatorREDOX>(d, {kRtGraphBit});
        EXPECT_EQ(c.sheets, sheets(xml));
        if (c.lastOrder < 17)
            continue;
        const std::string page = std::string(kRtTab) + "/sheet[4]/horizontal";
        const std::string labels = "/horizontal/vertical[1]/box/vertical";
        EXPECT_EQ("41 41",
                  selectionXpath(xml, "concat(count(" + page + "/vertical[1]" + labels + "/*),' ',count(" +
                                          page + "/vertical[2]" + labels + "/*))"));
    }
}

TEST_F(SelectionRedoxTolos, RedoxMaxMin) {
    SelectionFixtureDriver d(L"REDOX", L"RX5", new XCDriverVarsDevice());
    fill(d, CompactFixture());
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinREDOX>(d);
    // Every variable that binds, whatever its flags: V, A, HZ, AP, NCOS,
    // MDA, MDAP; the label column at 34, the columns at 33.
    EXPECT_EQ("7 34 33 33",
              selectionXpath(xml, "concat(count(/varsSelection/horizontal/vertical[1]//multiCheck),"
                                  "' ',/varsSelection/horizontal/vertical[1]/size,' ',"
                                  "/varsSelection/horizontal/vertical[2]/size,' ',"
                                  "/varsSelection/horizontal/vertical[3]/size)"));
    expectSelectionGolden(xml, "redox-maxmin");
    d.setStatus(XCDriver::STATUS_NOINIT);
    EXPECT_EQ("2", selectionXpath(maxMin<XCSelectionXmlCreatorMaxMinREDOX>(d), "count(/varsSelection/*)"));
}

// The two TOLOS types: the plain one shows column I alone (50/50), no
// maximum demand and no harmonics; the extended one the three columns
// (25 x 4), its maximum demands as two-column rows and the harmonics of
// orders 1 to 16 only.
TEST_F(SelectionRedoxTolos, TolosTypes) {
    const struct {
        const wchar_t* type;
        const char* sheets;
        const char* general; // the general sheet's column sizes
        const char* power;   // the power sheet's items
        const char* demand;  // MDAI1, MDAMX1, MDAMN1 offered
    } cases[] = {
        {L"TOLOS", "825 24534 181", "50 50", "6", "0 0 0"},
        {L"TOLOSEXTENDED", "825 24534 181 808 809", "25 25 25 25", "9", "1 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        SelectionFixtureDriver d(c.type, L"TL1", new XCDriverVarsDevice());
        fill(d, CompactFixture());
        const std::string xml = selection<XCSelectionXmlCreatorTOLOS>(d, {kRtGraphBit});
        EXPECT_EQ(c.sheets, sheets(xml));
        const std::string general = std::string(kRtTab) + "/sheet[1]/horizontal";
        const int n = std::atoi(selectionXpath(xml, "count(" + general + "/vertical)").c_str());
        std::string sizes;
        for (int i = 1; i <= n; ++i)
            sizes += (i > 1 ? " " : "") +
                     selectionXpath(xml, "string(" + general + "/vertical[" + std::to_string(i) + "]/size)");
        EXPECT_EQ(c.general, sizes);
        EXPECT_EQ(c.power, selectionXpath(xml, std::string("count(") + kRtTab + "/sheet[2]/horizontal/*)"));
        EXPECT_EQ(c.demand, selectionXpath(
                                xml, "concat(count(//check[id='TL1.MDAI1']),' ',"
                                     "count(//check[id='TL1.MDAMX1']),' ',count(//check[id='TL1.MDAMN1']))"));
        if (c.type[5] == L'E') {
            // One half of orders 1 to 16, 17 lines; nothing of 17 and on.
            const std::string half = std::string(kRtTab) + "/sheet[4]/horizontal/vertical";
            EXPECT_EQ("1 16 0",
                      selectionXpath(xml, "concat(count(" + half + "),' ',count(" + half +
                                              "/horizontal/vertical[1]/box/vertical/multiCheck),' ',"
                                              "count(//check[id='TL1.ARM17V1']))"));
            expectSelectionGolden(xml, "tolos-extended");
        }
    }
}

// TOLOS columns stack their lines from the top: no share of 50 above or
// below, a gap right under the headers. The harmonic labels and lines share
// that frame, so each label is level with its line: a label column and the
// column beside it have as many items, the same gap under the headers.
TEST_F(SelectionRedoxTolos, TolosColumnsAreTopAligned) {
    SelectionFixtureDriver d(L"TOLOSEXTENDED", L"TL2", new XCDriverVarsDevice());
    fill(d, CompactFixture());
    const std::string xml = selection<XCSelectionXmlCreatorTOLOS>(d, {kRtGraphBit});
    const std::string general = std::string(kRtTab) + "/sheet[1]/horizontal";
    const std::string half = std::string(kRtTab) + "/sheet[4]/horizontal/vertical/horizontal";
    for (const std::string& page : {general, half}) {
        SCOPED_TRACE(page);
        const std::string labels = page + "/vertical[1]/box/vertical";
        const std::string values = page + "/vertical[2]/box/vertical";
        EXPECT_EQ("0 0", selectionXpath(xml, "concat(count(" + labels + "/gap[size=50]),' ',count(" + values +
                                                 "/gap[size=50]))"));
        EXPECT_EQ(selectionXpath(xml, "count(" + labels + "/*)"),
                  selectionXpath(xml, "count(" + values + "/*)"));
        const std::string under = selectionXpath(xml, "string(" + labels + "/*[5]/size)");
        EXPECT_EQ(under, selectionXpath(xml, "string(" + values + "/*[5]/size)"));
        EXPECT_NE(under, selectionXpath(xml, "string(" + labels + "/*[1]/size)"));
    }
}

// The tariff flag of the TOLOS driver: set, the consumed energies with
// their totals and T1, T2 (the generated ones left out), T1 and T2 ahead
// of the total; clear, the four totals. A tariff the device lacks is
// passed over.
TEST_F(SelectionRedoxTolos, TolosEnergiesByTariffFlag) {
    const struct {
        int tariffMode;
        const char* header;
        const char* lines;
    } cases[] = {
        {1, "22:gap 26:T1 26:T2 26:IDS_32312", "TX.AE TX.RE"},
        {0, "20:gap 80:IDS_32312", "TX.AE TX.RE TX.NAE TX.NRE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tariffMode);
        XCDriverDeviceTOLOS d(92);
        d.setName(L"TX");
        d.registerName();
        d.setTariffMode(c.tariffMode);
        // RE without T1: its T2 still has its cell.
        // The model's own table emptied down to the standard variables.
        d.getVariables()->clear(false);
        d.getVariables()->XCDriverVars::createVariables();
        add(d, {L"AE", L"AET1", L"AET2", L"RE", L"RET2", L"NAE", L"NRE", L"NAET1"}, {kRtGraphBit});
        const std::string xml = selection<XCSelectionXmlCreatorTOLOS>(d, {kRtGraphBit});
        EXPECT_EQ(c.header, gridLine(xml, 0));
        // The lines by their labels' first references.
        std::string firsts;
        for (int line = 1; line <= 4; ++line) {
            const std::string items = gridLine(xml, line);
            const size_t from = items.find(':') + 1;
            if (!items.empty())
                firsts += (firsts.empty() ? "" : " ") + items.substr(from, items.find(' ') - from);
        }
        EXPECT_EQ(c.lines, firsts);
        if (c.tariffMode == 1) {
            EXPECT_EQ("22:TX.RE 26:gap 26:TX.RET2 26:TX.RE", gridLine(xml, 2));
        }
    }
}

// Maximum/minimum: the extended type has the REDOX's columns; the plain
// type keeps no maxima or minima: root, images and four gaps.
TEST_F(SelectionRedoxTolos, TolosMaxMin) {
    SelectionFixtureDriver plain(L"TOLOS", L"TL3", new XCDriverVarsDevice());
    fill(plain, CompactFixture());
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinTOLOS>(plain);
    EXPECT_EQ("2 4 4 0", selectionXpath(xml, "concat(count(/varsSelection/image),' ',"
                                             "count(/varsSelection/horizontal/*),' ',"
                                             "count(/varsSelection/horizontal/gap),' ',count(//check))"));
    SelectionFixtureDriver extended(L"TOLOSEXTENDED", L"TL4", new XCDriverVarsDevice());
    fill(extended, CompactFixture());
    EXPECT_EQ("7", selectionXpath(maxMin<XCSelectionXmlCreatorMaxMinTOLOS>(extended),
                                  "count(/varsSelection/horizontal/vertical[1]//multiCheck)"));
}

// A model's selection callback answers only for its own driver class: a
// TOLOS driver gets nothing from the REDOX's or the BATOL's callback.
TEST_F(SelectionRedoxTolos, ADriverOfAnotherClassGetsNoSelection) {
    XCDriverDeviceTOLOS tolos(92);
    tolos.setName(L"TX2");
    tolos.registerName();
    for (VarsSelectionCallback callback : {&varsSelectionCallbackREDOX, &varsSelectionCallbackBATOL}) {
        XmlDocument out;
        EXPECT_EQ(0, callback(&tolos, out, selectionKinds({kRtGraphBit, kRtScadaBit}), &metrics, L"TX2"));
    }
}
