// A central server made from the README's chain example over a building
// whose meter is served by the pymodbus slave, restarted while the building
// is stopped (SIGSTOP), then refused by the building: the building's card
// is what the central serves of it from its first answer (its devices,
// their information, values by device and views, marked as not answering),
// healed once the building answers, and a refusal keeps the building's
// devices in the status tree, marked refused, in every answer.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "support/WaitUntil.h"

namespace {

std::string cardValue(const DaemonFixture& d, const std::string& variable) {
    const std::string body = centralRequest(d, "op:op", "GET", "user/values.xml?var=" + variable).body;
    std::smatch found;
    return std::regex_search(body, found, std::regex("<value>([^<]*)</value>")) ? found[1].str()
                                                                                : std::string();
}

// The value of one variable in a values.json answer ("" when it is not
// there).
std::string cardJsonValue(const std::string& json, const std::string& variable) {
    std::smatch found;
    const std::regex entry("\"id\"\\s*:\\s*\"" + std::regex_replace(variable, std::regex("\\."), "\\.") +
                           "\"\\s*,\\s*\"value\"\\s*:\\s*\"([^\"]*)\"");
    return std::regex_search(json, found, entry) ? found[1].str() : std::string();
}

// Lets a stopped building go on, whatever the outcome of the case.
struct Resumed {
    pid_t pid;
    ~Resumed() { ::kill(pid, SIGCONT); }
};

const char kView[] = "devices/varsViewer.xml?id=SiteA.DemoMeter&cxDpi=76&cyDpi=76&fontHeight=10";

// What the central serves of the building's meter: each service's answer,
// empty where it holds what it should.
struct CardSample {
    std::string info, values, view, tree, state;

    static CardSample take(const DaemonFixture& a) {
        CardSample out;
        const CentralAnswer info =
            centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter");
        if (info.status != 200 || info.body.find("\"views\"") == std::string::npos)
            out.info = std::to_string(info.status) + " " + info.body;
        const CentralAnswer values =
            centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.DemoMeter");
        if (values.status != 200 || cardJsonValue(values.body, "SiteA.Meter.VL1").empty() ||
            cardJsonValue(values.body, "SiteA.Meter.STATUS").empty())
            out.values = std::to_string(values.status) + " " + values.body;
        const CentralAnswer view = centralRequest(a, "op:op", "GET", kView);
        if (view.status != 200)
            out.view = std::to_string(view.status) + " " + view.body;
        const CentralAnswer tree = centralRequest(a, "op:op", "GET", "devices/statusTree.xml");
        if (tree.status != 200 || tree.body.find("<id>SiteA.DemoMeter</id>") == std::string::npos)
            out.tree = std::to_string(tree.status) + " " + tree.body;
        const CentralAnswer state =
            centralRequest(a, "op:op", "GET", "devices/deviceState.xml?id=SiteA.DemoMeter");
        if (state.status != 200)
            out.state = std::to_string(state.status) + " " + state.body;
        return out;
    }
    std::string fault() const {
        std::string out;
        for (const std::string* part : {&info, &values, &view, &tree, &state})
            if (!part->empty())
                out += *part + "\n";
        return out;
    }
};

} // namespace

TEST(DaemonCentralCard, TheBuildingsCardIsServedThroughARestartWhileItIsStoppedAndARefusalKeepsTheTree) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    DaemonFixture& b = chain.building;
    // Everything the central serves of the meter, read once from the
    // building (the view kept when the central stops).
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string v = cardValue(a, "SiteA.Meter.VL1");
            return !v.empty() && v != "-" && CardSample::take(a).fault().empty();
        },
        DaemonFixture::kChainMs))
        << CardSample::take(a).fault() << a.stderrText();

    // The central restarted while the building hangs: from its first
    // answer every service gives the meter as the building last gave it,
    // marked as not answering (no status until the central has told the
    // building out of reach, then out of reach), never as answering nor
    // with the status of a start (4), which the building did not give.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    Resumed resumed{chain.buildingPid};
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    const auto restarted = std::chrono::steady_clock::now();
    int samples = 0;
    std::string faults;
    std::set<std::string> statuses;
    EXPECT_TRUE(waitUntil(
        [&] {
            // The building's status first, from the central's first answer.
            const std::string building = cardValue(a, "SiteA.STATUS");
            statuses.insert(building);
            const CardSample sample = CardSample::take(a);
            ++samples;
            if (!sample.fault().empty())
                faults += sample.fault();
            const std::string json =
                centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.DemoMeter").body;
            statuses.insert(cardJsonValue(json, "SiteA.Meter.STATUS"));
            return building == "34.000000";
        },
        DaemonFixture::kChainMs))
        << cardValue(a, "SiteA.STATUS");
    std::printf(
        "central restarted while its building is stopped: SiteA.STATUS 34 after %lld ms, %d samples\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - restarted)
                                   .count()),
        samples);
    EXPECT_GT(samples, 0);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(statuses.count("1.000000"), 0u) << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.count("4.000000"), 0u) << ::testing::PrintToString(statuses);
    const std::string away =
        centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.DemoMeter").body;
    EXPECT_EQ(cardJsonValue(away, "SiteA.Meter.STATUS"), "34.000000") << away;
    EXPECT_EQ(cardJsonValue(away, "SiteA.Meter.VL1"), "-") << away;

    // The building goes on: the same services give its values again.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string json =
                centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.DemoMeter").body;
            const std::string v = cardJsonValue(json, "SiteA.Meter.VL1");
            return cardJsonValue(json, "SiteA.Meter.STATUS") == "1.000000" && !v.empty() && v != "-" &&
                   CardSample::take(a).fault().empty();
        },
        DaemonFixture::kChainMs))
        << CardSample::take(a).fault() << a.stderrText();

    // The building refuses the central's login: its devices stay in the
    // status tree and their states are answered, in every answer from the
    // refusal's onset on, until the tree marks them refused.
    const std::string users = b.root().read("mnt/f1/Cfg/users.xcfg");
    std::string other = users;
    centralReplace(other, "<name>demo</name>", "<name>someone</name>");
    b.root().write("mnt/f1/Cfg/users.xcfg", other);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    faults.clear();
    int refusedSamples = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            const CentralAnswer tree = centralRequest(a, "op:op", "GET", "devices/statusTree.xml");
            const CentralAnswer state =
                centralRequest(a, "op:op", "GET", "devices/deviceState.xml?id=SiteA.DemoMeter");
            if (tree.body.find("<id>SiteA.DemoMeter</id>") == std::string::npos)
                faults += tree.body + "\n";
            if (state.status != 200)
                faults += std::to_string(state.status) + " " + state.body + "\n";
            // Ten answers after the tree first marks the meter refused.
            const size_t marks = tree.body.find("<root>");
            const size_t at =
                marks == std::string::npos ? marks : tree.body.find("<id>SiteA.DemoMeter</id>", marks);
            const size_t next = at == std::string::npos ? at : tree.body.find("</device>", at);
            if (at != std::string::npos &&
                tree.body.substr(at, next - at).find("STATUS_REFUSED") != std::string::npos)
                ++refusedSamples;
            return refusedSamples >= 10;
        },
        DaemonFixture::kChainMs))
        << refusedSamples << " " << centralRequest(a, "op:op", "GET", "devices/statusTree.xml").body;
    EXPECT_EQ(faults, "") << a.stderrText();
    EXPECT_EQ(cardValue(a, "SiteA.STATUS"), "2050.000000");
    b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string v = cardValue(a, "SiteA.Meter.VL1");
            return !v.empty() && v != "-";
        },
        DaemonFixture::kChainMs))
        << a.stderrText();
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// A central that meets its building for the first time while the building
// hangs and a client already asks for its devices: the trees read once the
// building answers come before the central's card has its configuration,
// and the card must still hold them, so that a later restart while the
// building hangs again serves the devices from its first answer.
TEST(DaemonCentralCard, ACardFirstWrittenAfterTheBuildingAnsweredLateHoldsItsDevices) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    ASSERT_TRUE(waitUntil([&] { return CardSample::take(a).fault().empty(); }, DaemonFixture::kChainMs))
        << CardSample::take(a).fault() << a.stderrText();

    // The central starts afresh, without a card, while the building hangs;
    // a client asks for the status tree meanwhile.
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    ASSERT_EQ(0, ::unlink(a.root().at("mnt/f1/Cfg/SiteA.xaux").c_str()));
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    {
        Resumed resumed{chain.buildingPid};
        chain.centralPid = a.startServing();
        ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
        EXPECT_EQ(centralRequest(a, "op:op", "GET", "devices/statusTree.xml").status, 200);
    }
    ASSERT_TRUE(waitUntil([&] { return CardSample::take(a).fault().empty(); }, DaemonFixture::kChainMs))
        << CardSample::take(a).fault() << a.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string card = a.root().read("mnt/f1/Cfg/SiteA.xaux");
            return card.find("<devicesInfo>") != std::string::npos &&
                   card.find("<statusTree>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << a.root().read("mnt/f1/Cfg/SiteA.xaux").substr(0, 2000);

    // Restarted while the building hangs again: its devices are served
    // from the card at the first answer.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    Resumed resumed{chain.buildingPid};
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    const CardSample first = CardSample::take(a);
    EXPECT_EQ(first.info, "");
    EXPECT_EQ(first.tree, "");
    EXPECT_EQ(first.state, "");
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    ::kill(chain.buildingPid, SIGCONT);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// A central restarted while its building refuses the central's login: the
// views its card holds are served from its first answer, for the client's
// display parameters and for none, and a view the card never held is
// answered as one that comes when the building answers, until it does.
TEST(DaemonCentralCard, TheCardsViewsAreServedFromTheFirstAnswerWhileTheBuildingRefuses) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    DaemonFixture& b = chain.building;
    const std::string client =
        "devices/varsViewer.xml?id=SiteA.DemoMeter&type=TEXT&cxDpi=96&cyDpi=96&fontHeight=13";
    const std::string bare = "devices/varsViewer.xml?id=SiteA.DemoMeter&type=TEXT";
    const std::string never =
        "devices/varsViewer.xml?id=SiteA.DemoMeter&type=ANALOG&cxDpi=96&cyDpi=96&fontHeight=13";
    // The choice of the meter's variables for a synoptic.
    const std::string selection = "devices/varsSelection.xml?id=SiteA.DemoMeter&type=SCADA";
    // The client's view of the meter, once drawn by the building.
    ASSERT_TRUE(waitUntil(
        [&] {
            const CentralAnswer view = centralRequest(a, "op:op", "GET", client);
            return view.status == 200 && view.body.find("<id>SiteA.Meter.VL1</id>") != std::string::npos;
        },
        120000))
        << centralRequest(a, "op:op", "GET", client).body << a.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            const CentralAnswer chosen = centralRequest(a, "op:op", "GET", selection);
            return chosen.status == 200 && chosen.body.find("SiteA.Meter.VL1") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << centralRequest(a, "op:op", "GET", selection).body;

    const std::string users = b.root().read("mnt/f1/Cfg/users.xcfg");
    std::string other = users;
    centralReplace(other, "<name>demo</name>", "<name>someone</name>");
    b.root().write("mnt/f1/Cfg/users.xcfg", other);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    ASSERT_TRUE(waitUntil(
        [&] { return centralRequest(b, "demo:demo", "GET", "devices/statusTree.xml").status == 401; },
        DaemonFixture::kChainMs));
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    // From the first answer until well after the central has taken the
    // refusal in.
    std::string faults;
    int samples = 0;
    int refusedSamples = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            ++samples;
            for (const std::string& request : {client, bare}) {
                const CentralAnswer view = centralRequest(a, "op:op", "GET", request);
                if (view.status != 200 || view.body.find("<id>SiteA.Meter.VL1</id>") == std::string::npos)
                    faults += request + ": " + std::to_string(view.status) + " " + view.body + "\n";
            }
            const CentralAnswer chosen = centralRequest(a, "op:op", "GET", selection);
            if (chosen.status != 200 || chosen.body.find("SiteA.Meter.VL1") == std::string::npos)
                faults += selection + ": " + std::to_string(chosen.status) + " " + chosen.body + "\n";
            const CentralAnswer awaited = centralRequest(a, "op:op", "GET", never);
            if (awaited.status != 503 ||
                awaited.body.find("comes when the building server answers") == std::string::npos)
                faults += never + ": " + std::to_string(awaited.status) + " " + awaited.body + "\n";
            if (cardValue(a, "SiteA.STATUS") == "2050.000000")
                ++refusedSamples;
            return refusedSamples >= 5;
        },
        90000))
        << cardValue(a, "SiteA.STATUS") << a.stderrText();
    // The first sample is the central's first answer; on a busy box it may
    // have taken the refusal in by then (a fresh 2-core root: 5 samples, all
    // refused), so the refused samples may be all of them.
    EXPECT_GE(samples, 5);
    EXPECT_EQ(faults, "");

    // The building takes the login again: the view the card lacked comes.
    b.root().write("mnt/f1/Cfg/users.xcfg", users);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const CentralAnswer view = centralRequest(a, "op:op", "GET", never);
            return view.status == 200 && view.body.find("SiteA.Meter.VL1") != std::string::npos;
        },
        90000))
        << centralRequest(a, "op:op", "GET", never).body << a.stderrText();
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// A central's first start while its building hangs (SIGSTOP) or is gone
// (SIGKILL, its port refusing): it holds nothing of the building yet, no
// card, no variables. From its first answer until it has told the building
// out of reach, the meter's view (with and without the client's display
// parameters) comes when the building answers, and its information, state,
// values and variables are said in the building's words, never as no such
// view or no device, nor as a device of no variables; the building's
// status is no value until the central has told it out of reach (never the
// status of a start, 4, which the building did not give). Once the
// building goes on (or is started again), all of them come, never said
// unknown on the way, and a device the building lacks has no view.
TEST(DaemonCentralCard, AFirstStartWithoutTheBuildingAwaitsTheBuildingsViewsAndWordsItsDevices) {
    for (const int signal : {SIGSTOP, SIGKILL}) {
        SCOPED_TRACE(signal == SIGSTOP ? "the building hangs" : "the building is gone");
        CentralChain chain;
        chain.beforeCentral = [&chain, signal](const DaemonFixture&) {
            if (::kill(chain.buildingPid, signal) != 0)
                return false;
            int status = 0;
            return signal == SIGSTOP || chain.building.waitExit(chain.buildingPid, 30000, status);
        };
        ASSERT_TRUE(chain.start());
        Resumed resumed{chain.buildingPid};
        DaemonFixture& a = chain.central;
        DaemonFixture& b = chain.building;
        const std::vector<std::string> views = {
            "devices/varsViewer.xml?id=SiteA.DemoMeter&type=TEXT&cxDpi=96&cyDpi=96&fontHeight=13",
            "devices/varsViewer.xml?id=SiteA.DemoMeter&type=TEXT"};
        const std::string info = "html5Api/devicesInfo.json?id=SiteA.DemoMeter";
        // The choice of the meter's variables for a synoptic.
        const std::string selection = "html5Api/varsSelection.json?id=SiteA.DemoMeter&type=SCADA";
        // The meter's state, values, variables and listing, by its name and
        // by the id of the central's tree.
        const std::vector<std::string> listings = {
            "devices/deviceState.xml?id=SiteA.Meter", "html5Api/deviceState.json?id=SiteA.DemoMeter",
            "user/values.xml?id=SiteA.Meter",         "html5Api/values.json?id=SiteA.DemoMeter",
            "user/varInfo.xml?id=SiteA.DemoMeter",    "user/deviceInfo.xml?id=SiteA.Meter"};
        std::string faults;
        int samples = 0;
        int outOfReach = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                ++samples;
                for (const std::string& request : listings) {
                    const CentralAnswer listed = centralRequest(a, "op:op", "GET", request);
                    if (listed.status != 503 || listed.body.find("The building server") != 0)
                        faults += request + ": " + std::to_string(listed.status) + " " + listed.body + "\n";
                }
                const std::string status = cardValue(a, "SiteA.STATUS");
                if (status != "-" && status != "34.000000")
                    faults += "SiteA.STATUS " + status + "\n";
                for (const std::string& request : views) {
                    const CentralAnswer view = centralRequest(a, "op:op", "GET", request);
                    if (view.status != 503 ||
                        view.body.find("comes when the building server answers") == std::string::npos)
                        faults += request + ": " + std::to_string(view.status) + " " + view.body + "\n";
                }
                const CentralAnswer described = centralRequest(a, "op:op", "GET", info);
                if (described.status != 503 || described.body.find("The building server") != 0)
                    faults += info + ": " + std::to_string(described.status) + " " + described.body + "\n";
                const CentralAnswer chosen = centralRequest(a, "op:op", "GET", selection);
                if (chosen.status != 503 || chosen.body.find("The building server") != 0)
                    faults += selection + ": " + std::to_string(chosen.status) + " " + chosen.body + "\n";
                if (cardValue(a, "SiteA.STATUS") == "34.000000")
                    ++outOfReach;
                return outOfReach >= 3;
            },
            DaemonFixture::kChainMs))
            << cardValue(a, "SiteA.STATUS") << a.stderrText();
        EXPECT_GE(samples, 3);
        EXPECT_EQ(faults, "");

        if (signal == SIGSTOP) {
            ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
        } else {
            chain.buildingPid = b.startServing();
            resumed.pid = chain.buildingPid;
            ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
        }
        for (const std::string& request : views) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    const CentralAnswer view = centralRequest(a, "op:op", "GET", request);
                    return view.status == 200 &&
                           view.body.find("<id>SiteA.Meter.VL1</id>") != std::string::npos;
                },
                DaemonFixture::kChainMs))
                << request << " " << centralRequest(a, "op:op", "GET", request).body << a.stderrText();
        }
        // Each listing of the meter comes with its variables, still said
        // in the building's words until then.
        faults.clear();
        for (const std::string& request : listings) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    const CentralAnswer listed = centralRequest(a, "op:op", "GET", request);
                    if (listed.status == 200 && listed.body.find("SiteA.Meter.VL1") != std::string::npos)
                        return true;
                    if (listed.status != 503 || listed.body.find("The building server") != 0)
                        faults += request + ": " + std::to_string(listed.status) + " " + listed.body + "\n";
                    return false;
                },
                DaemonFixture::kChainMs))
                << request << " " << centralRequest(a, "op:op", "GET", request).body;
        }
        EXPECT_EQ(faults, "");
        EXPECT_TRUE(waitUntil(
            [&] {
                const CentralAnswer chosen = centralRequest(a, "op:op", "GET", selection);
                return chosen.status == 200 && chosen.body.find("SiteA.Meter.VL1") != std::string::npos;
            },
            DaemonFixture::kChainMs))
            << centralRequest(a, "op:op", "GET", selection).body;
        const CentralAnswer described = centralRequest(a, "op:op", "GET", info);
        EXPECT_EQ(described.status, 200) << described.body;
        EXPECT_NE(described.body.find("\"views\""), std::string::npos) << described.body;
        const CentralAnswer none =
            centralRequest(a, "op:op", "GET", "devices/varsViewer.xml?id=SiteA.NoSuchMeter&type=TEXT");
        EXPECT_EQ(none.status, 404) << none.body;
        EXPECT_EQ(a.stop(chain.centralPid), 0);
        EXPECT_EQ(b.stop(chain.buildingPid), 0);
    }
}
