// A central server made from the README's chain example over a building
// whose meter is served by the pymodbus slave, when the building stops
// answering (its daemon stopped with SIGSTOP, then a socket that takes
// connections and answers nothing in its place), refuses the central's
// login, answers a head and then drips its body, or changes what that
// login may do: the requests that need the
// building are answered soon, as not made, while the central's other
// requests (its own values, its files) are answered as if the building
// were not there; a refusal is the building's status until the building
// takes the login again, and then it is read anew without a restart; what
// the central offers on a mirrored device follows the building's rights.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// The building's event over the meter's set point, in an events group the
// building's user demo (the central's login there) reads.
const char kReachGroup[] = "A1A1A1A1-0000-0000-0000-000000000002";

void reachAddEvent(const DaemonFixture& b) {
    b.root().write("mnt/f1/Cfg/default.xeve",
                   std::string("<main><eventsGroups><eventsGroup><id>") + kReachGroup +
                       "</id><name>Plant</name></eventsGroup></eventsGroups><events><event>"
                       "<id>0F0F0F0F-1111-2222-3333-444455556677</id><name>High set point</name>"
                       "<description>SP above 100</description><condition>[Meter.SP]&gt;100</condition>"
                       "<record>T</record><eventsGroups><id>" +
                       kReachGroup + "</id></eventsGroups></event></events></main>");
    std::string security = b.root().read("mnt/f1/Cfg/security.xcfg");
    std::string rights;
    for (const char* type : {"EventActived", "EventNotified", "EventAcknowledge", "EventLogger"})
        rights += std::string("<resource><id>") + kReachGroup + "</id><type>" + type + "</type></resource>";
    rights += "<resource><id>High set point</id><type>EventVariables</type></resource>";
    centralReplace(security, "<resource><id>SystemEvents</id>", rights + "<resource><id>SystemEvents</id>");
    b.root().write("mnt/f1/Cfg/security.xcfg", security);
}

std::string reachValue(const DaemonFixture& d, const std::string& user, const std::string& variable) {
    const std::string body = centralRequest(d, user, "GET", "user/values.xml?var=" + variable).body;
    std::smatch found;
    return std::regex_search(body, found, std::regex("<value>([^<]*)</value>")) ? found[1].str()
                                                                                : std::string();
}

// The day around the central's now, as the client's events page asks it.
std::string reachHistoryTarget(const DaemonFixture& central) {
    const std::time_t now = static_cast<std::time_t>(central.clockSeconds());
    char begin[32], end[32];
    std::tm t{};
    const std::time_t from = now - 86400, to = now + 86400;
    gmtime_r(&from, &t);
    std::strftime(begin, sizeof begin, "%d%m%Y%H%M%S", &t);
    gmtime_r(&to, &t);
    std::strftime(end, sizeof end, "%d%m%Y%H%M%S", &t);
    return "http://127.0.0.1:" + std::to_string(central.port()) +
           "/services/html5Api/eventsRecords.json?begin=" + begin + "&end=" + end;
}

// One answer of a flood: its status and how long it took, in ms.
struct ReachAnswer {
    int status = 0;
    long long ms = 0;
};

// Sends the same request `count` times at once (curl's parallel
// transfers); each answer, in the order they ended.
std::vector<ReachAnswer> reachFlood(const std::string& user, const std::string& method,
                                    const std::string& url, const std::string& type, const std::string& body,
                                    int count) {
    std::vector<std::string> argv = {"/usr/bin/curl",
                                     "-s",
                                     "--no-progress-meter",
                                     "--parallel",
                                     "--parallel-immediate",
                                     "--parallel-max",
                                     "50",
                                     "--max-time",
                                     "100",
                                     "--digest",
                                     "-u",
                                     user,
                                     "-X",
                                     method,
                                     "-w",
                                     "%{http_code} %{time_total}\\n"};
    if (!type.empty()) {
        argv.push_back("-H");
        argv.push_back("Content-Type: " + type);
        argv.push_back("--data-binary");
        argv.push_back(body);
    }
    for (int i = 0; i < count; ++i) {
        argv.push_back("-o");
        argv.push_back("/dev/null");
        argv.push_back(url);
    }
    const ProgramResult r = runProgram(argv, std::string(), 150000);
    std::vector<ReachAnswer> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        ReachAnswer answer;
        double seconds = 0;
        if (std::sscanf(line.c_str(), "%d %lf", &answer.status, &seconds) != 2)
            continue;
        answer.ms = static_cast<long long>(seconds * 1000);
        out.push_back(answer);
    }
    return out;
}

// How long a GET of the central took, in ms, and its status.
struct ReachTimed {
    long long ms = 0;
    int status = 0;
};

ReachTimed reachTimedGet(const DaemonFixture& d, const std::string& user, const std::string& target) {
    const auto began = std::chrono::steady_clock::now();
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", user, "-o", "/dev/null",
                    "-w", "%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + target},
                   std::string(), 90000);
    ReachTimed out;
    out.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                 .count();
    out.status = std::atoi(r.output.c_str());
    return out;
}

// While the floods run: another user's value the central holds itself,
// and a file of the client, asked one after the other until the floods
// end; the slowest answer of each, in ms (-1 for one that was not 200).
struct ReachProbe {
    long long slowestValue = 0;
    long long slowestFile = 0;
    int samples = 0;
};

void reachProbeWhile(const DaemonFixture& a, const std::string& user, const std::function<bool()>& running,
                     ReachProbe& probe) {
    do {
        const ReachTimed value = reachTimedGet(a, user, "/services/user/values.xml?var=SiteA.STATUS");
        const ReachTimed file = reachTimedGet(a, user, "/html5/index.html");
        probe.slowestValue = value.status == 200 ? std::max(probe.slowestValue, value.ms) : -1;
        probe.slowestFile = file.status == 200 ? std::max(probe.slowestFile, file.ms) : -1;
        ++probe.samples;
        if (probe.slowestValue < 0 || probe.slowestFile < 0)
            return;
    } while (running());
}

// The other user's probes (his value, a file of the client) beside a flood
// of the same size while the building answers: 40 reads of the meter's
// values (the operator) and 40 events pages (demo). Their slowest answer
// is the machine's pace under such a flood in this run (emulated, loaded
// or not), which the probes beside a flood of a silent building are
// judged against. A reference under 200 ms counts as 200 ms, which keeps
// the bound at 2 s on a fast machine.
long long reachReferenceMs(const DaemonFixture& a) {
    std::atomic<int> running{2};
    std::thread values([&] {
        reachFlood("op:op", "GET",
                   "http://127.0.0.1:" + std::to_string(a.port()) +
                       "/services/html5Api/values.json?id=SiteA.DemoMeter",
                   "", "", 40);
        --running;
    });
    std::thread history([&] {
        reachFlood("demo:demo", "GET", reachHistoryTarget(a), "", "", 40);
        --running;
    });
    ReachProbe reference;
    reachProbeWhile(
        a, "op:op", [&] { return running.load() > 0 || reference.samples < 5; }, reference);
    values.join();
    history.join();
    EXPECT_GE(reference.slowestValue, 0);
    EXPECT_GE(reference.slowestFile, 0);
    std::printf(
        "reference flood, the building answering: slowest value %lld ms, slowest file %lld ms over %d "
        "samples\n",
        reference.slowestValue, reference.slowestFile, reference.samples);
    return std::max<long long>(200, std::max(reference.slowestValue, reference.slowestFile));
}

// The probes beside the flood of a building that does not answer are
// answered within 25 times the reference: they need nothing of the
// building, and a worker queue held by its exchanges (2 to 5 s each, forty
// of them queued) would keep them for tens of seconds. (Natively they took
// up to 1.4 s beside a reference of 60 ms; under qemu 2 s; in a 2-core
// root on a loaded host 2.5 s beside a reference under 200 ms.)
const long long kReachProbeRatio = 25;

// 40 forcings of the meter (the operator) and 40 requests of the events
// page (demo) at once, the other user probing meanwhile: every forcing is
// answered as not made (but one sent before the central knew the building
// silent, answered as of unknown outcome), and every events page, within
// the bounds of the
// exchanges with the building (2 s for the one before it, 5 s for the
// forcing's own, 2.5 s for the events page's part of the building), with
// a margin for slow machines; the events page is answered from the copy
// with its note.
void reachFloodBuilding(const DaemonFixture& a, const char* what, long long referenceMs) {
    SCOPED_TRACE(what);
    std::vector<ReachAnswer> forcings, pages;
    std::atomic<int> running{2};
    std::thread forcing([&] {
        forcings = reachFlood(
            "op:op", "PUT",
            "http://127.0.0.1:" + std::to_string(a.port()) +
                "/services/devices/forceVariables.xml?id=SiteA.Meter",
            "text/xml",
            "<forceVariables><forceVar><forceName>SiteA.Meter.SP</forceName><forceValue>77</forceValue>"
            "</forceVar></forceVariables>",
            40);
        --running;
    });
    std::thread history([&] {
        pages = reachFlood("demo:demo", "GET", reachHistoryTarget(a), "", "", 40);
        --running;
    });
    ReachProbe byOp;
    reachProbeWhile(
        a, "op:op", [&] { return running.load() > 0; }, byOp);
    forcing.join();
    history.join();
    std::printf("%s: slowest value %lld ms, slowest file %lld ms over %d samples\n", what, byOp.slowestValue,
                byOp.slowestFile, byOp.samples);
    EXPECT_GE(byOp.slowestValue, 0);
    EXPECT_LE(byOp.slowestValue, kReachProbeRatio * referenceMs) << "reference " << referenceMs << " ms";
    EXPECT_GE(byOp.slowestFile, 0);
    EXPECT_LE(byOp.slowestFile, kReachProbeRatio * referenceMs) << "reference " << referenceMs << " ms";
    // What each answer was, for the messages: status and ms, in the order
    // they ended.
    const auto seen = [](const std::vector<ReachAnswer>& answers) {
        std::string text;
        for (const ReachAnswer& answer : answers)
            text += " " + std::to_string(answer.status) + "/" + std::to_string(answer.ms);
        return text;
    };
    ASSERT_EQ(forcings.size(), 40u);
    long long slowestForcing = 0, slowestPage = 0;
    // The one forcing that may have gone to the building before the
    // central knew it silent is of unknown outcome (504); every other one
    // was not sent (503).
    int sent = 0;
    for (const ReachAnswer& answer : forcings) {
        EXPECT_TRUE(answer.status == 503 || answer.status == 504) << seen(forcings);
        sent += answer.status == 504 ? 1 : 0;
        slowestForcing = std::max(slowestForcing, answer.ms);
    }
    EXPECT_LE(sent, 1) << seen(forcings);
    ASSERT_EQ(pages.size(), 40u);
    for (const ReachAnswer& answer : pages) {
        EXPECT_EQ(answer.status, 200) << seen(pages);
        slowestPage = std::max(slowestPage, answer.ms);
    }
    std::printf("%s: slowest forcing %lld ms, slowest events page %lld ms\n", what, slowestForcing,
                slowestPage);
    EXPECT_LE(slowestForcing, 15000) << "forcings (status/ms):" << seen(forcings);
    EXPECT_LE(slowestPage, 15000) << "events pages (status/ms):" << seen(pages);
    const std::string page = runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u",
                                         "demo:demo", reachHistoryTarget(a)})
                                 .output;
    EXPECT_NE(page.find("\"unreadHistories\":[{\"engine\":\"SiteA\""), std::string::npos) << page;
}

// The scripted building of the bound's tests, serving from the folder: its
// list names its meter and then 100,000 devices more (F1 ...), each without
// variables; the meter has VL1 (231.5). The list's text in list, and the
// peer's command.
std::vector<std::string> buildingListingMoreDevices(const ScratchFolder& folder, std::string& list) {
    folder.makeDirs("serve");
    list = "<devicesSelectionInfo><deviceId>d1</deviceId><eventId>e1</eventId>"
           "<calculatedVariablesId>c1</calculatedVariablesId><devices>"
           "<device><id>Meter</id><guid>G0</guid><type>GMODBUS</type><scada>T</scada></device>";
    for (int i = 1; i <= 100000; ++i)
        list += "<device><id>F" + std::to_string(i) + "</id><guid>G" + std::to_string(i) +
                "</guid><type>GMODBUS</type><scada>T</scada></device>";
    list += "</devices></devicesSelectionInfo>";
    folder.write("serve/devicesSelectionInfo.xml", list);
    folder.write("serve/varInfo.xml", "<varInfo/>");
    folder.write("serve/varInfo.xml@Meter",
                 "<varInfo><var><idEx>Meter.VL1</idEx><title><text><textStr>VL1</textStr></text></title>"
                 "<sampleMode>average</sampleMode><varType>double</varType><hasScada>T</hasScada></var>"
                 "</varInfo>");
    return {"/usr/bin/python3",
            std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py",
            "--log",
            folder.at("requests.log"),
            "--user",
            "demo",
            "--password",
            "demo",
            "--serve",
            folder.at("serve"),
            "--value",
            "Meter.VL1=231.5"};
}

// Starts `a` as the central over the scripted building (whose first line
// is "PORT n"), mirroring at most `bound` devices of one building (0: the
// server's own bound); the building's address ("127.0.0.1:n") in address.
void startCentralOverListingBuilding(DaemonFixture& a, PeerProcess& building, int bound, pid_t& pid,
                                     std::string& address) {
    const std::string ready = building.readLine(20000);
    ASSERT_EQ(ready.rfind("PORT ", 0), 0u) << ready << building.errorOutput();
    address = "127.0.0.1:" + ready.substr(5);
    centralWriteCentral(a, std::stoi(ready.substr(5)));
    std::vector<std::string> environment = DaemonFixture::memoryEnvironment();
    if (bound > 0)
        environment.push_back("TELVARO_TEST_MIRROR_DEVICE_BOUND=" + std::to_string(bound));
    pid = a.startServing(environment);
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
}

// The scripted building offers its meter alone for mirroring and refuses
// the device information of every other id (404, as a building does for
// an id it does not describe).
void offerTheMeterAloneForMirroring(const ScratchFolder& folder) {
    folder.write("serve/devicesSelectionInfo.xml",
                 "<devicesSelectionInfo><deviceId>d1</deviceId><eventId>e1</eventId>"
                 "<calculatedVariablesId>c1</calculatedVariablesId><devices>"
                 "<device><id>Meter</id><guid>G0</guid><type>GMODBUS</type><scada>T</scada></device>"
                 "</devices></devicesSelectionInfo>");
    folder.write("serve/deviceInfo.xml", "");
    folder.write("serve/deviceInfo.xml.status", "404\n");
    folder.write("serve/deviceInfo.xml@Meter",
                 "<devices><device><id>Meter</id><name>Meter</name><views/></device></devices>");
}

// A list cut at a bound of 20 in the status tree, in XML and in the JSON
// the start page reads: the bound and one listed, a figure the tree marks
// as no count of the list (it lists more, how many more is not known).
void expectTheTreeToMarkTheListCutAtTwenty(const DaemonFixture& a) {
    const std::string tree = centralRequest(a, "op:op", "GET", "devices/statusTree.xml").body;
    EXPECT_NE(tree.find("<devicesPastBound><listed>21</listed><mirrored>20</mirrored><listedCut>T</listedCut>"
                        "</devicesPastBound>"),
              std::string::npos)
        << tree.substr(0, 2000);
    const std::string json = centralRequest(a, "op:op", "GET", "html5Api/devicesStatus.json").body;
    EXPECT_NE(json.find(R"("devicesPastBound": {"listed": "21","listedCut": "T","mirrored": "20"})"),
              std::string::npos)
        << json.substr(0, 2000);
}

// A device list cut at a bound of 20: said once in the central's output
// and marked cut in the status tree, no id past the bound asked of, the
// meter within it described.
void expectTheListCutAtTwentyOnce(const DaemonFixture& a, const ScratchFolder& folder,
                                  const std::string& address) {
    const std::string said =
        "Driver 'SiteA': the remote server " + address +
        " lists more than the 20 devices this server mirrors of one server (its list was "
        "read no further): the first 20 of its list are mirrored";
    EXPECT_EQ(centralCount(a.stderrText(), said), 1u) << a.stderrText();
    expectTheTreeToMarkTheListCutAtTwenty(a);
    EXPECT_EQ(folder.read("requests.log").find("id=F20"), std::string::npos)
        << "an id past the bound asked of";
    const CentralAnswer info = centralRequest(a, "op:op", "GET", "devices/deviceInfo.xml?id=SiteA.Meter");
    EXPECT_EQ(info.status, 200) << info.body;
    EXPECT_NE(info.body.find("<name>SiteA.Meter</name>"), std::string::npos) << info.body;
}

} // namespace

TEST(DaemonCentralReach, AStoppedOrSilentBuildingCostsOnlyTheRequestsThatNeedIt) {
    CentralChain chain;
    chain.changeBuilding = reachAddEvent;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;

    // The central knows the meter's variables.
    ASSERT_TRUE(waitUntil(
        [&] {
            return centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoMeter")
                       .body.find("SiteA.Meter.SP") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << a.stderrText();
    // Control: a building that answers is read and forced as ever.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string v = reachValue(a, "op:op", "SiteA.Meter.VL1");
            return !v.empty() && v != "-";
        },
        30000));
    const CentralAnswer forced =
        centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter", "text/xml",
                       "<forceVariables><forceVar><forceName>SiteA.Meter.SP</forceName><forceValue>155"
                       "</forceValue></forceVar></forceVariables>");
    EXPECT_EQ(forced.status, 204) << forced.body;
    EXPECT_TRUE(waitUntil(
        [&] { return b.root().read("slave.log").find("set 6 addr 10 values 155") != std::string::npos; },
        30000));
    // The set point begins the building's event, which the central's events
    // page lists from the building.
    std::string page;
    ASSERT_TRUE(waitUntil(
        [&] {
            page = runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "demo:demo",
                               reachHistoryTarget(a)})
                       .output;
            return page.find("High set point") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << page;

    // The machine's pace beside such a flood, with the building answering.
    const long long referenceMs = reachReferenceMs(a);
    // The building's daemon stopped: its connections are taken, nothing
    // is answered.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    reachFloodBuilding(a, "building stopped", referenceMs);
    // Out of reach by now: said so, its history page still from the copy.
    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.STATUS") == "34.000000"; }, 30000));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    EXPECT_EQ(b.stop(chain.buildingPid), 0);

    // In its place a socket that takes every connection and answers
    // nothing.
    b.releasePort();
    PeerProcess silent({"/usr/bin/python3", "-c",
                        "import socket,sys\n"
                        "s=socket.socket()\n"
                        "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
                        "s.bind(('127.0.0.1',int(sys.argv[1])))\n"
                        "s.listen(256)\n"
                        "print('LISTENING',flush=True)\n"
                        "kept=[]\n"
                        "while True:\n"
                        "    c,_=s.accept()\n"
                        "    kept.append(c)\n",
                        std::to_string(b.port())});
    ASSERT_EQ(silent.readLine(30000), "LISTENING") << silent.errorOutput();
    reachFloodBuilding(a, "a socket that never answers", referenceMs);
    silent.stop();
    EXPECT_EQ(a.stop(chain.centralPid), 0);
}

TEST(DaemonCentralReach, ARefusedBuildingIsShownRefusedAndReadAgainOnceItTakesTheLogin) {
    // The building has no user demo, the central's login there: it refuses
    // every request of the central.
    CentralChain chain;
    std::string users;
    chain.changeBuilding = [&users](const DaemonFixture& b) {
        users = b.root().read("mnt/f1/Cfg/users.xcfg");
        std::string other = users;
        centralReplace(other, "<name>demo</name>", "<name>someone</name>");
        b.root().write("mnt/f1/Cfg/users.xcfg", other);
    };
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;

    // Shown refused, in its status and once in the log, its devices
    // without values: from the central's first status exchange on, which
    // comes as its start ends (the ceiling of a start).
    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.STATUS") == "2050.000000"; },
                          DaemonFixture::kStartMs))
        << reachValue(a, "op:op", "SiteA.STATUS") << a.stderrText();
    const std::string refusal = "Driver 'SiteA': the remote server 127.0.0.1:" + std::to_string(b.port()) +
                                " refuses its login (401)";
    EXPECT_TRUE(waitUntil([&] { return centralCount(a.stderrText(), refusal) == 1; }, 30000))
        << a.stderrText();
    const CentralAnswer tree = centralRequest(a, "op:op", "GET", "devices/statusTree.xml");
    EXPECT_NE(tree.body.find("STATUS_REFUSED"), std::string::npos) << tree.body;

    // The building given the user and reloaded: read anew, its devices and
    // their values, without a restart of the central.
    b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const CentralAnswer info =
                centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoMeter");
            const std::string v = reachValue(a, "op:op", "SiteA.Meter.VL1");
            return info.body.find("SiteA.Meter.SP") != std::string::npos && !v.empty() && v != "-";
        },
        DaemonFixture::kChainMs))
        << centralRequest(a, "op:op", "GET", "user/values.xml?var=SiteA.Meter.VL1&var=SiteA.STATUS").body
        << a.stderrText();
    EXPECT_EQ(reachValue(a, "op:op", "SiteA.STATUS"), "1.000000");
    EXPECT_EQ(centralCount(a.stderrText(), refusal), 1u) << a.stderrText();
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

TEST(DaemonCentralReach, ABuildingThatRefusesAfterItWasReadIsReadAnewOnceItTakesTheLoginAgain) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    // The central's devices one may choose (its own stamps left out, which
    // a change of its mirror renews).
    const auto selection = [&] {
        const std::string body =
            centralRequest(a, "op:op", "GET", "devices/devicesSelectionInfo.xml?type=SCADA").body;
        const size_t from = body.find("<devices>");
        return from == std::string::npos ? body : body.substr(from);
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string v = reachValue(a, "op:op", "SiteA.Meter.VL1");
            return selection().find("DemoMeter") != std::string::npos && !v.empty() && v != "-";
        },
        DaemonFixture::kChainMs))
        << selection() << a.stderrText();
    const std::string before = selection();
    // While the building answers, its own answers: the meter's model has no
    // set-up page.
    const CentralAnswer setup = centralRequest(a, "op:op", "GET", "devices/readSetup.xml?id=SiteA.DemoMeter");
    EXPECT_EQ(setup.status, 501) << setup.body;
    EXPECT_EQ(setup.body, "This device model has no such page\n");

    // The building loses the central's user, then has it again, each with
    // a reload: refused meanwhile, then read anew, what the central offers
    // of its devices as before.
    const std::string users = b.root().read("mnt/f1/Cfg/users.xcfg");
    std::string other = users;
    centralReplace(other, "<name>demo</name>", "<name>someone</name>");
    b.root().write("mnt/f1/Cfg/users.xcfg", other);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.STATUS") == "2050.000000"; },
                          DaemonFixture::kChainMs))
        << reachValue(a, "op:op", "SiteA.STATUS");
    // What only the building gives is said refused by it, in the words the
    // client's pages read: never a model without the page, an unknown
    // device, or a bare failure. The pump's choice of variables was never
    // given to the central; the meter's set-up page (none in its model,
    // 501 while the building answers) is not read either.
    const size_t slaveBefore = b.root().read("slave.log").size();
    const struct {
        const char* method;
        const char* request;
        int status;
        const char* words;
    } refusedCases[] = {
        {"GET", "devices/readSetup.xml?id=SiteA.DemoMeter", 403,
         "The building server refused the set-up page (401)"},
        {"GET", "html5Api/varsSelection.json?type=SCADA&id=SiteA.DemoPump", 403,
         "The building server refused the choice of its device's variables (401)"},
        {"GET", "devices/varsSelection.xml?type=SCADA&id=SiteA.Pump", 403,
         "The building server refused the choice of its device's variables (401)"},
        {"PUT", "devices/writeSetup.xml?id=SiteA.DemoMeter", 400,
         "The building server refused the set-up (401)"},
    };
    for (const auto& c : refusedCases) {
        const CentralAnswer answer =
            std::string(c.method) == "PUT"
                ? centralRequest(a, "op:op", "PUT", c.request, "text/xml", "<setup/>")
                : centralRequest(a, "op:op", "GET", c.request);
        EXPECT_EQ(answer.status, c.status) << c.request << ": " << answer.body;
        EXPECT_EQ(answer.body.rfind(c.words, 0), 0u) << c.request << ": " << answer.body;
    }
    EXPECT_EQ(b.root().read("slave.log").substr(slaveBefore).find("set "), std::string::npos);
    b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string v = reachValue(a, "op:op", "SiteA.Meter.VL1");
            return !v.empty() && v != "-";
        },
        DaemonFixture::kChainMs))
        << a.stderrText();
    std::string after;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = selection();
            return after == before;
        },
        DaemonFixture::kChainMs))
        << "before the refusal:\n"
        << before << "\nafter it:\n"
        << after;
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

TEST(DaemonCentralReach, WhatTheCentralOffersFollowsTheBuildingsRights) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    const auto canForce = [&] {
        const std::string body =
            centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter").body;
        std::smatch found;
        return std::regex_search(body, found, std::regex("\"canForce\": *\"([TF])\"")) ? found[1].str()
                                                                                       : std::string();
    };
    ASSERT_TRUE(waitUntil([&] { return canForce() == "T"; }, DaemonFixture::kChainMs)) << a.stderrText();

    // The rights' stamps the building's status announces.
    const auto rightsStamps = [&] {
        const std::string body = centralRequest(b, "demo:demo", "GET", "system/status.xml").body;
        std::smatch users, rights;
        if (!std::regex_search(body, rights, std::regex("<authoritationId>([^<]*)</authoritationId>")) ||
            !std::regex_search(body, users, std::regex("<usersDataBaseId>([^<]*)</usersDataBaseId>")))
            return std::string();
        return rights[1].str() + "." + users[1].str();
    };
    // The building's user demo loses the forcing of the meter, then has it
    // again: each reload announces the change in the building's status,
    // and the central's offer follows it within a few of its 5 s status
    // requests (with a margin for a busy machine), each change alike.
    const std::string security = b.root().read("mnt/f1/Cfg/security.xcfg");
    std::string without = security;
    centralReplace(without, "<resource><id>DemoMeter</id><type>DeviceForce</type></resource>", "");
    for (const auto& change :
         {std::make_pair(without, std::string("F")), std::make_pair(security, std::string("T"))}) {
        SCOPED_TRACE("canForce " + change.second);
        const std::string stamps = rightsStamps();
        ASSERT_FALSE(stamps.empty());
        b.root().write("mnt/f1/Cfg/security.xcfg", change.first);
        ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
        EXPECT_TRUE(waitUntil([&] { return !rightsStamps().empty() && rightsStamps() != stamps; }, 30000));
        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitUntil([&] { return canForce() == change.second; }, DaemonFixture::kChainMs))
            << canForce();
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                .count();
        std::printf("canForce %s on the central %lld ms after the building announced it\n",
                    change.second.c_str(), ms);
        EXPECT_LE(ms, 20000);
        // op holds the forcing here: a refusal is the building's, and says
        // so; the chain's user demo holds none, so nothing says the
        // building refuses it.
        const std::string told =
            centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter").body;
        EXPECT_EQ(told.find("\"buildingRefusesForce\": \"T\"") != std::string::npos, change.second == "F")
            << told;
        const std::string own =
            centralRequest(a, "demo:demo", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter").body;
        EXPECT_EQ(own.find("buildingRefusesForce"), std::string::npos) << own;
    }
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

namespace {

// Each variable's value in one answer of user/values.xml, by name.
std::map<std::string, std::string> valuesByName(DaemonFixture& d, const std::string& request) {
    const std::string body = centralRequest(d, "demo:demo", "GET", request).body;
    std::map<std::string, std::string> out;
    const std::regex one("<id>([^<]*)</id><value>([^<]*)</value>");
    for (std::sregex_iterator it(body.begin(), body.end(), one), end; it != end; ++it)
        out[(*it)[1].str()] = (*it)[2].str();
    return out;
}

} // namespace

// The building hangs (SIGSTOP) while a client reads its meter: the meter's
// status is never without a value (the building's while its own is not
// fresh, its own otherwise), the time of its last reading stays the one
// last read, and the building is said out of reach (34) within the
// README's time; the meter's status then says it too. A read of the
// central's between the client's last look and the stop (or one on its way
// at the stop) may still bring a later reading than the one the client saw
// last: the reading may move on that once, never back and never again
// while the building hangs.
TEST(DaemonCentralReach, AMirroredStatusAndLastReadingHoldFromTheFirstSecondOfAHang) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    const std::string request =
        "user/values.xml?var=SiteA.STATUS&var=SiteA.Meter.STATUS&var=SiteA.Meter.VDTTM";
    const auto values = [&] { return valuesByName(a, request); };
    std::map<std::string, std::string> seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = values();
            return seen["SiteA.STATUS"] == "1.000000" && seen["SiteA.Meter.STATUS"] == "1.000000" &&
                   !seen["SiteA.Meter.VDTTM"].empty() && seen["SiteA.Meter.VDTTM"] != "-";
        },
        DaemonFixture::kChainMs))
        << centralRequest(a, "demo:demo", "GET", request).body;
    const std::string lastReading = seen["SiteA.Meter.VDTTM"];
    // A reading "ddMMyyyyHHmmss" in the order of time.
    const auto inTimeOrder = [](const std::string& r) {
        return r.size() == 14 ? r.substr(4, 4) + r.substr(2, 2) + r.substr(0, 2) + r.substr(8) : r;
    };

    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    const auto stopped = std::chrono::steady_clock::now();
    int samples = 0;
    std::string wrong;
    // The readings seen during the hang, each once, in the order seen.
    std::vector<std::string> readings{lastReading};
    long long outOfReachMs = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            seen = values();
            ++samples;
            const std::string status = seen["SiteA.Meter.STATUS"];
            const std::string reading = seen["SiteA.Meter.VDTTM"];
            if (wrong.empty() && (status.empty() || status == "-" || reading.empty() || reading == "-"))
                wrong = status + " " + reading + " at sample " + std::to_string(samples);
            if (!reading.empty() && reading != readings.back())
                readings.push_back(reading);
            if (seen["SiteA.STATUS"] != "34.000000")
                return false;
            outOfReachMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - stopped)
                               .count();
            return true;
        },
        DaemonFixture::kChainMs))
        << centralRequest(a, "demo:demo", "GET", request).body;
    std::printf("out of reach after %lld ms, %d samples\n", outOfReachMs, samples);
    EXPECT_TRUE(wrong.empty()) << wrong;
    EXPECT_EQ(seen["SiteA.Meter.STATUS"], "34.000000");
    std::string told;
    for (const std::string& r : readings)
        told += " " + r;
    EXPECT_LE(readings.size(), 2u) << "readings during the hang:" << told;
    EXPECT_TRUE(readings.size() < 2 || inTimeOrder(readings[1]) > inTimeOrder(lastReading))
        << "readings during the hang:" << told;
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// The building's meter stops answering (its slave ends), then the building
// hangs (SIGSTOP) and answers again (SIGCONT), then refuses the central's
// login and takes it again: from the first sample of the hang until the
// building is said out of reach (34), and from each answer until the
// meter's status is read anew, the central never shows the meter
// answering. It keeps the status the meter last gave, where it showed the
// driver's own (1) while the meter's status was not fresh.
TEST(DaemonCentralReach, AMeterThatDoesNotAnswerIsNeverShownAnsweringThroughItsBuildingsHangAndRefusal) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    const std::string request = "user/values.xml?var=SiteA.STATUS&var=SiteA.Meter.STATUS";
    const auto valuesOf = valuesByName;
    std::map<std::string, std::string> seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            seen = valuesOf(a, request);
            return seen["SiteA.Meter.STATUS"] == "1.000000";
        },
        DaemonFixture::kChainMs))
        << centralRequest(a, "demo:demo", "GET", request).body;
    chain.slave->stop();
    // The building says its meter does not answer, and the central says
    // what the building says.
    std::string own;
    ASSERT_TRUE(waitUntil(
        [&] {
            own = valuesOf(b, "user/values.xml?var=Meter.STATUS")["Meter.STATUS"];
            seen = valuesOf(a, request);
            return !own.empty() && own != "1.000000" && seen["SiteA.Meter.STATUS"] == own &&
                   seen["SiteA.STATUS"] == "1.000000";
        },
        DaemonFixture::kChainMs))
        << own << " " << centralRequest(a, "demo:demo", "GET", request).body;

    // The meter's status as the central shows it, sampled until the
    // building's status is the one given (and, once answering, the meter's
    // is the building's again): each change, never answering.
    const auto watch = [&](const char* phase, const char* building) {
        std::string shown;
        int samples = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = valuesOf(a, request);
                ++samples;
                const std::string status = seen["SiteA.Meter.STATUS"];
                if (shown.empty() || shown.substr(shown.rfind(' ') + 1) != status)
                    shown += " " + status;
                return seen["SiteA.STATUS"] == building &&
                       (std::string(building) != "1.000000" || (status == own && samples > 20));
            },
            DaemonFixture::kChainMs))
            << phase << ":" << shown;
        std::printf("the meter's status %s (%d samples):%s\n", phase, samples, shown.c_str());
        EXPECT_EQ(std::string::npos, shown.find("1.000000")) << phase << ", shown answering:" << shown;
    };
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    watch("through the hang", "34.000000");
    EXPECT_EQ(seen["SiteA.Meter.STATUS"], "34.000000");
    // The building answers again: until the central has read the meter's
    // status anew it shows the one last read, never the building's own.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    watch("as the building answers again", "1.000000");
    // The building refuses the central's login (its user demo renamed,
    // reloaded), then takes it again: refused, then the status last read
    // until the meter's is read anew.
    const std::string users = b.root().read("mnt/f1/Cfg/users.xcfg");
    std::string other = users;
    centralReplace(other, "<name>demo</name>", "<name>someone</name>");
    b.root().write("mnt/f1/Cfg/users.xcfg", other);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil([&] { return valuesOf(a, request)["SiteA.STATUS"] == "2050.000000"; },
                          DaemonFixture::kChainMs));
    b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    watch("as the building takes the login again", "1.000000");
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// The building hangs (SIGSTOP) or is stopped, and meanwhile the central is
// reloaded (SIGUSR1), restarted, or killed (SIGKILL, so that only what it
// kept as the building went away is left) and started again: from the
// central's first answer after each, the meter's last reading is the one
// the central read before, in values.xml as in the JSON the device page
// reads, until the building answers again and its own reading replaces it.
TEST(DaemonCentralReach, AMirroredLastReadingIsKeptThroughAReloadAndARestartWhileTheBuildingIsAway) {
    enum Step { Reload, Restart, Crash };
    const struct {
        const char* name;
        bool buildingStopped;
        std::vector<Step> steps;
    } cases[] = {{"building hangs (SIGSTOP)", false, {Crash, Reload}},
                 {"building stopped (its daemon ended)", true, {Reload, Restart}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CentralChain chain;
        ASSERT_TRUE(chain.start());
        DaemonFixture& b = chain.building;
        DaemonFixture& a = chain.central;
        // The building's status and the meter's last reading by values.xml,
        // and the reading by the JSON values the device page reads.
        struct Look {
            std::string status, reading, json;
        };
        const auto look = [&] {
            Look out;
            const std::string body = centralRequest(a, "demo:demo", "GET",
                                                    "user/values.xml?var=SiteA.STATUS&var=SiteA.Meter.VDTTM")
                                         .body;
            std::smatch found;
            if (std::regex_search(body, found, std::regex("<id>SiteA.STATUS</id><value>([^<]*)</value>")))
                out.status = found[1].str();
            if (std::regex_search(body, found,
                                  std::regex("<id>SiteA.Meter.VDTTM</id><value>([^<]*)</value>")))
                out.reading = found[1].str();
            const CentralAnswer json =
                centralRequest(a, "demo:demo", "GET", "html5Api/values.json?var=SiteA.Meter.VDTTM");
            if (std::regex_search(json.body, found,
                                  std::regex("\"id\": *\"SiteA.Meter.VDTTM\"[^}]*\"value\": *\"([^\"]*)\"")))
                out.json = found[1].str();
            else
                out.json = "(" + std::to_string(json.status) + " " + json.body.substr(0, 300) + ")";
            return out;
        };
        Look before;
        ASSERT_TRUE(waitUntil(
            [&] {
                before = look();
                return before.status == "1.000000" && !before.reading.empty() && before.reading != "-" &&
                       !before.json.empty() && before.json != "-";
            },
            DaemonFixture::kChainMs))
            << before.status << " " << before.reading << " " << before.json;
        if (c.buildingStopped) {
            EXPECT_EQ(b.stop(chain.buildingPid), 0);
            chain.buildingPid = -1;
        } else {
            ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
        }
        Look seen;
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = look();
                return seen.status == "34.000000";
            },
            DaemonFixture::kChainMs))
            << seen.status;
        // The reading the central last read, still there once the building is
        // out of reach.
        before = look();
        ASSERT_NE(before.reading, "-");
        ASSERT_NE(before.json, "-");
        std::string wrong;
        for (const Step step : c.steps) {
            const char* after = step == Reload    ? "after the reload"
                                : step == Restart ? "after the restart"
                                                  : "after the kill";
            if (step == Reload) {
                const size_t reloads = centralCount(a.stderrText(), "Configuration reloaded: ");
                ASSERT_EQ(0, ::kill(chain.centralPid, SIGUSR1));
                ASSERT_TRUE(waitUntil(
                    [&] { return centralCount(a.stderrText(), "Configuration reloaded: ") > reloads; },
                    DaemonFixture::kChainMs))
                    << a.stderrText();
            } else {
                if (step == Restart) {
                    EXPECT_EQ(a.stop(chain.centralPid), 0);
                } else {
                    // Once the central has kept it on its card.
                    EXPECT_TRUE(waitUntil(
                        [&] {
                            return a.root()
                                       .read("mnt/f1/Cfg/SiteA.xaux")
                                       .find("<reading><id>Meter.VDTTM</id>") != std::string::npos;
                        },
                        30000))
                        << "no reading of the meter kept on the central's card";
                    ASSERT_EQ(0, ::kill(chain.centralPid, SIGKILL));
                    int status = 0;
                    ASSERT_TRUE(a.waitExit(chain.centralPid, 30000, status));
                }
                chain.centralPid = a.startServing();
                ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
            }
            // The same in every look from the first on, until the central
            // tells the building out of reach again.
            int samples = 0;
            const size_t told = wrong.size();
            EXPECT_TRUE(waitUntil(
                [&] {
                    seen = look();
                    ++samples;
                    if (wrong.size() == told && (seen.reading != before.reading || seen.json != before.json))
                        wrong += std::string(" ") + after + ", look " + std::to_string(samples) + ": " +
                                 seen.reading + " " + seen.json + ";";
                    return seen.status == "34.000000";
                },
                DaemonFixture::kChainMs))
                << after << " " << seen.status;
            std::printf("%s: %d looks until out of reach\n", after, samples);
        }
        EXPECT_TRUE(wrong.empty()) << "before: " << before.reading << " " << before.json << ";" << wrong;

        // The building answers again: its own reading, a later one, replaces
        // the kept one.
        if (c.buildingStopped) {
            chain.buildingPid = b.startServing();
            ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
        } else {
            ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
        }
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = look();
                return seen.status == "1.000000" && seen.reading != "-" && seen.reading != before.reading &&
                       seen.json != "-" && seen.json != before.json;
            },
            DaemonFixture::kChainMs))
            << seen.status << " " << seen.reading << " " << seen.json << " " << a.stderrText();
        EXPECT_EQ(a.stop(chain.centralPid), 0);
        EXPECT_EQ(b.stop(chain.buildingPid), 0);
    }
}

TEST(DaemonCentralReach, ABuildingThatDripsItsAnswersIsOutOfReachAsOneThatHangs) {
    // The building is the scripted server with the central's login there;
    // while the test's "hold" file exists it keeps every request waiting,
    // and once the "drip" file exists it sends each answer's head whole
    // and then its body a byte every 1.5 s.
    ScratchFolder folder;
    PeerProcess building({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py",
                          "--log", folder.at("requests.log"), "--user", "demo", "--password", "demo",
                          "--hold", folder.at("hold"), "--drip", folder.at("drip")});
    const std::string ready = building.readLine(20000);
    ASSERT_EQ(ready.rfind("PORT ", 0), 0u) << ready << building.errorOutput();
    DaemonFixture a;
    centralWriteCentral(a, std::stoi(ready.substr(5)));
    const pid_t pid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    const auto answering = [&] { return reachValue(a, "op:op", "SiteA.STATUS") == "1.000000"; };
    ASSERT_TRUE(waitUntil(answering, DaemonFixture::kChainMs))
        << reachValue(a, "op:op", "SiteA.STATUS") << a.stderrText();

    // How long the central takes to tell the building out of reach once
    // the file exists (a ceiling only a building never told reaches). The
    // file is written just after one of the central's status requests was
    // answered, so that a hang and a drip are measured from the same point
    // of its rounds: written at another point, the same building is told
    // anywhere from one request to two requests and a step later.
    const auto outOfReachAfter = [&](const std::string& file) {
        const size_t statuses =
            centralCount(folder.read("requests.log"), "REQ GET /services/system/status.xml");
        EXPECT_TRUE(waitUntil(
            [&] {
                return centralCount(folder.read("requests.log"), "REQ GET /services/system/status.xml") >
                       statuses;
            },
            DaemonFixture::kChainMs));
        folder.write(file, "T");
        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.STATUS") == "34.000000"; },
                              DaemonFixture::kChainMs))
            << file << ": " << reachValue(a, "op:op", "SiteA.STATUS");
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                .count();
        std::printf("a building that %s is out of reach after %lld ms\n", file == "hold" ? "hangs" : "drips",
                    ms);
        return ms;
    };
    // A hang: out of reach within two requests of 5 s each and the step
    // between them (the README's 11 s on an idle box), then back.
    const long long hangMs = outOfReachAfter("hold");
    std::remove(folder.at("hold").c_str());
    ASSERT_TRUE(waitUntil(answering, DaemonFixture::kChainMs)) << reachValue(a, "op:op", "SiteA.STATUS");
    // A drip is told out of reach too: a byte now and then does not hold a
    // request open past its time. Its first answer's head comes whole, and
    // it is told one request after a hang is (on an idle box 11.1 s against
    // 5.6 s): at most twice a hang's time, with a request's time-out (5 s)
    // to spare. The two are measured on the same box at the same load, so
    // that a ratio, not a count of seconds, judges it.
    const long long dripMs = outOfReachAfter("drip");
    EXPECT_LE(dripMs, 2 * hangMs + 5000) << "a hang took " << hangMs << " ms";
    EXPECT_NE(folder.read("requests.log").find("DRIP /services/"), std::string::npos);
    EXPECT_EQ(a.stop(pid), 0);
    building.stop();
}

TEST(DaemonCentralReach, ABuildingListingMoreDevicesThanTheBoundIsToldOnceAndItsMeterReadAsEver) {
    // The building is the scripted server listing its meter and then
    // 100,000 devices more; the central mirrors at most 20 devices of one
    // building here (the test's setting in place of the README's 1,000).
    const int bound = 20;
    ScratchFolder folder;
    std::string list;
    PeerProcess building(buildingListingMoreDevices(folder, list));
    DaemonFixture a;
    pid_t pid = -1;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(startCentralOverListingBuilding(a, building, bound, pid, address));

    // The meter's value comes as a building's does, within a minute of the
    // central's start on a busy machine.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.Meter.VL1") == "231.500000"; }, 60000))
        << reachValue(a, "op:op", "SiteA.Meter.VL1") << a.stderrText();
    std::printf("the meter's value after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - began)
                                           .count()));
    // Its list is read no further than its first device past the bound:
    // it lists more than the bound, how many more is not known.
    const std::string said =
        "Driver 'SiteA': the remote server " + address +
        " lists more than the 20 devices this server mirrors of one server (its list was "
        "read no further): the first 20 of its list are mirrored";
    EXPECT_TRUE(waitUntil([&] { return centralCount(a.stderrText(), said) == 1; }, 30000)) << a.stderrText();
    expectTheTreeToMarkTheListCutAtTwenty(a);
    // The devices past the bound are never asked of.
    const std::string log = folder.read("requests.log");
    const size_t asked = centralCount(log, "REQ GET /services/user/varInfo.xml");
    std::printf("varInfo requests: %zu\n", asked);
    EXPECT_GE(asked, 1u);
    EXPECT_LE(asked, static_cast<size_t>(2 * bound));
    EXPECT_EQ(log.find("id=F21 "), std::string::npos);
    EXPECT_EQ(centralCount(a.stderrText(), said), 1u);
    // The list (8.7 MB) is read once for the mirror and once for the
    // selection tree, each time no further than its first device past the
    // bound: the central's peak stays within a few times the list's bytes
    // (the list kept whole took 570 MiB). ThreadSanitizer's own memory is
    // another matter, so the figure is only shown there.
    const long peakKiB = DaemonFixture::statusKiB(pid, "VmHWM:");
    std::printf("the central's peak resident memory: %ld KiB (list %zu bytes)\n", peakKiB, list.size());
    EXPECT_GT(peakKiB, 0);
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_LT(peakKiB, 100 * 1024);
    }
    EXPECT_EQ(a.stop(pid), 0);
    building.stop();
}

// At the bound in use (1,000 devices of one building) the central learns
// each device within it with a request of its own, a minute's work: the
// line that names the devices past the bound comes as soon as the list is
// read, before those requests, and the list is read once for them all,
// not again at each step. (The line came only once every device was
// learnt.)
TEST(DaemonCentralReach, ABuildingListingMoreDevicesThanTheBoundInUseIsNamedAsSoonAsItsListIsRead) {
    ScratchFolder folder;
    std::string list;
    PeerProcess building(buildingListingMoreDevices(folder, list));
    DaemonFixture a;
    pid_t pid = -1;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(startCentralOverListingBuilding(a, building, 0, pid, address));
    const std::string said =
        "Driver 'SiteA': the remote server " + address +
        " lists more than the 1000 devices this server mirrors of one server (its list was read no "
        "further): the first 1000 of its list are mirrored";
    ASSERT_TRUE(waitUntil([&] { return centralCount(a.stderrText(), said) == 1; }, DaemonFixture::kChainMs))
        << a.stderrText();
    const std::string log = folder.read("requests.log");
    const size_t learnt = centralCount(log, "REQ GET /services/user/varInfo.xml");
    const size_t lists = centralCount(log, "REQ GET /services/devices/devicesSelectionInfo.xml");
    std::printf(
        "the line said after %zu of the 1000 devices' requests, the list (%zu bytes) read %zu times\n",
        learnt, list.size(), lists);
    EXPECT_LT(learnt, 1000u);
    EXPECT_EQ(1u, lists);
    EXPECT_EQ(log.find("id=F1001 "), std::string::npos);
    EXPECT_EQ(a.stop(pid), 0);
    building.stop();
}

// A building whose device list (devices.xml) names its meter and then
// 100,000 ids more (18 MB, in a group each), whose device information it
// refuses (404, as a building does for an id it does not describe), while
// the devices it offers for mirroring are its meter alone: the central
// reads the list once, not again at each step, mirrors the meter (its
// value and its information), asks the information of no id past its
// bound and names the devices past it in one line. (The list was read at
// every step, twice a second.)
TEST(DaemonCentralReach, ABuildingWhoseDeviceListNamesMoreDevicesThanTheBoundIsReadOnceAndNamed) {
    const int bound = 20;
    ScratchFolder folder;
    std::string list;
    std::vector<std::string> command = buildingListingMoreDevices(folder, list);
    offerTheMeterAloneForMirroring(folder);
    std::string devices = "<devices><group><id>Meter</id><name>Main</name></group>";
    const std::string padding(150, 'x');
    for (int i = 1; i <= 100000; ++i)
        devices += "<group><id>F" + std::to_string(i) + "</id><name>" + padding + "</name></group>";
    devices += "</devices>";
    folder.write("serve/devices.xml", devices);
    PeerProcess building(command);
    DaemonFixture a;
    pid_t pid = -1;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(startCentralOverListingBuilding(a, building, bound, pid, address));

    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.Meter.VL1") == "231.500000"; }, 60000))
        << reachValue(a, "op:op", "SiteA.Meter.VL1") << a.stderrText();
    // Eight of the central's steps after the list was first read: each
    // asks the building's status.
    const auto count = [&](const std::string& what) {
        return centralCount(folder.read("requests.log"), "REQ GET /services/" + what);
    };
    ASSERT_TRUE(waitUntil([&] { return count("devices/devices.xml") >= 1; }, DaemonFixture::kChainMs));
    const size_t statuses = count("system/status.xml");
    EXPECT_TRUE(
        waitUntil([&] { return count("system/status.xml") >= statuses + 8; }, DaemonFixture::kChainMs));
    const size_t lists = count("devices/devices.xml");
    std::printf("the device list (%zu bytes) read %zu times over %zu status checks\n", devices.size(), lists,
                count("system/status.xml") - statuses);
    // What the central asked besides its status checks, for the message.
    const auto asked = [&] {
        std::string out;
        std::istringstream lines(folder.read("requests.log"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("REQ ", 0) == 0 && line.find("/system/status.xml") == std::string::npos)
                out += line.substr(0, 160) + "\n";
        return out;
    };
    EXPECT_EQ(lists, 1u) << asked() << a.stderrText();
    // The list is read no further than its first device past the bound.
    expectTheListCutAtTwentyOnce(a, folder, address);
    EXPECT_EQ(a.stop(pid), 0);
    building.stop();
}

// A building whose list (each of the lists the central reads: its device
// list, devices.xml, and its selection list, devicesSelectionInfo.xml,
// which the mirror, the selection tree and the editor's questions read)
// announces 1 GiB and sends devices as fast as they are read: the central
// reads each request of it up to its first device past the bound and no
// further, asks none of them again over the steps that follow, mirrors the
// meter within it and says the list was cut. (The device list was read
// whole, 128 MiB of the central's memory, and asked for again 8 times in
// 45 s; the selection list was held whole, all 1 GiB of it, before its
// devices past the bound were dropped.)
class DaemonCentralEndlessList : public ::testing::TestWithParam<const char*> {};

TEST_P(DaemonCentralEndlessList, IsReadOnceUpToTheBound) {
    const std::string name = GetParam();
    const bool selectionList = name == "devicesSelectionInfo.xml";
    const int bound = 20;
    ScratchFolder folder;
    std::string list;
    std::vector<std::string> command = buildingListingMoreDevices(folder, list);
    command.push_back("--endless");
    command.push_back(name);
    offerTheMeterAloneForMirroring(folder);
    PeerProcess building(command);
    DaemonFixture a;
    // The engine's user asks the editor's questions.
    daemonWriteEngineWithUser(a);
    pid_t pid = -1;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(startCentralOverListingBuilding(a, building, bound, pid, address));

    EXPECT_TRUE(waitUntil([&] { return reachValue(a, "op:op", "SiteA.Meter.VL1") == "231.500000"; }, 60000))
        << reachValue(a, "op:op", "SiteA.Meter.VL1") << a.stderrText();
    const auto count = [&](const std::string& what) {
        return centralCount(folder.read("requests.log"), what);
    };
    const std::string cutLine = "ENDLESS " + name + " ";
    ASSERT_TRUE(waitUntil([&] { return count(cutLine) >= 1; }, DaemonFixture::kChainMs))
        << folder.read("requests.log");
    const size_t statuses = count("REQ GET /services/system/status.xml");
    EXPECT_TRUE(
        waitUntil([&] { return count("REQ GET /services/system/status.xml") >= statuses + 8; }, 120000));
    // Each request of the list (the mirror's and the tree's are two) was
    // made once, and each was cut.
    const auto requestsOfTheList = [&](std::map<std::string, int>& targets) {
        std::istringstream lines(folder.read("requests.log"));
        const std::string asked = "REQ GET /services/devices/" + name;
        size_t made = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(asked, 0) == 0 && line.size() > 10 &&
                line.substr(line.size() - 10) == " digest-ok") {
                ++targets[line.substr(8, line.size() - 18)];
                ++made;
            }
        return made;
    };
    std::map<std::string, int> targets;
    const size_t made = requestsOfTheList(targets);
    std::string twice;
    for (const auto& target : targets)
        if (target.second > 1)
            twice += target.first.substr(0, 120) + " (" + std::to_string(target.second) + " times)\n";
    EXPECT_GE(made, selectionList ? 2u : 1u) << folder.read("requests.log");
    EXPECT_EQ(twice, "") << "asked again";
    EXPECT_EQ(count(cutLine), made) << folder.read("requests.log");
    const auto sentMost = [&] {
        const std::string log = folder.read("requests.log");
        long long most = 0;
        for (size_t at = log.find(cutLine); at != std::string::npos; at = log.find(cutLine, at + 1))
            most = std::max(most, std::atoll(log.c_str() + at + cutLine.size()));
        return most;
    };
    if (selectionList) {
        // The editor's questions of the building's devices read the list
        // as the mirror does: within the bound, the read cut.
        const std::string engine = "devices/getCommand.xml?driver=TELVARO&address=127.0.0.1&socket=" +
                                   address.substr(address.rfind(':') + 1) + "&command=";
        for (const char* question : {"READ_REMOTE_ENGINE_DEVICES_CFG", "DEVICES_SELECTION_INFO"}) {
            const size_t cutBefore = count(cutLine);
            const CentralAnswer answer = centralRequest(
                a, "admin:secret", "GET", engine + question, "text/xml",
                "<main><deviceParams><user>demo</user><password>demo</password><automaticVars>T"
                "</automaticVars><treeId>an older tree</treeId></deviceParams></main>");
            const std::string part = daemonLastPart(answer.body);
            EXPECT_EQ(answer.status, 200) << question << answer.body.substr(0, 2000);
            EXPECT_NE(part.find("<id>Meter</id>"), std::string::npos) << question << part.substr(0, 2000);
            EXPECT_NE(part.find("<id>F19</id>"), std::string::npos) << question << part.substr(0, 2000);
            EXPECT_EQ(part.find("<id>F20</id>"), std::string::npos) << question << " past the bound";
            EXPECT_TRUE(waitUntil([&] { return count(cutLine) == cutBefore + 1; }, DaemonFixture::kChainMs))
                << question << folder.read("requests.log");
        }
    }
    const long long sent = sentMost();
    const long peakKiB = DaemonFixture::statusKiB(pid, "VmHWM:");
    std::printf("the endless %s: at most %lld bytes sent before the central closed it; the central's peak "
                "%ld KiB\n",
                name.c_str(), sent, peakKiB);
    // What came is the bound's few devices and what the sockets' buffers
    // held, not the list.
    EXPECT_LT(sent, 64ll << 20);
    if (!DaemonFixture::kUnderThreadSanitizer) {
        EXPECT_LT(peakKiB, 100 * 1024);
    }
    expectTheListCutAtTwentyOnce(a, folder, address);
    EXPECT_EQ(a.stop(pid), 0);
    building.stop();
}

INSTANTIATE_TEST_SUITE_P(Lists, DaemonCentralEndlessList,
                         ::testing::Values("devices.xml", "devicesSelectionInfo.xml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

// The building hangs (SIGSTOP) while an exchange of the central's waits
// for its answer: a stop of the central ends that exchange at once and
// takes what a stop beside an answering building takes, not the
// exchange's bound as well (5 s for a reading, 15 s for the events
// listener's registration, which the stop waited out before: a minute and
// more on a loaded box).
TEST(DaemonCentralReach, AStopWhileTheBuildingHangsInAnExchangeDoesNotWaitItOut) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    const auto meterRead = [&] {
        return waitUntil(
            [&] {
                const std::string v = reachValue(a, "op:op", "SiteA.Meter.VL1");
                return !v.empty() && v != "-";
            },
            DaemonFixture::kChainMs);
    };
    const auto timedStop = [&] {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(a.stop(chain.centralPid), 0) << a.stderrText();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    };
    ASSERT_TRUE(meterRead()) << a.stderrText();
    const double answering = timedStop();
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    ASSERT_TRUE(meterRead()) << a.stderrText();
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    struct Resumed {
        pid_t pid;
        ~Resumed() { ::kill(pid, SIGCONT); }
    } resumed{chain.buildingPid};
    // The central's next exchange waits in the building's socket.
    ASSERT_TRUE(waitUntil([&] { return centralRequestWaitsAt(chain.building.port()); }, 30000));
    const double hanging = timedStop();
    std::printf("the central stopped in %.1f s beside the answering building, in %.1f s with an exchange "
                "waiting in the hanging one\n",
                answering, hanging);
    EXPECT_LT(hanging, answering + 2.5);
}
