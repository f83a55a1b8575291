// The concentrator views (NOBAX, DAFARPLUS, VISAL, SAKAS, VISALA, the
// embedded box) on the models' own drivers and variable tables, some
// variables disabled per case, and the gates of the I/O and virtual models'
// registration table. Documents are read back by xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"

namespace {

std::string concentratorDocument(const XmlDocument& document) {
    return viewDocumentText(document);
}

int concentratorCount(const std::string& xml, const std::string& path) {
    return viewCount(xml, path);
}

// The sizes of the items of the element at path, "name:size" each.
std::string concentratorItems(const std::string& xml, const std::string& path) {
    return viewItems(xml, path);
}

// The row of boxes of the page (k: 1 the first, 2 the second).
std::string boxRow(int k) {
    return "/varsViewer/horizontal/vertical/horizontal[" + std::to_string(k) + "]";
}

// The shares and captions of the boxes of a row: "IDS_00487:37 ...".
std::string boxShares(const std::string& xml, int k = 1) {
    const std::string row = boxRow(k);
    const int n = concentratorCount(xml, row + "/box");
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string box = row + "/box[" + std::to_string(i) + "]";
        out += (out.empty() ? "" : " ") + viewXpath(xml, "string(" + box + "/text/textId)") + ":" +
               viewXpath(xml, "string(" + box + "/size)");
    }
    return out;
}

class ConcentratorViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        registerViewsIo();
        for (const char* image : {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image,
                              std::string("PNG:") + image);
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }

    XCDriver* device(const char* type, const wchar_t* name) { return viewTestDriver(drivers, type, name); }
    // Disables the variables whose names the predicate picks.
    static void disable(XCDriver* driver, const std::function<bool(const std::wstring&)>& pick) {
        viewDisableVariables(driver, pick);
    }
    // Keeps channel 1 of every kind only.
    static void channelOneOnly(XCDriver* driver) {
        disable(driver, [](const std::wstring& name) {
            const size_t digit = name.find_first_of(L"0123456789");
            return digit != std::wstring::npos && name.substr(digit) != L"1";
        });
    }
    std::string view(XCDriver* driver, const wchar_t* type, int* result = nullptr) {
        XmlDocument out;
        const int r = callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument());
        if (result)
            *result = r;
        return concentratorDocument(out);
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// The boxes share the page by their weights, the first existing box taking
// the remainder; a box without rows is left out of the weights.
TEST_F(ConcentratorViews, BoxSharesFollowTheWeights) {
    struct Case {
        const char* type;
        std::function<void(XCDriver*)> prepare;
        const char* shares;
    } cases[] = {
        {"NOBAX", &channelOneOnly, "IDS_00487:37 IDS_32278:36 IDS_00570:27"},
        {"NOBAX",
         [](XCDriver* d) { disable(d, [](const std::wstring& n) { return n.size() > 1 && n[0] == L'C'; }); },
         "IDS_32278:58 IDS_00570:42"},
        {"SAKAS", [](XCDriver*) {}, "IDS_00487:28 IDS_38125:24 IDS_32278:24 IDS_00570:24"},
        {"VISAL", [](XCDriver*) {}, "IDS_00487:30 IDS_32278:28 IDS_00570:21 IDS_00571:21"},
        {"DAFARPLUS", [](XCDriver*) {}, "IDS_00487:37 IDS_32278:36 IDS_00570:27"},
    };
    for (const Case& c : cases) {
        XCDriver* d = device(c.type, L"Box");
        ASSERT_NE(d, nullptr) << c.type;
        c.prepare(d);
        int result = 0;
        const std::string xml = view(d, L"TEXT", &result);
        EXPECT_EQ(1, result) << c.type;
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        EXPECT_EQ(c.shares, boxShares(xml)) << c.type;
        drivers.clear();
    }
}

// ANALOG: flows as bars 3.5 font heights high, the text rows of the other
// boxes centred in slots of the same height; TEXT rows one font height
// high. A lowercase "analog" follows the view set-up.
TEST_F(ConcentratorViews, RepresentationDecidesBarsAndRowHeights) {
    XCDriver* d = device("NOBAX", L"Nbx");
    ASSERT_NE(d, nullptr);
    const std::string analog = view(d, L"ANALOG");
    EXPECT_EQ("ANALOG", viewXpath(analog, "string(/varsViewer/type)"));
    const std::string flowBox = boxRow(1) + "/box[text/textId='IDS_32278']/vertical";
    EXPECT_EQ(24, concentratorCount(analog, flowBox + "/horizontal/bar"));
    const std::string counterBox = boxRow(1) + "/box[text/textId='IDS_00487']/vertical";
    EXPECT_EQ(24, concentratorCount(analog, counterBox + "/vertical/horizontal/value"));
    // A bar row and a counter slot have the same height.
    EXPECT_EQ(viewXpath(analog, "string(" + flowBox + "/horizontal[1]/size)"),
              viewXpath(analog, "string(" + counterBox + "/vertical[1]/size)"));

    const std::string text = view(d, L"TEXT");
    EXPECT_EQ("TEXT", viewXpath(text, "string(/varsViewer/type)"));
    EXPECT_EQ(0, concentratorCount(text, "//bar"));
    EXPECT_EQ(24,
              concentratorCount(text, boxRow(1) + "/box[text/textId='IDS_32278']/vertical/horizontal/value"));

    setups.text = "<viewSetup><representation>Analog</representation></viewSetup>";
    EXPECT_EQ("ANALOG", viewXpath(view(d, L"analog"), "string(/varsViewer/type)"));
    setups.text = "<viewSetup><representation>analog</representation></viewSetup>";
    EXPECT_EQ("TEXT", viewXpath(view(d, L"analog"), "string(/varsViewer/type)"));
}

// Two contact images per document with fresh ids; the input's value 0
// shows the open contact, any other the closed one. A device not read yet
// shows its status alone, without images.
TEST_F(ConcentratorViews, ContactImagesAndTheUnreadDevice) {
    XCDriver* d = device("NOBAX", L"Nbx");
    ASSERT_NE(d, nullptr);
    const std::string first = view(d, L"TEXT");
    const std::string second = view(d, L"TEXT");
    ASSERT_EQ(2, concentratorCount(first, "/varsViewer/image"));
    const std::string openId = viewXpath(first, "string(/varsViewer/image[1]/imageId)");
    const std::string closedId = viewXpath(first, "string(/varsViewer/image[2]/imageId)");
    EXPECT_NE(openId, viewXpath(second, "string(/varsViewer/image[1]/imageId)"));
    const std::string state =
        boxRow(1) + "/box[text/textId='IDS_00570']/vertical/horizontal[1]/valueCondition";
    EXPECT_EQ("Nbx.DI1", viewXpath(first, "string(" + state + "/condition[variable]/variable/id)"));
    EXPECT_EQ("0.00 0.00", viewXpath(first, "concat(" + state + "/condition[variable]/begin,' '," + state +
                                                "/condition[variable]/end)"));
    EXPECT_EQ(openId, viewXpath(first, "string(" + state + "/condition[variable]//imageId)"))
        << viewXpath(first, state);
    EXPECT_EQ(closedId, viewXpath(first, "string(" + state + "/condition[not(variable)]//imageId)"));

    d->setStatus(4);
    const std::string unread = view(d, L"ANALOG");
    EXPECT_EQ(0, concentratorCount(unread, "/varsViewer/image"));
    EXPECT_EQ(0, concentratorCount(unread, "//box"));
    EXPECT_EQ(1, concentratorCount(unread, "//status"));
    EXPECT_EQ("ANALOG", viewXpath(unread, "string(/varsViewer/type)"));
}

// The flow's limits are the view set-up's "check" of the channel's code,
// compared whole: F1 does not take the limits of F11.
TEST_F(ConcentratorViews, FlowLimitsMatchTheWholeCode) {
    XCDriver* d = device("NOBAX", L"Nbx");
    ASSERT_NE(d, nullptr);
    setups.text = "<viewSetup><check><var>F11</var><nominal>10</nominal><maxW>1.1</maxW><maxD>1.2</maxD>"
                  "</check></viewSetup>";
    const std::string xml = view(d, L"TEXT");
    const std::string flows = boxRow(1) + "/box[text/textId='IDS_32278']/vertical";
    EXPECT_EQ(0, concentratorCount(xml, flows + "/horizontal[value/variable/id='Nbx.F1']/value/zone"));
    EXPECT_LT(0, concentratorCount(xml, flows + "/horizontal[value/variable/id='Nbx.F11']/value/zone"))
        << viewXpath(xml, flows + "/horizontal[value/variable/id='Nbx.F11']");
}

// SAKAS's flow value sits at the contact width beside a full label; without
// contact images it keeps a visible width.
TEST_F(ConcentratorViews, SakasFlowKeepsAWidthWithoutImages) {
    XCDriver* d = device("SAKAS", L"Sks");
    ASSERT_NE(d, nullptr);
    const std::string row = boxRow(1) + "/box[text/textId='IDS_32278']/vertical/horizontal[1]";
    const std::string with = view(d, L"TEXT");
    const std::string width = viewXpath(with, "string(" + row + "/value/size)");
    EXPECT_EQ("100", viewXpath(with, "string(" + row + "/label/size)"));
    for (const char* image : {"SYSTEM-relay_open.png", "SYSTEM-relay_close.png"})
        ASSERT_EQ(0, ::unlink(engine.root.at(std::string("usr/share/telvaro/resources/") + image).c_str()));
    const std::string without = view(d, L"TEXT");
    EXPECT_EQ(0, concentratorCount(without, "/varsViewer/image"));
    EXPECT_EQ(width, viewXpath(without, "string(" + row + "/value/size)"));
    EXPECT_NE("0", width);
}

// VISALA: two rows of boxes of half the page each. Its counters, inputs and
// outputs have two channels: those boxes open with the wider gap and an
// empty line and close with the larger bottom gap; the four analog inputs
// are spread as usual.
TEST_F(ConcentratorViews, VisalaBalancesTwoChannels) {
    XCDriver* d = device("VISALA", L"Vsa");
    ASSERT_NE(d, nullptr);
    const std::string full = view(d, L"TEXT");
    EXPECT_EQ("IDS_00487:36 IDS_32278:32 IDS_00570:32", boxShares(full, 1));
    EXPECT_EQ("IDS_00540:52 IDS_00571:48", boxShares(full, 2));
    const std::string counters =
        concentratorItems(full, boxRow(1) + "/box[text/textId='IDS_00487']/vertical");
    const std::string analog = concentratorItems(full, boxRow(2) + "/box[text/textId='IDS_00540']/vertical");
    EXPECT_EQ(0u, counters.find("gap:55 vertical:")) << counters;
    EXPECT_NE(std::string::npos, counters.find("gap:5 gap:40")) << counters;
    EXPECT_EQ(0u, analog.find("gap:50 horizontal:")) << analog;
    EXPECT_NE(std::string::npos, analog.find("gap:10 gap:40")) << analog;
    EXPECT_EQ(4, concentratorCount(full, boxRow(2) + "/box[text/textId='IDS_00540']/vertical/horizontal"));

    // Without analog inputs and outputs the second row still takes half.
    disable(d,
            [](const std::wstring& name) { return name.rfind(L"AI", 0) == 0 || name.rfind(L"DO", 0) == 0; });
    const std::string half = view(d, L"TEXT");
    EXPECT_EQ("", boxShares(half, 2));
    EXPECT_EQ(viewXpath(half, "string(" + boxRow(1) + "/size)"), "50");
    EXPECT_EQ(viewXpath(half, "string(" + boxRow(2) + "/size)"), "50");
}

// The embedded box: outputs in a row of their own with the off, on and
// pulse buttons; without outputs the first row takes the page.
TEST_F(ConcentratorViews, EmbeddedBoxOutputsAndButtons) {
    XCDriver* d = device("GOJOSEMBEDDED", L"Host");
    ASSERT_NE(d, nullptr);
    const std::string xml = view(d, L"TEXT");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    // Six outputs of three buttons each.
    EXPECT_EQ(18, concentratorCount(xml, boxRow(2) + "/box[text/textId='IDS_00571']//forceValues"));
    const std::string row = boxRow(2) + "/box/vertical/horizontal[1]";
    struct Button {
        const char* text;
        const char* variable;
        const char* value;
    } buttons[] = {{"IDS_24524", "Host.DO1", "0.00"},
                   {"IDS_35094", "Host.DO1", "1.00"},
                   {"IDS_34205", "Host.DOP1", "1.00"}};
    for (int i = 0; i < 3; ++i) {
        const std::string button = row + "/forceValues[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(buttons[i].text, viewXpath(xml, "string(" + button + "/text/textId)"));
        EXPECT_EQ(buttons[i].variable, viewXpath(xml, "string(" + button + "/variable/id)"));
        EXPECT_EQ(buttons[i].value, viewXpath(xml, "string(" + button + "/variable/value)"));
        EXPECT_EQ("DIRECT", viewXpath(xml, "string(" + button + "/variable/type)"));
    }
    EXPECT_EQ("50", viewXpath(xml, "string(" + boxRow(2) + "/size)"));
    // The three boxes of the first row share it evenly.
    EXPECT_EQ("IDS_00487:34 IDS_32278:33 IDS_00570:33", boxShares(xml, 1));
    disable(d, [](const std::wstring& name) { return name.rfind(L"DO", 0) == 0; });
    const std::string none = view(d, L"TEXT");
    EXPECT_EQ(0, concentratorCount(none, boxRow(2)));
    EXPECT_EQ("100", viewXpath(none, "string(" + boxRow(1) + "/size)"));
}

// The whole document of a VISAL with channel 1 only, in ANALOG form.
TEST_F(ConcentratorViews, VisalChannelOneGolden) {
    XCDriver* d = device("VISAL", L"Vsl");
    ASSERT_NE(d, nullptr);
    channelOneOnly(d);
    const std::string xml = view(d, L"ANALOG");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    expectViewGolden("VisalChannelOne.golden.xml", xml);
}

// A device without any variable: the status line over an empty row.
TEST_F(ConcentratorViews, NoVariablesLeavesTheStatusLine) {
    XCDriver* d = device("NOBAX", L"Nbx");
    ASSERT_NE(d, nullptr);
    disable(d, [](const std::wstring&) { return true; });
    const std::string xml = view(d, L"TEXT");
    EXPECT_EQ(0, concentratorCount(xml, "//box"));
    EXPECT_EQ(1, concentratorCount(xml, "//status"));
    EXPECT_EQ("100", viewXpath(xml, "string(" + boxRow(1) + "/size)"));
}

// The gates of the table's selection callbacks, with probe creators in a
// copy of each row: which requests reach which creator.
int g_normalCalls = 0;
int g_maxMinCalls = 0;
int probeSelection(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    ++g_normalCalls;
    return 1;
}
int probeMaxMin(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    ++g_maxMinCalls;
    return 1;
}

TEST_F(ConcentratorViews, SelectionGatesPerModel) {
    XCDriver* d = device("NOBAX", L"Nbx");
    ASSERT_NE(d, nullptr);
    // The driver takes part in MAXMIN, EVENT, FORCED, SCADA, REPORT and one
    // graph kind (bit 6).
    d->setSelectionFlags(XCVSFlagSet(0x3Dull | (1ull << 6)));
    const unsigned graph = 6;
    struct Case {
        const wchar_t* model;
        std::vector<unsigned> bits;
        int result;
        int maxMinCalls;
    } cases[] = {
        {L"NOBAX", {4}, 1, 0},         // SCADA is exempt
        {L"NOBAX", {3}, 0, 0},         // FORCED alone meets no graph or table kind
        {L"NOBAX", {graph}, 1, 0},     // a graph kind
        {L"NOBAX", {7}, 0, 0},         // a kind the driver lacks
        {L"SOSUALARM", {2}, 0, 0},     // EVENT must meet the graph and table kinds
        {L"SOSUALARM", {5}, 0, 0},     // so must REPORT
        {L"SOSUALARM", {4}, 1, 0},     // SCADA alone is exempt
        {L"FOLEN", {0}, 1, 1},         // MAXMIN: the maximum/minimum creator
        {L"FOLEN", {3}, 0, 0},         // without MAXMIN the graph test applies
        {L"VIRTUAL", {7}, 1, 0},       // no test at all
        {L"Events", {7}, 1, 0},        //
        {L"Zone", {}, 1, 0},           //
        {L"Discriminator", {4}, 0, 0}, // always refused
        {L"RSLINEGIMAN", {4}, 0, 0},   //
        {L"ZM", {3}, 1, 0},            // the driver's types only
        {L"ZM", {7}, 0, 0},            //
    };
    for (const Case& c : cases) {
        const IoViewModel* found = findIoViewModel(c.model);
        ASSERT_NE(found, nullptr);
        IoViewModel row = *found;
        row.createSelection = &probeSelection;
        row.createMaxMinSelection = row.createMaxMinSelection ? &probeMaxMin : nullptr;
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        g_normalCalls = g_maxMinCalls = 0;
        XmlDocument out;
        EXPECT_EQ(c.result, runIoSelection(row, d, out, request, &metrics))
            << c.model << " " << request.lowWord();
        EXPECT_EQ(c.maxMinCalls, g_maxMinCalls) << c.model;
    }
    // The radio manager answers only for its own driver.
    IoViewModel rf = *findIoViewModel(L"RFManager");
    rf.createSelection = &probeSelection;
    XmlDocument out;
    EXPECT_EQ(0, runIoSelection(rf, d, out, SelectionTypeSet().set(4), &metrics));
    EXPECT_EQ(0, RFManagerViewXmlCallback(d, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
}

// Views of the modules, the charging users and models without a built
// view answer nothing; a refused selection of ZM and a code above 250 are
// logged.
TEST_F(ConcentratorViews, RegistrationsAndLogLines) {
    for (unsigned code : {17u,  136u, 137u, 156u, 157u, 159u, 160u, 161u, 162u, 163u, 165u, 170u, 205u, 209u,
                          212u, 213u, 214u, 221u, 228u, 229u, 230u, 231u, 232u, 241u, 246u, 247u, 249u, 250u})
        EXPECT_NE(driverTable[code].view, nullptr) << code;
    for (unsigned code : {170u, 229u})
        EXPECT_EQ(driverTable[code].varsSelection, nullptr) << code;
    for (unsigned code : {210u, 211u})
        EXPECT_EQ(driverTable[code].view, nullptr) << code;
    XCDriver* gimanLike = device("NOBAX", L"Nbx");
    ASSERT_NE(gimanLike, nullptr);
    XmlDocument out;
    EXPECT_EQ(0, RSLINEGIMANViewXmlCallback(gimanLike, out, XCWString(L"TEXT"), &metrics, XCWString(),
                                            XmlDocument()));
    EXPECT_EQ(
        0, GUSERSViewXmlCallback(gimanLike, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));

    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, ZMVarsSelectionCallback(gimanLike, out, SelectionTypeSet().set(7), &metrics, nullptr));
    IoViewModel wide = *findIoViewModel(L"NOBAX");
    wide.codes[0] = 251;
    EXPECT_EQ(0, registerIoViewModel(wide));
    EXPECT_EQ(1, registerNOBAXCallbacks());
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_NE(std::string::npos, log.find("ERROR: PROCESSING HTTP VAR SELECTION XCUsrZM:")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR: INITIALIZING DRIVER IoViews:")) << log;
    EXPECT_EQ(log.find("ERROR: INITIALIZING DRIVER"), log.rfind("ERROR: INITIALIZING DRIVER")) << log;
}

} // namespace
