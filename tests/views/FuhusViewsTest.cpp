// The remote charge-point engines' view callbacks: the engine's own view of
// its remote variables (paged text rows, bars), the view, set-up and
// selection of a remote device forwarded to the scripted remote server
// (remote_engine_peer.py), and the temporary driver that builds a remote
// device's selection here.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/charge_points/ChargePointTestSupport.h"
#include "../drivers/remote_engines/RemoteEngineTestSupport.h"
#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/remote_engines/XCDriverVirtualFUHUS.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/FuhusCallbacks.h"
#include "views/io/IoViews.h"

namespace {

std::string fuhusString(const std::string& xml, const std::string& path) {
    return viewXpath(xml, "string(" + path + ")");
}

// A FUHUS engine listing its own remote variables "Var 01" .. "Var n"
// (SCADA), plus one without the SCADA flag that is never shown.
bool fuhusConfigure(XCDriverVirtualEngine& engine, int count) {
    std::string text = "<device><id>E1</id><name>ENG1</name><address>127.0.0.1</address><socket>1</socket>"
                       "<automaticVars>F</automaticVars><variables>";
    for (int i = count; i >= 1; --i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        text += "<variable><id>DEV7.V" + n + "</id><name>Var " + n + "</name><description>Var " + n +
                "</description><sampleMode>average</sampleMode><hasScada>T</hasScada></variable>";
    }
    text += "<variable><id>DEV7.HIDDEN</id><name>Hidden</name><sampleMode>average</sampleMode></variable>";
    text += "</variables></device>";
    XmlDocument config;
    return config.parse(text.c_str()) && engine.LoadCfg(config.getRoot());
}

class FuhusViews : public ::testing::Test {
protected:
    void SetUp() override { metrics.setupDefault(96, 96, 13); }
    std::string ownView(XCDriver* engine, const wchar_t* type) {
        XmlDocument out;
        EXPECT_EQ(1, FUHUSViewXmlCallback(engine, out, XCWString(type), &metrics, XCWString(L"ENG1"),
                                          XmlDocument()));
        const std::string xml = viewDocumentText(out);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
        return xml;
    }

    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
};

// The sheets of the paged rows: up to 15 rows one centred column, more two
// columns, 30 a page; pages titled by their first and last texts.
TEST_F(FuhusViews, RemoteVariablesArePagedBySortedText) {
    const struct {
        int count;
        int pages;
        const char* titles;
        int columns;
        const char* firstColumn;
    } cases[] = {
        {31, 2, "Var 01 - Var 30|Var 31", 2, ""},
        {16, 1, "", 2,
         "gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 "
         "horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 horizontal:- gap:11 gap:1"},
        {15, 1, "", 1, "gap:2 gap:6 horizontal:-"},
    };
    for (const auto& c : cases) {
        XCDriverVirtualFUHUS engine(0);
        ASSERT_TRUE(fuhusConfigure(engine, c.count));
        engine.setStatus(1);
        const std::string xml = ownView(&engine, L"TEXT");
        EXPECT_EQ("TEXT", fuhusString(xml, "/varsViewer/type"));
        EXPECT_EQ(c.count, viewCount(xml, "//value[variable]")) << "the hidden variable stays out";
        // The rows in the order of their texts, whatever the codes' order.
        EXPECT_EQ("ENG1.DEV7.V01", fuhusString(xml, "(//value/variable/id)[1]"));
        const std::string inner = "//tab//tab/sheet";
        EXPECT_EQ(c.pages > 1 ? c.pages : 0, viewCount(xml, inner)) << c.count;
        if (c.pages > 1) {
            EXPECT_EQ(c.titles, fuhusString(xml, "(" + inner + ")[1]/text/textStr") + "|" +
                                    fuhusString(xml, "(" + inner + ")[2]/text/textStr"));
        }
        const std::string page = c.pages > 1 ? "(" + inner + ")[1]/horizontal"
                                             : "//tab/sheet//horizontal[vertical/horizontal/value]";
        EXPECT_EQ(c.columns, viewCount(xml, page + "/vertical")) << c.count;
        if (*c.firstColumn) {
            EXPECT_EQ(
                c.firstColumn,
                viewItemSizes(xml, "(" + page + "/vertical)[1]").substr(0, std::string(c.firstColumn).size()))
                << c.count;
        }
    }
}

TEST_F(FuhusViews, AnalogBarsThreeToARowAndTheNotice) {
    XCDriverVirtualFUHUS engine(0);
    ASSERT_TRUE(fuhusConfigure(engine, 4));
    engine.setStatus(1);
    const std::string xml = ownView(&engine, L"ANALOG");
    EXPECT_EQ("ANALOG", fuhusString(xml, "/varsViewer/type"));
    EXPECT_EQ(4, viewCount(xml, "//box/vertical/bar"));
    EXPECT_EQ(3, viewCount(xml, "/varsViewer/vertical/horizontal[2]/box"));
    EXPECT_EQ(1, viewCount(xml, "/varsViewer/vertical/horizontal[3]/box"));

    XCDriverVirtualFUHUS empty(0);
    ASSERT_TRUE(fuhusConfigure(empty, 0));
    empty.setStatus(1);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string none = ownView(&empty, type);
        EXPECT_EQ("IDS_34246", fuhusString(none, "(//valueCondition//textId)[1]"));
        EXPECT_EQ(0, viewCount(none, "//value[variable]"));
    }
}

// A remote device's documents go to the remote server, ids and values
// percent-encoded, the answers rewritten to local names; a failed remote
// call is no document (and no success).
TEST_F(FuhusViews, RemoteDeviceDocumentsGoToTheRemoteEngine) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    peer.serve("guids.xml", remoteMirrorGuids("g1"));
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({{"DEV7", "G7"}}));
    peer.serve("varInfo.xml@DEV7",
               "<varInfo>" + remoteMirrorVar("DEV7.VI1", "<hasScada>T</hasScada>") + "</varInfo>");
    RemoteMirrorDriver engine;
    ASSERT_TRUE(remoteMirrorConfigure(engine, peer.port));
    ASSERT_TRUE(engine.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();

    peer.serve("varsViewer.xml@DEV7", "<varsViewer><device>DEV7</device><value><variable><id>DEV7.VI1</id>"
                                      "</variable></value></varsViewer>");
    XmlDocument params;
    ASSERT_TRUE(params.parse("<params><param><name>page</name><value>a&amp;b#c</value></param></params>"));
    XmlDocument view;
    ASSERT_EQ(1, FUHUSViewXmlCallback(&engine, view, XCWString(L"TEXT"), &metrics, XCWString(L"ENG1.DEV7"),
                                      params));
    const std::string xml = viewDocumentText(view);
    EXPECT_EQ("ENG1.DEV7", fuhusString(xml, "/varsViewer/device"));
    EXPECT_EQ("ENG1.DEV7.VI1", fuhusString(xml, "//variable/id"));
    EXPECT_EQ(1, peer.count("GET /services/devices/varsViewer.xml?id=DEV7&type=TEXT&cxDpi=96&cyDpi=96"
                            "&fontHeight=13&page=a%26b%23c "))
        << peer.log();

    // The selection of a remote device: the remote engine's, rewritten; an
    // id of another engine gets none.
    peer.serve("varsSelection.xml@DEV7", "<varsSelection><device>DEV7</device><group><check><id>DEV7.VI1</id>"
                                         "</check></group></varsSelection>");
    const SelectionTypeSet scada(1u << 4, 0u);
    XmlDocument selection;
    ASSERT_EQ(1, FUHUSVarsSelectionCallback(&engine, selection, scada, &metrics, L"ENG1.DEV7")) << peer.log();
    EXPECT_EQ("ENG1.DEV7.VI1", fuhusString(viewDocumentText(selection), "//check/id"));
    EXPECT_EQ(1, peer.count("varsSelection.xml?id=DEV7&cxDpi=76&cyDpi=76&fontHeight=10&type=SCADA "))
        << peer.log();
    XmlDocument other;
    EXPECT_EQ(0, FUHUSVarsSelectionCallback(&engine, other, scada, &metrics, L"ENG2.DEV7"));

    // The posted set-up reaches the remote engine with one value per
    // parameter; its refusal (404 here) is reported as one.
    XmlDocument setup;
    ASSERT_TRUE(setup.parse("<setup><a>1</a></setup>"));
    EXPECT_EQ(
        0, FUHUSWriteSetupCallback(&engine, {XCWString(L"tab=2&id=A1#x")}, setup, XCWString(L"ENG1.DEV7")));
    EXPECT_EQ(1, peer.count("PUT /services/devices/writeSetup.xml?id=DEV7&tab=2%26id%3DA1%23x "))
        << peer.log();
    EXPECT_NE(std::string::npos, peer.log().find("<setup><a>1</a></setup>")) << peer.log();
    // Only remote devices have a set-up here.
    EXPECT_EQ(0, FUHUSWriteSetupCallback(&engine, {}, setup, XCWString(L"ENG1")));
    XCString page;
    EXPECT_EQ(0, FUHUSReadSetupCallback(&engine, {}, page, &metrics, XCWString(L"ENG1")));

    // The remote engine gone, within the client's time-out: the view it gave
    // last is drawn again (its device's values then say it is out of
    // reach), and a view it never gave is no document yet: it comes when
    // the remote engine answers.
    peer.process.reset();
    XmlDocument kept;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(1, FUHUSViewXmlCallback(&engine, kept, XCWString(L"TEXT"), &metrics, XCWString(L"ENG1.DEV7"),
                                      params));
    EXPECT_EQ("ENG1.DEV7.VI1", fuhusString(viewDocumentText(kept), "//variable/id"));
    XmlDocument gone;
    EXPECT_EQ(kViewCallbackAwaited, FUHUSViewXmlCallback(&engine, gone, XCWString(L"ANALOG"), &metrics,
                                                         XCWString(L"ENG1.DEV7"), params));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_FALSE(gone.hasRoot());
}

// An engine that describes one remote device as the test says.
class DescribedEngine : public RemoteMirrorDriver {
public:
    bool writeRemoteDeviceXml(const XCWString& name, XmlDocument& out) override {
        return name == XCWString(L"DEV7") && out.parse(description.c_str());
    }
    std::string description;
};

class FuhusTemporaryDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        // The temporary driver keeps its auxiliary file in this folder.
        scratch.makeDirs("cfg");
        settings.reset(new ChargeTestSettings(scratch.at("cfg")));
        registerViewsIo();
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        settings.reset();
        engine.stop();
    }
    int select(const std::string& driver, const std::string& name) {
        described.description = "<device><driver>" + driver + "</driver><id>T7</id><name>" + name +
                                "</name><stNum>1</stNum></device>";
        XmlDocument out;
        const int result = fuhusTemporaryDriverSelection(
            &described, XCWString(L"DEV7"), out, SelectionTypeSet(1u << 4, 0u), &metrics, L"ENG1.DEV7", 2000);
        if (result == 1)
            EXPECT_TRUE(out.hasRoot());
        else
            EXPECT_FALSE(out.hasRoot());
        return result;
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    AnalyserViewEngine engine;
    ScratchFolder scratch;
    std::unique_ptr<ChargeTestSettings> settings;
    XCDriverLayoutMetrics metrics;
    DescribedEngine described;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

TEST_F(FuhusTemporaryDriver, DeviceTypesOnlyAndNeverInTheRegistryAfterwards) {
    EXPECT_EQ(1, select("MEKES", "DEV7"));
    XCDriver* left = findDriver(XCWString(L"DEV7"));
    releaseDriver(left);
    EXPECT_EQ(nullptr, left) << "the temporary driver left the registry";
    // An engine or line type from a remote description makes nothing.
    EXPECT_EQ(0, select("TELVARO", "DEV7"));
    EXPECT_EQ(0, select("NOSUCHTYPE", "DEV7"));
    // A local driver of that name is never shadowed.
    XCDriver* local = viewTestDriver(drivers, "POSEL", L"DEV7");
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(0, select("MEKES", "DEV7"));
    XCDriver* found = findDriver(XCWString(L"DEV7"));
    releaseDriver(found);
    EXPECT_EQ(local, found);
}

TEST(FuhusRegistration, EveryFamilyHasItsFourCallbacks) {
    clearDriverTable();
    registerViewsIo();
    for (unsigned code = 214; code <= 221; ++code) {
        EXPECT_EQ(&FUHUSViewXmlCallback, driverTable[code].view) << code;
        EXPECT_EQ(&FUHUSVarsSelectionCallback, driverTable[code].varsSelection) << code;
        EXPECT_EQ(&FUHUSReadSetupCallback, driverTable[code].readSetup) << code;
        EXPECT_EQ(&FUHUSWriteSetupCallback, driverTable[code].writeSetup) << code;
    }
    EXPECT_EQ(nullptr, driverTable[229].varsSelection) << "the tag reader has no selection";
    clearDriverTable();
}

} // namespace
