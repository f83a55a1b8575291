/*
 * Runs the relay drivers over a real serial line against a scripted slave and judges them by two
 * things: the state the driver shows and the requests the slave logged. A test fills a fixture,
 * starts the slave, makes a driver through the registry, then polls it, forces values or sends
 * device requests. Requests that wait for the polling thread need the pump running; the others use
 * the line from the test itself. Set-up writes travel in a frame, opened at register 777 and
 * closed at 778, or at 779 when cancelled. The last tests check the trip-event ring alone and the
 * history files it feeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "RelayAgainstSlave.h"
#include "TitoSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "drivers/relays/XCDriverVarsDeviceTITO.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"
#include "support/ZoneFixture.h"

// The TITO and BAGIK relay drivers against a pymodbus slave holding the
// relay's registers on a pty pair; the slave's request log shows what went
// on the wire.

namespace {

// Local time one hour ahead of UTC (no summer time) for the test's length,
// from a zone of the test's own.
class TitoZoneScope {
public:
    // The zone is compiled into the fixture's own data first, as loading it by name needs it
    // there.
    TitoZoneScope() {
        EXPECT_TRUE(m_zones.compileSource("Zone Test/Plus1 1:00 - P1\n"));
        getCurrentTimeZone().load(XCWString(L"Test/Plus1"));
        EXPECT_TRUE(getCurrentTimeZone().isLoaded());
    }
    // The current time zone is shared by the whole process, so it is cleared here or it would
    // carry over into later tests. The destructor's body runs before m_zones is destroyed, so the
    // zone's data still exists at this point.
    ~TitoZoneScope() { getCurrentTimeZone().clear(); }

private:
    ZoneFixture m_zones;
};

// Every progress value a request reports.
class TitoProgressLog : public XCHttpTaskProgress {
public:
    // Values are kept in the order of the calls, so a test can compare the whole course. They pile
    // up over several requests unless the test clears them in between.
    void setPercentDone(double percent) override { values.push_back(percent); }
    std::vector<double> values;
};

// A record set of one cell per asked code, whose rows are told apart to the
// millisecond and which tells whether a cell holds a value.
class TitoRecordSet : public HistoryRecordSet {
public:
    // A row is only a time and a reference to the set's map; a value goes straight into that map.
    // The cell index is ignored, so the set suits a query for one code: two codes at the same time
    // would overwrite each other.
    class TitoRow : public Row {
    public:
        TitoRow(std::map<double, double>& rows, double time) : m_rows(rows), m_time(time) {}
        void setDouble(int, double value) override { m_rows[m_time] = value; }
        void setValue(int, const XCValue& value) override { m_rows[m_time] = value.getDouble(); }
        // A row without a value has no entry in the map, which is how a caller can tell a taken
        // time from a free one.
        bool hasValue(int) const override { return m_rows.count(m_time) != 0; }

    private:
        std::map<double, double>& m_rows;
        double m_time;
    };
    explicit TitoRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    // The cell index handed out with each code is its position in the list given to the
    // constructor.
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    // Makes a new row object on every call, even for a time seen before. Rows of the same time
    // still agree, because they share the map's entry for it. Nothing is added to the map until a
    // value is set, so rows that stay empty are not counted by the tests.
    Row* findOrInsertRecord(const XCDateTime& time) override {
        m_handed.emplace_back(new TitoRow(rows, time.toUnixTime()));
        return m_handed.back().get();
    }

    XCTimeSpan period{0, 0, 0, 900, 0, 0};
    // Time (Unix seconds) to value.
    std::map<double, double> rows;

private:
    std::vector<uint32_t> m_codes;
    // Owns the rows handed out. Each sits behind its own pointer, so the addresses given to the
    // driver stay valid while the vector grows.
    std::vector<std::unique_ptr<TitoRow>> m_handed;
};

// Adds to the slave and line of the base class the making of drivers and the reading of what they
// wrote. Drivers are local to the tests, so they are gone before TearDown closes the line and
// stops the slave.
class TitoAgainstSlave : public RelayAgainstSlave {
protected:
    // A driver made by the type's registration, configured and started.
    template <class Relay> std::unique_ptr<Relay> makeRelay(const char* type, const char* name = "T1") {
        // Going through the registry tests the registration as well as the driver. The type name
        // and the template argument must belong together, as the cast below does not check it.
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<Relay> relay(
            static_cast<Relay*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        // The name serves as id and as name, and it is also the start of the history file's name,
        // as in "T1 03-2024.hst".
        const std::string text = std::string("<driver><id>") + name + "</id><name>" + name +
                                 "</name><stNum>1</stNum><savePeriod>10</savePeriod></driver>";
        EXPECT_EQ(1, config.parse(text.c_str()));
        EXPECT_EQ(1, relay->loadConfig(config.getRoot()));
        relay->start();
        return relay;
    }
    std::unique_ptr<XCDriverDeviceTITO> makeTito() { return makeRelay<XCDriverDeviceTITO>("TITO"); }
    std::unique_ptr<XCDriverDeviceBAGIK> makeBagik() { return makeRelay<XCDriverDeviceBAGIK>("BAGIK", "B1"); }
    // One entry for each write request, in the order sent: function, address and values. Reads are
    // logged under another prefix and do not appear here.
    std::vector<std::string> writes() { return logLines("set "); }
    static std::string text(const XmlDocument& document) {
        XCString xml;
        document.toString(xml, false);
        return xml.data();
    }
};

TEST_F(TitoAgainstSlave, IdentificationByModelSerialAndFirmware) {
    struct Case {
        const char* what;
        const char* type;
        uint32_t serial;
        unsigned firmware;
        bool identified;
        int status; // after a failed identification
    };
    // The leading digits of the serial decide the model: 338 for a TITO, 395 for a BAGIK. Firmware
    // 510 is the lowest a TITO may have, while a BAGIK passes even with 100. A wrong model and a
    // too old firmware end in different statuses.
    const Case cases[] = {
        {"TITO", "TITO", 338000123u, 512, true, 0},
        {"TITO at 5.10", "TITO", 338999999u, 510, true, 0},
        {"TITO older than 5.10", "TITO", 338000123u, 509, false, XCDriver::STATUS_NOINIT},
        {"a BAGIK on a TITO", "TITO", 395000001u, 512, false, XCDriver::STATUS_OTHER_MODEL},
        {"BAGIK with an old firmware", "BAGIK", 395000001u, 100, true, 0},
        {"a TITO on a BAGIK", "BAGIK", 338000123u, 512, false, XCDriver::STATUS_OTHER_MODEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TitoFixture fixture;
        fixture.serial = c.serial;
        fixture.firmware = c.firmware;
        startSlave(fixture);
        // Held by the common base, so that both models go through the same checks below.
        std::unique_ptr<XCDriverDeviceEightChannelRelay> relay;
        if (std::strcmp(c.type, "TITO") == 0)
            relay = makeTito();
        else
            relay = makeBagik();
        EXPECT_EQ(c.identified, relay->identify(&line, false));
        if (!c.identified) {
            EXPECT_EQ(c.status, relay->getStatus());
            // After a failed identification the user current must read as unknown, not as a value
            // taken from the wrong device.
            EXPECT_EQ(-1, relay->getUserCurrent());
            continue;
        }
        EXPECT_EQ(35, relay->getUserCurrent());
        EXPECT_EQ(0, relay->getUserDelay());
        // Channel types are 0 for disabled, 1 for the 6 A range and 2 for the 60 A range.
        const XCRelayChannelStates& states = relay->channelStates();
        EXPECT_TRUE(states.isReconnectionEnabled());
        EXPECT_EQ(1, states.getChannelType(1));
        EXPECT_EQ(2, states.getChannelType(7));
        EXPECT_EQ(0, states.getChannelType(8));
        EXPECT_TRUE(states.hasChannelReconnection(3));
        EXPECT_FALSE(states.hasChannelReconnection(2));
        // Both models read the same fixture, in which channel 2 is set to relay mode. Only the
        // BAGIK driver may show it.
        EXPECT_EQ(std::strcmp(c.type, "BAGIK") == 0, states.isChannelRelayMode(2));
        EXPECT_FALSE(states.isChannelRelayMode(1));
        // Channel 8 is disabled but for its trip events; the 6 A range
        // shows mA, the 60 A range amperes with 2 decimals.
        for (const wchar_t* name : {L"ST8", L"AELI8", L"AELD8", L"RFC8", L"DO8"})
            EXPECT_FALSE(relay->findVariable(name)->getEnabled());
        EXPECT_TRUE(relay->findVariable(L"HST8")->getEnabled());
        EXPECT_TRUE(relay->findVariable(L"ST7")->getEnabled());
        VariableInfo info;
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(relay->getVariableHandle(L"AELI1", handle));
        ASSERT_TRUE(relay->getVariableInfoByHandle(handle, info));
        // The factor is a power of ten: with -3, a value of 0.03 A is shown as 30 mA.
        EXPECT_EQ(-3, info.displayUnitsFactor);
        EXPECT_EQ(0, info.displayDecimals);
        // The handle variable is used again for AELD7, so the first handle has to be given back
        // before it is overwritten.
        relay->releaseVariableHandle(handle);
        ASSERT_TRUE(relay->getVariableHandle(L"AELD7", handle));
        ASSERT_TRUE(relay->getVariableInfoByHandle(handle, info));
        EXPECT_EQ(0, info.displayUnitsFactor);
        EXPECT_EQ(2, info.displayDecimals);
        relay->releaseVariableHandle(handle);
    }
}

TEST_F(TitoAgainstSlave, PollCycleReadsValuesFlagsAndTheRing) {
    TitoFixture fixture;
    fixture.eventCounter = 0;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    // One cycle takes a fresh driver through identification, values, flags and ring, since it
    // repeats poll steps for as long as they return 1.
    cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    EXPECT_TRUE(relay->hasNewData());
    // Leakage currents are kept in amperes, whatever unit they are displayed in: 0.03 is 30 mA.
    const struct {
        const wchar_t* name;
        double expected;
    } values[] = {
        {L"AELI1", 0.03}, {L"AELI2", 0.25}, {L"AELD2", 1.5}, {L"ST3", 2},  {L"DO3", 1},
        {L"DO0", 1},      {L"WM", 3},       {L"RFC2", 1},    {L"RFC1", 0},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.expected, value(*relay, v.name), 1e-9) << std::string(v.name, v.name + wcslen(v.name));
    // After the values and the flags, the ring: a counter of 0 still reads
    // the 30 events before it (positions 70..99), which are empty here.
    const std::vector<std::string> reads = logLines("fc 4");
    // The reads of the identification come first in the log, so the three expected ones are
    // counted from its end. The size is asserted because the subtraction below would wrap round on
    // a shorter list.
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ("fc 4 addr 0 count 39", reads[reads.size() - 3]);
    EXPECT_EQ("fc 4 addr 544 count 8", reads[reads.size() - 2]);
    // An event takes 4 registers and the ring starts at 1024: position 70 is at 1024 + 4 * 70 =
    // 1304, and 30 events are 120 registers.
    EXPECT_EQ("fc 4 addr 1304 count 120", reads.back());
    EXPECT_EQ(XCRelayEventRing::Forwards, relay->eventRing().eventMode);
    // Nothing more to read on the next cycles.
    cycle(*relay);
    // With the position level with the counter no ring read is due, so the cycle ends with the
    // flags.
    EXPECT_EQ("fc 4 addr 544 count 8", logLines("fc 4").back());
}

TEST_F(TitoAgainstSlave, SilentRelayGoesToTimeoutAfterThreeFailedPolls) {
    startSlave(TitoFixture());
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    cycle(*relay);
    ASSERT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    // The slave goes but the line stays open, so requests are still sent and simply get no answer.
    slave.reset();
    // Six cycles are the upper limit and the loop ends as soon as the status changes. The exact
    // number of failed polls is not checked here.
    for (int i = 0; i < 6 && relay->getStatus() != XCDriver::STATUS_TIMEOUT; ++i)
        cycle(*relay);
    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, relay->getStatus());
}

TEST_F(TitoAgainstSlave, ForcedCommandsAndFlags) {
    startSlave(TitoFixture());
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    cycle(*relay);
    // Removing the log drops the requests logged so far, so writes() below shows only those sent
    // from here on.
    std::remove(log.c_str());
    // 16 is the channel command; any other state is dropped unsent.
    ASSERT_TRUE(force(*relay, L"ST3", 16));
    ASSERT_TRUE(force(*relay, L"ST5", 5));
    // Dropping the state of ST5 does not count as a failure: the call still returns 1, and the
    // forced value is cleared so that it is not tried again. ST3 goes to register 768 + 3 = 771.
    EXPECT_EQ(1, relay->writePendingValues(&line));
    EXPECT_EQ(std::vector<std::string>{"set 6 addr 771 values 65535"}, writes());
    EXPECT_FALSE(relay->findVariable(L"ST5")->hasForcedValue());
    EXPECT_FALSE(relay->isWritePending());

    // Flags go inside the set-up frame; the poll sends what is pending.
    std::remove(log.c_str());
    ASSERT_TRUE(force(*relay, L"RFC2", 1));
    cycle(*relay);
    // The flag of channel 2 is register 543 + 2 = 545. Without the closing write at 778 the relay
    // would be left with an open frame.
    const std::vector<std::string> framed = {"set 6 addr 777 values 65535", "set 6 addr 545 values 1",
                                             "set 6 addr 778 values 65535"};
    EXPECT_EQ(framed, writes());
    EXPECT_FALSE(relay->findVariable(L"RFC2")->hasForcedValue());

    // The relay turns the command down: the value stays forced.
    TitoFixture refusing;
    // Makes the slave refuse function 6 at register 771, the command register of ST3.
    refusing.extra = {"--refuse", "6:771=1"};
    startSlave(refusing);
    ASSERT_TRUE(force(*relay, L"ST3", 16));
    // A refused command differs from a dropped one: the call returns 0, and the value stays
    // pending for a later attempt.
    EXPECT_EQ(0, relay->writePendingValues(&line));
    EXPECT_TRUE(relay->findVariable(L"ST3")->hasForcedValue());
    EXPECT_TRUE(relay->isWritePending());
}

TEST_F(TitoAgainstSlave, ChannelRequestsAreCheckedAndServedByThePollingThread) {
    startSlave(TitoFixture());
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    // A generous limit, so that a slow machine does not make a request fail that the polling
    // thread is still serving.
    relay->setChannelRequestLimitMs(20000);
    XCDriverDeviceTITO::CChannelCfg cfg(3);
    // Not identified yet: refused at once.
    EXPECT_FALSE(relay->requestReadChannelCfg(cfg));
    cycle(*relay);
    // The channel requests are posted here and carried out by the polling thread, so they could
    // not complete without the pump. From now on that thread uses the line, and the test must not
    // call cycle() itself.
    const PumpGuard pumpGuard = startPump(*relay);

    ASSERT_TRUE(relay->requestReadChannelCfg(cfg));
    EXPECT_EQ(1, cfg.type);
    EXPECT_EQ(300, cfg.threshold);
    EXPECT_EQ(1000, cfg.delay);
    EXPECT_EQ(0, cfg.relay);
    EXPECT_EQ(30, cfg.reconnectionTime);
    EXPECT_EQ(2, cfg.reconnectionNumber);
    EXPECT_EQ(35, cfg.userCurrent);
    // A disabled channel leaves its reconnection fields alone.
    XCDriverDeviceTITO::CChannelCfg disabled(8);
    // A value no relay would report, so that a field which was overwritten can be told from one
    // left alone.
    disabled.reconnectionTime = -7;
    ASSERT_TRUE(relay->requestReadChannelCfg(disabled));
    EXPECT_EQ(0, disabled.type);
    EXPECT_EQ(-7, disabled.reconnectionTime);

    // Refused unsent: thresholds outside the table (times 10 on the 60 A
    // channel 7) other than the user current 35, delays outside the table
    // (the user delay is 0), channels outside 1..8.
    std::remove(log.c_str());
    // Each refused row differs from an accepted one in a single point: 45 is neither in the table
    // nor the user current, and 30 on channel 7 lacks the factor of 10 that makes 300 valid there.
    const struct {
        int channel, threshold, delay;
        bool accepted;
    } cases[] = {
        {1, 30, 100, true},  {1, 35, 100, true},   {1, 45, 100, false},   {7, 300, 1, true},
        {7, 30, 1, false},   {1, 30, 10000, true}, {1, 30, 60000, false}, {1, 30, -1, false},
        {1, -1, 100, false}, {0, 30, 100, false},  {9, 30, 100, false},
    };
    // The refused rows go first, all together, so that one look at an empty log afterwards covers
    // them all.
    for (const auto& c : cases) {
        XCDriverDeviceTITO::CChannelCfg write(c.channel);
        write.threshold = c.threshold;
        write.delay = c.delay;
        if (c.accepted)
            continue; // the accepted ones are written below, one by one
        EXPECT_FALSE(relay->requestWriteChannelCfg(write))
            << c.channel << " " << c.threshold << " " << c.delay;
    }
    EXPECT_TRUE(writes().empty());
    for (const auto& c : cases) {
        if (!c.accepted)
            continue;
        // The log is cleared for each accepted row, as the whole frame is compared, its order
        // included.
        std::remove(log.c_str());
        XCDriverDeviceTITO::CChannelCfg write(c.channel);
        write.threshold = c.threshold;
        write.delay = c.delay;
        ASSERT_TRUE(relay->requestWriteChannelCfg(write))
            << c.channel << " " << c.threshold << " " << c.delay;
        // Threshold and delay lie in blocks of eight registers: for channel 7 they are 266 + 7 =
        // 273 and 274 + 7 = 281. The rest of the set-up is not sent.
        const std::vector<std::string> framed = {
            "set 6 addr 777 values 65535",
            "set 6 addr " + std::to_string(266 + c.channel) + " values " + std::to_string(c.threshold),
            "set 6 addr " + std::to_string(274 + c.channel) + " values " + std::to_string(c.delay),
            "set 6 addr 778 values 65535"};
        EXPECT_EQ(framed, writes());
        // The relay is identified again before the next request is posted.
        EXPECT_TRUE(waitUntil([&] { return relay->getStatus() == XCDriver::STATUS_OK; }, 30000));
    }
}

TEST_F(TitoAgainstSlave, SetupDocumentReadWrittenAndClockSet) {
    TitoZoneScope zone;
    startSlave(TitoFixture());
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    XmlDocument document;
    TitoProgressLog progress;
    // Request 1 reads the set-up into the document, 2 writes it back and 9 sets the clock. No
    // polling came before: the request works on a driver that has not been identified yet.
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, &progress, &document));
    EXPECT_EQ((std::vector<double>{0, 20, 40, 60, 80, 100}), progress.values);
    const std::string xml = text(document);
    // Channels are numbered from 0 in the document and from 1 elsewhere. Number 1 with threshold
    // 100 and delay 400 is therefore channel 2, and the disabled number 7 is channel 8.
    for (const char* part :
         {"<information><version>5.12</version><workHz>50</workHz><preAlarmThresholdIndex>2</"
          "preAlarmThresholdIndex><preAlarmRelay>NO</preAlarmRelay><reconnectionEnabled>T</"
          "reconnectionEnabled><userCurrent>35</userCurrent><userDelay>0</userDelay></information>",
          "<channel><num>1</num><type>6A</type><threshold>100</threshold><delay>400</delay><relay>NC</"
          "relay><reconnectionTime>20</reconnectionTime><reconnectionType>EXPONENTIAL</reconnectionType>"
          "<reconnectionNumber>0</reconnectionNumber></channel>",
          "<channel><num>6</num><type>60A</type>", "<channel><num>7</num><type>DISABLE</type>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;

    // Written back with the reconnection switched off: the set-up frame,
    // the user values, the block 256..290 and 0xAAAA at 307 alone.
    XmlNode* information = document.getRoot()->findNode(L"information");
    information->setChildText(L"needSendReconnection", L"T");
    information->setChildText(L"reconnectionEnabled", L"F");
    std::remove(log.c_str());
    progress.values.clear();
    ASSERT_EQ(0, relay->deviceRequest(&line, 2, &progress, &document));
    // The block holds 35 registers, 256 to 290. Thresholds start at 267 and delays at 275, so
    // channel 2 has 100 at 268 and 400 at 276. The value 43690 is 0xAAAA.
    const std::vector<std::string> expected = {
        "set 6 addr 777 values 65535",
        "set 6 addr 553 values 35",
        "set 6 addr 554 values 0",
        "set 16 addr 256 values "
        "50,2,1,1,1,1,1,1,1,2,0,30,100,300,500,1000,3000,3000,30,100,400,1000,3000,1,2,"
        "10000,100,0,1,0,0,0,0,0,0",
        "set 16 addr 307 values 43690",
        "set 6 addr 778 values 65535"};
    EXPECT_EQ(expected, writes());
    EXPECT_EQ(100.0, progress.values.back());
    // After a set-up write what the driver knows of the relay may be out of date, so it has to
    // identify it again.
    EXPECT_EQ(XCDriver::STATUS_NOINIT, relay->getStatus());

    // Without needSendReconnection the reconnection part stays alone.
    information->setChildText(L"needSendReconnection", L"F");
    std::remove(log.c_str());
    progress.values.clear();
    ASSERT_EQ(0, relay->deviceRequest(&line, 2, &progress, &document));
    // One write fewer than before, the one at 307. The progress of the skipped step is not
    // reported either, so it ends at 80 and not at 100.
    EXPECT_EQ(5u, writes().size());
    EXPECT_EQ(80.0, progress.values.back());

    // The clock: the packed local time, high half at register 0.
    XCDateTime before;
    before.setToNowLocal();
    std::remove(log.c_str());
    ASSERT_EQ(0, relay->deviceRequest(&line, 9, nullptr, nullptr));
    XCDateTime after;
    after.setToNowLocal();
    const std::vector<std::string> clock = writes();
    // The clock write stands between the opening and the closing of a frame, so it is the second
    // of three entries.
    ASSERT_EQ(3u, clock.size());
    unsigned high = 0, low = 0;
    ASSERT_EQ(2, std::sscanf(clock[1].c_str(), "set 16 addr 0 values %u,%u", &high, &low)) << clock[1];
    const uint32_t word = (high << 16) | low;
    // Comparing the words as numbers works because the packed form grows with the time.
    EXPECT_LE(XCDriverDeviceEightChannelRelay::packDateWord(before), word);
    EXPECT_GE(XCDriverDeviceEightChannelRelay::packDateWord(after), word);
}

TEST_F(TitoAgainstSlave, FailedSetupWriteIsCancelledAndFails) {
    TitoFixture fixture;
    // The block at 256 is refused. It comes after the opening and the two user values, so the
    // failure falls in the middle of an open frame.
    fixture.extra = {"--refuse", "16:256=35"};
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    XmlDocument document;
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, nullptr, &document));
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, relay->deviceRequest(&line, 2, nullptr, &document));
    const std::vector<std::string> wire = writes();
    // Asserted because back() on an empty list is undefined.
    ASSERT_FALSE(wire.empty());
    // The cancelling write has to be the last thing sent, and the closing one must not appear at
    // all, or the relay would take over half a set-up.
    EXPECT_EQ("set 6 addr 779 values 65535", wire.back());
    EXPECT_EQ(wire.end(), std::find(wire.begin(), wire.end(), "set 6 addr 778 values 65535"));

    // Another model: 4104 before anything is read or written.
    TitoFixture other;
    other.serial = 395000001u;
    startSlave(other);
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, relay->deviceRequest(&line, 9, nullptr, nullptr));
    EXPECT_TRUE(writes().empty());
    // With no slave at all the result is the same as for a refused write, and differs from that of
    // another model.
    slave.reset();
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, relay->deviceRequest(&line, 1, nullptr, &document));
}

TEST_F(TitoAgainstSlave, SpeedChange) {
    startSlave(TitoFixture());
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    // The last argument is a code and not the speed itself: 13 makes the driver send 9600. Code 0
    // succeeds and code 15 fails, both without a write.
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 0));
    EXPECT_EQ(0, relay->setDeviceBaudRate(&line, 0, 15));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(1, relay->setDeviceBaudRate(&line, 0, 13));
    const std::vector<std::string> expected = {
        "set 6 addr 777 values 65535", "set 16 addr 332 values 1,9600,8,0,1", "set 6 addr 778 values 65535"};
    EXPECT_EQ(expected, writes());
}

// ---- BAGIK ----

TEST_F(TitoAgainstSlave, BagikRelayModeChannelRequests) {
    TitoFixture fixture;
    fixture.serial = 395000001u;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceBAGIK> relay = makeBagik();
    relay->setChannelRequestLimitMs(20000);
    // The driver is identified by a plain cycle before the pump starts, as channel requests are
    // refused until then.
    cycle(*relay);
    ASSERT_EQ(XCDriver::STATUS_OK, relay->getStatus());
    const PumpGuard pumpGuard = startPump(*relay);

    // Channel 2 works in relay mode: its delay is the relay-mode one.
    XCDriverDeviceBAGIK::CChannelCfg cfg(2);
    ASSERT_TRUE(relay->requestReadChannelCfg(cfg));
    EXPECT_EQ(1, cfg.workMode);
    EXPECT_EQ(1, cfg.hasLatch);
    EXPECT_EQ(1, cfg.relayDetection);
    // The same fixture holds 400 as the differential delay of channel 2. Reading 5000 shows that
    // the relay-mode register was used.
    EXPECT_EQ(5000, cfg.delay);
    EXPECT_EQ(800, cfg.delayOff);

    std::remove(log.c_str());
    // Each row differs in one value from the request accepted below, channel 2 with 60000 and 400.
    // Channel 1 is not in relay mode, so 60000 is no valid delay for it; on channel 2 the
    // switch-off delays 2 and 0 are turned down.
    const struct {
        int channel, delay, delayOff;
    } refused[] = {{2, 60000, 2}, {1, 60000, 400}, {2, 60000, 0}};
    for (const auto& r : refused) {
        XCDriverDeviceBAGIK::CChannelCfg write(r.channel);
        write.threshold = 100;
        write.delay = r.delay;
        write.delayOff = r.delayOff;
        EXPECT_FALSE(relay->requestWriteChannelCfg(write))
            << r.channel << " " << r.delay << " " << r.delayOff;
    }
    EXPECT_TRUE(writes().empty());
    XCDriverDeviceBAGIK::CChannelCfg write(2);
    write.threshold = 100;
    write.delay = 60000;
    write.delayOff = 400;
    ASSERT_TRUE(relay->requestWriteChannelCfg(write));
    // In relay mode the two delays go to 554 + 2 = 556 and 562 + 2 = 564. The threshold keeps its
    // usual place at 266 + 2 = 268, and the differential delay at 276 is not touched.
    const std::vector<std::string> framed = {"set 6 addr 777 values 65535", "set 6 addr 268 values 100",
                                             "set 6 addr 556 values 60000", "set 6 addr 564 values 400",
                                             "set 6 addr 778 values 65535"};
    EXPECT_EQ(framed, writes());
}

TEST_F(TitoAgainstSlave, BagikSetupDocumentRoundTrip) {
    TitoFixture fixture;
    fixture.serial = 395000001u;
    startSlave(fixture);
    std::unique_ptr<XCDriverDeviceBAGIK> relay = makeBagik();
    XmlDocument document;
    TitoProgressLog progress;
    ASSERT_EQ(0, relay->deviceRequest(&line, 1, &progress, &document));
    ASSERT_FALSE(progress.values.empty());
    // Compared with a tolerance, unlike the TITO's values, and no value on the way may pass 100
    // either.
    EXPECT_NEAR(100.0, progress.values.back(), 1e-9);
    for (double v : progress.values)
        EXPECT_LE(v, 100.0 + 1e-9);
    const std::string xml = text(document);
    for (const char* part :
         {"<relayThreshold>7</relayThreshold>",
          "<channel><num>1</num><type>6A</type><threshold>100</threshold><delay>5000</delay>",
          "<workMode>RELAY</workMode><hasLatch>T</hasLatch><relayDetection>LOW</"
          "relayDetection><delayOff>800</delayOff></channel>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;

    // Written back as read: "LOW" stays 1; the relay-mode delay goes to
    // 555+num and 0 to the differential block.
    std::remove(log.c_str());
    progress.values.clear();
    ASSERT_EQ(0, relay->deviceRequest(&line, 2, &progress, &document));
    const std::vector<std::string> wire = writes();
    // Register 256 is left out here, and the rest of the block goes in three writes. The write at
    // 520 holds three groups of eight with channel 2 set in each. The one at 555 holds the eight
    // delays and then the eight switch-off delays, so 5000 falls on 556 and 800 on 564.
    const std::vector<std::string> expected = {
        "set 6 addr 777 values 65535",
        "set 6 addr 553 values 35",
        "set 6 addr 554 values 0",
        "set 16 addr 257 values 2",
        "set 16 addr 258 values 1",
        "set 16 addr 259 values "
        "1,1,1,1,1,1,2,0,30,100,300,500,1000,3000,3000,30,100,0,1000,3000,1,2,10000,100,0,"
        "1,0,0,0,0,0,0",
        "set 16 addr 520 values 0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0",
        "set 16 addr 555 values 0,5000,0,0,0,0,0,0,0,800,0,0,0,0,0,0",
        "set 6 addr 552 values 7",
        "set 6 addr 778 values 65535"};
    EXPECT_EQ(expected, wire);
    // The document carries no needSendReconnection, so the write at 307 is missing and the
    // progress stops short of 100.
    EXPECT_EQ(90.0, progress.values.back());
}

TEST_F(TitoAgainstSlave, BagikUnitSetupShowsCurrentsInMilliamperes) {
    // No slave is started: the units apply to a driver that has never met its relay.
    std::unique_ptr<XCDriverDeviceBAGIK> relay = makeBagik();
    XmlDocument units;
    ASSERT_EQ(
        1,
        units.parse("<units><unit><name>AEL</name><factor>-3</factor><decimals>0</decimals></unit></units>"));
    relay->applyUnits(units.getRoot());
    // One unit named AEL covers both groups of currents, AELI and AELD.
    for (const wchar_t* name : {L"AELI1", L"AELD8"}) {
        VariableInfo info;
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(relay->getVariableHandle(name, handle));
        ASSERT_TRUE(relay->getVariableInfoByHandle(handle, info));
        EXPECT_EQ(-3, info.displayUnitsFactor);
        EXPECT_EQ(0, info.displayDecimals);
        relay->releaseVariableHandle(handle);
    }
}

// ---- the trip-event ring and its files ----

TEST(TitoEventRing, PlanningTable) {
    // Mode, position and counter go in. Whether to read, the first register and the number of
    // events come out, along with whether reading backwards has ended.
    struct Case {
        const char* what;
        int mode, position, counter;
        bool read;
        int firstRegister, count;
        bool backwardsEnded;
    };
    // Modes are 0 for the first cycle, 1 for backwards and 2 for forwards. A read covers at most
    // 30 events and does not cross the end of the ring: from 98 to a counter of 3 it takes
    // positions 98 and 99 at 1024 + 4 * 98 = 1416, then starts again at 1024 with 3 events.
    // Position 100 is the same place as 0, which is why it counts as level with a counter of 0.
    const Case cases[] = {
        {"first cycle, counter 10: positions 0..9", 0, -1, 10, true, 1024, 10, false},
        {"first cycle, counter 45: positions 30..44", 0, -1, 45, true, 1144, 15, false},
        {"first cycle, counter 99: positions 69..98", 0, -1, 99, true, 1300, 30, false},
        {"first cycle, counter 30: positions 0..29", 0, -1, 30, true, 1024, 30, false},
        {"first cycle, counter 0: positions 70..99", 0, -1, 0, true, 1304, 30, false},
        {"backwards from the top of the ring", 1, 100, 10, true, 1304, 30, false},
        {"backwards up to the counter", 1, 40, 10, true, 1064, 30, false},
        {"backwards reached the counter", 1, 10, 10, false, 0, -1, true},
        {"backwards came round to a counter of 0", 1, 100, 0, false, 0, -1, true},
        {"forwards to the end of the ring", 2, 98, 3, true, 1416, 2, false},
        {"forwards wraps to the start", 2, 100, 3, true, 1024, 3, false},
        {"forwards, nothing new", 2, 3, 3, false, 0, -1, false},
        {"forwards wrapped onto a counter of 0", 2, 100, 0, false, 0, -1, false},
        {"a counter that is no position", 0, -1, 100, false, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCRelayEventRing ring;
        ring.eventMode = c.mode;
        ring.eventPos = c.position;
        ring.eventCounter = c.counter;
        bool ended = false;
        EXPECT_EQ(c.read, ring.planEventRead(ended));
        EXPECT_EQ(c.backwardsEnded, ended);
        // Register and count mean something only when a read is planned. Otherwise the count just
        // has to be zero or less, and the -1 of the table is not compared.
        if (c.read) {
            EXPECT_EQ(c.firstRegister, ring.firstRegister());
            EXPECT_EQ(c.count, ring.eventCount);
        } else {
            EXPECT_LE(ring.eventCount, 0);
        }
    }
}

TEST(TitoEventRing, EventBytesAndTheirCheck) {
    const uint8_t good[8] = {0x60, 0xDE, 0xA5, 0x1E, 0x05, 0xDC, 0x03, 0x1A};
    XCDriverDeviceEightChannelRelay::EventRecord event;
    // Starts as true, so that the check below proves decodeEvent sets it.
    bool empty = true;
    ASSERT_TRUE(XCDriverDeviceEightChannelRelay::decodeEvent(good, event, empty));
    EXPECT_FALSE(empty);
    EXPECT_EQ(3, event.channel);
    EXPECT_EQ(1500, event.current);
    const XCDateTime when = XCDriverDeviceEightChannelRelay::unpackDateWord(event.dateWord);
    EXPECT_EQ(XCDateTime(2024, 3, 15, 10, 20, 30, 0, 0).toUnixSeconds(), when.toUnixSeconds());
    EXPECT_EQ(event.dateWord, XCDriverDeviceEightChannelRelay::packDateWord(when));
    // The last byte is the check value. With the other seven unchanged, each of the 255 wrong
    // values must be rejected.
    for (int last = 0; last < 256; ++last) {
        if (last == 0x1A)
            continue;
        uint8_t bad[8];
        std::memcpy(bad, good, 8);
        bad[7] = static_cast<uint8_t>(last);
        EXPECT_FALSE(XCDriverDeviceEightChannelRelay::decodeEvent(bad, event, empty)) << last;
        // A damaged slot is not an empty one: the driver skips the first and reads on, while the
        // second means no event was written there.
        EXPECT_FALSE(empty);
    }
    // A good sum does not save a channel or a date that cannot be.
    const std::vector<std::vector<unsigned>> impossible = {
        titoEvent(2024, 3, 15, 10, 20, 30, 1500, 9), titoEvent(2024, 3, 15, 10, 20, 30, 1500, 0),
        titoEvent(2023, 2, 29, 10, 20, 30, 1500, 1), titoEvent(2024, 13, 1, 10, 20, 30, 1500, 1),
        titoEvent(2024, 3, 15, 24, 20, 30, 1500, 1)};
    for (const std::vector<unsigned>& bytes : impossible) {
        uint8_t raw[8];
        for (int i = 0; i < 8; ++i)
            raw[i] = static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
        EXPECT_FALSE(XCDriverDeviceEightChannelRelay::decodeEvent(raw, event, empty));
    }
    // A slot of zeros is refused too, but reported as empty.
    const uint8_t slot[8] = {};
    EXPECT_FALSE(XCDriverDeviceEightChannelRelay::decodeEvent(slot, event, empty));
    EXPECT_TRUE(empty);
}

TEST_F(TitoAgainstSlave, TripEventsStoredOnceInTheirUtcMonthFile) {
    // The zone has to be in place before the driver reads the ring, because the relay's local
    // times are converted to UTC with it.
    TitoZoneScope zone;
    DataFolder data;
    TitoFixture fixture;
    // After positions 0 and 1 (the second damaged): a second trip of
    // channel 3 in the same second as the first, then one on 1 April at
    // 00:30 local time, which is still March in UTC.
    fixture.ring.push_back(titoEvent(2024, 3, 15, 10, 20, 30, 700, 3));
    // Only this event tells the local month from the UTC month. A counter of 4 then covers
    // positions 0 to 3.
    fixture.ring.push_back(titoEvent(2024, 4, 1, 0, 30, 0, 250, 5));
    fixture.eventCounter = 4;
    startSlave(fixture);
    {
        std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
        // Reading the ring may take more than one cycle. Forwards mode means the older events are
        // all in, and the limit of 5 keeps a failure from looping for ever.
        for (int i = 0; i < 5 && relay->eventRing().eventMode != XCRelayEventRing::Forwards; ++i)
            cycle(*relay);
        ASSERT_EQ(XCRelayEventRing::Forwards, relay->eventRing().eventMode);
        EXPECT_EQ(0u, relay->pendingEventCount());
    }
    const std::string file = "Data/2024/03/T1 03-2024.hst";
    // 1 April 00:30 local time is 31 March 23:30 UTC, so all events belong to March and no April
    // file may appear.
    ASSERT_TRUE(data.exists(file));
    EXPECT_FALSE(data.exists("Data/2024/04/T1 04-2024.hst"));
    const std::string dump = dumpStdFile(data.root + "/" + file);
    EXPECT_NE(std::string::npos, dump.find("name DrvTITO\n")) << dump;
    // In ring order, the damaged one left out, dated in UTC: 09:20:30
    // channel 3 at 1500 mA, the second trip of that second one second on,
    // 31 March 23:30 channel 5.
    auto packed = [](int month, int day, int hour, int minute, int second) {
        // Gives the UTC time as the number found in the dump; 10:20:30 on the relay's clock is
        // looked for as 09:20:30.
        return std::to_string(XCDriverDeviceEightChannelRelay::packDateWord(
            XCDateTime(2024, month, day, hour, minute, second, 0, 0)));
    };
    const std::vector<std::string> rows = recordLines(dump);
    ASSERT_EQ(3u, rows.size()) << dump;
    EXPECT_NE(std::string::npos, rows[0].find(" " + packed(3, 15, 9, 20, 30) + " 3 1500")) << rows[0];
    // Moved on by one second, so that it does not share its time with the first trip of 09:20:30.
    EXPECT_NE(std::string::npos, rows[1].find(" " + packed(3, 15, 9, 20, 31) + " 3 700")) << rows[1];
    EXPECT_NE(std::string::npos, rows[2].find(" " + packed(3, 31, 23, 30, 0) + " 5 250")) << rows[2];

    // A restarted driver reads the ring back to what is stored and writes
    // nothing twice.
    {
        // The first driver is gone by now, so this one knows only what the file holds. It must
        // also recognise the trip stored one second later than the ring gives it.
        std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
        for (int i = 0; i < 5 && relay->eventRing().eventMode != XCRelayEventRing::Forwards; ++i)
            cycle(*relay);
        EXPECT_EQ(XCRelayEventRing::Forwards, relay->eventRing().eventMode);
    }
    EXPECT_EQ(3u, recordLines(dumpStdFile(data.root + "/" + file)).size());

    // History of HST3 only (HST5 not asked for), in A.
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    // Trip codes count from 0 within their group, so channel 3 is kTrips + 2.
    TitoRecordSet records({XCDriverVarsDeviceTITO::kTrips + 2});
    ASSERT_TRUE(relay->queryHistory(records, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 4, 30, 0, 0, 0, 0, 0)));
    const double trip = XCDateTime(2024, 3, 15, 9, 20, 30, 0, 0).toUnixTime();
    // The file holds mA and the history gives amperes: 1500 becomes 1.5 and 700 becomes 0.7.
    const std::map<double, double> expected = {{trip, 1.5}, {trip + 1, 0.7}};
    ASSERT_EQ(expected.size(), records.rows.size());
    // Whole seconds are exact in a double, so the times can be used as keys. A missing time would
    // be added with the value 0 and fail the comparison.
    for (const auto& row : expected)
        EXPECT_NEAR(row.second, records.rows[row.first], 1e-9) << row.first;
}

TEST_F(TitoAgainstSlave, TripsOfOneSecondInAFileGetRows20MillisecondsApart) {
    DataFolder data;
    const std::string path = data.at("2024/03/T1 03-2024.hst");
    // Writing this file creates the month's folder, which the script needs to exist.
    data.writeFile("Data/2024/03/.keep", "");
    // Two trips of channel 2 in one second, as another writer may have
    // left them.
    const std::string packed =
        std::to_string(XCDriverDeviceEightChannelRelay::packDateWord(XCDateTime(2024, 3, 2, 8, 0, 0, 0, 0)));
    // A row is the packed time, the channel and the current in mA. Both rows carry the same time,
    // which the driver itself avoids when it stores trips.
    const std::string json =
        "{\"name\": \"DrvTITO\", \"version\": \"Alpha\", \"header\": [[20780, 2000], "
        "[8584, 1], [8671, -3]], \"records\": {\"codes\": [4409, 12192, 5878], \"rows\": [[" +
        packed + ", 2, 100], [" + packed + ", 2, 200]]}}";
    ASSERT_EQ(
        0, runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json).exitCode);
    // Neither a slave nor polling is needed, as the history is answered from the file.
    std::unique_ptr<XCDriverDeviceTITO> relay = makeTito();
    TitoRecordSet records({XCDriverVarsDeviceTITO::kTrips + 1});
    ASSERT_TRUE(relay->queryHistory(records, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 3, 31, 0, 0, 0, 0, 0)));
    ASSERT_EQ(2u, records.rows.size());
    // The tolerance is wider than elsewhere, because doubles the size of a Unix time are about
    // 2.4e-7 apart. The map is sorted by time, so its first and last entries are the two trips.
    EXPECT_NEAR(0.02, records.rows.rbegin()->first - records.rows.begin()->first, 1e-6);
    // The trips keep the order of the file: 100 mA first, 200 mA 20 milliseconds later.
    EXPECT_NEAR(0.1, records.rows.begin()->second, 1e-9);
    EXPECT_NEAR(0.2, records.rows.rbegin()->second, 1e-9);
}

} // namespace
