// A central server A mirrors a building server B whose event follows a
// register of the pymodbus slave (forced on B to begin and end the event).
// A's history of B's event (html5Api/eventsRecords.json) is asked while
// its copy of B's event records waits for its next download: it lists what
// B's own history lists within seconds, the end of an occurrence and an
// occurrence begun after it included. While B is stopped, A's history says
// from when B's history could not be read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kHistoryHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                            "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";
const char kHistoryEvent[] = "0F0F0F0F-1111-2222-3333-444455556677";
// The name each occurrence of the history is listed by.
const char kHistoryName[] = "High set point";

void historyWriteB(const DaemonFixture& b, int slavePort) {
    daemonWriteEngineWithUser(b);
    b.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kHistoryHead) +
            "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</address>"
            "<socket>" +
            std::to_string(slavePort) +
            "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
            "<driver>GMODBUS</driver><name>DEV1</name><stNum>1</stNum><variables>"
            "<variable><id>SP</id><type>NUMERIC</type><registers>1</registers><initAddress>10"
            "</initAddress><functionCode>3</functionCode><functionWriteCode>6</functionWriteCode>"
            "<wr>READ_WRITE</wr></variable></variables></childDevice></childDevices></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    b.root().write(
        "mnt/f1/Cfg/default.xeve",
        std::string("<main><eventsGroups><eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000002</id>"
                    "<name>Plant</name></eventsGroup></eventsGroups><events><event><id>") +
            kHistoryEvent +
            "</id><name>High set point</name><description>SP above 100</description>"
            "<condition>[DEV1.SP]&gt;100</condition><record>T</record><eventsGroups><id>"
            "A1A1A1A1-0000-0000-0000-000000000002</id></eventsGroups></event></events></main>");
}

void historyWriteA(const DaemonFixture& a, int bPort) {
    daemonWriteEngineWithUser(a);
    a.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kHistoryHead) +
            "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name><address>127.0.0.1</address>"
            "<socket>" +
            std::to_string(bPort) +
            "</socket><user>admin</user><password>secret</password><automaticVars>T</automaticVars>"
            "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string historyStamp(const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return text;
}

// The history of the day around now, as the client's events page asks it
// (or through another service of the same answer).
std::string historyOf(const DaemonFixture& d, const std::string& service = "html5Api/eventsRecords.json") {
    XCDateTime now;
    now.setToNowUtc();
    const XCDateTime begin = now - XCTimeSpan(1, 0, 0, 0, 0, 0);
    const XCDateTime end = now + XCTimeSpan(1, 0, 0, 0, 0, 0);
    int status = 0;
    const std::string body = daemonDigestGet(
        d, "/services/" + service + "?begin=" + historyStamp(begin) + "&end=" + historyStamp(end), status);
    return status == 200 ? body : std::string();
}

// The text after the first `"key":"` of a JSON answer, up to its quote.
std::string historyMember(const std::string& json, const std::string& key) {
    const std::string head = "\"" + key + "\":\"";
    const size_t at = json.find(head);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + head.size();
    const size_t end = json.find('"', from);
    return end == std::string::npos ? std::string() : json.substr(from, end - from);
}

// A's copy of B's event records holds a record (a record file of the
// event with more than its 34-byte header).
bool historyCopied(const DaemonFixture& a) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(a.at("mnt/f1"), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ENG1.R$EVE_High set point", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".suc") == 0 && it->is_regular_file(error) &&
            it->file_size(error) > 34)
            return true;
    }
    return false;
}

size_t historyCount(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// Forces B's set point (without a login: B asks none, and curl sends a
// Digest request's body only after a challenge); a device not read yet
// refuses the forcing, which is then asked again.
void historyForce(const DaemonFixture& b, int value) {
    std::string answer;
    EXPECT_TRUE(waitUntil(
        [&] {
            answer = runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-w", "%{http_code}",
                                 "-H", "Content-Type: text/xml", "--data-binary",
                                 "<forceVariables><forceVar><forceName>DEV1.SP</forceName><forceValue>" +
                                     std::to_string(value) + "</forceValue></forceVar></forceVariables>",
                                 "http://127.0.0.1:" + std::to_string(b.port()) +
                                     "/services/devices/forceVariables.xml?id=DEV1"},
                                std::string(), 90000)
                         .output;
            return answer == "204";
        },
        60000))
        << answer;
}

} // namespace

TEST(DaemonCentralEventsHistory, ABuildingsOccurrencesAreListedWithinSecondsOfItsOwnList) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave(
        new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(60000);
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
    historyWriteB(b, std::stoi(first.substr(5)));
    historyWriteA(a, b.port());
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    // The first occurrence begins before A starts: A's first copy holds it.
    historyForce(b, 200);
    std::string own;
    ASSERT_TRUE(waitUntil(
        [&] {
            own = historyOf(b);
            return own.find(kHistoryName) != std::string::npos;
        },
        60000))
        << own << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::string central;
    ASSERT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find(kHistoryName) != std::string::npos;
        },
        120000))
        << central << a.stderrText();
    EXPECT_EQ(historyCount(central, "dateDisabled"), 0u) << central;
    std::printf("A's first history of B's event: %s\n", central.c_str());

    // B ends the occurrence and begins another: both are in B's history at
    // once, and in A's within seconds, although A's copy is not due again
    // for a download's span.
    historyForce(b, 0);
    ASSERT_TRUE(waitUntil([&] { return historyCount(historyOf(b), "dateDisabled") == 1; }, 60000));
    historyForce(b, 300);
    ASSERT_TRUE(waitUntil(
        [&] {
            own = historyOf(b);
            return historyCount(own, kHistoryName) == 2;
        },
        60000))
        << own;
    const auto listed = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return historyCount(central, kHistoryName) == 2 && historyCount(central, "dateDisabled") == 1;
        },
        60000))
        << "B: " << own << "\nA: " << central;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - listed).count();
    std::printf("A listed B's end and next begin %.1f s after B did\n", seconds);
    EXPECT_LT(seconds, 10.0) << "B: " << own << "\nA: " << central;
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}

// While B does not answer, A's history of the period lists what it copied
// and names B with the date of its last copied record, from which B's
// history could not be read; the XML form says the same. A period that
// ends before that record says nothing, and once B answers again nothing
// is said.
TEST(DaemonCentralEventsHistory, ABuildingOutOfReachIsNamedWithTheDateFromWhichItsHistoryIsMissing) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave(
        new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(60000);
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
    historyWriteB(b, std::stoi(first.substr(5)));
    historyWriteA(a, b.port());
    pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    historyForce(b, 200);
    std::string own;
    ASSERT_TRUE(waitUntil(
        [&] {
            own = historyOf(b);
            return own.find(kHistoryName) != std::string::npos;
        },
        60000))
        << own << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    ASSERT_TRUE(waitUntil([&] { return historyCopied(a); }, 120000)) << a.stderrText();
    std::string central = historyOf(a);
    EXPECT_EQ(central.find("unreadHistories"), std::string::npos) << central;

    EXPECT_EQ(b.stop(bPid), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find("unreadHistories") != std::string::npos;
        },
        60000))
        << central << a.stderrText();
    std::printf("A's history while B is stopped: %s\n", central.c_str());
    // The occurrence as A copied it: its last copied record.
    EXPECT_NE(central.find(kHistoryName), std::string::npos) << central;
    const std::string began = historyMember(central, "date");
    ASSERT_FALSE(began.empty()) << central;
    EXPECT_NE(
        central.find("\"unreadHistories\":[{\"engine\":\"ENG1\",\"from\":\"" + began + "\",\"status\":0}]"),
        std::string::npos)
        << central;
    const std::string xml = historyOf(a, "user/eventsExtended.xml");
    EXPECT_NE(xml.find("<unreadHistories><unreadHistory><engine>ENG1</engine><from>" + began +
                       "</from><status>0</status></unreadHistory></unreadHistories></recordEventsGroup>"),
              std::string::npos)
        << xml;
    // A period that ends with B's last copied record is whole.
    XCDateTime until;
    parseDateTimeLenient(began.c_str(), until, false);
    ASSERT_TRUE(until.isValid()) << began;
    int status = 0;
    const std::string before = daemonDigestGet(
        a,
        "/services/html5Api/eventsRecords.json?begin=" + historyStamp(until - XCTimeSpan(1, 0, 0, 0, 0, 0)) +
            "&end=" + historyStamp(until),
        status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(before.find("unreadHistories"), std::string::npos) << before;

    bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return !central.empty() && central.find("unreadHistories") == std::string::npos;
        },
        60000))
        << central << a.stderrText();
    EXPECT_NE(central.find(kHistoryName), std::string::npos) << central;
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}
