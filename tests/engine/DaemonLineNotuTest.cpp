// The daemon with a LINENOTU gateway in its application: the NOTU peer plays
// the gateway's REST interface and one pymodbus Modbus/TCP slave the modules
// on its RS-485 line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LineNotuRig.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// A command of the devices service with the gateway's keys; the body carries
// the REST credentials as a client sends them.
std::string lineNotuCommand(const DaemonFixture& d, const std::string& command, int slavePort,
                            const std::string& inner, int& status,
                            const std::string& password = kLineNotuPassword) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><deviceParams><user>admin</user>"
        "<password>" +
        password + "</password></deviceParams>" + inner + "</main>";
    // Reads go through the query service, writes through the edit service.
    const bool write = command == "WRITE_CFG";
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-o", "-", "-w",
         "\n%{http_code}", "-X", write ? "PUT" : "GET", "-H", "Content-Type: text/xml", "--data-binary", body,
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" +
             (write ? "putCommand" : "getCommand") + ".xml?command=" + command +
             "&id=GW&driver=LINENOTU&type=ModbusTCP&address=127.0.0.1&socket=" + std::to_string(slavePort)},
        std::string(), 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
}

std::string lineNotuXpath(const std::string& xml, const std::string& xpath) {
    std::string text = runProgram({"/usr/bin/xmllint", "--xpath", "string(" + xpath + ")", "-"}, xml).output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

// The identified gateway shows its modules' variables in its listing and
// state, a module output is forced through it, and the application holds
// its station 255. The REST credentials reach the peer at login only.
TEST(DaemonLineNotu, IdentifiedGatewayCarriesItsModules) {
    DaemonFixture d;
    LineNotuRig rig(d, {"--serial-id", "159", "--serial-number", "GW-4711"});
    ASSERT_TRUE(rig.ready());
    ConverterPeer& rest = *rig.rest;
    const pid_t pid = d.startServing();

    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);
    int status = 0;
    const std::string devices = daemonDigestGet(d, "/services/user/deviceInfo.xml?id=GW", status);
    const std::string varInfo = daemonDigestGet(d, "/services/user/varInfo.xml?id=GW", status);
    // DO1 of the TEZUX at station 3, forced through the gateway.
    const ProgramResult forced = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "-o", "/dev/null", "-w", "%{http_code}", "-X", "PUT",
         "-H", "Content-Type: text/xml", "--data-binary",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[GW.GW_Module3.DO1]"
         "</forceName><forceValue>1</forceValue></forceVar></forceVariables>",
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/forceVariables.xml?id=GW"},
        std::string(), 90000);
    const bool written =
        waitUntil([&] { return lineNotuLog(d).find("st 3 fc 5 addr 0") != std::string::npos; }, 60000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(identified) << state << "\n" << d.stderrText() << "\n" << lineNotuLog(d);

    EXPECT_TRUE(daemonWellFormed(state)) << state;
    EXPECT_NE(std::string::npos, daemonStateValue(state, "GW.GW_Module2.C1").find("11")) << state;
    EXPECT_NE("", daemonStateValue(state, "GW.GW_Module3.DO1")) << state;
    for (const char* name : {"GW.STATUS", "GW.GW_Module2.C1", "GW.GW_Module3.DO1"})
        EXPECT_NE(std::string::npos, devices.find(std::string("<var>") + name + "</var>")) << name << devices;
    EXPECT_NE(std::string::npos, varInfo.find("GW.GW_Module2.C2")) << varInfo;
    // The device information: the serial number the gateway reported and the
    // modules in the line's order.
    EXPECT_NE(std::string::npos, devices.find("<serialNumber>GW-4711</serialNumber><modules><module><stNum>2"
                                              "</stNum><model>561</model></module><module><stNum>3</stNum>"
                                              "<model>563</model></module></modules>"))
        << devices;
    EXPECT_EQ("204", forced.output) << d.stdoutText();
    EXPECT_TRUE(written) << lineNotuLog(d);
    EXPECT_NE(std::string::npos, d.root().read("mnt/f1/Cfg/default.xcfg").find("<stNum>255</stNum>"));

    // The peer saw the password at its logins, every other request carried
    // the token only; neither answers nor the log hold it.
    const std::vector<std::string> seen = rest.drain(200);
    ASSERT_FALSE(seen.empty());
    for (const std::string& line : seen) {
        if (line.rfind("LOGIN", 0) == 0)
            EXPECT_EQ(0u, line.find("LOGIN 200 \"admin\" \"n0tu-pass\"")) << line;
        else
            EXPECT_EQ(std::string::npos, line.find(kLineNotuPassword)) << line;
    }
    for (const std::string* text : std::vector<const std::string*>{&state, &devices, &varInfo})
        EXPECT_EQ(std::string::npos, text->find(kLineNotuPassword)) << *text;
    EXPECT_EQ(std::string::npos, d.stderrText().find(kLineNotuPassword));
    EXPECT_EQ(std::string::npos, d.stdoutText().find(kLineNotuPassword));
}

// A gateway whose "SerialId" is not the identifier of its type stays
// unidentified and goes to status 34 at the error limit.
TEST(DaemonLineNotu, OtherSerialIdNeverIdentifies) {
    DaemonFixture d;
    LineNotuRig rig(d, {"--serial-id", "872"});
    ASSERT_TRUE(rig.ready());
    ConverterPeer& rest = *rig.rest;
    const pid_t pid = d.startServing();
    size_t infos = 0;
    std::string state;
    const bool timedOut = waitUntil(
        [&] {
            for (const std::string& line : rest.drain(50))
                infos += line == "REQ GET /api/v1/device-info ok" ? 1 : 0;
            int status = 0;
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=GW", status);
            return infos >= 3 &&
                   daemonStateValue(state, "GW.STATUS").find("<value>34.000000</value>") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    EXPECT_TRUE(timedOut) << state << "\n" << d.stderrText();
}

// READ_CFG gives the gateway's set-up and its modules'; WRITE_CFG sends the
// protocol with the gateway's own timeout and delay. The credentials of the
// request stay out of both answers.
TEST(DaemonLineNotu, SetupIsReadAndWrittenThroughTheRestInterface) {
    DaemonFixture d;
    LineNotuRig rig(
        d, {"--serial-id", "159", "--serial-number", "GW-4711", "--timeout", "150", "--txdelay", "7"});
    ASSERT_TRUE(rig.ready());
    ConverterPeer& rest = *rig.rest;
    const int slavePort = rig.slavePort;
    const pid_t pid = d.startServing();
    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);

    int readStatus = 0, writeStatus = 0;
    const std::string read = daemonLastPart(lineNotuCommand(d, "READ_CFG", slavePort, "", readStatus));
    rest.drain(200);
    const std::string write = daemonLastPart(lineNotuCommand(
        d, "WRITE_CFG", slavePort,
        "<protocol><protocol>TCP</protocol><tcpudp_port>4001</tcpudp_port></protocol>", writeStatus));
    const std::vector<std::string> writeLines = rest.drain(200);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(identified) << state << "\n" << d.stderrText();

    EXPECT_EQ(200, readStatus);
    EXPECT_TRUE(daemonWellFormed(read)) << read;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/deviceCfg/network/ip", "0.0.0.0"},
        {"/deviceCfg/network/gateway", "0.0.0.0"},
        {"/deviceCfg/serial/interface", "485"},
        {"/deviceCfg/serial/baudrate", "38400"},
        {"/deviceCfg/serial/parity", "Even"},
        {"/deviceCfg/protocol/protocol", "ModbusTCP"},
        {"/deviceCfg/protocol/tcpudp_port", "502"},
        {"/deviceCfg/information/version", "1.4.2"},
        {"/deviceCfg/information/serialNumber", "GW-4711"},
        {"count(/deviceCfg/modules/*)", "2"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.second, lineNotuXpath(read, e.first)) << e.first << "\n" << read;

    EXPECT_EQ(200, writeStatus);
    EXPECT_EQ(std::string::npos, write.find("<errorCode>")) << write;
    bool put = false;
    for (const std::string& line : writeLines)
        put =
            put ||
            line == "PUT /api/v1/protocol {\"Protocol\":\"TCP\",\"Port\":4001,\"Timeout\":150,\"TXDelay\":7}";
    EXPECT_TRUE(put) << ::testing::PrintToString(writeLines);
    for (const std::string* text : std::vector<const std::string*>{&read, &write}) {
        EXPECT_EQ(std::string::npos, text->find(kLineNotuPassword)) << *text;
        EXPECT_EQ(std::string::npos, text->find("<user>admin</user>")) << *text;
    }
}

// An editor that read the gateway from the communication tree has its
// password only as set, and sends that placeholder back: the gateway still
// gets the stored password at its login, the placeholder never reaches it,
// and neither answer holds the password.
TEST(DaemonLineNotu, PlaceholderCredentialsReachTheGatewayAsTheStoredPassword) {
    DaemonFixture d;
    LineNotuRig rig(d, {"--serial-id", "159", "--serial-number", "GW-4711"});
    ASSERT_TRUE(rig.ready());
    ConverterPeer& rest = *rig.rest;
    const pid_t pid = d.startServing();
    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);
    rest.drain(200);

    int treeStatus = 0, readStatus = 0, writeStatus = 0;
    const std::string tree = daemonDigestGet(d, "/services/commsystem/get.xml", treeStatus);
    const std::string read =
        daemonLastPart(lineNotuCommand(d, "READ_CFG", rig.slavePort, "", readStatus, "********"));
    const std::vector<std::string> readLines = rest.drain(200);
    const std::string write = daemonLastPart(
        lineNotuCommand(d, "WRITE_CFG", rig.slavePort,
                        "<protocol><protocol>TCP</protocol><tcpudp_port>4001</tcpudp_port></protocol>",
                        writeStatus, "********"));
    const std::vector<std::string> writeLines = rest.drain(200);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(identified) << state << "\n" << d.stderrText();

    EXPECT_EQ(200, treeStatus);
    EXPECT_NE(std::string::npos, tree.find("<password>********</password>")) << tree;
    EXPECT_EQ(200, readStatus);
    EXPECT_EQ("GW-4711", lineNotuXpath(read, "/deviceCfg/information/serialNumber")) << read;
    EXPECT_EQ(200, writeStatus);
    EXPECT_EQ(std::string::npos, write.find("<errorCode>")) << write;
    for (const std::vector<std::string>* lines : {&readLines, &writeLines}) {
        bool login = false;
        for (const std::string& line : *lines) {
            if (line.rfind("LOGIN", 0) != 0)
                continue;
            login = true;
            EXPECT_EQ(0u, line.find("LOGIN 200 \"admin\" \"n0tu-pass\"")) << line;
        }
        EXPECT_TRUE(login) << ::testing::PrintToString(*lines);
    }
    for (const std::string* text : std::vector<const std::string*>{&tree, &read, &write})
        EXPECT_EQ(std::string::npos, text->find(kLineNotuPassword)) << *text;
}

// Answers of the REST interface that cannot be used end a set-up request
// with 4100, and a write whose read of the current protocol fails sends
// nothing.
TEST(DaemonLineNotu, UnusableRestAnswersGive4100) {
    struct Case {
        std::vector<std::string> peer;
        std::string command;
        std::string inner;
    };
    const std::vector<Case> cases = {
        {{"--info", "{\"SerialId\": 159, \"SerialNumber\": "}, "READ_CFG", ""},
        {{"--protocol-status", "500"}, "READ_CFG", ""},
        {{"--protocol-status", "500"},
         "WRITE_CFG",
         "<protocol><protocol>TCP</protocol><tcpudp_port>4001</tcpudp_port></protocol>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.peer[0]);
        DaemonFixture d;
        std::vector<std::string> options = {"--serial-id", "159"};
        options.insert(options.end(), c.peer.begin(), c.peer.end());
        LineNotuRig rig(d, options);
        ASSERT_TRUE(rig.ready());
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        int status = 0;
        const std::string answer =
            daemonLastPart(lineNotuCommand(d, c.command, rig.slavePort, c.inner, status));
        // Read once the daemon has stopped: it checks the converter again
        // and again, so its lines only end then.
        EXPECT_EQ(0, d.stop(pid));
        const std::vector<std::string> lines = rig.rest->drain(200);
        EXPECT_EQ(200, status);
        EXPECT_NE(std::string::npos, answer.find("<errorCode>4100</errorCode>")) << answer;
        for (const std::string& line : lines)
            EXPECT_NE(0u, line.rfind("PUT ", 0)) << line;
    }
}

// Gateways whose element lacks "connectionLine" or "connectionRS", or names
// another channel type, are not loaded; the one beside them, whose line has
// no cadence, loads and is polled.
TEST(DaemonLineNotu, BadGatewayElementsFailTheirOwnLoadOnly) {
    DaemonFixture d;
    LineNotuGateway noLine, noRs, otherType, good;
    noLine.id = "NOLINE";
    noLine.withLine = false;
    noRs.id = "NORS";
    noRs.withRs = false;
    otherType.id = "GTCP";
    otherType.type = "GTCP";
    LineNotuRig rig(d, {"--serial-id", "159"}, {noLine, noRs, otherType, good});
    ASSERT_TRUE(rig.ready());
    const pid_t pid = d.startServing();
    std::string state;
    const bool identified = lineNotuWaitIdentified(d, state);
    EXPECT_EQ(0, d.stop(pid));
    const std::string err = d.stderrText();
    ASSERT_TRUE(identified) << state << "\n" << err;
    for (const char* id : {"NOLINE", "NORS", "GTCP"})
        EXPECT_NE(std::string::npos,
                  err.find(std::string("Couldn't load driver '") + id + "'s configuration!"))
            << id << "\n"
            << err;
    EXPECT_EQ(std::string::npos, err.find("Couldn't load driver 'GW'")) << err;
}
