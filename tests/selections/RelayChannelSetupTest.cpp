// The relays' channel set-up pages ("readSetup") over fixture relay
// drivers whose polling thread answers the channel read with canned
// records, a failure or silence; answered as the devices service answers
// them (the callback table and the service's status codes) and checked
// with xmllint.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/LanguageTable.h"
#include "selections/RelayFixture.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCReadChannelSetupXmlCreatorRALON.h"
#include "selections/XCTelvaroFlags.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"

namespace {

// The host is entered once for the whole suite, while each test builds its own relay, so records,
// modes and request counts start afresh. A test sets the record, starts the polling thread and
// calls answer(), which waits until that thread has delivered or the limit has passed.
class RelayChannelSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        shared = SelectionHost::enter(error);
        // A fatal failure returns from here, so the view registrations do not run without a host.
        ASSERT_NE(shared, nullptr) << error;
        runViewRegistrations();
    }
    static void TearDownTestSuite() { SelectionHost::leave(); }

    // The service's answer: its status and the text.
    static int answer(XCDriver* driver, const std::vector<const wchar_t*>& params, std::string& text) {
        // Parameters are passed on in the order given, which matters when several of them start
        // with "ch=".
        std::vector<XCWString> list;
        for (const wchar_t* p : params)
            list.push_back(XCWString(p));
        XCString out;
        const int status = answerReadSetupRequest(driver, list, out, L"76", L"76", L"10", driver->getName());
        // The text is copied by its stated length and does not rely on a terminator.
        text.assign(out.data(), static_cast<size_t>(out.length()));
        return status;
    }
    static std::string xpath(const std::string& xml, const std::string& expression) {
        return selectionXpath(xml, expression);
    }

    // Set in SetUpTestSuite. The reconnection label test takes from it the place where the
    // language table has to be written.
    static SelectionHost* shared;
};
SelectionHost* RelayChannelSetup::shared = nullptr;

// The base record, with values that occur in the offered lists so that exactly one option is
// selected. Type 1 is a channel in use; the status cases set type 0 for a disabled one.
XCDriverDeviceTITO::CChannelCfg titoRecord(int channel) {
    XCDriverDeviceTITO::CChannelCfg cfg(channel);
    cfg.type = 1;
    cfg.threshold = 100;
    cfg.delay = 400;
    cfg.relay = 1;
    return cfg;
}

// The plain case: a record whose threshold and delay both lie on the fixed steps, on a relay that
// reports no reconnection.
TEST_F(RelayChannelSetup, TitoChannelTwoShowsItsConfiguration) {
    FixtureTITO relay(L"R1");
    relay.setRecord(titoRecord(2));
    // Without this the channel read would find no one to take it, and the answer would be 503 once
    // the limit has passed.
    relay.startPolling();
    std::string xml;
    ASSERT_EQ(answer(&relay, {L"ch=2"}, xml), 200);
    // rfind with position 0 tests for a prefix: it looks at the start of the text and nowhere
    // else.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(xpath(xml, "string(/readSetup/device)"), "R1");
    EXPECT_EQ(xpath(xml, "count(/readSetup/requestMsg)"), "2");
    EXPECT_EQ(xpath(xml, "string(/readSetup/requestMsg[1]/text/textId)"), "IDS_00326");
    EXPECT_EQ(xpath(xml, "string(/readSetup/requestMsg[2]/text/textId)"), "IDS_32207");
    // The dependency comes after the messages and before the layout.
    EXPECT_EQ(xpath(xml, "name(/readSetup/*[5])"), "dependency");
    EXPECT_EQ(xpath(xml, "name(/readSetup/*[6])"), "vertical");
    EXPECT_EQ(xpath(xml, "count(/readSetup/dependency)"), "1");
    // The rule reads: when the threshold list stands at 30, the delay option 1 is disabled
    // (enabled F). It is written although the record's own threshold is 100, because it concerns
    // what the user may choose later.
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency/from/id)"), "channel2:R1.threshold");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency/from/value)"), "30.000");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency/to/id)"), "channel2:R1.delay");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency/to/value)"), "1.000");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency/to/enabled)"), "F");
    const std::string threshold = "//comboBox[id='channel2:R1.threshold']";
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option)"), "22");
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option[selected='T'])"), "1");
    // Numbers are compared as text, so the three decimals are part of the expectation.
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[selected='T']/value)"), "100.000");
    const std::string delay = "//comboBox[id='channel2:R1.delay']";
    EXPECT_EQ(xpath(xml, "count(" + delay + "/option)"), "9");
    EXPECT_EQ(xpath(xml, "string(" + delay + "/option[selected='T']/value)"), "400.000");
    // The channel caption: the default name with the channel number.
    EXPECT_EQ(xpath(xml, "string(//box/text/textParams[textId='IDS_32147']/paramInteger)"), "2");
    // No reconnection column: the relay reports no reconnection.
    EXPECT_EQ(xpath(xml, "count(//textId[.='IDS_32144'])"), "0");
}

// The record differs from the plain case in two ways: its threshold 12345 is on no step of the
// list, and the relay reports reconnection.
TEST_F(RelayChannelSetup, TitoFreeThresholdAndReconnectionColumn) {
    FixtureTITO relay(L"R1");
    XCDriverDeviceTITO::CChannelCfg cfg = titoRecord(3);
    cfg.type = 2;
    cfg.threshold = 12345;
    cfg.userCurrent = 12345;
    cfg.delay = 2;
    cfg.reconnectionNumber = 4;
    relay.setRecord(cfg);
    // The column depends on this state of the relay and not on the record's reconnection number
    // alone.
    relay.channelStates().setReconnectionEnabled(true);
    relay.startPolling();
    std::string xml;
    // A parameter in front that is not "ch=" is passed over.
    ASSERT_EQ(answer(&relay, {L"page=1", L"ch=3"}, xml), 200);
    const std::string threshold = "//comboBox[id='channel3:R1.threshold']";
    // The 60 A range: steps times 10, then the free threshold.
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[1]/value)"), "300.000");
    // 22 steps as in the other range, plus one entry for the free threshold, which makes 23 and
    // puts it last.
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option)"), "23");
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[selected='T']/value)"), "12345.000");
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[23]/text/textId)"), "IDS_32159");
    EXPECT_EQ(xpath(xml, "string(//comboBox[id='channel3:R1.delay']/option[selected='T']/value)"), "2.000");
    EXPECT_EQ(xpath(xml, "count(//label[text/textStr='4'])"), "1");
    EXPECT_EQ(xpath(xml, "count(//label[text/textId='IDS_32144'])"), "1");
}

// One request and the state of the relay it meets. mode is a FixtureTITO::Mode held as int, status
// goes to setStatus, and type is the record's type, where 0 means disabled. requestsRelay tells
// whether the polling thread must have seen a request at all.
struct StatusCase {
    const char* what;
    std::vector<const wchar_t*> params;
    int mode;
    int status;
    int type;
    int expected;
    bool requestsRelay;
};

// 501 stands for a channel that cannot be asked for, 503 for a relay that cannot answer. The
// relay's state is looked at before the channel: channel 9 gives 501 on a working relay but 503 on
// one that timed out. A disabled channel still costs a read, because its type is known only from
// the record.
TEST_F(RelayChannelSetup, AnswersForChannelsAndRelayStates) {
    const StatusCase cases[] = {
        {"channel 9", {L"ch=9"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"no channel parameter", {L"chan=2"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"channel 0", {L"ch=0"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"negative channel", {L"ch=-2"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"unreadable channel", {L"ch=x2"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"huge channel", {L"ch=99999999999999999999"}, FixtureTITO::Answer, 1, 1, 501, false},
        {"spaces, sign and trailing text", {L"ch= +2abc"}, FixtureTITO::Answer, 1, 1, 200, true},
        {"the first ch= counts", {L"ch=2", L"ch=9"}, FixtureTITO::Answer, 1, 1, 200, true},
        {"timed out, whatever the channel", {L"ch=9"}, FixtureTITO::Answer, 34, 1, 503, false},
        {"timed out", {L"ch=2"}, FixtureTITO::Answer, 34, 1, 503, false},
        {"not yet read", {L"ch=2"}, FixtureTITO::Answer, 4, 1, 503, false},
        {"bad connection", {L"ch=2"}, FixtureTITO::Answer, 18, 1, 503, false},
        {"read failed", {L"ch=2"}, FixtureTITO::Fail, 1, 1, 503, true},
        {"channel disabled", {L"ch=2"}, FixtureTITO::Answer, 1, 0, 503, true},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new relay for each case, so the count of requests starts at 0.
        FixtureTITO relay(L"R1");
        XCDriverDeviceTITO::CChannelCfg cfg = titoRecord(2);
        cfg.type = c.type;
        relay.setRecord(cfg);
        relay.setMode(static_cast<FixtureTITO::Mode>(c.mode));
        relay.setStatus(c.status);
        relay.startPolling();
        std::string xml;
        EXPECT_EQ(answer(&relay, c.params, xml), c.expected);
        // The polling thread counts a request before it finishes it, so once answer() has returned
        // with a result the count is up to date.
        EXPECT_EQ(relay.requestsTaken() > 0, c.requestsRelay);
        if (c.expected == 200) {
            EXPECT_EQ(xpath(xml, "count(//comboBox[id='channel2:R1.threshold'])"), "1");
        }
    }
}

// A relay whose polling thread never answers costs the request its limit,
// not the worker; the next request is served normally and the late answer
// of the first never lands.
TEST_F(RelayChannelSetup, SilentRelayEndsIn503WithinTheLimit) {
    // In Silent mode the polling thread takes the request and never finishes it, so only the limit
    // can end the wait.
    FixtureTITO relay(L"R1");
    relay.setRecord(titoRecord(2));
    relay.setChannelRequestLimitMs(1500);
    relay.setMode(FixtureTITO::Silent);
    relay.startPolling();
    std::string xml;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(answer(&relay, {L"ch=2"}, xml), 503);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound is 100 ms under the limit of 1500 to allow for timer tolerance. The upper
    // bound is wide so that a loaded machine does not fail the test; it only has to tell a bounded
    // wait from an endless one.
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_LT(waited, std::chrono::seconds(20));
    // Taken once and not offered again to the polling thread while the worker waits.
    EXPECT_EQ(relay.requestsTaken(), 1);
    // The same relay with the same polling thread: the request that was given up must not block
    // the next one.
    relay.setMode(FixtureTITO::Answer);
    EXPECT_EQ(answer(&relay, {L"ch=2"}, xml), 200);
    // Without a polling thread at all, the same bound holds.
    FixtureTITO stopped(L"R2");
    // startPolling is not called for this relay, so the request is not even taken. The short limit
    // keeps the test quick.
    stopped.setChannelRequestLimitMs(300);
    EXPECT_EQ(answer(&stopped, {L"ch=1"}, xml), 503);
}

// The hand-off itself: an answer that comes after the worker gave up is
// dropped, never written into the worker's record.
TEST(RelayChannelRequest, LateAnswerIsDropped) {
    // This test plays the polling thread itself, with no relay around it, so that it decides when
    // the answer comes.
    XCRelayChannelRequest<XCDriverDeviceTITO::CChannelCfg> request;
    XCDriverDeviceTITO::CChannelCfg cfg(2);
    // Starts as true, so that the false expected below can come only from run().
    bool answered = true;
    std::thread worker([&] { answered = request.run(5, cfg, 300); });
    int code = 0;
    XCDriverDeviceTITO::CChannelCfg work;
    // The polling thread's next look finds the request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < deadline)
        if (!(taken = request.take(code, work)))
            std::this_thread::yield();
    // The join comes before finish(), so run() has certainly given up and the answer is late by
    // order, not by timing. It also makes answered and cfg readable here without a race.
    worker.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(answered);
    EXPECT_EQ(code, 5);
    // take() hands out a record of its own that carries the channel asked for, here 2.
    EXPECT_EQ(work.channel, 2);
    work.threshold = 777;
    request.finish(work, true);
    // The worker's record keeps its initial 0 although 777 was delivered: the late finish() did
    // not reach it.
    EXPECT_EQ(cfg.threshold, 0);
    // The dropped answer also leaves no request behind to be taken a second time.
    EXPECT_FALSE(request.take(code, work));
}

// The name has 6 + 300 + 6 = 312 characters and ends in characters that XML must escape, so a cut
// would lose the end and might split an entity.
TEST_F(RelayChannelSetup, LongDeviceNameIsNeverCutInListIds) {
    const std::wstring name = L"Relay-" + std::wstring(300, L'x') + L"<&]end";
    std::string utf8(name.begin(), name.end());
    std::string escapedName = "Relay-" + std::string(300, 'x') + "&lt;&amp;]end";
    FixtureTITO tito(name.c_str());
    tito.setRecord(titoRecord(2));
    tito.startPolling();
    std::string xml;
    ASSERT_EQ(answer(&tito, {L"ch=2"}, xml), 200);
    ASSERT_TRUE(selectionWellFormed(xml));
    // Searched in the raw text and not by XPath, because a parser would undo the escaping that is
    // checked here.
    EXPECT_NE(xml.find("<id>channel2:" + escapedName + ".threshold</id>"), std::string::npos);
    EXPECT_NE(xml.find("<id>channel2:" + escapedName + ".delay</id>"), std::string::npos);
    FixtureRALON ralon(name.c_str());
    XCDriverDeviceRALON::CChannelCfg cfg(1);
    cfg.variant = 1;
    ralon.setRecord(cfg);
    ralon.startPolling();
    ASSERT_EQ(answer(&ralon, {L"ch=1"}, xml), 200);
    ASSERT_TRUE(selectionWellFormed(xml));
    EXPECT_NE(xml.find("<id>channel1:" + escapedName + ".threshold</id>"), std::string::npos);
}

// RALON's record holds positions in the relay's lists, not amounts, and the options carry the same
// positions as their values: index 1 is selected as 1.000 and delay index 8 as 8.000.
TEST_F(RelayChannelSetup, RalonListsAndDependencies) {
    FixtureRALON relay(L"R1");
    XCDriverDeviceRALON::CChannelCfg cfg(2);
    cfg.variant = 1;
    cfg.thresholdIndex = 1;
    cfg.delayIndex = 8;
    cfg.polarityNC = 1;
    relay.setRecord(cfg);
    relay.startPolling();
    std::string xml;
    ASSERT_EQ(answer(&relay, {L"ch=2"}, xml), 200);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(xpath(xml, "string(/readSetup/requestMsg[2]/text/textId)"), "IDS_32897");
    const std::string threshold = "//comboBox[id='channel2:R1.threshold']";
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option)"), "7");
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[selected='T']/value)"), "1.000");
    const std::string delay = "//comboBox[id='channel2:R1.delay']";
    EXPECT_EQ(xpath(xml, "count(" + delay + "/option)"), "13");
    EXPECT_EQ(xpath(xml, "string(" + delay + "/option[selected='T']/value)"), "8.000");
    // First the low threshold (30 mA), then the threshold 0; both disable
    // the delay code 1 (index 0).
    EXPECT_EQ(xpath(xml, "count(/readSetup/dependency)"), "2");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency[1]/from/value)"), "1.000");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency[2]/from/value)"), "0.000");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency[1]/to/value)"), "0.000");
    EXPECT_EQ(xpath(xml, "string(/readSetup/dependency[2]/to/value)"), "0.000");
    // NC polarity; no reconnection box on the plain model.
    EXPECT_EQ(xpath(xml, "count(//label[text/textId='IDS_32886'])"), "1");
    EXPECT_EQ(xpath(xml, "count(//box[text/textId='IDS_32288'])"), "0");
    // Channel 5 is out of range for this model, and a polling thread that is ready to answer does
    // not change that.
    EXPECT_EQ(answer(&relay, {L"ch=5"}, xml), 501);
}

// A threshold of the extra list is offered under its own index, the value
// the set-up write must get back to keep it.
TEST_F(RelayChannelSetup, RalonExtraThresholdCarriesItsIndex) {
    // The plain list has 7 thresholds with the indexes 0 to 6, and the extra list continues the
    // count. Index 8 is therefore position 8 - 7 = 1 in the extra list.
    FixtureRALON relay(L"R1");
    XCDriverDeviceRALON::CChannelCfg cfg(1);
    cfg.variant = 1;
    cfg.thresholdIndex = 8; // 10 A, the second extra threshold
    relay.setRecord(cfg);
    relay.startPolling();
    std::string xml;
    ASSERT_EQ(answer(&relay, {L"ch=1"}, xml), 200);
    const std::string threshold = "//comboBox[id='channel1:R1.threshold']";
    // 7 plain thresholds plus the one configured: the other extra thresholds are not offered.
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option)"), "8");
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option[selected='T'])"), "1");
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[selected='T']/value)"), "8.000");
    // The text shows the amount, 10, while the option's value above is the index, 8.
    EXPECT_EQ(xpath(xml, "string(" + threshold + "/option[selected='T']/text/textValue/value)"), "10.000000");
    // An index past both lists shows no extra option.
    relay.stopPolling();
    cfg.thresholdIndex = 10;
    relay.setRecord(cfg);
    relay.startPolling();
    ASSERT_EQ(answer(&relay, {L"ch=1"}, xml), 200);
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option)"), "7");
    // With no matching option nothing is selected; the page does not fall back to some other
    // threshold.
    EXPECT_EQ(xpath(xml, "count(" + threshold + "/option[selected='T'])"), "0");
}

// The reconnection sequence in three labels; a text that ends in '-' (a
// language text of the "none" entry) is never read past its end.
TEST_F(RelayChannelSetup, RalonReconnectionLabels) {
    ScratchFolder lang;
    lang.write("lang.json", "{\"entries\": [{\"id\": 358, \"text\": \"none -\"}]}");
    // The script builds the binary language table from the JSON entry, at the place from which it
    // is loaded as /lang.stc.
    ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                     shared->root.at("lang.stc"), lang.read("lang.json")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_TRUE(loadLanguageTable("/lang.stc", nullptr));
    struct Case {
        const char* what;
        int sequence;
        std::vector<std::string> parts;
    };
    // The sequence index counts from 1, and 0 means none: index 3 is the third entry of the list
    // below, index 1 its "none" entry. That entry's text "none -" has nothing after the dash, so
    // the two remaining labels show "?". Without a valid index the labels carry the text id
    // instead.
    const Case cases[] = {
        {"sequence 3 of the relay", 3, {"6 ", "1' (2), 8\" (4) ", "15'"}},
        {"a 'none' entry reported by the relay", 1, {"none ", "?", "?"}},
        {"no sequence", 0, {"IDS_00358", "IDS_00358", "IDS_00358"}},
        {"an index past the list", 9, {"IDS_00358", "IDS_00358", "IDS_00358"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureRALON relay(L"R1");
        XCReconnectionSequence none(0, 5);
        XCReconnectionSequence two(2, 30);
        two.addStep(2, 60);
        // Expected as "6 ", "1' (2), 8\" (4) " and "15'": a step shows its time with its count in
        // parentheses, so (2, 60) becomes 1' (2), with 60 seconds written as a minute, and (4, 8)
        // becomes 8" (4).
        XCReconnectionSequence three(6, 15);
        three.addStep(2, 60);
        three.addStep(4, 8);
        relay.setProtectionLists({0, 30, 100, 300, 500, 1000, 3000}, {5000, 10000, 30000},
                                 {1, 2, 20, 100, 200, 300, 400, 500, 750, 1000, 3000, 5000, 10000},
                                 {none, two, three});
        XCDriverDeviceRALON::CChannelCfg cfg(1);
        // Variant 2 has the reconnection box; variant 1, used in the other tests, does not.
        cfg.variant = 2;
        cfg.reconnectionSequenceIndex = static_cast<uint8_t>(c.sequence);
        relay.setRecord(cfg);
        relay.startPolling();
        std::string xml;
        ASSERT_EQ(answer(&relay, {L"ch=1"}, xml), 200);
        const std::string box = "//box[text/textId='IDS_32288']";
        ASSERT_EQ(xpath(xml, "count(" + box + "//label)"), "3") << xml;
        for (int i = 0; i < 3; ++i) {
            // XPath positions start at 1, hence i + 1. The last child of the text element holds
            // either the literal text or the text id, so one path serves all cases.
            const std::string label = box + "//label[" + std::to_string(i + 1) + "]/text/*[last()]";
            EXPECT_EQ(xpath(xml, "string(" + label + ")"), c.parts[static_cast<size_t>(i)]);
        }
    }
    loadLanguageTable("/absent.stc", nullptr);
}

// The work mode alone decides which lists appear. Both cases use the same record and the same
// relay state otherwise, so the differences in the counts come from it.
TEST_F(RelayChannelSetup, BagikWorkModes) {
    struct Case {
        const char* what;
        int workMode;
        // The expected counts are kept as text, in the form in which xpath() returns them.
        std::string delays;
        std::string offDelays;
        std::string reconnection;
    };
    const Case cases[] = {
        {"differential: delays to 5 s, reconnection column", 0, "8", "0", "1"},
        {"relay mode: delays to 10 s, off delays, no reconnection", 1, "9", "7", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureBAGIK relay(L"B1");
        XCDriverDeviceBAGIK::CChannelCfg cfg(4);
        cfg.type = 1;
        cfg.workMode = c.workMode;
        // Set in both modes. In mode 0 there is no off delay list to show it, so its selection is
        // checked for mode 1 only.
        cfg.delayOff = 800;
        cfg.threshold = 30;
        relay.setRecord(cfg);
        // Enabled in both cases, so the missing column in relay mode is due to the mode and not to
        // the relay's state.
        relay.channelStates().setReconnectionEnabled(true);
        relay.startPolling();
        std::string xml;
        ASSERT_EQ(answer(&relay, {L"ch=4"}, xml), 200);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(xpath(xml, "count(//comboBox[id='channel4:B1.delay']/option)"), c.delays);
        EXPECT_EQ(xpath(xml, "count(//comboBox[id='channel4:B1.delayOff']/option)"), c.offDelays);
        EXPECT_EQ(xpath(xml, "count(//label[text/textId='IDS_32144'])"), c.reconnection);
        if (c.workMode == 1) {
            EXPECT_EQ(xpath(xml, "string(//comboBox[id='channel4:B1.delayOff']/option[selected='T']/value)"),
                      "800.000");
        }
        // The dependency is written once in either mode.
        EXPECT_EQ(xpath(xml, "count(/readSetup/dependency)"), "1");
    }
}

} // namespace
