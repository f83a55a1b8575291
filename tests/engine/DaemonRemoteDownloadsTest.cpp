// Two daemons: B holds two hours of records of its device DEV1, written by
// the independent writer; A has a "TELVARO" driver ENG1 on B that
// downloads them into its own month file and answers their history. A is
// asked with curl --digest; the files are read back by the independent
// reader.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpRelay.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

const char kDownloadsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";

// B: DEV1 on a Modbus/TCP line nothing answers on; its variable V is
// stored under code 1 every 900 s (or every period s). DEV2, beside it,
// holds no records.
void remoteDownloadsWriteB(const DaemonFixture& b, int period = 900) {
    daemonWriteEngineWithUser(b);
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kDownloadsHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>DEV1</name><stNum>1</stNum><savePeriod>" +
                       std::to_string(period) +
                       "</savePeriod>"
                       "<variables><variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress><functionCode>3</functionCode><save>T</save>"
                       "<varCode>1</varCode></variable></variables></childDevice>"
                       "<childDevice><id>D2</id><driver>GMODBUS</driver><name>DEV2</name><stNum>2</stNum>"
                       "<savePeriod>900</savePeriod><variables><variable><id>V</id><type>NUMERIC</type>"
                       "<registers>1</registers><initAddress>20</initAddress><functionCode>3</functionCode>"
                       "<save>T</save><varCode>1</varCode></variable></variables></childDevice>"
                       "</childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// A: the driver ENG1 on B's port, downloading DEV1.V (and with both,
// DEV2.V after it; with event, the records of B's event of that name
// after them) from daysBack days back; settings are more of ENG1's
// settings.
void remoteDownloadsWriteA(const DaemonFixture& a, int bPort, int daysBack = 1, bool both = false,
                           const std::string& event = std::string(),
                           const std::string& settings = std::string()) {
    daemonWriteEngineWithUser(a);
    a.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kDownloadsHead) +
            "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
            "<address>127.0.0.1</address><socket>" +
            std::to_string(bPort) +
            "</socket><user>admin</user><password>secret</password>"
            "<daysBackToDownload>" +
            std::to_string(daysBack) + "</daysBackToDownload>" + settings +
            "<variables>"
            "<variable><id>DEV1.V</id><sampleMode>AVERAGE</sampleMode><save>T</save>"
            "<varCode>5</varCode><hasGSTD>T</hasGSTD></variable>" +
            std::string(both ? "<variable><id>DEV2.V</id><sampleMode>AVERAGE</sampleMode><save>T</save>"
                               "<varCode>6</varCode><hasGSTD>T</hasGSTD></variable>"
                             : "") +
            (event.empty() ? std::string()
                           : "<variable><id>R$EVE_" + event +
                                 ".ST</id><sampleMode>LAST</sampleMode><save>T</save><varCode>7</varCode>"
                                 "<hasGSTD>T</hasGSTD></variable>") +
            "</variables></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string remoteDownloadsMonthFile(const XCDateTime& t, const std::string& name) {
    char text[96];
    std::snprintf(text, sizeof text, "mnt/f1/Data/%04d/%02d/%s %02d-%04d.std", t.getYear(), t.getMonth(),
                  name.c_str(), t.getMonth(), t.getYear());
    return text;
}

// The (dateTime, value) pairs of a records answer.
std::vector<std::string> remoteDownloadsRecords(const std::string& body) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = body.find("<record>", at)) != std::string::npos) {
        const size_t end = body.find("</record>", at);
        const std::string record = body.substr(at, end - at);
        const size_t date = record.find("<dateTime>");
        const size_t value = record.find("<value>");
        if (date != std::string::npos && value != std::string::npos)
            out.push_back(record.substr(date + 10, 14) + " " +
                          record.substr(value + 7, record.find("</value>") - value - 7));
        at = end;
    }
    return out;
}

// Stores records of DEV1's V (code 1, files of the period, 900 s unless
// told) at the times on B, the k-th with the value 100.5 + k, in their
// month files, by the independent writer; the month files written, by path.
std::map<std::string, std::string>
remoteDownloadsStore(const DaemonFixture& b, const std::vector<XCDateTime>& times, int period = 900) {
    std::map<std::string, std::string> months;
    for (size_t k = 0; k < times.size(); ++k) {
        std::string& records = months[remoteDownloadsMonthFile(times[k], "DEV1")];
        records += (records.empty() ? "" : ",") + std::string("[") +
                   std::to_string(static_cast<long long>(times[k].toUnixTime())) + ",[[1," +
                   std::to_string(100 + k) + ".5]]]";
    }
    for (const auto& month : months) {
        b.root().write(month.first, "");
        const ProgramResult written =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", b.at(month.first)},
                       "{\"period\": " + std::to_string(period) + ", \"name\": \"DEV1\", \"records\": [" +
                           month.second + "]}");
        EXPECT_EQ(written.exitCode, 0) << written.output;
    }
    return months;
}

} // namespace

// A building server that holds a day of records when the central server is
// set up: its first records lie hours after the central server's first
// window, so the search for the first record moves on over empty hours
// before it finds them. The central server's records of that day are the
// building server's, from the first one on.
TEST(DaemonRemoteDownloads, ADayOfRecordsStoredBeforeTheChainArrivesWholeFromTheFirstRecordOn) {
    DaemonFixture b;
    DaemonFixture a;
    // A and B on one clock, set mid-month: A's first window is the one the
    // test works out, whatever the hour it runs at.
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    XCDateTime first = a.clockNow();
    first.truncateToPeriod(XCTimeSpan(0, 2, 0, 0, 0, 0));
    first -= XCTimeSpan(1, 0, 0, 0, 0, 0);
    // Every 15 minutes from 3 h after A's first window to 30 minutes
    // before the present's 2-hour step: the first four hours after the
    // first empty window hold records.
    std::vector<XCDateTime> times;
    for (XCDateTime t = first + XCTimeSpan(0, 3, 0, 0, 0, 0); t < first + XCTimeSpan(0, 23, 31, 0, 0, 0);
         t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    remoteDownloadsStore(b, times);
    remoteDownloadsWriteB(b);
    // The download keys' defaults: windows of 2 h until a record is found,
    // of nine records after.
    remoteDownloadsWriteA(a, b.port());
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const std::string day = "&begin=" + formatDateTimeCompactStd(first) +
                            "&end=" + formatDateTimeCompactStd(first + XCTimeSpan(1, 0, 0, 0, 0, 0)) +
                            "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + day, status);
    ASSERT_EQ(status, 200) << remote;
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    ASSERT_GE(expected.size(), times.size() - 1) << remote;
    std::string local;
    EXPECT_TRUE(waitUntil(
        [&] {
            local = daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + day, status);
            return status == 200 && remoteDownloadsRecords(local) == expected;
        },
        DaemonFixture::kChainMs))
        << "B:\n"
        << remote << "\nA:\n"
        << local << a.stderrText();
    EXPECT_NE(local.find("100.500000"), std::string::npos) << "the first record: " << local;
}

TEST(DaemonRemoteDownloads, TheRemoteRecordsAreDownloadedIntoTheMonthFileAndServedAsTheRemoteServersOwn) {
    DaemonFixture b;
    DaemonFixture a;
    // Eight records of the first two hours of A's first window (one day
    // before the present aligned to 120 minutes), one month file each.
    // A and B on one clock, set mid-month: A's first window is the one the
    // test works out, whatever the hour it runs at.
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    XCDateTime first = a.clockNow();
    first.truncateToPeriod(XCTimeSpan(0, 2, 0, 0, 0, 0));
    first -= XCTimeSpan(1, 0, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (int k = 0; k < 8; ++k)
        times.push_back(first + XCTimeSpan(0, 0, 15 * k, 0, 0, 0));
    const std::map<std::string, std::string> months = remoteDownloadsStore(b, times);
    ASSERT_FALSE(::testing::Test::HasFailure());
    remoteDownloadsWriteB(b);
    remoteDownloadsWriteA(a, b.port());
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const XCDateTime last = first + XCTimeSpan(0, 1, 45, 0, 0, 0);
    // The period asked for of both: from A's first window to B's last
    // record.
    const std::string period = "&begin=" + formatDateTimeCompactStd(first) +
                               "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                               "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + period, status);
    ASSERT_EQ(status, 200) << remote;
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    // B's rows begin one period before their records' dates.
    ASSERT_GE(expected.size(), 6u) << remote;
    EXPECT_EQ(expected.back(), formatDateTimeCompactStd(last - XCTimeSpan(0, 0, 15, 0, 0, 0)) + " 107.500000")
        << remote;

    // A's file holds B's records once each, its history gives B's values.
    std::string local;
    EXPECT_TRUE(waitUntil(
        [&] {
            local = daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + period, status);
            return status == 200 && remoteDownloadsRecords(local) == expected;
        },
        60000))
        << local << a.stderrText();
    std::string dump;
    for (const auto& month : months) {
        const std::string file = "mnt/f1/Data" + month.first.substr(month.first.find("Data") + 4, 9) +
                                 "ENG1.DEV1" + month.first.substr(month.first.rfind(' '));
        dump +=
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", a.at(file)}).output;
    }
    const size_t records = dumpedRecordCount(dump);
    EXPECT_EQ(records, expected.size()) << dump;
    EXPECT_NE(dump.find("5=107.5"), std::string::npos) << dump;
}

// A first copy is paced by records, not by the download period's window:
// B holds 35 days of records 15 minutes apart (3,360) when A, on the
// defaults of the download keys (downloadPeriod 7,200 s: 9 records a
// window at that period), is set up to copy 36 days back, beside a device
// without records listed after it. A's copy holds every one of them, as B
// answers them, within 60 s of A's start (at a window of 9 records a pass
// of its driver behind an item not due, over two minutes here and about
// 45 minutes on a central over two buildings).
TEST(DaemonRemoteDownloads, ThirtyFiveDaysOfQuarterHourRecordsAreCopiedWithinAMinute) {
    DaemonFixture b;
    DaemonFixture a;
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    XCDateTime last = a.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    last -= XCTimeSpan(0, 1, 0, 0, 0, 0);
    const XCDateTime first = last - XCTimeSpan(35, 0, 0, 0, 0, 0) + XCTimeSpan(0, 0, 15, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = first; !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    ASSERT_EQ(times.size(), 3360u);
    remoteDownloadsStore(b, times);
    ASSERT_FALSE(::testing::Test::HasFailure());
    remoteDownloadsWriteB(b);
    remoteDownloadsWriteA(a, b.port(), 36, true);
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();

    const std::string span = "&begin=" + formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                             "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + span, status);
    ASSERT_EQ(status, 200) << remote.substr(0, 400);
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    ASSERT_GE(expected.size(), times.size() - 1) << remote.substr(0, 400);

    const auto started = std::chrono::steady_clock::now();
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::vector<std::string> local;
    const bool copied = waitUntil(
        [&] {
            local = remoteDownloadsRecords(
                daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + span, status));
            return status == 200 && local == expected;
        },
        60000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("A copied %zu of B's %zu records in %.1f s\n", local.size(), expected.size(), seconds);
    EXPECT_TRUE(copied) << local.size() << " of " << expected.size() << " records copied in " << seconds
                        << " s" << a.stderrText();
}

// A copy is paced by what it finds: B's files of DEV1 have a record period
// of 10 s (as after the period was changed, or a device often silent) but
// hold 35 days of records 15 minutes apart, so a window of the download's
// count at that period (500 s) finds one record or none. A's windows grow
// while they find records sparse, and the catch-up goes on with the next
// due item when the one after DEV1's (DEV2's, without records) is not due:
// the whole copy, from B's first record on, comes within the minute the
// dense copy above takes, asking a few records' windows of B, not one of
// 500 s after another. B also records an event (never active) whose copy
// is A's item after the devices': its downloads, due at their own pace,
// neither end a catch-up step nor slow the copy. A relay between the two
// counts what A asks.
TEST(DaemonRemoteDownloads, ASparseHistoryAtAShortRecordPeriodIsCopiedFromItsFirstRecordWithinAMinute) {
    DaemonFixture b;
    DaemonFixture a;
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    XCDateTime last = a.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    last -= XCTimeSpan(0, 1, 0, 0, 0, 0);
    const XCDateTime first = last - XCTimeSpan(35, 0, 0, 0, 0, 0) + XCTimeSpan(0, 0, 15, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = first; !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    remoteDownloadsStore(b, times, 10);
    ASSERT_FALSE(::testing::Test::HasFailure());
    remoteDownloadsWriteB(b, 10);
    b.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups/><events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id>"
                   "<name>Over</name><condition>[DEV1.V]&gt;1000000</condition><record>T</record>"
                   "</event></events></main>");
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    DaemonHttpRelay relay(b.port());
    ASSERT_GT(relay.port, 0);
    remoteDownloadsWriteA(a, relay.port, 36, true, "Over");

    const std::string span = "&begin=" + formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                             "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + span, status);
    ASSERT_EQ(status, 200) << remote.substr(0, 400);
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    ASSERT_EQ(expected.size(), times.size()) << remote.substr(0, 400);

    const auto started = std::chrono::steady_clock::now();
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::vector<std::string> local;
    const bool copied = waitUntil(
        [&] {
            local = remoteDownloadsRecords(
                daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + span, status));
            return status == 200 && local == expected;
        },
        60000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("A copied %zu of B's %zu sparse records in %.1f s\n", local.size(), expected.size(), seconds);
    EXPECT_TRUE(copied) << local.size() << " of " << expected.size() << " records copied in " << seconds
                        << " s" << a.stderrText();
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.front(), expected.front()) << "B's first record";
    // Paced by what it finds: on average at least ten of the records a
    // request (windows of 500 s ask about 6,000 times). The catch-up goes
    // on round the list past the event's copy for its whole budget: A's
    // status checks of B (one every few seconds) see dozens of downloads
    // each, where steps of one download each give fewer than ten. Counted
    // against the downloads, not as a number of checks, so that a slow
    // machine, whose copy spans more of them, still tells the two apart.
    size_t requests = 0;
    size_t eventRequests = 0;
    size_t statusChecks = 0;
    size_t statusChecksDuringCopy = 0;
    for (const std::string& line : relay.requestLines()) {
        if (line.rfind("GET /services/user/records.xml?", 0) == 0 &&
            line.find("&var=DEV1.V ") != std::string::npos) {
            ++requests;
            statusChecksDuringCopy = statusChecks;
        }
        if (line.rfind("GET /services/user/events.xml?", 0) == 0)
            ++eventRequests;
        if (line.rfind("GET /services/system/status.xml", 0) == 0 && requests > 0)
            ++statusChecks;
    }
    EXPECT_LE(requests, expected.size() / 10) << relay.summary();
    std::printf("%zu downloads of DEV1's records beside %zu status checks\n", requests,
                statusChecksDuringCopy);
    EXPECT_LE(statusChecksDuringCopy * 10, requests) << relay.summary();
    // The event's copy was an item of A's all the while.
    EXPECT_GE(eventRequests, 1u) << relay.summary();
}

// A building whose meter stored nothing for five weeks between two short
// spells of records: the central copies the empty weeks in a handful of
// requests (each empty look twice as long as the one before it, up to its
// bound), not one window longer each time.
TEST(DaemonRemoteDownloads, WeeksWithoutRecordsAreCopiedInAHandfulOfRequests) {
    DaemonFixture b;
    DaemonFixture a;
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    const XCTimeSpan quarter(0, 0, 15, 0, 0, 0);
    XCDateTime now = a.clockNow();
    now.truncateToPeriod(quarter);
    // Two hours of records from the first instant the copy asks for, then
    // none until the last six hours.
    const XCDateTime first = now - XCTimeSpan(36, 0, 0, 0, 0, 0) + quarter;
    const XCDateTime last = now - XCTimeSpan(0, 1, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = first; !(first + XCTimeSpan(0, 2, 0, 0, 0, 0) < t); t += quarter)
        times.push_back(t);
    for (XCDateTime t = last - XCTimeSpan(0, 6, 0, 0, 0, 0); !(last < t); t += quarter)
        times.push_back(t);
    remoteDownloadsStore(b, times);
    ASSERT_FALSE(::testing::Test::HasFailure());
    remoteDownloadsWriteB(b);
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    DaemonHttpRelay relay(b.port());
    ASSERT_GT(relay.port, 0);
    // Ten records a window: 2.5 hours at the meter's period, so that the
    // empty weeks are over 300 windows.
    remoteDownloadsWriteA(a, relay.port, 36, false, std::string(),
                          "<maxDownloadRegisters>10</maxDownloadRegisters>");

    const std::string span = "&begin=" + formatDateTimeCompactStd(first - quarter) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                             "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + span, status);
    ASSERT_EQ(status, 200) << remote.substr(0, 400);
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    ASSERT_EQ(expected.size(), times.size()) << remote.substr(0, 400);

    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::vector<std::string> local;
    EXPECT_TRUE(waitUntil(
        [&] {
            local = remoteDownloadsRecords(
                daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + span, status));
            return status == 200 && local == expected;
        },
        120000))
        << local.size() << " of " << expected.size() << " records copied" << a.stderrText();
    size_t requests = 0;
    for (const std::string& line : relay.requestLines())
        if (line.rfind("GET /services/user/records.xml?", 0) == 0 &&
            line.find("&var=DEV1.V ") != std::string::npos)
            ++requests;
    std::printf("%zu downloads of DEV1's records copied its %zu records over five weeks\n", requests,
                expected.size());
    // Windows doubling while they stay empty cover the 330 windows of the
    // gap in about a dozen looks (7 up to the bound of 64 windows, then 4
    // of 64), with the two spells of records and the looks at the present
    // besides; one window longer each time needs 26 for the gap alone.
    EXPECT_LE(requests, 20u) << relay.summary();
}

// A device's first record is stored once its first period is over,
// stamped with the period's begin: a central whose first walk found B's
// device without records up to the present (A asks while B's device has
// none) still copies the record B then stores, stamped a few seconds
// before the end of that empty look, beside the later ones. A relay
// between the two tells what A asked.
TEST(DaemonRemoteDownloads, AFirstRecordStampedBeforeTheEndOfAnEmptyLookAtThePresentIsCopied) {
    DaemonFixture b;
    DaemonFixture a;
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    remoteDownloadsWriteB(b, 10);
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    DaemonHttpRelay relay(b.port());
    ASSERT_GT(relay.port, 0);
    // Downloads 30 s apart once the copy is at the present (3 of B's
    // periods of 10 s).
    remoteDownloadsWriteA(a, relay.port, 1, false, std::string(), "<downloadPeriod>20</downloadPeriod>");
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    // The end of A's first look at DEV1 that reaches the present.
    XCDateTime lookEnd;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const std::string& line : relay.requestLines()) {
                const size_t at = line.find("&end=");
                if (line.rfind("GET /services/user/records.xml?", 0) != 0 ||
                    line.find("&var=DEV1.V ") == std::string::npos || at == std::string::npos)
                    continue;
                XCDateTime end;
                if (parseDateTimeCompactNarrow(line.substr(at + 5, 14).c_str(), end) &&
                    !(end + XCTimeSpan(0, 0, 1, 0, 0, 0) < a.clockNow())) {
                    lookEnd = end;
                    return true;
                }
            }
            return false;
        },
        60000))
        << relay.summary();
    // B's first record, of the period before that end, and a later one.
    XCDateTime firstRecord = lookEnd - XCTimeSpan(0, 0, 0, 3, 0, 0);
    firstRecord.truncateToPeriod(XCTimeSpan(0, 0, 0, 10, 0, 0));
    const std::vector<XCDateTime> times = {firstRecord, firstRecord + XCTimeSpan(0, 0, 0, 40, 0, 0)};
    remoteDownloadsStore(b, times, 10);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string span =
        "&begin=" + formatDateTimeCompactStd(firstRecord - XCTimeSpan(0, 1, 0, 0, 0, 0)) +
        "&end=" + formatDateTimeCompactStd(times.back() + XCTimeSpan(0, 1, 0, 0, 0, 0)) + "&period=FILE";
    int status = 0;
    const std::vector<std::string> expected =
        remoteDownloadsRecords(daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + span, status));
    ASSERT_EQ(expected.size(), times.size());
    std::vector<std::string> local;
    EXPECT_TRUE(waitUntil(
        [&] {
            local = remoteDownloadsRecords(
                daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + span, status));
            return local.size() >= 2 || (!local.empty() && local.back() == expected.back());
        },
        150000))
        << local.size() << " copied; " << relay.summary();
    EXPECT_EQ(local, expected) << "B's first record " << expected.front() << "; look ended "
                               << formatDateTimeCompactStd(lookEnd) << "; " << relay.summary();
}

// The same for an event's records: B stores an occurrence of its event a
// moment after it began (stamped before the end of A's look at the
// present that found none), and A's copy of the event's records holds it
// all the same. A and B start a minute before a turn of the events'
// download span of two hours, so that A looks again at that turn. A relay
// between the two tells what A asked.
TEST(DaemonRemoteDownloads, AnEventRecordStampedBeforeTheEndOfAnEmptyLookAtThePresentIsCopied) {
    DaemonFixture b;
    DaemonFixture a;
    const long long turn = kMidMonthClock + 7200;
    a.runOnClock(turn - 60);
    b.runOnClock(turn - 60);
    remoteDownloadsWriteB(b);
    b.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups/><events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id>"
                   "<name>Over</name><condition>[DEV1.V]&gt;1000000</condition><record>T</record>"
                   "</event></events></main>");
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    DaemonHttpRelay relay(b.port());
    ASSERT_GT(relay.port, 0);
    remoteDownloadsWriteA(a, relay.port, 1, false, "Over");
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    // The end of A's first look at the event's records that reaches the
    // present, once A has asked B something after it (its answer is in).
    XCDateTime lookEnd;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> lines = relay.requestLines();
            for (size_t k = 0; k + 1 < lines.size(); ++k) {
                const size_t at = lines[k].find("?end=");
                if (lines[k].rfind("GET /services/user/events.xml?", 0) != 0 || at == std::string::npos)
                    continue;
                XCDateTime end;
                if (parseDateTimeCompactNarrow(lines[k].substr(at + 5, 14).c_str(), end) &&
                    !(end + XCTimeSpan(0, 0, 1, 0, 0, 0) < a.clockNow())) {
                    lookEnd = end;
                    return true;
                }
            }
            return false;
        },
        60000))
        << relay.summary();
    ASSERT_LT(lookEnd.toUnixTime(), static_cast<double>(turn)) << "A reached the present after the turn";
    // The occurrence B stores now: begun 3 s and ended 2 s before that end.
    const XCDateTime on = lookEnd - XCTimeSpan(0, 0, 0, 3, 0, 0);
    const XCDateTime off = lookEnd - XCTimeSpan(0, 0, 0, 2, 0, 0);
    char name[96];
    std::snprintf(name, sizeof name, "mnt/f1/Data/%04d/%02d/Over %02d-%04d.suc", on.getYear(), on.getMonth(),
                  on.getMonth(), on.getYear());
    std::string records;
    for (const auto& record : {std::make_pair(on, 1), std::make_pair(off, 2)}) {
        char text[96];
        std::snprintf(text, sizeof text, "%s[\"%04d-%02d-%02d %02d:%02d:%02d\", \"%s\", %d, \"\"]",
                      records.empty() ? "" : ", ", record.first.getYear(), record.first.getMonth(),
                      record.first.getDay(), record.first.getHour(), record.first.getMinute(),
                      record.first.getSecond(), "0F0F0F0F-1111-2222-3333-4444555566AA", record.second);
        records += text;
    }
    b.root().makeDirs(std::string(name).substr(0, std::string(name).rfind('/')));
    const ProgramResult written =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "suc", b.at(name)},
                   "{\"base\": 2000, \"records\": [" + records + "]}");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // A's record files of the event, dumped by the independent reader.
    const auto copied = [&] {
        std::string dump;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(a.at("mnt/f1"), error), end;
             !error && it != end; it.increment(error)) {
            const std::string file = it->path().filename().string();
            if (file.rfind("ENG1.R$EVE_Over ", 0) == 0 && it->path().extension() == ".suc")
                dump += runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "suc",
                                    it->path().string()})
                            .output;
        }
        return dump;
    };
    std::string dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            dump = copied();
            return dump.find("record True ") != std::string::npos &&
                   dump.find("record True ", dump.find("record True ") + 1) != std::string::npos;
        },
        150000))
        << "look ended " << formatDateTimeCompactStd(lookEnd) << "\n"
        << dump << relay.summary();
}

// A copy that is complete stays complete through a reload and a restart of
// the central server: neither says the building's devices are being copied
// (in its status tree, where the start page reads it), neither the device
// with records nor the one without, and the first download after each asks
// only what follows the copy's last record. A relay between the two keeps
// what the central server asks.
TEST(DaemonRemoteDownloads, ACompleteCopyIsNotCopiedAgainAfterAReloadOrARestart) {
    DaemonFixture b;
    DaemonFixture a;
    a.runOnClock(kMidMonthClock);
    b.runOnClock(kMidMonthClock);
    XCDateTime last = a.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    last -= XCTimeSpan(0, 1, 0, 0, 0, 0);
    const XCDateTime first = last - XCTimeSpan(0, 20, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = first; !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    remoteDownloadsStore(b, times);
    ASSERT_FALSE(::testing::Test::HasFailure());
    remoteDownloadsWriteB(b);
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    DaemonHttpRelay relay(b.port());
    ASSERT_GT(relay.port, 0);
    remoteDownloadsWriteA(a, relay.port, 2, true);
    pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const std::string span = "&begin=" + formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                             "&period=FILE";
    int status = 0;
    const std::vector<std::string> expected =
        remoteDownloadsRecords(daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + span, status));
    ASSERT_EQ(expected.size(), times.size());
    // The copy's figures in the status tree, "" when it says none.
    const auto copying = [&] {
        int treeStatus = 0;
        const std::string tree = daemonDigestGet(a, "/services/devices/statusTree.xml", treeStatus);
        const size_t at = tree.find("<historyCopy>");
        if (treeStatus != 200)
            return std::string();
        return at == std::string::npos ? std::string()
                                       : tree.substr(at, tree.find("</historyCopy>", at) - at);
    };
    std::vector<std::string> local;
    ASSERT_TRUE(waitUntil(
        [&] {
            local = remoteDownloadsRecords(
                daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + span, status));
            return local == expected && copying().empty();
        },
        60000))
        << local.size() << " of " << expected.size() << " copied; " << copying() << a.stderrText();

    // The records requests of the variable after the first `after`
    // requests, each by its begin date.
    const auto recordsAsked = [&](size_t after, const std::string& variable) {
        std::vector<std::string> begins;
        const std::string head = "GET /services/user/records.xml?begin=";
        const std::vector<std::string> lines = relay.requestLines();
        for (size_t k = after; k < lines.size(); ++k)
            if (lines[k].rfind(head, 0) == 0 && lines[k].find("&var=" + variable + " ") != std::string::npos)
                begins.push_back(lines[k].substr(head.size(), 14));
        return begins;
    };
    // The requests, for a failure's message.
    const auto asked = [&] {
        std::string out;
        for (const std::string& line : relay.requestLines())
            out += line + "\n";
        return out;
    };
    // A compact date (ddMMyyyyhhmmss) in the order of time.
    const auto inOrder = [](const std::string& compact) {
        return compact.substr(4, 4) + compact.substr(2, 2) + compact.substr(0, 2) + compact.substr(8);
    };
    // A record is dated by the start of its period.
    const std::string lastCopied = formatDateTimeCompactStd(last - XCTimeSpan(0, 0, 15, 0, 0, 0));
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "reload");
        const size_t before = relay.requestLines().size();
        if (restart) {
            ASSERT_EQ(a.stop(aPid), 0);
            aPid = a.startServing();
        } else {
            ASSERT_EQ(0, ::kill(aPid, SIGUSR1));
        }
        // Until both variables were asked again after a restart (a reload
        // keeps the driver's downloads where they were: until it has
        // asked the building's status three times after the reload),
        // every tree says nothing of a copy.
        std::vector<std::string> said;
        int trees = 0;
        const auto reloads = [&] {
            const std::string text = a.stderrText();
            size_t n = 0;
            for (size_t at = text.find("Configuration reloaded"); at != std::string::npos;
                 at = text.find("Configuration reloaded", at + 1))
                ++n;
            return n;
        };
        const size_t reloadsBefore = reloads();
        const bool askedAgain = waitUntil(
            [&] {
                const std::string figures = copying();
                ++trees;
                if (!figures.empty())
                    said.push_back(figures);
                if (restart)
                    return !recordsAsked(before, "DEV1.V").empty() && !recordsAsked(before, "DEV2.V").empty();
                const std::vector<std::string> lines = relay.requestLines();
                size_t statuses = 0;
                for (size_t k = before; k < lines.size(); ++k)
                    statuses += lines[k].rfind("GET /services/system/status.xml ", 0) == 0 ? 1 : 0;
                return reloads() > reloadsBefore && statuses >= 3;
            },
            60000);
        EXPECT_TRUE(askedAgain) << asked() << a.stderrText();
        EXPECT_TRUE(copying().empty());
        EXPECT_TRUE(said.empty()) << said.size() << " of " << trees << " trees said a copy, the first "
                                  << said.front() << "\n"
                                  << asked();
        // The device with records is asked from its copy's last record on.
        for (const std::string& begin : recordsAsked(before, "DEV1.V"))
            EXPECT_GE(inOrder(begin), inOrder(lastCopied)) << begin << "\n" << asked();
    }
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}
