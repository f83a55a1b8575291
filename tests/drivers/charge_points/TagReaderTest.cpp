/*
 * Runs the tag reader driver against a Python process that plays the device at the far end of a
 * pty pair, and once against the simulated connection with no process behind it. A test starts the
 * peer with a model and firmware, creates the reader, then steers it by rewriting the state file
 * and polling. Results are checked from two sides: the reader's TAG and TAGEX variables, and the
 * peer's log of the wire. The peer has to be running before the first poll, because the reader
 * identifies the device while polling.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDeviceTAGREADER.h"
#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

// The tag reader against a peer speaking the readers' bus on a pty pair:
// the peer reads the tag held to it from a state file and logs what came
// over the wire.

namespace {

typedef XCDriverVarsDeviceTAGREADER TagVars;

class TagReaderAgainstPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        state = pty.root() + "/tag.state";
        log = pty.root() + "/reader.log";
        // Creates the state file with no tag in it, so a peer finds it in place whenever it
        // starts.
        holdTag("");
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(500);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        peer.reset();
    }
    // Ends the previous peer before starting the next, so that two processes never answer on the
    // same slave end. Waiting up to 30 s for READY keeps a test from polling a peer that is not
    // listening yet.
    void startPeer(std::vector<std::string> extra) {
        peer.reset();
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         TELVARO_PEERS_DIR "/tag_reader.py",
                                         "--port",
                                         pty.slaveEnd(),
                                         "--state",
                                         state,
                                         "--log",
                                         log};
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
    }
    // The temporary stream closes at the end of the statement, so the new state is on file before
    // the next poll. Truncating leaves nothing of a longer serial behind.
    void holdTag(const std::string& hex) { std::ofstream(state, std::ios::trunc) << hex << "\n"; }
    // Goes through the registry entry, so the registration is tested along with the driver. The
    // extra text is spliced into the driver element, and the configuration is loaded before
    // start().
    std::unique_ptr<XCDriverDeviceTAGREADER> makeReader(const std::string& extra) {
        const DriverTypeRegistration* registration = modelRegistry().byName("TAGREADER");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceTAGREADER> reader(
            static_cast<XCDriverDeviceTAGREADER*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string text =
            "<driver><id>T1</id><name>READER</name><stNum>1</stNum>" + extra + "</driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, reader->loadConfig(config.getRoot()));
        reader->start();
        return reader;
    }
    // Gives -1 while the variable is absent or has no value yet, which keeps that case apart from
    // 0, the number published when no tag is there.
    double tag(XCDriverDeviceTAGREADER& reader) {
        double v = -1;
        XCVSVariable* var = reader.findVariableByCode(TagVars::kTAG);
        if (var && var->getValueStatus() != 0)
            var->getValueDouble(v);
        return v;
    }
    // Returns "(none)" when there is no value at all and an empty text when the value is not a
    // wide string, so a published empty tag can be told from a reader that has published nothing.
    std::wstring text(XCDriverDeviceTAGREADER& reader) {
        XCValue value;
        XCVSVariable* var = reader.findVariableByCode(TagVars::kTAGEX);
        if (var == nullptr || var->getValueStatus() == 0)
            return L"(none)";
        var->getValueVariant(value);
        return value.getType() == XCValue::TypeWString ? std::wstring(value.getWString()) : L"";
    }
    // A line shorter than the prefix does not match, and a log that does not exist gives an empty
    // list.
    std::vector<std::string> logLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    // Repeats pollStep() while it returns 1, for at most ten calls so that a silent peer cannot
    // hang the test. The result is still 1 when the calls run out.
    int poll(XCDriverDeviceTAGREADER& reader) {
        int result = 1;
        for (int calls = 0; calls < 10 && (result = reader.pollStep(&line)) == 1; ++calls) {
        }
        return result;
    }

    // Declared first and therefore destroyed last: the line and the peer that use the pair are
    // gone before it is.
    PtyPair pty;
    ChargeTestSettings settings{"/cfg"};
    std::string state, log;
    std::unique_ptr<PeerProcess> peer;
    XCDriverConnectionGRS line;
};

TEST_F(TagReaderAgainstPeer, PublishesTheTagAndHoldsItForItsTimeOnceTakenAway) {
    startPeer({"--model", "37", "--firmware", "54"});
    std::unique_ptr<XCDriverDeviceTAGREADER> reader = makeReader("<time>1</time>");
    holdTag("04A1B2C3");
    poll(*reader);
    ASSERT_EQ(XCDriver::STATUS_OK, reader->getStatus());
    EXPECT_TRUE(reader->usesLongRead());
    // The four serial bytes form one number, 0x04A1B2C3 = 77705923, while the text is filled up
    // with zeros on the left to ten hex digits.
    EXPECT_EQ(static_cast<double>(0x04A1B2C3u), tag(*reader));
    EXPECT_EQ(L"0004A1B2C3", text(*reader));
    EXPECT_FALSE(logLines("cmd B0").empty());
    EXPECT_TRUE(logLines("cmd 10").empty());
    // A seven-byte serial is shown whole.
    holdTag("0102030405A6B7");
    poll(*reader);
    EXPECT_EQ(L"0102030405A6B7", text(*reader));

    // Taken away, the tag goes once its TIME (1 s) has run out; the ceiling
    // only ends a hang.
    holdTag("");
    const uint64_t until = XCClock::monotonicMs() + 60000;
    // The tag must be polled away: the hold time is checked inside the driver's poll, so waiting
    // without polling would leave the variable as it is.
    while (tag(*reader) != 0.0 && XCClock::monotonicMs() < until)
        poll(*reader);
    EXPECT_EQ(0.0, tag(*reader));
    EXPECT_EQ(L"", text(*reader));

    // Forced TIME is held to 9999; the buzzer is not taken over.
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(reader->getVariableHandle(L"TIME", handle));
    ASSERT_TRUE(reader->forceVariableDouble(handle, 12345));
    EXPECT_EQ(1, reader->writePendingValues(&line));
    double hold = 0;
    reader->findVariableByCode(TagVars::kTIME)->getValueDouble(hold);
    EXPECT_EQ(9999.0, hold);

    // Taken away, the tag stays published for its TIME: with 9999 s, no poll
    // of this test can see it gone, however slow the machine.
    holdTag("0102030405A6B7");
    poll(*reader);
    EXPECT_EQ(L"0102030405A6B7", text(*reader));
    holdTag("");
    poll(*reader);
    EXPECT_EQ(L"0102030405A6B7", text(*reader));

    // A read now answers the tag's text; the set-up read names the model.
    holdTag("0A0B0C0D0E");
    XmlDocument answer;
    answer.createRoot(L"deviceCfg");
    // The last published tag is still 0102030405A6B7, so an answer of 0A0B0C0D0E shows that the
    // request reads the tag itself instead of repeating the variable.
    ASSERT_EQ(0, reader->deviceRequest(&line, 49, nullptr, &answer));
    XCWString read;
    answer.getRoot()->getChildText(read, L"tagReaded", L"(none)");
    EXPECT_STREQ(L"0A0B0C0D0E", read.data());
    XmlDocument setup;
    ASSERT_EQ(0, reader->deviceRequest(&line, 1, nullptr, &setup));
    setup.getRoot()->getChildText(read, L"information/version", L"");
    EXPECT_STREQ(L"5.4", read.data());
}

TEST_F(TagReaderAgainstPeer, ModelAndFirmwareChooseTheReadAndAShortAnswerIsNoTag) {
    // The same model with firmware 53, one below the 54 of the test above, reads with command 10
    // instead of B0.
    startPeer({"--model", "37", "--firmware", "53", "--truncate"});
    std::unique_ptr<XCDriverDeviceTAGREADER> reader = makeReader("");
    holdTag("");
    poll(*reader);
    ASSERT_EQ(XCDriver::STATUS_OK, reader->getStatus());
    EXPECT_FALSE(reader->usesLongRead());
    EXPECT_FALSE(logLines("cmd 10").empty());
    // The answer breaks off before the tag's bytes: nothing is published
    // and the read counts as failed.
    holdTag("0102030405");
    // A single step and not poll(): the failed read returns 1, on which poll() would call again,
    // and the error count is expected to be exactly 1.
    EXPECT_EQ(1, reader->pollStep(&line));
    EXPECT_EQ(0.0, tag(*reader));
    EXPECT_EQ(1, reader->getErrorCount());

    // Another model is refused.
    startPeer({"--model", "99"});
    std::unique_ptr<XCDriverDeviceTAGREADER> other = makeReader("");
    poll(*other);
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, other->getStatus());
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, other->verifyIdentity(&line));
}

// Restricted mode: the tag counts only when one of the keys opens its block.
TEST_F(TagReaderAgainstPeer, RestrictedModeAcceptsOnlyATagAKeyOpens) {
    // The built-in key goes out on the wire last byte first.
    const std::string builtIn = "960B52E71CA4";
    // The third case shows the order of a configured code on the wire: its two three-byte halves
    // change places, 112233 445566 going out as 445566 112233. In the last case neither key source
    // is on, so no key is loaded and the tag is refused although the peer holds the built-in one.
    const struct {
        const char* keys;
        const char* peerKey;
        bool accepted;
        std::vector<std::string> loads;
    } cases[] = {
        {"", builtIn.c_str(), true, {"key " + builtIn}},
        {"", "000000000000", false, {"key " + builtIn}},
        {"<default>F</default><custom>T</custom><key><type>A</type><code>112233445566</code></key>",
         "445566112233",
         true,
         {"key 445566112233"}},
        {"<default>F</default><custom>F</custom>", builtIn.c_str(), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        startPeer({"--model", "37", "--firmware", "54", "--key", c.peerKey});
        std::unique_ptr<XCDriverDeviceTAGREADER> reader =
            makeReader(std::string("<keys><restricted>T</restricted>") + c.keys +
                       "</keys><creditsBlock>4</creditsBlock>");
        // Identification runs with no tag present and the log is cleared afterwards, so the key
        // lines compared below come from the one tag read.
        holdTag("");
        poll(*reader);
        ASSERT_EQ(XCDriver::STATUS_OK, reader->getStatus());
        clearLog();
        holdTag("0A0B0C0D");
        poll(*reader);
        EXPECT_EQ(c.accepted ? static_cast<double>(0x0A0B0C0Du) : 0.0, tag(*reader));
        EXPECT_EQ(c.accepted ? L"000A0B0C0D" : L"", text(*reader));
        EXPECT_EQ(c.loads, logLines("key "));
        if (!c.loads.empty()) {
            EXPECT_FALSE(logLines("block 4 key ").empty());
        }
        // No key reaches an answer.
        XmlDocument setup;
        ASSERT_EQ(0, reader->deviceRequest(&line, 1, nullptr, &setup));
        XCString body;
        setup.toString(body, false);
        EXPECT_EQ(std::string::npos, std::string(body.data()).find("A41C")) << body.data();
    }
}

TEST(TagReaderSimulated, AForcedTextBecomesTheTag) {
    XCDriverDeviceTAGREADER reader;
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>T9</id><name>SIM</name><stNum>1</stNum></driver>"));
    ASSERT_EQ(1, reader.loadConfig(config.getRoot()));
    reader.start();
    XCDriverConnectionSimulator line;
    EXPECT_EQ(2, reader.simulatedPollStep(&line));
    EXPECT_EQ(XCDriver::STATUS_OK, reader.getStatus());
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(reader.getVariableHandle(L"TAGEX", handle));
    XCValue forced;
    forced.setWString(L"00A1B2C3D4");
    ASSERT_TRUE(reader.forceVariableByHandle(handle, forced));
    // The forced text becomes a number in the next simulated step. 0xA1B2C3D4 = 2712847316 is
    // above the signed 32-bit range, so a signed conversion on the way would show as a negative
    // tag.
    EXPECT_EQ(2, reader.simulatedPollStep(&line));
    double number = 0;
    reader.findVariableByCode(TagVars::kTAG)->getValueDouble(number);
    EXPECT_EQ(static_cast<double>(0xA1B2C3D4u), number);

    VariableInfo info;
    // The published maximum of TIME is the same 9999 a forced value is held to; BUZZER has no
    // range, which the call reports by returning false.
    ASSERT_TRUE(reader.getVariables()->getVariableInfoWithRange(TagVars::kTIME, info));
    EXPECT_EQ(9999.0, info.maximum);
    EXPECT_FALSE(reader.getVariables()->getVariableInfoWithRange(TagVars::kBUZZER, info));
}

} // namespace
