// The small meter selections on fixture devices: the Munin and FOLEN pages
// of present values, maxima and minima and their maximum/minimum pages, the
// TOREL, LG and JATE pages with their column rules, and the LG's
// maximum/minimum page. Documents are read back by xmllint and compared
// with golden files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorFOLEN.h"
#include "selections/XCSelectionXmlCreatorJATE.h"
#include "selections/XCSelectionXmlCreatorLG.h"
#include "selections/XCSelectionXmlCreatorMaxMinFOLEN.h"
#include "selections/XCSelectionXmlCreatorMaxMinLG.h"
#include "selections/XCSelectionXmlCreatorMaxMinMunin.h"
#include "selections/XCSelectionXmlCreatorMunin.h"
#include "selections/XCSelectionXmlCreatorTOREL.h"
#include "selections/SelectionTestSupport.h"

namespace {

// The page of a small meter document: root / horizontal / vertical /
// horizontal (the content).
const char kSmallContent[] = "/varsSelection/horizontal/vertical/horizontal";

class SelectionSmallMeters : public SelectionSuite {
protected:
    // Variables of the names with the flags given.
    void add(SelectionFixtureDriver& d, std::initializer_list<const wchar_t*> names,
             std::initializer_list<int> flags, int unit = 0) {
        for (const wchar_t* name : names)
            ASSERT_NE(d.add(code++, name, flags, "<text><textStr>v</textStr></text>", unit), nullptr)
                << std::string(name, name + std::wcslen(name));
    }

    // The document a creator writes, checked by xmllint; every build
    // answers 1.
    template <class Build> static std::string written(Build build) {
        XmlDocument out;
        EXPECT_EQ(1, build(out));
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    template <class Creator>
    std::string selection(SelectionFixtureDriver& d, std::initializer_list<unsigned> bits) {
        const SelectionTypeSet request = selectionKinds(bits);
        return written([&](XmlDocument& out) { return Creator(&d, &metrics).build(out, request); });
    }
    template <class Creator> std::string maxMin(SelectionFixtureDriver& d) {
        return written([&](XmlDocument& out) { return Creator(&d, &metrics).build(out); });
    }

    // The percentage sizes of the element's children, in order, with every
    // fixed size (font or row height) as "F".
    static std::string shares(const std::string& xml, const std::string& path) {
        const int n = std::atoi(selectionXpath(xml, "count(" + path + "/*[size])").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i) {
            std::string size =
                selectionXpath(xml, "string(" + path + "/*[size][" + std::to_string(i) + "]/size)");
            if (!size.empty() && size[0] == '-')
                size = "F";
            out += (i > 1 ? " " : "") + size;
        }
        return out;
    }
    // The references of the check boxes under the path (of the multi-checks
    // and the single ones), in document order.
    static std::string references(const std::string& xml, const std::string& path) {
        const std::string nodes = "(" + path + "//multiCheck/check | " + path + "//check/id)";
        const int n = std::atoi(selectionXpath(xml, "count" + nodes).c_str());
        std::string out;
        for (int i = 1; i <= n; ++i)
            out +=
                (i > 1 ? " " : "") + selectionXpath(xml, "string(" + nodes + "[" + std::to_string(i) + "])");
        return out;
    }
    // The caption ids of the shown boxes (the value columns), in order.
    static std::string columnCaptions(const std::string& xml) {
        const int n = std::atoi(selectionXpath(xml, "count(//box[not(hide='T')])").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i)
            out += (i > 1 ? " " : "") + selectionXpath(xml, "string((//box[not(hide='T')])[" +
                                                                std::to_string(i) + "]/text[1]/*[1])");
        return out;
    }

    // "text id|integer parameter" of the labels of the rows given.
    static std::string labelParams(const std::string& xml, const std::string& labels,
                                   std::initializer_list<int> rows) {
        std::string out;
        for (int row : rows) {
            const std::string text = "(" + labels + ")[" + std::to_string(row) + "]/text";
            out += (out.empty() ? "" : " ") +
                   selectionXpath(xml, "concat(" + text + "//textId,'|'," + text + "//paramInteger)");
        }
        return out;
    }
    // Loads a language table holding text 622 (the tariff columns'
    // caption) made by the peer script.
    void tariffText(const std::string& jsonText) {
        const std::string layout = "{\"entries\": [{\"id\": 622, \"text\": " + jsonText + "}]}";
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         host->at("small.stc"), layout});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/small.stc", nullptr));
    }

    uint32_t code = 7000;
};

// Graph (6), SCADA (4) and the maximum-only kind (9) of the fixtures.
const int kSmallMeterGraph = 6;

} // namespace

TEST_F(SelectionSmallMeters, MuninGraphPageMatchesItsGoldenFile) {
    SelectionFixtureDriver d(L"Munin", L"MU1", new XCDriverVarsDevice());
    add(d, {L"VI", L"VMX", L"VMN", L"AI", L"AMX", L"AE", L"NAE"}, {kSmallMeterGraph});
    // The current has no minimum; the active power is not there at all, so
    // its row closes up; the generated energy is not for graphs.
    add(d, {L"API"}, {2});
    const std::string xml = selection<XCSelectionXmlCreatorMunin>(d, {kSmallMeterGraph});
    EXPECT_EQ("IDS_00138 IDS_00184 IDS_00185", columnCaptions(xml));
    EXPECT_EQ("F 25 F 25 F 25 F 25 F", shares(xml, kSmallContent));
    EXPECT_EQ("0", selectionXpath(xml, "count(//image)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//tab)"));
    // Rows V, A, AE and NAE: the labels hold their rows, the one-value rows
    // their energy alone.
    EXPECT_EQ("MU1.VI MU1.VMX MU1.VMN MU1.AI MU1.AMX MU1.AE MU1.NAE", references(xml, "//box[hide='T']"));
    // The minimum column: its select-all check, then V's cell; A's row and
    // the energies' rows are gaps there.
    EXPECT_EQ("MU1.VMN MU1.VMN", references(xml, "//box[text/textId='IDS_00185']"));
    EXPECT_EQ("F F 50 F F F F F F F F F 50", shares(xml, "//box[text/textId='IDS_00185']/vertical"));
    // Every label has two pieces, the caption and the suffix (empty for V).
    EXPECT_EQ("2", selectionXpath(xml, "count((//box[hide='T']//multiCheck)[1]/text/*)"));
    expectSelectionGolden(xml, "munin-graph");
}

TEST_F(SelectionSmallMeters, MuninRowsFollowTheRequest) {
    SelectionFixtureDriver d(L"Munin", L"MU2", new XCDriverVarsDevice());
    add(d, {L"VI", L"VMN"}, {kSmallMeterGraph});
    add(d, {L"VMX"}, {9});
    // A request for the maxima only: the row shows its maximum alone, with
    // row-height gaps in the present and minimum columns.
    const std::string maxima = selection<XCSelectionXmlCreatorMunin>(d, {9});
    EXPECT_EQ("MU2.VMX", references(maxima, "//box[hide='T']"));
    EXPECT_EQ("", references(maxima, "//box[text/textId='IDS_00138']"));
    EXPECT_EQ("F F 50 F F F 50", shares(maxima, "//box[text/textId='IDS_00138']/vertical"));
    EXPECT_EQ("F F 50 F F F 50", shares(maxima, "//box[hide='T']/vertical"));
    // Nothing selectable: the bare frame.
    const std::string none = selection<XCSelectionXmlCreatorMunin>(d, {5});
    EXPECT_EQ("F 100 F", shares(none, "/varsSelection/horizontal"));
    EXPECT_EQ("0", selectionXpath(
                       none, "count(/varsSelection/horizontal/vertical/*[not(self::gap or self::size)])"));
    EXPECT_EQ("F F", shares(none, "/varsSelection/horizontal/vertical"));
}

TEST_F(SelectionSmallMeters, MuninMaxMinCentresItsColumnsAndOffersWhatBinds) {
    SelectionFixtureDriver d(L"Munin", L"MU3", new XCDriverVarsDevice());
    // Flags play no part; the current has a maximum only.
    add(d, {L"VMX", L"VMN"}, {});
    add(d, {L"AMX"}, {kSmallMeterGraph});
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinMunin>(d);
    EXPECT_EQ("2", selectionXpath(xml, "count(/varsSelection/image)"));
    EXPECT_EQ("F 60 F 20 F 20 F", shares(xml, "/varsSelection/horizontal"));
    EXPECT_EQ("MU3.VMX MU3.VMN MU3.AMX", references(xml, "//box[hide='T']"));
    EXPECT_EQ("MU3.VMN MU3.VMN", references(xml, "//box[text/textId='IDS_00185']"));
    // The minimum column: head, V's row, a gap where A has no minimum.
    EXPECT_EQ("F F F F F F", shares(xml, "//box[text/textId='IDS_00185']/vertical"));
    EXPECT_EQ("F 50 F F F 50 F", shares(xml, "/varsSelection/horizontal/vertical[2]"));
    expectSelectionGolden(xml, "munin-maxmin");

    d.setStatus(XCDriver::STATUS_NOINIT);
    const std::string unread = maxMin<XCSelectionXmlCreatorMaxMinMunin>(d);
    EXPECT_EQ("2", selectionXpath(unread, "count(/varsSelection/*)"));
}

TEST_F(SelectionSmallMeters, FolenLabelsSayTheirScaleAndTheirUnit) {
    SelectionFixtureDriver d(L"FOLEN", L"FO1", new XCDriverVarsDevice());
    // Unit code 9 is "%"; 0 has no text.
    add(d, {L"TCI", L"TCMX", L"TCMN", L"TFI", L"RHI"}, {kSmallMeterGraph});
    add(d, {L"RHMX", L"RHMN"}, {kSmallMeterGraph}, 9);
    // The dew point's maximum is missing: its minimum gives the unit.
    add(d, {L"DPCMN"}, {kSmallMeterGraph}, 9);
    const std::string xml = selection<XCSelectionXmlCreatorFOLEN>(d, {kSmallMeterGraph});
    const std::string labels = "//box[hide='T']//multiCheck";
    EXPECT_EQ(
        "IDS_32750| (\xC2\xB0"
        "C)",
        selectionXpath(xml, "concat((" + labels + ")[1]/text/textId,'|',(" + labels + ")[1]/text/textStr)"));
    EXPECT_EQ(" (\xC2\xB0"
              "F)",
              selectionXpath(xml, "string((" + labels + ")[2]/text/textStr)"));
    // The humidity has its caption alone.
    EXPECT_EQ("1", selectionXpath(xml, "count((" + labels + ")[3]/text/*)"));
    expectSelectionGolden(xml, "folen-graph");

    const std::string extremes = maxMin<XCSelectionXmlCreatorMaxMinFOLEN>(d);
    auto label = [&](int row) {
        return selectionXpath(extremes,
                              "string((//box[hide='T']//multiCheck)[" + std::to_string(row) + "]/text)");
    };
    EXPECT_EQ("IDS_32750", label(1));     // TC: no unit
    EXPECT_EQ("IDS_35625 (%)", label(2)); // RH
    EXPECT_EQ("IDS_35631 (%)", label(3)); // DPC, from its minimum
    EXPECT_EQ("FO1.TCMX FO1.TCMN FO1.RHMX FO1.RHMN FO1.DPCMN", references(extremes, "//box[hide='T']"));
}

// TOREL: which columns show, and how the page is split.
TEST_F(SelectionSmallMeters, TorelColumnsCloseUp) {
    SelectionFixtureDriver d(L"TOREL", L"TO1", new XCDriverVarsDevice());
    add(d, {L"AE", L"PAE", L"IE"}, {kSmallMeterGraph});
    add(d, {L"DO1", L"DO2"}, {2, 4});
    const struct {
        std::initializer_list<unsigned> bits;
        const char* content;
        const char* captions;
        const char* labels;
    } cases[] = {
        // Energies: both columns; IE's second counter is a gap.
        {{kSmallMeterGraph}, "F 34 F 33 F 33 F", "IDS_32943 IDS_32944", "TO1.AE TO1.PAE TO1.IE"},
        // The pulse outputs alone: one column, centred between gaps of 17.
        {{4}, "F 17 33 F 33 17 F", "IDS_32943", "TO1.DO1 TO1.DO2"},
        {{2, kSmallMeterGraph},
         "F 34 F 33 F 33 F",
         "IDS_32943 IDS_32944",
         "TO1.AE TO1.PAE TO1.IE TO1.DO1 TO1.DO2"},
        // Nothing: the bare frame.
        {{5}, "", "", ""},
    };
    for (const auto& c : cases) {
        const std::string xml = selection<XCSelectionXmlCreatorTOREL>(d, c.bits);
        EXPECT_EQ(c.content, shares(xml, kSmallContent)) << c.content;
        EXPECT_EQ(c.captions, columnCaptions(xml)) << c.content;
        EXPECT_EQ(c.labels, references(xml, "//box[hide='T']")) << c.content;
    }
    const std::string outputs = selection<XCSelectionXmlCreatorTOREL>(d, {4});
    // Rows spread evenly: a = 4, b = 25; the label column and the value
    // column stack the same items.
    EXPECT_EQ("25 F 25 F 25 F 25", shares(outputs, "//box[hide='T']/vertical"));
    EXPECT_EQ("25 F 25 F 25 F 25", shares(outputs, "//box[text/textId='IDS_32943']/horizontal/vertical"));
    // The outputs' labels are the caption alone; a cell is a box as wide
    // as a row is high, centred.
    EXPECT_EQ("1", selectionXpath(outputs, "count((//box[hide='T']//multiCheck)[1]/text/*)"));
    EXPECT_EQ("50 F 50", shares(outputs, "(//box[text/textId='IDS_32943']//check[id]/..)[1]"));
    expectSelectionGolden(selection<XCSelectionXmlCreatorTOREL>(d, {2, kSmallMeterGraph}),
                          "torel-graph-event");
}

// LG: what SCADA adds, and the one-value rows.
TEST_F(SelectionSmallMeters, LgOffersItsGeneratedEnergyAndOutputToScadaOnly) {
    SelectionFixtureDriver d(L"LG", L"LG1", new XCDriverVarsDevice());
    add(d, {L"VI1", L"VMX1", L"HZI", L"HZMX", L"AE", L"PAE", L"DO1"}, {2, 4, kSmallMeterGraph});
    add(d, {L"AMX1"}, {kSmallMeterGraph});
    const struct {
        std::initializer_list<unsigned> bits;
        const char* labels;
    } cases[] = {
        {{kSmallMeterGraph}, "LG1.VI1 LG1.VMX1 LG1.HZI LG1.HZMX LG1.AMX1 LG1.AE"},
        {{2}, "LG1.VI1 LG1.VMX1 LG1.HZI LG1.HZMX LG1.AE"},
        {{4}, "LG1.VI1 LG1.VMX1 LG1.HZI LG1.HZMX LG1.AE LG1.PAE LG1.DO1"},
        {{5}, ""},
    };
    for (const auto& c : cases) {
        const std::string xml = selection<XCSelectionXmlCreatorLG>(d, c.bits);
        EXPECT_EQ(c.labels, references(xml, "//box[hide='T']")) << c.labels;
        // The columns are there also without a row.
        EXPECT_EQ("F 34 F 33 F 33 F", shares(xml, kSmallContent)) << c.labels;
        EXPECT_EQ("IDS_00138 IDS_00184", columnCaptions(xml)) << c.labels;
    }
    const std::string scada = selection<XCSelectionXmlCreatorLG>(d, {4});
    const std::string last = "(//box[hide='T']//multiCheck)[last()]";
    EXPECT_EQ("IDS_00573 1", selectionXpath(scada, "string(" + last + "/text)"));
    // Five rows in the maximum column: the head and two cells (V, HZ);
    // AE, PAE and DO1 are gaps of row height there.
    EXPECT_EQ("F F 50 F F F F F F F F F F F 50", shares(scada, "//box[text/textId='IDS_00184']/vertical"));
    EXPECT_EQ("3", selectionXpath(scada, "count(//box[text/textId='IDS_00184']/vertical/horizontal)"));
    EXPECT_EQ("LG1.VMX1 LG1.HZMX LG1.VMX1 LG1.HZMX", references(scada, "//box[text/textId='IDS_00184']"));
    expectSelectionGolden(scada, "lg-scada");
}

// LG's maximum/minimum page: the columns written once, framed.
TEST_F(SelectionSmallMeters, LgMaxMinWritesItsColumnsOnce) {
    SelectionFixtureDriver d(L"LG", L"LG2", new XCDriverVarsDevice());
    add(d, {L"HZMX"}, {});
    const std::string xml = maxMin<XCSelectionXmlCreatorMaxMinLG>(d);
    EXPECT_EQ("1", selectionXpath(xml, "count(/varsSelection/vertical)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(/varsSelection/horizontal)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//image)"));
    EXPECT_EQ("F 100 F", shares(xml, "/varsSelection/vertical"));
    EXPECT_EQ("10 40 F 40 10", shares(xml, "/varsSelection/vertical/horizontal"));
    EXPECT_EQ("1", selectionXpath(xml, "count(//check[id='LG2.HZMX'])"));
    EXPECT_EQ("LG2.HZMX", references(xml, "//box[hide='T']"));
    EXPECT_EQ("IDS_00135", selectionXpath(xml, "string(//box[hide='T']//multiCheck/text/textId)"));
    EXPECT_EQ("LG2.HZMX LG2.HZMX", references(xml, "//box[text/textId='IDS_00184']"));
    expectSelectionGolden(xml, "lg-maxmin");

    d.setStatus(XCDriver::STATUS_NOINIT);
    const std::string unread = maxMin<XCSelectionXmlCreatorMaxMinLG>(d);
    EXPECT_EQ("0", selectionXpath(unread, "count(//vertical | //horizontal)"));
    EXPECT_EQ("2", selectionXpath(unread, "count(/varsSelection/*)"));
}

// JATE: the value columns that hold a box share 70 percent.
TEST_F(SelectionSmallMeters, JateColumnWidthsFollowTheColumnsShown) {
    tariffText("\"T%d\"");
    const struct {
        std::initializer_list<const wchar_t*> names;
        const char* content;
        const char* captions;
    } cases[] = {
        {{L"DO1", L"C2"}, "F 20 30 30 F 20 F", "IDS_32943"},
        {{L"AE", L"PAE", L"NIE"}, "F 0 30 35 F 35 F F", "IDS_32943 IDS_32944"},
        {{L"AE", L"AET1", L"AET2"}, "F 0 31 23 F 23 F 23 F F", "IDS_32943 T1 T2"},
        {{L"AE", L"PAE", L"AET1", L"AET3"}, "F 1 30 17 F 17 F 17 F 17 1 F", "IDS_32943 IDS_32944 T1 T3"},
        {{L"AE", L"PAE", L"AET1", L"AET2", L"AET3"},
         "F 0 30 14 F 14 F 14 F 14 F 14 F",
         "IDS_32943 IDS_32944 T1 T2 T3"},
        {{}, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::wstring name = L"JA" + std::to_wstring(++n);
        SelectionFixtureDriver d(L"JATE", name.c_str(), new XCDriverVarsDevice());
        add(d, c.names, {kSmallMeterGraph});
        const std::string xml = selection<XCSelectionXmlCreatorJATE>(d, {kSmallMeterGraph});
        EXPECT_EQ(c.content, shares(xml, kSmallContent)) << c.captions;
        EXPECT_EQ(c.captions, columnCaptions(xml)) << c.captions;
    }
}

// JATE: the rows' captions, and the tariff caption formatted from the
// language text whatever the text holds.
TEST_F(SelectionSmallMeters, JateCaptionsAndTariffTexts) {
    SelectionFixtureDriver d(L"JATE", L"JT1", new XCDriverVarsDevice());
    add(d, {L"AE", L"PAE", L"AET1", L"NAE", L"DO1", L"DI2", L"C1"}, {kSmallMeterGraph});
    tariffText("\"T%d\"");
    const std::string xml = selection<XCSelectionXmlCreatorJATE>(d, {kSmallMeterGraph});
    EXPECT_EQ("JT1.AE JT1.PAE JT1.AET1 JT1.NAE JT1.DO1 JT1.DI2 JT1.C1", references(xml, "//box[hide='T']"));
    const std::string labels = "//box[hide='T']//multiCheck";
    EXPECT_EQ("IDS_00566 (+)", selectionXpath(xml, "string((" + labels + ")[1]/text)"));
    EXPECT_EQ("IDS_00566 (-)", selectionXpath(xml, "string((" + labels + ")[2]/text)"));
    // DO1: text 572 with the integer 1; DI2: 572 with 2; C1: 32065 with 1.
    EXPECT_EQ("IDS_00572|1 IDS_00572|2 IDS_32065|1", labelParams(xml, labels, {3, 4, 5}));
    expectSelectionGolden(xml, "jate-tariff-1");

    const std::string longText(300, 'x');
    const struct {
        std::string json;
        std::string caption;
    } texts[] = {
        {"\"Tarifa %d\"", "Tarifa 1"},
        {"\"%s\"", "%s"},
        {"\"%n\"", "%n"},
        {"\"%d%n%s%x\"", "1%n%s%x"},
        {"\"" + longText + "%d\"", longText + "1"},
    };
    for (const auto& t : texts) {
        tariffText(t.json);
        EXPECT_EQ(t.caption, selectionXpath(selection<XCSelectionXmlCreatorJATE>(d, {kSmallMeterGraph}),
                                            "string((//box[not(hide='T')])[3]/text/textStr)"))
            << t.json;
    }
}
