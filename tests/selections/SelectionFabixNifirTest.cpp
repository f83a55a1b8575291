// The selections of the FABIX indicators and the NIFIR panel meters, on
// their own variable tables and on fixture devices of the codes a case
// needs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/indicators/XCDriverVarsDeviceFABIXH.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXO.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXU.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNIFIR.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/tables/packVariableCode.h"
#include "selections/SelectionLayoutShape.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorFABIXH.h"
#include "selections/XCSelectionXmlCreatorFABIXO.h"
#include "selections/XCSelectionXmlCreatorFABIXP.h"
#include "selections/XCSelectionXmlCreatorFABIXU.h"
#include "selections/XCSelectionXmlCreatorMaxMinFABIXP.h"
#include "selections/XCSelectionXmlCreatorNIFIR.h"
#include "selections/XCSelectionXmlCreatorNIFIRCPM.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

// These are bit numbers of a request, not masks. The same values go into the request through
// selectionKinds and into add as the kinds a variable is offered for, and a variable shows up when
// the two meet.
enum : unsigned { kFnEvent = 2, kFnScada = 4, kFnReport = 5, kFnStd = 6 };

// The values of the expression's nodes, joined by blanks.
std::string fabixJoined(const std::string& xml, const std::string& path) {
    // Asks for one node after the other until an index yields nothing, so no count is needed. An
    // empty node in the middle therefore ends the list as well, and the comparison then shows a
    // shorter text than expected.
    std::string out;
    for (int i = 1;; ++i) {
        // The brackets around the path matter: (path)[2] is the second node of the whole document,
        // while path[2] would be the second one within each parent.
        const std::string value = selectionXpath(xml, "string((" + path + ")[" + std::to_string(i) + "])");
        if (value.empty() || value == "<no result>")
            return out;
        out += (out.empty() ? "" : " ") + value;
    }
}

// Adds a shortcut to the shared suite, whose metrics each creator here is given.
class SelectionFabixNifir : public SelectionSuite {
protected:
    // Runs one creator type from start to finish and hands back the document as text. The creator
    // is a temporary, so a test that also wants a single sheet, such as buildGeneralSheet, has to
    // keep a creator of its own instead.
    template <class Creator> std::string built(XCDriver& device, std::initializer_list<unsigned> request) {
        XmlDocument out;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a string. A failed build thus still reaches the
        // checks of the caller.
        EXPECT_EQ(Creator(&device, &metrics).build(out, selectionKinds(request)), 1);
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
};

TEST_F(SelectionFabixNifir, FabixSelectAllOnlyWhenSeveralMayBePicked) {
    struct Case {
        const char* what;
        // The elements of this list live as long as the cases array, since its entries are
        // brace-initialised in place. A Case returned from a helper function would refer to
        // elements that are gone.
        std::initializer_list<unsigned> request;
        const char* sheets;
        // Held as text because selectionXpath answers a count as text.
        const char* selectAlls;
        // Null when the case has no golden file to compare with.
        const char* golden;
    };
    const Case cases[] = {
        {"EVENT: one choice", {kFnEvent}, "IDS_00825 IDS_24557 IDS_00303", "0", "fabixh-event"},
        {"SCADA: one choice", {kFnScada}, "IDS_00825 IDS_24557 IDS_00303", "0", nullptr},
        {"REPORT: one choice, the stored general values", {kFnReport}, "IDS_00825", "0", nullptr},
        {"graph: a select-all over the general sheet", {kFnStd}, "IDS_00825", "1", "fabixh-graph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver device(L"FABIXH", L"H1", new XCDriverVarsDeviceFABIXH());
        const std::string xml = built<XCSelectionXmlCreatorFABIXH>(device, c.request);
        EXPECT_EQ(fabixJoined(xml, "//tab/sheet/text/textId"), c.sheets);
        // One choice means no select-all check at all, so the count covers the whole document and
        // not just the first sheet.
        EXPECT_EQ(selectionXpath(xml, "count(//multiCheck)"), c.selectAlls);
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
        EXPECT_EQ(selectionXpath(xml, "count(//check[checkedImageId or uncheckedImageId])"), "0");
        if (std::string(c.selectAlls) == "1") {
            // Inside a multiCheck the check elements are mere references without an id child. The
            // predicate [id] leaves them out, so the number of references is compared with the
            // number of real checks on the sheet.
            EXPECT_EQ(selectionXpath(xml, "count(//multiCheck/check)"),
                      selectionXpath(xml, "count(//tab/sheet[1]//check[id])"));
        }
        if (c.golden != nullptr)
            expectSelectionGolden(xml, c.golden);
    }
}

// Takes three models through their own tables, then a bare table with two commands, where the
// layout can be worked out by hand.
TEST_F(SelectionFabixNifir, FabixModelsSheetsAndGrids) {
    SelectionFixtureDriver o(L"FABIXO", L"O1", new XCDriverVarsDeviceFABIXO());
    const std::string fabixo = built<XCSelectionXmlCreatorFABIXO>(o, {kFnScada});
    EXPECT_EQ(fabixJoined(fabixo, "//tab/sheet/text/textId"), "IDS_00825 IDS_24557 IDS_00303 IDS_33882");
    // The status rows end at their third cell.
    EXPECT_EQ(
        selectionXpath(fabixo, "name(//tab/sheet[2]/vertical/horizontal/vertical/horizontal[1]/*[last()])"),
        "check");
    expectSelectionGolden(fabixo, "fabixo-scada");

    SelectionFixtureDriver u(L"FABIXU", L"U1", new XCDriverVarsDeviceFABIXU());
    const std::string fabixu = built<XCSelectionXmlCreatorFABIXU>(u, {kFnEvent});
    EXPECT_EQ(fabixJoined(fabixu, "//tab/sheet/text/textId"), "IDS_00825 IDS_24557 IDS_00303");
    EXPECT_EQ(selectionXpath(fabixu, "count(//tab/sheet[1]//check[id='U1.TEMPERATURE'])"), "1");

    // The power indicator on its own table: four sheets for SCADA; its
    // maximum/minimum answer offers the display value's extremes first.
    SelectionFixtureDriver p(L"FABIXP", L"P1", new XCDriverVarsDeviceFABIXP());
    const std::string fabixp = built<XCSelectionXmlCreatorFABIXP>(p, {kFnScada});
    EXPECT_EQ(fabixJoined(fabixp, "//tab/sheet/text/textId"), "IDS_00825 IDS_00181 IDS_24557 IDS_00303");
    // IDS_00183 is the caption of the select-all check. SCADA allows one choice, so the sheet must
    // not carry it.
    EXPECT_EQ(selectionXpath(fabixp, "count(//tab/sheet[1]//multiCheck[text/textId='IDS_00183'])"), "0");
    XmlDocument maxmin;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinFABIXP(&p, &metrics).build(maxmin), 1);
    // The index counts the multiCheck captions over the whole answer, so an added or dropped
    // heading before the fourth one moves this result.
    EXPECT_EQ(selectionXpath(selectionText(maxmin), "string((//multiCheck/text/textId)[4])"), "IDS_35470");

    // A command that does not meet the request: the other alone, at 100 %.
    SelectionFixtureDriver c(L"FABIXO", L"O2", new XCDriverVarsDevice());
    // RESET is offered for events alone and the request below is SCADA, so it has to drop out and
    // leave STARTSTOP as the single row.
    c.add(1, L"RESET", {kFnEvent});
    // The description holds markup characters on purpose. It has to be escaped on writing, or the
    // document would not be well-formed.
    c.add(2, L"STARTSTOP", {kFnScada}, "not <xml> & \"plain\"");
    XCSelectionXmlCreatorFABIXO creator(&c, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.build(out, selectionKinds({kFnScada})), 1);
    // Taken from the same creator after build, because buildCommandSheet is not given the request.
    // In the shape the column is 10 + 80 + 10 = 100, and the single row has all of its box, with
    // 40 left empty before the check's 60.
    EXPECT_EQ(selectionLayoutShape(creator.buildCommandSheet()),
              "V[G, H@100[G, 10, V@80[H@100[40, O2.STARTSTOP@60]], 10, G], G]");
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    // XPath resolves the entities, so the text must come back exactly as it was given to add.
    EXPECT_EQ(selectionXpath(xml, "string(//check[id='O2.STARTSTOP']/text/textStr)"),
              "not <xml> & \"plain\"");
}

// Pins two orders that differ: the rows as they are displayed and the references in the column
// headings. A change that derives one from the other breaks this test.
TEST_F(SelectionFabixNifir, FabixPGeneralSheetInDisplayOrderHeadersInBuildOrder) {
    SelectionFixtureDriver p(L"FABIXP", L"P1", new XCDriverVarsDevice());
    uint32_t code = 0;
    // The names are added in an order that is neither that of the rows nor that of the heading's
    // references, so an expected order cannot come about just by following the table. NAE belongs
    // to the energy sheet and must stay out of the rows.
    for (const wchar_t* name :
         {L"VI", L"FSI", L"HZI", L"API", L"DSPMX", L"AMX", L"HZAVGMN", L"NAE", L"CONTROL"})
        p.add(code++, name, {kFnScada, kFnStd});
    p.add(code++, L"ST1_4", {kFnScada});
    p.add(code++, L"ALARMSTATE1", {kFnScada});
    struct Case {
        const char* what;
        std::initializer_list<unsigned> request;
        const char* general;
    };
    // The notation: G is a gap, a star marks a multiCheck by its caption, a bare number is an
    // empty place, and the number after @ is the size. Each row has a caption and three value
    // places of 25. DSPMX is a maximum, so its row reads caption, 25 empty, P1.DSPMX, 25 empty.
    const std::string rows = "H@-5[G, *IDS_35470@25, G, 25, G, P1.DSPMX@25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_00157@25, G, P1.VI@25, G, 25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_00160@25, G, 25, G, P1.AMX@25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_39041@25, G, P1.FSI@25, G, 25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_00135@25, G, P1.HZI@25, G, 25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_39349@25, G, 25, G, 25, G, P1.HZAVGMN@25, G, G], G, "
                             "H@-5[G, *IDS_24535@25, G, P1.API@25, G, 25, G, 25, G, G], G, "
                             "H@-5[G, *IDS_35992@25, G, P1.CONTROL@25, G, 25, G, 25, G, G], 50]";
    // The first 25 is the empty corner above the row captions. The three headings after it use the
    // same widths as the rows, which keeps them above their values.
    const std::string columns = "H@-5[G, 25, G, *IDS_32171@25, G, *IDS_00184@25, G, *IDS_00185@25, G], G, ";
    // The field general is the beginning of the expected shape. The two requests differ there and
    // share the column row and the value rows.
    const Case cases[] = {
        {"graph: the select-all row over the column row",
         {kFnStd},
         "V[50, G, H@-5[G, 25, G, *IDS_00183@75, G], G, "},
        {"SCADA: one choice, no select-all row", {kFnScada}, "V[50, G, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCSelectionXmlCreatorFABIXP creator(&p, &metrics);
        XmlDocument out;
        ASSERT_EQ(creator.build(out, selectionKinds(c.request)), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        // Needs the build above, since the request reaches the creator there and buildGeneralSheet
        // takes none.
        EXPECT_EQ(selectionLayoutShape(creator.buildGeneralSheet()), c.general + columns + rows);
        // The present values in the order the rows are built: V, AP, FS, HZ, CONTROL.
        EXPECT_EQ(fabixJoined(xml, "//tab/sheet[1]//multiCheck[text/textId='IDS_32171']/check"),
                  "P1.VI P1.API P1.FSI P1.HZI P1.CONTROL");
        // Tells the two cases apart by length: the SCADA prefix has 9 characters and the graph
        // prefix is far longer, so the golden file is compared for the graph request.
        if (std::string(c.general).size() > 10)
            expectSelectionGolden(xml, "fabixp-graph");
    }
    // Only maxima: the column row holds the maximum column alone; the
    // energy sheet with only NAE holds its header and the NAE row.
    SelectionFixtureDriver m(L"FABIXP", L"P2", new XCDriverVarsDevice());
    // One maximum and one energy, which leaves the present and minimum columns without a variable.
    m.add(0, L"VMX", {kFnStd});
    m.add(1, L"NAE", {kFnStd});
    XCSelectionXmlCreatorFABIXP creator(&m, &metrics);
    XmlDocument out;
    creator.build(out, selectionKinds({kFnStd}));
    // The headings of the unused columns turn into empty places of the same 25 instead of
    // vanishing. P2.VMX therefore stays in the third quarter, right below IDS_00184.
    EXPECT_EQ(
        selectionLayoutShape(creator.buildGeneralSheet()),
        "V[50, G, H@-5[G, 25, G, *IDS_00183@75, G], G, H@-5[G, 25, G, 25, G, *IDS_00184@25, G, 25, G], G, "
        "H@-5[G, *IDS_00157@25, G, 25, G, P2.VMX@25, G, 25, G, G], 50]");
    // This sheet has two columns of 50 each, a caption and a value. Counters without a variable
    // leave no row behind.
    EXPECT_EQ(selectionLayoutShape(creator.buildEnergyCountersSheet()),
              "V[50, G, H@-5[G, 50, G, *IDS_32171@50, G], G, H@-5[G, *IDS_00207@50, G, P2.NAE@50, G], 50]");
}

// The type name decides which measures appear. The two AC types add a row for IDS_00135 to their
// voltage or current, and the two DC types have the one measure.
TEST_F(SelectionFabixNifir, NifirRowsByMeterType) {
    struct Case {
        const wchar_t* type;
        const char* labels;
    };
    const Case cases[] = {
        {L"NIFIRVDC", "IDS_00157"},
        {L"NIFIRAAC", "IDS_00160 IDS_00135"},
        {L"NIFIRVAC", "IDS_00157 IDS_00135"},
        {L"NIFIRADC", "IDS_00160"},
    };
    for (const Case& c : cases) {
        // The labels serve as the trace text because the type is a wide string. They differ for
        // each case.
        SCOPED_TRACE(std::string(c.labels));
        SelectionFixtureDriver n(c.type, L"N1", new XCDriverVarsDeviceNIFIR());
        const std::string xml = built<XCSelectionXmlCreatorNIFIR>(n, {kFnEvent, kFnScada, kFnStd});
        // Here [1] stands inside the path and so applies to each row, picking its first
        // multiCheck. For NIFIRVDC the list is the select-all, IDS_00157, then IDS_00676 twice and
        // IDS_00677 twice.
        EXPECT_EQ(fabixJoined(xml, "//box/vertical/horizontal/multiCheck[1]/text/textId"),
                  std::string("IDS_00183 ") + c.labels + " IDS_00676 IDS_00676 IDS_00677 IDS_00677");
        // Two inputs and two outputs whatever the meter (their captions
        // are the language texts, here missing). The select-all check holds exactly the offered variables.
        EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00183']/check)"),
                  selectionXpath(xml, "count(//box//check[id])"));
        EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/image)"), "2");
    }
}

TEST_F(SelectionFabixNifir, NifirRowsSpreadEvenlyOverTheBox) {
    SelectionFixtureDriver n(L"NIFIRAAC", L"N2", new XCDriverVarsDevice());
    // Uses a bare table with two fitting variables and one misfit, so the rows can be counted by
    // hand.
    n.add(packVariableCodeAlt(4, 1, 4, 0, 0, 0), L"AI", {kFnStd});
    n.add(packVariableCodeAlt(6, 1, 4, 0, 0, 0), L"HZI", {kFnStd});
    // A voltage on an ammeter is not offered.
    n.add(packVariableCodeAlt(1, 1, 4, 0, 0, 0), L"VI", {kFnStd});
    XCSelectionXmlCreatorNIFIR creator(&n, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.build(out, selectionKinds({kFnStd})), 1);
    const std::string shape = selectionDocumentShape(out);
    const int rowHeight = XCSelectionXmlCreatorNIFIR::resolveRowHeight(&metrics);
    ASSERT_NE(rowHeight, 0);
    // Written as the writer encodes a size; taken from the first row.
    const std::string at = selectionXpath(selectionText(out), "string(//box/vertical/horizontal[1]/size)");
    // The rows have their own height, and the space between them is shared out in per cent: 16 +
    // 33 + 33 + 17 + 1 = 100. For three rows, 100 / 3 gives 33, whose halves 16 and 17 go to the
    // two ends, with 1 left over. VI appears nowhere.
    EXPECT_EQ(shape, "V[G, H@100[G, box@100[V[16, H@" + at + "[G, 70, G, *IDS_00183@30, G], 33, H@" + at +
                         "[G, *IDS_00160@70, G, N2.AI@30, G], 33, H@" + at +
                         "[G, *IDS_00135@70, G, N2.HZI@30, G], 17, 1]], G], G]");
    // Nothing offered: a full gap instead of the box.
    XmlDocument none;
    // The variables were added for standard logs, so an event request over the same device meets
    // none of them.
    XCSelectionXmlCreatorNIFIR(&n, &metrics).build(none, selectionKinds({kFnEvent}));
    EXPECT_EQ(selectionDocumentShape(none), "V[G, H@100[G, 100, G], G]");
}

// Language texts contain a number format and come from a file, so they must not reach a formatting
// function unchecked. Each case gives a text and the caption expected from it.
TEST_F(SelectionFabixNifir, NifirCaptionsTakeHostileLanguageTexts) {
    struct Case {
        const char* what;
        std::string text;
        std::string caption;
        // The plain case finds 2 because input 1 and output 1 share the caption while number 2
        // reads differently. Without a number filled in, both inputs and both outputs read alike,
        // hence 4.
        const char* count;
    };
    // 676 and 677 hold the same text: the first input and the first output
    // show the caption of number 1.
    const Case cases[] = {
        {"the number filled in", "Input %d", "Input 1", "2"},
        {"%s takes no number: both stay as they stand, on every row", "Input %s %d", "Input %s %d", "4"},
        {"%n is copied, never written through", "Input %d%n", "Input 1%n", "2"},
        {"300 characters are not cut", std::string(300, 'L') + "%d", std::string(300, 'L') + "1", "2"},
    };
    ScratchFolder lang;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text goes into the JSON as it is, so a case must not contain a quotation mark or a
        // backslash.
        lang.write("lang.json", "{\"entries\": [{\"id\": 676, \"text\": \"" + c.text +
                                    "\"}, {\"id\": 677, \"text\": \"" + c.text + "\"}]}");
        // The script gets the target path and the JSON itself, not its file name. The target lies
        // under the host root, which is why the table is then loaded by the path /lang.stc.
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         host->at("lang.stc"), lang.read("lang.json")});
        // Stops here on failure, as the following checks would otherwise run against the table of
        // the case before.
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
        SelectionFixtureDriver n(L"NIFIRVDC", L"N3", new XCDriverVarsDeviceNIFIR());
        const std::string xml = built<XCSelectionXmlCreatorNIFIR>(n, {kFnEvent, kFnScada});
        // The caption stands in single quotes within the path, so a case with an apostrophe would
        // spoil the expression.
        EXPECT_EQ(selectionXpath(xml, "count(//multiCheck/text[textStr='" + c.caption + "'])"), c.count);
    }
    // The creators are not handed the language table, so it is state beyond this test. The test
    // ends with a path it does not write, because other tests here expect the texts to be missing.
    loadLanguageTable("/absent.stc", nullptr);
}

TEST_F(SelectionFabixNifir, NifirCpmColumnsAndNoEmptyReference) {
    SelectionFixtureDriver n(L"NIFIRCPM", L"C1", new XCDriverVarsDevice());
    // The voltage's maximum alone (column 1), the current complete.
    n.add(packVariableCodeAlt(1, 2, 4, 0, 0, 0), L"VMX", {kFnStd});
    // Adds the three current codes, with 1, 2 and 3 as the second argument for AI, AMX and AMN.
    for (int c = 0; c < 3; ++c)
        n.add(packVariableCodeAlt(4, c + 1, 4, 0, 0, 0), c == 0 ? L"AI" : c == 1 ? L"AMX" : L"AMN", {kFnStd});
    n.add(packVariableCodeAlt(20, 0, 4, 1, 0, 0), L"NAE", {kFnStd});
    XCSelectionXmlCreatorNIFIRCPM creator(&n, &metrics);
    XmlDocument out;
    ASSERT_EQ(creator.build(out, selectionKinds({kFnStd})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    const std::string box = "//box/vertical/horizontal";
    EXPECT_EQ(fabixJoined(xml, box + "[1]/multiCheck/text/textId"), "IDS_00138 IDS_00136 IDS_00137");
    // A column heading lists the variables below it over all rows. The maximum column has both VMX
    // and AMX.
    EXPECT_EQ(fabixJoined(xml, "//multiCheck[text/textId='IDS_00136']/check"), "C1.VMX C1.AMX");
    // The voltage has neither a present value nor a minimum. Those places must be left out of the
    // lists and not be entered as blank references.
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck/check[.=''])"), "0");
    const std::string shape = selectionDocumentShape(out);
    // The row's widths are 40 + 3 x 20 = 100, and the two missing values keep their 20 as empty
    // places.
    EXPECT_NE(shape.find("[G, *IDS_00157@40, G, 20, G, C1.VMX@20, G, 20, G]"), std::string::npos) << shape;
    EXPECT_EQ(fabixJoined(xml, box + "[2]/multiCheck/check"), "C1.VMX");
    EXPECT_EQ(fabixJoined(xml, box + "[3]/multiCheck/check"), "C1.AI C1.AMX C1.AMN");
    // The energy of the negative direction: its caption and suffix.
    EXPECT_EQ(fabixJoined(xml, box + "[4]/multiCheck/text/*"), "IDS_00181  (-)");
    // The same meter type on another table offers only inputs and outputs.
    SelectionFixtureDriver other(L"NIFIRX", L"C2", new XCDriverVarsDevice());
    // The same voltage maximum filled a row above. Under the type NIFIRX it is not offered, and as
    // the table has no input or output, the full gap is left.
    other.add(packVariableCodeAlt(1, 2, 4, 0, 0, 0), L"VMX", {kFnStd});
    XmlDocument empty;
    XCSelectionXmlCreatorNIFIRCPM(&other, &metrics).build(empty, selectionKinds({kFnStd}));
    EXPECT_EQ(selectionDocumentShape(empty), "V[G, H@100[G, 100, G], G]");
}

} // namespace
