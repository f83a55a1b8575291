// Forcings a variable cannot hold, asked of the running daemon with curl over
// every forcing request, and what the pymodbus slave behind a Generic Modbus
// device receives: a value outside the registers' range is refused with 400
// naming the variable, and nothing reaches the device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The device's variables: an unsigned register, a signed one, an unsigned
// one with one decimal (0 to 6553.5) and a float of two registers, whose
// information gives no register limit.
struct ForceVariable {
    // Used as both id and name in the configuration; requests reach the variable as "meter1."
    // followed by it.
    const char* id;
    // Goes into initAddress and is also the key by which the test finds the variable's reads and
    // writes in the slave's log.
    int address;
    // Pasted unescaped into the variable element, so it has to be well-formed XML.
    const char* extra;
};
// The addresses lie ten apart, so the float's two registers (50 and 51) overlap no other variable
// and an address in the log names just one of them.
const ForceVariable kVariables[] = {
    {"U16", 20, "<registers>1</registers>"},
    {"S16", 30, "<registers>1</registers><sign>T</sign>"},
    {"D16", 40, "<registers>1</registers><precision>1</precision>"},
    {"FL", 50, "<registers>2</registers><iee754>T</iee754>"},
};

// An id missing from the table gives -1, so the caller would look for "addr -1" in the log and
// fail at the end of its wait.
int addressOf(const std::string& id) {
    for (const ForceVariable& v : kVariables)
        if (id == v.id)
            return v.address;
    return -1;
}

// The port is the slave's, not the daemon's. The file has to be in place before the daemon is
// started on this root.
void writeRangeApplication(const DaemonFixture& d, int port) {
    std::string variables;
    for (const ForceVariable& v : kVariables)
        variables += std::string("<variable><id>") + v.id + "</id><name>" + v.id +
                     "</name><type>NUMERIC</type>" + v.extra + "<initAddress>" + std::to_string(v.address) +
                     "</initAddress><functionCode>3</functionCode><wr>READ_WRITE</wr></variable>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>"
                       "<childDevice><id>D1</id><driver>GMODBUS</driver><name>meter1</name><stNum>1</stNum>"
                       "<variables>" +
                       variables +
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// The status stays 0 when no HTTP status could be read, which equals neither the 400 nor the 204
// the test expects.
struct Answer {
    int status = 0;
    std::string body;
};

// The request is the part of the URL after /services/, with its query if it has one. curl would
// take a body beginning with @ as a file name; the bodies built here begin with < or {.
Answer curlPut(const DaemonFixture& d, const std::string& request, const std::string& type,
               const std::string& body) {
    // The -w text puts a line break and the status code behind the body, so one output stream
    // carries both.
    const std::vector<std::string> argv = {"/usr/bin/curl",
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
                                           "Content-Type: " + type,
                                           "--data-binary",
                                           body,
                                           "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" +
                                               request};
    // The limit here is longer than curl's own 60 s, so a daemon that does not answer makes curl
    // give up first.
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    Answer out;
    // The body may hold line breaks of its own, so the last one is the separator: "a\nb\n400"
    // gives the body "a\nb" and the status 400.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// One forcing: the variable of meter1 and the value as the request writes
// it (a JSON number, or a JSON text when quoted).
struct Forcing {
    std::string variable;
    // Quotes are part of the text: "\"abc\"" is a JSON text, while -1 is a number.
    std::string value;
};

// The four ways a request forces meter1's variables.
enum class Path { DevicesXml, UserXml, JsonDevice, JsonUser };

const char* pathName(Path path) {
    switch (path) {
    case Path::DevicesXml:
        return "devices/forceVariables.xml";
    case Path::UserXml:
        return "user/forceVariables.xml";
    case Path::JsonDevice:
        return "html5Api/forceVariables.json DEVICE";
    case Path::JsonUser:
        return "html5Api/forceVariables.json USER";
    }
    return "";
}

// Puts all the forcings into a single request, which lets a test see whether one bad entry holds
// back the good ones. The XML names are bracketed, [meter1.U16], the JSON names are plain,
// meter1.U16.
Answer force(const DaemonFixture& d, Path path, const std::vector<Forcing>& forcings) {
    if (path == Path::DevicesXml || path == Path::UserXml) {
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables>";
        for (const Forcing& f : forcings) {
            std::string value = f.value;
            // XML has no quoted values: the five characters "abc" with its quotes become the three
            // between them.
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            body += "<forceVar><forceName>[meter1." + f.variable + "]</forceName><forceValue>" + value +
                    "</forceValue></forceVar>";
        }
        body += "</forceVariables>";
        return curlPut(
            d, std::string(path == Path::DevicesXml ? "devices" : "user") + "/forceVariables.xml?id=meter1",
            "text/xml", body);
    }
    // The two JSON ways share one address and differ only in the type member.
    std::string body = std::string("{\"forceVariables\":{\"type\":\"") +
                       (path == Path::JsonDevice ? "DEVICE" : "USER") +
                       "\",\"resource\":\"meter1\",\"variables\":[";
    for (size_t i = 0; i < forcings.size(); ++i)
        body += std::string(i ? "," : "") + "{\"name\":\"meter1." + forcings[i].variable +
                "\",\"value\":" + forcings[i].value + "}";
    body += "]}}";
    return curlPut(d, "html5Api/forceVariables.json", "application/json", body);
}

// The lines the slave logged from byte offset on.
std::string logSince(const DaemonFixture& d, size_t offset) {
    // The log is read anew at each call, so a caller that polls sees lines added since. An offset
    // at or past the end gives an empty text.
    const std::string log = d.root().read("requests.log");
    return offset < log.size() ? log.substr(offset) : std::string();
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Waits until every variable's register has been read twice since offset:
// a forcing taken before offset has then been written.
bool waitForTwoPolls(const DaemonFixture& d, size_t offset) {
    // The space after the address keeps 20 from matching a longer number such as 200. False after
    // 60 s without two reads of each variable.
    return waitUntil(
        [&] {
            const std::string since = logSince(d, offset);
            for (const ForceVariable& v : kVariables)
                if (count(since, "fc 3 addr " + std::to_string(v.address) + " ") < 2)
                    return false;
            return true;
        },
        60000);
}

} // namespace

TEST(DaemonForceRange, AForcingTheVariableCannotHoldIsRefusedOnEveryPathAndNothingIsWritten) {
    DaemonFixture d;
    // Declared after the fixture and so destroyed before it, also when an assertion leaves the
    // test early; the slave's log lies in the fixture's folder.
    std::unique_ptr<PeerProcess> slave;
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--log",
                                     d.at("requests.log")};
    slave.reset(new PeerProcess(argv));
    const std::string line = slave->readLine(60000);
    // The slave chooses its port and tells it on its first line, so it starts before the
    // configuration is written. Any other line ends the test here, before stoi could throw on it.
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << slave->errorOutput();
    writeRangeApplication(d, std::stoi(line.substr(5)));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Reads of every register show that the daemon and the slave are talking; without that, a log
    // free of writes would prove nothing.
    ASSERT_TRUE(waitForTwoPolls(d, 0)) << logSince(d, 0) << d.stderrText();

    // Refused: one past each limit, far past, not a number, and a request
    // whose first entry fits but whose second does not (neither is written).
    const struct {
        std::vector<Forcing> forcings;
        // The text the answer must contain. In the request with two entries it is the second
        // variable, the one that does not fit.
        const char* named;
    } refused[] = {
        {{{"U16", "-1"}}, "meter1.U16"},
        {{{"U16", "65536"}}, "meter1.U16"},
        {{{"U16", "99999999"}}, "meter1.U16"},
        {{{"U16", "\"abc\""}}, "meter1.U16"},
        {{{"S16", "-32769"}}, "meter1.S16"},
        {{{"S16", "32768"}}, "meter1.S16"},
        {{{"D16", "6553.6"}}, "meter1.D16"},
        {{{"D16", "-0.1"}}, "meter1.D16"},
        {{{"U16", "7"}, {"S16", "40000"}}, "meter1.S16"},
    };
    // Accepted: in range, at each limit, and a float of no register limit;
    // with the raw register values the slave receives.
    const struct {
        Forcing forcing;
        // The register as an unsigned number: -32768 appears as 65536 - 32768 = 32768, and 6553.5
        // with one decimal as 65535. For the float only the arrival of a write is checked, not its
        // words.
        const char* written;
    } accepted[] = {
        {{"U16", "1234"}, "values 1234"},   {{"U16", "0"}, "values 0"},
        {{"U16", "65535"}, "values 65535"}, {{"S16", "-32768"}, "values 32768"},
        {{"S16", "32767"}, "values 32767"}, {{"D16", "6553.5"}, "values 65535"},
        {{"D16", "0"}, "values 0"},         {{"FL", "1e12"}, "values "},
    };
    // All four ways run against the same daemon, so from the second on FL is forced to the 1e12 it
    // was given before, and a write is expected again.
    for (const Path path : {Path::DevicesXml, Path::UserXml, Path::JsonDevice, Path::JsonUser}) {
        SCOPED_TRACE(pathName(path));
        const size_t before = d.root().read("requests.log").size();
        for (const auto& c : refused) {
            const Answer answer = force(d, path, c.forcings);
            EXPECT_EQ(400, answer.status) << c.forcings[0].value << " " << answer.body;
            EXPECT_NE(std::string::npos, answer.body.find(c.named)) << answer.body;
        }
        ASSERT_TRUE(waitForTwoPolls(d, before)) << logSince(d, before) << d.stderrText();
        // Counts from before the first refused request, so a write caused by any of them shows up
        // here.
        EXPECT_EQ(0u, count(logSince(d, before), "set ")) << logSince(d, before);

        for (const auto& c : accepted) {
            // Taken before the request, since the write may be logged before curl returns. Without
            // a fresh offset, the same line from an earlier way would match.
            const size_t offset = d.root().read("requests.log").size();
            const Answer answer = force(d, path, {c.forcing});
            EXPECT_EQ(204, answer.status)
                << c.forcing.variable << "=" << c.forcing.value << " " << answer.body;
            const std::string expected =
                "addr " + std::to_string(addressOf(c.forcing.variable)) + " " + c.written;
            // The 204 alone does not show that the device was written, so the test waits for the
            // slave to log the value.
            EXPECT_TRUE(
                waitUntil([&] { return logSince(d, offset).find(expected) != std::string::npos; }, 60000))
                << c.forcing.variable << "=" << c.forcing.value << ": " << logSince(d, offset);
        }
    }
    // The daemon stops while its device still answers, and must end by itself with status 0; stop
    // gives -1 if it had to be killed.
    EXPECT_EQ(0, d.stop(pid));
    slave.reset();
}
