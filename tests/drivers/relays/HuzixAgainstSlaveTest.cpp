/*
 * Drives the relay driver through its whole life against a simulated slave: creation from a JSON
 * description, identification, polling, forced outputs, channel requests and set-up documents. A
 * test fills a HuzixFixture with register contents, calls startSlave, makes a driver with
 * makeRelay, and then either calls it directly on the shared line or lets a pump thread poll it.
 * Results are checked twice, in the driver's own state and in the slave's log. Tests remove the
 * log just before the step they examine, so that exact lists of requests can be compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "HuzixSlaveFixture.h"
#include "RelayAgainstSlave.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"

// The HUZIX and MODOR relays, their poll a JSON description of two blocks,
// against a pymodbus slave on a pty pair; the slave's request log shows
// what went on the wire.

namespace {

// Adds to the slave set-up a data folder from which the driver reads its description. Tests that
// create a relay by hand control when that description exists; makeRelay writes it itself.
class HuzixAgainstSlave : public RelayAgainstSlave {
protected:
    void SetUp() override {
        RelayAgainstSlave::SetUp();
        data.reset(new DataFolder());
    }
    // The base goes down first, while the data folder still exists; the folder is released last.
    void TearDown() override {
        RelayAgainstSlave::TearDown();
        data.reset();
    }
    // Has to run before createHuzix, which gives null when there is no readable description.
    void describe() { data->writeFile("usr/share/telvaro/driverJson/HUZIX.json", huzixDescriptionText()); }
    // Hands back a raw pointer that the caller owns and wraps at once in a unique_ptr. It can be
    // null, which the description test relies on.
    XCDriver* createHuzix() {
        const DriverTypeRegistration* registration = modelRegistry().byName("HUZIX");
        EXPECT_TRUE(registration && registration->device.create);
        return registration->device.create(registration->device.variant);
    }
    // A relay made by the type's registration, station 1, started.
    std::unique_ptr<XCDriverDeviceHUZIX> makeRelay() {
        describe();
        // The cast down from XCDriver is valid because the type registered under the name HUZIX
        // creates this class, for both relay models.
        std::unique_ptr<XCDriverDeviceHUZIX> relay(static_cast<XCDriverDeviceHUZIX*>(createHuzix()));
        EXPECT_TRUE(relay);
        XmlDocument config;
        // The station in this configuration has to be the one the slave answers to, here 1.
        EXPECT_EQ(1, config.parse("<driver><id>H1</id><name>H1</name><stNum>1</stNum></driver>"));
        EXPECT_EQ(1, relay->loadConfig(config.getRoot()));
        relay->start();
        return relay;
    }
    // The log has two kinds of lines: "fc" for a request that arrived and "set" for a write that
    // was carried out. A refused write leaves an "fc" line but no "set" line, so this list holds
    // accepted writes.
    std::vector<std::string> writes() { return logLines("set "); }
    static std::string huzixXml(XmlDocument& document) {
        XCString xml;
        document.toString(xml, false);
        return std::string(xml.data());
    }
    // Fills just the two fields the identification test compares; the others keep their defaults
    // and are not looked at.
    static XCDriverDeviceHUZIX_MODOR::ChannelSetup setupOf(unsigned delay, unsigned current) {
        XCDriverDeviceHUZIX_MODOR::ChannelSetup s;
        s.tripDelay = static_cast<int>(delay);
        s.tripCurrent = static_cast<int>(current);
        return s;
    }

    std::unique_ptr<DataFolder> data;
};

// Descriptions are kept once read: the ones of earlier cases of this process
// are forgotten first.
TEST_F(HuzixAgainstSlave, MissingOrBrokenDescriptionCreatesNoRelay) {
    forgetDriverDescriptions();
    std::unique_ptr<XCDriver> missing(createHuzix());
    EXPECT_FALSE(missing);
    // Cut off in the middle of the object, so the file exists but does not parse.
    data->writeFile("usr/share/telvaro/driverJson/HUZIX.json", "{\"info\": ");
    std::unique_ptr<XCDriver> broken(createHuzix());
    EXPECT_FALSE(broken);
    describe();
    // Succeeds without forgetting the descriptions again, so neither failure above may be
    // remembered in place of a description.
    std::unique_ptr<XCDriver> described(createHuzix());
    EXPECT_TRUE(described);
}

// A described variable's name is its "Name" with the channel appended, and then the cardinal where
// that is not 0: IL of channel 1 becomes IL1, and TRIP with cardinal 2 becomes TRIP1_2. EVENT and
// RSTEVENT are not in the description; the driver adds them itself.
TEST_F(HuzixAgainstSlave, VariablesNamedByChannelAndTheFixedOnes) {
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    XCDriverVars* table = relay->getVariables();
    const struct {
        const wchar_t* name;
        int32_t type;
        bool stored;
        bool forceable;
    } rows[] = {
        {L"IL1", XCVSValue::TypeDOUBLE, true, false},    {L"TRIP1_2", XCVSValue::TypeDOUBLE, false, false},
        {L"RST1", XCVSValue::TypeDOUBLE, false, true},   {L"EVENT", XCVSValue::TypeDOUBLE, false, false},
        {L"RSTEVENT", XCVSValue::TypeUINT, false, true},
    };
    for (const auto& r : rows) {
        // Names the row in the message of an assertion that fails below, since the assertions
        // themselves do not print it.
        SCOPED_TRACE(std::string(XCString(r.name).data()));
        XCVSVariable* variable = relay->findVariable(r.name);
        ASSERT_TRUE(variable);
        VariableInfo info;
        ASSERT_TRUE(table->getVariableInfo(variable->getCode(), info));
        EXPECT_EQ(r.type, info.type);
        EXPECT_EQ(r.forceable, variable->isForceable());
        EXPECT_EQ(r.stored,
                  variable->getStoreInfo() != nullptr && variable->getStoreInfo()->getStoreCode() >= 0);
    }
    // The fixed variables take the first codes, 0 and 1, whatever the description holds.
    EXPECT_EQ(0u, relay->findVariable(L"EVENT")->getCode());
    EXPECT_EQ(1u, relay->findVariable(L"RSTEVENT")->getCode());
    EXPECT_EQ(4u + 5u, table->variableCount());
    VariableInfo info;
    ASSERT_TRUE(table->getVariableInfo(relay->findVariable(L"IL1")->getCode(), info));
    ASSERT_TRUE(info.description);
    // The title number 546 of the description is padded to five digits, giving IDS_00546, and the
    // channel number 1 goes in as the integer parameter.
    EXPECT_EQ("<textId>IDS_00546</textId><textStr> </textStr><textParams><textId>IDS_32147</textId>"
              "<paramInteger>1</paramInteger></textParams>",
              std::string(info.description));
}

TEST_F(HuzixAgainstSlave, IdentificationByModelCodeWithChannelsAndTripRecords) {
    struct Case {
        const char* what;
        uint32_t model;
        // What the slave reports in register 5050; tripRecords below is the number the driver is
        // expected to keep.
        unsigned records;
        bool identified;
        int channels;
        size_t tripRecords;
    };
    // The model code decides the number of channels: 859 has one and 858 has four. The count 65535
    // shows that a number taken from the wire is capped at kMaxTripRecords before records are
    // read.
    const Case cases[] = {
        {"HUZIX", 859, 2, true, 1, 2},
        {"MODOR", 858, 1, true, 4, 4},
        {"a relay without trip records", 859, 0, true, 1, 0},
        {"a trip-record count beyond reason is bounded", 859, 65535, true, 1,
         XCDriverDeviceHUZIX_MODOR::kMaxTripRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HuzixFixture fixture;
        fixture.model = c.model;
        fixture.tripRecords = c.records;
        startSlave(fixture);
        // A new driver for each case, so that tables and records of the previous model cannot
        // satisfy the checks.
        std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
        ASSERT_EQ(c.identified, relay->identify(&line, false));
        // The code comes from two registers, high word first: 859 is sent as 0 and 859.
        EXPECT_EQ(static_cast<int>(c.model), relay->getModelCode());
        EXPECT_EQ(c.channels, relay->getChannelCount());
        // The type stays HUZIX for a MODOR too; what tells them apart is the model code.
        EXPECT_EQ(std::wstring(L"HUZIX"), relay->getType());
        EXPECT_EQ(XCDriver::REQUEST_DONE, relay->verifyIdentity(&line));
        EXPECT_EQ((std::vector<int>{30, 100, 300, 500, 1000, 3000}), relay->getTripCurrentTable());
        EXPECT_EQ(12u, relay->getTripDelayTable().size());
        const std::vector<XCDriverDeviceHUZIX_MODOR::TripRecord> records = relay->getTripRecords();
        ASSERT_EQ(c.tripRecords, records.size());
        if (!records.empty()) {
            EXPECT_EQ(1, records[0].word0);
            // The slave's record is 1, 0, 1500, 24, 3, 15, 9, 20. The first word is word0, the
            // next two make the long value, 0 * 65536 + 1500, and the remaining five are words[0]
            // to words[4], so words[4] is 20.
            EXPECT_EQ(1500, records[0].longValue);
            EXPECT_EQ(20, records[0].words[4]);
        }
        // Channel n's set-up from 14100 + 40 (n - 1); a current above the
        // table's last entry is taken as 0.
        const XCDriverDeviceHUZIX_MODOR::ChannelSetup expected[] = {setupOf(4, 300), setupOf(5, 500),
                                                                    setupOf(6, 1000), setupOf(7, 0)};
        for (int i = 0; i < c.channels; ++i) {
            // The index here starts at 0, while the channel selector checked below counts from 1.
            const XCDriverDeviceHUZIX_MODOR::ChannelSetup s = relay->getChannelSetup(i);
            EXPECT_EQ(expected[i].tripDelay, s.tripDelay) << i;
            EXPECT_EQ(expected[i].tripCurrent, s.tripCurrent) << i;
        }
        // The trip records of each channel through the channel selector.
        for (int channel = 1; channel <= c.channels; ++channel) {
            // One selection per channel is expected even when the relay reports no trip records.
            // The log is not removed in this loop, so the count also depends on each new slave
            // starting with an empty log.
            const std::vector<std::string> selected =
                logLines(("set 16 addr 5000 values " + std::to_string(channel)).c_str());
            EXPECT_EQ(1u, selected.size()) << channel;
        }
    }

    // Another model: status 66, and 4104 to the identity check.
    HuzixFixture other;
    other.model = 857;
    startSlave(other);
    std::unique_ptr<XCDriverDeviceHUZIX> wrong = makeRelay();
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, wrong->verifyIdentity(&line));
}

TEST_F(HuzixAgainstSlave, PollReadsTheDescribedBlocksAndResetEventReadsTheRecordsAgain) {
    startSlave(HuzixFixture());
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    cycle(*relay); // identification and the first cycle
    // Drops the traffic of identification and the first cycle, so that the exact comparison below
    // sees one plain poll.
    std::remove(log.c_str());
    cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    EXPECT_TRUE(relay->hasNewData());
    // One request per described block, each with that block's own function: 4 for the input
    // registers at 100 and 3 for the holding register at 200. An identified relay is asked for
    // nothing else.
    EXPECT_EQ((std::vector<std::string>{"fc 4 addr 100 count 2", "fc 3 addr 200 count 1"}), logLines("fc "));
    // Register 100 holds 30 mA, and the description's factor 1000 turns it into 0.03 A.
    EXPECT_NEAR(0.03, value(*relay, L"IL1"), 1e-12);
    EXPECT_EQ(1.0, value(*relay, L"TRIP1_2"));
    // Flag 2 of channel 1 is set: the channel's state is its leakage
    // current.
    EXPECT_TRUE(relay->isChannelFlagSet(1, 2));
    EXPECT_FALSE(relay->isChannelFlagSet(1, 4));
    EXPECT_FALSE(relay->isChannelFlagSet(2, 2));
    EXPECT_NEAR(0.03, relay->getChannelStateValue(1), 1e-12);

    // RSTEVENT: the next poll steps read the trip records again.
    std::remove(log.c_str());
    ASSERT_TRUE(force(*relay, L"RSTEVENT", 1.0));
    cycle(*relay);
    cycle(*relay);
    // Once the reset has been served its forced value is cleared; otherwise each later cycle would
    // read the records again.
    EXPECT_FALSE(relay->findVariable(L"RSTEVENT")->hasForcedValue());
    EXPECT_EQ(1u, logLines("set 16 addr 5000 values 1").size());
    // The fixture reports two trip records, and each takes a read of eight words from the same
    // address.
    EXPECT_EQ(2u, logLines("fc 4 addr 5000 count 8").size());
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
}

TEST_F(HuzixAgainstSlave, ForcedOutputsReachTheirCoilAndFailuresStayPending) {
    HuzixFixture refusing;
    // Coil 2001 exists but function 5 on it is refused, so the failure is an answer from the relay
    // and not a silence.
    refusing.extra = {"--bits", "2001=0", "--refuse", "5:2001=1"};
    startSlave(refusing);
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    cycle(*relay);
    // The relay turns the coil write down: the output stays forced.
    ASSERT_TRUE(force(*relay, L"RST1", 1.0));
    EXPECT_EQ(0, relay->writePendingValues(&line));
    EXPECT_TRUE(relay->isWritePending());

    HuzixFixture withCoils;
    withCoils.extra = {"--bits", "2001=0"};
    startSlave(withCoils);
    // The value is not forced a second time: the write left pending by the refusal is the one that
    // goes out now.
    EXPECT_EQ(1, relay->writePendingValues(&line));
    EXPECT_FALSE(relay->isWritePending());
    // RST1 is read from holding register 200, but forcing it writes coil 2001 with function 5.
    EXPECT_EQ((std::vector<std::string>{"set 5 addr 2001 values 1"}), writes());
}

TEST_F(HuzixAgainstSlave, ChannelRequestsAreServedByThePollingThread) {
    HuzixFixture fixture;
    // A MODOR, so that there are four channels to address, channel0 to channel3 in the documents.
    fixture.model = 858;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    relay->setChannelRequestLimitMs(30000);
    XmlDocument read;
    EXPECT_FALSE(relay->requestReadChannelSetup(read)); // not identified yet
    cycle(*relay);
    // Declared after the relay and therefore destroyed before it, also when an assertion leaves
    // the test early. From here on the requests below are made on this thread and served on the
    // pump's.
    const PumpGuard pumpGuard = startPump(*relay);

    ASSERT_TRUE(relay->requestReadChannelSetup(read));
    const std::string xml = huzixXml(read);
    // Reading gives the values as the registers hold them: channel2 is the third channel, with
    // 1000 mA and delay 6. Writing, below, takes indexes into the tables instead.
    EXPECT_NE(std::string::npos,
              xml.find("<channel2><id>H1</id><stNum>1</stNum><firedCurrent>1000</firedCurrent><firedDelay>6"
                       "</firedDelay><preAlarmThreshold>70</preAlarmThreshold><preAlarmWorkMode>0"
                       "</preAlarmWorkMode></channel2>"))
        << xml;

    // An index outside a table: refused unsent.
    std::remove(log.c_str());
    XmlDocument bad;
    // The trip-current table has six entries, so 6 is the first index past its end.
    ASSERT_EQ(1, bad.parse("<main><information><channel0><firedCurrent>6</firedCurrent><firedDelay>0"
                           "</firedDelay></channel0></information></main>"));
    EXPECT_FALSE(relay->requestWriteChannelSetup(bad));
    EXPECT_TRUE(writes().empty());

    // Channels 1 and 2: the table entries at channel n's registers.
    XmlDocument write;
    // Current index 1 is 100 and delay index 2 is 20; indexes 5 and 11 are the last entries, 3000
    // and 5000. The delay goes to the channel's first register and the current to the one after
    // it, each in a request of its own.
    ASSERT_EQ(1, write.parse("<main><information><channel0><firedCurrent>1</firedCurrent><firedDelay>2"
                             "</firedDelay></channel0><channel1><firedCurrent>5</firedCurrent><firedDelay>11"
                             "</firedDelay></channel1></information></main>"));
    ASSERT_TRUE(relay->requestWriteChannelSetup(write));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 14100 values 20", "set 16 addr 14101 values 100",
                                        "set 16 addr 14140 values 5000", "set 16 addr 14141 values 3000"}),
              writes());
    // Waits until the relay is ready again before the log is removed and the next request is made,
    // because a relay that is not identified refuses requests.
    EXPECT_TRUE(waitUntil([&] { return relay->getStatus() == XCDriver::STATUS_OK; }, 30000));

    // The element's name gives the channel, not its place: channel 2 alone
    // reaches channel 2's registers.
    std::remove(log.c_str());
    XmlDocument third;
    ASSERT_EQ(1, third.parse("<main><information><channel2><firedCurrent>2</firedCurrent><firedDelay>3"
                             "</firedDelay></channel2></information></main>"));
    ASSERT_TRUE(relay->requestWriteChannelSetup(third));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 14180 values 100", "set 16 addr 14181 values 300"}),
              writes());
    EXPECT_TRUE(waitUntil([&] { return relay->getStatus() == XCDriver::STATUS_OK; }, 30000));

    // A name that is no channel of the relay, or a channel named twice:
    // refused unsent.
    std::remove(log.c_str());
    // With four channels, numbered from 0, channel4 is the first name out of range. The indexes in
    // the bodies are valid, so the name is the sole reason for refusal.
    for (const char* body :
         {"<channel4><firedCurrent>1</firedCurrent><firedDelay>1</firedDelay></channel4>",
          "<channel><firedCurrent>1</firedCurrent><firedDelay>1</firedDelay></channel>",
          "<channel1x><firedCurrent>1</firedCurrent><firedDelay>1</firedDelay></channel1x>",
          "<channel1><firedCurrent>1</firedCurrent><firedDelay>1</firedDelay></channel1>"
          "<channel1><firedCurrent>2</firedCurrent><firedDelay>1</firedDelay></channel1>"}) {
        XmlDocument refused;
        // The document itself must parse, which shows that the refusal below comes from the
        // channel check and not from broken XML.
        ASSERT_EQ(
            1, refused.parse((std::string("<main><information>") + body + "</information></main>").c_str()));
        EXPECT_FALSE(relay->requestWriteChannelSetup(refused)) << body;
    }
    EXPECT_TRUE(writes().empty());
    stopPump();
}

TEST_F(HuzixAgainstSlave, ChannelWriteTheRelayKeepsRefusingEndsFailed) {
    HuzixFixture fixture;
    // Refuses function 16 on 14100, the delay register of channel 1 and the first one a channel
    // write touches.
    fixture.extra = {"--refuse", "16:14100=1"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    relay->setChannelRequestLimitMs(30000);
    cycle(*relay);
    const PumpGuard pumpGuard = startPump(*relay);
    XmlDocument write;
    ASSERT_EQ(1, write.parse("<main><information><channel0><firedCurrent>1</firedCurrent><firedDelay>2"
                             "</firedDelay></channel0></information></main>"));
    EXPECT_FALSE(relay->requestWriteChannelSetup(write));
    // The pump is stopped before the log and the status are read, so that neither changes
    // meanwhile.
    stopPump();
    // Counted on "fc" lines, since refused writes leave no "set" line: three attempts, then the
    // request gives up. The failure does not cost the relay its STATUS_OK.
    EXPECT_EQ(3u, logLines("fc 16 addr 14100").size());
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
}

TEST_F(HuzixAgainstSlave, SetupDocumentClockAndSpeed) {
    startSlave(HuzixFixture());
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    XmlDocument document;
    // Runs on this thread and this line, without a pump and without an earlier cycle; 0 means
    // success.
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    const std::string text = huzixXml(document);
    // The relay has a password; the document says so, and never gives it.
    const XmlNode* password = document.getRoot()->findNode(L"information/password");
    ASSERT_TRUE(password) << text;
    EXPECT_TRUE(password->getText().isEmpty()) << text;
    EXPECT_NE(std::string::npos, text.find("<hasPassword>T</hasPassword>")) << text;
    EXPECT_EQ(std::string::npos, text.find("4321")) << text;
    EXPECT_NE(std::string::npos, text.find("<version>1.4.2</version>")) << text;
    // Registers 14100 to 14103 hold 4, 300, 50 and 1; the last, the mode, is shown as the word
    // AUTO-RECLOSE.
    EXPECT_NE(std::string::npos,
              text.find("<actualConfig><tripTimeDelay>4</tripTimeDelay><tripIleak>300</tripIleak>"
                        "<preAlarmTripIleak>50</preAlarmTripIleak><preAlarmMode>AUTO-RECLOSE</preAlarmMode>"
                        "</actualConfig>"))
        << text;

    // Written back: channel 1's four registers, one by one.
    std::remove(log.c_str());
    ASSERT_EQ(0, relay->deviceRequest(&line, 2, nullptr, &document));
    // The document goes back unchanged, and AUTO-RECLOSE becomes 1 again. Because the whole list
    // is compared, this also shows that the empty password is not written.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 14100 values 4", "set 16 addr 14101 values 300",
                                        "set 16 addr 14102 values 50", "set 16 addr 14103 values 1"}),
              writes());
    // After a set-up write the driver no longer relies on what it had read and has to identify the
    // relay again.
    EXPECT_EQ(XCDriver::STATUS_NOINIT, relay->getStatus());

    // The clock: local time in Unix seconds, high word first.
    std::remove(log.c_str());
    XCDateTime now;
    now.setToNowUtc();
    // Taken before and after the request, so the value sent may fall on either side of a change of
    // second.
    const uint32_t before = XCDateTime::utcToLocal(now).toUnixSeconds();
    ASSERT_EQ(0, relay->deviceRequest(&line, 9, nullptr, nullptr));
    now.setToNowUtc();
    const uint32_t after = XCDateTime::utcToLocal(now).toUnixSeconds();
    const std::vector<std::string> clock = logLines("set 16 addr 10300 ");
    ASSERT_EQ(1u, clock.size());
    unsigned high = 0, low = 0;
    ASSERT_EQ(2, std::sscanf(clock[0].c_str(), "set 16 addr 10300 values %u,%u", &high, &low)) << clock[0];
    // The first word counts 65536 each: 1 and 2 would give 65538. Both words travel in one
    // request, so the relay never holds half of a new time.
    const uint32_t sent = (high << 16) | low;
    EXPECT_LE(before, sent);
    EXPECT_GE(after, sent);

    // 9600 baud keeping the station: registers 0..2 = 1, 2, 0 in the set-up
    // frame.
    std::remove(log.c_str());
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 13));
    // The slave starts with 1, 3, 0 in these registers, so just the middle one, the speed,
    // changes. Register 26 gets 170 before the block and 85 after it.
    EXPECT_EQ((std::vector<std::string>{"set 6 addr 26 values 170", "set 16 addr 0 values 1,2,0",
                                        "set 6 addr 26 values 85"}),
              writes());
}

TEST_F(HuzixAgainstSlave, SetupRegisterTheRelayRefusesAnswersNoAnswer) {
    HuzixFixture fixture;
    // A password register of 0 means that no password is set, which the document reports as F.
    fixture.password = 0;
    // 14102 is the third of the four set-up registers, so the write fails part of the way through,
    // after two were accepted.
    fixture.extra = {"--refuse", "16:14102=1"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceHUZIX> relay = makeRelay();
    XmlDocument document;
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    EXPECT_NE(std::string::npos, huzixXml(document).find("<hasPassword>F</hasPassword>"));
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, relay->deviceRequest(&line, 2, nullptr, &document));
}

} // namespace
