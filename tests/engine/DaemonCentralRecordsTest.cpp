// The central server of the chain example shows a building's records as
// the building shows them: a mirrored variable's table keeps the decimals
// the building gives it (its display set-up's, which may differ from the
// value's own). The building's records are written beforehand by the
// independent writer; the central copies them.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/MidMonthClock.h"
#include "support/WaitUntil.h"

namespace {

// The shown values of a table, each with its decimals ("230.654000/3"), in
// the order the answer gives them, from its XML or JSON form.
std::vector<std::string> centralShownValues(const std::string& body, bool json) {
    const std::regex shown(json ? "\"textValue\": \\{\"decimals\": \"(-?[0-9]+)\",(?:\"rightPadding\": "
                                  "\"-?[0-9]+\",)?\"value\": \"([-0-9.]+)\""
                                : "<textValue><value>([-0-9.]+)</value><decimals>(-?[0-9]+)</decimals>");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), shown); it != std::sregex_iterator(); ++it)
        out.push_back(json ? (*it)[2].str() + "/" + (*it)[1].str() : (*it)[1].str() + "/" + (*it)[2].str());
    return out;
}

// The chain's daemons on the mid-month clock, and the times of the records
// its building is to hold: one every 15 minutes over the span that ends
// two hours before the building's hour.
std::vector<XCDateTime> centralQuarterHours(CentralChain& chain, const XCTimeSpan& span) {
    chain.building.runOnClock(kMidMonthClock);
    chain.central.runOnClock(kMidMonthClock);
    XCDateTime last = chain.building.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 1, 0, 0, 0, 0));
    last -= XCTimeSpan(0, 2, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = last - span; !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    return times;
}

} // namespace

TEST(DaemonCentralRecords, AMirroredVariablesTableKeepsTheDecimalsItsBuildingShows) {
    CentralChain chain;
    const std::vector<XCDateTime> times = centralQuarterHours(chain, XCTimeSpan(0, 3, 0, 0, 0, 0));
    const XCDateTime first = times.front();
    const XCDateTime last = times.back();
    chain.changeBuilding = [&](const DaemonFixture& b) {
        centralRecordsChangeBuilding(b);
        centralRecordsStore(b, times);
    };
    ASSERT_TRUE(chain.start());
    // A row is dated by the start of its period: the first record's row
    // begins a period before it.
    const std::string span = "&begin=" + formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 15, 0, 0, 0));
    for (const bool json : {false, true}) {
        const std::string form = json ? "logger/table.json?" : "logger/table.xml?";
        for (const std::string variable : {"VL1", "SP"}) {
            SCOPED_TRACE(form + variable);
            const CentralAnswer there =
                centralRequest(chain.building, "demo:demo", "GET", form + "var=Meter." + variable + span);
            ASSERT_EQ(there.status, 200) << there.body;
            const std::vector<std::string> expected = centralShownValues(there.body, json);
            ASSERT_GE(expected.size(), times.size()) << there.body;
            std::printf("%s%s on the building: %s ...\n", form.c_str(), variable.c_str(),
                        expected[0].c_str());
            CentralAnswer here;
            std::vector<std::string> shown;
            EXPECT_TRUE(waitUntil(
                [&] {
                    here = centralRequest(chain.central, "demo:demo", "GET",
                                          form + "var=SiteA.Meter." + variable + span);
                    shown = centralShownValues(here.body, json);
                    return here.status == 200 && shown.size() >= expected.size();
                },
                DaemonFixture::kChainMs))
                << here.status << " " << here.body;
            EXPECT_EQ(shown, expected) << here.body;
        }
    }
    // A central over this one is given the same decimals.
    const CentralAnswer info =
        centralRequest(chain.central, "demo:demo", "GET", "user/varInfo.xml?mode=raw&var=SiteA.Meter.SP");
    EXPECT_NE(info.body.find("<decimals>2</decimals><displayDecimals>0</displayDecimals>"), std::string::npos)
        << info.body;
    EXPECT_EQ(chain.central.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// A central restarted without its copy of the building's meter while the
// building hangs: a table of the meter's records is never answered as a
// period without records while the copy has not reached its end (from the
// central's first answer, while the building hangs, and while the copy
// runs); a period the copy went past that holds no record is one.
TEST(DaemonCentralRecords, ATableOfASpanTheCopyHasNotReachedSaysSo) {
    CentralChain chain;
    const std::vector<XCDateTime> times = centralQuarterHours(chain, XCTimeSpan(2, 0, 0, 0, 0, 0));
    const XCDateTime first = times.front();
    const XCDateTime last = times.back();
    chain.changeBuilding = [&](const DaemonFixture& b) {
        centralRecordsChangeBuilding(b);
        centralRecordsStore(b, times);
    };
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    const std::string table = "logger/table.xml?var=SiteA.Meter.VL1&begin=" +
                              formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                              "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 15, 0, 0, 0));
    // A day without records, ten days before the first.
    const XCDateTime before = first - XCTimeSpan(10, 0, 0, 0, 0, 0);
    const std::string empty =
        "logger/table.xml?var=SiteA.Meter.VL1&begin=" + formatDateTimeCompactStd(before) +
        "&end=" + formatDateTimeCompactStd(before + XCTimeSpan(1, 0, 0, 0, 0, 0));
    const CentralAnswer there = centralRequest(
        chain.building, "demo:demo", "GET", "logger/table.xml?var=Meter.VL1" + table.substr(table.find('&')));
    ASSERT_EQ(there.status, 200) << there.body;
    const size_t expected = centralShownValues(there.body, false).size();
    ASSERT_GT(expected, 0u) << there.body;
    // The graph of the same span, its points as in the file.
    const std::string graph =
        "logger/graph.xml?info=VALUES&period=FILE&var=SiteA.Meter.VL1" + table.substr(table.find('&'));
    const auto points = [](const std::string& body) {
        size_t n = 0;
        for (size_t at = body.find("<value><x>"); at != std::string::npos;
             at = body.find("<value><x>", at + 1))
            ++n;
        return n;
    };
    const CentralAnswer drawn = centralRequest(chain.building, "demo:demo", "GET",
                                               "logger/graph.xml?info=VALUES&period=FILE&var=Meter.VL1" +
                                                   table.substr(table.find('&')));
    ASSERT_EQ(drawn.status, 200) << drawn.body;
    const size_t expectedPoints = points(drawn.body);
    ASSERT_GT(expectedPoints, 0u) << drawn.body;
    ASSERT_TRUE(waitUntil(
        [&] {
            return centralShownValues(centralRequest(a, "demo:demo", "GET", table).body, false).size() >=
                   expected;
        },
        120000))
        << a.stderrText();

    // Restarted without its copy of the meter while the building hangs.
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a.root().at("mnt/f1/Data")))
        if (entry.path().filename().string().rfind("SiteA.Meter ", 0) == 0)
            std::filesystem::remove(entry.path());
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::string faults;
    int samples = 0;
    size_t shown = 0;
    // Each answer that holds fewer records than the building's says that
    // its period is not copied yet.
    const auto sample = [&] {
        const CentralAnswer here = centralRequest(a, "demo:demo", "GET", table);
        ++samples;
        shown = centralShownValues(here.body, false).size();
        if (here.status != 200 ||
            (shown < expected && here.body.find("<notCopied>T</notCopied>") == std::string::npos))
            faults += std::to_string(here.status) + " " + std::to_string(shown) + " of " +
                      std::to_string(expected) + ": " + here.body.substr(0, 300) + "\n";
        // So does the graph of the span, whose points are fewer.
        const CentralAnswer drawnHere = centralRequest(a, "demo:demo", "GET", graph);
        const size_t drawnPoints = points(drawnHere.body);
        if (drawnHere.status != 200 || (drawnPoints < expectedPoints &&
                                        drawnHere.body.find("<notCopied>T</notCopied>") == std::string::npos))
            faults += "graph: " + std::to_string(drawnHere.status) + " " + std::to_string(drawnPoints) +
                      " of " + std::to_string(expectedPoints) + ": " + drawnHere.body.substr(0, 300) + "\n";
    };
    // Through the hang until the central tells the building out of reach.
    EXPECT_TRUE(waitUntil(
        [&] {
            sample();
            return centralRequest(a, "demo:demo", "GET", "user/values.xml?var=SiteA.STATUS")
                       .body.find("<value>34.000000</value>") != std::string::npos;
        },
        90000));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    EXPECT_TRUE(waitUntil(
        [&] {
            sample();
            return shown >= expected;
        },
        120000))
        << shown << " of " << expected << a.stderrText();
    std::printf("%d samples of the table while its copy ran\n", samples);
    EXPECT_GT(samples, 1);
    EXPECT_EQ(faults, "");
    // Caught up: a period the copy went past without a record is one
    // without records.
    CentralAnswer none;
    EXPECT_TRUE(waitUntil(
        [&] {
            none = centralRequest(a, "demo:demo", "GET", empty);
            return none.status == 200 && none.body.find("<notCopied>") == std::string::npos;
        },
        DaemonFixture::kChainMs))
        << none.body.substr(0, 400);
    EXPECT_EQ(centralShownValues(none.body, false).size(), 0u);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// The meter's state on the central says its copy is not complete
// (historyCopy) from the copy's first records to its end: through a hang of
// the building in mid-copy, until and after the central tells the building
// out of reach, and once the building answers again until the copy has
// caught up; then no more. (A running download, 129, is said only while one
// runs; the status stays the building's.)
TEST(DaemonCentralRecords, AnIncompleteCopyIsSaidThroughAHangOfTheBuilding) {
    CentralChain chain;
    centralLongHistory(chain);
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    const auto state = [&] {
        return centralRequest(a, "demo:demo", "GET", "devices/deviceState.xml?id=SiteA.DemoMeter");
    };
    const auto incomplete = [](const CentralAnswer& answer) {
        return answer.body.find("<historyCopy>T</historyCopy>") != std::string::npos;
    };
    CentralAnswer seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = state();
            return incomplete(seen);
        },
        120000))
        << seen.body.substr(0, 400) << a.stderrText();
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    std::string faults;
    int samples = 0;
    const auto sample = [&] {
        const CentralAnswer here = state();
        ++samples;
        if (here.status != 200 || !incomplete(here))
            faults += std::to_string(here.status) + ": " + here.body.substr(0, 300) + "\n";
    };
    // Through the hang until the central tells the building out of reach,
    // and a few answers after.
    int afterOutOfReach = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            sample();
            if (centralRequest(a, "demo:demo", "GET", "user/values.xml?var=SiteA.STATUS")
                    .body.find("<value>34.000000</value>") != std::string::npos)
                ++afterOutOfReach;
            return afterOutOfReach >= 3;
        },
        90000));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    std::printf("%d samples of the meter's state through the hang\n", samples);
    EXPECT_EQ(faults, "");
    // Caught up: the state no longer says so.
    EXPECT_TRUE(waitUntil(
        [&] {
            seen = state();
            return seen.status == 200 && !incomplete(seen);
        },
        180000))
        << seen.body.substr(0, 400);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// A central whose copy pauses after each downloaded record
// (inactivityDownloadTime): the pauses spare the building, and hold no
// request of the central meanwhile. Paused with the driver's lock held, a
// request of the mirrored device's information (or its state, its values)
// waited for the whole answer's pauses: 22 s for a device's state on the
// demo with pauses of 300 ms.
TEST(DaemonCentralRecords, TheCopysPausesHoldNoRequestOfTheBuildingsDevices) {
    CentralChain chain;
    const std::vector<XCDateTime> times = centralQuarterHours(chain, XCTimeSpan(2, 0, 0, 0, 0, 0));
    const XCDateTime first = times.front();
    const XCDateTime last = times.back();
    const int pauseMs = 100;
    chain.changeBuilding = [&](const DaemonFixture& b) {
        centralRecordsChangeBuilding(b);
        centralRecordsStore(b, times);
    };
    chain.changeCentral = [&](const DaemonFixture& a) {
        std::string config = a.root().read("mnt/f1/Cfg/default.xcfg");
        centralReplace(config, "<inactivityDownloadTime>0</inactivityDownloadTime>",
                       "<inactivityDownloadTime>" + std::to_string(pauseMs) + "</inactivityDownloadTime>");
        a.root().write("mnt/f1/Cfg/default.xcfg", config);
    };
    ASSERT_TRUE(chain.start());
    const auto started = std::chrono::steady_clock::now();
    const std::string records = "user/records.xml?var=SiteA.Meter.VL1&period=FILE&begin=" +
                                formatDateTimeCompactStd(first - XCTimeSpan(0, 1, 0, 0, 0, 0)) +
                                "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 1, 0, 0, 0, 0));
    using Ms = std::chrono::milliseconds;
    long long slowest = 0;
    size_t asked = 0, copied = 0;
    std::string slowestBody;
    // The device's information is asked again and again while the copy
    // runs, until the central holds every record.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto before = std::chrono::steady_clock::now();
            const CentralAnswer info = centralRequest(chain.central, "demo:demo", "GET",
                                                      "devices/deviceInfo.xml?id=SiteA.DemoMeter");
            const long long took =
                std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - before).count();
            ++asked;
            if (took > slowest) {
                slowest = took;
                slowestBody = std::to_string(info.status) + " " + info.body.substr(0, 200);
            }
            copied = centralCount(centralRequest(chain.central, "demo:demo", "GET", records).body,
                                  "<id>SiteA.Meter.VL1</id>");
            return copied >= times.size();
        },
        DaemonFixture::kChainMs))
        << copied << " of " << times.size() << " records copied";
    const long long copyMs =
        std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "%zu records copied in %lld ms; the slowest of %zu requests of the device's information: %lld ms\n",
        times.size(), copyMs, asked, slowest);
    // Each answer is the central's own: no pause of the copy is waited for
    // (one batch of the copy holds tens of records, seconds of pauses).
    EXPECT_LT(slowest, 2000) << slowestBody;
    EXPECT_EQ(chain.central.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}
