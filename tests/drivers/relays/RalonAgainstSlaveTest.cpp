/*
 * Runs the RALON driver through identification, polling, commands, channel requests, set-up
 * transfer and speed change, and compares both its state and the slave's request log with what is
 * expected. A test starts a slave from a fixture, makes a relay configured for station 1, then
 * drives it by direct calls on the shared line, by single poll steps, or by a pump that polls in
 * the background. The log grows for as long as a test runs, so tests either compare the whole list
 * of writes so far or delete the log before the step they look at. Set-up changes are expected
 * between an opening and a closing write to register 35.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../foundation/text/RegionalSettingsScope.h"
#include "RelayAgainstSlave.h"
#include "RalonSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"

// The RALON relay driver against a pymodbus slave holding a RALON fixture
// on a pty pair; the slave's request log shows what went on the wire.

namespace {

// Adds to the shared slave set-up a way to make a RALON driver as the program's registry would,
// and a view of the log reduced to the writes that matter.
class RalonAgainstSlave : public RelayAgainstSlave {
protected:
    // A driver made by the type's registration, configured and started.
    std::unique_ptr<XCDriverDeviceRALON> makeRelay(const std::string& extraConfig = "") {
        const DriverTypeRegistration* registration = modelRegistry().byName("RALON");
        EXPECT_TRUE(registration && registration->device.create);
        // The cast relies on the registration named RALON creating an XCDriverDeviceRALON; the
        // unique_ptr then owns the object.
        std::unique_ptr<XCDriverDeviceRALON> relay(
            static_cast<XCDriverDeviceRALON*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        const std::string text =
            "<driver><id>R1</id><name>R1</name><stNum>1</stNum><savePeriod>10</savePeriod>" + extraConfig +
            "</driver>";
        // The configuration is loaded before start(), and its station number 1 has to match the
        // one the slave answers to.
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, relay->loadConfig(config.getRoot()));
        relay->start();
        return relay;
    }
    // The writes, but for the pointer writes of reading the sequences.
    std::vector<std::string> writes() {
        // The compared prefix is 14 characters long, including the blank after 40, so an address
        // that merely begins with 40 is not dropped.
        std::vector<std::string> out;
        for (const std::string& l : logLines("set "))
            if (l.compare(0, 14, "set 6 addr 40 ") != 0)
                out.push_back(l);
        return out;
    }
};

TEST_F(RalonAgainstSlave, IdentificationBySerialWithTheRelaysOwnSequences) {
    struct Case {
        const char* what;
        uint32_t serial;
        std::vector<std::string> sequences;
        bool identified;
        int variant;
        std::vector<std::string> texts; // the sequence list, entry 0 aside
    };
    // The leading digits of the serial decide the case: 177 and 179 give variant 2, 178 gives
    // variant 1, and 180 is not accepted as a RALON.
    const Case cases[] = {
        {"RALONRA",
         1770000123u,
         RalonFixture().sequences,
         true,
         2,
         {"10 - 1' (10) - 30'", "6 - 8\" (1), 16\" (1), 30\" (4) - 15'"}},
        {"RALONRA without sequences of its own",
         1790000000u,
         {},
         true,
         2,
         {"6 - 8\" (1), 16\" (1), 30\" (1), 59\" (1), 115\" (1), 224\" (1) - 15'"}},
        {"RALON", 1780000000u, RalonFixture().sequences, true, 1, {}},
        {"another model", 1800000000u, {}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RalonFixture fixture;
        fixture.serial = c.serial;
        fixture.sequences = c.sequences;
        startSlave(fixture);
        std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
        // Called directly, without a poll step, so the result of the identification itself can be
        // checked.
        EXPECT_EQ(c.identified, relay->identify(&line, false));
        if (!c.identified) {
            EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, relay->getStatus());
            continue;
        }
        EXPECT_EQ(c.variant, relay->getModelVariant());
        EXPECT_EQ(10, relay->getThresholdCount());
        EXPECT_EQ(13, relay->getDelayCount());
        if (c.variant == 2) {
            // The built-in table has twelve rows; the relay's own list is
            // what it reported.
            const size_t expected = c.sequences.empty() ? 12 : c.texts.size();
            // One more than the listed sequences, because entry 0 stands in front of them with no
            // reconnections. The fixture's two sequences give a count of 3, the built-in table 13.
            ASSERT_EQ(static_cast<int>(expected + 1), relay->getSequenceCount());
            XCWString text;
            EXPECT_EQ(0, relay->getSequence(0).reconnections);
            EXPECT_EQ(XCString(c.texts[0].c_str()), XCString(relay->getSequence(1).toText(text).data()));
            if (c.texts.size() > 1) {
                EXPECT_EQ(XCString(c.texts[1].c_str()), XCString(relay->getSequence(2).toText(text).data()));
            }
            // An index outside the list gives entry 0.
            EXPECT_EQ(0, relay->getSequence(99).reconnections);
        } else {
            // A plain RALON has no sequence list, so the driver must not even write the pointer
            // register 40 to look for one.
            EXPECT_EQ(0, relay->getSequenceCount());
            EXPECT_TRUE(logLines("set 6 addr 40").empty());
        }
        // Pre-alarm index 3: 70 %, mode 1; channel 4 threshold 6 (3 A),
        // delay 12 (10 s).
        EXPECT_EQ(70.0, relay->getPreAlarmThreshold());
        EXPECT_EQ(1, relay->getPreAlarmMode());
        // The channel argument counts from 0, so 3 means channel 4. The delay comes back in
        // milliseconds: 10 s is 10000.
        EXPECT_DOUBLE_EQ(3.0, relay->getChannelThreshold(3));
        EXPECT_EQ(10000, relay->getChannelDelay(3));
        // Identified again: the same list sizes, not twice as many.
        EXPECT_TRUE(relay->identify(&line, false));
        // Identification must replace the lists rather than append to them; appending would shift
        // nothing at first but double these counts.
        EXPECT_EQ(10, relay->getThresholdCount());
        EXPECT_EQ(13, relay->getDelayCount());
    }
}

TEST_F(RalonAgainstSlave, PollReadsStatusThenMeasurements) {
    startSlave(RalonFixture());
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    EXPECT_TRUE(relay->hasNewData());
    // The first cycle also identifies the relay, which may read input registers too, so only the
    // last two reads are compared: the status word at 42, then the nine words 25 to 33.
    const std::vector<std::string> reads = logLines("fc 4");
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ("fc 4 addr 42 count 1", reads[reads.size() - 2]);
    EXPECT_EQ("fc 4 addr 25 count 9", reads.back());
    const struct {
        const wchar_t* name;
        double expected;
    } values[] = {
        {L"AELI1", 0.03}, {L"AELI2", 0.1}, {L"AELI4", 0.005}, {L"AELD1", 0.25}, {L"DO1", 1},
        {L"DO2", 1},      {L"DO3", 0},     {L"DO4", 0},       {L"ST1", 1},      {L"ST2", 2},
        {L"ST3", 0},      {L"ST4", 0},     {L"DO0", 1},
    };
    // The tolerance allows for floating-point rounding of the scaled values. The wide name is
    // narrowed character by character for the message, which works because the names are plain
    // ASCII.
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*relay, v.name), 1e-9) << std::string(v.name, v.name + wcslen(v.name));
}

TEST_F(RalonAgainstSlave, SilentRelayGoesToTimeoutAfterThreeFailedPolls) {
    RalonFixture fixture;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    cycle(*relay);
    ASSERT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    // The slave goes away after one good poll, so the change to timeout is seen from a relay that
    // was in order.
    slave.reset();
    // The loop ends at the first timeout status and is bounded at six polls, so a driver that
    // never gives up fails the check below instead of hanging the test.
    for (int i = 0; i < 6 && relay->getStatus() != XCDriver::STATUS_TIMEOUT; ++i)
        cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, relay->getStatus());
}

TEST_F(RalonAgainstSlave, CommandsReachRegister34AndOtherValuesAreRefused) {
    startSlave(RalonFixture());
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    cycle(*relay);
    // RST3 takes 0 or 1; a refused value must leave nothing waiting to be sent.
    EXPECT_FALSE(force(*relay, L"RST3", 2.0));
    EXPECT_FALSE(relay->isWritePending());
    ASSERT_TRUE(force(*relay, L"RST3", 1.0));
    // Sends the first command at once, so that it is no longer pending when RST3 is forced again
    // to the opposite value.
    EXPECT_EQ(1, relay->writePendingValues(&line));
    ASSERT_TRUE(force(*relay, L"RST3", 0.0));
    ASSERT_TRUE(force(*relay, L"RST1", 1.0));
    cycle(*relay); // the poll sends what is pending first
    EXPECT_FALSE(relay->isWritePending());
    // Channel by channel: RST1 before RST3.
    const std::vector<std::string> expected = {"set 6 addr 34 values 1024", "set 6 addr 34 values 256",
                                               "set 6 addr 34 values 4"};
    EXPECT_EQ(expected, writes());
    XCVSVariable* command = relay->findVariable(L"RST3");
    ASSERT_TRUE(command);
    // Once sent, the forced value is dropped, so the next poll does not send the command again.
    EXPECT_FALSE(command->hasForcedValue());
}

TEST_F(RalonAgainstSlave, ChannelRequestsAreServedByThePollingThread) {
    startSlave(RalonFixture());
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    relay->setChannelRequestLimitMs(20000);
    XCDriverDeviceRALON::CChannelCfg cfg(2);
    // Not identified yet: refused at once.
    EXPECT_FALSE(relay->requestReadChannelCfg(cfg));
    // One poll step identifies the relay, which the requests below need; the pump starts after it,
    // so the two do not use the line at the same time.
    cycle(*relay);
    const PumpGuard pumpGuard = startPump(*relay);

    ASSERT_TRUE(relay->requestReadChannelCfg(cfg));
    // These are channel 2's values in the fixture; threshold index 2 and delay index 9 sit in
    // registers 5 and 9.
    EXPECT_EQ(2, cfg.variant);
    EXPECT_EQ(2, cfg.thresholdIndex);
    EXPECT_EQ(9, cfg.delayIndex);
    EXPECT_EQ(1, cfg.polarityNC);
    EXPECT_EQ(0, cfg.reconnectionEnabled);
    EXPECT_EQ(2, cfg.reconnectionSequenceIndex);

    // Indexes outside the lists and channels outside 1..4: refused unsent.
    const struct { int channel, threshold, delay; } refused[] = {{2, 1, 13}, {2, 7, 1}, {0, 1, 1}, {5, 1, 1}};
    // The first two rows are one past the end: delays run from 0 to 12 and thresholds from 0 to 6.
    // The other two lie on either side of the channel range.
    for (const auto& r : refused) {
        XCDriverDeviceRALON::CChannelCfg bad(r.channel);
        bad.thresholdIndex = static_cast<uint8_t>(r.threshold);
        bad.delayIndex = static_cast<uint8_t>(r.delay);
        EXPECT_FALSE(relay->requestWriteChannelCfg(bad)) << r.channel << " " << r.threshold << " " << r.delay;
    }
    EXPECT_TRUE(writes().empty());

    XCDriverDeviceRALON::CChannelCfg write(2);
    write.thresholdIndex = 6;
    write.delayIndex = 12;
    ASSERT_TRUE(relay->requestWriteChannelCfg(write));
    // Channel c has its threshold index in register 3 + c and its delay index in register 7 + c,
    // hence 5 and 9 for channel 2. The last indexes of both lists, 6 and 12, are accepted.
    const std::vector<std::string> framed = {"set 6 addr 35 values 170", "set 6 addr 5 values 6",
                                             "set 6 addr 9 values 12", "set 6 addr 35 values 85"};
    EXPECT_EQ(framed, writes());
    // The relay is identified again by the next poll steps.
    EXPECT_TRUE(waitUntil([&] { return relay->getStatus() == XCDriver::STATUS_OK; }, 30000));
    stopPump();
}

TEST_F(RalonAgainstSlave, ChannelRequestToAStoppedLineEndsWithinItsLimit) {
    startSlave(RalonFixture());
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    cycle(*relay);
    // Short on purpose: with no pump running, each request below waits out the whole limit.
    relay->setChannelRequestLimitMs(300);
    // No polling thread takes it: the worker gives up, and a late poll step
    // finds no request to serve.
    XCDriverDeviceRALON::CChannelCfg cfg(1);
    EXPECT_FALSE(relay->requestReadChannelCfg(cfg));
    // A request that was served gives the variant, 2 for this fixture; here it must read 0xFF.
    EXPECT_EQ(0xFF, cfg.variant);
    XCDriverDeviceRALON::CChannelCfg write(1);
    write.thresholdIndex = 1;
    EXPECT_FALSE(relay->requestWriteChannelCfg(write));
    // The abandoned write must not go out later, or the relay's set-up would change after the
    // caller was told that the request failed.
    cycle(*relay);
    EXPECT_TRUE(writes().empty());
}

TEST_F(RalonAgainstSlave, SetupDocumentReadAndWrittenBack) {
    // With comma and point set as the regional separators, the document must still show 2.3 and
    // 0.03 with a point.
    RegionalSettingsScope regional(L",", L".", ",", ".");
    startSlave(RalonFixture());
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    XmlDocument document;
    // Request 1 fills the document from the relay, request 2 further down writes it back; 0 means
    // success.
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    XCString xml;
    document.toString(xml, false);
    const std::string text(xml.data());
    // The document numbers channels from 0, so num 1 holds the indexes 2 and 9 that a channel
    // request reads for channel 2. The table entries count from 0 as well: threshold 6 is 3 A.
    for (const char* part :
         {"<information><type>RALONRA</type><version>2.3</version><workHz>50</workHz>"
          "<preAlarmThresholdIndex>3</preAlarmThresholdIndex></information>",
          "<channel><num>1</num><thresholdIndex>2</thresholdIndex><delayIndex>9</delayIndex>"
          "<reconnectionSequenceIndex>2</reconnectionSequenceIndex><reconnectionEnabled>F</"
          "reconnectionEnabled>"
          "<polarity>NC</polarity></channel>",
          "<thresholdCurrent><num>1</num><value>0.03</value></thresholdCurrent>",
          "<thresholdCurrent><num>6</num><value>3</value></thresholdCurrent>",
          "<delayTime><num>2</num><value>20 ms</value></delayTime>",
          "<delayTime><num>9</num><value>1 s</value></delayTime>",
          "<reconnectionSequence><num>1</num><value>10 - 1&apos; (10) - "
          "30&apos;</value></reconnectionSequence>"})
        EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
    XmlNode* root = document.getRoot();
    ASSERT_TRUE(root);
    int thresholds = 0, delays = 0;
    for (auto it = root->findNode(L"thresholdCurrentTable")->childrenBegin();
         it != root->findNode(L"thresholdCurrentTable")->childrenEnd(); ++it)
        ++thresholds;
    for (auto it = root->findNode(L"delayTimeTable")->childrenBegin();
         it != root->findNode(L"delayTimeTable")->childrenEnd(); ++it)
        ++delays;
    // Seven thresholds match the indexes 0 to 6 that a channel write accepts, although
    // getThresholdCount() gives 10 for the same relay; the 13 delays match indexes 0 to 12.
    EXPECT_EQ(7, thresholds);
    EXPECT_EQ(13, delays);

    // Written back: open word, registers 3..18 as read, close word; then
    // the relay reads as not identified until the next poll step.
    std::remove(log.c_str());
    ASSERT_EQ(0, relay->deviceRequest(&line, 2, nullptr, &document));
    // The block is 16 words long. Its second to fifth words are the threshold indexes of channels
    // 1 to 4 (1, 2, 0, 6) in registers 4 to 7, and the next four are their delay indexes (3, 9, 0,
    // 12) in registers 8 to 11.
    const std::vector<std::string> expected = {"set 6 addr 35 values 170",
                                               "set 16 addr 3 values 50,1,2,0,6,3,9,0,12,5,2,3,1,2,0,0",
                                               "set 6 addr 35 values 85"};
    EXPECT_EQ(expected, writes());
    EXPECT_EQ(XCDriver::STATUS_NOINIT, relay->getStatus());
    cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
}

TEST_F(RalonAgainstSlave, FailedRequestsAnswerTheirCodes) {
    // The relay turns the block write down: the set-up is closed again and
    // the request fails.
    RalonFixture fixture;
    fixture.extra = {"--refuse", "16:3=16"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    XmlDocument document;
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    // The log is cleared so that the list below holds the writes of this request alone.
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, relay->deviceRequest(&line, 2, nullptr, &document));
    // The closing word must follow even when the block is refused, otherwise the relay would be
    // left with its set-up open.
    const std::vector<std::string> closed = {"set 6 addr 35 values 170", "set 6 addr 35 values 85"};
    EXPECT_EQ(closed, writes());
    // Nothing was changed, so what the driver knows of the relay still holds, unlike after a
    // successful write.
    EXPECT_FALSE(relay->needsIdentification());

    // Another model's serial: 4104, nothing read beyond the serial.
    RalonFixture other;
    other.serial = 1650000123u;
    startSlave(other);
    std::unique_ptr<XCDriverDeviceRALON> wrong = makeRelay();
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, wrong->deviceRequest(&line, 1, nullptr, &document));
    // An unknown request number is answered with its own code, even though the relay on the line
    // is another model.
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, wrong->deviceRequest(&line, 4, nullptr, &document));
    EXPECT_FALSE(wrong->identify(&line, false));
    EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, wrong->getStatus());

    // No answer at all.
    slave.reset();
    // A silent line gives the same code as the refused block write above, so callers cannot tell
    // the two apart by it.
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, wrong->deviceRequest(&line, 1, nullptr, &document));
}

TEST_F(RalonAgainstSlave, SpeedChangeKeepsTheStationAndWritesTheSpeedCode) {
    RalonFixture fixture;
    fixture.extra = {"--station", "5"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceRALON> relay = makeRelay();
    XmlDocument config;
    config.parse("<driver><id>R5</id><name>R5</name><stNum>5</stNum></driver>");
    // makeRelay() configured station 1; loading a second configuration moves the driver to station
    // 5, where this slave answers.
    ASSERT_EQ(1, relay->loadConfig(config.getRoot()));
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 13));
    // Registers 0 to 2 go out as one block, so the station has to be sent along with the speed; a
    // wrong first word would move the relay to another address. Argument 13 becomes speed code 2.
    const std::vector<std::string> expected = {"set 6 addr 35 values 170", "set 16 addr 0 values 5,2,0",
                                               "set 6 addr 35 values 85"};
    EXPECT_EQ(expected, writes());
    // Argument 9 is turned down with 0, while argument 0 reports success; neither puts anything on
    // the wire, so the list of writes stays as it was.
    EXPECT_EQ(0, relay->setDeviceBaudRate(&line, 0, 9));
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 0));
    EXPECT_EQ(expected, writes());
}

} // namespace
