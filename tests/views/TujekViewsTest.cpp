// The TUJEK and REZI views on drivers with their own variable tables: the
// circuit tab follows the channel modes, highlighted sub-circuits, the
// harmonics sheets, the maximum-demand rules, names that need escaping and
// a mode switch racing the view requests. Each form is read back by xmllint.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionXmlCreatorMaxMinTUJEK.h"
#include "selections/XCSelectionXmlCreatorTUJEK.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"
#include "support/RunProgram.h"
#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"

namespace {

std::string tujekDocument(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// The document with the change GUID replaced, for comparisons.
std::string tujekWithoutGuid(const std::string& xml) {
    static const std::regex guid("<id>[^<]*</id>");
    return std::regex_replace(xml, guid, "<id/>");
}

class TujekViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        for (const char* image : {"REZI-trifasic.png", "REZI-monofasic.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image,
                              std::string("PNG:") + image);
        metrics.setupDefault(76, 76, 10);
    }
    void TearDown() override { engine.stop(); }

    // A driver of the variant with its own table, read, named name.
    std::unique_ptr<XCDriverDeviceTUJEK> newTujek(int variant, const wchar_t* name) {
        std::unique_ptr<XCDriverDeviceTUJEK> d(variant == 0 ? new XCDriverDeviceTUJEK(0)
                                                            : new XCDriverDeviceREZI(1));
        d->setName(name);
        d->setId(name);
        d->applyChannelModes();
        d->registerName();
        d->setStatus(1);
        return d;
    }
    // Names every sub-channel "<c>.<s>" unless given.
    void nameCircuits(XCDriverDeviceTUJEK& d, const std::wstring& special = std::wstring()) {
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", d.getId());
        e->setChildText(L"name", d.getName());
        e->setChildText(L"stNum", L"1");
        XmlNode* names = e->addChild(L"channelNames");
        for (int c = 1; c <= 4; ++c) {
            XmlNode* channel = names->addChild(L"channel");
            channel->setChildInt(L"num", c);
            for (int s = 1; s <= 3; ++s) {
                XmlNode* sub = channel->addChild(L"subChannel");
                sub->setChildInt(L"num", s);
                const std::wstring text = c == 1 && s == 1 && !special.empty()
                                              ? special
                                              : std::to_wstring(c) + L"." + std::to_wstring(s);
                sub->setChildText(L"name", text.c_str());
            }
        }
        ASSERT_EQ(1, d.loadConfig(e));
    }
    std::string view(XCDriver* driver, const wchar_t* type) {
        XmlDocument out;
        bool streamed = false;
        const int status = answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76",
                                             L"10", XCWString(driver->getName()), XmlDocument(), streamed);
        EXPECT_EQ(200, status);
        const std::string xml = tujekDocument(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        return xml;
    }
    // The file behind an embedded image element: its decoded bytes
    // without the "PNG:" mark.
    std::string imageFile(const std::string& xml, const std::string& image) {
        ProgramResult decoded =
            runProgram({"/usr/bin/base64", "-d"}, viewXpath(xml, "string(" + image + "/image64)"));
        if (decoded.exitCode != 0 || decoded.output.compare(0, 4, "PNG:") != 0)
            return "<none>";
        return decoded.output.substr(4);
    }
    // The captions of a page's circuit sheets, one text each: the literal
    // caption or the text id with its parameter.
    std::string circuitSheets(const std::string& xml, const std::string& tab) {
        const int n = std::atoi(viewXpath(xml, "count(" + tab + "/sheet)").c_str());
        std::string out;
        for (int i = 1; i <= n; ++i) {
            const std::string sheet = tab + "/sheet[" + std::to_string(i) + "]";
            std::string caption = viewXpath(xml, "string(" + sheet + "/text/textParams/paramInteger)");
            if (caption.empty())
                caption = viewXpath(xml, "string(" + sheet + "/text)");
            out += (i > 1 ? " " : "") + caption;
        }
        return out;
    }

    XCTelvaroFlags flags;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    AnalyserViewSetupText setups;
};

} // namespace

TEST_F(TujekViews, BothCodesGetTheViewAndSelectionSlotsAndNoStream) {
    for (unsigned code : {107u, 108u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(&viewCallbackTUJEK, driverTable[code].view);
        EXPECT_EQ(&varsSelectionCallbackTUJEK, driverTable[code].varsSelection);
        EXPECT_EQ(nullptr, driverTable[code].viewStream);
        EXPECT_EQ(nullptr, driverTable[code].readSetup);
    }
    EXPECT_EQ(1, registerViewCallbacksTUJEK());
}

// A driver that is no TUJEK gets no view, never a cast of the wrong class.
TEST_F(TujekViews, ADriverOfAnotherClassGetsNoView) {
    XCDriverDeviceTUJEK* none = nullptr;
    EXPECT_EQ(nullptr, getTUJEKDevice(none));
    auto rezi = newTujek(1, L"RZ0");
    EXPECT_EQ(rezi.get(), getTUJEKDevice(rezi.get()));
}

// Circuit 2 single-phase: each page's circuit tab holds circuit 1, its
// three sub-circuits and circuits 3 and 4, with their images; the analog
// form the same sheets.
TEST_F(TujekViews, ASingleCircuitSplitsIntoThreeSheetsOnEveryPage) {
    auto tujek = newTujek(1, L"TJ1");
    nameCircuits(*tujek);
    tujek->setMonoPhase(2, true);
    const std::string text = view(tujek.get(), L"TEXT");
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string tab =
            "/varsViewer/horizontal/vertical/tab/sheet[" + std::to_string(page) + "]/vertical/tab";
        EXPECT_EQ("1 2/1S1 2/2S1 2/3S1 3 4", circuitSheets(text, tab));
        for (const auto& image :
             {std::make_pair(1, "REZI-trifasic.png"), std::make_pair(2, "REZI-monofasic.png"),
              std::make_pair(4, "REZI-monofasic.png"), std::make_pair(5, "REZI-trifasic.png")})
            EXPECT_EQ(image.second,
                      imageFile(text, tab + "/sheet[" + std::to_string(image.first) + "]/image"));
        // The name of each sheet's circuit or sub-circuit.
        EXPECT_EQ("1.1 2.1 2.2 2.3 3.1",
                  viewXpath(text, "concat(" + tab + "/sheet[1]/vertical/horizontal[1]/label/text/textStr," +
                                      "' '," + tab +
                                      "/sheet[2]/vertical/horizontal[1]/label/text/textStr,' '," + tab +
                                      "/sheet[3]/vertical/horizontal[1]/label/text/textStr,' '," + tab +
                                      "/sheet[4]/vertical/horizontal[1]/label/text/textStr,' '," + tab +
                                      "/sheet[5]/vertical/horizontal[1]/label/text/textStr)"));
    }
    const std::string analog = view(tujek.get(), L"ANALOG");
    EXPECT_EQ("1 2/1S1 2/2S1 2/3S1 3 4", circuitSheets(analog, "/varsViewer/vertical/horizontal/tab"));
    // Four three-phase circuits: four sheets.
    tujek->setMonoPhase(2, false);
    EXPECT_EQ("1 2 3 4", circuitSheets(view(tujek.get(), L"ANALOG"), "/varsViewer/vertical/horizontal/tab"));
}

// On the sheet of sub-circuit 2 of circuit 2 the second column is bold and
// the others normal; each value's limits come from its own sub-circuit
// code; the energies are those of the sub-circuits.
TEST_F(TujekViews, TheShownSubCircuitIsBoldAndTakesItsOwnLimits) {
    setups.text = "<viewSetup><check><var>APC2S2</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check><check><var>APC2</var><nominal>7</nominal><maxW>10</maxW><maxD>20</maxD></check>"
                  "</viewSetup>";
    auto tujek = newTujek(1, L"TJ2");
    tujek->setMonoPhase(2, true);
    const std::string text = view(tujek.get(), L"TEXT");
    const std::string sheet = "(//tab/sheet[1]/vertical/tab/sheet[3])";
    EXPECT_EQ("2/2S1", viewXpath(text, "string(" + sheet + "/text)"));
    const std::string row = sheet + "//horizontal[value/variable/id='TJ2.APC2I1']";
    // The total of a split circuit is not measured: three values.
    EXPECT_EQ("NORMAL BOLD NORMAL ",
              viewXpath(text, "concat(" + row + "/value[1]/font/style,' '," + row +
                                  "/value[2]/font/style,' '," + row + "/value[3]/font/style,' '," + row +
                                  "/value[4]/font/style)"));
    // Only the second column has the zones of APC2S2 (nominal 100).
    // Only the second column has the zones of APC2S2 (nominal 100, not
    // three times that: the column is no total).
    EXPECT_EQ("0 true 0", viewXpath(text, "concat(count(" + row + "/value[1]/zone),' ',count(" + row +
                                              "/value[2]/zone)>0,' ',count(" + row + "/value[3]/zone))"));
    EXPECT_EQ("110.000000000", viewXpath(text, "string(" + row + "/value[2]/zone[1]/begin)"));
    // The sub-circuit energies: AEC2S1 .. AEC2S3, consumed and generated.
    EXPECT_EQ("TJ2.AEC2S1 TJ2.AEC2S3 TJ2.NAEC2S2",
              viewXpath(text, "concat((" + sheet + "//value/variable/id[.='TJ2.AEC2S1']),' ',(" + sheet +
                                  "//value/variable/id[.='TJ2.AEC2S3']),' ',(" + sheet +
                                  "//value/variable/id[.='TJ2.NAEC2S2']))"));
    // A three-phase circuit: every value bold, the row's limits under APC2
    // would apply to circuit 2 only; circuit 1 has none configured.
    const std::string first =
        "(//tab/sheet[1]/vertical/tab/sheet[1])//horizontal[value/variable/id='TJ2.APC1I1']";
    EXPECT_EQ("4", viewXpath(text, "count(" + first + "/value[font/style='BOLD'])"));
    EXPECT_EQ("0", viewXpath(text, "count(" + first + "/value/zone)"));
    // The analog sheet of the sub-circuit: the L2 bars bold, the energy
    // values of the sub-circuits.
    const std::string analog = view(tujek.get(), L"ANALOG");
    const std::string bars = "(//tab/sheet[3])//bar[variable/id='TJ2.APC2I2']";
    EXPECT_EQ("BOLD", viewXpath(analog, "string(" + bars + "/font/style)"));
    EXPECT_EQ("NORMAL",
              viewXpath(analog, "string((//tab/sheet[3])//bar[variable/id='TJ2.APC2I1']/font/style)"));
    EXPECT_EQ("1", viewXpath(analog, "count((//tab/sheet[3])//value[variable/id='TJ2.AEC2S2'])"));
}

// REZI and TUJEK with the same configuration give the same document; a
// request without type follows the view set-up; status 4 the status only.
TEST_F(TujekViews, ReziGetsTheTujekDocumentAndTheFormFollowsTheRequest) {
    auto tujek = newTujek(0, L"SAME");
    const std::string first = tujekWithoutGuid(view(tujek.get(), L"TEXT"));
    const std::string firstAnalog = tujekWithoutGuid(view(tujek.get(), L"ANALOG"));
    tujek.reset();
    auto rezi = newTujek(1, L"SAME");
    EXPECT_EQ(first, tujekWithoutGuid(view(rezi.get(), L"TEXT")));
    EXPECT_EQ(firstAnalog, tujekWithoutGuid(view(rezi.get(), L"ANALOG")));

    setups.text = "<viewSetup><representation>Analog</representation></viewSetup>";
    for (const wchar_t* type : {L"", L"ADVANCED"})
        EXPECT_EQ("ANALOG", viewXpath(view(rezi.get(), type), "string(/varsViewer/type)"));
    rezi->setStatus(4);
    const std::string status = view(rezi.get(), L"ANALOG");
    EXPECT_EQ("ANALOG 1 0 0",
              viewXpath(status, "concat(/varsViewer/type,' ',count(//status),' ',count(//tab),"
                                "' ',count(//bar))"));
}

// The current-harmonics sheet only when all four circuits have harmonics;
// the voltage sheet only with voltage harmonics.
TEST_F(TujekViews, HarmonicSheetsNeedTheirVariables) {
    auto tujek = newTujek(0, L"TJ3");
    std::string text = view(tujek.get(), L"TEXT");
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137 IDS_00808 IDS_00809",
              viewXpath(text, "concat(/varsViewer/horizontal/vertical/tab/sheet[1]/text/textId,' ',"
                              "/varsViewer/horizontal/vertical/tab/sheet[2]/text/textId,' ',"
                              "/varsViewer/horizontal/vertical/tab/sheet[3]/text/textId,' ',"
                              "/varsViewer/horizontal/vertical/tab/sheet[4]/text/textId,' ',"
                              "/varsViewer/horizontal/vertical/tab/sheet[5]/text/textId)"));
    const std::string current = "/varsViewer/horizontal/vertical/tab/sheet[text/textId='IDS_00809']";
    EXPECT_EQ("gap:- vertical:25 gap:- vertical:25 gap:- vertical:25 gap:- vertical:25 gap:-", [&] {
        std::string out;
        const int n = std::atoi(viewXpath(text, "count(" + current + "/horizontal/*)").c_str());
        for (int i = 1; i <= n; ++i) {
            const std::string item = current + "/horizontal/*[" + std::to_string(i) + "]";
            std::string size = viewXpath(text, "string(" + item + "/size)");
            if (!size.empty() && size[0] == '-')
                size = "-";
            out += (i > 1 ? " " : "") + viewXpath(text, "name(" + item + ")") + ":" + size;
        }
        return out;
    }());
    EXPECT_EQ("TJ3.ARMC23A1",
              viewXpath(text, "string((" + current + "//value/variable/id[.='TJ3.ARMC23A1']))"));
    // Circuit 4's first-order current harmonics gone: no current sheet at
    // all, however many orders the other circuits have.
    for (int n = 1; n <= 15; ++n)
        for (int p = 1; p <= 3; ++p) {
            const std::wstring code = L"ARMC4" + std::to_wstring(n) + L"A" + std::to_wstring(p);
            XCVSVariable* v = tujek->getVariables()->findVariableByName(code.c_str());
            ASSERT_NE(nullptr, v);
            v->setEnabled(false);
        }
    text = view(tujek.get(), L"TEXT");
    EXPECT_EQ("0 1", viewXpath(text, "concat(count(//sheet[text/textId='IDS_00809']),' ',"
                                     "count(//sheet[text/textId='IDS_00808']))"));
}

// A name with markup and 300 characters comes out escaped and whole.
TEST_F(TujekViews, ACircuitNameComesOutEscapedAndWhole) {
    auto tujek = newTujek(0, L"TJ4");
    const std::wstring name = L"<b>&\"x'</b>" + std::wstring(300, L'n');
    nameCircuits(*tujek, name);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(tujek.get(), type);
        const std::string expected = "<b>&\"x'</b>" + std::string(300, 'n');
        EXPECT_EQ(expected,
                  viewXpath(xml, "string((//tab/sheet[1]/vertical/horizontal[1]/label/text/textStr)[1])"))
            << std::string(type == std::wstring(L"TEXT") ? "TEXT" : "ANALOG");
    }
}

// Maximum demands: the analog sheet shows MD alone centred when MDAP and
// MDVA are missing, none when only one of them is; the text page's MD box
// goes with its MD row.
TEST_F(TujekViews, MaximumDemandRowsFollowTheirRules) {
    auto tujek = newTujek(0, L"TJ5");
    auto disable = [&](const std::wstring& prefix) {
        for (const wchar_t* kind : {L"I", L"MX"})
            for (const wchar_t* phase : {L"1", L"2", L"3", L""}) {
                const std::wstring code = prefix + L"C1" + kind + phase;
                if (XCVSVariable* v = tujek->getVariables()->findVariableByName(code.c_str()))
                    v->setEnabled(false);
            }
    };
    const std::string sheet = "(//tab/sheet[1])";
    auto demandBoxes = [&](const std::string& xml) {
        return viewXpath(xml, "concat(count(" + sheet + "//box[text/textId='IDS_33931']),' ',count(" + sheet +
                                  "//box[text/textId='IDS_33929']),' ',count(" + sheet +
                                  "//box[text/textId='IDS_33930']))");
    };
    EXPECT_EQ("1 1 1", demandBoxes(view(tujek.get(), L"ANALOG")));
    disable(L"MDAP");
    disable(L"NMDAP");
    EXPECT_EQ("0 0 0", demandBoxes(view(tujek.get(), L"ANALOG")));
    disable(L"MDVA");
    disable(L"NMDVA");
    const std::string analog = view(tujek.get(), L"ANALOG");
    EXPECT_EQ("1 0 0", demandBoxes(analog));
    const std::string row = sheet + "/vertical/horizontal[box/text/textId='IDS_33931']";
    EXPECT_EQ("size gap gap gap box gap gap gap",
              viewXpath(analog, "concat(name(" + row + "/*[1]),' ',name(" + row + "/*[2]),' ',name(" + row +
                                    "/*[3]),' ',name(" + row + "/*[4]),' ',name(" + row + "/*[5]),' ',name(" +
                                    row + "/*[6]),' ',name(" + row + "/*[7]),' ',name(" + row + "/*[8]))"));
    // Text: without the MD rows no demand box, though MDAP ... are gone too;
    // with MD back the box returns.
    disable(L"MD");
    disable(L"NMD");
    const std::string text = view(tujek.get(), L"TEXT");
    EXPECT_EQ("0",
              viewXpath(text, "count((//tab/sheet[1]/vertical/tab/sheet[1])//box[text/textId='IDS_32342'])"));
    EXPECT_EQ("1",
              viewXpath(text, "count((//tab/sheet[1]/vertical/tab/sheet[2])//box[text/textId='IDS_32342'])"));
}

// Pages: the maximum page has no energy and no output box, the minimum page
// no demand box either; a three-phase circuit's energy box has its "+" and
// "-" heading.
TEST_F(TujekViews, PagesCarryTheirBoxes) {
    auto tujek = newTujek(0, L"TJ6");
    const std::string text = view(tujek.get(), L"TEXT");
    const struct {
        int page;
        const char* boxes; // energy, outputs, demand
    } cases[] = {{1, "1 1 true"}, {2, "0 0 true"}, {3, "0 0 false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string page =
            "(/varsViewer/horizontal/vertical/tab/sheet[" + std::to_string(c.page) + "])";
        EXPECT_EQ(c.boxes, viewXpath(text, "concat(count(" + page +
                                               "/vertical/tab/sheet[1]//box[text/textId="
                                               "'IDS_00181']),' ',count(" +
                                               page +
                                               "//box[text/textId='IDS_00571']),"
                                               "' ',count(" +
                                               page +
                                               "/vertical/tab/sheet[1]//box[text/textId="
                                               "'IDS_32342']) > 0)"));
    }
    EXPECT_EQ(
        "+ -",
        viewXpath(
            text,
            "concat((//box[text/textId='IDS_00181'])[1]/vertical/horizontal[1]/label[1]/text/textStr,' ',"
            "(//box[text/textId='IDS_00181'])[1]/vertical/horizontal[1]/label[2]/text/textStr)"));
    EXPECT_EQ("TJ6.AEC1 TJ6.NAEC1",
              viewXpath(text,
                        "concat((//box[text/textId='IDS_00181'])[1]//value[1]/variable/id,' ',"
                        "(//box[text/textId='IDS_00181'])[1]//horizontal[value][1]/value[2]/variable/id)"));
}

// Selection: the row's gates refuse a request that meets none of the
// driver's types.
TEST_F(TujekViews, SelectionRequestsPassTheGatesOnly) {
    auto tujek = newTujek(0, L"TJ7");
    XmlDocument out;
    EXPECT_EQ(0, varsSelectionCallbackTUJEK(tujek.get(), out, SelectionTypeSet(1u << 9, 0u), &metrics, L""));
    EXPECT_EQ(0, varsSelectionCallbackTUJEK(tujek.get(), out, SelectionTypeSet(1u << 2, 0u), &metrics, L""));
}

// The selection of a REZI whose circuit 2 is wired as three single-phase
// circuits: its pages show the circuit's wiring in their icon, the three
// names as their heading and the columns 1S1, 2S1, 3S1; the circuits'
// variables carry their key ("AC1MX2", "ARMC23A1"); the harmonic totals
// only for harmonic graph requests, the digital outputs only for SCADA.
TEST_F(TujekViews, SelectionsShowTheCircuits) {
    auto rezi = newTujek(1, L"TJ9");
    nameCircuits(*rezi);
    rezi->setMonoPhase(2, true);
    auto selection = [&](unsigned bits) {
        XmlDocument out;
        EXPECT_EQ(1, XCSelectionXmlCreatorTUJEK(rezi.get(), &metrics).build(out, SelectionTypeSet(bits, 0u)));
        const std::string xml = tujekDocument(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode);
        return xml;
    };
    const std::string graph = selection((1u << 6) | (1u << 7));
    const std::string tab = "/varsSelection/horizontal/vertical/tab";
    EXPECT_EQ("IDS_00825 IDS_24534 IDS_00181 IDS_00808 IDS_00809 IDS_00562",
              viewXpath(graph, "concat(" + tab + "/sheet[1]/text/textId,' '," + tab +
                                   "/sheet[2]/text/textId,' '," + tab + "/sheet[3]/text/textId,' '," + tab +
                                   "/sheet[4]/text/textId,' '," + tab + "/sheet[5]/text/textId,' '," + tab +
                                   "/sheet[6]/text/textId)"));
    const std::string power = tab + "/sheet[2]//tab";
    EXPECT_EQ("4 2 REZI-trifasic.png REZI-monofasic.png",
              viewXpath(graph, "concat(count(" + power + "/sheet),' '," + power +
                                   "/sheet[2]/text/textParams/paramInteger,' ')") +
                  imageFile(graph, power + "/sheet[1]/image") + " " +
                  imageFile(graph, power + "/sheet[2]/image"));
    EXPECT_EQ("2.1  /  2.2  /  2.3|1.1",
              viewXpath(graph, "concat(" + power + "/sheet[2]//label/text/textStr,'|'," + power +
                                   "/sheet[1]//label/text/textStr)"));
    EXPECT_EQ("3 0", viewXpath(graph, "concat(count(" + power +
                                          "/sheet[2]//multiCheck[text/textStr='1S1']),' ',count(" + power +
                                          "/sheet[1]//multiCheck[text/textStr='1S1']))"));
    for (const char* id : {"TJ9.AC1MX2", "TJ9.MDC3I", "TJ9.AEC2S1", "TJ9.AEC1", "TJ9.ARMC23A1", "TJ9.ARM1V3",
                           "TJ9.ARMC1A1", "TJ9.VI12"})
        EXPECT_EQ("1", viewXpath(graph, std::string("count(//check[id='") + id + "'])")) << id;
    // Harmonic totals need bit 7; digital outputs SCADA (bit 4), EVENT
    // alone is not enough.
    const std::string plain = selection(1u << 6);
    EXPECT_EQ("0 0",
              viewXpath(plain, "concat(count(//check[id='TJ9.ARMC1A1']),' ',count(//check[id='TJ9.DO1']))"));
    const std::string event = selection((1u << 2) | (1u << 6));
    EXPECT_EQ("0", viewXpath(event, "count(//check[id='TJ9.DO1'])"));
    const std::string scada = selection(1u << 4);
    EXPECT_EQ("1 IDS_00572  3", viewXpath(scada, "concat(count(//check[id='TJ9.DO3']),' ',"
                                                 "//multiCheck[check='TJ9.DO3']/text/textId,' ',"
                                                 "//multiCheck[check='TJ9.DO3']/text/textStr)"));
}

// The maximum/minimum selection: the device's rows at the top, then every
// circuit's page, also one without variables; a device not read yet gets
// the root alone.
TEST_F(TujekViews, MaxMinSelectionHasEveryCircuit) {
    auto tujek = newTujek(0, L"TJ10");
    XmlDocument out;
    EXPECT_EQ(1, XCSelectionXmlCreatorMaxMinTUJEK(tujek.get(), &metrics).build(out));
    const std::string xml = tujekDocument(out);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode);
    EXPECT_EQ("4 1 1 1",
              viewXpath(xml, "concat(count(//tab/sheet),' ',"
                             "count(/varsSelection/vertical/horizontal[1]//check[id='TJ10.HZMX']),' ',"
                             "count(//tab/sheet[4]//check[id='TJ10.APC4MX1']),' ',"
                             "count(//tab/sheet[1]//check[id='TJ10.MDC1MX']))"));
    tujek->setStatus(XCDriver::STATUS_NOINIT);
    XmlDocument unread;
    EXPECT_EQ(1, XCSelectionXmlCreatorMaxMinTUJEK(tujek.get(), &metrics).build(unread));
    EXPECT_EQ("2", viewXpath(tujekDocument(unread), "count(/varsSelection/*)"));
}

// A mode switch of channel 2 racing view requests never gives a document
// that mixes both modes: every page shows either four or six sheets, the
// same on all three.
TEST_F(TujekViews, AModeSwitchNeverMixesADocument) {
    auto tujek = newTujek(1, L"TJ8");
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        bool mono = false;
        while (!stop.load()) {
            mono = !mono;
            tujek->setMonoPhase(2, mono);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 8; ++i) {
        const std::string text = view(tujek.get(), L"TEXT");
        const std::string counts = viewXpath(
            text, "concat(count(/varsViewer/horizontal/vertical/tab/sheet[1]/vertical/tab/sheet),' ',"
                  "count(/varsViewer/horizontal/vertical/tab/sheet[2]/vertical/tab/sheet),' ',"
                  "count(/varsViewer/horizontal/vertical/tab/sheet[3]/vertical/tab/sheet))");
        EXPECT_TRUE(counts == "4 4 4" || counts == "6 6 6") << counts;
    }
    stop = true;
    switcher.join();
}
