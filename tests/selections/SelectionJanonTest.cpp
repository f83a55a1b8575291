// The JANON selection, stand-alone and as module 554 of a line: its sheets
// by the request's types, the references named through the line, the
// maximum demand and energy tabs by tariff, the counters captioned by their
// own descriptions, the harmonic halves, the registration of 554 with the
// module selection factory, and the maximum/minimum selection.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "selections/ModuleSelectionFixtures.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorJANON.h"
#include "selections/XCSelectionXmlCreatorMaxMinJANON.h"
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

enum : unsigned { kJnEventBit = 2, kJnScadaBit = 4, kJnGraphBit = 6, kJnHarmonicBit = 7 };

const char kJnTab[] = "/varsSelection/horizontal/vertical/tab";

class SelectionJanon : public SelectionSuite {
protected:
    void add(SelectionFixtureModule& m, const std::vector<std::wstring>& names,
             std::initializer_list<int> flags,
             const char* description = "<text><textStr>v</textStr></text>") {
        for (const std::wstring& name : names) {
            XCVSVariable* v =
                m.getVariables()->addVariable(code++, name.c_str(), description, XCVSValue::TypeDOUBLE, 0, 0,
                                              0, 2, XCDriverVars::kNotStored, 0);
            ASSERT_NE(v, nullptr);
            XCVSFlagSet set;
            for (int bit : flags)
                set.set(static_cast<size_t>(bit));
            v->setFlags(set);
        }
    }
    // Measures, powers, demand and energies of the totals and T1 to T4,
    // harmonics 1 to lastOrder, the spectrum, quality events, counters.
    void fill(SelectionFixtureModule& m, int lastOrder = 40) {
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            for (const wchar_t* prefix : {L"V", L"A", L"AP", L"RP"})
                for (const wchar_t* phase : {L"1", L"2", L"3", L""})
                    add(m, {std::wstring(prefix) + kind + phase}, {kJnGraphBit});
        add(m, {L"HZI", L"HZMX"}, {kJnGraphBit});
        add(m, {L"DO1"}, {kJnScadaBit, kJnEventBit});
        for (const wchar_t* t : {L"", L"T1", L"T2", L"T3", L"T4"}) {
            for (const wchar_t* phase : {L"1", L"2", L"3", L""}) {
                add(m, {std::wstring(L"AE") + phase + t, std::wstring(L"TIME") + phase + t}, {kJnGraphBit});
                add(m, {std::wstring(L"MDAI") + phase + t, std::wstring(L"MDAMX") + phase + t},
                    {kJnGraphBit});
            }
        }
        for (int n = 1; n <= lastOrder; ++n)
            for (const wchar_t* kind : {L"V", L"A"})
                for (int p = 1; p <= 3; ++p)
                    add(m, {L"ARM" + std::to_wstring(n) + kind + std::to_wstring(p)}, {kJnGraphBit});
        add(m, {L"ARMA1", L"ARMA2", L"ARMA3"}, {kJnHarmonicBit});
        add(m, {L"OCEVQ1", L"OCEVQ"}, {kJnGraphBit});
        add(m, {L"C2"}, {kJnGraphBit}, "<text><textStr>Water meter</textStr></text>");
    }
    std::string standAlone(SelectionFixtureModule& m, std::initializer_list<unsigned> bits) {
        return selectionDocument<XCSelectionXmlCreatorJANON>(m, metrics, selectionKinds(bits));
    }
    // The module's layout as a line gateway's sheet gets it, written under
    // a root of its own.
    std::string onLine(XCSelectionXmlCreatorRSLINEModule& creator, std::initializer_list<unsigned> bits) {
        std::unique_ptr<XCDriverLayoutHorizontal> layout(creator.buildModuleSelection(selectionKinds(bits)));
        EXPECT_NE(layout, nullptr);
        XmlDocument out;
        XmlNode* root = out.createRoot(L"varsSelection");
        if (layout)
            layout->writeXml(root);
        return selectionCheckedText(out);
    }
    static std::string sheets(const std::string& xml, const std::string& tab) {
        return selectionSheetCaptions(xml, tab);
    }

    uint32_t code = 9000;
};

} // namespace

TEST_F(SelectionJanon, StandAloneSheetsByRequestTypes) {
    const struct {
        std::initializer_list<unsigned> bits;
        const char* sheets;
    } cases[] = {
        {{kJnGraphBit}, "825 24534 294 181 808 809 33045 487"},
        {{kJnGraphBit, kJnHarmonicBit}, "825 24534 294 181 808 809 562 33045 487"},
        {{kJnScadaBit}, "825"},
        {{5}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheets);
        SelectionFixtureModule m(0, 0, L"JN1");
        m.registerName();
        fill(m);
        const std::string xml = standAlone(m, c.bits);
        EXPECT_EQ("JN1 2",
                  selectionXpath(xml, "concat(/varsSelection/device,' ',count(/varsSelection/image))"));
        EXPECT_EQ(c.sheets, sheets(xml, kJnTab));
        if (*c.sheets == '\0') {
            // Nothing offered: the frame's gaps alone.
            EXPECT_EQ("0 2", selectionXpath(xml, "concat(count(//tab),' ',count(/varsSelection/horizontal/"
                                                 "vertical/gap))"));
        }
    }
    SelectionFixtureModule m(0, 0, L"JN2");
    m.registerName();
    fill(m);
    const std::string xml = standAlone(m, {kJnGraphBit});
    expectSelectionGolden(xml, "janon-graph");
    // The energy tariff sheets: the totals, then T1 to T4; tariff 3 asks
    // for AE1T3 ... AET3, and the TIME row twice.
    const std::string energy = std::string(kJnTab) + "/sheet[text/textId='IDS_00181']//tab";
    EXPECT_EQ("32312 622(1) 622(2) 622(3) 622(4)", sheets(xml, energy));
    EXPECT_EQ("1 1 2", selectionXpath(xml, "concat(count(" + energy +
                                               "/sheet[4]//check[id='JN2.AE1T3']),' ',"
                                               "count(" +
                                               energy +
                                               "/sheet[4]//check[id='JN2.AET3']),' ',"
                                               "count(" +
                                               energy + "/sheet[4]//check[id='JN2.TIMET3']))"));
}

// On a line every reference names the module through its line; the
// factory makes the creator of code 554.
TEST_F(SelectionJanon, LineHostedReferencesNameTheLine) {
    SelectionFixtureGateway line(L"LINE");
    SelectionFixtureModule module(2, 554, L"MOD");
    line.modules.push_back(&module);
    fill(module);
    XCSelectionXmlCreatorRSLINEModuleFactory factory;
    ASSERT_EQ(1, subscribeModuleSelection(factory, 554, &XCSelectionXmlCreatorJANON::create));
    std::unique_ptr<XCSelectionXmlCreatorRSLINEModule> creator(factory.create(&line, &module, &metrics));
    ASSERT_NE(creator, nullptr);
    const std::string xml = onLine(*creator, {kJnGraphBit});
    EXPECT_EQ("1 1 0",
              selectionXpath(xml, "concat(count(//check[id='LINE.MOD.AET1']),' ',"
                                  "count(//check[id='LINE.MOD.VI1']),' ',count(//check[id='MOD.VI1']))"));
    // No check images of its own on a line: the toggles carry none.
    EXPECT_EQ("0", selectionXpath(xml, "count(//multiCheck[checkedImage!=''])"));
    // Without a line name, the module's name alone.
    XCSelectionXmlCreatorJANON alone(nullptr, &module, &metrics);
    EXPECT_EQ(L"MOD", std::wstring(alone.getReferencePrefix().data()));
}

// 554 enters the process's factory at start-up; a second registration is
// refused and logged, never thrown.
TEST_F(SelectionJanon, RegistrationOf554) {
    registerSelectionsJANONModule();
    EXPECT_TRUE(XCSelectionXmlCreatorRSLINEModuleFactory::instance().has(554));
    EXPECT_NO_THROW(registerSelectionsJANONModule());
    XCSelectionXmlCreatorRSLINEModuleFactory factory;
    EXPECT_EQ(1, subscribeModuleSelection(factory, 554, &XCSelectionXmlCreatorJANON::create));
    EXPECT_EQ(0, subscribeModuleSelection(factory, 554, &XCSelectionXmlCreatorJANON::create));
}

// A maximum demand row shows its present line (with T1 to T4 on the tariff
// sheets); its toggle holds the total too; its label also selects the
// maxima. A counter is captioned by its own description, under III.
TEST_F(SelectionJanon, DemandAndCounterRows) {
    SelectionFixtureModule m(0, 0, L"JN3");
    m.registerName();
    fill(m);
    const std::string xml = standAlone(m, {kJnGraphBit});
    const std::string demand = std::string(kJnTab) + "/sheet[text/textId='IDS_00294']//tab/sheet[3]";
    const std::string line = demand + "//horizontal[check/id='JN3.MDAI1T2']";
    EXPECT_EQ("4 4 8 0", selectionXpath(xml, "concat(count(" + line + "/check),' ',count(" + line +
                                                 "/multiCheck/check),' ',count(" + demand +
                                                 "//multiCheck[text/textId='IDS_33931']/check),' ',"
                                                 "count(//check[id='JN3.MDAMX1T2']))"));
    const std::string counters = std::string(kJnTab) + "/sheet[text/textId='IDS_00487']";
    EXPECT_EQ("Water meter JN3.C2 3",
              selectionXpath(xml, "concat(" + counters + "//multiCheck[check='JN3.C2']/text/textStr,' '," +
                                      counters + "//horizontal[check]/check/id,' ',count(" + counters +
                                      "//horizontal[check]/gap[size=25]))"));
}

// The harmonics need both halves (1-20, 21-40), each of 20 lines.
TEST_F(SelectionJanon, HarmonicHalves) {
    const struct {
        int lastOrder;
        const char* harmonicSheets;
    } cases[] = {{20, "0"}, {35, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastOrder);
        SelectionFixtureModule m(0, 0, L"JN4");
        m.registerName();
        fill(m, c.lastOrder);
        const std::string xml = standAlone(m, {kJnGraphBit});
        EXPECT_EQ(c.harmonicSheets, selectionXpath(xml, std::string("count(") + kJnTab +
                                                            "/sheet[text/textId='IDS_00808' or "
                                                            "text/textId='IDS_00809'])"));
        if (c.lastOrder < 21)
            continue;
        // The second half: 15 orders and 5 empty lines, beside the two gaps
        // of row height that stand level with the headers.
        const std::string half =
            std::string(kJnTab) +
            "/sheet[text/textId='IDS_00808']/horizontal/vertical[2]/horizontal/vertical[1]/box/vertical";
        EXPECT_EQ("15 7", selectionXpath(xml, "concat(count(" + half + "/multiCheck),' ',count(" + half +
                                                  "/gap[size=-6]))"));
    }
}

TEST_F(SelectionJanon, MaxMin) {
    SelectionFixtureModule m(0, 0, L"JN5");
    m.registerName();
    fill(m);
    add(m, {L"NVAMX1", L"ANMX1"}, {kJnGraphBit});
    // V, A, HZ, AN, AP; no NVA row.
    EXPECT_EQ("5 0", selectionXpath(selectionMaxMinDocument<XCSelectionXmlCreatorMaxMinJANON>(m, metrics),
                                    "concat(count(/varsSelection/horizontal/vertical[1]//multiCheck),' ',"
                                    "count(//check[id='JN5.NVAMX1']))"));
    m.setStatus(XCDriver::STATUS_NOINIT);
    EXPECT_EQ("2", selectionXpath(selectionMaxMinDocument<XCSelectionXmlCreatorMaxMinJANON>(m, metrics),
                                  "count(/varsSelection/*)"));
}
