// The HTML5 API of the running daemon, asked with curl and checked with jq
// while it polls a Generic Modbus device behind the pymodbus slave.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int kHtml5CeilingMs = 60000;

int startHtml5Slave(std::unique_ptr<PeerProcess>& peer, const std::string& log) {
    peer.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers",
                                "20=1234", "--log", log}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writeHtml5Application(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>Db</id>"
                       "<driver>GMODBUS</driver><name>b</name><stNum>1</stNum><savePeriod>1</savePeriod>"
                       "<variables><variable><id>V</id>"
                       "<type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
                       "<functionCode>3</functionCode><wr>READ_WRITE</wr><save>T</save><varCode>1</varCode>"
                       "</variable></variables>"
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/default.xeve", "<main><eventsGroups/><events/></main>");
}

struct Html5Answer {
    int status = 0;
    std::string body;
};

Html5Answer html5Request(const DaemonFixture& d, const std::string& method, const std::string& request,
                         const std::string* body = nullptr, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-g", "--compressed", "--max-time",    "60", "-X",
                                     method,          "-o", "-",  "-w",           "\n%{http_code}"};
    if (body != nullptr) {
        argv.push_back("--data-binary");
        argv.push_back("@-");
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
    const ProgramResult r = runProgram(argv, body != nullptr ? *body : std::string(), 90000);
    Html5Answer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// jq's output of the filter on the text (-e: a false or null result, or
// text that is no JSON, fails); "!" plus the reason when it failed.
std::string jq(const std::string& json, const std::string& filter) {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-e", "-c", filter}, json);
    if (r.exitCode != 0)
        return "!jq " + std::to_string(r.exitCode) + ": " + json;
    std::string out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string statusText(const DaemonFixture& d) {
    return jq(html5Request(d, "GET", "html5Api/status.json").body, ".status");
}

} // namespace

TEST(DaemonHtml5Api, AnswersOfThePolledDeviceInJson) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const std::string log = d.at("requests.log");
    const int port = startHtml5Slave(slave, log);
    ASSERT_GT(port, 0);
    writeHtml5Application(d, port);
    const ProgramResult stc = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                          d.at("usr/share/telvaro/lng/telvaro.en.stc"),
                                          "{\"entries\":[{\"id\":35101,\"text\":\"Ol\xC3\xA1\"}]}"});
    ASSERT_EQ(0, stc.exitCode) << stc.output;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // The slave's value through the user service's answer, in JSON.
    Html5Answer values;
    EXPECT_TRUE(waitUntil(
        [&] {
            values = html5Request(d, "GET", "html5Api/values.json?id=Db");
            return jq(values.body, ".values.variable[] | select(.id == \"b.V\") | .value") ==
                   "\"1234.000000\"";
        },
        kHtml5CeilingMs))
        << values.body;

    // The summary: every device fine, a status of four GUIDs.
    const Html5Answer status = html5Request(d, "GET", "html5Api/status.json");
    EXPECT_EQ(200, status.status);
    EXPECT_EQ("[\"devices\",\"status\"]", jq(status.body, "keys")) << status.body;
    EXPECT_EQ("1", jq(status.body, ".devices"));
    EXPECT_EQ("true", jq(status.body, ".status | test(\"^[0-9A-F-]{36}(_[0-9A-F-]{36}){3}$\")"))
        << status.body;
    // The other answers of the device are JSON holding its value.
    const Html5Answer varInfo = html5Request(d, "GET", "html5Api/varInfo.json?id=Db&var=b.V");
    EXPECT_EQ(200, varInfo.status);
    EXPECT_EQ(0u, jq(varInfo.body, ".").find("{")) << varInfo.body;
    EXPECT_NE(std::string::npos, varInfo.body.find("b.V")) << varInfo.body;
    // var= names one variable (the README's example), id= a device with all
    // of its variables.
    const Html5Answer oneVariable = html5Request(d, "GET", "html5Api/varInfo.json?var=b.V");
    EXPECT_EQ(200, oneVariable.status);
    EXPECT_EQ("[\"b.V\"]", jq(oneVariable.body, "[.varInfo[].id]")) << oneVariable.body;
    const Html5Answer deviceVariables = html5Request(d, "GET", "html5Api/varInfo.json?id=b");
    EXPECT_EQ("true", jq(deviceVariables.body, ".varInfo | length > 1")) << deviceVariables.body;
    const Html5Answer state = html5Request(d, "GET", "html5Api/deviceState.json?id=b");
    EXPECT_EQ(200, state.status);
    EXPECT_EQ(0u, jq(state.body, ".").find("{")) << state.body;
    Html5Answer records;
    EXPECT_TRUE(waitUntil(
        [&] {
            records = html5Request(d, "GET", "html5Api/records.json?var=b.V&begin=01012020&end=01012100");
            return records.body.find("1234") != std::string::npos;
        },
        kHtml5CeilingMs))
        << records.body;
    EXPECT_EQ(0u, jq(records.body, ".").find("{")) << records.body;
    // The device's own event memory: a group for the device, no records.
    const Html5Answer eve =
        html5Request(d, "GET", "html5Api/recordsEve.json?id=b&begin=01012024&end=01012024");
    EXPECT_EQ(200, eve.status);
    EXPECT_EQ("[{\"device\":\"b\",\"records\":[]}]", jq(eve.body, ".main")) << eve.body;
    // Without its dates the request names the one missing.
    const Html5Answer undated = html5Request(d, "GET", "html5Api/recordsLog.json?id=b");
    EXPECT_EQ(400, undated.status);
    EXPECT_EQ("The parameter 'begin' is missing (a date DDMMYYYY[hhmmss])\n", undated.body);

    // Requests without an answer of their own get a status, not a closed
    // connection.
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/deviceId.json").status);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/report.json").status);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/report.json?id=Nope.R1").status);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/forceVariablesSetup.json?type=SCADA").status);
    const Html5Answer userSetup = html5Request(d, "GET", "html5Api/forceVariablesSetup.json?type=USER");
    EXPECT_EQ(200, userSetup.status);
    EXPECT_EQ("", userSetup.body);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/unknown.json").status);

    const std::string none;
    // Forcing in JSON reaches the slave through the user service.
    const std::string force = "{\"forceVariables\":{\"type\":\"USER\",\"resource\":\"b\",\"variables\":"
                              "[{\"name\":\"b.V\",\"value\":7},{\"name\":\"b.V\",\"value\":true}]}}";
    EXPECT_EQ(204, html5Request(d, "PUT", "html5Api/forceVariables.json", &force).status);
    EXPECT_TRUE(
        waitUntil([&] { return d.root().read("requests.log").find("values 7\n") != std::string::npos; },
                  kHtml5CeilingMs))
        << d.root().read("requests.log");
    // By device, through the devices service.
    const std::string byDevice = "{\"forceVariables\":{\"type\":\"DEVICE\",\"resource\":\"b\",\"variables\":"
                                 "[{\"name\":\"b.V\",\"value\":9}]}}";
    EXPECT_EQ(204, html5Request(d, "PUT", "html5Api/forceVariables.json", &byDevice).status);
    EXPECT_TRUE(
        waitUntil([&] { return d.root().read("requests.log").find("values 9\n") != std::string::npos; },
                  kHtml5CeilingMs))
        << d.root().read("requests.log");
    const std::string unknown = "{\"forceVariables\":{\"type\":\"USER\",\"resource\":\"Nope\",\"variables\":"
                                "[{\"name\":\"Nope.V\",\"value\":1}]}}";
    EXPECT_EQ(404, html5Request(d, "PUT", "html5Api/forceVariables.json", &unknown).status);
    const std::string nothing =
        "{\"forceVariables\":{\"type\":\"USER\",\"resource\":\"b\",\"variables\":[]}}";
    EXPECT_EQ(204, html5Request(d, "PUT", "html5Api/forceVariables.json", &nothing).status);
    // A body that is missing or no JSON is refused, not dropped.
    EXPECT_EQ(400, html5Request(d, "PUT", "html5Api/forceVariables.json", &none).status);
    const std::string broken = "{\"forceVariables\":";
    EXPECT_EQ(400, html5Request(d, "PUT", "html5Api/eventsAcknowledge.json", &broken).status);
    const std::string ack = "{\"eventsAck\":{\"ids\":[\"b.X\"]}}";
    EXPECT_EQ(204, html5Request(d, "PUT", "html5Api/eventsAcknowledge.json", &ack).status);

    // strings.json: a percent-encoded UTF-8 body is decoded before it is
    // read; the text comes back as the table's bytes.
    const std::string encoded =
        "%7B%22lng%22%3A%22en%22%2C%22ids%22%3A%5B%22IDS_35101%22%2C%22x%C3%A9%22%5D%7D";
    const Html5Answer strings = html5Request(d, "POST", "html5Api/strings.json", &encoded);
    EXPECT_EQ(200, strings.status);
    EXPECT_EQ("\"Ol\xC3\xA1\"", jq(strings.body, ".strings[0].text")) << strings.body;
    const std::string noIds = "{\"lng\":\"en\",\"ids\":[\"35101\"]}";
    EXPECT_EQ("{}", jq(html5Request(d, "POST", "html5Api/strings.json", &noIds).body, "."));
    const std::string noLanguage = "{\"ids\":[\"IDS_00001\"]}";
    EXPECT_EQ(400, html5Request(d, "POST", "html5Api/strings.json", &noLanguage).status);

    // The status text follows the stamps of the configuration: a new
    // devices stamp (as an import writes it) gives a new text.
    const std::string before = statusText(d);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    const std::string guids = d.root().read("mnt/f1/Cfg/default.xgid");
    const std::string renewed =
        std::regex_replace(guids, std::regex("<devicesTree>[^<]*</devicesTree>"),
                           "<devicesTree>0BADC0DE-0000-4000-8000-000000000005</devicesTree>");
    ASSERT_NE(guids, renewed) << guids;
    d.root().write("mnt/f1/Cfg/default.xgid", renewed);
    const pid_t again = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string after = statusText(d);
    EXPECT_NE(before, after);
    EXPECT_NE(std::string::npos, after.find("_0BADC0DE-0000-4000-8000-000000000005_")) << after;
    EXPECT_EQ(0, d.stop(again)) << d.stderrText();
}

namespace {

int startEventListener(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/listener_stub.py", "204"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the listener did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

std::string listenerDocument(const std::string& id, int port, const std::string& uri,
                             const std::string& flags) {
    return "<listener><name>n" + id + "</name><id>" + id + "</id><ip>127.0.0.1</ip><port>" +
           std::to_string(port) + "</port><uri>" + uri + "</uri><user>u" + id + "</user><password>secret" +
           id + "</password>" + (flags.empty() ? std::string() : "<flags>" + flags + "</flags>") +
           "</listener>";
}

// The request lines a listener printed until it printed count of them or
// the ceiling passed.
std::vector<std::string> listenerLines(PeerProcess& listener, size_t count) {
    std::vector<std::string> lines;
    while (lines.size() < count) {
        const std::string line = listener.readLine(kHtml5CeilingMs);
        if (line.empty())
            break;
        lines.push_back(line);
    }
    return lines;
}

size_t html5Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonHtml5Api, DeviceEventsReachTheirListeners) {
    DaemonFixture d;
    writeHtml5Application(d, DaemonFixture::freePort());
    std::unique_ptr<PeerProcess> all;
    std::unique_ptr<PeerProcess> two;
    const int allPort = startEventListener(all);
    const int twoPort = startEventListener(two);
    ASSERT_GT(allPort, 0);
    ASSERT_GT(twoPort, 0);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // A listener that is down, one with the default flags and one that
    // takes bit 1 only.
    const std::string down = listenerDocument("L0", DaemonFixture::freePort(), "/down", "");
    const std::string first = listenerDocument("L1", allPort, "/all", "");
    const std::string second = listenerDocument("L2", twoPort, "/two", "0x2");
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &down).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &first).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &second).status);
    // The same id again replaces its listener; the listener set last is the
    // one the store of lost events sends to again.
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &second).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &down).status);
    const std::string noIp = "<listener><id>L9</id><port>1</port></listener>";
    EXPECT_EQ(400, html5Request(d, "PUT", "devicesEvents/setListener.xml", &noIp).status);

    // The list: three listeners, default flags with all 32 bits, no
    // password anywhere.
    const Html5Answer list = html5Request(d, "GET", "devicesEvents/listeners.xml?x=1");
    EXPECT_EQ(200, list.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, list.body).exitCode) << list.body;
    EXPECT_EQ(3u, html5Count(list.body, "<listener>")) << list.body;
    EXPECT_NE(std::string::npos,
              list.body.find("<id>L1</id><ip>127.0.0.1</ip><socket>" + std::to_string(allPort) +
                             "</socket><uri>/all</uri><user>uL1</user><flags>4294967295</flags>"))
        << list.body;
    EXPECT_EQ(std::string::npos, list.body.find("secret")) << list.body;
    EXPECT_EQ(std::string::npos, list.body.find("password")) << list.body;
    const Html5Answer help = html5Request(d, "GET", "devicesEvents/help");
    EXPECT_EQ(200, help.status);
    EXPECT_NE(std::string::npos, help.body.find("<request>listeners.xml</request>")) << help.body;
    EXPECT_EQ(501, html5Request(d, "GET", "devicesEvents/other.xml").status);

    // One event of type 1 and one of type 2: the first reaches only the
    // listener with all bits, the second both.
    const std::string typeOne = "<event><type>1</type><text>one</text></event>";
    const std::string typeTwo = "<event><type>2</type><text>two</text></event>";
    EXPECT_EQ(200, html5Request(d, "PUT", "devicesEvents/event.xml", &typeOne).status);
    EXPECT_EQ(200, html5Request(d, "PUT", "devicesEvents/event.xml", &typeTwo).status);
    // Each event is handed on by the worker that answered it, after its
    // answer: two events sent one after the other may reach a listener in
    // either order.
    std::vector<std::string> allLines = listenerLines(*all, 2);
    ASSERT_EQ(2u, allLines.size());
    if (allLines[0].find("<text>two</text>") != std::string::npos)
        std::swap(allLines[0], allLines[1]);
    EXPECT_EQ(0u, allLines[0].find("REQ PUT /all 204 ")) << allLines[0];
    EXPECT_NE(std::string::npos,
              allLines[0].find("<engines>L1</engines><event><type>1</type><text>one</text>"))
        << allLines[0];
    EXPECT_EQ(0u, allLines[1].find("REQ PUT /all 204 ")) << allLines[1];
    EXPECT_NE(std::string::npos, allLines[1].find("<text>two</text>")) << allLines[1];
    const std::vector<std::string> twoLines = listenerLines(*two, 1);
    ASSERT_EQ(1u, twoLines.size());
    EXPECT_EQ(0u, twoLines[0].find("REQ PUT /two 204 ")) << twoLines[0];
    EXPECT_NE(std::string::npos,
              twoLines[0].find("<engines>L2</engines><event><type>2</type><text>two</text>"))
        << twoLines[0];

    // The listener that is down got both events as lost events, kept
    // without its password.
    EXPECT_TRUE(
        waitUntil([&] { return html5Count(d.root().read("mnt/f1/Cfg/default.xeve"), "<eventLost>") >= 2; },
                  kHtml5CeilingMs))
        << d.root().read("mnt/f1/Cfg/default.xeve");
    const std::string store = d.root().read("mnt/f1/Cfg/default.xeve");
    EXPECT_NE(std::string::npos, store.find("<eventLost><events><engines>L0</engines><event><type>1</type>"))
        << store;
    EXPECT_EQ(std::string::npos, store.find("secret")) << store;

    // Events sent at once each reach every listener of theirs with its own
    // path and id, never another listener's.
    const int parallel = 6;
    std::vector<std::unique_ptr<PeerProcess>> curls;
    for (int i = 0; i < parallel; ++i) {
        curls.emplace_back(new PeerProcess(
            {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}\n", "-X", "PUT", "--data-binary",
             "<event><type>2</type><text>p" + std::to_string(i) + "</text></event>",
             "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devicesEvents/event.xml"}));
    }
    for (auto& curl : curls)
        EXPECT_EQ("200", curl->readLine(kHtml5CeilingMs));
    const std::vector<std::string> allParallel = listenerLines(*all, parallel);
    const std::vector<std::string> twoParallel = listenerLines(*two, parallel);
    ASSERT_EQ(static_cast<size_t>(parallel), allParallel.size());
    ASSERT_EQ(static_cast<size_t>(parallel), twoParallel.size());
    for (int i = 0; i < parallel; ++i) {
        EXPECT_EQ(0u, allParallel[i].find("REQ PUT /all 204 <?xml")) << allParallel[i];
        EXPECT_NE(std::string::npos, allParallel[i].find("<engines>L1</engines>")) << allParallel[i];
        EXPECT_EQ(0u, twoParallel[i].find("REQ PUT /two 204 <?xml")) << twoParallel[i];
        EXPECT_NE(std::string::npos, twoParallel[i].find("<engines>L2</engines>")) << twoParallel[i];
    }

    // Bodies and removals.
    const std::string notXml = "event";
    EXPECT_EQ(400, html5Request(d, "PUT", "devicesEvents/event.xml", &notXml).status);
    const std::string removeSome = "<listener><all>F</all></listener>";
    EXPECT_EQ(501, html5Request(d, "PUT", "devicesEvents/removeEvents.xml", &removeSome).status);
    const std::string removeL2 = "<listener><id>L2</id></listener>";
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &removeL2).status);
    EXPECT_EQ(400, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &removeL2).status);
    EXPECT_EQ(400, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &notXml).status);
    EXPECT_EQ(2u, html5Count(html5Request(d, "GET", "devicesEvents/listeners.xml").body, "<listener>"));
    const std::string removeAll = "<listener><all>T</all></listener>";
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &removeAll).status);
    EXPECT_EQ(0u, html5Count(html5Request(d, "GET", "devicesEvents/listeners.xml").body, "<listener>"));
    EXPECT_EQ(0u, html5Count(d.root().read("mnt/f1/Cfg/default.xeve"), "<eventLost>"));
    // Without listeners an event is still answered.
    EXPECT_EQ(200, html5Request(d, "PUT", "devicesEvents/event.xml", &typeOne).status);
    EXPECT_EQ(501, html5Request(d, "PUT", "devicesEvents/other.xml", &typeOne).status);

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

std::string tagRequest(const std::string& tag, const std::string& engines, const std::string& devices) {
    return "<authorizationRequest><tag>" + tag + "</tag>" +
           (engines.empty() ? std::string() : "<engines>" + engines + "</engines>") + devices +
           "</authorizationRequest>";
}

std::string serverDocument(int port, const std::string& id, const std::string& name) {
    return "<authorizationServer><ip>127.0.0.1</ip><port>" + std::to_string(port) + "</port><id>" + id +
           "</id><name>" + name + "</name><user>u</user><password>p</password></authorizationServer>";
}

} // namespace

TEST(DaemonHtml5Api, TagAccessBetweenTwoServers) {
    DaemonFixture a;
    DaemonFixture b;
    writeHtml5Application(a, DaemonFixture::freePort());
    writeHtml5Application(b, DaemonFixture::freePort());
    const pid_t pidA = a.startServing();
    const pid_t pidB = b.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const std::string devices =
        "<device><id>CP1</id><name>Point 1</name></device><device><id>CP2</id></device>";

    // Deciding itself, a server without tag groups grants the devices asked
    // for, and tells it asked nobody.
    const std::string local = tagRequest("abc12", "", devices);
    const Html5Answer own = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_EQ(200, own.status);
    EXPECT_NE(std::string::npos,
              own.body.find("<chargingDevices><remoteServerResponse>-1</remoteServerResponse>"
                            "<device><id>CP1</id><name>Point 1</name></device><device><id>CP2"
                            "</id></device></chargingDevices>"))
        << own.body;
    const std::string noTag = tagRequest("", "", devices);
    EXPECT_EQ(400, html5Request(a, "PUT", "auth/tagAccess.xml", &noTag).status);
    // A chain from an engine that is not allowed to ask.
    const std::string stranger = tagRequest("abc12", "E1", devices);
    EXPECT_NE(
        std::string::npos,
        html5Request(a, "PUT", "auth/tagAccess.xml", &stranger).body.find("<removeAuthorizationServer>T<"));

    // A's authorization server is a python listener: the tag goes out upper
    // case, the devices and the chain with A's id; an answer other than 200
    // leaves the decision to A, which (with a remote server and no tag
    // groups) grants nothing.
    std::unique_ptr<PeerProcess> listener;
    const int listenerPort = startEventListener(listener);
    ASSERT_GT(listenerPort, 0);
    const std::string toListener = serverDocument(listenerPort, "S1", "N1");
    EXPECT_EQ(204, html5Request(a, "PUT", "auth/authorizationServer.xml", &toListener).status);
    const Html5Answer asked = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_EQ(200, asked.status);
    EXPECT_NE(std::string::npos,
              asked.body.find(
                  "<chargingDevices><remoteServerResponse>204</remoteServerResponse></chargingDevices>"))
        << asked.body;
    const std::string sent = listener->readLine(kHtml5CeilingMs);
    EXPECT_EQ(0u, sent.find("REQ PUT /services/auth/tagAccess.xml 204 ")) << sent;
    EXPECT_NE(std::string::npos,
              sent.find("<tag>ABC12</tag><engines>S1</engines><device><id>S1.CP1</id><name>"
                        "N1.Point 1</name></device><device><id>S1.CP2</id><name></name></device>"))
        << sent;

    // A chain that holds the authorization server's id is a loop.
    const std::string loop = tagRequest("abc12", "E1.S1", devices);
    const Html5Answer circular = html5Request(a, "PUT", "auth/tagAccess.xml", &loop);
    EXPECT_EQ(200, circular.status);
    EXPECT_NE(std::string::npos, circular.body.find("<hasCircularDependences>T</hasCircularDependences>"))
        << circular.body;

    // An authorization server that cannot be reached: the local decision,
    // remoteServerResponse -1.
    const std::string unreachable = serverDocument(DaemonFixture::freePort(), "S1", "N1");
    EXPECT_EQ(204, html5Request(a, "PUT", "auth/authorizationServer.xml", &unreachable).status);
    const Html5Answer lost = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_NE(
        std::string::npos,
        lost.body.find("<chargingDevices><remoteServerResponse>-1</remoteServerResponse></chargingDevices>"))
        << lost.body;

    // B as A's authorization server, B itself delegating to a server whose
    // id S1 is the head of the chain A sends: B reports the loop, and A
    // passes it on.
    const std::string bLoops = serverDocument(DaemonFixture::freePort(), "S1", "N1");
    EXPECT_EQ(204, html5Request(b, "PUT", "auth/authorizationServer.xml", &bLoops).status);
    const std::string toB = serverDocument(b.port(), "S1", "N1");
    EXPECT_EQ(204, html5Request(a, "PUT", "auth/authorizationServer.xml", &toB).status);
    const Html5Answer relayed = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_NE(std::string::npos, relayed.body.find("<hasCircularDependences>T</hasCircularDependences>"))
        << relayed.body;

    // B deciding itself does not know A as an engine allowed to ask: it
    // answers that A must stop asking, and A goes back to its own decision
    // and settings.
    const std::string bLocal = "<authorizationServer><ip>127.0.0.1</ip></authorizationServer>";
    EXPECT_EQ(204, html5Request(b, "PUT", "auth/authorizationServer.xml", &bLocal).status);
    const Html5Answer removed = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_NE(std::string::npos, removed.body.find("<remoteServerResponse>200</remoteServerResponse>"))
        << removed.body;
    const Html5Answer afterwards = html5Request(a, "PUT", "auth/tagAccess.xml", &local);
    EXPECT_NE(std::string::npos,
              afterwards.body.find("<remoteServerResponse>-1</remoteServerResponse><device>"))
        << afterwards.body;
    EXPECT_EQ(std::string::npos, a.root().read("mnt/f1/Cfg/default.xcfg").find("<id>S1</id>"));

    const std::string noIp = "<authorizationServer><port>1</port></authorizationServer>";
    EXPECT_EQ(400, html5Request(a, "PUT", "auth/authorizationServer.xml", &noIp).status);
    EXPECT_EQ(501, html5Request(a, "PUT", "chargePointsInterface/x.xml", &noIp).status);
    EXPECT_EQ(200, html5Request(a, "GET", "chargePointsInterface/help").status);
    EXPECT_EQ(501, html5Request(a, "GET", "chargePointsInterface/x.xml").status);
    EXPECT_EQ(501, html5Request(a, "GET", "mobile/values.xml").status);
    EXPECT_EQ(200, html5Request(a, "GET", "auth/help").status);

    EXPECT_EQ(0, a.stop(pidA)) << a.stderrText();
    EXPECT_EQ(0, b.stop(pidB)) << b.stderrText();
}

TEST(DaemonHtml5Api, RightsOfTheRequestingUser) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startHtml5Slave(slave, d.at("requests.log"));
    ASSERT_GT(port, 0);
    writeSecurityFiles(d.root(), "T");
    // "ana" may see the device "b" (id Db) only; "bob" has no right at all.
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security>"
                   "<profiles><profile><name>Operators</name><resources>"
                   "<resource><id>Db</id><type>Device</type></resource></resources></profile></profiles>"
                   "<users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Operators"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
                   "</users></security></root>");
    const std::string device = "<driver>GMODBUS</driver><stNum>1</stNum><variables><variable><id>V</id>"
                               "<type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
                               "<functionCode>3</functionCode></variable></variables>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice>"
                       "<id>Db</id><name>b</name>" +
                       device + "</childDevice><childDevice><id>DC</id><name>C</name>" + device +
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences><authentication>T</authentication></preferences></main>");
    d.root().write("mnt/f1/Cfg/default.xeve", "<main><eventsGroups/><events/></main>");
    // The editing area belongs to the engine's HTTP user ("secret" in base64).
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::vector<std::string> ana = {"--digest", "-u", "ana:pw"};
    const std::vector<std::string> bob = {"--digest", "-u", "bob:pw2"};
    const std::vector<std::string> admin = {"--digest", "-u", "admin:secret"};

    // The loop-back call runs as the requesting user: ana reads the state
    // of her device; the other one is for her a device that does not exist;
    // without credentials there is no answer to forward.
    EXPECT_EQ(200, html5Request(d, "GET", "html5Api/deviceState.json?id=b", nullptr, ana).status);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/deviceState.json?id=C", nullptr, ana).status);
    EXPECT_EQ(401, html5Request(d, "GET", "html5Api/devicesMonitorInfo.json").status);
    EXPECT_EQ(401, html5Request(d, "GET", "html5Api/devicesMonitorInfo.json", nullptr,
                                {"-H", "Authorization: Basic YW5hOnB3"})
                       .status);
    // Event actions and remote reports are checked like every other answer.
    EXPECT_EQ(401, html5Request(d, "GET", "html5Api/eventsActions.json", nullptr, bob).status);
    EXPECT_EQ(404, html5Request(d, "GET", "html5Api/report.json?id=C.R1", nullptr, ana).status);
    // Forcing in JSON asks the right to force the device, of one who sees
    // it; for one who does not, the device does not exist.
    const std::string force = "{\"forceVariables\":{\"type\":\"USER\",\"resource\":\"C\",\"variables\":"
                              "[{\"name\":\"C.V\",\"value\":5}]}}";
    EXPECT_EQ(401, html5Request(d, "PUT", "html5Api/forceVariables.json", &force, bob).status);
    EXPECT_EQ(404, html5Request(d, "PUT", "html5Api/forceVariables.json", &force, ana).status);

    // Listeners and the authorization server change the application: the
    // editing right, not the system right.
    const std::string listener = listenerDocument("L1", DaemonFixture::freePort(), "/x", "");
    EXPECT_EQ(401, html5Request(d, "PUT", "devicesEvents/setListener.xml", &listener, ana).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/setListener.xml", &listener, admin).status);
    const std::string removal = "<listener><id>L1</id></listener>";
    EXPECT_EQ(401, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &removal, ana).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "devicesEvents/removeListener.xml", &removal, admin).status);
    const std::string server = serverDocument(DaemonFixture::freePort(), "S1", "N1");
    EXPECT_EQ(401, html5Request(d, "PUT", "auth/authorizationServer.xml", &server, ana).status);
    EXPECT_EQ(204, html5Request(d, "PUT", "auth/authorizationServer.xml", &server, admin).status);
    const std::string request = tagRequest("t1", "", "");
    EXPECT_EQ(401, html5Request(d, "PUT", "auth/tagAccess.xml", &request, bob).status);

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The device's month file holds a record dated an hour ahead of the clock
// (the clock went back while the daemon was stopped): the device holds its
// records, says so on the error output, and the status the client reads
// names the hold while it lasts.
TEST(DaemonHtml5Api, TheStatusNamesTheRecordsHeldWhileTheClockIsBehindThem) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startHtml5Slave(slave, d.at("requests.log"));
    ASSERT_GT(port, 0);
    writeHtml5Application(d, port);
    // Mid-month, so that the record an hour ahead is of this month's file.
    d.runOnClock(kMidMonthClock);
    const XCDateTime now = d.clockNow();
    char file[96];
    std::snprintf(file, sizeof file, "mnt/f1/Data/%04d/%02d/b %02d-%04d.std", now.getYear(), now.getMonth(),
                  now.getMonth(), now.getYear());
    d.root().write(file, "");
    const ProgramResult written =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", d.at(file)},
                   "{\"period\": 1, \"name\": \"b\", \"records\": [[" +
                       std::to_string(static_cast<long long>(now.toUnixTime()) + 3600) + ", [[1, 5.5]]]]}");
    ASSERT_EQ(0, written.exitCode) << written.output;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    Html5Answer status;
    EXPECT_TRUE(waitUntil(
        [&] {
            status = html5Request(d, "GET", "html5Api/status.json");
            return jq(status.body, ".recordsHeld") == "1";
        },
        kHtml5CeilingMs))
        << status.body << d.stderrText();
    EXPECT_NE(d.stderrText().find("Wall clock behind the records: b holds its record of"), std::string::npos)
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid));
}

// A JSON body within the 16 MiB whose XML request would be longer (each "&"
// is five bytes there) is refused in words with 413, as the XML request
// itself would be, not answered as a broken inner call.
TEST(DaemonHtml5Api, ACommandWhoseXmlFormIsPastTheBodyBoundIsRefusedInWords) {
    DaemonFixture d;
    writeHtml5Application(d, 1);
    d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string amps(4u << 20, '&');
    const struct {
        const char* request;
        std::string body;
    } cases[] = {
        {"html5Api/eventsAcknowledge.json", "{\"eventsAck\":{\"ids\":[\"" + amps + "\"]}}"},
        {"html5Api/forceVariables.json",
         "{\"forceVariables\":{\"type\":\"DEVICE\",\"resource\":\"b\",\"variables\":[{\"name\":\"" + amps +
             "\",\"value\":1}]}}"},
    };
    for (const auto& c : cases) {
        const Html5Answer answer = html5Request(d, "PUT", c.request, &c.body);
        EXPECT_EQ(413, answer.status) << c.request << ": " << answer.body.substr(0, 200);
        EXPECT_EQ("The request body, as the XML request it is handed to, would be longer than 16 MiB\n",
                  answer.body.substr(0, 200))
            << c.request;
    }
    // The server goes on answering.
    const std::string ack = "{\"eventsAck\":{\"ids\":[\"b.X\"]}}";
    EXPECT_EQ(204, html5Request(d, "PUT", "html5Api/eventsAcknowledge.json", &ack).status);
}
