// A device whose store period changes within a month: every record of the
// month, those stored before the change and those after, is answered at
// the start of the period it was stored for, by the building (its records
// and a table) and by the central that copies it. The month files are
// begun by the independent writer (tests/peers/virtual_file.py) at one
// period; the building then stores into them at another, from the pymodbus
// slave's readings: the meter at 900 s then 10 s (shorter), the gate at
// 10 s then 30 s (longer). What each row should be is worked out from the
// stored dates as the independent reader dumps them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/CompactDateSeconds.h"
#include "support/MidMonthClock.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// The device's storing set-up: its period, and VL1 stored under code 1.
void storeEvery(std::string& config, const std::string& name, int seconds) {
    const std::string device = "<name>" + name + "</name>";
    const size_t at = config.find(device);
    ASSERT_NE(at, std::string::npos) << name;
    const size_t stNum = config.find("</stNum>", at);
    ASSERT_NE(stNum, std::string::npos) << name;
    config.insert(stNum + 8, "<savePeriod>" + std::to_string(seconds) + "</savePeriod>");
    const std::string vl1End = "<functionCode>3</functionCode></variable>";
    const size_t variable = config.find(vl1End, stNum);
    ASSERT_NE(variable, std::string::npos) << name;
    config.insert(variable + vl1End.size() - 11, "<save>T</save><varCode>1</varCode>");
}

// The stored dates of a dump by the independent reader, in file order.
std::vector<long long> dumpedDates(const std::string& dump) {
    std::vector<long long> dates;
    const std::regex record("(?:^|\n)record [0-9]+ [0-9]+ ([0-9.e+]+)");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), record); it != std::sregex_iterator(); ++it)
        dates.push_back(static_cast<long long>(std::stod((*it)[1].str())));
    return dates;
}

// The row each stored record should have: the start of the period it was
// stored for (those up to `lastBefore` at `before` seconds, the later ones
// at `after`), never earlier than the end of the record before it.
std::vector<long long> expectedRows(const std::vector<long long>& dates, long long lastBefore, int before,
                                    int after) {
    std::vector<long long> rows;
    for (size_t i = 0; i < dates.size(); ++i) {
        long long row = dates[i] - (dates[i] <= lastBefore ? before : after);
        if (i > 0)
            row = std::max(row, dates[i - 1]);
        rows.push_back(row);
    }
    return rows;
}

// The dates of an answer's rows: a records answer's "dateTime" of each
// record, a table's row "id".
std::vector<long long> answeredRows(const std::string& body, bool table) {
    std::vector<long long> rows;
    const std::regex date(table ? "<row><id>([0-9]{14})" : "<dateTime>([0-9]{14})");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), date); it != std::sregex_iterator(); ++it)
        rows.push_back(compactDateSeconds((*it)[1].str()));
    return rows;
}

std::string datesText(const std::vector<long long>& dates) {
    std::string text;
    for (long long d : dates)
        text += compactDateOf(d) + " ";
    return text;
}

struct PeriodChange {
    const char* name;
    int before;
    int after;
    // Records the building stores after the change.
    size_t stored;
};

} // namespace

TEST(DaemonRecordPeriodChange, EveryRecordOfTheMonthIsAnsweredAtItsOwnPeriodsDateHereAndOnTheCentral) {
    CentralChain chain;
    chain.building.runOnClock(kMidMonthClock);
    chain.central.runOnClock(kMidMonthClock);
    const PeriodChange changes[] = {{"Meter", 900, 10, 4}, {"Gate", 10, 30, 3}};
    std::vector<long long> lastSeeded;
    chain.changeBuilding = [&](const DaemonFixture& b) {
        std::string config = b.root().read("mnt/f1/Cfg/default.xcfg");
        for (const PeriodChange& change : changes)
            storeEvery(config, change.name, change.after);
        b.root().write("mnt/f1/Cfg/default.xcfg", config);
        // Four records of the earlier period, the last one at or before
        // the building's start.
        for (const PeriodChange& change : changes) {
            XCDateTime last = b.clockNow();
            last.truncateToPeriod(XCTimeSpan(0, 0, 0, change.before, 0, 0));
            std::vector<XCDateTime> times;
            for (int k = 3; k >= 0; --k)
                times.push_back(last - XCTimeSpan(0, 0, 0, k * change.before, 0, 0));
            centralRecordsStore(b, times, change.before, change.name);
            lastSeeded.push_back(static_cast<long long>(last.toUnixTime()));
        }
    };
    // The building stores records of the new periods before the central
    // starts, so that its first copy holds records of both periods.
    chain.beforeCentral = [&](const DaemonFixture& b) {
        for (const PeriodChange& change : changes)
            if (!waitForStoredRecords(b.root().path(), change.name, 4 + change.stored, 300000)) {
                ADD_FAILURE() << change.name << " stored too few records: " << b.stderrText();
                return false;
            }
        return true;
    };
    ASSERT_TRUE(chain.start());

    for (size_t c = 0; c < 2; ++c) {
        const PeriodChange& change = changes[c];
        SCOPED_TRACE(std::string(change.name) + " stored every " + std::to_string(change.before) +
                     " s, then " + std::to_string(change.after) + " s");
        const std::vector<long long> dates =
            dumpedDates(storedRecordsDump(chain.building.root().path(), change.name));
        ASSERT_GE(dates.size(), 4 + change.stored);
        const std::vector<long long> expected =
            expectedRows(dates, lastSeeded[c], change.before, change.after);
        std::printf("%s stored %s\n  rows due %s\n", change.name, datesText(dates).c_str(),
                    datesText(expected).c_str());
        // Up to the last row the dump holds: a record stored later is
        // dated after it.
        const std::string span =
            "&begin=" + compactDateOf(expected.front() - 3600) + "&end=" + compactDateOf(expected.back() + 1);
        struct Asked {
            const char* what;
            const DaemonFixture* server;
            std::string request;
            bool table;
        };
        const std::string here = std::string(change.name) + ".VL1";
        const std::string there = std::string("SiteA.") + change.name + ".VL1";
        const Asked asked[] = {
            {"building records", &chain.building, "user/records.xml?period=FILE&var=" + here + span, false},
            {"building table", &chain.building, "logger/table.xml?info=VALUES&period=FILE&var=" + here + span,
             true},
            {"central records", &chain.central, "user/records.xml?period=FILE&var=" + there + span, false},
            {"central table", &chain.central, "logger/table.xml?info=VALUES&period=FILE&var=" + there + span,
             true},
        };
        for (const Asked& a : asked) {
            SCOPED_TRACE(std::string(a.what) + ": " + a.request);
            CentralAnswer answer;
            std::vector<long long> rows;
            // The central holds what its first copy found, the records of
            // both periods stored before it started, and the later ones as
            // its copy comes to them: each of its rows is the building's.
            const bool central = a.server == &chain.central;
            const size_t due = central ? 4 + change.stored : expected.size();
            waitUntil(
                [&] {
                    answer = centralRequest(*a.server, "demo:demo", "GET", a.request);
                    rows = answeredRows(answer.body, a.table);
                    return answer.status == 200 && rows.size() >= due;
                },
                central ? 180000 : 1);
            ASSERT_EQ(200, answer.status) << answer.body;
            ASSERT_GE(rows.size(), due) << answer.body.substr(0, 3000);
            const std::vector<long long> shown(expected.begin(),
                                               expected.begin() +
                                                   static_cast<long>(std::min(rows.size(), expected.size())));
            EXPECT_EQ(datesText(central ? shown : expected), datesText(rows)) << answer.body.substr(0, 3000);
        }
        // The store said once what it did with the month file.
        const std::string said = std::string("Records of '") + change.name + "' from ";
        EXPECT_EQ(1u, centralCount(chain.building.stderrText(), said)) << chain.building.stderrText();
    }
}
