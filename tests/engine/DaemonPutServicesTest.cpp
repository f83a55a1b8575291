// The user, values, events and inactive-interface PUT services of the
// running daemon, asked with curl: forcing reaches the pymodbus slave,
// listener tests reach the python HTTP fixture as a listener, the events
// restart keeps the daemon serving.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const int kPutCeilingMs = 60000;

int startPutSlave(std::unique_ptr<PeerProcess>& peer, const std::string& log) {
    peer.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--one-bank", "--registers",
                                "20=1234", "--log", log}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

int startListener(std::unique_ptr<PeerProcess>& peer) {
    peer.reset(new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/http_fixture.py"}));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the HTTP fixture did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writePutApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>Db</id>"
                       "<driver>GMODBUS</driver><name>b</name><stNum>1</stNum><variables><variable><id>V</id>"
                       "<type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
                       "<functionCode>3</functionCode><wr>READ_WRITE</wr></variable></variables>"
                       "</childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/default.xeve", "<main><eventsGroups/><events/></main>");
}

struct PutAnswer {
    int status = 0;
    std::string body;
};

PutAnswer putRequest(const DaemonFixture& d, const std::string& method, const std::string& request,
                     const std::string& body) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "-g", "--max-time", "60", "-X", method, "--data-binary", "@-",
                    "-H", "Content-Type: text/xml", "-o", "-", "-w", "\n%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request},
                   body, 30000);
    PutAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

std::string listenerBody(int port, const std::string& ip = "127.0.0.1") {
    return "<listener><ip>" + ip + "</ip><port>" + std::to_string(port) + "</port></listener>";
}

// The next request line of the fixture that names the path, within the
// ceiling; empty when none came.
std::string nextRequestTo(PeerProcess& listener, const std::string& path) {
    for (int i = 0; i < 20; ++i) {
        const std::string line = listener.readLine(kPutCeilingMs);
        if (line.empty())
            return std::string();
        if (line.find(path) != std::string::npos)
            return line;
    }
    return std::string();
}

std::string applicationStamp(const DaemonFixture& d) {
    std::smatch match;
    const std::string guids = d.root().read("mnt/f1/Cfg/default.xgid");
    return std::regex_search(guids, match, std::regex("<application>([^<]*)</application>")) ? match[1].str()
                                                                                             : std::string();
}

} // namespace

TEST(DaemonPutServices, ForcingResetsListenersAndRestart) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const std::string log = d.at("requests.log");
    const int port = startPutSlave(slave, log);
    ASSERT_GT(port, 0);
    std::unique_ptr<PeerProcess> listener;
    const int listenerPort = startListener(listener);
    ASSERT_GT(listenerPort, 0);
    writePutApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // A formula is evaluated before the slave is written.
    const std::string force =
        "<forceVariables><forceVar><forceName>b.V</forceName><forceValue>2*3</forceValue>"
        "</forceVar></forceVariables>";
    EXPECT_EQ(204, putRequest(d, "PUT", "user/forceVariables.xml?id=b", force).status);
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("values 6\n") != std::string::npos; }, kPutCeilingMs))
        << d.root().read("requests.log");
    // A value that yields no number is refused and never reaches the slave.
    const std::string words =
        "<forceVariables><forceVar><forceName>b.V</forceName><forceValue>on</forceValue>"
        "</forceVar></forceVariables>";
    EXPECT_EQ(400, putRequest(d, "PUT", "user/forceVariables.xml?id=b", words).status);
    EXPECT_EQ(404, putRequest(d, "PUT", "user/forceVariables.xml?id=Nope", force).status);
    EXPECT_EQ(400, putRequest(d, "PUT", "user/forceVariables.xml?id=b", "<x/>").status);

    // Resets: bodies are checked first; an id that names no variable
    // refuses the reset, named, and nothing is reset.
    const PutAnswer unknown = putRequest(d, "PUT", "values/resetValues.xml",
                                         "<resetValues><id>Nope.V</id><id>b.V</id></resetValues>");
    EXPECT_EQ(404, unknown.status);
    EXPECT_NE(std::string::npos, unknown.body.find("No variable has the id 'Nope.V'")) << unknown.body;
    EXPECT_EQ(
        204,
        putRequest(d, "PUT", "values/resetValues.xml", "<resetValues><id>b.V</id></resetValues>").status);
    EXPECT_EQ(400, putRequest(d, "PUT", "values/resetValues.xml", "").status);
    EXPECT_EQ(400,
              putRequest(d, "PUT", "values/resetValues.xml", "<resetValue><id>b.V</id></resetValue>").status);

    // The inactive interface answers.
    const PutAnswer inactive = putRequest(d, "PUT", "skidataInterface/anything.xml", "<a/>");
    EXPECT_EQ(501, inactive.status);
    EXPECT_FALSE(inactive.body.empty());

    // Producer tests need nothing; producer documents are not taken.
    EXPECT_EQ(204, putRequest(d, "PUT", "events/producer.xml?test=T", "").status);
    EXPECT_EQ(204, putRequest(d, "POST", "events/producer.xml?test=T", "<x/>").status);
    // An empty POST is taken as an empty PUT: each request of the service
    // checks its login before it reads its body.
    EXPECT_EQ(204, putRequest(d, "POST", "events/producer.xml?test=T", "").status);
    EXPECT_EQ(204, putRequest(d, "PUT", "user/producer.xml?test=T", "").status);
    // A producer document naming no event of a server this one listens to
    // changes nothing; a broken one is refused.
    EXPECT_EQ(204, putRequest(d, "PUT", "events/producer.xml", "<producer/>").status);
    EXPECT_EQ(400, putRequest(d, "PUT", "events/producer.xml", "<producer>").status);

    // Listener tests reach the listener at its producer service.
    EXPECT_EQ(204, putRequest(d, "PUT", "events/listener.xml?test=T", listenerBody(listenerPort)).status);
    EXPECT_NE("", nextRequestTo(*listener, "/services/events/producer.xml?test=T"));
    EXPECT_EQ(204, putRequest(d, "PUT", "user/listener.xml?test=T", listenerBody(listenerPort)).status);
    EXPECT_NE("", nextRequestTo(*listener, "/services/user/producer.xml?test=T"));
    EXPECT_EQ(204, putRequest(d, "PUT", "user/testListener.xml", listenerBody(listenerPort)).status);
    EXPECT_NE("", nextRequestTo(*listener, "/services/user/testProducer.xml"));
    // Not this server itself, not a broken body, not a listener that is gone.
    EXPECT_EQ(400,
              putRequest(d, "PUT", "events/listener.xml?test=T", listenerBody(d.port(), "localhost")).status);
    EXPECT_EQ(400, putRequest(d, "PUT", "user/listener.xml?test=T", listenerBody(d.port())).status);
    EXPECT_EQ(400, putRequest(d, "PUT", "events/listener.xml?test=T", "<listen/>").status);
    EXPECT_EQ(
        502,
        putRequest(d, "PUT", "events/listener.xml?test=T", listenerBody(DaemonFixture::freePort())).status);
    // A registration is tested at the listener's producer service, then the
    // notifier sends the listener this server's whole producer document.
    EXPECT_EQ(204, putRequest(d, "PUT", "events/listener.xml",
                              "<listener><driverId>L9</driverId><ip>127.0.0.1</ip><port>" +
                                  std::to_string(listenerPort) + "</port><actived>T</actived></listener>")
                       .status);
    EXPECT_NE("", nextRequestTo(*listener, "/services/events/producer.xml?test=T"));
    EXPECT_NE("", nextRequestTo(*listener, "/services/events/producer.xml "));
    // Only the address the request came from may be named.
    EXPECT_EQ(400,
              putRequest(d, "PUT", "events/listener.xml", listenerBody(listenerPort, "10.9.8.7")).status);
    EXPECT_EQ(400, putRequest(d, "PUT", "events/listener.xml", "<listen/>").status);
    // A user listener is taken without a test.
    EXPECT_EQ(200, putRequest(d, "PUT", "user/listener.xml", listenerBody(listenerPort)).status);

    EXPECT_EQ(204,
              putRequest(d, "PUT", "events/acknowledge.xml", "<eventsAck><id>b.X</id></eventsAck>").status);
    EXPECT_EQ(400, putRequest(d, "PUT", "user/acknowledge.xml", "<ack/>").status);

    // The events restart: the application's stamp changes and the daemon
    // goes on serving, the mail settings reread from the application.
    const std::string stampBefore = applicationStamp(d);
    EXPECT_EQ(200, putRequest(d, "PUT", "events/restart.xml", "").status);
    EXPECT_TRUE(waitUntil([&] { return applicationStamp(d) != stampBefore; }, kPutCeilingMs));
    EXPECT_EQ(200, putRequest(d, "PUT", "events/restart.xml?smtpChanged=T", "").status);
    EXPECT_EQ(200, putRequest(d, "GET", "events/actived.xml", "").status);
    EXPECT_EQ(204, putRequest(d, "PUT", "user/forceVariables.xml?id=b", force).status);

    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
