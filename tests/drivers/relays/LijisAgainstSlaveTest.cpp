/*
 * Exercises the LIJIS driver and its LIJIS RA variant, which share one class and are told apart by
 * serial number. Each test prepares a LijisFixture, starts the slave with it, and makes a driver
 * with makeRelay. Identification fills the lists of thresholds, delays and sequences that later
 * polls and set-up requests look their indexes up in, so most tests identify first, through a
 * cycle or directly. Protection requests wait for a polling thread, while deviceRequest and
 * writePendingValues use the line on the calling thread. The slave's log, removed before the step
 * under test, proves what was sent and in which order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../foundation/text/RegionalSettingsScope.h"
#include "LijisSlaveFixture.h"
#include "RelayAgainstSlave.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"

// The LIJIS relay driver against a pymodbus slave holding a LIJIS fixture
// on a pty pair; the slave's request log shows what went on the wire.

namespace {

// Keeps no state of its own: the line, the slave and the log come from the base, and the helpers
// build a relay or turn driver texts into std::string.
class LijisAgainstSlave : public RelayAgainstSlave {
protected:
    // A driver made by the type's registration, configured and started.
    std::unique_ptr<XCDriverDeviceLIJIS> makeRelay(int station = 1) {
        const DriverTypeRegistration* registration = modelRegistry().byName("LIJIS");
        EXPECT_TRUE(registration && registration->device.create);
        // The unique_ptr takes ownership of the new driver at once, so a failed expectation below
        // does not leak it.
        std::unique_ptr<XCDriverDeviceLIJIS> relay(
            static_cast<XCDriverDeviceLIJIS*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        // The station written here has to match the one the slave answers to; the speed test sets
        // both to 5.
        const std::string text = "<driver><id>L1</id><name>L1</name><stNum>" + std::to_string(station) +
                                 "</stNum><savePeriod>10</savePeriod></driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, relay->loadConfig(config.getRoot()));
        relay->start();
        return relay;
    }
    // Holds accepted writes. A refused one shows in the log as an "fc" request without a "set"
    // line.
    std::vector<std::string> writes() { return logLines("set "); }
    static std::string lijisText(const XCWString& text) { return std::string(XCString(text.data()).data()); }
    static std::string lijisXml(XmlDocument& document) {
        XCString xml;
        document.toString(xml, false);
        return std::string(xml.data());
    }
    static std::string lijisChild(XmlDocument& document, const wchar_t* path) {
        XCWString text;
        document.getRoot()->getChildText(text, path, L"<none>");
        return lijisText(text);
    }
};

TEST_F(LijisAgainstSlave, IdentificationBySerialReadsTheRelaysTables) {
    struct Case {
        const char* what;
        uint32_t serial;
        unsigned version;
        // Also register 7 of an LIJIS RA, where the polling test uses it for the state code.
        unsigned preAlarm;
        bool identified;
        int variant;
        std::vector<int> thresholds;
        size_t delays;
        double preAlarmThreshold;
        int preAlarmMode;
    };
    // The serials sit on the edges of the ranges: 1500000000 to 1509999999 is a LIJIS, variant 1,
    // and from 1510000000 an LIJIS RA, variant 2; 1499999999 and 1520000000 belong to neither. A
    // version of 11 stands for 1.1, the first whose tables are read from the relay.
    const Case cases[] = {
        {"LIJIS RA", 1510000000u, 23, 3, true, 2, {30, 100}, 1, 0.0, 0},
        {"LIJIS from 1.1: tables of the relay, pre-alarm main",
         1500000123u,
         11,
         5,
         true,
         1,
         {30, 100},
         1,
         0.0,
         2},
        {"LIJIS 1.0: built-in tables, pre-alarm index 5 is none",
         1500000123u,
         10,
         5,
         true,
         1,
         {30, 100, 300, 500, 1000, 3000, 5000, 10000, 30000},
         13,
         0.0,
         0},
        {"LIJIS with pre-alarm index 2",
         1509999999u,
         10,
         2,
         true,
         1,
         {30, 100, 300, 500, 1000, 3000, 5000, 10000, 30000},
         13,
         60.0,
         1},
        {"below the LIJIS", 1499999999u, 23, 3, false, 0, {}, 0, 0.0, 0},
        {"above the LIJIS RA", 1520000000u, 23, 3, false, 0, {}, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LijisFixture fixture;
        fixture.serial = c.serial;
        fixture.version = c.version;
        fixture.preAlarm = c.preAlarm;
        startSlave(fixture);
        std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
        ASSERT_EQ(c.identified, relay->identify(&line, false));
        if (!c.identified) {
            EXPECT_EQ(XCDriver::STATUS_OTHER_MODEL, relay->getStatus());
            EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, relay->verifyIdentity(&line));
            // Nothing further is checked for a foreign relay, since its lists and variables have
            // no expected contents.
            continue;
        }
        EXPECT_EQ(XCDriver::REQUEST_DONE, relay->verifyIdentity(&line));
        EXPECT_EQ(c.variant, relay->getModelVariant());
        EXPECT_EQ(c.thresholds, relay->getThresholdCurrents());
        EXPECT_EQ(c.delays, relay->getDelayTimes().size());
        // The same pre-alarm index means different things by firmware: 5 gives mode 2 on 1.1 but
        // no pre-alarm on 1.0. Index 2 gives a threshold of 60 and mode 1.
        EXPECT_EQ(c.preAlarmThreshold, relay->getPreAlarmThreshold());
        EXPECT_EQ(c.preAlarmMode, relay->getPreAlarmMode());
        // Fired current 2 and delay 1 of the lists; a delay index outside
        // the relay's one-entry list gives entry 0.
        EXPECT_DOUBLE_EQ(c.thresholds[2 < c.thresholds.size() ? 2 : 0] / 1000.0,
                         relay->getChannelThreshold());
        // The relay's own delay list has the single entry 20, so index 1 falls back to it. In the
        // built-in list, index 1 holds the value 1.
        EXPECT_EQ(c.delays == 1 ? 20 : 1, relay->getChannelDelay());
        // Two thresholds are expected exactly where the relay's own table is read; the built-in
        // list has nine.
        const bool tablesRead = c.thresholds.size() == 2;
        if (tablesRead) {
            // Up to the 0 of each table: the third pass writes only the
            // threshold pointer.
            const std::vector<std::string> pointers = {
                "set 6 addr 34 values 2047", "set 6 addr 35 values 2047", "set 6 addr 34 values 4095",
                "set 6 addr 35 values 4095", "set 6 addr 34 values 6143"};
            const std::vector<std::string> all = writes();
            // Asserted before the first five writes are cut out of the list, as the slice would
            // otherwise run past its end.
            ASSERT_GE(all.size(), pointers.size());
            // Just the opening five are compared. Threshold and delay pointers alternate and rise
            // by 2048 on each pass: 2047, 4095, 6143.
            EXPECT_EQ(pointers, std::vector<std::string>(all.begin(), all.begin() + 5));
        } else {
            // With the built-in tables nothing has to be selected in the relay, so identification
            // writes nothing.
            EXPECT_TRUE(writes().empty());
        }
        // May be null: ST exists only for variant 2. RCTD exists for both variants but is enabled
        // just for the second.
        XCVSVariable* state = relay->findVariable(L"ST");
        XCVSVariable* counter = relay->findVariable(L"RCTD");
        ASSERT_TRUE(counter);
        if (c.variant == 2) {
            // The built-in rows and the relay's own sequence after them.
            const std::vector<XCReconnectionSequence> differential = relay->getDifferentialSequences();
            const std::vector<XCReconnectionSequence> shortCircuit = relay->getShortCircuitSequences();
            // Fourteen built-in differential rows and eight short-circuit rows, each list followed
            // by the relay's own. The sizes must hold before rows 14 and 8 are indexed.
            ASSERT_EQ(15u, differential.size());
            ASSERT_EQ(9u, shortCircuit.size());
            XCWString text;
            EXPECT_EQ(0, differential[0].reconnections);
            // Firmware 2.3 takes the later table's row 11.
            EXPECT_EQ("7 - 2' (1), 4' (1), 8' (1), 16' (1), 32' (3) - 15'",
                      lijisText(differential[11].toText(text)));
            // The double quote marks seconds and the single one minutes: three reconnections after
            // 45 seconds each, then 20 minutes.
            EXPECT_EQ("3 - 45\" (3) - 20'", lijisText(differential[14].toText(text)));
            EXPECT_EQ("2 - 1' (2) - 30'", lijisText(shortCircuit[8].toText(text)));
            EXPECT_EQ(2, relay->getCutElement());
            ASSERT_TRUE(state);
            // ST takes the place of DO1 in this variant. DO0 stays in the table but is disabled.
            EXPECT_FALSE(relay->findVariable(L"DO1"));
            EXPECT_TRUE(counter->isEnabled());
            EXPECT_FALSE(relay->findVariable(L"DO0")->isEnabled());
            // Identified again: the lists are kept, not read twice.
            EXPECT_TRUE(relay->identify(&line, false));
            // A second reading that appended its sequence again would make this 16.
            EXPECT_EQ(15u, relay->getDifferentialSequences().size());
            EXPECT_EQ(c.thresholds, relay->getThresholdCurrents());
        } else {
            // A relay without reclosing gets no sequences at all, not even the built-in rows.
            EXPECT_TRUE(relay->getDifferentialSequences().empty());
            EXPECT_FALSE(state);
            EXPECT_TRUE(relay->findVariable(L"DO1"));
            EXPECT_FALSE(counter->isEnabled());
        }
    }
}

TEST_F(LijisAgainstSlave, RelaySequencesThatCannotBeReadLeaveTheBuiltInRows) {
    // The words are what the relay holds for its own differential sequence, beginning with the
    // word count.
    struct Case {
        const char* what;
        std::vector<unsigned> words;
        size_t count; // built-in 14, and the relay's own when read
    };
    // An empty sequence counts as read and becomes row 14, while an impossible word count adds no
    // row. 33 is odd, so it is refused for its size alone.
    const Case cases[] = {
        {"no words: the empty sequence", {0}, 15},
        {"an even word count", {2, 1}, 14},
        {"more than 31 words", {33, 1}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The serial is left at the fixture's default, which must be that of an LIJIS RA, because
        // the other variant has no sequences.
        LijisFixture fixture;
        fixture.version = 22; // the first table
        fixture.differential = c.words;
        startSlave(fixture);
        std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
        // An unreadable sequence does not make identification fail; it costs just the relay's own
        // row.
        ASSERT_TRUE(relay->identify(&line, false));
        const std::vector<XCReconnectionSequence> differential = relay->getDifferentialSequences();
        ASSERT_EQ(c.count, differential.size());
        XCWString text;
        // Before firmware 2.3, row 11 has six steps of one reconnection each, up to 64 minutes.
        // The later table has 32 minutes three times instead, seven in all.
        EXPECT_EQ("6 - 2' (1), 4' (1), 8' (1), 16' (1), 32' (1), 64' (1) - 15'",
                  lijisText(differential[11].toText(text)));
        if (c.count == 15) {
            EXPECT_EQ(0, differential[14].reconnections);
            EXPECT_TRUE(differential[14].steps.empty());
        }
    }
}

TEST_F(LijisAgainstSlave, PollGivesOutputsAndStateByTheStatusWord) {
    struct Case {
        const char* what;
        uint32_t serial;
        unsigned outputs;    // register 20
        unsigned statusWord; // register 36
        unsigned stateCode;  // register 7
        const wchar_t* main;
        double mainValue;
        double second;
    };
    // In register 20, bit 0 is the main output and bit 4 is DO0. For an operated LIJIS the status
    // word refines DO1: 2 with bit 12, 3 with bit 9 alone, 1 with neither. Bit 12 wins when both
    // are set, and at rest DO1 is 0 whatever the status word says. On an LIJIS RA bit 12 gives
    // state 6, otherwise ST is the state code.
    const Case cases[] = {
        {"LIJIS operated, bit 12", 1500000000u, 0x0011, 1u << 12, 0, L"DO1", 2.0, 1.0},
        {"LIJIS operated, bits 9 and 12", 1500000000u, 0x0011, (1u << 12) | (1u << 9), 0, L"DO1", 2.0, 1.0},
        {"LIJIS operated, bit 9", 1500000000u, 0x0001, 1u << 9, 0, L"DO1", 3.0, 0.0},
        {"LIJIS operated", 1500000000u, 0x0001, 0, 0, L"DO1", 1.0, 0.0},
        {"LIJIS at rest", 1500000000u, 0x0010, 1u << 12, 0, L"DO1", 0.0, 1.0},
        {"LIJIS RA, bit 12", 1510000000u, 0x0011, 1u << 12, 3, L"ST", 6.0, 0.0},
        {"LIJIS RA, state code", 1510000000u, 0x0011, 0, 3, L"ST", 3.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LijisFixture fixture;
        fixture.serial = c.serial;
        fixture.preAlarm = c.stateCode;
        // The measurement block starts at register 18, so element 2 is register 20.
        fixture.measurements[2] = c.outputs;
        fixture.statusWord = c.statusWord;
        startSlave(fixture);
        std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
        cycle(*relay); // identification
        std::remove(log.c_str());
        cycle(*relay);
        EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
        EXPECT_TRUE(relay->hasNewData());
        // Dividing by 10000000 leaves the first three digits of the serial: 1510000000 gives 151,
        // the LIJIS RA.
        const bool reclosing = c.serial / 10000000u == 151;
        const std::vector<std::string> reads = logLines("fc 4");
        // The status word is read first and the measurements last; the LIJIS RA adds its state
        // code in between. The lists are exact, so an extra or reordered read fails.
        const std::vector<std::string> expected =
            reclosing ? std::vector<std::string>{"fc 4 addr 36 count 1", "fc 4 addr 7 count 1",
                                                 "fc 4 addr 18 count 7"}
                      : std::vector<std::string>{"fc 4 addr 36 count 1", "fc 4 addr 18 count 7"};
        EXPECT_EQ(expected, reads);
        EXPECT_DOUBLE_EQ(c.mainValue, value(*relay, c.main));
        // Stays 0 on the LIJIS RA although bit 4 of the outputs is set, as DO0 is disabled there.
        EXPECT_DOUBLE_EQ(c.second, value(*relay, L"DO0"));
        // Kept in amperes, like the differential value below it.
        EXPECT_NEAR(0.03, value(*relay, L"AELI"), 1e-12);
        EXPECT_NEAR(0.25, value(*relay, L"AELD"), 1e-12);
        if (reclosing) {
            // The four reconnection counters are checked for the LIJIS RA alone. Their different
            // values, 1 to 4, would reveal two registers being swapped.
            EXPECT_EQ(1.0, value(*relay, L"RCPD"));
            EXPECT_EQ(2.0, value(*relay, L"RCPM"));
            EXPECT_EQ(3.0, value(*relay, L"RCTD"));
            EXPECT_EQ(4.0, value(*relay, L"RCTM"));
        }
    }
}

TEST_F(LijisAgainstSlave, CommandWordsReachRegister25AndOtherValuesAreRefused) {
    startSlave(LijisFixture());
    std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
    cycle(*relay);
    std::remove(log.c_str());
    // RST accepts 1 and 0. Another value is refused when it is forced, so it never becomes pending
    // and nothing is sent.
    EXPECT_FALSE(force(*relay, L"RST", 2.0));
    EXPECT_FALSE(relay->isWritePending());
    ASSERT_TRUE(force(*relay, L"RST", 1.0));
    cycle(*relay); // the poll sends what is pending first
    EXPECT_FALSE(relay->isWritePending());
    ASSERT_TRUE(force(*relay, L"RST", 0.0));
    // The first command went out with a poll cycle; this one is sent directly, without a poll.
    // Both ways end at the same register.
    EXPECT_EQ(1, relay->writePendingValues(&line));
    // A forced 1 is written as 65535, with all sixteen bits set, and a forced 0 as 0.
    const std::vector<std::string> expected = {"set 6 addr 25 values 65535", "set 6 addr 25 values 0"};
    EXPECT_EQ(expected, writes());

    // A relay that does not answer keeps the command pending.
    ASSERT_TRUE(force(*relay, L"RST", 1.0));
    // Stops the slave, so the write gets no answer at all, unlike a refusal.
    slave.reset();
    EXPECT_EQ(0, relay->writePendingValues(&line));
    EXPECT_TRUE(relay->isWritePending());
    // The forced value stays with the variable, so a later attempt still knows what to send.
    EXPECT_TRUE(relay->findVariable(L"RST")->hasForcedValue());
}

TEST_F(LijisAgainstSlave, ProtectionRequestsAreServedByThePollingThread) {
    // Built-in tables (firmware 1.0), and written registers read back as
    // the relay's.
    LijisFixture fixture;
    fixture.serial = 1500000000u;
    fixture.version = 10;
    fixture.extra = {"--one-bank"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
    // Generous, so that a slow machine does not turn a request that is being served into a failed
    // one.
    relay->setChannelRequestLimitMs(30000);
    XmlDocument read;
    // Not identified yet: refused at once.
    EXPECT_FALSE(relay->requestProtectionRead(read));
    cycle(*relay);
    // Destroyed before the relay, being declared after it, so the polling ends first even if an
    // assertion leaves the test.
    const PumpGuard pumpGuard = startPump(*relay);

    ASSERT_TRUE(relay->requestProtectionRead(read));
    const std::string xml = lijisXml(read);
    // The fired current and delay are indexes into the lists here, 2 and 1, not milliamperes and
    // milliseconds. The version is the plain register value 10, while the set-up document writes
    // 1.2 for 12.
    EXPECT_NE(std::string::npos,
              xml.find("<main><information><hasPreAlarm>T</hasPreAlarm><hasInductivePolarity>T</"
                       "hasInductivePolarity><hasReconnection>F</hasReconnection><id>L1</id><stNum>1</stNum>"
                       "<workHz>50</workHz><firedCurrent>2</firedCurrent><firedDelay>1</firedDelay>"
                       "<version>10</version><inductivePolarity>1</inductivePolarity>"))
        << xml;
    // Firmware 1.0 has no main pre-alarm; the set-up test finds it on version 12.
    EXPECT_EQ("F", lijisChild(read, L"information/hasPreAlarmMain"));

    // Indexes outside 0..8 and 0..12, and negative ones: refused unsent.
    std::remove(log.c_str());
    // The built-in lists have 9 thresholds and 13 delays, so 9 and 13 are the first indexes past
    // the end. Each pair breaks one limit and keeps the other index at 0.
    const char* const refused[][2] = {{"9", "0"}, {"0", "13"}, {"-1", "0"}, {"0", "-1"}};
    for (const auto& r : refused) {
        XmlDocument bad;
        ASSERT_EQ(1, bad.parse((std::string("<main><information><firedCurrent>") + r[0] +
                                "</firedCurrent><firedDelay>" + r[1] + "</firedDelay></information></main>")
                                   .c_str()));
        EXPECT_FALSE(relay->requestProtectionWrite(bad)) << r[0] << " " << r[1];
    }
    EXPECT_TRUE(writes().empty());

    XmlDocument write;
    // The last valid index of each list.
    ASSERT_EQ(1, write.parse("<main><information><firedCurrent>8</firedCurrent><firedDelay>12</firedDelay>"
                             "</information></main>"));
    ASSERT_TRUE(relay->requestProtectionWrite(write));
    // Both indexes go in a single block to registers 4 and 5, between the opening word 170 and the
    // closing word 85.
    const std::vector<std::string> framed = {"set 6 addr 26 values 170", "set 16 addr 4 values 8,12",
                                             "set 6 addr 26 values 85"};
    EXPECT_EQ(framed, writes());
    // Identified again by the next poll steps, with the new indexes.
    EXPECT_TRUE(waitUntil([&] { return relay->getStatus() == XCDriver::STATUS_OK; }, 30000));
    // Entry 8 of the thresholds is 30000 mA, answered as 30 A; entry 12 of the delays is 10000.
    EXPECT_DOUBLE_EQ(30.0, relay->getChannelThreshold());
    EXPECT_EQ(10000, relay->getChannelDelay());
    stopPump();
}

TEST_F(LijisAgainstSlave, ProtectionRequestWithoutPollingThreadEndsWithinItsLimit) {
    startSlave(LijisFixture());
    std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
    // Identifies the relay first, so that the requests below fail for want of a polling thread and
    // not because the relay is unknown.
    cycle(*relay);
    // Short, because both requests below wait until this limit runs out.
    relay->setChannelRequestLimitMs(300);
    XmlDocument read;
    EXPECT_FALSE(relay->requestProtectionRead(read));
    // A request that runs out of time leaves the caller's document as it was, without even a root.
    EXPECT_EQ(nullptr, read.getRoot());
    XmlDocument write;
    ASSERT_EQ(1, write.parse("<main><information><firedCurrent>1</firedCurrent></information></main>"));
    EXPECT_FALSE(relay->requestProtectionWrite(write));
    // A late poll step finds nothing to serve.
    std::remove(log.c_str());
    // A request left behind would be written here, after its caller had already been told that it
    // failed.
    cycle(*relay);
    EXPECT_TRUE(writes().empty());
}

TEST_F(LijisAgainstSlave, SetupDocumentReadAndWrittenBack) {
    // Fixes the number separators for this test, as the expected fragments contain numbers such as
    // 0.1.
    RegionalSettingsScope regional(L",", L".", ",", ".");
    struct Case {
        const char* what;
        uint32_t serial;
        std::vector<std::string> information; // fragments of the document
        std::vector<std::string> blocks;      // the writes between open and close words
    };
    // A LIJIS takes its set-up as one block of eight registers from 3 to 10. An LIJIS RA gets four
    // writes, 3 to 5, 9 and 10, 14, and 16 and 17, and the registers between them are left alone.
    const Case cases[] = {
        {"LIJIS",
         1500000000u,
         {"<information><model>LIJIS</model><workHz>50</workHz><firedCurrent>2</firedCurrent>"
          "<firedDelay>1</firedDelay><version>1.2</version><inductivePolarity>POSITIVE</inductivePolarity>"
          "<preAlarmThreshold>3</preAlarmThreshold><preAlarmDelay>2</preAlarmDelay>"
          "<preAlarmPolarity>POSITIVE</preAlarmPolarity><preAlarmWorkMode>RECUPERABLE</preAlarmWorkMode>"
          "<hasPreAlarmMain>T</hasPreAlarmMain><hasPreAlarm>T</hasPreAlarm>"
          "<hasInductivePolarity>T</hasInductivePolarity><hasReconnection>F</hasReconnection></information>"},
         {"set 16 addr 3 values 50,2,1,1,3,2,1,1"}},
        {"LIJIS RA",
         1510000000u,
         {"<information><model>LIJIS RA</model><workHz>50</workHz><firedCurrent>2</firedCurrent>"
          "<firedDelay>1</firedDelay><version>1.2</version><reconnectionLatchPolarity>NC"
          "</reconnectionLatchPolarity><reconnectionWorkMode>NORMAL</reconnectionWorkMode>"
          "<reconnectionCutElement>2</reconnectionCutElement><reconnectionDifferentialTime>40"
          "</reconnectionDifferentialTime><reconnectionShortCircuitTime>50</reconnectionShortCircuitTime>"
          "<hasPreAlarmMain>F</hasPreAlarmMain><hasPreAlarm>F</hasPreAlarm>"
          "<hasInductivePolarity>F</hasInductivePolarity><hasReconnection>T</hasReconnection></information>",
          "<reconnectionShortCircuitSequence><num>8</num><value>2 - 1&apos; (2) - 30&apos;</value>"},
         {"set 16 addr 3 values 50,2,1", "set 16 addr 9 values 1,1", "set 6 addr 14 values 2",
          "set 16 addr 16 values 40,50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LijisFixture fixture;
        fixture.serial = c.serial;
        // Shown as 1.2 in the document. It is late enough for the tables to be read from the
        // relay.
        fixture.version = 12;
        startSlave(fixture);
        std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
        XmlDocument document;
        ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
        const std::string text = lijisXml(document);
        for (const std::string& part : c.information)
            EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
        // A relay that never was a LIJIS RA has no sequences to list.
        EXPECT_EQ(c.serial / 10000000u == 151,
                  document.getRoot()->findNode(L"reconnectionDifferentialSequenceTable")->hasChildren());
        // Parts common to both variants. The values come from the relay's lists: threshold 1 is
        // 100 mA, shown as 0.1, and delay 0 is 20 ms.
        for (const char* part : {"<thresholdCurrent><num>1</num><value>0.1</value></thresholdCurrent>",
                                 "<delayTime><num>0</num><value>20 ms</value></delayTime>",
                                 "<reconnectionCutElementString><num>2</num>"})
            EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;

        std::remove(log.c_str());
        // The document just read goes back unchanged, so words such as POSITIVE, NC and NORMAL
        // have to turn into their register values again.
        ASSERT_EQ(0, relay->deviceRequest(&line, 2, nullptr, &document));
        std::vector<std::string> expected = {"set 6 addr 26 values 170"};
        expected.insert(expected.end(), c.blocks.begin(), c.blocks.end());
        expected.push_back("set 6 addr 26 values 85");
        EXPECT_EQ(expected, writes());
        // The write discards the identification; the one cycle that follows identifies the relay
        // again and ends at STATUS_OK.
        EXPECT_EQ(XCDriver::STATUS_NOINIT, relay->getStatus());
        cycle(*relay);
        EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    }
}

TEST_F(LijisAgainstSlave, FailedSetupRequestsAnswerTheirCodes) {
    // The relay turns every block down: three attempts, the set-up closed
    // again, and the request fails.
    LijisFixture fixture;
    fixture.serial = 1500000000u;
    // Refuses function 16 at register 3, where the set-up block of a LIJIS begins. The writes to
    // register 26 still go through.
    fixture.extra = {"--refuse", "16:3=8"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay();
    XmlDocument document;
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, relay->deviceRequest(&line, 2, nullptr, &document));
    // The closing word is sent even though the block failed; without it the relay would stay in
    // set-up mode.
    const std::vector<std::string> closed = {"set 6 addr 26 values 170", "set 6 addr 26 values 85"};
    EXPECT_EQ(closed, writes());
    // The refused attempts are found on their "fc" lines, as they have no "set" line.
    EXPECT_EQ(3u, logLines("fc 16 addr 3").size());

    // Another model's serial: 4104 before any document is built.
    LijisFixture other;
    other.serial = 1520000000u;
    startSlave(other);
    std::unique_ptr<XCDriverDeviceLIJIS> wrong = makeRelay();
    XmlDocument untouched;
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, wrong->deviceRequest(&line, 1, nullptr, &untouched));
    EXPECT_EQ(nullptr, untouched.getRoot());
    // A request number the driver does not serve gets this answer even from a relay of another
    // model.
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, wrong->deviceRequest(&line, 4, nullptr, &untouched));

    slave.reset();
    // The same request answered REQUEST_OTHER_DEVICE a moment ago, so the identity is asked of the
    // relay each time and not remembered.
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, wrong->deviceRequest(&line, 1, nullptr, &untouched));
}

TEST_F(LijisAgainstSlave, SpeedChangeKeepsTheStationAndWritesTheSpeedCode) {
    LijisFixture fixture;
    // A station other than 1, so that keeping it can be told from writing a default.
    fixture.extra = {"--station", "5"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceLIJIS> relay = makeRelay(5);
    // The first number is a new station, with 0 for keeping the present one; the second selects
    // the speed, and 13 is written as speed code 2.
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 13));
    const std::vector<std::string> expected = {"set 6 addr 26 values 170", "set 16 addr 0 values 5,2,0",
                                               "set 6 addr 26 values 85"};
    EXPECT_EQ(expected, writes());
    // A speed the relay does not offer is refused with 0 before the set-up is opened. With 0 for
    // both there is nothing to change, and the call succeeds without a write.
    EXPECT_EQ(0, relay->setDeviceBaudRate(&line, 0, 9));
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 0));
    // The log was not removed in between, so the same three lines show that neither of the last
    // two calls wrote anything.
    EXPECT_EQ(expected, writes());
}

} // namespace
