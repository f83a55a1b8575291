// The relays' support variables (LedVar, InfoVar, ShowDetectedVar) as the
// device-state answer carries them, computed from the relay's variables
// over fixture relay drivers; the status images and conditions the relay
// views bind to them.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/XCEngineHttpHooks.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/RelayFixture.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSupportVariablesBAGIK.h"
#include "selections/XCSupportVariablesRALON.h"
#include "selections/XCSupportVariablesTITO.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// The value of "<device>.<name><channel>" in a device-state text; -1 when
// the element is missing.
int stateValue(const std::string& text, const std::string& reference) {
    // The match depends on the exact spelling of the answer, with no white space between the
    // elements. The closing tag after the reference keeps a name from matching as the start of a
    // longer one.
    const std::string head = "<variable><id>" + reference + "</id><text><textValue><value>";
    const size_t at = text.find(head);
    if (at == std::string::npos)
        return -1;
    // Reading stops at the tag behind the number. Text that is no number reads as 0, just like a
    // real code 0, while a missing element has already given -1.
    return std::atoi(text.c_str() + at + head.size());
}

// The output starts as "unchanged", so a call that leaves it alone can be told from one that
// empties or fills it. The return code goes to result only when the caller passes a pointer.
std::string stateText(XCSupportVariablesRelay& support, XCDriver* driver, int* result = nullptr) {
    XCString out("unchanged");
    const int done = support.writeDeviceState(driver, out);
    if (result != nullptr)
        *result = done;
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

struct ChannelCase {
    const char* what;
    bool bagik;
    int type;
    bool reconnection;
    bool relayMode;
    // ST, DO and RFC of the channel. In the rows, ST 2 is a trip whose codes depend on
    // reconnection, ST 3 one where RFC picks info and detected, and at ST 0 or 1 the led code is 2
    // with output and 1 without.
    double st, dout, rfc;
    int led, info, detected;
};

// Channel 3 of R1 in every case.
const ChannelCase kChannelCases[] = {
    {"disabled channel, nothing evaluated", false, 0, true, false, 2, 0, 5, 0, 0, 0},
    {"tripped, reconnection on", false, 1, true, false, 2, 0, 5, 4, 2, 1},
    {"tripped, no reconnection", false, 1, false, false, 2, 0, 5, 3, 3, 1},
    {"BAGIK relay mode never reconnects", true, 1, true, true, 2, 0, 5, 3, 3, 1},
    {"BAGIK differential reconnects", true, 2, true, false, 2, 0, 0, 4, 2, 1},
    {"state 3, RFC 0", false, 1, false, false, 3, 0, 0, 3, 0, 1},
    {"state 3, RFC 5", false, 1, false, false, 3, 0, 5, 3, 3, 0},
    {"on with output", false, 1, false, false, 1, 1, 0, 2, 1, 0},
    {"on without output", false, 1, false, false, 0, 0, 0, 1, 0, 0},
    {"unknown state", false, 1, true, false, 7, 0, 5, 0, 0, 0},
};

TEST(RelaySupportVariables, ChannelCodesFollowTheRelayVariables) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<XCDriver> driver;
        std::unique_ptr<XCSupportVariablesRelay> support;
        // The lambda is generic because the two fixtures are filled through their concrete types,
        // before the pointer is handed over as a plain XCDriver. AELD is 0.2 in every case, so a
        // difference in the detected code comes from the other inputs.
        auto fill = [&](auto* relay) {
            relay->channelStates().setChannel(3, c.type, c.reconnection, c.relayMode);
            relay->set(L"ST", 3, c.st);
            relay->set(L"DO", 3, c.dout);
            relay->set(L"RFC", 3, c.rfc);
            relay->set(L"AELD", 3, 0.2);
        };
        // Driver and support have to be of the same model: a support given another model's driver
        // writes nothing, and every lookup below would then return -1.
        if (c.bagik) {
            FixtureBAGIK* relay = new FixtureBAGIK(L"R1");
            fill(relay);
            driver.reset(relay);
            support.reset(new XCSupportVariablesBAGIK());
        } else {
            FixtureTITO* relay = new FixtureTITO(L"R1");
            fill(relay);
            driver.reset(relay);
            support.reset(new XCSupportVariablesTITO());
        }
        const std::string text = stateText(*support, driver.get());
        EXPECT_EQ(stateValue(text, "R1.LedVar3"), c.led);
        EXPECT_EQ(stateValue(text, "R1.InfoVar3"), c.info);
        EXPECT_EQ(stateValue(text, "R1.ShowDetectedVar3"), c.detected);
        // Channels without values evaluate to nothing.
        EXPECT_EQ(stateValue(text, "R1.LedVar8"), 0);
    }
}

TEST(RelaySupportVariables, EightChannelsInOrderAndWellFormed) {
    FixtureTITO relay(L"R1");
    for (int n = 1; n <= 8; ++n)
        relay.channelStates().setChannel(n, 1, false, false);
    XCSupportVariablesTITO support;
    const std::string text = stateText(support, &relay);
    // The answer is a run of sibling elements without a root, so it needs a wrapper before it can
    // be parsed as a document.
    EXPECT_TRUE(selectionWellFormed("<deviceState>" + text + "</deviceState>"));
    std::regex ids("<id>([^<]*)</id>");
    std::string order;
    for (std::sregex_iterator it(text.begin(), text.end(), ids), end; it != end; ++it)
        order += (*it)[1].str() + " ";
    std::string expected;
    // Both strings end each id with a space, so they compare directly. A missing, extra or
    // misplaced id among the 24 (8 channels with 3 variables) makes them differ.
    for (int n = 1; n <= 8; ++n)
        expected += "R1.LedVar" + std::to_string(n) + " R1.InfoVar" + std::to_string(n) +
                    " R1.ShowDetectedVar" + std::to_string(n) + " ";
    EXPECT_EQ(order, expected);
}

// Channels 1 to 3 separate the two conditions: output without current (DO 1, AELD 0) gives 0, both
// together (1 and 0.12) give 1, and current without output (0 and 0.5) gives 0. Channel 4 has no
// values at all and also gives 0.
TEST(RelaySupportVariables, RalonShowsTheDetectedCurrentOfATrippedChannel) {
    FixtureRALON relay(L"R1");
    relay.set(L"DO", 1, 1);
    relay.set(L"AELD", 1, 0.0);
    relay.set(L"DO", 2, 1);
    relay.set(L"AELD", 2, 0.12);
    relay.set(L"DO", 3, 0);
    relay.set(L"AELD", 3, 0.5);
    XCSupportVariablesRALON support;
    // This call has to come before isDetected at the end, which takes no driver and so answers
    // from what the support already holds.
    const std::string text = stateText(support, &relay);
    EXPECT_EQ(stateValue(text, "R1.ShowDetectedVar1"), 0);
    EXPECT_EQ(stateValue(text, "R1.ShowDetectedVar2"), 1);
    EXPECT_EQ(stateValue(text, "R1.ShowDetectedVar3"), 0);
    EXPECT_EQ(stateValue(text, "R1.ShowDetectedVar4"), 0);
    EXPECT_EQ(text.find("LedVar"), std::string::npos);
    // The view's channel index 1 is the channel 2.
    EXPECT_EQ(support.isDetected(1), 1);
}

// A device name is data: it is escaped in the answer and never becomes
// part of a formula, so the codes are those of the plain name.
TEST(RelaySupportVariables, HostileDeviceNameNeitherBreaksTheAnswerNorTheFormulas) {
    // The first name holds markup characters and a bracket. The second would close a bracketed
    // reference and add a comparison that is true if it were pasted into a formula. The third
    // already looks escaped, so it must be escaped again to be read back unchanged.
    for (const wchar_t* name : {L"R<1&]", L"R]||1==1||[R", L"A&amp;<x/>"}) {
        FixtureTITO relay(name);
        relay.channelStates().setChannel(3, 1, true, false);
        relay.set(L"ST", 3, 2);
        relay.set(L"DO", 3, 0);
        relay.set(L"ST", 4, 0);
        relay.set(L"DO", 4, 1);
        relay.channelStates().setChannel(4, 1, false, false);
        XCSupportVariablesTITO support;
        const std::string text = stateText(support, &relay);
        ASSERT_TRUE(selectionWellFormed("<deviceState>" + text + "</deviceState>")) << text;
        const std::string ids =
            selectionXpath("<deviceState>" + text + "</deviceState>", "string(//variable[1]/id)");
        XCString utf8;
        wideToUtf8(utf8, XCWString(name));
        // Each channel writes three elements, so the LedVar of channel n is element 3(n-1)+1: 7
        // for channel 3 and 10 for channel 4, each followed by its InfoVar. The XPath result is
        // unescaped, which is why it is compared with the plain name in UTF-8.
        EXPECT_EQ(selectionXpath("<d>" + text + "</d>", "string(//variable[7]/id)"),
                  std::string(utf8.data()) + ".LedVar3");
        EXPECT_EQ(selectionXpath("<d>" + text + "</d>", "string(//variable[7]/text/textValue/value)"), "4");
        EXPECT_EQ(selectionXpath("<d>" + text + "</d>", "string(//variable[8]/text/textValue/value)"), "2");
        EXPECT_EQ(selectionXpath("<d>" + text + "</d>", "string(//variable[10]/text/textValue/value)"), "2");
        EXPECT_EQ(selectionXpath("<d>" + text + "</d>", "string(//variable[11]/text/textValue/value)"), "1");
        (void)ids;
    }
}

// A driver of another model, or none, gives result 0 and leaves the output as it was. The last
// check shows that a matching driver replaces the old text instead of appending to it, even when
// no channel has been set.
TEST(RelaySupportVariables, AnotherModelGetsNoSupportVariables) {
    FixtureBAGIK bagik(L"B1");
    FixtureTITO tito(L"T1");
    XCSupportVariablesTITO titoSupport;
    XCSupportVariablesRALON ralonSupport;
    XCSupportVariablesBAGIK bagikSupport;
    int result = -1;
    EXPECT_EQ(stateText(titoSupport, &bagik, &result), "unchanged");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stateText(ralonSupport, &tito, &result), "unchanged");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stateText(bagikSupport, nullptr, &result), "unchanged");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stateText(bagikSupport, &bagik, &result).substr(0, 10), "<variable>");
}

// The views' side: status images under fresh ids, the image conditions and
// the text conditions bound to the support variables.
class RelaySupportViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    // Tear-down runs in the reverse order of set-up, so the host leaves last. The pointers are
    // cleared so that a repeated run of the suite starts from the same state.
    static void TearDownTestSuite() {
        delete flags;
        flags = nullptr;
        delete hooks;
        hooks = nullptr;
        SelectionHost::leave();
    }
    // One host serves the whole suite, so files written by one test are still there for the next.
    // That is why a test removes an image it needs to be missing instead of just not writing it.
    static SelectionHost* shared;
    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
};
SelectionHost* RelaySupportViews::shared = nullptr;
XCEngineHttpHooks* RelaySupportViews::hooks = nullptr;
XCTelvaroFlags* RelaySupportViews::flags = nullptr;

TEST_F(RelaySupportViews, StatusImagesAndConditions) {
    const std::string folder = "usr/share/telvaro/resources/";
    // Three of the four status images are present, and their content is plain text rather than
    // image data. The missing alarm image is index 2: its id stays empty and the other indices do
    // not move up, so off remains 3.
    shared->root.write(folder + "TITO-status_grayed.png", "grayed");
    shared->root.write(folder + "TITO-status_on.png", "on");
    shared->root.write(folder + "TITO-status_off.png", "off");
    ::unlink(shared->root.at(folder + "TITO-status_on_alarm.png").c_str());
    FixtureTITO relay(L"R1");
    XCDriverLayoutMetrics metrics;
    metrics.setupDefault(76, 76, 10);
    XCSupportVariablesTITO support;
    // The support must be attached before anything else: the condition methods below take only a
    // channel number, so the relay's name in their references comes from here.
    ASSERT_EQ(support.attach(&relay, &metrics), 1);
    // Read before writeStatusImages, which changes the height; read afterwards, the comparison
    // below would set the new height against itself.
    const int fontHeight = support.getImageHeight();
    XmlDocument document;
    XmlNode* root = document.createRoot(L"varsViewer");
    ASSERT_EQ(support.writeStatusImages(root), 1);
    const std::string xml = selectionText(document);
    EXPECT_EQ(selectionXpath(xml, "count(/varsViewer/image)"), "3");
    EXPECT_TRUE(support.getImageId(2).isEmpty());
    EXPECT_FALSE(support.getImageId(0).isEmpty());
    EXPECT_NE(std::wstring(support.getImageId(0).data()), std::wstring(support.getImageId(1).data()));
    // 19 + 2 pixels at 76 dpi is larger than the font height of 10 pixels.
    EXPECT_EQ(support.getImageHeight(), metrics.pixelsToMillimetres(21).cy);
    EXPECT_LT(support.getImageHeight(), fontHeight);

    XCDriverControlCondition led;
    support.addLedConditions(3, &led);
    XCDriverControlCondition info;
    support.addInfoConditions(3, &info);
    XCDriverControlValue value;
    support.addDetectedCondition(3, &value);
    XmlDocument widgets;
    XmlNode* holder = widgets.createRoot(L"w");
    led.writeXml(holder, 100, false);
    info.writeXml(holder, 100, false);
    value.writeXml(holder, 100, false);
    const std::string text = selectionText(widgets);
    ASSERT_TRUE(selectionWellFormed(text)) << text;
    XCString off;
    wideToUtf8(off, support.getImageId(3));
    XCString grayed;
    wideToUtf8(grayed, support.getImageId(0));
    // LedVar 4 (reconnecting) shows the off image over the grayed one.
    EXPECT_NE(text.find("R1.LedVar3"), std::string::npos);
    EXPECT_NE(text.find("R1.InfoVar3"), std::string::npos);
    EXPECT_NE(text.find("R1.ShowDetectedVar3"), std::string::npos);
    // The search for the images starts at the range beginning with 4, so the ids used by ranges
    // written before it do not count. Stopping at the decimal point leaves the number of decimals
    // open.
    const size_t four = text.find("<begin>4.");
    ASSERT_NE(four, std::string::npos) << text;
    const size_t offAt = text.find(off.data(), four);
    const size_t grayedAt = text.find(grayed.data(), four);
    // Both positions are checked for themselves because npos is the largest size_t: with the
    // grayed image missing, the order check alone would still pass.
    EXPECT_NE(offAt, std::string::npos);
    EXPECT_NE(grayedAt, std::string::npos);
    EXPECT_LT(offAt, grayedAt);
    EXPECT_NE(text.find("IDS_32298"), std::string::npos);
}

// Attached without a view context (as for the device state), the images
// are still written; no size is computed.
TEST_F(RelaySupportViews, StatusImagesWithoutViewContext) {
    shared->root.write("usr/share/telvaro/resources/RALON-status_on.png", "on");
    FixtureRALON relay(L"R2");
    XCSupportVariablesRALON support;
    // Attaching succeeds with null metrics. The ids are made all the same, and the width stays 0
    // because there is nothing to convert pixels with.
    ASSERT_EQ(support.attach(&relay, nullptr), 1);
    XmlDocument document;
    XmlNode* root = document.createRoot(L"varsViewer");
    EXPECT_EQ(support.writeStatusImages(root), 1);
    EXPECT_FALSE(support.getImageId(1).isEmpty());
    EXPECT_EQ(support.getImageWidth(), 0);
}

} // namespace
