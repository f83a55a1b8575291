// The devices PUT service of the running daemon, asked with curl, forcing a
// Generic Modbus device polled against the pymodbus slave.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

// Runs the slave script with the extra arguments and takes the port from its first line of output.
// The process passes to the caller through peer, which has to keep it while the daemon polls.
// ADD_FAILURE records the failure without ending the test, so a caller must also check that the
// port is above 0 before using it.
int startForceSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    argv.insert(argv.end(), args.begin(), args.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    // The digits start after the five characters of "PORT ": "PORT 40213" gives 40213. A line with
    // no digits there makes stoi throw.
    return std::stoi(line.substr(5));
}

// Writes one Modbus/TCP line to the given local port and, on it, the device meter1 with the single
// read-write variable SP, one register at address 20. That address is what the tests look for in
// the slave's log. The device's id is D1, but the tests ask for it by its name. The empty
// preferences element must keep this exact spelling, because the test with users searches for it
// and replaces it.
void writeForceApplication(const DaemonFixture& d, int port) {
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
        "<address>127.0.0.1</address><socket>" +
            std::to_string(port) +
            "</socket><socketCfg>30718</socketCfg><childDevices>"
            "<childDevice><id>D1</id><driver>GMODBUS</driver><name>meter1</name><stNum>1</stNum>"
            "<variables><variable><id>SP</id><name>SP</name><type>NUMERIC</type><registers>1</registers>"
            "<initAddress>20</initAddress><functionCode>3</functionCode>"
            "<wr>READ_WRITE</wr></variable>"
            "</variables></childDevice></childDevices></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// A status of 0 means that no HTTP answer came: either the output could not be split, or curl
// wrote 000 as its code.
struct PutAnswer {
    int status = 0;
    std::string body;
};

// Sends the body in a PUT and splits curl's output into the answer's body and status. The -w
// format adds a newline and the code after the body, so a 204 without a body arrives as "\n204"
// and gives an empty body and 204. Curl takes a --data-binary value that starts with @ as a file
// name, so a body must not start with one.
PutAnswer devicesPut(const DaemonFixture& d, const std::string& request, const std::string& body) {
    std::vector<std::string> argv = {"/usr/bin/curl",
                                     "-s",
                                     "--max-time",
                                     "60",
                                     "-o",
                                     "-",
                                     "-w",
                                     "\n%{http_code}",
                                     "-X",
                                     "PUT",
                                     "-H",
                                     "Content-Type: text/xml",
                                     "--data-binary",
                                     body};
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    PutAnswer out;
    // The last newline is the one curl added; searching from the front would cut a body of several
    // lines at its first.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// Builds the request from the entries in their given order. A list of pairs, not a map, lets the
// same name appear twice, which the empty-value case depends on. Names and values go in unescaped,
// so a caller must pass text that is already valid inside XML. Another root name gives a
// well-formed body of the wrong kind.
std::string forceBody(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& root = "forceVariables") {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">";
    for (const auto& e : entries)
        body += "<forceVar><forceName>" + e.first + "</forceName><forceValue>" + e.second +
                "</forceValue></forceVar>";
    return body + "</" + root + ">";
}

} // namespace

// Each forced value is a different number, so that the slave's log shows which request a write
// came from. The refused requests go first and the accepted one last; the log is then read once
// for all of them.
TEST(DaemonDevicesPut, ForcedValueReachesTheSlaveAndOtherDevicesEntriesAreRefused) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    // The slave gets the full path of the log, and the test reads the same file back through the
    // fixture's root.
    const std::string log = d.at("requests.log");
    const int port = startForceSlave(slave, {"--log", log});
    ASSERT_GT(port, 0);
    writeForceApplication(d, port);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // A fraction for the register, which holds whole numbers, is refused with
    // what it takes, and nothing is written (neither 1 nor 2).
    const PutAnswer fraction =
        devicesPut(d, "forceVariables.xml?id=meter1", forceBody({{"[meter1.SP]", "1.5"}}));
    EXPECT_EQ(400, fraction.status) << fraction.body;
    EXPECT_NE(std::string::npos, fraction.body.find("it takes a whole number from 0 to 65535"))
        << fraction.body;

    // An entry of another device (meter2 exists, meter10 does not) or a
    // name without a device refuses the whole request, named as it was
    // asked: nothing of it is written, its valid entry neither.
    for (const char* other : {"[meter2.SP]", "[meter10.SP]", "SP"}) {
        // The valid entry comes first, so a service that wrote entries while still checking the
        // list would leave a 3 in the log.
        const PutAnswer refused =
            devicesPut(d, "forceVariables.xml?id=meter1", forceBody({{"[meter1.SP]", "3"}, {other, "9"}}));
        EXPECT_EQ(400, refused.status) << other << " " << refused.body;
        EXPECT_NE(std::string::npos, refused.body.find(std::string("no variable '") + other + "'"))
            << refused.body;
    }
    // An entry with an empty value is passed over; the others are written.
    const PutAnswer forced = devicesPut(d, "forceVariables.xml?id=meter1",
                                        forceBody({{"[meter1.SP]", ""}, {"[meter1.SP]", "2*21"}}));
    EXPECT_EQ(204, forced.status) << forced.body;
    // The write is awaited in the slave's log, since the 204 alone does not show that the register
    // was written. The value is sent as an expression: 2*21 has to arrive as 42.
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("addr 20 values 42") != std::string::npos; }, 30000))
        << d.root().read("requests.log") << d.stderrText();
    const std::string written = d.root().read("requests.log");
    // The search matches the start of a number: "values 2" would also find 21 or 200. The accepted
    // value must therefore not begin with 9, 3, 1 or 2, and 42 does not.
    for (const char* skipped : {"values 9", "values 3", "values 1", "values 2"})
        EXPECT_EQ(std::string::npos, written.find(skipped)) << written;

    // A device that is missing or unknown gives 404 for the force and set-up requests, while a
    // body that cannot be used gives 400. The firmware request differs: an unknown device there is
    // a 400. These requests run after the log was read, so only their statuses are checked.
    const struct {
        std::string request;
        std::string body;
        int status;
    } cases[] = {
        {"forceVariables.xml?id=nosuch", forceBody({{"[nosuch.SP]", "1"}}), 404},
        {"forceVariables.xml", forceBody({{"[meter1.SP]", "1"}}), 404},
        {"forceVariables.xml?id=meter1", forceBody({{"[meter1.SP]", "1"}}, "forceVariable"), 400},
        {"forceVariables.xml?id=meter1", "not xml", 400},
        {"forceVariables.xml?id=meter1", "", 400},
        {"writeSetup.xml?id=meter1", "<setup/>", 400}, // the type has no set-up writer
        {"writeSetup.xml?id=nosuch", "<setup/>", 404},
        {"firmware.upgrade?device=nosuch", "x", 400},
        {"nosuch.xml", "", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, devicesPut(d, c.request, c.body).status) << c.request << " " << c.body;

    EXPECT_EQ(0, d.stop(pid));
}

namespace {

// The system-event records as the independent reader dumps them
// ("record VALID DATE TIME CODE OFFSET TEXT"); a device event's text is the
// device's name and the user's, "meter1;ana".
std::string forceEventDump(const DaemonFixture& d) {
    return storedSystemEventsDump(d.root().path());
}

// Looks for a valid record with this code and exactly this text. The spaces around the code keep
// 4107 from matching 41070, and the quotes around the text keep "meter1;ana" from matching a
// longer user name such as "meter1;anabel".
bool hasForceEvent(const std::string& dump, int code, const std::string& text) {
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("record True ", 0) == 0 &&
            line.find(" " + std::to_string(code) + " ") != std::string::npos &&
            line.find("\"" + text + "\"") != std::string::npos)
            return true;
    return false;
}

// Does the same as devicesPut for a user given as "name:password". With digest authentication curl
// first receives a 401 challenge and then repeats the request with the credentials; the code it
// writes is that of the last answer, so a 401 seen here is the reply to the credentials.
PutAnswer devicesPutAs(const DaemonFixture& d, const std::string& user, const std::string& request,
                       const std::string& body) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", user, "-o", "-", "-w",
                    "\n%{http_code}", "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary", body,
                    "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request},
                   std::string(), 90000);
    PutAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

} // namespace

// Two users force the same variable, first the one without the right and then the one with it, so
// the second write marks the point at which the first would already have shown in the log.
TEST(DaemonDevicesPut, RefusedForceRightPostsTheDeniedEventAndNothingReachesTheSlave) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const std::string log = d.at("requests.log");
    const int port = startForceSlave(slave, {"--log", log});
    ASSERT_GT(port, 0);
    writeForceApplication(d, port);
    // Security on, system events saved; "ana" may see meter1 but not force
    // it, "fred" may force it.
    std::string xcfg = d.root().read("mnt/f1/Cfg/default.xcfg");
    const size_t at = xcfg.find("<preferences/>");
    // Without this check a missing element would leave npos as the position, and replace would
    // throw instead of failing the test with a clear message.
    ASSERT_NE(std::string::npos, at);
    // 14 is the length of the element being replaced, "<preferences/>".
    xcfg.replace(at, 14,
                 "<preferences><authentication>T</authentication><saveSystemEvents>T</saveSystemEvents>"
                 "</preferences>");
    d.root().write("mnt/f1/Cfg/default.xcfg", xcfg);
    // The ids tie each user here to the entry with the same id in security.xcfg, which gives the
    // user its profiles; they must agree in both files.
    d.root().write(
        "mnt/f1/Cfg/users.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><name>ana</name><password>pw</password></user>"
        "<user><id>55555555-5555-5555-5555-555555555555</id><name>fred</name><password>pw5</password></user>"
        "</users></root>");
    // Both profiles hold the Device resource for meter1, and only Forcers adds DeviceForce. The
    // two users thus differ in the force right alone, and ana's refusal cannot come from being
    // unable to see the device.
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
        "<profile><name>Viewers</name><resources><resource><id>meter1</id><type>Device</type>"
        "</resource></resources></profile>"
        "<profile><name>Forcers</name><resources><resource><id>meter1</id><type>Device</type>"
        "</resource><resource><id>meter1</id><type>DeviceForce</type></resource></resources>"
        "</profile></profiles><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Viewers</name>"
        "</profile></profiles></user>"
        "<user><id>55555555-5555-5555-5555-555555555555</id><profiles><profile><name>Forcers</name>"
        "</profile></profiles></user>"
        "</users></security></root>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Refused before the body is looked at: a body that is no XML gives the
    // refusal, not the 400 of a bad body.
    const PutAnswer refused =
        devicesPutAs(d, "ana:pw", "forceVariables.xml?id=meter1", forceBody({{"[meter1.SP]", "5"}}));
    EXPECT_TRUE(refused.status == 401 || refused.status == 403) << refused.status << " " << refused.body;
    const PutAnswer refusedBadBody = devicesPutAs(d, "ana:pw", "forceVariables.xml?id=meter1", "not xml");
    EXPECT_TRUE(refusedBadBody.status == 401 || refusedBadBody.status == 403) << refusedBadBody.status;
    std::string dump;
    // The event is looked for in the stored records, which may be written after the answer, so
    // every try dumps them again. The dump is kept outside the lambda for the failure message to
    // show the last one read.
    EXPECT_TRUE(waitUntil(
        [&] {
            dump = forceEventDump(d);
            return hasForceEvent(dump, 4107, "meter1;ana");
        },
        30000))
        << dump << d.stderrText();

    // The user with the right forces; the refused value never came before it.
    const PutAnswer granted =
        devicesPutAs(d, "fred:pw5", "forceVariables.xml?id=meter1", forceBody({{"[meter1.SP]", "6"}}));
    EXPECT_EQ(204, granted.status) << granted.body;
    EXPECT_TRUE(waitUntil(
        [&] { return d.root().read("requests.log").find("addr 20 values 6") != std::string::npos; }, 30000))
        << d.root().read("requests.log") << d.stderrText();
    // Checked only after the 6 has arrived: an earlier look could miss a 5 still on its way.
    EXPECT_EQ(std::string::npos, d.root().read("requests.log").find("addr 20 values 5"))
        << d.root().read("requests.log");
    // The records are dumped again because the earlier dump was taken before fred's request and
    // could not show an event of his.
    dump = forceEventDump(d);
    EXPECT_FALSE(hasForceEvent(dump, 4107, "meter1;fred")) << dump;
    EXPECT_EQ(0, d.stop(pid));
}
