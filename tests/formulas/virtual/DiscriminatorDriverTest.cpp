#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "support/WaitUntil.h"
#include "support/ZoneFixture.h"

namespace {

std::atomic<int64_t> g_discWallUs{0};
int64_t discWall() {
    return g_discWallUs.load();
}

// Work days 2024-03-14 to 16 (Peak 08-10 and 10-12, a reversed Late slot
// 22:00-06:00, two Dup slots with the same start), a holiday on 03-18 (Night
// 01:00-02:00) and one work day in January 2025.
const wchar_t kCalendarXml[] =
    L"<discriminator><name>tariff</name><id>D1</id><type>SLOTS</type>"
    L"<hourTypes>"
    L"<hour><name>Peak</name><id>1</id><color>red</color></hour>"
    L"<hour><name>Late</name><id>2</id><color>blue</color></hour>"
    L"<hour><name>Dup</name><id>3</id><color>grey</color></hour>"
    L"<hour><name>Night</name><id>4</id><color>black</color></hour>"
    L"<hour><name>NoColor</name><id>5</id><color></color></hour>"
    L"</hourTypes><dayTypes>"
    L"<day><name>Work</name><id>W</id><color>green</color>"
    L"<slot><id>1</id><from>08:00</from><to>10:00</to></slot>"
    L"<slot><id>1</id><from>10:00</from><to>12:00</to></slot>"
    L"<slot><id>2</id><from>22:00</from><to>06:00</to></slot>"
    L"<slot><id>3</id><from>13:00</from><to>14:00</to></slot>"
    L"<slot><id>3</id><from>13:00</from><to>15:00</to></slot>"
    L"</day>"
    L"<day><name>Holiday</name><id>H</id><color>yellow</color>"
    L"<slot><id>4</id><from>01:00</from><to>02:00</to></slot></day>"
    L"</dayTypes><calendar>"
    L"<year><year>2024</year><month3><day14>W</day14><day15>W</day15><day16>W</day16>"
    L"<day18>H</day18></month3></year>"
    L"<year><year>2025</year><month1><day2>W</day2></month1></year>"
    L"</calendar></discriminator>";

XCDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0);
}

std::unique_ptr<XCDriverVirtualDiscriminator> loadDiscriminator(const wchar_t* xml, int* accepted = nullptr) {
    XmlDocument document;
    const std::wstring wide(xml);
    EXPECT_TRUE(document.parse(std::string(wide.begin(), wide.end()).c_str()));
    std::unique_ptr<XCDriverVirtualDiscriminator> driver(new XCDriverVirtualDiscriminator());
    const int result = driver->LoadCfg(document.getRoot());
    if (accepted != nullptr)
        *accepted = result;
    return driver;
}

// The variable's value; hasValue false when it has none.
struct DiscReading {
    bool hasValue = false;
    double number = 0.0;
    std::wstring text;
};

DiscReading readDisc(XCDriver& driver, const wchar_t* name) {
    DiscReading out;
    XCVSVariable* variable = driver.findVariable(name);
    EXPECT_NE(variable, nullptr) << std::wstring(name).size();
    if (variable == nullptr)
        return out;
    XCValue value;
    driver.getVariableValue(variable, value);
    out.hasValue = variable->getValueStatus() != 0;
    if (value.getType() == XCValue::TypeDouble)
        out.number = value.getDouble();
    if (value.getType() == XCValue::TypeWString && value.getWString() != nullptr)
        out.text = value.getWString();
    return out;
}

// Local time is UTC for these tests; the wall clock is ours.
class DiscriminatorDriverTest : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz)
            m_savedTz = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
        XCClock::setWallSource(&discWall);
    }
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        DriverEventsFixture::TearDown();
    }
    // Sets the wall clock to the local (here UTC) time plus microseconds.
    static void setNow(const XCDateTime& local, int64_t extraUs = 0) {
        g_discWallUs.store((static_cast<int64_t>(local.toUnixTime())) * 1000000 + extraUs);
    }

private:
    bool m_hadTz = false;
    std::string m_savedTz;
};

// The site's zone Europe/Madrid, the system's zones compiled for it, while
// the process's own zone stays UTC.
class MadridDiscriminatorTest : public DiscriminatorDriverTest {
protected:
    void SetUp() override {
        DiscriminatorDriverTest::SetUp();
        m_zones.reset(new ZoneFixture);
        ASSERT_TRUE(m_zones->compileSystemZones());
        getCurrentTimeZone().load(XCWString(L"Europe/Madrid"));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    }
    void TearDown() override {
        m_zones.reset();
        DiscriminatorDriverTest::TearDown();
    }

private:
    std::unique_ptr<ZoneFixture> m_zones;
};

} // namespace

TEST_F(DiscriminatorDriverTest, HourSearchFindsTheCurrentOrNextSlot) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(kCalendarXml);
    const struct {
        const wchar_t* type;
        XCDateTime from;
        bool found;
        XCDateTime start;
        XCDateTime end;
    } cases[] = {
        // Inside a slot: the search time starts the interval.
        {L"Peak", at(2024, 3, 15, 9, 0, 0), true, at(2024, 3, 15, 9, 0, 0), at(2024, 3, 15, 10, 0, 0)},
        {L"Peak", at(2024, 3, 15, 9, 30, 0), true, at(2024, 3, 15, 9, 30, 0), at(2024, 3, 15, 10, 0, 0)},
        // Adjacent slots are not joined.
        {L"Peak", at(2024, 3, 15, 10, 0, 1), true, at(2024, 3, 15, 10, 0, 1), at(2024, 3, 15, 12, 0, 0)},
        // After the day's slots: the next work day's first slot.
        {L"Peak", at(2024, 3, 15, 12, 30, 0), true, at(2024, 3, 16, 8, 0, 0), at(2024, 3, 16, 10, 0, 0)},
        // A day without type (03-13) finds the next day's slot, earlier in the day.
        {L"Peak", at(2024, 3, 13, 11, 0, 0), true, at(2024, 3, 14, 8, 0, 0), at(2024, 3, 14, 10, 0, 0)},
        // Nothing left in 2024: the next year's element.
        {L"Peak", at(2024, 3, 16, 12, 30, 0), true, at(2025, 1, 2, 8, 0, 0), at(2025, 1, 2, 10, 0, 0)},
        // The same start twice: the later slot's end counts.
        {L"Dup", at(2024, 3, 15, 12, 0, 0), true, at(2024, 3, 15, 13, 0, 0), at(2024, 3, 15, 15, 0, 0)},
        // A reversed slot holds no time: nothing is found.
        {L"Late", at(2024, 3, 15, 12, 0, 0), false, XCDateTime(), XCDateTime()},
        // No slot from here on.
        {L"Night", at(2024, 3, 18, 3, 0, 0), false, XCDateTime(), XCDateTime()},
        {L"Peak", at(2025, 1, 2, 12, 0, 0), false, XCDateTime(), XCDateTime()},
        {L"Unknown", at(2024, 3, 15, 9, 0, 0), false, XCDateTime(), XCDateTime()},
    };
    for (const auto& c : cases) {
        XCDriverVirtualDiscriminator::STypeRecord record;
        record.name = XCWString(c.type);
        const bool found = driver->findNextHourInterval(c.from, record);
        EXPECT_EQ(found, c.found) << c.from.toUnixTime();
        if (found && c.found) {
            EXPECT_TRUE(record.start == c.start) << c.from.toUnixTime() << " " << record.start.toUnixTime();
            EXPECT_TRUE(record.end == c.end) << c.from.toUnixTime() << " " << record.end.toUnixTime();
        }
    }
}

TEST_F(DiscriminatorDriverTest, CalendarTicksPublishHourAndDayStates) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(kCalendarXml);
    // Types without a color are left out: four hour types, two day types.
    EXPECT_EQ(driver->getHourTypeCount(), 4);
    EXPECT_EQ(driver->getDayTypeCount(), 2);
    EXPECT_EQ(driver->findVariable(L"HOUR.NoColor.STATE"), nullptr);
    EXPECT_TRUE(driver->getDayTypeColor(XCWString(L"Holiday")) == XCWString(L"yellow"));
    EXPECT_TRUE(driver->getItemName(0) == XCWString(L"Peak"));

    const struct {
        XCDateTime now;
        int64_t extraUs;
        const wchar_t* variable;
        bool hasValue;
        double number;
    } steps[] = {
        // 09:00 inside 08-10.
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Peak.STATE", true, 1},
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Peak.TACT", true, 0},
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Peak.TDEACT", true, 3600},
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Peak.TREACT", false, 0},
        // A type whose only slot ends before it begins never holds and
        // announces no time it comes back.
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Late.STATE", true, 0},
        {at(2024, 3, 15, 9, 0, 0), 0, L"HOUR.Late.TREACT", false, 0},
        // The three work days make one interval to the midnight after 03-16.
        {at(2024, 3, 15, 9, 0, 0), 0, L"DAY.Work.STATE", true, 1},
        {at(2024, 3, 15, 9, 0, 0), 0, L"DAY.Work.TDEACT", true, 39 * 3600},
        {at(2024, 3, 15, 9, 0, 0), 0, L"DAY.Holiday.STATE", true, 0},
        {at(2024, 3, 15, 9, 0, 0), 0, L"DAY.Holiday.TREACT", true, 3 * 86400 - 9 * 3600},
        // 10:00: the next slot starts, TACT from 0 again.
        {at(2024, 3, 15, 10, 0, 0), 0, L"HOUR.Peak.STATE", true, 1},
        {at(2024, 3, 15, 10, 0, 0), 0, L"HOUR.Peak.TACT", true, 0},
        {at(2024, 3, 15, 10, 0, 0), 0, L"HOUR.Peak.TDEACT", true, 7200},
        // The last second of the work days is still active.
        {at(2024, 3, 16, 23, 59, 59), 500000, L"DAY.Work.STATE", true, 1},
        // The next midnight ends it.
        {at(2024, 3, 17, 0, 0, 0), 0, L"DAY.Work.STATE", true, 0},
        // The holiday's only Night slot.
        {at(2024, 3, 18, 1, 30, 0), 0, L"HOUR.Night.STATE", true, 1},
        // After it no slot is left: inactive, nothing to count to.
        {at(2024, 3, 18, 3, 0, 0), 0, L"HOUR.Night.STATE", true, 0},
        {at(2024, 3, 18, 3, 0, 0), 0, L"HOUR.Night.TDEACT", false, 0},
        {at(2024, 3, 18, 3, 0, 0), 0, L"HOUR.Night.TREACT", false, 0},
    };
    for (const auto& step : steps) {
        setNow(step.now, step.extraUs);
        driver->tick();
        const DiscReading reading = readDisc(*driver, step.variable);
        EXPECT_EQ(reading.hasValue, step.hasValue) << step.now.toUnixTime();
        if (step.hasValue) {
            EXPECT_EQ(reading.number, step.number) << step.now.toUnixTime();
        }
    }
}

// The site's zone Europe/Madrid (the process's own zone is UTC): on the days
// summer time starts (2027-03-28, 02:00 CET to 03:00 CEST at 01:00 UTC) and
// ends (2027-10-31, 03:00 CEST to 02:00 CET at 01:00 UTC) each type holds the
// wall-clock span of its slots: a slot ending at a wall time the clocks skip
// ends when they jump, the repeated hour belongs in its second pass to the
// slot its wall time names, as in the first, and the times to and from a
// change count real seconds.
TEST_F(MadridDiscriminatorTest, TypesHoldOnTheAbsoluteClockThroughBothSummerTimeChanges) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver =
        loadDiscriminator(L"<discriminator><name>split</name><id>D2</id><type>SLOTS</type><hourTypes>"
                          L"<hour><name>Off</name><id>1</id><color>blue</color></hour>"
                          L"<hour><name>Peak</name><id>2</id><color>red</color></hour></hourTypes><dayTypes>"
                          L"<day><name>Change</name><id>C</id><color>green</color>"
                          L"<slot><id>1</id><from>00:00</from><to>02:30</to></slot>"
                          L"<slot><id>2</id><from>02:30</from><to>24:00</to></slot></day></dayTypes>"
                          L"<calendar><year><year>2027</year><month3><day28>C</day28></month3>"
                          L"<month10><day31>C</day31></month10></year></calendar></discriminator>");
    const struct {
        const char* when; // local
        XCDateTime utc;
        const wchar_t* variable;
        double number;
    } steps[] = {
        // 01:59:50 CET: Off ends at 02:30, which the clocks skip: at 03:00
        // CEST, 10 s on; the day ends at midnight CEST.
        {"03-28 01:59:50 CET", at(2027, 3, 28, 0, 59, 50), L"HOUR.Off.STATE", 1},
        {"03-28 01:59:50 CET", at(2027, 3, 28, 0, 59, 50), L"HOUR.Off.TDEACT", 10},
        {"03-28 01:59:50 CET", at(2027, 3, 28, 0, 59, 50), L"HOUR.Peak.TREACT", 10},
        {"03-28 01:59:50 CET", at(2027, 3, 28, 0, 59, 50), L"DAY.Change.TDEACT", 21 * 3600 + 10},
        {"03-28 03:00:10 CEST", at(2027, 3, 28, 1, 0, 10), L"HOUR.Off.STATE", 0},
        {"03-28 03:00:10 CEST", at(2027, 3, 28, 1, 0, 10), L"HOUR.Peak.STATE", 1},
        {"03-28 03:00:10 CEST", at(2027, 3, 28, 1, 0, 10), L"HOUR.Peak.TACT", 10},
        // 02:10 CEST: Off until the first 02:30.
        {"10-31 02:10:00 CEST", at(2027, 10, 31, 0, 10, 0), L"HOUR.Off.STATE", 1},
        {"10-31 02:10:00 CEST", at(2027, 10, 31, 0, 10, 0), L"HOUR.Off.TDEACT", 1200},
        // Peak's first pass of 02:30-03:00 ends when the clocks fall back.
        {"10-31 02:59:40 CEST", at(2027, 10, 31, 0, 59, 40), L"HOUR.Peak.STATE", 1},
        {"10-31 02:59:40 CEST", at(2027, 10, 31, 0, 59, 40), L"HOUR.Peak.TDEACT", 20},
        {"10-31 02:59:40 CEST", at(2027, 10, 31, 0, 59, 40), L"HOUR.Off.TREACT", 20},
        // 02:00-02:30 again: Off's, to the second 02:30; the day, worked out
        // from 02:10 CEST on, holds on.
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"HOUR.Off.STATE", 1},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"HOUR.Off.TACT", 10},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"HOUR.Off.TDEACT", 1790},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"HOUR.Peak.STATE", 0},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"HOUR.Peak.TREACT", 1790},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"DAY.Change.STATE", 1},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), L"DAY.Change.TACT", 3010},
        // The second 02:30 on: Peak to midnight CET.
        {"10-31 02:30:00 CET", at(2027, 10, 31, 1, 30, 0), L"HOUR.Peak.STATE", 1},
        {"10-31 02:30:00 CET", at(2027, 10, 31, 1, 30, 0), L"HOUR.Peak.TDEACT", 21 * 3600 + 1800},
    };
    for (const auto& step : steps) {
        setNow(step.utc);
        driver->tick();
        const DiscReading reading = readDisc(*driver, step.variable);
        EXPECT_TRUE(reading.hasValue) << step.when << " " << std::wstring(step.variable);
        EXPECT_EQ(reading.number, step.number) << step.when << " " << std::wstring(step.variable);
    }
    getCurrentTimeZone().clear();
}

// A slot across the change of summer time (Night 01:00-04:00 in
// Europe/Madrid, the process's own zone UTC) is one interval of real time:
// two hours on the spring day (00:00 to 02:00 UTC), four on the autumn day
// (23:00 to 03:00 UTC). Its time to the end counts through the change, and
// its active time goes on after it, never from 0 again at the change.
TEST_F(MadridDiscriminatorTest, ASlotAcrossTheChangeOfSummerTimeIsOneInterval) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver =
        loadDiscriminator(L"<discriminator><name>across</name><id>D3</id><type>SLOTS</type><hourTypes>"
                          L"<hour><name>Night</name><id>1</id><color>blue</color></hour></hourTypes>"
                          L"<dayTypes><day><name>Change</name><id>C</id><color>green</color>"
                          L"<slot><id>1</id><from>01:00</from><to>04:00</to></slot></day></dayTypes>"
                          L"<calendar><year><year>2027</year><month3><day28>C</day28></month3>"
                          L"<month10><day31>C</day31></month10></year></calendar></discriminator>");
    const struct {
        const char* when; // local
        XCDateTime utc;
        double active;
        double toEnd;
    } steps[] = {
        // Spring: found at 01:30 CET, 30 min before the jump to 03:00 CEST.
        {"03-28 01:30:00 CET", at(2027, 3, 28, 0, 30, 0), 0, 5400},
        {"03-28 03:00:10 CEST", at(2027, 3, 28, 1, 0, 10), 1810, 3590},
        {"03-28 03:59:50 CEST", at(2027, 3, 28, 1, 59, 50), 5390, 10},
        // Autumn: found at 02:30 CEST, in the first pass of the hour lived
        // twice, 30 min before the clocks fall back to 02:00 CET.
        {"10-31 02:30:00 CEST", at(2027, 10, 31, 0, 30, 0), 0, 9000},
        {"10-31 02:00:10 CET", at(2027, 10, 31, 1, 0, 10), 1810, 7190},
        {"10-31 03:59:50 CET", at(2027, 10, 31, 2, 59, 50), 8990, 10},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        setNow(step.utc);
        driver->tick();
        const DiscReading state = readDisc(*driver, L"HOUR.Night.STATE");
        const DiscReading active = readDisc(*driver, L"HOUR.Night.TACT");
        const DiscReading toEnd = readDisc(*driver, L"HOUR.Night.TDEACT");
        EXPECT_EQ(state.number, 1);
        ASSERT_TRUE(active.hasValue && toEnd.hasValue);
        EXPECT_EQ(active.number, step.active);
        EXPECT_EQ(toEnd.number, step.toEnd);
    }
    getCurrentTimeZone().clear();
}

// The search in Europe/Madrid over the slots P 00:00-02:05, O 02:05-02:58 and
// P 02:58-00:00 (written "to 00:00", meaning the midnight that ends the day)
// on both days of a change: each slot gives the instants whose wall time it
// names, both passes of the repeated hour, none of the skipped one.
TEST_F(MadridDiscriminatorTest, SlotsAreTheirWallClockSpanInBothPassesOfARepeatedHour) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(
        L"<discriminator><name>night</name><id>TF</id><type>SLOTS</type><hourTypes>"
        L"<hour><name>Peak</name><id>P</id><color>red</color></hour>"
        L"<hour><name>OffPeak</name><id>O</id><color>blue</color></hour></hourTypes><dayTypes>"
        L"<day><name>Change</name><id>C</id><color>green</color>"
        L"<slot><id>P</id><from>00:00</from><to>02:05</to></slot>"
        L"<slot><id>O</id><from>02:05</from><to>02:58</to></slot>"
        L"<slot><id>P</id><from>02:58</from><to>00:00</to></slot></day></dayTypes>"
        L"<calendar><year><year>2027</year><month3><day28>C</day28></month3>"
        L"<month10><day31>C</day31></month10></year></calendar></discriminator>");
    const struct {
        const char* when; // local
        const wchar_t* type;
        XCDateTime from;
        bool found;
        XCDateTime start;
        XCDateTime end;
    } cases[] = {
        // Summer time ends at 01:00 UTC: 02:00-03:00 is lived twice.
        {"10-31 02:00 CEST", L"Peak", at(2027, 10, 31, 0, 0, 0), true, at(2027, 10, 31, 0, 0, 0),
         at(2027, 10, 31, 0, 5, 0)},
        {"10-31 02:00 CEST", L"OffPeak", at(2027, 10, 31, 0, 0, 0), true, at(2027, 10, 31, 0, 5, 0),
         at(2027, 10, 31, 0, 58, 0)},
        {"10-31 02:58 CEST", L"Peak", at(2027, 10, 31, 0, 58, 0), true, at(2027, 10, 31, 0, 58, 0),
         at(2027, 10, 31, 1, 0, 0)},
        {"10-31 02:58 CEST", L"OffPeak", at(2027, 10, 31, 0, 58, 0), true, at(2027, 10, 31, 1, 5, 0),
         at(2027, 10, 31, 1, 58, 0)},
        {"10-31 02:00 CET", L"Peak", at(2027, 10, 31, 1, 0, 0), true, at(2027, 10, 31, 1, 0, 0),
         at(2027, 10, 31, 1, 5, 0)},
        {"10-31 02:30 CET", L"OffPeak", at(2027, 10, 31, 1, 30, 0), true, at(2027, 10, 31, 1, 30, 0),
         at(2027, 10, 31, 1, 58, 0)},
        // The slot "to 00:00" runs to the midnight that ends the day (CET).
        {"10-31 02:58 CET", L"Peak", at(2027, 10, 31, 1, 58, 0), true, at(2027, 10, 31, 1, 58, 0),
         at(2027, 10, 31, 23, 0, 0)},
        {"10-31 02:58 CET", L"OffPeak", at(2027, 10, 31, 1, 58, 0), false, XCDateTime(), XCDateTime()},
        // Summer time starts at 01:00 UTC: 02:00-03:00 is skipped, and
        // OffPeak's slot with it; Peak's first slot ends at the jump.
        {"03-28 01:30 CET", L"OffPeak", at(2027, 3, 28, 0, 30, 0), true, at(2027, 10, 31, 0, 5, 0),
         at(2027, 10, 31, 0, 58, 0)},
        {"03-28 01:30 CET", L"Peak", at(2027, 3, 28, 0, 30, 0), true, at(2027, 3, 28, 0, 30, 0),
         at(2027, 3, 28, 1, 0, 0)},
        {"03-28 03:00 CEST", L"Peak", at(2027, 3, 28, 1, 0, 0), true, at(2027, 3, 28, 1, 0, 0),
         at(2027, 3, 28, 22, 0, 0)},
    };
    for (const auto& c : cases) {
        XCDriverVirtualDiscriminator::STypeRecord record;
        record.name = XCWString(c.type);
        const bool found = driver->findNextHourInterval(c.from, record);
        EXPECT_EQ(found, c.found) << c.when << " " << std::wstring(c.type);
        if (found && c.found) {
            EXPECT_EQ(record.start.toUnixTime(), c.start.toUnixTime())
                << c.when << " " << std::wstring(c.type);
            EXPECT_EQ(record.end.toUnixTime(), c.end.toUnixTime()) << c.when << " " << std::wstring(c.type);
        }
        // The state at the instant, as the on-the-fly groups ask it.
        const XCWString item((std::wstring(L"HOUR.") + c.type).c_str());
        EXPECT_EQ(driver->pastState(item, c.from), c.found && c.start == c.from ? 1 : 0)
            << c.when << " " << std::wstring(c.type);
    }
    getCurrentTimeZone().clear();
}

TEST_F(DiscriminatorDriverTest, ActiveNamesFollowTheLastActiveType) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(kCalendarXml);
    setNow(at(2024, 3, 15, 13, 30, 0));
    driver->tick();
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_HOUR").text, L"Dup");
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_DAY").text, L"Work");
    setNow(at(2024, 3, 17, 13, 30, 0));
    driver->tick();
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_HOUR").text, L"");
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_DAY").text, L"");
}

TEST_F(DiscriminatorDriverTest, DefinitionsWithoutTheirSectionsAreRefused) {
    const struct {
        const wchar_t* xml;
        int accepted;
        int mode;
    } cases[] = {
        {L"<d><name>a</name><type>SLOTS</type><dayTypes/></d>", 0,
         XCDriverVirtualDiscriminator::MODE_CALENDAR},
        {L"<d><name>a</name><type>SLOTS</type><hourTypes/></d>", 0,
         XCDriverVirtualDiscriminator::MODE_CALENDAR},
        {L"<d><name>a</name><type>SLOTS</type><hourTypes/><dayTypes/></d>", 1,
         XCDriverVirtualDiscriminator::MODE_CALENDAR},
        {L"<d><name>a</name><type>CONDITIONS</type></d>", 0, XCDriverVirtualDiscriminator::MODE_CONDITIONS},
        {L"<d><name>a</name><type>CONDITIONS</type><conditions/></d>", 1,
         XCDriverVirtualDiscriminator::MODE_CONDITIONS},
    };
    for (const auto& c : cases) {
        int accepted = -1;
        std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(c.xml, &accepted);
        EXPECT_EQ(accepted, c.accepted) << std::wstring(c.xml).size();
        EXPECT_EQ(driver->getMode(), c.mode);
        EXPECT_TRUE(driver->getName() == XCWString(L"R$DISC_a"));
    }
    std::unique_ptr<XCDriverVirtualDiscriminator> empty =
        loadDiscriminator(L"<d><name>a</name><hourTypes/><dayTypes/></d>");
    // The standard variables and the two names only.
    EXPECT_EQ(empty->getVariableCount(), 6);
}

TEST_F(DiscriminatorDriverTest, ConditionValuesDecideTheState) {
    std::unique_ptr<XCDriverVirtualDiscriminator> driver =
        loadDiscriminator(L"<d><name>c</name><type>CONDITIONS</type><conditions>"
                          L"<condition><id>1</id><name>zero</name><exp>0</exp></condition>"
                          L"<condition><id>2</id><name>neg</name><exp>-1</exp></condition>"
                          L"<condition><id>3</id><name>tiny</name><exp>0.000001</exp></condition>"
                          L"<condition><id>4</id><name>one</name><exp>1</exp></condition>"
                          L"<condition><id>5</id><name>bad</name><exp>1+</exp></condition>"
                          L"</conditions></d>");
    setNow(at(2024, 3, 15, 9, 0, 0));
    driver->tick();
    setNow(at(2024, 3, 15, 9, 0, 5));
    driver->tick();
    const struct {
        const wchar_t* state;
        const wchar_t* tact;
        double expectState;
        double expectTact;
    } cases[] = {{L"COND.zero.STATE", L"COND.zero.TACT", 0, 0},
                 {L"COND.neg.STATE", L"COND.neg.TACT", 0, 0},
                 {L"COND.tiny.STATE", L"COND.tiny.TACT", 1, 5},
                 {L"COND.one.STATE", L"COND.one.TACT", 1, 5},
                 // A formula that does not compile has no state.
                 {L"COND.bad.STATE", L"COND.bad.TACT", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(readDisc(*driver, c.state).number, c.expectState) << std::wstring(c.state).size();
        EXPECT_EQ(readDisc(*driver, c.tact).number, c.expectTact) << std::wstring(c.tact).size();
    }
    EXPECT_FALSE(readDisc(*driver, L"COND.bad.TACT").hasValue);
    EXPECT_FALSE(readDisc(*driver, L"COND.bad.STATE").hasValue);
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_HOUR").text, L"one");
    EXPECT_EQ(readDisc(*driver, L"NAME_ACTIVED_DAY").text, L"");
}

// A condition whose formula cannot work is named once, with the file, the
// discriminator, the formula and why, however many ticks retry it, and has
// no state; once the device it reads appears, one line says it works.
TEST_F(DiscriminatorDriverTest, AConditionThatCannotWorkIsNamedOnceAndHasNoState) {
    XmlDocument document;
    ASSERT_TRUE(
        document.parse("<d><name>c</name><type>CONDITIONS</type><conditions>"
                       "<condition><id>1</id><name>bad</name><exp>[LATE.V1]&gt;&gt;1</exp></condition>"
                       "<condition><id>2</id><name>typo</name><exp>[LATE.V1]&gt;1</exp></condition>"
                       "<condition><id>3</id><name>ok</name><exp>1</exp></condition>"
                       "<condition><id>4</id><name>blank</name><exp></exp></condition>"
                       "</conditions></d>"));
    document.setPath(L"/cfg/7.c.xdct");
    XCDriverVirtualDiscriminator driver;
    ASSERT_EQ(1, driver.LoadCfg(document.getRoot()));
    startCapture();
    for (int second = 0; second < 3; ++second) {
        setNow(at(2024, 3, 15, 9, 0, second));
        driver.tick();
    }
    EXPECT_FALSE(readDisc(driver, L"COND.bad.STATE").hasValue);
    EXPECT_FALSE(readDisc(driver, L"COND.typo.STATE").hasValue);
    EXPECT_EQ(1, readDisc(driver, L"COND.ok.STATE").number);
    TestDriver late(L"LATE", L"L-1");
    late.registerName();
    late.findVariableByCode(kCodeV1)->setFlagBits(2, 4, 5, 6, -1);
    setValue(late, kCodeV1, 5.0);
    for (int second = 3; second < 6; ++second) {
        setNow(at(2024, 3, 15, 9, 0, second));
        driver.tick();
    }
    const std::string log = captured();
    EXPECT_EQ(1,
              countOf(log, "/cfg/7.c.xdct: discriminator 'R$DISC_c', condition 'bad': formula '[LATE.V1]>>1' "
                           "cannot work: its syntax breaks at character 11, at '>1'; the condition has no "
                           "state\n"))
        << log;
    EXPECT_EQ(1,
              countOf(log, "/cfg/7.c.xdct: discriminator 'R$DISC_c', condition 'typo': formula "
                           "'[LATE.V1]>1' cannot work: no device has the variable 'LATE.V1'; the condition "
                           "has no state\n"))
        << log;
    EXPECT_EQ(1, countOf(log, "/cfg/7.c.xdct: discriminator 'R$DISC_c', condition 'typo': formula "
                              "'[LATE.V1]>1' works now\n"))
        << log;
    EXPECT_EQ(1, countOf(log, "/cfg/7.c.xdct: discriminator 'R$DISC_c', condition 'blank': formula '' cannot "
                              "work: it is empty; the condition has no state\n"))
        << log;
    EXPECT_EQ(1, countOf(log, "condition 'bad'")) << log;
    EXPECT_EQ(1, countOf(log, "condition 'blank'")) << log;
    EXPECT_FALSE(readDisc(driver, L"COND.blank.STATE").hasValue);
    EXPECT_EQ(0, countOf(log, "condition 'ok'")) << log;
    EXPECT_FALSE(readDisc(driver, L"COND.bad.STATE").hasValue);
    EXPECT_EQ(1, readDisc(driver, L"COND.typo.STATE").number);
}

TEST_F(DiscriminatorDriverTest, RunningConditionsCountUpAndMayReadTheirOwnDriver) {
    XCClock::setWallSource(nullptr);
    std::unique_ptr<XCDriverVirtualDiscriminator> driver = loadDiscriminator(
        L"<d><name>self</name><type>CONDITIONS</type><conditions>"
        L"<condition><id>1</id><name>c1</name><exp>1</exp></condition>"
        L"<condition><id>2</id><name>c2</name><exp>[R$DISC_self.COND.c1.STATE]</exp></condition>"
        L"</conditions></d>");
    driver->registerName();
    EXPECT_TRUE(driver->matchesDeviceName(L"R$DISC_self"));
    EXPECT_FALSE(driver->matchesDeviceName(L"R$DISC_selfish"));
    ASSERT_EQ(driver->start(), 1);
    EXPECT_TRUE(driver->isStarted());
    EXPECT_TRUE(waitUntil([&] { return readDisc(*driver, L"COND.c1.TACT").number >= 2; }, 20000));
    EXPECT_EQ(readDisc(*driver, L"COND.c1.STATE").number, 1);
    EXPECT_TRUE(waitUntil([&] { return readDisc(*driver, L"COND.c2.STATE").number == 1; }, 20000));
    driver->stop();
    EXPECT_TRUE(driver->isStopped());
}
