// The central server of the chain example lists the building's devices in
// its status tree (devices/statusTree.xml and the client's
// html5Api/devicesStatus.json) in every answer while the tree is read
// again: across a reload of the building (a device removed there leaves the
// list, added again it joins) and a reload of the central server itself.
// At the central server's first start, before the building's tree is
// known, the building says so (treePending), so that a client asks again
// soon; the devices come once it is read.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpRelay.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/MidMonthClock.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// What one status tree answer of the central server holds of the building.
struct TreeLook {
    int status = 0;
    bool json = false;
    std::string body;
    // The devices listed (the "devices" element) and placed (under "root").
    bool meterListed = false, meterPlaced = false;
    bool pumpListed = false, pumpPlaced = false;
    std::string meterMark;
    bool pending = false;
};

TreeLook treeLook(const DaemonFixture& a, bool json) {
    TreeLook look;
    look.json = json;
    const CentralAnswer answer = centralRequest(
        a, "demo:demo", "GET", json ? "html5Api/devicesStatus.json" : "devices/statusTree.xml");
    look.status = answer.status;
    look.body = answer.body;
    if (look.status != 200)
        return look;
    const size_t rootAt = look.body.find(json ? "\"root\":" : "<root>");
    const std::string listed = look.body.substr(0, rootAt);
    const std::string placed = rootAt == std::string::npos ? std::string() : look.body.substr(rootAt);
    const auto has = [json](const std::string& part, const std::string& id) {
        return part.find(json ? "\"id\": \"" + id + "\"" : "<id>" + id + "</id>") != std::string::npos;
    };
    look.meterListed = has(listed, "SiteA.DemoMeter");
    look.meterPlaced = has(placed, "SiteA.DemoMeter");
    look.pumpListed = has(listed, "SiteA.DemoPump");
    look.pumpPlaced = has(placed, "SiteA.DemoPump");
    const std::regex mark(json ? "\"id\": \"SiteA\\.DemoMeter\",\"imageId\": \"([A-Z_]+)\""
                               : "<id>SiteA\\.DemoMeter</id><imageId>([A-Z_]+)</imageId>");
    std::smatch found;
    if (std::regex_search(placed, found, mark))
        look.meterMark = found[1].str();
    look.pending =
        listed.find(json ? "\"treePending\": \"T\"" : "<treePending>T</treePending>") != std::string::npos;
    return look;
}

// Asks the tree in a tight loop (no pause between answers), in both forms
// by turns, until done holds for an answer (at most two minutes); every
// answer the server gives (a reload's 503 aside) must pass ok, and the
// first that does not is quoted. The number of answers checked.
int treeLoop(const DaemonFixture& a, const std::function<bool(const TreeLook&)>& done,
             const std::function<bool(const TreeLook&)>& ok) {
    int checked = 0;
    int failed = 0;
    std::string first;
    bool json = false;
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs(120000));
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < ceiling) {
        const TreeLook look = treeLook(a, json = !json);
        if (look.status == 503 || look.status == 0)
            continue;
        ++checked;
        if (look.status != 200 || !ok(look)) {
            if (failed++ == 0)
                first = std::to_string(look.status) + (look.json ? " json " : " xml ") + look.body;
            continue;
        }
        ended = done(look);
    }
    EXPECT_TRUE(ended) << a.stderrText();
    EXPECT_EQ(failed, 0) << "of " << checked << " answers; the first: " << first;
    return checked;
}

} // namespace

TEST(DaemonCentralTree, TheBuildingsDevicesStayListedWhileItsTreeIsReadAgainAndComeAsSoonAsKnown) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    DaemonFixture& b = chain.building;

    // The central knows the building's tree.
    TreeLook look;
    ASSERT_TRUE(waitUntil(
        [&] {
            look = treeLook(a, false);
            return look.meterListed && look.meterPlaced && look.pumpListed && look.pumpPlaced &&
                   look.meterMark == "STATUS_OK" && !look.pending;
        },
        DaemonFixture::kChainMs))
        << look.body << a.stderrText();
    // The building lists no more devices than are mirrored: the tree says
    // nothing of a bound, in either form.
    for (const bool json : {false, true}) {
        const TreeLook whole = treeLook(a, json);
        EXPECT_EQ(whole.body.find("devicesPastBound"), std::string::npos) << whole.body;
        EXPECT_EQ(whole.body.find("listedCut"), std::string::npos) << whole.body;
    }

    // Every answer lists and places the meter, whatever the reload.
    const auto meterThere = [](const TreeLook& l) { return l.meterListed && l.meterPlaced; };
    const auto bothThere = [](const TreeLook& l) {
        return l.meterListed && l.meterPlaced && l.pumpListed && l.pumpPlaced;
    };

    // The building is reloaded without its pump: the pump leaves the
    // central's tree, the meter stays in every answer; with the pump again,
    // it joins.
    b.root().write("mnt/f1/Cfg/default.xcfg", centralBuildingApplication(chain.slavePort, false));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    int checked = treeLoop(
        a, [](const TreeLook& l) { return !l.pumpListed && !l.pumpPlaced && l.meterMark == "STATUS_OK"; },
        meterThere);
    std::printf("building reloaded without the pump: %d trees checked\n", checked);
    b.root().write("mnt/f1/Cfg/default.xcfg", centralBuildingApplication(chain.slavePort, true));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    checked = treeLoop(
        a, [](const TreeLook& l) { return l.pumpListed && l.pumpPlaced && l.meterMark == "STATUS_OK"; },
        meterThere);
    std::printf("building reloaded with the pump: %d trees checked\n", checked);

    // The central is reloaded: its driver of the building starts again and
    // reads the building's tree again; the devices stay listed meanwhile,
    // marked not initialised until then. Done once the reload is over and
    // the building's own marks are back.
    const size_t reloads = centralCount(a.stderrText(), "Configuration reloaded: ");
    ASSERT_EQ(0, ::kill(chain.centralPid, SIGUSR1));
    bool unread = false;
    checked = treeLoop(
        a,
        [&](const TreeLook& l) {
            return centralCount(a.stderrText(), "Configuration reloaded: ") > reloads &&
                   l.meterMark == "STATUS_OK" && !l.pending;
        },
        [&](const TreeLook& l) {
            unread = unread || l.meterMark == "STATUS_NOINIT";
            return bothThere(l) && (l.meterMark == "STATUS_OK" || l.meterMark == "STATUS_NOINIT");
        });
    std::printf("central reloaded: %d trees checked, %s\n", checked,
                unread ? "the devices marked not initialised for a while"
                       : "no answer before the tree was read");

    // The central starts anew: until the building's tree is known it lists
    // the building alone and says that its devices are still being read;
    // then it lists them.
    ASSERT_EQ(a.stop(chain.centralPid), 0);
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    int alone = 0;
    checked = treeLoop(
        a, [](const TreeLook& l) { return l.meterListed && l.meterPlaced && l.meterMark == "STATUS_OK"; },
        [&](const TreeLook& l) {
            if (bothThere(l))
                return true;
            // The building alone: said to be still read.
            ++alone;
            return l.pending;
        });
    std::printf("central started: %d trees checked, %d of them listed the building alone\n", checked, alone);
    // Once known, the tree says nothing more is pending.
    EXPECT_FALSE(treeLook(a, true).pending);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// While the central server copies the building's history, its status tree
// gives on the building how many of the building's devices are still behind
// the present, of those with records to copy (statusTree.xml and the
// client's devicesStatus.json alike); once every one has caught up, nothing.
// The building's two lines store records too, but they are not devices: the
// figures count the devices its own tree lets be monitored, never the lines.
// The building's meter holds 59 days of quarter-hour records when the
// central starts, at a record period of 10 s (so that many of the copy's
// windows find none): its copy is told in every answer while it runs, an
// empty window on the way ending nothing, and no longer once done.
TEST(DaemonCentralTree, TheBuildingsHistoryCopyIsInTheTreeUntilItHasCaughtUp) {
    CentralChain chain;
    centralLongHistory(chain);
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    const std::regex xmlCopy(
        "<id>SiteA</id>.*?<historyCopy><behind>([0-9]+)</behind><devices>([0-9]+)</devices>"
        "</historyCopy></device>");
    const std::regex jsonCopy("\"historyCopy\": \\{\"behind\": \"([0-9]+)\",\"devices\": \"([0-9]+)\"\\},"
                              "\"id\": \"SiteA\"");
    // The figures of the building's copy in one answer; "none" without
    // them, "" for no answer.
    const auto copyOf = [&](bool json) {
        const TreeLook look = treeLook(a, json);
        if (look.status != 200)
            return std::string();
        std::smatch found;
        if (!std::regex_search(look.body, found, json ? jsonCopy : xmlCopy))
            return std::string(look.body.find("historyCopy") == std::string::npos ? "none" : "unreadable");
        return found[1].str() + " of " + found[2].str();
    };
    // The building's devices, lines left out, as its own tree gives them.
    const CentralAnswer buildingTree =
        centralRequest(chain.building, "demo:demo", "GET", "devices/statusTree.xml");
    ASSERT_EQ(buildingTree.status, 200);
    unsigned buildingDevices = 0;
    for (size_t at = buildingTree.body.find("<canMonitor>T</canMonitor>"); at != std::string::npos;
         at = buildingTree.body.find("<canMonitor>T</canMonitor>", at + 1))
        ++buildingDevices;
    ASSERT_EQ(buildingDevices, 4u) << buildingTree.body;
    // Seen in both forms while the first copy runs, each with figures that
    // hold (some behind, of at most the building's devices with records).
    std::string seen[2];
    std::string miscounted;
    const auto copying = [&](const std::string& figures) {
        unsigned behind = 0, devices = 0;
        if (std::sscanf(figures.c_str(), "%u of %u", &behind, &devices) != 2)
            return false;
        if (devices > buildingDevices)
            miscounted = figures;
        return behind > 0 && behind <= devices;
    };
    bool json = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            json = !json;
            const std::string figures = copyOf(json);
            if (copying(figures))
                seen[json] = figures;
            return !seen[0].empty() && !seen[1].empty();
        },
        DaemonFixture::kChainMs))
        << "xml: " << seen[0] << " json: " << seen[1] << " " << a.stderrText();
    std::printf("while copied: xml %s, json %s\n", seen[0].c_str(), seen[1].c_str());
    // Caught up: neither form says anything of a copy. Until then every
    // answer tells it: an answer without it is the copy's end, and none
    // after it tells a copy again.
    std::string xml, jsonFigures;
    std::string flapped;
    bool ended = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            xml = copyOf(false);
            jsonFigures = copyOf(true);
            for (const std::string* figures : {&xml, &jsonFigures}) {
                if (*figures == "none")
                    ended = true;
                else if (ended && copying(*figures))
                    flapped = *figures;
            }
            return xml == "none" && jsonFigures == "none";
        },
        180000))
        << "xml: " << xml << " json: " << jsonFigures << " " << a.stderrText();
    EXPECT_EQ(flapped, "") << "a copy told again after an answer without it";
    EXPECT_EQ(miscounted, "") << "more devices than the building's " << buildingDevices;
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// On a Spanish box the status tree names each device's type in Spanish: a
// type the program file names by a text id is shown by that id's text in the
// box's language table, in the building's own tree and in the central's tree
// of the building's mirrored devices alike; the lines and the Generic Modbus
// devices of the chain are such types.
TEST(DaemonCentralTree, DeviceTypesAreNamedInTheBoxsLanguage) {
    CentralChain chain;
    chain.building.useLanguage("es");
    chain.central.useLanguage("es");
    ASSERT_TRUE(chain.start());
    const std::string spanish = centralReadSource("demo/usr/share/telvaro/lng/telvaro.es.json");
    const auto tableText = [&spanish](int id) {
        std::smatch found;
        const std::regex entry("\"id\": " + std::to_string(id) + ",\\s*\"text\": \"([^\"]*)\"");
        return std::regex_search(spanish, found, entry) ? found[1].str() : std::string();
    };
    // The text id the shipped program file names each type by.
    const std::string program = centralReadSource("demo/usr/share/telvaro/program.xcfg");
    std::map<std::string, int> typeTextIds;
    const std::regex driver("<driver><id>([^<]+)</id><name>IDS_(\\d+)</name>");
    for (std::sregex_iterator it(program.begin(), program.end(), driver), end; it != end; ++it)
        typeTextIds[(*it)[1].str()] = std::stoi((*it)[2].str());
    const std::regex device(
        "<device><id>([^<]*)</id><type>([^<]*)</type><typeDescription>([^<]*)</typeDescription>");
    // The devices of a tree whose ids begin with prefix, named by a type the
    // table names; each one's words otherwise are reported.
    const auto namedTypes = [&](const std::string& body, const std::string& prefix, std::string& wrong) {
        int named = 0;
        for (std::sregex_iterator it(body.begin(), body.end(), device), end; it != end; ++it) {
            const std::smatch& m = *it;
            if (m[1].str().rfind(prefix, 0) != 0 || m[1].str().rfind("NODE_", 0) == 0)
                continue;
            const auto id = typeTextIds.find(m[2].str());
            const std::string expected = id == typeTextIds.end() ? std::string() : tableText(id->second);
            if (expected.empty())
                continue;
            ++named;
            if (m[3].str() != expected)
                wrong +=
                    m[1].str() + " (" + m[2].str() + "): \"" + m[3].str() + "\", not \"" + expected + "\"\n";
        }
        return named;
    };
    const CentralAnswer own = centralRequest(chain.building, "demo:demo", "GET", "devices/statusTree.xml");
    ASSERT_EQ(own.status, 200);
    std::string wrong;
    // The two lines and the three Generic Modbus devices.
    EXPECT_EQ(namedTypes(own.body, "", wrong), 5) << own.body;
    EXPECT_EQ(wrong, "");
    std::string body;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Listed with its type, not only placed: the placement under
            // the root may come a moment before the devices' list.
            body = treeLook(chain.central, false).body;
            return body.find("<device><id>SiteA.DemoGate</id><type>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << body;
    wrong.clear();
    EXPECT_EQ(namedTypes(body, "SiteA.", wrong), 5) << body;
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(chain.central.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// After a restart of the central with its card, the building answering,
// every device of the building leaves "Not initialised" in the status tree
// (XML, and the JSON form the start page reads) as soon as the central has
// read the building's tree again, at its first step: restart after restart,
// beside a second building that hangs, while a client reads the meter's
// page and the start page asks the tree, and also when the building changed
// its devices meanwhile, so that the central learns them anew (a request
// each) after it has read the tree, not before. (The tree waited for that
// step's end: 2.6 to 3.2 s here for the building's four devices, a request
// and a pause each, tens of seconds for a building of many.) Judged by what
// the central asked the building, in order, through a relay; the times
// are shown, with a ceiling only a hang passes.
TEST(DaemonCentralTree, AfterARestartTheAnsweringBuildingsDevicesLeaveNotInitialisedAtOnce) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    // The marks of the building's devices in one tree answer, in the form
    // the start page reads (json) or in XML.
    const std::regex xmlMark("<id>SiteA\\.[A-Za-z0-9]+</id><imageId>([A-Z_]+)</imageId>");
    const std::regex jsonMark("\"id\": \"SiteA\\.[A-Za-z0-9]+\",\"imageId\": \"([A-Z_]+)\"");
    const auto marksOf = [&](std::string& body, bool json) {
        body = centralRequest(a, "demo:demo", "GET",
                              json ? "html5Api/devicesStatus.json" : "devices/statusTree.xml")
                   .body;
        std::vector<std::string> out;
        const size_t rootAt = body.find(json ? "\"root\":" : "<root>");
        if (rootAt == std::string::npos)
            return out;
        const std::string placed = body.substr(rootAt);
        for (std::sregex_iterator it(placed.begin(), placed.end(), json ? jsonMark : xmlMark), end; it != end;
             ++it)
            out.push_back((*it)[1].str());
        return out;
    };
    // Both forms, one after the other: the building's devices in each.
    const auto marks = [&](std::string& body) {
        std::vector<std::string> out = marksOf(body, false);
        std::string jsonBody;
        const std::vector<std::string> json = marksOf(jsonBody, true);
        if (out.size() < 3 || json.size() < 3)
            return std::vector<std::string>();
        body += "\n" + jsonBody;
        out.insert(out.end(), json.begin(), json.end());
        return out;
    };
    const auto initialised = [](const std::vector<std::string>& seen) {
        if (seen.size() < 6)
            return false;
        for (const std::string& m : seen)
            if (m == "STATUS_NOINIT")
                return false;
        return true;
    };
    std::string body;
    ASSERT_TRUE(waitUntil([&] { return initialised(marks(body)); }, DaemonFixture::kChainMs)) << body;
    // Beside it from now on, a second building that hangs: every request
    // it is sent waits unanswered.
    ScratchFolder hung;
    hung.write("hold", "T");
    PeerProcess hanging({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py",
                         "--log", hung.at("requests.log"), "--user", "demo", "--password", "demo", "--hold",
                         hung.at("hold")});
    const std::string ready = hanging.readLine(20000);
    ASSERT_EQ(ready.rfind("PORT ", 0), 0u) << ready;
    // A relay between the central and the building keeps what the central
    // asks, in the order it asks it.
    DaemonHttpRelay relay(chain.building.port());
    ASSERT_GT(relay.port, 0);
    std::string config = a.root().read("mnt/f1/Cfg/default.xcfg");
    centralReplace(config, "<socket>" + std::to_string(chain.building.port()) + "</socket>",
                   "<socket>" + std::to_string(relay.port) + "</socket>");
    centralReplace(config, "</commSystem>",
                   "<device><id>SiteH</id><driver>TELVARO</driver><name>SiteH</name><address>127.0.0.1"
                   "</address><socket>" +
                       ready.substr(5) +
                       "</socket><user>demo</user><password>demo</password><automaticVars>T</automaticVars>"
                       "</device></commSystem>");
    a.root().write("mnt/f1/Cfg/default.xcfg", config);
    std::vector<double> seconds;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("restart " + std::to_string(round + 1));
        ASSERT_EQ(a.stop(chain.centralPid), 0);
        if (round == 1) {
            // Meanwhile the building changes its tree (its pump taken
            // away): the central's card no longer holds it.
            chain.building.root().write("mnt/f1/Cfg/default.xcfg",
                                        centralBuildingApplication(chain.slavePort, false));
            const size_t reloads = centralCount(chain.building.stderrText(), "Configuration reloaded: ");
            ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
            // Its own devices read again: the building marks them as it
            // reads them.
            std::string own;
            ASSERT_TRUE(waitUntil(
                [&] {
                    own = centralRequest(chain.building, "demo:demo", "GET", "devices/statusTree.xml").body;
                    return centralCount(chain.building.stderrText(), "Configuration reloaded: ") > reloads &&
                           own.find("<id>DemoMeter</id><imageId>STATUS_OK</imageId>") != std::string::npos &&
                           own.find("STATUS_NOINIT") == std::string::npos;
                },
                DaemonFixture::kChainMs))
                << own;
        }
        const size_t before = relay.requestLines().size();
        chain.centralPid = a.startServing();
        ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
        const auto began = std::chrono::steady_clock::now();
        std::atomic<bool> reading{true};
        std::thread page([&] {
            while (reading.load())
                centralRequest(a, "demo:demo", "GET", "html5Api/values.json?id=SiteA.DemoMeter");
        });
        std::vector<std::string> seen;
        const bool marked = waitUntil(
            [&] {
                seen = marks(body);
                return initialised(seen);
            },
            DaemonFixture::kChainMs);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        reading.store(false);
        page.join();
        EXPECT_TRUE(marked) << body;
        std::printf("restart %d: every device of the building marked as it gives it %.1f s after the "
                    "central's first answer\n",
                    round + 1, seconds.back());

        EXPECT_LE(seconds.back(), 10.0) << body;
        // Judged by what the central asked: the building's tree at its
        // first step, before it learns the building's devices anew (a
        // request each, after the building's change).
        const std::vector<std::string> lines = relay.requestLines();
        size_t tree = lines.size(), learnt = lines.size();
        std::string asked;
        for (size_t k = before; k < lines.size(); ++k) {
            if (lines[k].rfind("GET /services/devices/statusTree.xml", 0) == 0 && tree == lines.size())
                tree = k;
            if (lines[k].rfind("GET /services/user/varInfo.xml", 0) == 0 && learnt == lines.size())
                learnt = k;
            if (k < before + 40)
                asked += lines[k] + "\n";
        }
        EXPECT_LT(tree, lines.size()) << asked;
        EXPECT_TRUE(learnt == lines.size() || tree < learnt) << asked;
    }
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// A building (the scripted peer) that answers its status and then refuses
// the central's request of its tree itself (401): the building's meter
// stays listed and placed in the central's tree in every answer, both
// forms, and is marked refused.
TEST(DaemonCentralTree, ABuildingThatRefusesItsTreeKeepsItsDevicesListedAndIsMarkedRefused) {
    ScratchFolder building;
    building.write(
        "serve/statusTree.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><statusTree><id>T1</id><type>BYCONNECTION</type>"
        "<devices><device><id>DemoMeter</id><type>GMODBUS</type><name>Meter</name><visible>T"
        "</visible><enabled>T</enabled><canMonitor>T</canMonitor></device></devices><root>"
        "<device><id>DemoMeter</id><imageId>STATUS_OK</imageId></device></root></statusTree>");
    PeerProcess peer({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py", "--log",
                      building.at("requests.log"), "--user", "demo", "--password", "demo", "--serve",
                      building.at("serve")});
    const std::string ready = peer.readLine(DaemonFixture::kStartMs);
    ASSERT_EQ(ready.rfind("PORT ", 0), 0u) << ready << peer.errorOutput();
    DaemonFixture a;
    centralWriteCentral(a, std::stoi(ready.substr(5)));
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    treeLoop(
        a, [](const TreeLook& look) { return look.meterMark == "STATUS_OK"; },
        [](const TreeLook&) { return true; });

    // The tree refused from now on; its status still answered.
    building.write("serve/statusTree.xml.status", "401");
    int refused = 0;
    treeLoop(
        a,
        [&](const TreeLook& look) {
            refused += look.meterMark == "STATUS_REFUSED" ? 1 : 0;
            return refused >= 10;
        },
        [](const TreeLook& look) { return look.meterListed && look.meterPlaced; });
    EXPECT_NE(building.read("requests.log").find("GET /services/devices/statusTree.xml"), std::string::npos);
    EXPECT_EQ(a.stop(aPid), 0);
}
