// The GEPED drivers: configuration and its save, the download schedules,
// start, the stop of a running transfer, the alarm-flag store tick, the
// history kinds of the variables.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include "../lines/LinePeers.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"
#include "support/ZoneFixture.h"

namespace {

typedef XCDriverDeviceGEPED::GEPEDDownloadEntry GepedEntry;

// Stops at the minute, so comparisons made through it ignore seconds. An invalid time gives a word
// instead of reading its fields, which makes a failed expectation readable.
std::string gepedText(const XCDateTime& t) {
    if (!t.isValid())
        return "invalid";
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", t.getYear(), t.getMonth(), t.getDay(),
                  t.getHour(), t.getMinute());
    return out;
}

// The text must hold all five numbers; seconds and smaller parts become zero. The result carries
// no zone of its own, so a caller that means local time has to convert it.
XCDateTime gepedAt(const char* text) {
    int y, mo, d, h, mi;
    std::sscanf(text, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

// The local zone of these tests: two hours ahead of UTC all year.
class GepedDriverFixture : public ::testing::Test {
protected:
    // The zone has to be compiled before it can be loaded by name. It becomes the process-wide
    // current zone, which the local/UTC conversions in the tests rely on. A failed assertion here
    // keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_zones.compileSource("Zone Test/Plus2 2:00 - P2\n"));
        getCurrentTimeZone().load(XCWString(L"Test/Plus2"));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    }
    ZoneFixture m_zones;
};

TEST_F(GepedDriverFixture, NextDownloadFollowsTheScheduleAndTheWindow) {
    struct Case {
        const char* what;
        // Type 0 is monthly, 1 weekly, 2 daily and 3 hourly. The value is the day of the month (0
        // for the last), the weekday counted from Monday as 0, or the number of days or hours. The
        // interval packs a window of hours as start x 100 + end: 2206 is 22 to 06, 608 is 06 to
        // 08, and 0 means no window.
        int type, value, interval;
        const char* from; // local time of the current next download
        const char* next; // local time expected
    } cases[] = {
        {"weekly Monday, on a Monday", 1, 0, 0, "2024-06-03 10:00", "2024-06-10 10:00"},
        {"weekly Monday, on a Sunday", 1, 0, 0, "2024-06-09 10:00", "2024-06-10 10:00"},
        {"weekly Sunday, on a Wednesday", 1, 6, 0, "2024-06-05 08:15", "2024-06-09 08:15"},
        {"daily over a leap day", 2, 1, 0, "2024-02-28 23:30", "2024-02-29 23:30"},
        {"every 5 hours", 3, 5, 0, "2024-06-03 21:00", "2024-06-04 02:00"},
        {"monthly 31 on the 30th of a 30-day month", 0, 31, 0, "2024-06-30 12:00", "2024-07-01 12:00"},
        {"monthly 15 on the 10th", 0, 15, 0, "2024-06-10 12:00", "2024-06-15 12:00"},
        {"monthly 15 on the 15th", 0, 15, 0, "2024-06-15 12:00", "2024-07-15 12:00"},
        {"monthly last day, mid-month", 0, 0, 0, "2024-06-12 04:00", "2024-06-30 04:00"},
        {"monthly last day, on the last day", 0, 0, 0, "2024-06-30 04:00", "2024-07-31 04:00"},
        {"monthly last day, in December", 0, 0, 0, "2024-12-31 04:00", "2025-01-31 04:00"},
        {"window 22-06, 14:30 moves to 22:30", 3, 1, 2206, "2024-06-03 13:30", "2024-06-03 22:30"},
        {"window 22-06, 03:15 stays", 3, 1, 2206, "2024-06-04 02:15", "2024-06-04 03:15"},
        {"window 22-06, 23:10 stays", 3, 1, 2206, "2024-06-03 22:10", "2024-06-03 23:10"},
        {"window 06-08, 08:40 moves to 06:40 next day", 3, 1, 608, "2024-06-03 07:40", "2024-06-04 06:40"},
        {"window 06-08, 05:20 moves to 06:20", 3, 1, 608, "2024-06-03 04:20", "2024-06-03 06:20"},
    };
    // One driver serves all the cases because the schedule and its result live in the entry that
    // is passed in.
    XCDriverDeviceGEPED d(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GepedEntry e;
        e.type = c.type;
        e.value = c.value;
        e.interval = c.interval;
        // The entry keeps UTC while the schedule follows local days and hours, hence a conversion
        // on the way in and another on the way out: 10:00 local is stored as 08:00.
        e.nextDownload = XCDateTime::localToUtc(gepedAt(c.from));
        EXPECT_EQ(1, d.computeNextDownload(e));
        // A move into the window changes the hour and keeps the minutes. With 608, 07:40 plus one
        // hour is 08:40; the end hour is already outside and 06 has passed, so 06:40 of the next
        // day is expected. Day 31 in June rolls over to 1 July.
        EXPECT_EQ(c.next, gepedText(XCDateTime::utcToLocal(e.nextDownload)));
    }
}

// A null argument leaves its key out altogether, which is not the same as a key with unreadable
// text: the first gives the driver's defaults, the second reads as 0. The returned node is part of
// doc, so doc must outlive its use.
XmlNode* gepedConfig(XmlDocument& doc, const char* type, const char* value, const char* interval,
                     const char* files, const wchar_t* zone) {
    XmlNode* e = doc.createRoot(L"driver");
    e->setChildText(L"name", L"Q1");
    e->setChildText(L"stNum", L"3");
    XmlNode* cfg = e->addChild(L"downloadCfg");
    if (type)
        cfg->setChildTextUtf8(L"type", type);
    if (value)
        cfg->setChildTextUtf8(L"value", value);
    if (interval)
        cfg->setChildTextUtf8(L"interval", interval);
    if (files)
        cfg->setChildTextUtf8(L"files", files);
    if (zone)
        e->setChildText(L"olsonZone", zone);
    return e;
}

TEST_F(GepedDriverFixture, ConfigurationSetsEveryKindAndSurvivesASaveAndReload) {
    struct Kind {
        bool enabled;
        int type, value, interval;
    };
    struct Case {
        const char* what;
        const char *type, *value, *interval, *files;
        const wchar_t* zone;
        // Indexed by file kind, with bit k of the files number enabling kind k: 5 = 1 + 4 enables
        // 0 and 2, and 21 = 1 + 4 + 16 enables 0, 2 and 4. Kind 2 (H24) turns an hourly schedule
        // into a daily one with value 0, but keeps a monthly one. Kinds that are not enabled still
        // take the schedule.
        Kind kinds[6];
        const wchar_t* expectedZone;
    } cases[] = {
        {"no keys: hourly, H24 daily",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {{true, 3, 1, 0},
          {true, 3, 1, 0},
          {true, 2, 0, 0},
          {true, 3, 1, 0},
          {true, 3, 1, 0},
          {true, 3, 1, 0}},
         L""},
        {"files 5: STD and H24",
         "3",
         "4",
         "0",
         "5",
         L"LTC",
         {{true, 3, 4, 0},
          {false, 3, 4, 0},
          {true, 2, 0, 0},
          {false, 3, 4, 0},
          {false, 3, 4, 0},
          {false, 3, 4, 0}},
         L"LTC"},
        {"monthly on the 31st in a window",
         "0",
         "31",
         "608",
         "21",
         L"Europe/Madrid",
         {{true, 0, 31, 608},
          {false, 0, 31, 608},
          {true, 0, 31, 608},
          {false, 0, 31, 608},
          {true, 0, 31, 608},
          {false, 0, 31, 608}},
         L"Europe/Madrid"},
        {"not a number: monthly, last day, nothing enabled",
         "x",
         "y",
         "z",
         "w",
         nullptr,
         {{false, 0, 0, 0},
          {false, 0, 0, 0},
          {false, 0, 0, 0},
          {false, 0, 0, 0},
          {false, 0, 0, 0},
          {false, 0, 0, 0}},
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        XCDriverDeviceGEPED first(1);
        ASSERT_EQ(1, first.loadConfig(gepedConfig(doc, c.type, c.value, c.interval, c.files, c.zone)));
        XmlDocument saved;
        ASSERT_EQ(1, first.saveConfig(saved.createRoot(L"driver")));
        // The second driver sees nothing but the saved document. Both are held to the same
        // expectations, so a wrong value in the first points to loading, and one in the second
        // alone to the save.
        XCDriverDeviceGEPED second(1);
        ASSERT_EQ(1, second.loadConfig(saved.getRoot()));
        for (XCDriverDeviceGEPED* d : {&first, &second}) {
            EXPECT_EQ(std::wstring(c.expectedZone), d->getOlsonZone().data());
            for (int k = 0; k < 6; ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(c.kinds[k].enabled, d->getDownload(k).enabled);
                EXPECT_EQ(c.kinds[k].type, d->getDownload(k).type);
                EXPECT_EQ(c.kinds[k].value, d->getDownload(k).value);
                EXPECT_EQ(c.kinds[k].interval, d->getDownload(k).interval);
            }
        }
    }
}

// The clock takes a plain function, which cannot capture a local variable, so the fake time in
// microseconds lives here. It is atomic so that another thread may read the clock while a test
// sets it.
std::atomic<int64_t> g_gepedWallUs{0};
int64_t gepedWall() {
    return g_gepedWallUs.load();
}

TEST_F(GepedDriverFixture, StartSchedulesEveryKindFromNowAndStopsOnce) {
    // 2024-06-03 10:20:30 UTC, 12:20:30 local.
    g_gepedWallUs = (1717410030LL) * 1000000;
    // Must be in place before start, which takes its "now" from this clock. The source is put back
    // straight after start, as the schedule is fixed by then.
    XCClock::setWallSource(&gepedWall);
    XCDriverDeviceGEPED d(0);
    XmlDocument doc;
    ASSERT_EQ(1, d.loadConfig(gepedConfig(doc, nullptr, nullptr, nullptr, nullptr, nullptr)));
    EXPECT_TRUE(d.isStopped());
    EXPECT_EQ(1, d.start());
    XCClock::setWallSource(nullptr);
    EXPECT_FALSE(d.isStopped());
    EXPECT_EQ(std::wstring(L"RUMIN"), d.getType());
    // Hourly downloads fall on the full hour and not one hour after the start: from 10:20:30 the
    // next is 11:00.
    EXPECT_EQ("2024-06-03 11:00", gepedText(d.getDownload(XCDriverDeviceGEPED::STD).nextDownload));
    EXPECT_EQ("2024-06-03 11:00", gepedText(d.getDownload(XCDriverDeviceGEPED::EVE).nextDownload));
    // Daily: the next local midnight, 22:00 UTC.
    EXPECT_EQ("2024-06-03 22:00", gepedText(d.getDownload(XCDriverDeviceGEPED::H24).nextDownload));
    // Nothing has been downloaded yet, so there is no last record to continue from.
    EXPECT_FALSE(d.getDownload(XCDriverDeviceGEPED::STD).lastRecordTime.isValid());
    // Bit 12 is the one that the description test below uses to ask for quality events.
    for (int bit : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_TRUE(d.getSelectionFlags().test(bit)) << bit;
    // A stop without a transfer returns at once; a second does nothing.
    d.stop();
    EXPECT_TRUE(d.isStopped());
    d.stop();
    EXPECT_TRUE(d.isStopped());
}

// Reaches the driver's transfer slot and alarm holds as its download and
// poll steps do.
class GepedProbe : public XCDriverDeviceGEPED {
public:
    GepedProbe() : XCDriverDeviceGEPED(0) {}
    using XCDriverDeviceGEPED::alarmHolds;
    using XCDriverDeviceGEPED::transferSlot;
};

TEST_F(GepedDriverFixture, StopEndsARunningTransferAndReturnsOnlyAfterIt) {
    ScratchFolder work;
    // Large enough for the transfer to be still under way when stop is called.
    std::string big(400000, 'g');
    work.write("big.std", big);
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    XCDriverConnectionGRS line;
    static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
    line.setTimeOut(100);
    ASSERT_EQ(1, line.open());
    // A real ZMODEM sender on the other end of the terminal pair. The verbose output goes to
    // sz.err, which the next step reads to learn that the sender has begun.
    PtyProgram sz(pty.slaveEnd(), work.path(), {"/usr/bin/sz", "-b", "-vvv", work.at("big.std")},
                  work.at("sz.err"));
    ASSERT_TRUE(waitUntil([&] { return work.read("sz.err").find("ZRQINIT") != std::string::npos; }, 20000));

    GepedProbe d;
    XmlDocument doc;
    ASSERT_EQ(1, d.loadConfig(gepedConfig(doc, nullptr, nullptr, nullptr, nullptr, nullptr)));
    // A stop on a driver that is already stopped does nothing, so the driver has to be running for
    // this test to mean anything.
    d.start();
    XCGEPEDFileReceiver* receiver = d.transferSlot().beginReceive(d.getWorkPath(), &line, 4000, 10000);
    ASSERT_NE(nullptr, receiver);
    // Waiting for the first bytes makes sure that stop interrupts a transfer in progress, not one
    // that has yet to begin.
    ASSERT_TRUE(waitUntil([&] { return receiver->getStatus().getTransferred() > 0; }, 30000));
    d.stop();
    // The worker has ended when stop returns; it was stopped, not finished.
    EXPECT_EQ(4, receiver->getState());
    EXPECT_EQ(6, receiver->getStatus().status(255));
    EXPECT_TRUE(d.isStopped());
    // Comes last because the receiver obtained from the slot is read up to here; the pointer must
    // not be used afterwards.
    d.transferSlot().endReceive();
}

TEST_F(GepedDriverFixture, StoreTickLowersAlarmFlagsOnceTheirHoldHasPassed) {
    GepedProbe d;
    XmlDocument doc;
    ASSERT_EQ(1, d.loadConfig(gepedConfig(doc, nullptr, nullptr, nullptr, nullptr, nullptr)));
    d.start();
    // The tick count is an unsigned 32-bit number, so subtracting an age larger than it wraps and
    // the difference still comes out right: 1000 - 6000 gives 4294962296, and 1000 minus that is
    // 6000 again.
    const uint32_t now = getTickCountMs();
    XCDriverVars& vars = *d.getVariables();
    // ALEVEI1 raised 6 s ago, ALEVES1 just now, ALEVEO3 4.9 s ago.
    const struct {
        // Serves both as the index of the hold and as the offset of the variable's code from
        // ALEVEI1, so the two orders must agree.
        int hold;
        // In milliseconds. The ages 4900 and 6000 lie on either side of the hold time. The time
        // the test itself takes adds to them, so the shorter one needs its margin.
        uint32_t age;
        double after;
    } flags[] = {{0, 6000, 0}, {3, 0, 1}, {8, 4900, 1}};
    for (const auto& f : flags) {
        d.alarmHolds().holds[f.hold].setTime = now - f.age;
        vars.getVariable(XCDriverVarsDeviceGEPED::kCodeALEVEI1 + f.hold)->setValueDoubleAlias(1.0);
    }
    // The holds are measured in tick counts set above, so a default date is enough here.
    d.onStoreTick(XCDateTime());
    for (const auto& f : flags) {
        // Starts at a value that no case expects, so a read that leaves it untouched fails instead
        // of passing for a lowered flag.
        double v = -1;
        vars.getVariable(XCDriverVarsDeviceGEPED::kCodeALEVEI1 + f.hold)->getValueDouble(v);
        EXPECT_EQ(f.after, v) << f.hold;
    }
}

TEST(GepedDriverHistory, FileKindsAndRecordPeriodsOfTheVariables) {
    XCDriverDeviceGEPED d(0);
    struct Case {
        uint32_t code;
        // A mask of file kinds. The period in seconds cannot be worked out from it: 401 and 849
        // share the mask 4, yet one has a period of a day (86400) and the other 0. Codes 694 and
        // 695 pin the border between daily and weekly variables.
        int flags;
        int period;
    } cases[] = {
        {0, 1, 600},      {56, 1, 600}, {73, 1, 600}, {401, 4, 86400}, {694, 4, 86400}, {695, 8, 604800},
        {756, 8, 604800}, {849, 4, 0},  {855, 2, 0},  {863, 2, 0},     {837, 1, 0},     {865, 1, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const XCDriver::VariableHandle h = XCDriver::makeHandle(c.code);
        EXPECT_EQ(c.flags, d.getVariableHistoryFlags(h));
        VariableInfo info;
        ASSERT_TRUE(d.getVariableInfoByHandle(h, info));
        EXPECT_EQ(c.period, info.storePeriodSeconds);
    }
    // An unknown code yields an empty mask, not an error.
    EXPECT_EQ(0, d.getVariableHistoryFlags(XCDriver::makeHandle(9999)));
    // The constructor argument selects the device type: 1 gives this one, while 0 gives RUMIN, as
    // the start test checks.
    EXPECT_EQ(std::wstring(L"VEVI"), XCDriverDeviceGEPED(1).getType());
    EXPECT_FALSE(d.isBaudRateSupported(15));
    EXPECT_TRUE(d.isBaudRateSupported(14));

    XCDriverTCPDeviceGEPEDEolico tcp;
    EXPECT_EQ(std::wstring(L"GEPEDEOLICO"), tcp.getType());
    EXPECT_FALSE(tcp.canSetBaudRate());
    // The TCP device has a variable table of its own, so its codes are checked apart from those
    // above.
    const struct {
        uint32_t code;
        int flags;
        int period;
    } tcpCases[] = {{0, 1, 600}, {378, 2, 0}, {383, 2, 0}, {390, 2, 0}, {392, 1, 600}};
    for (const auto& c : tcpCases) {
        SCOPED_TRACE(c.code);
        const XCDriver::VariableHandle h = XCDriver::makeHandle(c.code);
        EXPECT_EQ(c.flags, tcp.getVariableHistoryFlags(h));
        VariableInfo info;
        ASSERT_TRUE(tcp.getVariableInfoByHandle(h, info));
        EXPECT_EQ(c.period, info.storePeriodSeconds);
    }
}

} // namespace

namespace {

TEST(GepedDriverDescription, NamesTheEventVariableWhenQualityEventsAreAsked) {
    XCDriverDeviceGEPED d(0);
    XmlDocument config;
    ASSERT_EQ(1, d.loadConfig(gepedConfig(config, nullptr, nullptr, nullptr, nullptr, nullptr)));
    // Masks of what the client asks for: bit 12 stands for quality events, and bit 6 for something
    // else that must not bring in the event variable.
    const uint32_t events[] = {1u << 12}, others[] = {1u << 6};
    XmlDocument before;
    // Asks for events before start and expects no entry; the same request after start gives one.
    // The request alone is therefore not enough.
    d.writeClientDescription(before.createRoot(L"device"), nullptr, events);
    EXPECT_EQ(nullptr, before.getRoot()->findNode(L"directVars"));
    d.start();
    XmlDocument without;
    d.writeClientDescription(without.createRoot(L"device"), nullptr, others);
    EXPECT_EQ(nullptr, without.getRoot()->findNode(L"directVars"));
    XmlDocument with;
    d.writeClientDescription(with.createRoot(L"device"), nullptr, events);
    XCWString name, flag;
    with.getRoot()->getChildText(name, L"directVars/TEVE", L"");
    with.getRoot()->getChildText(flag, L"directVarsFlags/TEVE", L"");
    // The driver's name from the configuration, a dot and the variable's name.
    EXPECT_EQ(std::wstring(L"Q1.TEVE"), name.data());
    EXPECT_EQ(std::wstring(L"T"), flag.data());
    d.stop();
}

} // namespace

namespace {

// The settings of the local variant (or not), with a data folder.
class GepedSettings : public DriverSettings {
public:
    explicit GepedSettings(bool local, const wchar_t* data = L"/srv/data/") : m_local(local), m_data(data) {}
    XCWString getCfgPath() const override { return m_data; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return m_local; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

private:
    bool m_local;
    XCWString m_data;
    ParkingSettings m_parking;
};

TEST(GepedDriverLocalVariant, DownloadsEveryTwoHoursUnlessEnabledAndNeverTheStpFile) {
    struct Case {
        const char* what;
        const wchar_t* enable;
        int type, value;
    } cases[] = {
        {"enable absent", nullptr, 3, 2},
        {"enable F", L"F", 3, 2},
        {"enable T", L"T", 1, 4},
    };
    // Never handed to a driver, yet the expected schedules depend on it, so it has to be alive
    // before the drivers load and until they are done.
    GepedSettings settings(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        // 63 sets all six file bits, so a kind that ends up disabled was left out by the driver
        // and not by the configuration. The weekly schedule (type 1, value 4: Friday) is one the
        // driver would not choose by itself, which shows whether it was honoured.
        XmlNode* e = gepedConfig(doc, "1", "4", "0", "63", nullptr);
        if (c.enable)
            e->findNode(L"downloadCfg")->setChildText(L"enable", c.enable);
        XCDriverDeviceGEPED d(0);
        ASSERT_EQ(1, d.loadConfig(e));
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const GepedEntry& entry = d.getDownload(k);
            EXPECT_EQ(k != XCDriverDeviceGEPED::STP, entry.enabled);
            if (k == XCDriverDeviceGEPED::STP)
                continue;
            // The forced two-hour schedule is hourly, so H24 becomes daily with value 0 here too.
            // The weekly schedule passes through unchanged.
            const bool daily = k == XCDriverDeviceGEPED::H24 && c.type == 3;
            EXPECT_EQ(daily ? 2 : c.type, entry.type);
            EXPECT_EQ(daily ? 0 : c.value, entry.value);
        }
    }
}

TEST(GepedDriverWorkFile, EachDriverHasItsOwnFileInTheDataFolder) {
    GepedSettings settings(false);
    // The path is built from the id with dots, slashes and spaces dropped: "../a b/c" becomes
    // "abc", a single file name that stays inside GEPEDWORK.
    const struct {
        const wchar_t* id;
        const wchar_t* path;
    } cases[] = {{L"D7", L"/srv/data/GEPEDWORK/D7.TMP"}, {L"../a b/c", L"/srv/data/GEPEDWORK/abc.TMP"}};
    for (const auto& c : cases) {
        XmlDocument doc;
        XmlNode* e = gepedConfig(doc, nullptr, nullptr, nullptr, nullptr, nullptr);
        e->setChildText(L"id", c.id);
        XCDriverDeviceGEPED d(1);
        ASSERT_EQ(1, d.loadConfig(e));
        EXPECT_EQ(std::wstring(c.path), d.getWorkPath().data());
    }
}

// Without a data folder the work file lies in the engine's default one, not
// at a fixed name in the shared "/tmp": a link planted there first by
// another local user leads nowhere.
TEST(GepedDriverWorkFile, WithoutADataFolderTheDefaultOneNotTmp) {
    GepedSettings settings(false, L"");
    XmlDocument doc;
    XmlNode* e = gepedConfig(doc, nullptr, nullptr, nullptr, nullptr, nullptr);
    e->setChildText(L"id", L"D7");
    XCDriverDeviceGEPED d(1);
    ASSERT_EQ(1, d.loadConfig(e));
    EXPECT_EQ(std::wstring(L"/mnt/f1/Data/GEPEDWORK/D7.TMP"), d.getWorkPath().data());

    ScratchFolder root;
    root.write("victim.txt", "keep");
    // Only the folder under tmp is made by hand, because the link needs it. The one under mnt is
    // left for createWorkFile to create.
    root.makeDirs("tmp/GEPEDWORK");
    ASSERT_EQ(0, ::symlink(root.at("victim.txt").c_str(), root.at("tmp/GEPEDWORK/D7.TMP").c_str()));
    // From here on host paths are mapped below the scratch folder, so both /tmp and /mnt/f1 of the
    // driver lie inside it.
    XCHostPath::setRoot(root.path());
    const int fd = XCGEPEDFileReceiver::createWorkFile(d.getWorkPath());
    // An expectation followed by a check, not an assertion: a failure must still reach resetRoot,
    // or later tests would run with the mapped root.
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(4, ::write(fd, "data", 4));
        ::close(fd);
    }
    XCHostPath::resetRoot();
    // Had the work file been opened through the link, this text would have been overwritten with
    // "data".
    EXPECT_EQ("keep", root.read("victim.txt"));
    EXPECT_EQ("data", root.read("mnt/f1/Data/GEPEDWORK/D7.TMP"));
    // The mask keeps the permission bits alone; just the owner may read and write the file.
    EXPECT_EQ(0600, root.mode("mnt/f1/Data/GEPEDWORK/D7.TMP") & 0777);
}

} // namespace
