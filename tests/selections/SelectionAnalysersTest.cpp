/*
 * Builds the variable selection documents of the analyser types over fixture drivers and checks
 * their layout and references with XPath. A test gives a driver a list of variable names with
 * property flags, passes a request of kinds to the creator for the driver's type, and queries the
 * resulting XML text. A variable is offered by the standard creators only when its flags meet the
 * request; the max-min creators take no request. The host with its image files and the layout
 * metrics are shared through the fixture, and image ids differ from one build to the next, so
 * whole documents are compared only in normalised form.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cwchar>
#include <string>
#include <vector>

#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorBABA.h"
#include "selections/XCSelectionXmlCreatorFIJUK.h"
#include "selections/XCSelectionXmlCreatorMOROD.h"
#include "selections/XCSelectionXmlCreatorMaxMinBABA.h"
#include "selections/XCSelectionXmlCreatorMaxMinFIJUK.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

// A host root with both check images, the set-up and the image loader.
class SelectionAnalysers : public SelectionSuite {
protected:
    // The result of unlink is ignored, so removing an image that is already gone is no error. The
    // max-min test counts two images, so a removal must not outlast the test that made it.
    static void removeImage(const char* name) {
        ::unlink(host->at(std::string("usr/share/telvaro/resources/") + name).c_str());
    }

    // The variables by name, each with the property flags given; codes
    // count up from 7000.
    static void addAnalyserVars(SelectionFixtureDriver& d, const std::vector<std::wstring>& names,
                                std::initializer_list<int> flags = {6}) {
        // The codes restart at 7000 on each call, so a second call on the same driver would hand
        // out the same codes again; the tests call this once per driver. A failed assertion leaves
        // only this function, and the test goes on with the variables added so far.
        uint32_t code = 7000;
        for (const std::wstring& name : names)
            ASSERT_NE(d.add(code++, name.c_str(), flags), nullptr) << std::string(name.begin(), name.end());
    }

    // The creator follows the driver's type name, compared as text, and any type other than FIJUK
    // or MOROD gets the BABA creator. The document is turned into text before it goes out of
    // scope, so callers keep nothing of the build but the string.
    std::string standardXml(SelectionFixtureDriver& d, const SelectionTypeSet& request) {
        XmlDocument out;
        int result = 0;
        if (std::wstring(d.getType()) == L"FIJUK")
            result = XCSelectionXmlCreatorFIJUK(&d, &metrics).build(out, request);
        else if (std::wstring(d.getType()) == L"MOROD")
            result = XCSelectionXmlCreatorMOROD(&d, &metrics).build(out, request);
        else
            result = XCSelectionXmlCreatorBABA(&d, &metrics).build(out, request);
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns a string. A build counts as successful even when the device
        // offers nothing.
        EXPECT_EQ(result, 1);
        return selectionText(out);
    }
};

// The four phase names of a kind: VI1, VI2, VI3, VI.
std::vector<std::wstring> analyserSelPhases(const std::wstring& prefix, const std::wstring& kind) {
    return {prefix + kind + L"1", prefix + kind + L"2", prefix + kind + L"3", prefix + kind};
}

// Names VI1 .. VI12 .. for the cases below.
std::vector<std::wstring> analyserSelNames(std::initializer_list<std::vector<std::wstring>> groups) {
    // The groups are joined in the order given and duplicates are kept. Three groups of four phase
    // names give twelve variables.
    std::vector<std::wstring> out;
    for (const auto& g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

// Only phase 1 of each order is made: last = 16 gives ARM1A1 to ARM16A1. A last below 1 gives an
// empty list.
std::vector<std::wstring> analyserSelHarmonics(int last) {
    std::vector<std::wstring> out;
    for (int k = 1; k <= last; ++k)
        out.push_back(L"ARM" + std::to_wstring(k) + L"A1");
    return out;
}

// One device and one question about its document. The XPath usually joins several facts with
// concat, so expected is a string even for counts and comparisons: "4 15 true" holds two counts
// and an equality.
struct AnalyserSelLayoutCase {
    const char* what;
    const wchar_t* type;
    std::vector<std::wstring> variables;
    std::string xpath;
    std::string expected;
};

// Column boxes by caption: I 138, MX 184, MN 185.
const std::string kSelI = "//box[text/textId='IDS_00138']";
const std::string kSelMX = "//box[text/textId='IDS_00184']";
const std::string kSelMN = "//box[text/textId='IDS_00185']";
// These paths are pasted into longer expressions, so each must remain something that further steps
// can be appended to. The sheets are found by the text id of their caption, not by position,
// because a sheet with nothing to show is left out.
const std::string kSelGeneral = "//tab/sheet[text/textId='IDS_03329']/horizontal";
const std::string kSelHarmonics = "//tab/sheet[text/textId='IDS_00562']/horizontal";

TEST_F(SelectionAnalysers, LayoutOfTheSheetsFollowsWhatTheDeviceOffers) {
    // The expected sizes add up to 100: four columns of 25, or three of 33 with 1 over, or two of
    // 50. In concat an absent node becomes an empty string, so a lost element shows as missing
    // text, not as an error. In the digital case the two spaces before the 3 are the separator and
    // the leading space of the label itself.
    const std::vector<AnalyserSelLayoutCase> cases = {
        {"all three value columns: four columns at 25 %, no margins", L"BABA",
         analyserSelNames(
             {analyserSelPhases(L"V", L"I"), analyserSelPhases(L"V", L"MX"), analyserSelPhases(L"V", L"MN")}),
         "concat(count(" + kSelGeneral + "/vertical[size=25]),' ',count(" + kSelGeneral + "/gap[size>0]))",
         "4 0"},
        {"no minimum: three columns at 33 %, the odd 1 % on the right", L"BABA",
         analyserSelNames({analyserSelPhases(L"V", L"I"), analyserSelPhases(L"V", L"MX")}),
         "concat(count(" + kSelGeneral + "/vertical[size=33]),' ',count(" + kSelGeneral +
             "/gap[size>0]),' '," + kSelGeneral + "/*[last()]/size,' ',count(" + kSelMN + "))",
         "3 1 1 0"},
        {"instant values only: labels and column I at 50 %", L"BABA", analyserSelPhases(L"V", L"I"),
         "count(" + kSelGeneral + "/vertical[size=50])", "2"},
        {"line voltages VI12, VI23, VI31, VI123 under L1, L2, L3, III",
         L"BABA",
         {L"VI12", L"VI23", L"VI31", L"VI123"},
         "concat(" + kSelI + "//multiCheck[text/textStr='L1']/check,' '," + kSelI +
             "//multiCheck[text/textStr='L2']/check,' '," + kSelI +
             "//multiCheck[text/textStr='L3']/check,' '," + kSelI + "//multiCheck[text/textStr='III']/check)",
         "PM1.VI12 PM1.VI23 PM1.VI31 PM1.VI123"},
        {"frequency under L1 of each column, nothing under III",
         L"BABA",
         {L"HZI", L"HZMX", L"HZMN"},
         "concat(" + kSelI + "//multiCheck[text/textStr='L1']/check,' '," + kSelMX +
             "//multiCheck[text/textStr='L1']/check,' '," + kSelMN +
             "//multiCheck[text/textStr='L1']/check,' '," + "count(//multiCheck[text/textStr='III']/check))",
         "PM1.HZI PM1.HZMX PM1.HZMN 0"},
        {"phases without their total: III stays a gap, the toggle holds the phases",
         L"BABA",
         {L"VI1", L"VI2", L"VI3"},
         "concat(count(" + kSelI + "/vertical/horizontal[3]/gap[size=25]),' ',count(" + kSelI +
             "/vertical/horizontal[3]/multiCheck/check))",
         "1 3"},
        {"a total sits under III of column I, the other columns have no line",
         L"BABA",
         {L"AE"},
         "concat(count(" + kSelI + "/vertical/horizontal[3]/gap[size=25]),' '," + kSelI +
             "/vertical/horizontal[3]/check/id,' ',count(" + kSelGeneral + "/vertical))",
         "3 PM1.AE 2"},
        {"maximum demand never has a minimum",
         L"BABA",
         {L"MDI1", L"MDMX1", L"MDMN1", L"VMN1"},
         "concat(count(" + kSelMN + "//check/id),' ',count(//check[id='PM1.MDMN1']),' ',count(" + kSelMX +
             "//check/id))",
         "1 0 1"},
        {"a harmonic row with phases 1 and 3 keeps 33 % free between them",
         L"BABA",
         {L"ARM2A1", L"ARM2A3"},
         "concat(count(" + kSelHarmonics + "//box/vertical/horizontal[3]/gap[size=33]),' '," + kSelHarmonics +
             "//box/vertical/horizontal[3]/check[2]/id)",
         "1 PM1.ARM2A3"},
        {"inputs DI1 and DI3 spread at 33 % with 1 % left over, output DO1 at 50 %",
         L"BABA",
         {L"DI1", L"DI3", L"DO1"},
         "concat(count(//box[text/textId='IDS_00570']/vertical/gap),':',"
         "//box[text/textId='IDS_00570']/vertical/gap[1]/size,',',"
         "//box[text/textId='IDS_00570']/vertical/gap[2]/size,',',"
         "//box[text/textId='IDS_00570']/vertical/gap[3]/size,',',"
         "//box[text/textId='IDS_00570']/vertical/gap[4]/size,' ',"
         "count(//box[text/textId='IDS_00571']/vertical/gap),':',"
         "//box[text/textId='IDS_00571']/vertical/gap[1]/size,' ',"
         "(//box[text/textId='IDS_00570']//check)[2]/text/textStr)",
         "4:33,33,33,1 2:50  3"},
        {"FIJUK harmonics to order 16: one half, centred between gaps of 25 %", L"FIJUK",
         analyserSelHarmonics(16),
         "concat(count(" + kSelHarmonics + "/gap[size=25]),' ',count(" + kSelHarmonics +
             "/vertical[size=25]),' ',count(" + kSelHarmonics + "/vertical[1]//multiCheck))",
         "2 2 16"},
        {"FIJUK harmonics to order 31: two halves of as many lines", L"FIJUK", analyserSelHarmonics(31),
         "concat(count(" + kSelHarmonics + "/vertical[size=25]),' ',count(" + kSelHarmonics +
             "/vertical[3]//multiCheck),' ',count(" + kSelHarmonics + "/vertical[1]/box/vertical/*)=count(" +
             kSelHarmonics + "/vertical[3]/box/vertical/*))",
         "4 15 true"},
        {"FIJUK without minima still shows its MN column, headers only",
         L"FIJUK",
         {L"VI1", L"VMX1"},
         "concat(count(" + kSelGeneral + "/vertical[size=25]),' ',count(" + kSelMN + "),' ',count(" + kSelMN +
             "//check/id))",
         "4 1 0"},
        {"FIJUK offers no digital inputs",
         L"FIJUK",
         {L"DI1", L"DO2"},
         "concat(count(//box[text/textId='IDS_00570']),' ',//box[text/textId='IDS_00571']//check/id)",
         "0 PM1.DO2"},
    };
    // Each case gets its own driver, always named PM1, which is where the references in the
    // expected strings come from. A wrong layout lets the loop go on to the next case, but a
    // malformed document ends the test, since no query on it would mean anything.
    for (const AnalyserSelLayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver d(c.type, L"PM1", new XCDriverVarsDevice());
        addAnalyserVars(d, c.variables);
        const std::string xml = standardXml(d, selectionKinds({6}));
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(selectionXpath(xml, c.xpath), c.expected);
    }
}

// One row of each form: standard, frequency, two-column and total.
TEST_F(SelectionAnalysers, GeneralSheetRowOfEachForm) {
    SelectionFixtureDriver d(L"BABA", L"PM1", new XCDriverVarsDevice());
    std::vector<std::wstring> names;
    for (const wchar_t* value : {L"I", L"MX", L"MN"})
        for (const std::wstring& n : analyserSelPhases(L"V", value))
            names.push_back(n);
    // With the twelve voltages this makes one row of each form. The label column then has four
    // entries: voltage, frequency, maximum demand and energy.
    names.insert(names.end(), {L"HZI", L"HZMX", L"HZMN", L"MDI", L"MDMX", L"MDMN", L"AE"});
    addAnalyserVars(d, names);
    const std::string xml = standardXml(d, selectionKinds({6}));
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_EQ(selectionXpath(xml, "count(" + kSelGeneral + "/vertical[1]//multiCheck)"), "4");
    // Each column's select-all holds its every reference: the MN column the
    // voltages and HZMN (never MDMN).
    EXPECT_EQ(selectionXpath(xml, "count(" + kSelMN + "//multiCheck[text/textId='IDS_00183']/check)"), "5");
    // The counts above name the fact that broke; the stored document catches a change of layout
    // that leaves those counts intact.
    expectSelectionGolden(xml, "baba-general");
}

TEST_F(SelectionAnalysers, SpectrumSheetOnlyForHarmonicRequests) {
    SelectionFixtureDriver d(L"BABA", L"PM1", new XCDriverVarsDevice());
    // Both variables carry flags 6 and 7, so they meet either request and the extra sheet can only
    // come from the kind asked for. ARMA2 has no harmonic order in its name, unlike ARM2A1, which
    // belongs on the harmonics sheet.
    addAnalyserVars(d, {L"VI1", L"ARMA2"}, {6, 7});
    const std::string plain = standardXml(d, selectionKinds({6}));
    EXPECT_EQ(selectionXpath(plain, "count(//tab/sheet)"), "1");
    const std::string harmonic = standardXml(d, selectionKinds({7}));
    EXPECT_EQ(selectionXpath(harmonic, "count(//tab/sheet)"), "2");
    // The row has three phase cells of 34, 33 and 33. Only phase 2 exists, so phases 1 and 3
    // become gaps of 34 and 33 around a check of 33, and the row still fills 100.
    const std::string cells = "//tab/sheet[2]//horizontal[check/id='PM1.ARMA2']";
    EXPECT_EQ(selectionXpath(harmonic, "concat(" + cells + "/gap[size>0][1]/size,' '," + cells +
                                           "/gap[size>0][2]/size,' '," + cells + "/check/size)"),
              "34 33 33");
    EXPECT_EQ(selectionXpath(harmonic, "string(//tab/sheet[2]//multiCheck[text/textStr='L2']/check)"),
              "PM1.ARMA2");
}

TEST_F(SelectionAnalysers, AnalogInputsKeepEachCheckLevelWithItsInput) {
    SelectionFixtureDriver d(L"BABA", L"PM1", new XCDriverVarsDevice());
    // Input 1 has no minimum, input 2 has one: AIMN2 stays on input 2's line.
    addAnalyserVars(d, {L"AII1", L"AIMX1", L"AII2", L"AIMN2"});
    const std::string xml = standardXml(d, selectionKinds({6}));
    const std::string sheet = "//tab/sheet[text/textId='IDS_00540']/horizontal";
    // One input with a maximum and another with a minimum are enough for all three value columns,
    // so with the labels there are four of 25.
    EXPECT_EQ(selectionXpath(xml, "count(" + sheet + "/vertical[size=25])"), "4");
    // Labels: text id 565 with the input's number, bound to the input's cells.
    EXPECT_EQ(selectionXpath(xml, "concat(" + sheet +
                                      "/vertical[1]//multiCheck[2]/text/textParams/textId,' '," + sheet +
                                      "/vertical[1]//multiCheck[2]/text/textParams/paramInteger,' ',count(" +
                                      sheet + "/vertical[1]//multiCheck[2]/check))"),
              "IDS_00565 2 2");
    // The MN column: its select-all, then a free line for input 1, then AIMN2
    // on the second line as in the label column.
    const std::string mn = sheet + "/vertical[4]/box/vertical";
    // The two columns are lined up by comparing how many elements stand before input 2 in each.
    // Comparing them with each other, not with a fixed number, keeps the check valid if both
    // columns gain a header line.
    const std::string labels = sheet + "/vertical[1]/box/vertical";
    EXPECT_EQ(
        selectionXpath(xml, "count(" + mn + "/horizontal[check/id='PM1.AIMN2']/preceding-sibling::*)"),
        selectionXpath(xml, "count(" + labels + "/multiCheck[check='PM1.AIMN2']/preceding-sibling::*)"));
    EXPECT_EQ(selectionXpath(xml, "string(" + mn + "/multiCheck[text/textId='IDS_00183']/check)"),
              "PM1.AIMN2");
}

TEST_F(SelectionAnalysers, NothingOfferedStillAnswersTheFrameWithAnEmptyTab) {
    removeImage("SYSTEM-uncheck.png");
    // Flag 2 does not meet a request for kind 6, so the variables exist but none is offered. The
    // expected "1 1 0" is the one image left after the removal, the tab itself, and no sheet in
    // it.
    for (const wchar_t* type : {L"BABA", L"FIJUK"}) {
        SCOPED_TRACE(std::string(type, type + std::wcslen(type)));
        SelectionFixtureDriver d(type, L"PM1", new XCDriverVarsDevice());
        // It exists but is kept for events only.
        addAnalyserVars(d, {L"VI1", L"DO1"}, {2});
        const std::string xml = standardXml(d, selectionKinds({6}));
        ASSERT_TRUE(selectionWellFormed(xml));
        EXPECT_EQ(selectionXpath(
                      xml, "concat(count(/varsSelection/image),' ',count(//tab),' ',count(//tab/sheet))"),
                  "1 1 0");
    }
}

TEST_F(SelectionAnalysers, MissingUncheckImageLeavesTheTogglesWithoutIt) {
    removeImage("SYSTEM-uncheck.png");
    SelectionFixtureDriver d(L"BABA", L"PM1", new XCDriverVarsDevice());
    addAnalyserVars(d, {L"VI1", L"VI2"});
    const std::string xml = standardXml(d, selectionKinds({6}));
    // With the uncheck image gone, the one image left is the check image. Its id must not be
    // empty, or the comparison below could pass with two empty strings.
    const std::string imageId = selectionXpath(xml, "string(/varsSelection/image/imageId)");
    ASSERT_FALSE(imageId.empty());
    // A toggle without a text is the row's own; the column headers and select-alls also hold
    // PM1.VI1 but carry a caption. The last check passes both when the unchecked part is absent
    // and when it is there with an empty id.
    const std::string toggle = "//multiCheck[not(text)][check='PM1.VI1']";
    EXPECT_EQ(selectionXpath(xml, "string(" + toggle + "/checked/image/imageId)"), imageId);
    EXPECT_EQ(selectionXpath(xml, "count(" + toggle + "//unchecked/imageId[string()!=''])"), "0");
}

TEST_F(SelectionAnalysers, ImageIdsChangeWithEveryRequestAndLongNamesStayWhole) {
    // At 300 characters the name would show any shortening on its way through the document, both
    // in the device element and in front of the dot of a reference.
    const std::wstring name(300, L'P');
    SelectionFixtureDriver d(L"BABA", name.c_str(), new XCDriverVarsDevice());
    addAnalyserVars(d, {L"VI1"});
    // The same driver and request are built twice, so a difference between the two documents'
    // image ids can only come from the build itself.
    const std::string first = standardXml(d, selectionKinds({6}));
    const std::string second = standardXml(d, selectionKinds({6}));
    EXPECT_NE(selectionXpath(first, "string(/varsSelection/image[1]/imageId)"),
              selectionXpath(second, "string(/varsSelection/image[1]/imageId)"));
    EXPECT_EQ(selectionXpath(first, "string(/varsSelection/device)"), std::string(300, 'P'));
    EXPECT_EQ(selectionXpath(first, "string(//check/id)"), std::string(300, 'P') + ".VI1");
}

TEST_F(SelectionAnalysers, MaxMinOffersWhatBindsWhateverTheRequest) {
    SelectionFixtureDriver d(L"BABA", L"PM1", new XCDriverVarsDevice());
    // Flags that meet no request; HZMN missing; VMX total only.
    addAnalyserVars(d, {L"VMX", L"HZMX", L"MDMX1", L"MDMN1", L"AIMX2", L"AIMN2"}, {33});
    XmlDocument out;
    // No request is passed here, so flag 33 does not keep the variables out as it would with the
    // standard creators.
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinBABA(&d, &metrics).build(out), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionXpath(xml, "concat(count(/varsSelection/image),' ',count(//tab))"), "2 0");
    // [G, labels 34, G, maximum 33, G, minimum 33, G].
    EXPECT_EQ(selectionXpath(xml, "concat(/varsSelection/horizontal/vertical[1]/size,' ',"
                                  "/varsSelection/horizontal/vertical[2]/size,' ',"
                                  "/varsSelection/horizontal/vertical[3]/size,' ',"
                                  "count(/varsSelection/horizontal/*))"),
              "34 33 33 7");
    // Rows in table order: voltage, frequency, maximum demand, input 2.
    const std::string labels = "/varsSelection/horizontal/vertical[1]//multiCheck";
    // Six variables make four rows: VMX and HZMX have one each, MDMX1 and MDMN1 share the third,
    // and AIMX2 and AIMN2 the fourth. Input 1 has no variable and gets no row, yet input 2 keeps
    // its own number.
    EXPECT_EQ(selectionXpath(xml, "concat(count(" + labels + "),' '," + labels + "[1]/text/textId,' '," +
                                      labels + "[2]/text/textId,' '," + labels + "[3]/text/textId,' '," +
                                      labels + "[4]/text/textParams/textId,' '," + labels +
                                      "[4]/text/textParams/paramInteger)"),
              "4 IDS_00342 IDS_00135 IDS_00271 IDS_00565 2");
    // Labels carry the caption font.
    EXPECT_EQ(selectionXpath(xml, "count(" + labels + "[font/horizontalAlign='CENTER'])"), "4");
    // VMX alone: a gap of row height instead of a toggle, the check under III.
    const std::string vmx = kSelMX + "/vertical/horizontal[3]";
    // The row is divided into four cells of 25 for L1, L2, L3 and III. The three gaps hold the
    // phase places open so that the total stays under its own header.
    EXPECT_EQ(selectionXpath(xml, "concat(count(" + vmx + "/multiCheck),' ',count(" + vmx +
                                      "/gap[size=25]),' '," + vmx + "/check/id)"),
              "0 3 PM1.VMX");
    // HZMX under L1 of the maximum column, the minimum column a free line.
    EXPECT_EQ(selectionXpath(xml, "concat(" + kSelMX + "//multiCheck[text/textStr='L1']/check,' ',count(" +
                                      kSelMN + "/vertical/*[9]/check),' '," + kSelMN +
                                      "/vertical/*[9]/size)"),
              "PM1.HZMX 0 " + selectionXpath(xml, "string(" + kSelMN + "/vertical/*[2]/size)"));
    // MD has a minimum here; the analog input's two checks sit under III.
    EXPECT_EQ(selectionXpath(xml, "concat(" + kSelMN + "//multiCheck[text/textStr='L1']/check,' '," + kSelMX +
                                      "//multiCheck[text/textStr='III']/check[2],' '," + kSelMN +
                                      "//multiCheck[text/textStr='III']/check)"),
              "PM1.MDMN1 PM1.AIMX2 PM1.AIMN2");
    expectSelectionGolden(xml, "baba-maxmin");

    // The FIJUK's is the same document.
    XmlDocument fijuk;
    // The FIJUK creator runs on the same BABA driver, so only the creator differs. Both texts are
    // normalised first because every build makes new image ids, and the raw texts would never
    // match.
    XCSelectionXmlCreatorMaxMinFIJUK(&d, &metrics).build(fijuk);
    EXPECT_EQ(selectionNormalised(selectionText(fijuk)), selectionNormalised(xml));

    // A device not read yet: the root with its id and device only.
    d.setStatus(XCDriver::STATUS_NOINIT);
    // The status change stays with the driver, so this comes after the checks that need its
    // variables. The build still returns 1; only the two children left under the root show that
    // nothing was offered.
    XmlDocument early;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinBABA(&d, &metrics).build(early), 1);
    EXPECT_EQ(
        selectionXpath(selectionText(early), "concat(count(/varsSelection/*),' ',/varsSelection/device)"),
        "2 PM1");
}

TEST_F(SelectionAnalysers, MorodInstantAndTariffSections) {
    for (const wchar_t* type : {L"MOROD", L"DILIS"}) {
        SCOPED_TRACE(std::string(type, type + std::wcslen(type)));
        SelectionFixtureDriver d(type, L"M1", new XCDriverVarsDevice());
        addAnalyserVars(d,
                        {L"VI1", L"VI2", L"VI3", L"VI", L"HZI", L"HZMX", L"AET1", L"AET3", L"NAET2", L"MDIT1",
                         L"MDIT2", L"MDIT3", L"MDMXT1", L"MDMXT2", L"MDMXT3"},
                        {4, 6});
        // The DILIS creator serves both type names here, while the single-section builds further
        // down use the MOROD creator for both, so each creator is run with each name.
        const auto build = [&](const SelectionTypeSet& request) {
            XmlDocument out;
            EXPECT_EQ(XCSelectionXmlCreatorDILIS(&d, &metrics).build(out, request), 1);
            return selectionText(out);
        };
        const std::string graph = build(selectionKinds({6}));
        ASSERT_TRUE(selectionWellFormed(graph)) << graph;
        const std::string page = "/varsSelection/horizontal/vertical/horizontal";
        EXPECT_EQ(selectionXpath(graph, "concat(count(//tab),' '," + page + "/horizontal[1]/size,' '," +
                                            page + "/horizontal[2]/size)"),
                  "0 50 50");
        // The sections are told apart by position only, instant values first and tariffs second,
        // which holds as long as both are offered. Under L1 the first check is VI1, so the
        // frequency is looked for as check 2.
        const std::string instant = page + "/horizontal[1]";
        const std::string tariffs = page + "/horizontal[2]";
        // HZI under L1; HZMX is not offered here.
        EXPECT_EQ(
            selectionXpath(graph,
                           "concat(" + instant +
                               "//multiCheck[text/textStr='L1']/check[2],' ',count(//check[id='M1.HZMX']))"),
            "M1.HZI 0");
        // Energy rows with their " (+)"/" (-)" captions; T2 has a header only
        // because NAET2 has it; AET2 missing leaves 34 % free.
        EXPECT_EQ(selectionXpath(graph, "concat(" + tariffs + "/vertical[1]//multiCheck[1]/text/textId," +
                                            tariffs + "/vertical[1]//multiCheck[1]/text/textStr,' '," +
                                            tariffs + "/vertical[1]//multiCheck[2]/text/textStr,' ',count(" +
                                            tariffs + "//horizontal[check/id='M1.AET1']/gap[size=34]))"),
                  "IDS_00566 (+)  (-) 1");
        EXPECT_EQ(selectionXpath(graph, "string(" + tariffs + "//multiCheck[text/textStr='T2']/check)"),
                  "M1.NAET2");
        // Without SCADA the present demand row is left out.
        EXPECT_EQ(selectionXpath(graph, "concat(count(//check[id='M1.MDIT1']),' '," + tariffs +
                                            "/vertical[1]//multiCheck[last()]/text/textId)"),
                  "0 IDS_00271");
        // The variables carry flags 4 and 6, so only the request changes. Kind 4 adds the present
        // demand as the third label, after the two energy rows and before the maximum demand,
        // making four. Its toggle holds the tariffs in order, so check 3 is MDIT3.
        const std::string scada = build(selectionKinds({4}));
        EXPECT_EQ(selectionXpath(scada, "concat(count(" + tariffs + "/vertical[1]//multiCheck),' '," +
                                            tariffs + "/vertical[1]//multiCheck[3]/text/textId,' '," +
                                            tariffs + "/vertical[1]//multiCheck[3]/check[3])"),
                  "4 IDS_00623 M1.MDIT3");
        // Only the instant section: centred at 80 %.
        SelectionFixtureDriver only(type, L"M2", new XCDriverVarsDevice());
        addAnalyserVars(only, {L"VI1"});
        XmlDocument one;
        XCSelectionXmlCreatorMOROD(&only, &metrics).build(one, selectionKinds({6}));
        // A section on its own takes 80 and is centred by a gap of 10 on each side, together 100.
        EXPECT_EQ(selectionXpath(selectionText(one), "concat(" + page + "/gap[1]/size,' '," + page +
                                                         "/horizontal/size,' '," + page + "/gap[2]/size)"),
                  "10 80 10");
        // Only a T1 energy: the tariff section alone, with no T2 or T3
        // header, gaps of their widths in their places.
        SelectionFixtureDriver energy(type, L"M3", new XCDriverVarsDevice());
        addAnalyserVars(energy, {L"IET1"});
        XmlDocument tariffOnly;
        XCSelectionXmlCreatorMOROD(&energy, &metrics).build(tariffOnly, selectionKinds({6}));
        // This is the header line of the value column. T2 and T3 leave gaps of 34 and 33, which
        // keeps T1 above its own cells; the expected "3433" is these two sizes joined without a
        // separator.
        const std::string headers = page + "/horizontal/vertical[2]/box/vertical/horizontal[2]";
        EXPECT_EQ(selectionXpath(selectionText(tariffOnly),
                                 "concat(" + page +
                                     "/horizontal/size,' ',count(//multiCheck[text/textStr='T1']),' ',"
                                     "count(//multiCheck[text/textStr='T2' or text/textStr='T3']),' '," +
                                     headers + "/gap[size=34]/size," + headers + "/gap[size=33]/size)"),
                  "80 1 0 3433");
        // Nothing: one gap of 100 %.
        XmlDocument none;
        // The driver with VI1 is used again, now with a kind that its flag 6 does not meet. The
        // page's own size element is a child like the others, so the count leaves it out and finds
        // the single gap.
        XCSelectionXmlCreatorMOROD(&only, &metrics).build(none, selectionKinds({9}));
        EXPECT_EQ(selectionXpath(selectionText(none),
                                 "concat(count(" + page + "/*[not(self::size)]),' '," + page + "/gap/size)"),
                  "1 100");
    }
}
} // namespace
