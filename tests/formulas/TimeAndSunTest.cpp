#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FormulaTestSupport.h"
#include "formulas/SunEvent.h"
#include "foundation/time/XCTimeZone.h"
#include "platform/XCClock.h"
#include "support/RunProgram.h"
#include "support/ZoneFixture.h"

namespace {

std::atomic<int64_t> formulaFakeNowUs{0};

int64_t formulaFakeWallClock() {
    return formulaFakeNowUs.load();
}

int64_t unixSecondsOf(int year, int month, int day, int hour, int minute, int second) {
    XCDateTime t(year, month, day, hour, minute, second, 0, 0);
    return static_cast<int64_t>(t.toUnixSeconds());
}

// A wall clock of the test's choosing, an engine time zone ten hours ahead
// of UTC and a C library told the zone is UTC, so that a keyword that used
// the C library's local time instead of the engine's would show.
class FormulaClock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zones.compileSource("Zone Test/Plus10 10:00 - P10\n"));
        ZoneFixture::setTz("UTC0");
        getCurrentTimeZone().load(XCWString(L"Test/Plus10"));
        ASSERT_TRUE(getCurrentTimeZone().isLoaded());
        XCClock::setWallSource(&formulaFakeWallClock);
    }
    void TearDown() override {
        XCClock::setWallSource(nullptr);
        getCurrentTimeZone().clear();
    }
    void setNow(int year, int month, int day, int hour, int minute, int second) {
        formulaFakeNowUs = unixSecondsOf(year, month, day, hour, minute, second) * 1000000;
    }
    static double evaluateNumber(const wchar_t* text, int* code = nullptr) {
        const FormulaOutcome out = evaluateFormula(text);
        if (code)
            *code = out.code;
        return out.hasValue ? out.number : -999;
    }

    ZoneFixture zones;
};

} // namespace

// The time keywords read the engine's local time; "dayofweek" too, with 0
// for Sunday.
TEST_F(FormulaClock, PresentTimeInTheEngineZone) {
    // Saturday 2024-07-06 20:30:15 UTC is Sunday 06:30:15 ten hours ahead.
    setNow(2024, 7, 6, 20, 30, 15);
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {{L"second", 15}, {L"minute", 30}, {L"hour", 6},      {L"day", 7},
                 {L"month", 7},   {L"year", 2024}, {L"dayofweek", 0}, {L"dayofweek()+hour*0", 0}};
    for (const auto& c : cases) {
        int code = -1;
        EXPECT_EQ(c.value, evaluateNumber(c.text, &code)) << std::wstring(c.text).size();
        EXPECT_EQ(0, code);
    }
    setNow(2024, 7, 8, 12, 0, 0); // Monday 22:00 local
    EXPECT_EQ(1, evaluateNumber(L"dayofweek"));
    setNow(2024, 7, 6, 13, 59, 59); // Saturday 23:59:59 local
    EXPECT_EQ(6, evaluateNumber(L"dayofweek"));
}

// The period keywords read the period in local time.
TEST_F(FormulaClock, PeriodKeywords) {
    const XCDateTime begin(2024, 3, 1, 14, 0, 0, 0, 0); // local 2024-03-02 00:00:00
    const XCDateTime end(2024, 3, 3, 15, 30, 45, 0, 0); // local 2024-03-04 01:30:45
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {{L"secondsinperiod", 2 * 86400 + 5445},
                 {L"minutesinperiod", (2 * 86400 + 5445) / 60},
                 {L"hoursinperiod", 49},
                 {L"daysinperiod", 2},
                 {L"beginyear", 2024},
                 {L"beginmonth", 3},
                 {L"beginday", 2},
                 {L"beginhour", 0},
                 {L"endday", 4},
                 {L"endhour", 1},
                 {L"endminute", 30},
                 {L"endsecond", 45}};
    for (const auto& c : cases) {
        const FormulaOutcome out =
            evaluateFormula(c.text, [&](XCEvaluator& e) { e.getPolaca().setPeriod(begin, end); });
        EXPECT_EQ(0, out.code);
        EXPECT_EQ(c.value, out.number) << std::wstring(c.text).size();
    }
    // Only the begin: the lengths and the end keywords have no value.
    const FormulaOutcome half = evaluateFormula(
        L"beginday+endday", [&](XCEvaluator& e) { e.getPolaca().setPeriod(begin, XCDateTime()); });
    EXPECT_EQ(62, half.code);
    EXPECT_EQ(3, half.number);
}

// Several threads evaluate "rand" and "dayofweek" with evaluators of their
// own while the others do the same.
TEST_F(FormulaClock, RandAndDayOfWeekFromSeveralThreads) {
    setNow(2024, 7, 6, 20, 30, 15);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong]() {
            XCEvaluator evaluator{XCWString(L"if(dayofweek==0,rand,-1)")};
            if (evaluator.compile() != 0) {
                ++wrong;
                return;
            }
            for (int i = 0; i < 2000; ++i) {
                double value = 0;
                int kind = 0;
                if (evaluator.getPolaca().evaluateDouble(value, kind) != 0 || value < 0 || value > 1)
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, wrong.load());
}

namespace {

struct SunPlace {
    const char* what;
    int year, month, day;
    double longitude, latitude;
};

// The independent script's UTC seconds of the day, or -1 (never rises) and
// -2 (never sets).
struct SunPeerResult {
    int rise = 0;
    int set = 0;
};

int sunPeerField(const std::string& word) {
    if (word == "never-rises")
        return -1;
    if (word == "never-sets")
        return -2;
    return std::stoi(word);
}

// Local hours of the day of a UTC time of day on the date.
double localHoursOf(const SunPlace& p, int utcSeconds) {
    const XCDateTime utc(p.year, p.month, p.day, utcSeconds / 3600, utcSeconds / 60 % 60, utcSeconds % 60, 0,
                         0);
    const XCDateTime local = XCDateTime::utcToLocal(utc);
    return local.getHour() + local.getMinute() / 60.0 + local.getSecond() / 3600.0;
}

double hoursApart(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 24.0 - d);
}

} // namespace

// Sunrise, sunset and sunshine for fixed dates and places agree within a
// minute with an independent script of the almanac's steps; days without a
// sunrise or sunset give 62, and sunshine 0 or 24.
TEST_F(FormulaClock, SunAgainstIndependentScript) {
    const SunPlace places[] = {
        {"Madrid, midsummer", 2024, 6, 21, -3.70, 40.42},
        {"Madrid, midwinter", 2024, 12, 21, -3.70, 40.42},
        {"Sydney", 2024, 3, 10, 151.21, -33.87},
        {"New York", 2024, 10, 5, -74.00, 40.71},
        {"Quito", 2025, 1, 15, -78.47, -0.18},
        {"Reykjavik, spring", 2024, 4, 1, -21.94, 64.15},
        {"Tromso, polar day", 2024, 6, 21, 18.96, 69.65},
        {"Tromso, polar night", 2024, 12, 21, 18.96, 69.65},
        {"Antarctic, polar night", 2024, 6, 21, 0.0, -80.0},
    };
    // One run of the script for every place.
    std::vector<std::string> argv{"/usr/bin/python3", TELVARO_PEERS_DIR "/sun_times.py"};
    for (const SunPlace& p : places) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.year, p.month, p.day);
        argv.insert(argv.end(), {date, std::to_string(p.longitude), std::to_string(p.latitude)});
    }
    const ProgramResult peer = runProgram(argv);
    ASSERT_TRUE(peer.started && !peer.timedOut && peer.exitCode == 0) << peer.output;
    std::istringstream lines(peer.output);
    for (const SunPlace& p : places) {
        SCOPED_TRACE(p.what);
        std::string riseWord, setWord;
        ASSERT_TRUE(static_cast<bool>(lines >> riseWord >> setWord)) << peer.output;
        SunPeerResult expected{sunPeerField(riseWord), sunPeerField(setWord)};

        setNow(p.year, p.month, p.day, 12, 0, 0);
        const std::wstring place = std::to_wstring(p.longitude) + L"," + std::to_wstring(p.latitude);
        const FormulaOutcome rise = evaluateFormula(L"sunrise(" + place + L")");
        const FormulaOutcome set = evaluateFormula(L"sunset(" + place + L")");
        const FormulaOutcome shine = evaluateFormula(L"sunshinehours(" + place + L")");
        const FormulaOutcome riseParts =
            evaluateFormula(L"sunrisehours(" + place + L")*3600+sunriseminutes(" + place +
                            L")*60+sunriseseconds(" + place + L")");
        ASSERT_EQ(0, shine.code);
        if (expected.rise >= 0 && expected.set >= 0) {
            ASSERT_EQ(0, rise.code);
            ASSERT_EQ(0, set.code);
            const double riseLocal = localHoursOf(p, expected.rise);
            const double setLocal = localHoursOf(p, expected.set);
            EXPECT_LE(hoursApart(rise.number, riseLocal), 1.0 / 60);
            EXPECT_LE(hoursApart(set.number, setLocal), 1.0 / 60);
            EXPECT_LE(hoursApart(riseParts.number / 3600.0, riseLocal), 1.0 / 60);
            EXPECT_NEAR(setLocal - riseLocal, shine.number, 2.0 / 60);
        } else {
            EXPECT_EQ(62, rise.code);
            EXPECT_EQ(62, set.code);
            EXPECT_FALSE(rise.hasValue);
            const bool polarDay = expected.rise == -2 || expected.set == -2;
            EXPECT_EQ(polarDay ? 24.0 : 0.0, shine.number);
            const FormulaOutcome minutes = evaluateFormula(L"sunshineminutes(" + place + L")");
            const FormulaOutcome seconds = evaluateFormula(L"sunshineseconds(" + place + L")");
            EXPECT_EQ(polarDay ? 1440.0 : 0.0, minutes.number);
            EXPECT_EQ(polarDay ? 86400.0 : 0.0, seconds.number);
        }
    }
}

// The arguments' problems and kinds; arguments without a usable place give
// no time of day.
TEST_F(FormulaClock, SunArguments) {
    setNow(2024, 6, 21, 12, 0, 0);
    const struct {
        const wchar_t* text;
        int code;
    } cases[] = {{L"sunrise(\"x\",1)", 82},       {L"sunset(1,\"x\")", 84},
                 {L"sunshinehours(1,(1<2))", 86}, {L"sunrise(exp(1000)-exp(1000),40)", 62},
                 {L"sunset(1e300,40)", 62},       {L"sunrise(0,90)", 62}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, evaluateFormula(c.text).code) << std::wstring(c.text).size();
    // Invalid arguments make an invalid result.
    EXPECT_EQ(10, evaluateFormula(L"sunshinehours(0,40/0)").code);
}

// The time of day always lies in [0, 24), whatever the place.
TEST(FormulaSun, TimeOfDayStaysInTheDay) {
    for (int day = 1; day <= 366; day += 5) {
        for (double longitude = -180; longitude <= 180; longitude += 7.5) {
            for (double latitude : {-60.0, -20.0, 0.0, 35.0, 59.9}) {
                for (bool rising : {true, false}) {
                    double hours = -1;
                    const int status = computeSunEventUtcHours(day, longitude, latitude, rising, hours);
                    if (status == SunEventFound) {
                        EXPECT_GE(hours, 0.0);
                        EXPECT_LT(hours, 24.0);
                    }
                }
            }
        }
    }
}
