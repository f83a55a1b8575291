// A central server made from the README's chain example (docs/examples/chain)
// over a building server whose meter and pump are served by the pymodbus
// slave: every request of the browser client that writes to a device, and
// the services that ask a device right before they answer, reach the
// mirrored device through the building's right (the central's id
// "SiteA.<device>" asks the right of "SiteA"), write the building's
// register (seen in the slave's log) for a user with the right, and are
// refused for a user without it; every mirrored device has its status. A
// forcing or reset that names a variable it cannot write is refused, naming
// it, and writes nothing, on the central and on the building alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string centralJsonForce(const std::string& resource, const std::string& variable, int value) {
    return "{\"forceVariables\": {\"type\": \"DEVICE\", \"resource\": \"" + resource +
           "\", \"variables\": [{\"name\": \"" + variable + "\", \"value\": " + std::to_string(value) +
           "}]}}";
}

std::string centralXmlForce(const std::string& variable, int value) {
    return "<forceVariables><forceVar><forceName>" + variable + "</forceName><forceValue>" +
           std::to_string(value) + "</forceValue></forceVar></forceVariables>";
}

// The writes of register reg the slave served ("set 6 addr <reg> values V").
int centralWrites(const std::string& log, int reg, int value) {
    const std::string line = "set 6 addr " + std::to_string(reg) + " values " + std::to_string(value);
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(DaemonCentralForcing, EveryWritePathReachesTheBuildingThroughItsRightAndRefusesWhatItCannotWrite) {
    // The requests of the browser client that write to a device, as its
    // files name them: each one is a case below, so that a request added to
    // the client without being tried on a central server fails here.
    std::set<std::string> clientWrites;
    for (const char* file :
         {"demo/usr/share/telvaro/html5/js/commands.js", "demo/usr/share/telvaro/html5/js/pages/force.js",
          "demo/usr/share/telvaro/html5/js/pages/setup.js"}) {
        const std::string text = centralReadSource(file);
        ASSERT_FALSE(text.empty()) << file;
        const std::regex put("put(Json|Xml)\\('([A-Za-z0-9/]+\\.(json|xml))");
        for (std::sregex_iterator it(text.begin(), text.end(), put), end; it != end; ++it)
            clientWrites.insert((*it)[2]);
    }
    // The acknowledgement of events writes to no device.
    clientWrites.erase("html5Api/eventsAcknowledge.json");

    CentralChain chain;
    chain.secondDriver = true;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    const pid_t bPid = chain.buildingPid;
    const pid_t aPid = chain.centralPid;

    // The central knows the building's devices and their variables.
    ASSERT_TRUE(waitUntil(
        [&] {
            const CentralAnswer info =
                centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoMeter");
            const CentralAnswer pump =
                centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoPump");
            const CentralAnswer second =
                centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteG.Gate");
            return info.status == 200 && info.body.find("SiteA.Meter.SP") != std::string::npos &&
                   pump.status == 200 && pump.body.find("SiteA.Pump.SP") != std::string::npos &&
                   second.status == 200 && second.body.find("SiteG.Gate.SP") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << a.stderrText();

    // Every mirrored device has its status, the relay's as the building
    // reads it.
    const auto statusOf = [](const DaemonFixture& d, const std::string& user, const std::string& variable) {
        const std::string body = centralRequest(d, user, "GET", "user/values.xml?var=" + variable).body;
        const size_t open = body.find("<value>");
        const size_t close = body.find("</value>", open);
        return open == std::string::npos || close == std::string::npos
                   ? std::string()
                   : body.substr(open + 7, close - open - 7);
    };
    std::string relayStatus;
    ASSERT_TRUE(waitUntil(
        [&] {
            relayStatus = statusOf(b, "demo:demo", "Relay.STATUS");
            return !relayStatus.empty();
        },
        DaemonFixture::kChainMs));
    EXPECT_TRUE(waitUntil([&] { return statusOf(a, "op:op", "SiteA.Relay.STATUS") == relayStatus; },
                          DaemonFixture::kChainMs))
        << relayStatus << " "
        << centralRequest(a, "op:op", "GET", "user/values.xml?var=SiteA.Relay.STATUS").body;

    // Every mirrored device has the time of its last reading, as the
    // client's device page reads it (html5Api values, a day-first stamp),
    // the meter's as the building reads it; the relay's, which the building
    // never reads, none on either server.
    const auto readingOf = [](const DaemonFixture& d, const std::string& user, const std::string& device) {
        const std::string body = centralRequest(d, user, "GET", "html5Api/values.json?id=" + device).body;
        const std::regex stamp("\"id\": *\"" + device + "\\.VDTTM\"[^}]*\"value\": *\"([^\"]*)\"");
        std::smatch found;
        return std::regex_search(body, found, stamp) ? found[1].str() : std::string("none");
    };
    const auto stampSeconds = [](const std::string& text) {
        std::tm t{};
        if (!std::regex_match(text, std::regex("[0-9]{14}")))
            return -1LL;
        t.tm_mday = std::stoi(text.substr(0, 2));
        t.tm_mon = std::stoi(text.substr(2, 2)) - 1;
        t.tm_year = std::stoi(text.substr(4, 4)) - 1900;
        t.tm_hour = std::stoi(text.substr(8, 2));
        t.tm_min = std::stoi(text.substr(10, 2));
        t.tm_sec = std::stoi(text.substr(12, 2));
        return static_cast<long long>(timegm(&t));
    };
    std::string centralReading, buildingReading;
    EXPECT_TRUE(waitUntil(
        [&] {
            centralReading = readingOf(a, "op:op", "SiteA.Meter");
            buildingReading = readingOf(b, "demo:demo", "Meter");
            const long long here = stampSeconds(centralReading), there = stampSeconds(buildingReading);
            return here > 0 && there > 0 && there - here >= 0 && there - here <= 60;
        },
        DaemonFixture::kChainMs))
        << centralReading << " " << buildingReading << " "
        << centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.Meter").body;
    EXPECT_TRUE(waitUntil(
        [&] {
            centralReading = readingOf(a, "op:op", "SiteA.Relay");
            buildingReading = readingOf(b, "demo:demo", "Relay");
            return centralReading == buildingReading && centralReading != "none";
        },
        DaemonFixture::kChainMs))
        << centralReading << " " << buildingReading << " "
        << centralRequest(a, "op:op", "GET", "html5Api/values.json?id=SiteA.Relay").body;

    // Each forcing path with a value of its own, as the operator (written
    // to the building's meter) and as the view-only user (refused, nothing
    // written).
    struct Forcing {
        std::string request;
        const char* type;
        std::string body;
        int value;
    };
    const std::vector<Forcing> forcings = {
        {"html5Api/forceVariables.json", "application/json",
         centralJsonForce("SiteA.DemoMeter", "SiteA.Meter.SP", 101), 101},
        {"html5Api/forceVariables.json", "application/json",
         centralJsonForce("SiteA.Meter", "SiteA.Meter.SP", 102), 102},
        {"devices/forceVariables.xml?id=SiteA.Meter", "text/xml", centralXmlForce("[SiteA.Meter.SP]", 103),
         103},
        {"devices/forceVariables.xml?id=SiteA.DemoMeter", "text/xml", centralXmlForce("SiteA.Meter.SP", 104),
         104},
        {"user/forceVariables.xml?id=SiteA.Meter", "text/xml", centralXmlForce("SiteA.Meter.SP", 105), 105},
    };
    std::set<std::string> tried;
    for (const Forcing& f : forcings) {
        SCOPED_TRACE(std::string(f.request) + " " + f.body);
        tried.insert(std::string(f.request).substr(0, std::string(f.request).find('?')));
        const CentralAnswer refused = centralRequest(a, "demo:demo", "PUT", f.request, f.type, f.body);
        EXPECT_EQ(refused.status, 403) << refused.body;
        const CentralAnswer done = centralRequest(a, "op:op", "PUT", f.request, f.type, f.body);
        EXPECT_EQ(done.status, 204) << done.body << a.stderrText();
        EXPECT_TRUE(waitUntil([&] { return centralWrites(b.root().read("slave.log"), 10, f.value) >= 1; },
                              DaemonFixture::kChainMs))
            << b.root().read("slave.log");
        EXPECT_EQ(centralWrites(b.root().read("slave.log"), 10, f.value), 1)
            << "written once, by the operator";
    }

    // A reset of a mirrored variable: the operator's goes to the building,
    // the view-only user's is refused.
    tried.insert("values/resetValues.xml");
    const std::string reset = "<resetValues><id>SiteA.Meter.VL1</id></resetValues>";
    EXPECT_EQ(centralRequest(a, "demo:demo", "PUT", "values/resetValues.xml", "text/xml", reset).status, 403);
    EXPECT_EQ(centralRequest(a, "op:op", "PUT", "values/resetValues.xml", "text/xml", reset).status, 204);

    // The set-up: asked of the building's right on the central for both
    // reading and writing; a Generic Modbus device has no page, which the
    // building says.
    tried.insert("devices/writeSetup.xml");
    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=13";
    for (const char* id : {"SiteA.DemoMeter", "SiteA.Meter"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(
            centralRequest(a, "demo:demo", "GET", std::string("devices/readSetup.xml?id=") + id + metrics)
                .status,
            403);
        EXPECT_EQ(
            centralRequest(a, "op:op", "GET", std::string("devices/readSetup.xml?id=") + id + metrics).status,
            501);
        EXPECT_EQ(centralRequest(a, "demo:demo", "PUT", std::string("devices/writeSetup.xml?id=") + id,
                                 "text/xml", "<setup/>")
                      .status,
                  403);
        EXPECT_NE(centralRequest(a, "op:op", "PUT", std::string("devices/writeSetup.xml?id=") + id,
                                 "text/xml", "<setup/>")
                      .status,
                  403);
        // The forcing pages.
        EXPECT_EQ(
            centralRequest(a, "demo:demo", "GET",
                           std::string("html5Api/forceVariablesSetup.json?type=DEVICE&id=") + id + metrics)
                .status,
            403);
        EXPECT_EQ(
            centralRequest(a, "op:op", "GET",
                           std::string("html5Api/forceVariablesSetup.json?type=DEVICE&id=") + id + metrics)
                .status,
            200);
        EXPECT_EQ(
            centralRequest(a, "demo:demo", "GET",
                           std::string("devices/forceVariablesSetup.xml?type=DEVICE&id=") + id + metrics)
                .status,
            403);
    }
    // The forcing sheet of a mirrored device names the device as its
    // building names it, under its building ("SiteA.Meter", as its variables
    // are named), never the building alone: in the page's device and in the
    // tab of its page ("Meter"). A sheet over the devices of one name of two
    // buildings tells their pages apart by their whole names.
    struct Sheet {
        const DaemonFixture* server;
        std::string id;
        std::vector<std::string> variables;
        std::string device;
        std::vector<std::string> tabs;
    };
    const std::vector<Sheet> sheets = {
        {&a, "SiteA.DemoMeter", {"SiteA.Meter.SP"}, "SiteA.Meter", {"Meter"}},
        {&a, "SiteA.Meter", {"SiteA.Meter.SP"}, "SiteA.Meter", {"Meter"}},
        {&a, "SiteA.DemoMeter", {}, "SiteA.Meter", {}},
        {&a, "SiteA.DemoMeter", {"SiteA.Meter.SP", "SiteA.Pump.SP"}, "SiteA.Meter", {"Meter", "Pump"}},
        {&a,
         "SiteA.DemoMeter",
         {"SiteA.Meter.SP", "SiteG.Meter.SP"},
         "SiteA.Meter",
         {"SiteA.Meter", "SiteG.Meter"}},
        // The building's own page of its meter.
        {&b, "DemoMeter", {"Meter.SP"}, "Meter", {"Meter"}},
    };
    for (const Sheet& sheet : sheets) {
        std::string request = "devices/forceVariablesSetup.xml?type=DEVICE&id=" + sheet.id + metrics;
        for (const std::string& v : sheet.variables)
            request += "&var=" + v;
        SCOPED_TRACE(request);
        const CentralAnswer page =
            centralRequest(*sheet.server, sheet.server == &a ? "op:op" : "demo:demo", "GET", request);
        ASSERT_EQ(page.status, 200) << page.body;
        EXPECT_NE(page.body.find("<device>" + sheet.device + "</device>"), std::string::npos) << page.body;
        std::vector<std::string> tabs;
        const std::regex tab("<sheet>.*?<textStr>([^<]*)</textStr>");
        for (std::sregex_iterator it(page.body.begin(), page.body.end(), tab), end; it != end; ++it)
            tabs.push_back((*it)[1]);
        EXPECT_EQ(tabs, sheet.tabs) << page.body;
    }
    // The device's rights, as the client reads them by the tree's id: the
    // operator, whose rights name the building's driver, is offered both
    // commands of the mirrored device; the view-only user neither.
    for (const char* user : {"op:op", "demo:demo"}) {
        const std::string flag = std::string(user) == "op:op" ? "T" : "F";
        const std::string rights =
            centralRequest(a, user, "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter").body;
        EXPECT_NE(rights.find("\"canForce\": \"" + flag + "\""), std::string::npos) << user << " " << rights;
        EXPECT_NE(rights.find("\"canSetup\": \"" + flag + "\""), std::string::npos) << user << " " << rights;
    }
    for (const std::string& request : clientWrites)
        EXPECT_EQ(tried.count(request), 1u)
            << "the client's request " << request << " is not tried on the central";

    // What cannot be written is refused, named as asked, and nothing of the
    // request is written: a variable of another device than the one asked
    // (the pump's, with a value the meter's set point takes with it), an
    // unknown one.
    struct Refused {
        const DaemonFixture* server;
        const char* request;
        const char* type;
        std::string body;
        int status;
        const char* named;
    };
    const std::string both =
        "<forceVariables><forceVar><forceName>SiteA.Meter.SP</forceName><forceValue>201"
        "</forceValue></forceVar><forceVar><forceName>SiteA.Pump.SP</forceName><forceValue>"
        "201</forceValue></forceVar></forceVariables>";
    const std::vector<Refused> refusals = {
        {&a, "html5Api/forceVariables.json", "application/json",
         centralJsonForce("SiteA.DemoMeter", "SiteA.Pump.SP", 201), 400, "SiteA.Pump.SP"},
        {&a, "devices/forceVariables.xml?id=SiteA.Meter", "text/xml", both, 400, "SiteA.Pump.SP"},
        {&a, "devices/forceVariables.xml?id=SiteA.Meter", "text/xml", centralXmlForce("[NOPE.Meter.SP]", 201),
         400, "NOPE.Meter.SP"},
        {&a, "values/resetValues.xml", "text/xml",
         "<resetValues><id>SiteA.Meter.VL1</id><id>SiteA.Nope.VL1</id></resetValues>", 404, "SiteA.Nope.VL1"},
        // On the building server itself.
        {&b, "devices/forceVariables.xml?id=Meter", "text/xml",
         "<forceVariables><forceVar><forceName>Meter.SP</forceName><forceValue>201</forceValue></forceVar>"
         "<forceVar><forceName>Pump.SP</forceName><forceValue>201</forceValue></forceVar></forceVariables>",
         400, "Pump.SP"},
        {&b, "values/resetValues.xml", "text/xml",
         "<resetValues><id>Meter.VL1</id><id>Meter.NOPE</id></resetValues>", 404, "Meter.NOPE"},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(std::string(r.request) + " " + r.body);
        const CentralAnswer answer = centralRequest(*r.server, r.server == &a ? "op:op" : "demo:demo", "PUT",
                                                    r.request, r.type, r.body);
        EXPECT_EQ(answer.status, r.status) << answer.body;
        EXPECT_NE(answer.body.find(r.named), std::string::npos) << answer.body;
    }
    // The building refuses the central's login the forcing of its gate: the
    // central's operator is told so with the building's words, and nothing
    // stays queued to be sent again.
    const std::vector<Forcing> gate = {
        {"html5Api/forceVariables.json", "application/json",
         centralJsonForce("SiteA.DemoGate", "SiteA.Gate.SP", 301), 301},
        {"devices/forceVariables.xml?id=SiteA.Gate", "text/xml", centralXmlForce("SiteA.Gate.SP", 301), 301},
        {"user/forceVariables.xml?id=SiteA.Gate", "text/xml", centralXmlForce("SiteA.Gate.SP", 301), 301},
        // The gate named by the id of the central's driver.
        {std::string("user/forceVariables.xml?id=") + kCentralSiteGuid + ".Gate", "text/xml",
         centralXmlForce(std::string(kCentralSiteGuid) + ".Gate.SP", 301), 301},
        {"values/resetValues.xml", "text/xml", "<resetValues><id>SiteA.Gate.VL1</id></resetValues>", 0},
    };
    for (const Forcing& f : gate) {
        SCOPED_TRACE(f.request);
        const CentralAnswer refused = centralRequest(a, "op:op", "PUT", f.request, f.type, f.body);
        EXPECT_EQ(refused.status, 400) << refused.body;
        EXPECT_NE(refused.body.find(f.value != 0 ? "The building server refused the forcing (403)"
                                                 : "The building server refused the reset (403)"),
                  std::string::npos)
            << refused.body;
        EXPECT_NE(refused.body.find("not granted to user 'demo'"), std::string::npos) << refused.body;
    }

    // The meter's forcing of 201 went with a refused request: never written.
    // (The last forcing the operator made is written by then.)
    const CentralAnswer last = centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter",
                                              "text/xml", centralXmlForce("SiteA.Meter.SP", 202));
    EXPECT_EQ(last.status, 204) << last.body;
    EXPECT_TRUE(waitUntil([&] { return centralWrites(b.root().read("slave.log"), 10, 202) == 1; },
                          DaemonFixture::kChainMs));
    const std::string written = b.root().read("slave.log");
    EXPECT_EQ(centralWrites(written, 10, 201), 0) << written;
    EXPECT_EQ(centralWrites(written, 11, 201), 0) << written;
    EXPECT_EQ(centralWrites(written, 12, 301), 0) << written;

    // Without the building, a forcing or reset of its device is answered
    // as not made.
    EXPECT_EQ(b.stop(bPid), 0);
    for (const Forcing& f : std::vector<Forcing>{
             {"user/forceVariables.xml?id=SiteA.Meter", "text/xml", centralXmlForce("SiteA.Meter.SP", 401),
              0},
             {std::string("user/forceVariables.xml?id=") + kCentralSiteGuid + ".Meter", "text/xml",
              centralXmlForce(std::string(kCentralSiteGuid) + ".Meter.SP", 401), 0},
             {"devices/forceVariables.xml?id=SiteA.Meter", "text/xml", centralXmlForce("SiteA.Meter.SP", 401),
              0},
             {"values/resetValues.xml", "text/xml", reset, 0}}) {
        SCOPED_TRACE(f.request);
        const CentralAnswer unanswered = centralRequest(a, "op:op", "PUT", f.request, f.type, f.body);
        EXPECT_EQ(unanswered.status, 503) << unanswered.body;
        EXPECT_NE(unanswered.body.find("The building server did not answer"), std::string::npos)
            << unanswered.body;
    }
    EXPECT_EQ(a.stop(aPid), 0);
}

// The device page's forcing (by the device's id, as the client sends it)
// in both forms, asked from the central's first answer: each answer is a
// write or the building's words, never that the meter lacks the variable
// it has. So too after a restart of the central whose card holds the
// building's variables but not yet its devices' information, while the
// building hangs: it is said not to answer, and the forcing is written once
// it answers again.
TEST(DaemonCentralForcing, AForcingFromTheCentralsFirstAnswerIsJudgedByTheBuilding) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    struct Form {
        std::string request;
        const char* type;
        std::function<std::string(int)> body;
    };
    const std::vector<Form> forms = {
        {"html5Api/forceVariables.json", "application/json",
         [](int v) { return centralJsonForce("SiteA.DemoMeter", "SiteA.Meter.SP", v); }},
        {"devices/forceVariables.xml?id=SiteA.DemoMeter", "text/xml",
         [](int v) { return centralXmlForce("SiteA.Meter.SP", v); }},
    };
    // Each form asked in turn until each is written: the answers seen, and
    // those that said the variable is missing. Beside each round the
    // device's information the page reads its rights from: the meter
    // listed, or the building's words, never an answer without it.
    std::string seen;
    int untrue = 0;
    int unlisted = 0;
    const auto askInformation = [&] {
        const CentralAnswer r =
            centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter");
        const bool listed = r.status == 200 && r.body.find("\"canForce\": \"T\"") != std::string::npos;
        const bool worded = r.status == 503 && r.body.find("The building server") != std::string::npos;
        seen += "html5Api/devicesInfo.json " + std::to_string(r.status) + " " + r.body.substr(0, 200) + "\n";
        if (!listed && !worded)
            ++unlisted;
        return listed;
    };
    const auto forceUntilWritten = [&](int first, const char* words) {
        std::vector<bool> written(forms.size(), false);
        return waitUntil(
            [&] {
                askInformation();
                for (size_t k = 0; k < forms.size(); ++k) {
                    if (written[k])
                        continue;
                    const int value = first + static_cast<int>(k);
                    const CentralAnswer r = centralRequest(a, "op:op", "PUT", forms[k].request, forms[k].type,
                                                           forms[k].body(value));
                    seen += forms[k].request + " " + std::to_string(r.status) + " " + r.body + "\n";
                    if (r.body.find("has no variable") != std::string::npos ||
                        r.body.find("cannot be forced") != std::string::npos) {
                        ++untrue;
                    } else if (r.status != 204 && words != nullptr) {
                        EXPECT_NE(r.body.find(words), std::string::npos) << r.status << " " << r.body;
                    }
                    written[k] = r.status == 204;
                    // Written before the next value of the same variable
                    // goes (the building writes the last one it holds).
                    if (written[k]) {
                        EXPECT_TRUE(waitUntil(
                            [&] { return centralWrites(b.root().read("slave.log"), 10, value) == 1; },
                            DaemonFixture::kChainMs))
                            << value << " " << b.root().read("slave.log");
                    }
                }
                return std::find(written.begin(), written.end(), false) == written.end();
            },
            120000);
    };
    EXPECT_TRUE(forceUntilWritten(601, nullptr)) << seen << a.stderrText();
    EXPECT_EQ(untrue, 0) << seen;
    EXPECT_TRUE(askInformation()) << seen;
    EXPECT_EQ(unlisted, 0) << seen;
    std::printf("From the central's first answer:\n%s", seen.c_str());

    // The central stopped, its card without the devices' information, and
    // the building hung before the central's start.
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    std::string card = a.root().read("mnt/f1/Cfg/SiteA.xaux");
    for (const std::string element : {"devicesInfo", "devicesList"}) {
        const size_t open = card.find("<" + element + ">");
        const size_t close = card.find("</" + element + ">");
        if (open != std::string::npos && close != std::string::npos)
            card.erase(open, close + element.size() + 3 - open);
    }
    ASSERT_NE(card.find("<id>Meter.SP</id>"), std::string::npos) << card;
    a.root().write("mnt/f1/Cfg/SiteA.xaux", card);
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    chain.centralPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    seen.clear();
    for (const Form& form : forms) {
        const CentralAnswer r = centralRequest(a, "op:op", "PUT", form.request, form.type, form.body(701));
        seen += form.request + " " + std::to_string(r.status) + " " + r.body + "\n";
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_NE(r.body.find("The building server did not answer"), std::string::npos) << r.body;
    }
    askInformation();
    EXPECT_EQ(unlisted, 0) << seen;
    EXPECT_EQ(::kill(chain.buildingPid, SIGCONT), 0);
    EXPECT_TRUE(forceUntilWritten(801, "The building server")) << seen << a.stderrText();
    EXPECT_EQ(untrue, 0) << seen;
    EXPECT_TRUE(askInformation()) << seen;
    EXPECT_EQ(unlisted, 0) << seen;
    EXPECT_EQ(centralWrites(b.root().read("slave.log"), 10, 701), 0);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// A mirrored device's information (what its page and its forcing page are
// drawn from) is the same whether it is asked by the central's tree id
// (SiteA.DemoMeter) or by its mirrored name (SiteA.Meter), as its state,
// values and forcing are; the name found no device at all.
TEST(DaemonCentralForcing, AMirroredDevicesInformationIsFoundByItsNameAsByItsId) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    std::string byId;
    ASSERT_TRUE(waitUntil(
        [&] {
            byId = centralRequest(a, "op:op", "GET", "devices/deviceInfo.xml?id=SiteA.DemoMeter").body;
            return byId.find("<canForce>T</canForce>") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << byId;
    const struct {
        const char* request;
        const char* described;
    } forms[] = {
        {"devices/deviceInfo.xml?id=", "<id>SiteA.DemoMeter</id><name>SiteA.Meter</name>"},
        {"html5Api/devicesInfo.json?id=", "\"name\": \"SiteA.Meter\""},
    };
    for (const auto& form : forms)
        for (const char* asked : {"SiteA.DemoMeter", "SiteA.Meter"}) {
            SCOPED_TRACE(std::string(form.request) + asked);
            const CentralAnswer info = centralRequest(a, "op:op", "GET", form.request + std::string(asked));
            EXPECT_EQ(info.status, 200);
            EXPECT_NE(info.body.find(form.described), std::string::npos) << info.body.substr(0, 2000);
            EXPECT_NE(info.body.find(std::string(form.request).find("json") != std::string::npos
                                         ? "\"canForce\": \"T\""
                                         : "<canForce>T</canForce>"),
                      std::string::npos)
                << info.body.substr(0, 2000);
        }
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}
