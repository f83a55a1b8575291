// A central server A mirrors a building server B whose event follows a
// register of the pymodbus slave (forced on B to begin and end the event).
// A's history of B's event (html5Api/eventsRecords.json) is asked while
// its copy of B's event records waits for its next download: it lists what
// B's own history lists within seconds, the end of an occurrence and an
// occurrence begun after it included. While B is stopped, A's history says
// from when B's history could not be read. An occurrence acknowledged on A
// is acknowledged on B. A's lists of B's events stay through B's restarts
// and kills and converge to B's own: a delivery lost on the way is repaired
// by the next renewal, a registration of another user of B leaves A's
// listener whole, and a B that refuses A has its events dropped.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpRelay.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/time/XCDateTime.h"
#include "support/MidMonthClock.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kHistoryHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                            "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";
const char kHistoryEvent[] = "0F0F0F0F-1111-2222-3333-444455556677";
// The name each occurrence of the history is listed by.
const char kHistoryName[] = "High set point";
// A second event of B whose natural name holds dots.
const char kDottedName[] = "Current above 4.8 A";

// The id in B's users.xcfg of its user of the engine user's login.
const char kHistoryCentralUser[] = "C0C0C0C0-0000-4000-8000-000000000001";

// B's line and event. With chain, B is set up as the README's chain of
// servers has it: logins on (users ana, bob and eve beside its engine user
// admin), its system events recorded and the event waiting for an
// acknowledgement. With centralUser, B's users.xcfg also holds a user of
// its engine user's name and password, as the README has it for the
// central's login, whose profile holds what the central reads. With
// dotted, B also has the event kDottedName on the same condition.
void historyWriteB(const DaemonFixture& b, int slavePort, bool chain = false, bool centralUser = false,
                   bool dotted = false) {
    daemonWriteEngineWithUser(b);
    if (chain) {
        // ana, a user of B, sees and forces its device and reads and
        // acknowledges its events.
        writeSecurityFiles(b.root(), "T");
        std::string users = b.root().read("mnt/f1/Cfg/users.xcfg");
        std::string profileUsers = "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile>"
                                   "<name>Plant</name></profile></profiles></user>";
        // What the central reads: the device, the events group's events
        // and the history of the event (its events variables, by name).
        const std::string centralProfile =
            "<profile><name>Central</name><resources><resource><id>D1</id><type>Device</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventActived</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventNotified</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventAcknowledge</type>"
            "</resource><resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventLogger</type>"
            "</resource><resource><id>High set point</id><type>EventVariables</type></resource>"
            "</resources></profile>";
        if (centralUser) {
            const size_t end = users.rfind("</users>");
            ASSERT_NE(end, std::string::npos) << users;
            users.insert(end, std::string("<user><id>") + kHistoryCentralUser +
                                  "</id><name>admin</name><password>secret</password></user>");
            b.root().write("mnt/f1/Cfg/users.xcfg", users);
            profileUsers += std::string("<user><id>") + kHistoryCentralUser +
                            "</id><profiles><profile><name>Central</name></profile></profiles></user>";
        }
        b.root().write(
            "mnt/f1/Cfg/security.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles><profile>"
            "<name>Plant</name><resources><resource><id>D1</id><type>Device</type></resource>"
            "<resource><id>D1</id><type>DeviceForce</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventActived</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventNotified</type></resource>"
            "<resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventAcknowledge</type>"
            "</resource><resource><id>A1A1A1A1-0000-0000-0000-000000000002</id><type>EventLogger"
            "</type></resource></resources></profile>" +
                (centralUser ? centralProfile : std::string()) + "</profiles><users>" + profileUsers +
                "</users></security></root>");
    }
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
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/>" +
            (chain ? "<preferences><authentication>T</authentication><saveSystemEvents>T</saveSystemEvents>"
                     "</preferences>"
                   : "<preferences/>") +
            "</main>");
    b.root().write(
        "mnt/f1/Cfg/default.xeve",
        std::string("<main><eventsGroups><eventsGroup><id>A1A1A1A1-0000-0000-0000-000000000002</id>"
                    "<name>Plant</name></eventsGroup></eventsGroups><events><event><id>") +
            kHistoryEvent + "</id><name>High set point</name><description>SP above 100</description>" +
            (chain ? "<notify>T</notify>" : "") +
            "<condition>[DEV1.SP]&gt;100</condition><record>T</record><eventsGroups><id>"
            "A1A1A1A1-0000-0000-0000-000000000002</id></eventsGroups></event>" +
            (dotted
                 ? std::string("<event><id>0F0F0F0F-1111-2222-3333-444455556688</id><name>") + kDottedName +
                       "</name><condition>[DEV1.SP]&gt;100</condition><record>T</record></event>"
                 : std::string()) +
            "</events></main>");
}

// A mirrors B as its engine user; with listener, A registers as the
// listener of B's events, as the README's chain of servers has it, at its
// own port or at publicPort (a relay in front of it). With refused, A also
// mirrors B as ENG2 (E2) with the login of B's user eve, whose profile
// holds nothing: B refuses each of ENG2's reads.
void historyWriteA(const DaemonFixture& a, int bPort, bool listener = false, bool refused = false,
                   int publicPort = 0) {
    daemonWriteEngineWithUser(a);
    a.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kHistoryHead) +
            "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name><address>127.0.0.1</address>"
            "<socket>" +
            std::to_string(bPort) + "</socket><user>admin</user><password>secret</password><automaticVars>T" +
            "</automaticVars>" +
            (listener ? "<listener>T</listener><actived>T</actived><notified>T</notified>" : "") +
            "</device>" +
            (refused
                 ? "<device><id>E2</id><driver>TELVARO</driver><name>ENG2</name><address>127.0.0.1</address>"
                   "<socket>" +
                       std::to_string(bPort) +
                       "</socket><user>eve</user><password>pw3</password><automaticVars>T</automaticVars>"
                       "</device>"
                 : "") +
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/>" +
            (listener ? "<preferences><publicAddress><address>127.0.0.1</address><socket>" +
                            std::to_string(publicPort > 0 ? publicPort : a.port()) +
                            "</socket></publicAddress></preferences>"
                      : std::string("<preferences/>")) +
            "</main>");
}

std::string historyStamp(const XCDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.getDay(), t.getMonth(), t.getYear(),
                  t.getHour(), t.getMinute(), t.getSecond());
    return text;
}

// The history of [begin, end), as the client's events page asks it.
std::string historyOfSpan(const DaemonFixture& d, const XCDateTime& begin, const XCDateTime& end) {
    int status = 0;
    const std::string body = daemonDigestGet(
        d, "/services/html5Api/eventsRecords.json?begin=" + historyStamp(begin) + "&end=" + historyStamp(end),
        status);
    return status == 200 ? body : std::string();
}

// The history of the day around the daemon's clock, as the client's events
// page asks it (or through another service of the same answer).
std::string historyOf(const DaemonFixture& d, const std::string& service = "html5Api/eventsRecords.json",
                      const std::string& login = "admin:secret") {
    const XCDateTime now = d.clockNow();
    const XCDateTime begin = now - XCTimeSpan(1, 0, 0, 0, 0, 0);
    const XCDateTime end = now + XCTimeSpan(1, 0, 0, 0, 0, 0);
    int status = 0;
    const std::string body = daemonDigestGet(
        d, "/services/" + service + "?begin=" + historyStamp(begin) + "&end=" + historyStamp(end), status,
        login);
    return status == 200 ? body : std::string();
}

// The text of the first member `"key": "..."` of a JSON answer.
std::string historyMember(const std::string& json, const std::string& key) {
    std::smatch found;
    return std::regex_search(json, found, std::regex("\"" + key + "\": *\"([^\"]*)\"")) ? found[1].str()
                                                                                        : std::string();
}

size_t historyCount(const std::string& text, const std::string& word);

// How many records A's copy of B's event records holds (its record files
// of the event, read by the independent reader).
size_t historyCopied(const DaemonFixture& a, const std::string& event = kHistoryName) {
    size_t records = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(a.at("mnt/f1"), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ENG1.R$EVE_" + event + " ", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".suc") == 0)
            records += historyCount(runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py",
                                                "dump", "suc", it->path()},
                                               std::string(), 30000)
                                        .output,
                                    "record True ");
    }
    return records;
}

size_t historyCount(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// Writes B's record files of its event, as B records it, with the
// occurrences that began and ended at those dates (each record in the file
// of its month); the files are named by `file` and the month.
void historyWriteOccurrences(const DaemonFixture& b,
                             const std::vector<std::pair<XCDateTime, XCDateTime>>& spans,
                             const std::string& file = kHistoryName) {
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto& span = spans[i];
        // Each occurrence its own id, the first the one of the single
        // occurrence the other tests write.
        char id[40];
        std::snprintf(id, sizeof id, "0F0F0F0F-1111-2222-3333-4444%08X",
                      0x555566AAu + static_cast<unsigned>(i));
        for (const auto& record : {std::make_pair(span.first, 1), std::make_pair(span.second, 2)}) {
            const XCDateTime& t = record.first;
            char name[160], date[32];
            std::snprintf(name, sizeof name, "mnt/f1/Data/%04d/%02d/%s %02d-%04d.suc", t.getYear(),
                          t.getMonth(), file.c_str(), t.getMonth(), t.getYear());
            std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", t.getYear(), t.getMonth(),
                          t.getDay(), t.getHour(), t.getMinute(), t.getSecond());
            std::string& records = files[name];
            records += std::string(records.empty() ? "" : ",") + "[\"" + date + "\", \"" + id + "\", " +
                       std::to_string(record.second) + ", \"\"]";
        }
    }
    for (const auto& file : files) {
        b.root().makeDirs(file.first.substr(0, file.first.rfind('/')));
        const ProgramResult r = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "suc", b.at(file.first)},
            "{\"base\": 2000, \"records\": [" + file.second + "]}", 30000);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
}

// The same with one occurrence.
void historyWriteOccurrence(const DaemonFixture& b, const XCDateTime& on, const XCDateTime& off,
                            const std::string& file = kHistoryName) {
    historyWriteOccurrences(b, {std::make_pair(on, off)}, file);
}

// Forces B's set point (without a login where B asks none: curl sends a
// Digest request's body only after a challenge; with the login given where
// it asks one); a device not read yet refuses the forcing, which is then
// asked again.
void historyForce(const DaemonFixture& b, int value, const std::string& login = std::string()) {
    std::string answer;
    EXPECT_TRUE(waitUntil(
        [&] {
            std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--max-time",   "60", "-X",
                                             "PUT",           "-w", "%{http_code}", "-o", "/dev/null"};
            if (!login.empty())
                argv.insert(argv.end(), {"--digest", "-u", login});
            argv.insert(argv.end(), {"-H", "Content-Type: text/xml", "--data-binary",
                                     "<forceVariables><forceVar><forceName>DEV1.SP</forceName><forceValue>" +
                                         std::to_string(value) + "</forceValue></forceVar></forceVariables>",
                                     "http://127.0.0.1:" + std::to_string(b.port()) +
                                         "/services/devices/forceVariables.xml?id=DEV1"});
            answer = runProgram(argv, std::string(), 90000).output;
            return answer == "204";
        },
        DaemonFixture::kChainMs))
        << answer;
}

// The slave, B as the README's chain of servers has it (with centralUser,
// its user of the central's login) and A registered as the listener of B's
// events (with refused, mirroring B as ENG2 too), started in that order.
struct HistoryServers {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    pid_t bPid = -1;
    pid_t aPid = -1;

    void start(bool centralUser, bool refused) {
        slave.reset(
            new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", b.at("slave.log")}));
        const std::string first = slave->readLine(DaemonFixture::kChainMs);
        ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
        historyWriteB(b, std::stoi(first.substr(5)), true, centralUser);
        historyWriteA(a, b.port(), true, refused);
        bPid = b.startServing();
        ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
        aPid = a.startServing();
        ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    }
};

} // namespace

TEST(DaemonCentralEventsHistory, ABuildingsOccurrencesAreListedWithinSecondsOfItsOwnList) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave(
        new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(DaemonFixture::kChainMs);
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
        DaemonFixture::kChainMs))
        << own << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    std::string central;
    ASSERT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find(kHistoryName) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central << a.stderrText();
    EXPECT_EQ(historyCount(central, "dateDisabled"), 0u) << central;
    std::printf("A's first history of B's event: %s\n", central.c_str());

    // B ends the occurrence and begins another: both are in B's history at
    // once, and in A's within seconds, although A's copy is not due again
    // for a download's span.
    historyForce(b, 0);
    ASSERT_TRUE(
        waitUntil([&] { return historyCount(historyOf(b), "dateDisabled") == 1; }, DaemonFixture::kChainMs));
    historyForce(b, 300);
    ASSERT_TRUE(waitUntil(
        [&] {
            own = historyOf(b);
            return historyCount(own, kHistoryName) == 2;
        },
        DaemonFixture::kChainMs))
        << own;
    const auto listed = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return historyCount(central, kHistoryName) == 2 && historyCount(central, "dateDisabled") == 1;
        },
        DaemonFixture::kChainMs))
        << "B: " << own << "\nA: " << central;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - listed).count();
    std::printf("A listed B's end and next begin %.1f s after B did\n", seconds);
    EXPECT_LT(seconds, 10.0) << "B: " << own << "\nA: " << central;
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}

// B's event whose natural name holds a dot reaches A: A's history lists
// its occurrence and A's copy holds it. A copy more than three years old
// (at the daemons' set clock) is served once: A asks B only past its last
// copied record. Neither event fires during the test (the set point stays
// low): each occurrence is one B or A recorded before.
TEST(DaemonCentralEventsHistory, AnEventNamedWithADotIsListedAndCopiedAndAThreeYearOldCopyServedOnce) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp",
                                                        "--registers", "10=0", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(DaemonFixture::kChainMs);
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
    historyWriteB(b, std::stoi(first.substr(5)), false, false, true);
    historyWriteA(a, b.port());
    b.runOnClock(kMidMonthClock);
    a.runOnClock(kMidMonthClock);
    const XCDateTime clock(static_cast<double>(kMidMonthClock));
    historyWriteOccurrence(b, clock - XCTimeSpan(0, 4, 0, 0, 0, 0), clock - XCTimeSpan(0, 3, 0, 0, 0, 0),
                           kDottedName);
    // An occurrence of the other event 39 months before the clock, in B's
    // files and in A's copy alike.
    const XCDateTime old = XCDateTime(2023, 3, 15, 10, 0, 0, 0, 0);
    for (const auto& server : {std::make_pair(&b, std::string(kHistoryName)),
                               std::make_pair(&a, std::string("ENG1.R$EVE_") + kHistoryName)})
        historyWriteOccurrence(*server.first, old, old + XCTimeSpan(0, 1, 0, 0, 0, 0), server.second);
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    std::string central;
    EXPECT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find(std::string("\"id\":\"ENG1.") + kDottedName + "\"") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central << "\nB: " << historyOf(b) << a.stderrText();
    EXPECT_EQ(historyCount(central, "dateDisabled"), 1u) << central;
    EXPECT_EQ(central.find("unreadHistories"), std::string::npos) << central;
    EXPECT_TRUE(waitUntil([&] { return historyCopied(a, kDottedName) == 2; }, DaemonFixture::kChainMs))
        << a.stderrText();

    // March 2023 from A's copy alone: one occurrence, whole.
    const std::string march =
        historyOfSpan(a, XCDateTime(2023, 3, 1, 0, 0, 0, 0, 0), XCDateTime(2023, 4, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(historyCount(march, kHistoryName), 1u) << march;
    EXPECT_EQ(historyCount(march, "dateDisabled"), 1u) << march;
    EXPECT_EQ(march.find("unreadHistories"), std::string::npos) << march;
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}

// A first copy of a sparse history of the whole span a central copies
// (60 days back): a few occurrences a day, one day in three without any.
// The copy is whole within seconds (its empty looks grow while they stay
// empty), and the central's history of the 60 days lists every occurrence
// once, from the building while it answers and from the copy alone once it
// is stopped.
TEST(DaemonCentralEventsHistory, ASparseHistoryOfSixtyDaysIsCopiedWithinSecondsEachOccurrenceOnce) {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp",
                                                        "--registers", "10=0", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(DaemonFixture::kChainMs);
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
    historyWriteB(b, std::stoi(first.substr(5)));
    historyWriteA(a, b.port());
    b.runOnClock(kMidMonthClock);
    a.runOnClock(kMidMonthClock);
    const XCDateTime clock(static_cast<double>(kMidMonthClock));
    std::vector<std::pair<XCDateTime, XCDateTime>> spans;
    for (int day = 59; day >= 1; --day) {
        if (day % 3 == 0)
            continue;
        const XCDateTime morning = clock - XCTimeSpan(day, 2, 0, 0, 0, 0);
        spans.emplace_back(morning, morning + XCTimeSpan(0, 0, 30, 0, 0, 0));
        if (day % 2 == 0)
            spans.emplace_back(morning + XCTimeSpan(0, 7, 0, 0, 0, 0),
                               morning + XCTimeSpan(0, 7, 5, 0, 0, 0));
    }
    historyWriteOccurrences(b, spans);
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const auto began = std::chrono::steady_clock::now();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    EXPECT_TRUE(waitUntil([&] { return historyCopied(a) == 2 * spans.size(); }, DaemonFixture::kChainMs))
        << historyCopied(a) << " of " << 2 * spans.size() << " records copied\n"
        << a.stderrText();
    std::printf("%zu occurrences of 60 days copied in %.1f s\n", spans.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    // The 60 days as the events page asks them, ten days at a time.
    const auto listed = [&](std::string& answers) {
        size_t count = 0;
        answers.clear();
        for (int window = 0; window < 6; ++window) {
            const XCDateTime from = clock - XCTimeSpan(60 - 10 * window, 0, 0, 0, 0, 0);
            const std::string answer = historyOfSpan(a, from, from + XCTimeSpan(10, 0, 0, 0, 0, 0));
            count += historyCount(answer, "dateDisabled");
            answers += answer + "\n";
        }
        return count;
    };
    // Once the central has read the building's events (its list comes
    // beside the copy).
    std::string answers;
    EXPECT_TRUE(waitUntil([&] { return listed(answers) == spans.size(); }, DaemonFixture::kChainMs))
        << answers;
    EXPECT_EQ(answers.find("unreadHistories"), std::string::npos) << answers;
    EXPECT_EQ(b.stop(bPid), 0);
    EXPECT_EQ(listed(answers), spans.size()) << answers;
    EXPECT_EQ(a.stop(aPid), 0);
}

// While B does not answer, A's history of the period lists what it copied
// and names B with the date of its last copied record, from which B's
// history could not be read; the XML form says the same. A period that
// ends before that record says nothing, and once B answers again nothing
// is said.
TEST(DaemonCentralEventsHistory, ABuildingOutOfReachIsNamedWithTheDateFromWhichItsHistoryIsMissing) {
    DaemonFixture b;
    DaemonFixture a;
    // The set point stays low: B begins no occurrence of its own, so that A's
    // copy holds the written one alone whatever the hour.
    std::unique_ptr<PeerProcess> slave(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp",
                                                        "--registers", "10=0", "--log", b.at("slave.log")}));
    const std::string first = slave->readLine(DaemonFixture::kChainMs);
    ASSERT_EQ(first.rfind("PORT ", 0), 0u) << first << slave->errorOutput();
    historyWriteB(b, std::stoi(first.substr(5)));
    historyWriteA(a, b.port());
    // B recorded an occurrence a few hours ago: A's first copy (whose last
    // window may end up to a download's span before the present) holds it.
    const XCDateTime now = b.clockNow();
    historyWriteOccurrence(b, now - XCTimeSpan(0, 4, 0, 0, 0, 0), now - XCTimeSpan(0, 3, 0, 0, 0, 0));
    pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const std::string own = historyOf(b);
    ASSERT_NE(own.find("dateDisabled"), std::string::npos) << own << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    ASSERT_TRUE(waitUntil([&] { return historyCopied(a) == 2; }, DaemonFixture::kChainMs)) << a.stderrText();
    // The copy may be whole before A has B's events list: A's history of
    // the occurrence comes with the list.
    std::string central;
    EXPECT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find(kHistoryName) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central;
    EXPECT_EQ(central.find("unreadHistories"), std::string::npos) << central;

    EXPECT_EQ(b.stop(bPid), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            central = historyOf(a);
            return central.find("unreadHistories") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central << a.stderrText();
    std::printf("A's history while B is stopped: %s\n", central.c_str());
    // The occurrence as A copied it: its end is the last copied record.
    EXPECT_NE(central.find(kHistoryName), std::string::npos) << central;
    const std::string ended = historyMember(central, "dateDisabled");
    ASSERT_FALSE(ended.empty()) << central;
    EXPECT_NE(
        central.find("\"unreadHistories\":[{\"engine\":\"ENG1\",\"from\":\"" + ended + "\",\"status\":0}]"),
        std::string::npos)
        << central;
    const std::string xml = historyOf(a, "user/eventsExtended.xml");
    EXPECT_NE(xml.find("<unreadHistories><unreadHistory><engine>ENG1</engine><from>" + ended +
                       "</from><status>0</status></unreadHistory></unreadHistories></recordEventsGroup>"),
              std::string::npos)
        << xml;
    // A period that ends with B's last copied record is whole.
    XCDateTime until;
    parseDateTimeLenient(ended.c_str(), until, false);
    ASSERT_TRUE(until.isValid()) << ended;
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
        DaemonFixture::kChainMs))
        << central << a.stderrText();
    EXPECT_NE(central.find(kHistoryName), std::string::npos) << central;
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}

// The README's chain of servers: B asks logins and has an engine user,
// admin, with which A logs in and registers as the listener of B's events.
// An occurrence of B's event acknowledged on A, by the client's request and
// by A's own events service, is acknowledged on B, recorded there under
// A's login, and A's lists follow.
TEST(DaemonCentralEventsHistory, ABuildingsEventAcknowledgedOnTheCentralIsAcknowledgedOnTheBuilding) {
    HistoryServers servers;
    servers.start(false, false);
    ASSERT_FALSE(HasFatalFailure());
    DaemonFixture& b = servers.b;
    DaemonFixture& a = servers.a;

    int status = 0;
    const auto notifiedOn = [&](const DaemonFixture& d, const std::string& login) {
        return daemonDigestGet(d, "/services/html5Api/eventsNotified.json", status, login);
    };
    // The body of each way of acknowledging, for the id A lists.
    struct Acknowledging {
        const char* what;
        const char* request;
        const char* type;
        std::string (*body)(const std::string& id);
    };
    const std::vector<Acknowledging> ways = {
        {"the central's events service", "events/acknowledge.xml", "text/xml",
         [](const std::string& id) { return "<eventsAck><id>" + id + "</id></eventsAck>"; }},
        {"the client's request", "html5Api/eventsAcknowledge.json", "application/json",
         [](const std::string& id) { return "{\"eventsAck\":{\"ids\":[\"" + id + "\"]}}"; }},
    };
    int value = 200;
    int acknowledged = 0;
    for (const Acknowledging& way : ways) {
        SCOPED_TRACE(way.what);
        // An occurrence begins on B and waits there for its acknowledgement;
        // A lists it waiting.
        historyForce(b, value, "ana:pw");
        std::string own, central;
        ASSERT_TRUE(waitUntil(
            [&] {
                own = notifiedOn(b, "ana:pw");
                return own.find(kHistoryName) != std::string::npos &&
                       own.find("ackDateTime") == std::string::npos;
            },
            DaemonFixture::kChainMs))
            << own << b.stderrText();
        ASSERT_TRUE(waitUntil(
            [&] {
                central = notifiedOn(a, "admin:secret");
                return central.find(kHistoryName) != std::string::npos &&
                       central.find("ackDateTime") == std::string::npos;
            },
            DaemonFixture::kChainMs))
            << central << a.stderrText();
        const std::string id = historyMember(central, "id");
        EXPECT_EQ(id.rfind("E1.", 0), 0u) << central;
        std::printf("A's waiting list: %s\n", central.c_str());
        // A asks no login (curl would send the body only after a challenge).
        const ProgramResult put = runProgram(
            {"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-H",
             std::string("Content-Type: ") + way.type, "--data-binary", way.body(id), "-o", "-", "-w",
             "\n%{http_code}",
             "http://127.0.0.1:" + std::to_string(a.port()) + "/services/" + std::string(way.request)},
            std::string(), 90000);
        EXPECT_EQ(put.output.substr(put.output.rfind('\n') + 1), "204") << put.output;
        // Acknowledged on B by then, and recorded there under A's login.
        own = notifiedOn(b, "ana:pw");
        EXPECT_NE(own.find("ackDateTime"), std::string::npos) << own << b.stderrText();
        EXPECT_EQ(daemonSystemEventCount(b, 4114, std::string(kHistoryName) + ";admin"), acknowledged + 1)
            << daemonSystemEventDump(b);
        ++acknowledged;
        // A's lists follow: acknowledged in its waiting list, still active.
        EXPECT_TRUE(waitUntil(
            [&] {
                central = notifiedOn(a, "admin:secret");
                return central.find("ackDateTime") != std::string::npos;
            },
            DaemonFixture::kChainMs))
            << central;
        const std::string active = daemonDigestGet(a, "/services/html5Api/eventsActived.json", status);
        EXPECT_NE(active.find(kHistoryName), std::string::npos) << active;
        // The occurrence ends before the next way is tried.
        historyForce(b, 0, "ana:pw");
        ASSERT_TRUE(waitUntil([&] { return notifiedOn(b, "ana:pw").find(kHistoryName) == std::string::npos; },
                              DaemonFixture::kChainMs))
            << notifiedOn(b, "ana:pw");
        value += 100;
    }
    EXPECT_EQ(a.stop(servers.aPid), 0);
    EXPECT_EQ(b.stop(servers.bPid), 0);
}

// An acknowledgement given on A while B is stopped (SIGSTOP) is refused in
// A's words, by A's events service and by the client's request, leaves A's
// occurrence waiting, and is never recorded on B once B goes on.
TEST(DaemonCentralEventsHistory, AnAcknowledgementWhileTheBuildingIsStoppedIsRefusedAndNeverMadeAfter) {
    HistoryServers servers;
    servers.start(false, false);
    ASSERT_FALSE(HasFatalFailure());
    DaemonFixture& b = servers.b;
    DaemonFixture& a = servers.a;
    int status = 0;
    const auto notifiedOn = [&](const DaemonFixture& d, const std::string& login) {
        return daemonDigestGet(d, "/services/html5Api/eventsNotified.json", status, login);
    };
    historyForce(b, 200, "ana:pw");
    std::string central;
    ASSERT_TRUE(waitUntil(
        [&] {
            central = notifiedOn(a, "admin:secret");
            return central.find(kHistoryName) != std::string::npos &&
                   central.find("ackDateTime") == std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central << a.stderrText();
    const std::string id = historyMember(central, "id");
    const auto acknowledge = [&](const char* request, const char* type, const std::string& body) {
        const ProgramResult put = runProgram(
            {"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-H",
             std::string("Content-Type: ") + type, "--data-binary", body, "-o", "-", "-w", "\n%{http_code}",
             "http://127.0.0.1:" + std::to_string(a.port()) + "/services/" + request},
            std::string(), 90000);
        const size_t cut = put.output.rfind('\n');
        return cut == std::string::npos
                   ? CentralAnswer{}
                   : CentralAnswer{std::atoi(put.output.c_str() + cut + 1), put.output.substr(0, cut)};
    };

    ASSERT_EQ(0, ::kill(servers.bPid, SIGSTOP));
    // The first goes to B and no answer comes (or, had an exchange of A
    // gone unanswered first, it is not sent): never answered as done.
    const CentralAnswer first =
        acknowledge("events/acknowledge.xml", "text/xml", "<eventsAck><id>" + id + "</id></eventsAck>");
    std::printf("acknowledgement of the stopped building: %d %s\n", first.status, first.body.c_str());
    EXPECT_TRUE(first.status == 503 || first.status == 504) << first.status;
    if (first.status == 504) {
        EXPECT_EQ(first.body,
                  "The building server did not answer in time: the acknowledgement may have been made; "
                  "the event's list shows what holds\n");
    } else {
        // Not sent: the building did not answer, was busy, or had not
        // answered the exchange before it (a hang's first seconds).
        EXPECT_TRUE(first.body == "The building server did not answer: nothing was acknowledged\n" ||
                    first.body ==
                        "The building server is busy with other requests: nothing was acknowledged\n" ||
                    first.body == "The building server has not answered the request before this one: nothing "
                                  "was acknowledged\n")
            << first.body;
    }
    CentralAnswer json;
    EXPECT_TRUE(waitUntil(
        [&] {
            json = acknowledge("html5Api/eventsAcknowledge.json", "application/json",
                               "{\"eventsAck\":{\"ids\":[\"" + id + "\"]}}");
            return json.body !=
                       "The building server is busy with other requests: nothing was acknowledged\n" &&
                   json.body !=
                       "The building server has not answered the request before this one: nothing was "
                       "acknowledged\n";
        },
        30000));
    EXPECT_EQ(json.status, 503) << json.body;
    EXPECT_EQ(json.body, "The building server did not answer: nothing was acknowledged\n");
    central = notifiedOn(a, "admin:secret");
    EXPECT_NE(central.find(kHistoryName), std::string::npos) << central;
    EXPECT_EQ(central.find("ackDateTime"), std::string::npos) << central;

    // B goes on: what waited in its socket is not carried out. B answers
    // the requests after it, and its occurrence still waits.
    ASSERT_EQ(0, ::kill(servers.bPid, SIGCONT));
    std::string own;
    ASSERT_TRUE(waitUntil(
        [&] {
            own = notifiedOn(b, "ana:pw");
            return status == 200;
        },
        DaemonFixture::kChainMs));
    EXPECT_TRUE(waitUntil(
        [&] {
            return daemonDigestGet(a, "/services/user/values.xml?var=ENG1.STATUS", status)
                       .find("<value>1.000000</value>") != std::string::npos;
        },
        DaemonFixture::kChainMs));
    own = notifiedOn(b, "ana:pw");
    EXPECT_NE(own.find(kHistoryName), std::string::npos) << own;
    EXPECT_EQ(own.find("ackDateTime"), std::string::npos) << own;
    EXPECT_EQ(daemonSystemEventCount(b, 4114, std::string(kHistoryName) + ";admin"), 0)
        << daemonSystemEventDump(b);
    // Once B answers, the acknowledgement is made. On a loaded box the
    // first exchanges after the pause may still find B working off what
    // waited in its socket: an acknowledgement said not sent then was not
    // made, and is asked again.
    CentralAnswer done;
    std::string notSent;
    EXPECT_TRUE(waitUntil(
        [&] {
            done = acknowledge("events/acknowledge.xml", "text/xml",
                               "<eventsAck><id>" + id + "</id></eventsAck>");
            if (done.status != 503 || done.body.find(": nothing was acknowledged\n") == std::string::npos)
                return true;
            notSent += done.body;
            return false;
        },
        DaemonFixture::kChainMs))
        << notSent;
    EXPECT_EQ(done.status, 204) << done.body << notSent;
    EXPECT_NE(notifiedOn(b, "ana:pw").find("ackDateTime"), std::string::npos);
    EXPECT_EQ(a.stop(servers.aPid), 0);
    EXPECT_EQ(b.stop(servers.bPid), 0);
}

// B has an engine user (admin) and, as the README's chain of servers asks,
// a user of its users.xcfg of the same name and password whose profile
// holds B's device, the rights of its events group and the event's
// variables (its history). A registers as the
// listener of B's events with that login (the registration asks the
// editing right, which only the engine user holds) and reads B's values,
// tree and history with it (the system area, which only the file user
// holds): A lists B's active event, answers B's value of the mirrored set
// point, places B's device in its tree and lists B's occurrence in its
// history.
TEST(DaemonCentralEventsHistory,
     ACentralRegisteredWithTheBuildingsEngineUserReadsItAsItsFileUserOfTheSameLogin) {
    HistoryServers servers;
    servers.start(true, false);
    ASSERT_FALSE(HasFatalFailure());
    DaemonFixture& b = servers.b;
    DaemonFixture& a = servers.a;

    // An occurrence begins on B.
    historyForce(b, 200, "ana:pw");
    const auto valueOf = [](const DaemonFixture& d, const std::string& variable) {
        const std::string body =
            centralRequest(d, "admin:secret", "GET", "user/values.xml?var=" + variable).body;
        const size_t open = body.find("<value>");
        const size_t close = body.find("</value>", open);
        return open == std::string::npos || close == std::string::npos
                   ? std::string()
                   : body.substr(open + 7, close - open - 7);
    };
    // B answers its system area to that login.
    const CentralAnswer own = centralRequest(b, "admin:secret", "GET", "user/values.xml?var=DEV1.SP");
    EXPECT_EQ(own.status, 200) << own.body;
    // A lists B's active event, delivered to its registration.
    std::string active;
    int status = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            active = daemonDigestGet(a, "/services/html5Api/eventsActived.json", status, "admin:secret");
            return active.find(kHistoryName) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << active << a.stderrText();
    // A answers the mirrored set point as B reads it.
    std::string value;
    EXPECT_TRUE(waitUntil(
        [&] {
            value = valueOf(a, "ENG1.DEV1.SP");
            return !value.empty() && std::stod(value) == 200;
        },
        DaemonFixture::kChainMs))
        << value << " " << centralRequest(a, "admin:secret", "GET", "user/values.xml?var=ENG1.DEV1.SP").body
        << a.stderrText();
    // A places B's device in its tree.
    CentralAnswer tree;
    EXPECT_TRUE(waitUntil(
        [&] {
            tree = centralRequest(a, "admin:secret", "GET", "devices/statusTree.xml");
            return tree.status == 200 && tree.body.find("<id>E1.D1</id>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << tree.status << " " << tree.body;
    // A's history lists B's occurrence.
    std::string history;
    EXPECT_TRUE(waitUntil(
        [&] {
            history = historyOf(a);
            return history.find(kHistoryName) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << history << a.stderrText();
    std::printf("A's active list: %s\nA's value of ENG1.DEV1.SP: %s\nA's history: %s\n", active.c_str(),
                value.c_str(), history.c_str());
    EXPECT_EQ(a.stop(servers.aPid), 0);
    EXPECT_EQ(b.stop(servers.bPid), 0);
}

// A mirrors B twice: as ENG1 with the login B's Central profile holds, and
// as ENG2 with a login of B whose profile holds nothing, so that B refuses
// ENG2 its events list and every read. A's history of the period lists
// ENG1's copy of B's occurrence with the group B gives its event, and names
// ENG2, which never got the list of B's events, as a building whose history
// could not be read for the period, refused (with B's status), from the period's
// beginning; the XML form says the same.
TEST(DaemonCentralEventsHistory, ABuildingsGroupIsGivenAndABuildingThatRefusesTheCentralIsNamed) {
    HistoryServers servers;
    servers.start(true, true);
    ASSERT_FALSE(HasFatalFailure());
    DaemonFixture& b = servers.b;
    DaemonFixture& a = servers.a;
    historyForce(b, 200, "ana:pw");

    // The period as the client asks it: from the day before to the day after,
    // on the central's clock.
    const XCDateTime now = a.clockNow();
    const XCDateTime begin = now - XCTimeSpan(1, 0, 0, 0, 0, 0);
    const std::string period =
        "?begin=" + historyStamp(begin) + "&end=" + historyStamp(now + XCTimeSpan(1, 0, 0, 0, 0, 0));
    // ENG2 is named refused as B refuses ENG2's login its events list, from
    // the period's beginning. An answer asked while B is slow to answer at
    // all names ENG2 as not answering (0): the test waits for the refusal.
    const int refusal = centralRequest(b, "eve:pw3", "GET", "user/eventsInfo.xml?info=ALL").status;
    EXPECT_TRUE(refusal == 401 || refusal == 403) << refusal;
    const std::string refusedJson = "{\"engine\":\"ENG2\",\"from\":\"" + historyStamp(begin) +
                                    "\",\"status\":" + std::to_string(refusal) + "}";
    std::string central;
    int status = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            central =
                daemonDigestGet(a, "/services/html5Api/eventsRecords.json" + period, status, "admin:secret");
            return status == 200 && central.find(kHistoryName) != std::string::npos &&
                   central.find(refusedJson) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << central << a.stderrText();
    std::printf("A's history: %s\n", central.c_str());
    // The occurrence of ENG1 with B's group.
    std::smatch row;
    ASSERT_TRUE(std::regex_search(central, row, std::regex("\\{\"id\": *\"ENG1\\.High set point\"[^}]*\\}")))
        << central;
    EXPECT_EQ(historyMember(row[0].str(), "group"), "Plant") << row[0].str();
    std::smatch unread;
    ASSERT_TRUE(std::regex_search(central, unread, std::regex("\"unreadHistories\":\\[[^\\]]*\\]")))
        << central;
    EXPECT_NE(unread[0].str().find(refusedJson), std::string::npos) << unread[0].str();
    EXPECT_EQ(unread[0].str().find("ENG1"), std::string::npos) << unread[0].str();
    const std::string refusedXml = "<unreadHistory><engine>ENG2</engine><from>" + historyStamp(begin) +
                                   "</from><status>" + std::to_string(refusal) + "</status></unreadHistory>";
    std::string xml;
    EXPECT_TRUE(waitUntil(
        [&] {
            xml = daemonDigestGet(a, "/services/user/eventsExtended.xml" + period, status, "admin:secret");
            return xml.find(refusedXml) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << xml;
    EXPECT_NE(xml.find("<group>Plant</group>"), std::string::npos) << xml;
    EXPECT_EQ(a.stop(servers.aPid), 0);
    EXPECT_EQ(b.stop(servers.bPid), 0);
}

namespace {

// A central A listening to B's events (B set up as the README's chain has
// it, A's login a user of B's users.xcfg too, so that it reads B's status),
// B reaching A through a relay that records each delivery.
struct ListsChain {
    DaemonFixture b;
    DaemonFixture a;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<DaemonHttpRelay> toA;
    pid_t bPid = -1;
    pid_t aPid = -1;
    // B's user bob (password pw2) may see its device and nothing else.
    bool meterUser = false;
    // A reaches B through a relay of its own too, that records A's requests.
    bool relayToB = false;
    std::unique_ptr<DaemonHttpRelay> toB;

    // The relay loses the first delivery holding dropOnce; A renews its
    // registration every renewalSeconds (0: its own period).
    // Without engineUser, B has no engine user (A's login is B's user).
    bool start(const std::string& dropOnce = std::string(), int renewalSeconds = 0, bool engineUser = true) {
        slave.reset(
            new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log", b.at("slave.log")}));
        const std::string first = slave->readLine(DaemonFixture::kChainMs);
        if (first.rfind("PORT ", 0) != 0) {
            ADD_FAILURE() << first << slave->errorOutput();
            return false;
        }
        // The slave's set point (16712) is above the event's 100 from the
        // start: B's event is active.
        historyWriteB(b, std::stoi(first.substr(5)), true, true);
        if (!engineUser)
            b.writeEngineFile(b.port());
        if (meterUser) {
            std::string security = b.root().read("mnt/f1/Cfg/security.xcfg");
            centralReplace(security, "</profiles>",
                           "<profile><name>Meter</name><resources><resource><id>D1</id><type>Device</type>"
                           "</resource></resources></profile></profiles>");
            centralReplace(security, "</users>",
                           "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>Meter"
                           "</name></profile></profiles></user></users>");
            b.root().write("mnt/f1/Cfg/security.xcfg", security);
        }
        toA.reset(new DaemonHttpRelay(a.port(), dropOnce));
        if (toA->port <= 0) {
            ADD_FAILURE() << "no relay";
            return false;
        }
        if (relayToB) {
            toB.reset(new DaemonHttpRelay(b.port()));
            if (toB->port <= 0) {
                ADD_FAILURE() << "no relay";
                return false;
            }
        }
        historyWriteA(a, toB ? toB->port : b.port(), true, false, toA->port);
        bPid = b.startServing();
        if (!b.waitForHttp(DaemonFixture::kStartMs)) {
            ADD_FAILURE() << b.stderrText();
            return false;
        }
        std::vector<std::string> env;
        if (renewalSeconds > 0)
            env.push_back("TELVARO_TEST_LISTENER_RENEWAL_S=" + std::to_string(renewalSeconds));
        aPid = a.startServing(env);
        if (!a.waitForHttp(DaemonFixture::kStartMs)) {
            ADD_FAILURE() << a.stderrText();
            return false;
        }
        return true;
    }
    // A's list of active (or notified) events.
    std::string list(const std::string& service = "events/actived.xml") const {
        int status = 0;
        const std::string body = daemonDigestGet(a, "/services/" + service, status, "admin:secret");
        return status == 200 ? body : "(" + std::to_string(status) + ")";
    }
    bool listsEvent(const std::string& service = "events/actived.xml") const {
        return list(service).find(std::string("<id>E1.") + kHistoryEvent + "</id>") != std::string::npos;
    }
    // A's kept file of its buildings' events holds B's.
    bool keepsEvent() const {
        return a.root().read("mnt/f1/Cfg/remote.xevl").find(std::string("E1.") + kHistoryEvent) !=
               std::string::npos;
    }
    // Waits for done, looking at A's lists of active and notified events at
    // each try; with whole, at A's JSON list of active events and its kept
    // file too. Each look that misses B's event is counted in misses, the
    // last one missed in missed.
    bool waitLooking(const std::function<bool()>& done, int ceilingMs, int& misses, std::string& missed,
                     bool whole = false) const {
        return waitUntil(
            [&] {
                for (const char* service : {"events/actived.xml", "events/notified.xml"})
                    if (!listsEvent(service)) {
                        ++misses;
                        missed = service + std::string(": ") + list(service);
                    }
                if (whole && list("html5Api/eventsActived.json").find(kHistoryName) == std::string::npos) {
                    ++misses;
                    missed = "eventsActived.json: " + list("html5Api/eventsActived.json");
                }
                if (whole && !keepsEvent()) {
                    ++misses;
                    missed = "remote.xevl: " + a.root().read("mnt/f1/Cfg/remote.xevl");
                }
                return done();
            },
            ceilingMs);
    }
    // How many registrations of A's listener B was sent through the relay.
    size_t registrationsToB() const {
        size_t count = 0;
        for (const std::string& line : toB->requestLines())
            count += line.rfind("PUT /services/events/listener.xml", 0) == 0 ? 1 : 0;
        return count;
    }
    // A's own view of B's reach (1 answering, 34 out of reach).
    std::string reach() const {
        int status = 0;
        return daemonDigestGet(a, "/services/user/values.xml?var=ENG1.STATUS", status, "admin:secret");
    }
};

} // namespace

// B's active event stays on A's list at every look through B's restart, its
// kill and a restart quick enough to fall between two of A's status
// requests; after each, B's own full list comes to A within seconds.
TEST(DaemonCentralEventsLists, ABuildingsEventStaysListedThroughItsRestartItsKillAndAQuickRestart) {
    ListsChain chain;
    ASSERT_TRUE(chain.start());
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent() && chain.listsEvent("events/notified.xml"); },
                          DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    int misses = 0;
    std::string missed;
    // Looks at A's lists while it waits.
    const auto sampling = [&](const std::function<bool()>& done, int ceilingMs) {
        return chain.waitLooking(done, ceilingMs, misses, missed);
    };
    const auto outOfReach = [&] { return chain.reach().find("<value>34") != std::string::npos; };
    const auto fullListAfter = [&](int mark) {
        return [&, mark] { return chain.toA->lastDelivery(mark, "<all>T</all>") > 0; };
    };

    // Stopped, then started on the same data.
    int mark = chain.toA->last();
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
    EXPECT_TRUE(sampling(outOfReach, DaemonFixture::kChainMs)) << chain.reach();
    chain.bPid = chain.b.startServing();
    ASSERT_TRUE(chain.b.waitForHttp(DaemonFixture::kStartMs)) << chain.b.stderrText();
    EXPECT_TRUE(sampling(fullListAfter(mark), DaemonFixture::kChainMs)) << chain.toA->summary();
    EXPECT_EQ(misses, 0) << "after the restart: " << missed;

    // Killed, then started.
    misses = 0;
    mark = chain.toA->last();
    ::kill(chain.bPid, SIGKILL);
    int status = 0;
    EXPECT_TRUE(chain.b.waitExit(chain.bPid, 30000, status));
    EXPECT_TRUE(sampling(outOfReach, DaemonFixture::kChainMs)) << chain.reach();
    chain.bPid = chain.b.startServing();
    ASSERT_TRUE(chain.b.waitForHttp(DaemonFixture::kStartMs)) << chain.b.stderrText();
    EXPECT_TRUE(sampling(fullListAfter(mark), DaemonFixture::kChainMs))
        << chain.toA->summary() << chain.a.stderrText() << chain.b.stderrText() << chain.reach();
    EXPECT_EQ(misses, 0) << "after the kill: " << missed;

    // Killed and started at once, between two status requests: A registers
    // again within seconds, not at its next renewal minutes later.
    misses = 0;
    mark = chain.toA->last();
    ::kill(chain.bPid, SIGKILL);
    EXPECT_TRUE(chain.b.waitExit(chain.bPid, 30000, status));
    chain.bPid = chain.b.startServing();
    ASSERT_TRUE(chain.b.waitForHttp(DaemonFixture::kStartMs)) << chain.b.stderrText();
    EXPECT_TRUE(sampling(fullListAfter(mark), DaemonFixture::kChainMs))
        << chain.toA->summary() << chain.a.stderrText();
    EXPECT_EQ(misses, 0) << "after the quick restart: " << missed;

    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// The delivery of the event's end is lost between B and A (B was answered
// 204): A's next renewal brings B's full list, and the ended event leaves
// A's list. A delivery that comes through is taken at once, as ever.
TEST(DaemonCentralEventsLists, ADeliveryLostOnTheWayIsRepairedByTheNextRenewal) {
    ListsChain chain;
    ASSERT_TRUE(chain.start("DEACTIVATION", 20));
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent(); }, DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    historyForce(chain.b, 0, "ana:pw");
    ASSERT_TRUE(waitUntil([&] { return !chain.toA->dropped().empty(); }, DaemonFixture::kChainMs))
        << chain.toA->summary();
    // B itself no longer lists it.
    int status = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            return daemonDigestGet(chain.b, "/services/events/actived.xml", status, "ana:pw")
                       .find(kHistoryEvent) == std::string::npos;
        },
        30000));
    // Repaired within a renewal period and a little.
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent(); }, DaemonFixture::kChainMs))
        << chain.list() << chain.toA->summary();
    // Control: the next beginning is delivered and listed.
    historyForce(chain.b, 200, "ana:pw");
    EXPECT_TRUE(waitUntil([&] { return chain.listsEvent(); }, 30000)) << chain.list();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// Users of B register listeners naming A's driver id E1 from B's own
// machine (B has no engine user): ana, who may see B's events, gets a
// listener of her own (after its test request); bob, who may see only the
// device, registers nothing; A's own login moving its listener to an
// address that does not answer the test leaves it where it was. A's
// deliveries stay whole: B's event's end is listed on A.
TEST(DaemonCentralEventsLists, AnotherUsersRegistrationLeavesTheCentralsListenerWhole) {
    ListsChain chain;
    chain.meterUser = true;
    ASSERT_TRUE(chain.start(std::string(), 0, false));
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent(); }, DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    const int registered = chain.toA->last();
    ASSERT_GT(registered, 0);

    PeerProcess stub({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/listener_stub.py"});
    const std::string line = stub.readLine(30000);
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    const auto registration = [&](const std::string& login, int port) {
        const std::string body = "<listener><driverId>E1</driverId><driverName>ENG1</driverName><ip>127.0.0.1"
                                 "</ip><port>" +
                                 std::to_string(port) +
                                 "</port><all>T</all><actived>T</actived><notified>T</notified></listener>";
        return runProgram(
                   {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", login, "-X", "PUT", "-H",
                    "Content-Type: text/xml", "--data-binary", body, "-o", "/dev/null", "-w", "%{http_code}",
                    "http://127.0.0.1:" + std::to_string(chain.b.port()) + "/services/events/listener.xml"},
                   std::string(), 90000)
            .output;
    };
    // bob may see no event: refused, and the stub is never asked.
    EXPECT_EQ(registration("bob:pw2", std::stoi(line.substr(5))), "403");
    // A's login, to an address that does not answer: no move.
    const std::string moved = registration("admin:secret", DaemonFixture::freePort());
    EXPECT_NE(moved.rfind("2", 0), 0u) << moved;
    // ana's registration is a listener of her own, tested first.
    EXPECT_EQ(registration("ana:pw", std::stoi(line.substr(5))), "204");
    EXPECT_EQ(stub.readLine(30000).rfind("REQ PUT /services/events/producer.xml?test=T ", 0), 0u);

    // B's event ends: A is told, and lists it no more.
    historyForce(chain.b, 0, "ana:pw");
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent(); }, 30000))
        << chain.list() << chain.toA->summary();
    // The relay writes an exchange once its connection has ended, which is
    // after A took the delivery and answered it.
    EXPECT_TRUE(waitUntil([&] { return chain.toA->lastDelivery(registered, "DEACTIVATION") > 0; }, 30000))
        << chain.toA->summary();
    // ana's listener is sent what she may see (B's event, its full list
    // or its end).
    bool anaTold = false;
    std::string told;
    for (std::string next; !anaTold && !(next = stub.readLine(30000)).empty();) {
        told += next + "\n";
        anaTold = next.rfind("REQ PUT /services/events/producer.xml 204 ", 0) == 0 &&
                  next.find(kHistoryEvent) != std::string::npos;
    }
    EXPECT_TRUE(anaTold) << told << stub.errorOutput();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// ana, a user of B who may see its events group, registers 33 listeners
// under made-up driver ids: she holds only her login's share of B's table,
// and A's renewal (every 3 s here) is still taken, each with its full
// list, and said nowhere as refused.
TEST(DaemonCentralEventsLists, AUsersListenersUnderOtherIdsLeaveTheCentralsRenewalTaken) {
    ListsChain chain;
    ASSERT_TRUE(chain.start(std::string(), 3, false));
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent(); }, DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    PeerProcess stub({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/listener_stub.py"});
    const std::string line = stub.readLine(30000);
    ASSERT_EQ(line.rfind("PORT ", 0), 0u) << line;
    int taken = 0;
    for (int i = 1; i <= 33; ++i) {
        const std::string body = "<listener><driverId>X" + std::to_string(i) + "</driverId><driverName>X" +
                                 std::to_string(i) + "</driverName><ip>127.0.0.1</ip><port>" +
                                 line.substr(5) +
                                 "</port><all>T</all><actived>T</actived><notified>T</notified></listener>";
        const std::string status =
            runProgram(
                {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-X", "PUT", "-H",
                 "Content-Type: text/xml", "--data-binary", body, "-o", "/dev/null", "-w", "%{http_code}",
                 "http://127.0.0.1:" + std::to_string(chain.b.port()) + "/services/events/listener.xml"},
                std::string(), 90000)
                .output;
        taken += status == "204" ? 1 : 0;
    }
    std::printf("ana's registrations taken: %d of 33\n", taken);
    EXPECT_GE(taken, 1);
    EXPECT_LE(taken, 8);
    // A's next renewals are taken: each brings a full list.
    for (int round = 0; round < 2; ++round) {
        const int mark = chain.toA->last();
        EXPECT_TRUE(waitUntil([&] { return chain.toA->lastDelivery(mark, "<all>T</all>") > 0; }, 30000))
            << chain.toA->summary() << chain.a.stderrText();
    }
    // B's event ends: A is told, and lists it no more.
    historyForce(chain.b, 0, "ana:pw");
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent(); }, 30000))
        << chain.list() << chain.toA->summary();
    EXPECT_EQ(chain.a.stderrText().find("refuses its events listener"), std::string::npos)
        << chain.a.stderrText();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// B restarts without the events rights of A's login: A's registration is
// refused, and B's events, kept while B was away, leave A's lists (B has
// said A may see none of them) rather than staying for ever.
TEST(DaemonCentralEventsLists, ABuildingThatRefusesTheCentralsRegistrationHasItsEventsDropped) {
    ListsChain chain;
    ASSERT_TRUE(chain.start());
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent() && chain.listsEvent("events/notified.xml"); },
                          DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    std::string security = chain.b.root().read("mnt/f1/Cfg/security.xcfg");
    const std::string seen =
        "<profile><name>Central</name><resources><resource><id>D1</id><type>Device</type>"
        "</resource>";
    const size_t at = security.find(seen);
    ASSERT_NE(at, std::string::npos) << security;
    const size_t end = security.find("</resources>", at);
    security.replace(at + seen.size(), end - at - seen.size(), "");
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
    chain.b.root().write("mnt/f1/Cfg/security.xcfg", security);
    chain.bPid = chain.b.startServing();
    ASSERT_TRUE(chain.b.waitForHttp(DaemonFixture::kStartMs)) << chain.b.stderrText();
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent() && !chain.listsEvent("events/notified.xml"); },
                          DaemonFixture::kChainMs))
        << chain.list() << chain.list("events/notified.xml");
    // The refusal is said once on A's error output, and in its status tree.
    const std::string said = "Driver 'ENG1': the remote server 127.0.0.1:" + std::to_string(chain.b.port()) +
                             " refuses its events listener (403): its events are not sent to this server";
    EXPECT_TRUE(waitUntil([&] { return centralCount(chain.a.stderrText(), said) == 1; }, 30000))
        << chain.a.stderrText();
    int status = 0;
    const std::string tree =
        daemonDigestGet(chain.a, "/services/devices/statusTree.xml", status, "admin:secret");
    EXPECT_NE(tree.find("<listenerRefused>403</listenerRefused>"), std::string::npos) << tree;
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// B's user of A's login is removed from its users.xcfg and B reloaded; its
// engine user of the same login, through which A registers and takes B's
// deliveries, stays. A shows B refused, and B's acknowledged active
// occurrence stays in A's lists at every look, through A's renewals of its
// registration; an occurrence B begins while it refuses A is listed on A.
TEST(DaemonCentralEventsLists, ABuildingThatRefusesTheCentralsReadsKeepsItsDeliveredEventsListed) {
    ListsChain chain;
    ASSERT_TRUE(chain.start(std::string(), 5));
    ASSERT_TRUE(waitUntil([&] { return chain.listsEvent() && chain.listsEvent("events/notified.xml"); },
                          DaemonFixture::kChainMs))
        << chain.list() << chain.a.stderrText();
    // Acknowledged on B by its user ana: A lists it acknowledged.
    int status = 0;
    const std::string own =
        daemonDigestGet(chain.b, "/services/html5Api/eventsNotified.json", status, "ana:pw");
    const std::string id = historyMember(own, "id");
    ASSERT_FALSE(id.empty()) << own;
    const CentralAnswer ack = centralRequest(chain.b, "ana:pw", "PUT", "events/acknowledge.xml", "text/xml",
                                             "<eventsAck><id>" + id + "</id></eventsAck>");
    ASSERT_EQ(ack.status, 204) << ack.body;
    ASSERT_TRUE(
        waitUntil([&] { return chain.list("events/notified.xml").find("ackDateTime") != std::string::npos; },
                  DaemonFixture::kChainMs))
        << chain.list("events/notified.xml");

    int misses = 0;
    std::string missed;
    const auto sampling = [&](const std::function<bool()>& done, int ceilingMs) {
        return chain.waitLooking(done, ceilingMs, misses, missed);
    };
    // B's device and its view, read while B answers.
    const std::string view = "devices/varsViewer.xml?id=E1.D1&cxDpi=76&cyDpi=76&fontHeight=10";
    CentralAnswer answered;
    ASSERT_TRUE(waitUntil(
        [&] {
            answered = centralRequest(chain.a, "admin:secret", "GET", view);
            return answered.status == 200;
        },
        DaemonFixture::kChainMs))
        << answered.status << " " << answered.body;
    std::string users = chain.b.root().read("mnt/f1/Cfg/users.xcfg");
    const size_t at = users.find(std::string("<user><id>") + kHistoryCentralUser);
    ASSERT_NE(at, std::string::npos) << users;
    users.erase(at, users.find("</user>", at) + 7 - at);
    chain.b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.bPid, SIGUSR1));
    EXPECT_TRUE(sampling([&] { return chain.reach().find("<value>2050") != std::string::npos; },
                         DaemonFixture::kChainMs))
        << chain.reach();
    // Two renewals of A's registration while B refuses its reads.
    for (int renewal = 0; renewal < 2; ++renewal) {
        const int mark = chain.toA->last();
        EXPECT_TRUE(sampling([&] { return chain.toA->lastDelivery(mark, "<all>T</all>") > 0; },
                             DaemonFixture::kChainMs))
            << chain.toA->summary() << chain.a.stderrText();
    }
    EXPECT_EQ(misses, 0) << missed;
    EXPECT_NE(chain.list("events/notified.xml").find("ackDateTime"), std::string::npos)
        << chain.list("events/notified.xml");
    EXPECT_NE(chain.reach().find("<value>2050"), std::string::npos) << chain.reach();
    // B's device is told refused, by id as by name, and its view is drawn
    // as B gave it; its history past the copy is said refused.
    for (const char* device : {"E1.D1", "ENG1.DEV1"}) {
        const CentralAnswer state = centralRequest(chain.a, "admin:secret", "GET",
                                                   std::string("devices/deviceState.xml?id=") + device);
        EXPECT_EQ(state.status, 200) << device << " " << state.body;
        EXPECT_NE(state.body.find("2050"), std::string::npos) << device << " " << state.body;
    }
    const CentralAnswer refusedView = centralRequest(chain.a, "admin:secret", "GET", view);
    EXPECT_EQ(refusedView.status, 200) << refusedView.body;
    std::smatch unread;
    const std::string history = historyOf(chain.a);
    ASSERT_TRUE(std::regex_search(history, unread, std::regex("\\{\"engine\":\"ENG1\"[^}]*\\}"))) << history;
    EXPECT_NE(unread[0].str().find("\"status\":401"), std::string::npos) << unread[0].str();

    // The occurrence ends on B and a new one begins: A lists the new one,
    // waiting for its acknowledgement.
    historyForce(chain.b, 0, "ana:pw");
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent("events/notified.xml"); }, DaemonFixture::kChainMs))
        << chain.list("events/notified.xml");
    historyForce(chain.b, 200, "ana:pw");
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string notified = chain.list("events/notified.xml");
            return chain.listsEvent() && chain.listsEvent("events/notified.xml") &&
                   notified.find("ackDateTime") == std::string::npos;
        },
        DaemonFixture::kChainMs))
        << chain.list() << chain.list("events/notified.xml") << chain.toA->summary();
    EXPECT_NE(chain.reach().find("<value>2050"), std::string::npos) << chain.reach();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// B has no engine user: A's login is B's user, and is removed from B's
// users.xcfg (B reloaded), so that B refuses every request of A's, its
// listener's registrations included. B's active occurrence stays in A's
// lists (XML and JSON, with B's status) and in A's kept file at every look,
// through A's registrations refused again; once B takes the login again its
// own full list comes, and the occurrence's end on B leaves A's lists.
TEST(DaemonCentralEventsLists, ABuildingWithoutAnEngineUserRefusingTheCentralsLoginKeepsItsEvents) {
    ListsChain chain;
    chain.relayToB = true;
    ASSERT_TRUE(chain.start(std::string(), 5, false));
    ASSERT_TRUE(waitUntil(
        [&] { return chain.listsEvent() && chain.listsEvent("events/notified.xml") && chain.keepsEvent(); },
        90000))
        << chain.list() << chain.a.stderrText();

    int misses = 0;
    std::string missed;
    const auto sampling = [&](const std::function<bool()>& done, int ceilingMs) {
        return chain.waitLooking(done, ceilingMs, misses, missed, true);
    };
    std::string users = chain.b.root().read("mnt/f1/Cfg/users.xcfg");
    const std::string withCentral = users;
    const size_t at = users.find(std::string("<user><id>") + kHistoryCentralUser);
    ASSERT_NE(at, std::string::npos) << users;
    users.erase(at, users.find("</user>", at) + 7 - at);
    chain.b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.bPid, SIGUSR1));
    const std::string said = "Driver 'ENG1': the remote server 127.0.0.1:" + std::to_string(chain.toB->port) +
                             " refuses its events listener (401)";
    EXPECT_TRUE(sampling(
        [&] {
            return chain.reach().find("<value>2050") != std::string::npos &&
                   chain.a.stderrText().find(said) != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << chain.reach() << chain.a.stderrText();
    // Three more registrations refused while A's lists are looked at.
    const size_t refusedFrom = chain.registrationsToB();
    EXPECT_TRUE(sampling([&] { return chain.registrationsToB() >= refusedFrom + 3; }, 90000))
        << chain.toB->summary();
    EXPECT_EQ(misses, 0) << missed;
    EXPECT_NE(chain.list("html5Api/eventsActived.json").find("2050"), std::string::npos)
        << chain.list("html5Api/eventsActived.json");
    EXPECT_NE(chain.a.root().read("mnt/f1/Cfg/remote.xevl").find(std::string("E1.") + kHistoryEvent),
              std::string::npos);

    // The login is taken again: A registers, B's full list comes, and the
    // occurrence's end on B is listed on A.
    const int mark = chain.toA->last();
    chain.b.root().write("mnt/f1/Cfg/users.xcfg", withCentral);
    ASSERT_EQ(0, ::kill(chain.bPid, SIGUSR1));
    EXPECT_TRUE(sampling([&] { return chain.toA->lastDelivery(mark, "<all>T</all>") > 0; }, 90000))
        << chain.toA->summary() << chain.a.stderrText();
    EXPECT_EQ(misses, 0) << missed;
    historyForce(chain.b, 0, "ana:pw");
    EXPECT_TRUE(waitUntil([&] { return !chain.listsEvent(); }, DaemonFixture::kChainMs))
        << chain.list() << chain.toA->summary();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// B's occurrence acknowledged on A through the client's request stays in
// A's notified list at every look, acknowledged from A's answer on, through
// B's delivery of the acknowledgement.
TEST(DaemonCentralEventsLists, AnOccurrenceAcknowledgedOnTheCentralStaysListed) {
    ListsChain chain;
    ASSERT_TRUE(chain.start());
    const std::string id = std::string("E1.") + kHistoryEvent;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string notified = chain.list("events/notified.xml");
            return chain.listsEvent("events/notified.xml") &&
                   notified.find("<canAcknowledge>T</canAcknowledge>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << chain.list("events/notified.xml") << chain.a.stderrText();
    const int mark = chain.toA->last();
    // A asks no login (curl would send the body only after a challenge).
    const ProgramResult ack = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "-X", "PUT", "-H", "Content-Type: application/json",
         "--data-binary", "{\"eventsAck\":{\"ids\":[\"" + id + "\"]}}", "-o", "-", "-w", "\n%{http_code}",
         "http://127.0.0.1:" + std::to_string(chain.a.port()) + "/services/html5Api/eventsAcknowledge.json"},
        std::string(), 90000);
    ASSERT_EQ(ack.output.substr(ack.output.rfind('\n') + 1), "204") << ack.output;
    int misses = 0;
    std::string missed;
    const auto acknowledgedListed = [&] {
        const std::string notified = chain.list("events/notified.xml");
        if (chain.listsEvent("events/notified.xml") && notified.find("<ackDateTime>") != std::string::npos)
            return true;
        ++misses;
        missed = notified;
        return false;
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            acknowledgedListed();
            return chain.toA->lastDelivery(mark, "ACKNOWLEDGE") > 0;
        },
        DaemonFixture::kChainMs))
        << chain.toA->summary();
    EXPECT_TRUE(acknowledgedListed());
    EXPECT_EQ(misses, 0) << missed;
    // Still active, so still listed as such.
    EXPECT_TRUE(chain.listsEvent()) << chain.list();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}

// B hangs (SIGSTOP) and A restarts meanwhile: A lists B's active and
// notified occurrence as it last knew it at every look from its first
// answer on, each look telling B's status beside it: not read yet (4) until
// A finds B silent, out of reach (34) then, and none once B's own list has
// come after SIGCONT; B's device stays in A's tree and answers its state,
// out of reach, and its view is drawn as B gave it before.
TEST(DaemonCentralEventsLists, ACentralRestartedWhileItsBuildingHangsKeepsItsDevicesAndAlarms) {
    ListsChain chain;
    ASSERT_TRUE(chain.start());
    const auto treeLists = [&] {
        return centralRequest(chain.a, "admin:secret", "GET", "devices/statusTree.xml");
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            return chain.listsEvent() && chain.listsEvent("events/notified.xml") &&
                   treeLists().body.find("<id>E1.D1</id>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << chain.list() << treeLists().body << chain.a.stderrText();
    const std::string view = "devices/varsViewer.xml?id=E1.D1&cxDpi=76&cyDpi=76&fontHeight=10";
    CentralAnswer drawn;
    ASSERT_TRUE(waitUntil(
        [&] {
            drawn = centralRequest(chain.a, "admin:secret", "GET", view);
            return drawn.status == 200;
        },
        DaemonFixture::kChainMs))
        << drawn.status << " " << drawn.body;
    // B answers: its occurrence carries no status of B.
    for (const char* service : {"events/actived.xml", "events/notified.xml"})
        EXPECT_EQ(chain.list(service).find("<buildingStatus>"), std::string::npos) << chain.list(service);
    ASSERT_EQ(0, ::kill(chain.bPid, SIGSTOP));
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    chain.aPid = chain.a.startServing();
    ASSERT_TRUE(chain.a.waitForHttp(DaemonFixture::kStartMs)) << chain.a.stderrText();
    const std::string occurrence = std::string("<id>E1.") + kHistoryEvent + "</id>";
    int misses = 0;
    std::string missed;
    std::set<std::string> told;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const char* service : {"events/actived.xml", "events/notified.xml"}) {
                const std::string listed = chain.list(service);
                const size_t at = listed.find("<buildingStatus>");
                if (listed.find(occurrence) == std::string::npos || at == std::string::npos) {
                    ++misses;
                    missed = listed;
                } else {
                    told.insert(listed.substr(at, listed.find('<', at + 1) - at));
                }
            }
            return chain.reach().find("<value>34") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << chain.reach();
    EXPECT_EQ(misses, 0) << missed;
    EXPECT_EQ(told.count("<buildingStatus>4"), 1u) << ::testing::PrintToString(told);
    for (const char* service : {"events/actived.xml", "events/notified.xml"})
        EXPECT_NE(chain.list(service).find("<buildingStatus>34</buildingStatus>"), std::string::npos)
            << chain.list(service);
    int status = 0;
    const std::string json =
        daemonDigestGet(chain.a, "/services/html5Api/eventsActived.json", status, "admin:secret");
    EXPECT_NE(json.find("\"buildingStatus\""), std::string::npos) << json;
    const CentralAnswer tree = treeLists();
    EXPECT_NE(tree.body.find("<id>E1.D1</id>"), std::string::npos) << tree.body;
    const CentralAnswer state =
        centralRequest(chain.a, "admin:secret", "GET", "devices/deviceState.xml?id=E1.D1");
    EXPECT_EQ(state.status, 200) << state.body;
    EXPECT_NE(state.body.find("34"), std::string::npos) << state.body;
    // The view B gave before A's restart is drawn.
    const CentralAnswer kept = centralRequest(chain.a, "admin:secret", "GET", view);
    EXPECT_EQ(kept.status, 200) << kept.body;
    ASSERT_EQ(0, ::kill(chain.bPid, SIGCONT));
    // B's full list replaces what A kept: listed again without B's status.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const char* service : {"events/actived.xml", "events/notified.xml"}) {
                const std::string listed = chain.list(service);
                if (listed.find(occurrence) == std::string::npos ||
                    listed.find("<buildingStatus>") != std::string::npos)
                    return false;
            }
            return true;
        },
        DaemonFixture::kChainMs))
        << chain.list() << chain.list("events/notified.xml") << chain.a.stderrText();
    EXPECT_EQ(chain.a.stop(chain.aPid), 0);
    EXPECT_EQ(chain.b.stop(chain.bPid), 0);
}
