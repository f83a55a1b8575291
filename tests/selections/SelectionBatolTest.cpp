// The BATOL selection on fixture devices: its six sheets, the energy tab
// by tariff with the costs and emissions, the value columns' heads that are
// disabled without references, the grids of the digital output and the
// active tariff, and the maximum/minimum selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorBATOL.h"
#include "selections/XCSelectionXmlCreatorMaxMinBATOL.h"

namespace {

enum : unsigned { kBtScadaBit = 4, kBtGraphBit = 6 };

const char kBtTab[] = "/varsSelection/horizontal/vertical/tab";
const std::string kBtEnergyTab = std::string(kBtTab) + "/sheet[text/textId='IDS_00181']//tab";

class SelectionBatol : public SelectionSuite {
protected:
    void add(SelectionFixtureDriver& d, const std::vector<std::wstring>& names,
             std::initializer_list<int> flags,
             const char* description = "<text><textStr>v</textStr></text>") {
        for (const std::wstring& name : names)
            ASSERT_NE(d.add(code++, name.c_str(), flags, description), nullptr);
    }
    // Measures with maxima (no minima), powers, demand, energies of the
    // totals and T1, costs of T1 and T2, the output and the tariff.
    void fill(SelectionFixtureDriver& d) {
        for (const wchar_t* kind : {L"I", L"MX"}) {
            for (const wchar_t* prefix : {L"V", L"A", L"AP", L"NCOS", L"MD"})
                for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                    add(d, {std::wstring(prefix) + kind + phase}, {kBtGraphBit});
            add(d, {std::wstring(L"HZ") + kind}, {kBtGraphBit});
        }
        for (const wchar_t* t : {L"", L"T1"})
            for (const wchar_t* energy : {L"AE", L"NRE"})
                for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                    add(d, {std::wstring(energy) + (*phase != 0 ? phase : L"") + t}, {kBtGraphBit});
        add(d, {L"RCOSTT1", L"RCOSTT2", L"NRKGCO2T2"}, {kBtGraphBit});
        add(d, {L"DO1"}, {kBtScadaBit}, "<text><textStr>Relay 1</textStr></text>");
        add(d, {L"ACTIVETARIFF"}, {kBtScadaBit});
    }
    std::string selection(SelectionFixtureDriver& d, std::initializer_list<unsigned> bits) {
        return selectionDocument<XCSelectionXmlCreatorBATOL>(d, metrics, selectionKinds(bits));
    }
    static std::string sheets(const std::string& xml, const std::string& tab) {
        return selectionSheetCaptions(xml, tab);
    }

    uint32_t code = 9000;
};

} // namespace

TEST_F(SelectionBatol, SheetsAndEnergyTab) {
    SelectionFixtureDriver d(L"BATOL", L"BT1", new XCDriverVarsDevice());
    fill(d);
    const std::string xml = selection(d, {kBtGraphBit, kBtScadaBit});
    EXPECT_EQ("825 24534 271 181 / 25010 571 38634", sheets(xml, kBtTab));
    EXPECT_EQ("32312 622(1) 38261", sheets(xml, kBtEnergyTab));
    // Tariff 1: AE1T1, AE2T1, AE3T1 under L1 to L3, their toggle without
    // the total AET1, which the label holds.
    const std::string row =
        kBtEnergyTab + "/sheet[2]//box[text/textId='IDS_00138']/vertical/horizontal[check/id='BT1.AE1T1']";
    EXPECT_EQ("BT1.AE1T1 BT1.AE2T1 BT1.AE3T1 BT1.AET1 3 4 T",
              selectionXpath(xml, "concat(" + row + "/check[1]/id,' '," + row + "/check[2]/id,' '," + row +
                                      "/check[3]/id,' '," + row + "/check[4]/id,' ',count(" + row +
                                      "/multiCheck/check),' ',count(//multiCheck[text/textId='IDS_00566']"
                                      "[check='BT1.AE1T1']/check),' '," +
                                      kBtEnergyTab + "/sheet[2]//box[text/textId='IDS_00138']/hide)"));
    expectSelectionGolden(xml, "batol-graph");
}

// Heads that hold nothing are disabled, and the select-all check of a
// column that holds nothing; the maximum column holds no minima.
TEST_F(SelectionBatol, EmptyHeadsAreDisabled) {
    SelectionFixtureDriver d(L"BATOL", L"BT2", new XCDriverVarsDevice());
    add(d, {L"VI1", L"VI2", L"VMX"}, {kBtGraphBit});
    const std::string xml = selection(d, {kBtGraphBit});
    const std::string page = std::string(kBtTab) + "/sheet[1]/horizontal";
    const struct {
        int column;
        const char* enabled; // select-all, L1, L2, L3, III
    } cases[] = {{2, "T T T F F"}, {3, "T F F F T"}, {4, "F F F F F"}};
    for (const auto& c : cases) {
        const std::string box = page + "/vertical[" + std::to_string(c.column) + "]/box/vertical";
        std::string enabled;
        for (int k = 1; k <= 5; ++k)
            enabled += (k > 1 ? " " : "") +
                       selectionXpath(xml, "string((" + box + "/horizontal[position() <= 2]/multiCheck)[" +
                                               std::to_string(k) + "]/enabled)");
        EXPECT_EQ(c.enabled, enabled) << c.column;
    }
    // The MX line has only its total: a gap of row height where its
    // toggle would be; the I line keeps its toggle.
    EXPECT_EQ("0 1",
              selectionXpath(
                  xml, "concat(count(" + page +
                           "/vertical[3]/box/vertical/horizontal[check/id='BT2.VMX']/multiCheck),"
                           "' ',count(" +
                           page + "/vertical[2]/box/vertical/horizontal[check/id='BT2.VI1']/multiCheck))"));
}

// The cost and emission sheet: a code offered for T2 only keeps a gap of
// 50 in the T1 cell.
TEST_F(SelectionBatol, CostSheetByTariff) {
    SelectionFixtureDriver d(L"BATOL", L"BT3", new XCDriverVarsDevice());
    add(d, {L"RCOSTT1", L"RCOSTT2", L"NRKGCO2T2"}, {kBtGraphBit});
    const std::string xml = selection(d, {kBtGraphBit});
    EXPECT_EQ("38261", sheets(xml, kBtEnergyTab));
    const std::string cells = "//horizontal[horizontal/check/id='BT3.NRKGCO2T2']/horizontal";
    EXPECT_EQ("gap 50 BT3.NRKGCO2T2 BT3.NRKGCO2T2",
              selectionXpath(xml, "concat(name(" + cells + "/*[2]),' '," + cells + "/*[2]/size,' '," + cells +
                                      "/check/id,' ',//multiCheck[text/textId='IDS_38255']/check)"));
}

// The grids of the digital output and of the active tariff: one row of
// four places filled column by column, captioned by the variable's own
// description; only what is offered.
TEST_F(SelectionBatol, GridGroups) {
    SelectionFixtureDriver d(L"BATOL", L"BT4", new XCDriverVarsDevice());
    add(d, {L"DO1"}, {kBtScadaBit}, "<text><textStr>Relay 1</textStr></text>");
    add(d, {L"ACTIVETARIFF"}, {kBtGraphBit});
    const std::string scada = selection(d, {kBtScadaBit});
    EXPECT_EQ("571", sheets(scada, kBtTab));
    const std::string row = std::string(kBtTab) + "/sheet[1]/vertical/horizontal/vertical/horizontal";
    EXPECT_EQ("100 25 Relay 1 gap gap gap gap gap",
              selectionXpath(scada, "concat(" + row + "/size,' '," + row + "/check/size,' '," + row +
                                        "/check/text/textStr,' ',name(" + row + "/*[3]),' ',name(" + row +
                                        "/*[4]),' ',name(" + row + "/*[5]),' ',name(" + row +
                                        "/*[6]),' ',name(" + row + "/*[7]))"));
    EXPECT_EQ("6", selectionXpath(scada, "count(" + row + "/*[not(self::size)])"));
    EXPECT_EQ("38634", sheets(selection(d, {kBtGraphBit}), kBtTab));
    // Nothing offered: no sheet, still a document.
    EXPECT_EQ("", sheets(selection(d, {2}), kBtTab));
}

TEST_F(SelectionBatol, MaxMin) {
    SelectionFixtureDriver d(L"BATOL", L"BT5", new XCDriverVarsDevice());
    fill(d);
    add(d, {L"DVMX1", L"DAMX1"}, {kBtGraphBit});
    const std::string xml = selectionMaxMinDocument<XCSelectionXmlCreatorMaxMinBATOL>(d, metrics);
    // V, A, HZ, AP, NCOS, MD; no DV or DA row.
    EXPECT_EQ("6 0 0",
              selectionXpath(xml, "concat(count(/varsSelection/horizontal/vertical[1]//multiCheck),' ',"
                                  "count(//check[id='BT5.DVMX1']),' ',count(//check[id='BT5.DAMX1']))"));
    d.setStatus(XCDriver::STATUS_NOINIT);
    EXPECT_EQ("2", selectionXpath(selectionMaxMinDocument<XCSelectionXmlCreatorMaxMinBATOL>(d, metrics),
                                  "count(/varsSelection/*)"));
}
