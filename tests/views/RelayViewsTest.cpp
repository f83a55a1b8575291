// The protection relays' views and channel set-up writing on the models'
// own drivers (the relay fixture stands in for the polling thread): the
// bar levels as a table, the writer's refusals that must never reach the
// relay, and the channel boxes of channels in and out of use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../selections/RelayFixture.h"
#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/relays/RelayChannelSetupWriter.h"
#include "views/relays/RelayViews.h"
#include "views/relays/XCRelayViewKit.h"

namespace {

std::string relayDocumentText(XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

// The posted document of a body (kept alive by the caller).
XmlDocument& relayPosted(XmlDocument& document, const std::string& body) {
    EXPECT_TRUE(document.parse(body.c_str())) << body;
    return document;
}

std::string relayBody(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::string body = "<setup><other><id>channel2:R1.threshold</id><value>1</value></other>";
    for (const auto& v : variables)
        body += "<variable><id>" + v.first + "</id><value>" + v.second + "</value></variable>";
    return body + "</setup>";
}

std::vector<XCWString> relayParams(std::initializer_list<const wchar_t*> texts) {
    std::vector<XCWString> out;
    for (const wchar_t* text : texts)
        out.emplace_back(text);
    return out;
}

} // namespace

// P is the threshold times the percentage (only with a pre-alarm), never
// above the threshold; N a quarter of the threshold, never above P.
TEST(RelayViewKit, BarLevels) {
    const struct {
        double threshold;
        bool withPreAlarm;
        double percent;
        double preAlarm;
        double nominal;
    } cases[] = {
        {0.03, true, 80.0, 0.024, 0.0075}, // pre-alarm mode 1 at 80 %
        {0.03, false, 80.0, 0.03, 0.0075}, // modes 0 and 2: P = T
        {0.03, true, 120.0, 0.03, 0.0075}, // above 100 %: P = T
        {0.03, true, 20.0, 0.006, 0.006},  // below 25 %: N = P
        {0.0, true, 50.0, 0.0, 0.0},       // no threshold
    };
    for (const auto& c : cases) {
        const XCRelayViewKit::BarLevels levels =
            XCRelayViewKit::barLevels(c.threshold, c.withPreAlarm, c.percent);
        EXPECT_DOUBLE_EQ(c.threshold, levels.threshold);
        EXPECT_NEAR(c.preAlarm, levels.preAlarm, 1e-12) << c.percent;
        EXPECT_NEAR(c.nominal, levels.nominal, 1e-12) << c.percent;
    }
}

// What counts of a posted document: only "variable" elements of this
// device and channel (a qualifier after the scope is ignored, a scope
// without digits is channel 0); a later element wins; a value of the
// device's channels that is not a finite number in range spoils the
// request.
TEST(RelaySetupWriter, CollectsTheChannelsValues) {
    XmlDocument posted;
    relayPosted(posted, relayBody({{"channel2:R1.threshold", "4"},
                                   {"channel2@any:R1.delay", "12.9"},
                                   {"channel3:R1.threshold", "6"},
                                   {"channel2:R2.threshold", "5"},
                                   {"R1.threshold", "5"},
                                   {"channel2:R1.threshold", "3"},
                                   {"channel2:R1.color", "1"}}));
    const RelaySetupValues values = collectRelaySetupValues(posted, XCWString(L"R1"), 2);
    EXPECT_FALSE(values.invalid);
    EXPECT_TRUE(values.hasThreshold && values.hasDelay);
    EXPECT_FALSE(values.hasDelayOff);
    EXPECT_EQ(3, values.threshold);
    EXPECT_EQ(12, values.delay);

    XmlDocument channelZero;
    const RelaySetupValues zero = collectRelaySetupValues(
        relayPosted(channelZero, relayBody({{"channel:R1.delay", "7"}})), XCWString(L"R1"), 0);
    EXPECT_TRUE(zero.hasDelay);
    EXPECT_EQ(7, zero.delay);

    for (const char* bad : {"nan", "inf", "1e300", "-1", "", "3x", "2147483648"}) {
        XmlDocument document;
        const RelaySetupValues v = collectRelaySetupValues(
            relayPosted(document, relayBody({{"channel2:R1.threshold", bad}})), XCWString(L"R1"), 2);
        EXPECT_TRUE(v.invalid) << bad;
    }
}

class RelayViews : public ::testing::Test {
protected:
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsRelays();
        ralon.setProtectionLists({30, 100, 300, 500, 1000, 3000, 0}, {}, {1, 2, 20, 100, 200, 500}, {});
        ralon.startPolling();
    }
    void TearDown() override {
        ralon.stopPolling();
        clearDriverTable();
    }
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    FixtureRALON ralon{L"R1"};
};

// Every refusal is decided before the polling thread sees a request; a
// good write reaches it (the fixture's thread fails every write: 0).
TEST_F(RelayViews, RefusedWritesNeverReachTheRelay) {
    const struct {
        std::vector<XCWString> params;
        std::vector<std::pair<std::string, std::string>> variables;
        int taken;
    } cases[] = {
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}, 1},
        {relayParams({L"ch=2", L"ch=3"}), {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}, 1},
        {relayParams({L"ch=3", L"ch=2"}), {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}, 0},
        {relayParams({L"ch=0"}), {{"channel0:R1.threshold", "3"}, {"channel0:R1.delay", "1"}}, 0},
        {relayParams({L"ch=5"}), {{"channel5:R1.threshold", "3"}, {"channel5:R1.delay", "1"}}, 0},
        {relayParams({L"x=2"}), {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}, 0},
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "3"}}, 0},
        {relayParams({L"ch=2"}), {{"channel2:R1.delay", "1"}}, 0},
        // 262 would become index 6 in the relay's 8-bit index.
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "262"}, {"channel2:R1.delay", "1"}}, 0},
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "7"}, {"channel2:R1.delay", "1"}}, 0},
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "nan"}, {"channel2:R1.delay", "1"}}, 0},
        {relayParams({L"ch=2"}), {{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1e20"}}, 0},
    };
    int taken = 0;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        XmlDocument posted;
        relayPosted(posted, relayBody(cases[i].variables));
        EXPECT_EQ(0, callWriteSetupCallback(&ralon, cases[i].params, posted, XCWString(L"R1"))) << i;
        taken += cases[i].taken;
        EXPECT_EQ(taken, ralon.requestsTaken()) << "case " << i;
    }
    // Another model's writer refuses the RALON.
    XmlDocument posted;
    relayPosted(posted, relayBody({{"channel2:R1.threshold", "3"}, {"channel2:R1.delay", "1"}}));
    EXPECT_EQ(0, writeSetupCallbackTITO(&ralon, relayParams({L"ch=2"}), posted, XCWString(L"R1")));
    EXPECT_EQ(taken, ralon.requestsTaken());
}

// A channel whose threshold is 0 shows the box of a channel not in use and
// is left out of the reset-all button; the others get their bar, buttons
// and set-up dialog.
TEST_F(RelayViews, RalonChannelsInAndOutOfUse) {
    struct Case {
        int firstThreshold;
        const char* inactive;
        const char* resetAllWrites;
    };
    for (const Case c : {Case{0, "4", "0"}, Case{30, "0", "8"}}) {
        ralon.setProtectionLists({c.firstThreshold, 100}, {}, {1, 2, 20}, {});
        XmlDocument out;
        ASSERT_EQ(1,
                  callViewCallback(&ralon, out, XCWString(L""), &metrics, XCWString(L"R1"), XmlDocument()));
        const std::string xml = relayDocumentText(out);
        ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
        EXPECT_EQ("ANALOG", viewXpath(xml, "string(/varsViewer/type)"));
        EXPECT_EQ(
            c.inactive,
            viewXpath(
                xml,
                "count(//valueCondition[count(condition)=1][condition[not(variable)]//textId='IDS_32149'])"));
        EXPECT_EQ(c.resetAllWrites,
                  viewXpath(xml, "count(//forceValues[text/textId='IDS_24544'][not(tooltip)]/variable)"))
            << xml;
        EXPECT_EQ("4", viewXpath(xml, "count(//setupDialog)"));
    }
}

// A relay not read yet shows its status strip only.
TEST_F(RelayViews, StatusStripBeforeTheFirstRead) {
    ralon.setStatus(4);
    XmlDocument out;
    ASSERT_EQ(1,
              callViewCallback(&ralon, out, XCWString(L"ANALOG"), &metrics, XCWString(L"R1"), XmlDocument()));
    const std::string xml = relayDocumentText(out);
    EXPECT_EQ("ANALOG", viewXpath(xml, "string(/varsViewer/type)"));
    EXPECT_EQ("1", viewXpath(xml, "count(//status)"));
    EXPECT_EQ("0", viewXpath(xml, "count(//image)+count(//box)"));
}

// The eight-channel relays: a channel not in use shows as such and stays
// out of the command row; BAGIK labels a relay-mode channel by its latch.
TEST_F(RelayViews, EightChannelBoxesAndCommandRow) {
    FixtureBAGIK bagik(L"B1");
    XCRelayChannelStates& channels = bagik.channelStates();
    for (int n = 1; n <= 8; ++n) {
        channels.setChannel(n, n == 8 ? 0 : 1, n == 1, n == 2 || n == 3);
        channels.setChannelProtection(n, 30, n == 2);
    }
    channels.setPreAlarmIndex(2);
    XmlDocument out;
    ASSERT_EQ(1,
              viewXmlCallbackBAGIK(&bagik, out, XCWString(L""), &metrics, XCWString(L"B1"), XmlDocument()));
    const std::string xml = relayDocumentText(out);
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ("7", viewXpath(xml, "count(//setupDialog)"));
    EXPECT_EQ("7", viewXpath(xml, "count(//showTable/variable)")) << xml;
    // Channel 1 reconnects (32286), channel 2 latches (32300), channel 3
    // in relay mode without latch has no label.
    EXPECT_EQ("1", viewXpath(xml, "count(//label[text/textId='IDS_32286'])"));
    EXPECT_EQ("1", viewXpath(xml, "count(//label[text/textId='IDS_32300'])"));
    // 60 % of 30 mA: the pre-alarm mark at 0.018 A.
    EXPECT_NE(std::string::npos, xml.find("0.018")) << xml;
    // The bars stand upright.
    EXPECT_EQ("7", viewXpath(xml, "count(//bar[orientation='VERTICAL'])"));
    EXPECT_EQ("0", viewXpath(xml, "count(//bar[orientation!='VERTICAL'])"));
}

// Each limit of a relay's document is written in the units its value is
// shown in: the leakage bar's in the unit of its text (its factor moves the
// ampere reading), the detected current's (factor 0) in amperes, split at
// twice the threshold, on a channel shown in mA and on one shown in A.
TEST_F(RelayViews, LimitsInTheUnitsTheValueIsShownIn) {
    // The model's own driver and table, so that the variables bind with
    // their units and display formats.
    const DriverTypeRegistration* registration = modelRegistry().byName("BAGIK");
    ASSERT_TRUE(registration && registration->device.create);
    std::unique_ptr<XCDriver> driver(registration->device.create(registration->device.variant));
    auto* relay = dynamic_cast<XCDriverDeviceEightChannelRelay*>(driver.get());
    ASSERT_NE(nullptr, relay);
    relay->setName(L"B1");
    relay->setId(L"B1");
    relay->registerName();
    relay->setStatus(1);
    XCRelayChannelStates& channels = relay->channelStates();
    for (int n = 1; n <= 8; ++n) {
        channels.setChannel(n, n <= 2 ? 1 : 0, false, false);
        channels.setChannelProtection(n, n == 1 ? 30 : 3000, false);
    }
    channels.setPreAlarmIndex(2);
    // Channel 1 shows its currents in mA, channel 2 in A, as the relay's
    // ranges set them.
    for (const wchar_t* name : {L"AELI1", L"AELD1"})
        relay->findVariable(name)->setDisplayFormatAlias(-3, 0);
    for (const wchar_t* name : {L"AELI2", L"AELD2"})
        relay->findVariable(name)->setDisplayFormatAlias(0, 2);
    XmlDocument out;
    ASSERT_EQ(
        1, viewXmlCallbackBAGIK(relay, out, XCWString(L"ANALOG"), &metrics, XCWString(L"B1"), XmlDocument()));
    const std::string xml = relayDocumentText(out);
    const struct {
        const char* channel;
        const char* unit;
        const char* factor;
        const char* threshold;
        const char* split;
    } cases[] = {{"1", "mA", "3", "30.000", "0.060000000"}, {"2", "A", "0", "3.000", "6.000000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::string bar = std::string("//bar[variable/id='B1.AELI") + c.channel + "']";
        EXPECT_EQ(c.unit, viewXpath(xml, "string(" + bar + "/text/textStr)")) << xml;
        EXPECT_EQ(c.factor, viewXpath(xml, "string(" + bar + "/variable/factor)"));
        EXPECT_EQ(c.threshold, viewXpath(xml, "string(" + bar + "/zone[barColor='0000FF']/begin)"));
        const std::string value = std::string("//value[variable/id='B1.AELD") + c.channel + "']";
        EXPECT_EQ("0", viewXpath(xml, "string(" + value + "/variable/factor)"));
        EXPECT_EQ(c.split, viewXpath(xml, "string(" + value + "/zone[1]/end)"));
        EXPECT_EQ(c.split, viewXpath(xml, "string(" + value + "/zone[2]/begin)"));
    }
}

// The relays offer their analog view alone: its document says ANALOG, and
// a request for the text form has no document.
TEST_F(RelayViews, TheDocumentIsOfTheFormAsked) {
    const struct {
        const wchar_t* type;
        int built;
    } cases[] = {{L"", 1}, {L"ANALOG", 1}, {L"TEXT", 0}, {L"ADVANCED", 0}};
    for (const auto& c : cases) {
        XmlDocument out;
        EXPECT_EQ(c.built, callViewCallback(&ralon, out, XCWString(c.type), &metrics, XCWString(L"R1"),
                                            XmlDocument()));
        if (c.built == 1) {
            EXPECT_EQ("ANALOG", viewXpath(relayDocumentText(out), "string(/varsViewer/type)"));
        }
    }
}
