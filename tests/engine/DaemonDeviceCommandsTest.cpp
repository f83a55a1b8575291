// Device commands of the devices services of the running daemon, asked with
// curl: a BABA analyser (the pymodbus RTU slave on a socat pty pair) behind
// the application's serial line or behind a line made for the command.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// stat follows symbolic links, so for a link made by socat this turns true only once the pty
// behind it exists too; every failure of stat reads as "not there".
bool commandPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The application: line "COM_RS" on port 2 (/dev/ttyS1 below the root) at
// 38400 bit/s, without devices; or no line at all.
void writeCommandApplication(const DaemonFixture& d, bool withLine) {
    if (!withLine) {
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                       "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        return;
    }
    // The requests carry parentPort=2, the same number as this port, so with this application in
    // place they name a line that is already configured.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>38400</baudRate><childDevices/></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// A status of 0 means that no HTTP answer was read, so a check for 200 fails on it without a
// separate error flag.
struct CommandAnswer {
    int status = 0;
    std::string body;
};

// curl prints the body to standard output and then, through -w, a newline and the status code; the
// function cuts the output there again. For the output "<a/>", newline, "200" the cut is at 4,
// which gives the body "<a/>" and the status 200. The request must arrive percent-encoded, since
// it is put into the URL as it stands.
CommandAnswer commandCall(const DaemonFixture& d, const char* method, const std::string& request,
                          const std::string& body) {
    // curl gives up after 60 s, before the 90 s granted to the whole program below, so a stuck
    // request ends through curl itself. -X is needed because --data-binary alone would make the
    // request a POST.
    std::vector<std::string> argv = {"/usr/bin/curl",  "-s", "--max-time", "60", "-o", "-", "-w",
                                     "\n%{http_code}", "-X", method};
    // Without a body neither the header nor any data is sent. A body must not begin with "@",
    // which curl would take as the name of a file to send.
    if (!body.empty()) {
        argv.push_back("-H");
        argv.push_back("Content-Type: text/xml");
        argv.push_back("--data-binary");
        argv.push_back(body);
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    CommandAnswer out;
    // Searched from the end because the body may hold newlines of its own; the last one comes from
    // the -w format.
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    // curl writes 000 when it got no answer, which also becomes 0 here.
    out.status = std::atoi(r.output.c_str() + cut + 1);
    return out;
}

// The last part of a multipart answer (the result).
std::string lastPart(const std::string& body) {
    // The closing delimiter is looked for first: an answer that was cut off, or one that is not
    // multipart, has none and yields an empty text.
    const size_t end = body.rfind("--simple boundary--");
    if (end == std::string::npos)
        return std::string();
    // The last opening delimiter before the end starts the result. The line end in the pattern
    // keeps the closing delimiter from matching, as that one goes on with "--".
    const size_t start = body.rfind("--simple boundary\r\n", end);
    if (start == std::string::npos)
        return std::string();
    // Skips the part's own headers. The search may run past the closing delimiter, and then end -
    // xml would wrap around to a huge length, hence the test for xml > end below.
    const size_t xml = body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? std::string() : body.substr(xml, end - xml);
}

// xmllint reads the text from standard input and checks its syntax only, against no schema. An
// empty text fails, so this check also catches an answer in which lastPart found nothing.
bool xmlWellFormed(const std::string& text) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000);
    return r.exitCode == 0;
}

// Builds the chain from daemon to analyser anew for each test: the daemon opens dev/ttyS1 below
// its root, socat joins that to dev/ttyS2, and the Python slave answers there and logs what it is
// asked. Tests judge a command both by its HTTP answer and by this log.
class DaemonDeviceCommands : public ::testing::Test {
protected:
    // The order matters: the ptys must exist before the slave opens its end, and the slave must be
    // ready and the application file written before the daemon starts. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        // raw and echo=0 let the binary RTU frames through unchanged and keep them from being sent
        // back to their sender.
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        // socat makes its links some time after it was started, so both are waited for.
        ASSERT_TRUE(waitUntil(
            [&] { return commandPathExists(d.at("dev/ttyS1")) && commandPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        log = d.at("requests.log");
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        BabaFixture fixture;
        for (const std::string& a : fixture.args(log))
            argv.push_back(a);
        // Address 1000 is the one whose writes the tests look for in the log, as "addr 1000 values
        // 7".
        argv.push_back("--registers");
        argv.push_back("1000=1,768,256");
        slave.reset(new PeerProcess(argv));
        // Blocks until the slave reports that it is up; a command sent earlier could meet a line
        // on which nobody answers.
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        // The virtual call reaches the derived fixture's choice because it is made from SetUp and
        // not from a constructor.
        writeCommandApplication(d, withLine());
        // Kept before the wait below, so that TearDown also stops a daemon that started but never
        // answered.
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    void TearDown() override {
        // The pid is still -1 when SetUp ended before the daemon was started.
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }

    virtual bool withLine() const { return true; }
    // Reads the file afresh on each call, which lets the waitUntil conditions see lines added
    // meanwhile.
    std::string slaveLog() const { return d.root().read("requests.log"); }

    // Members are destroyed in reverse order: the slave goes first, then socat, and last the
    // fixture whose root holds their links and log.
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    std::string log;
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonDeviceCommands, ConnectionCheckAndStationChangeReachTheAnalyserBehindTheConfiguredLine) {
    // The analyser is no device of the application: a temporary one behind
    // the configured line finds it (it cannot talk at the line's 38400).
    const CommandAnswer check = commandCall(
        d, "GET",
        "getCommand.xml?command=CHECK_DEVICE_CONNECTION&driver=BABA&stnum=1&parentDriver=COM_RS&parentPort=2",
        "");
    ASSERT_EQ(200, check.status) << check.body << d.stderrText();
    EXPECT_NE(std::string::npos, check.body.find("<taskBlock>")) << check.body;
    const std::string checked = lastPart(check.body);
    EXPECT_TRUE(xmlWellFormed(checked)) << check.body;
    // A missing text would hold no <errors> either; the check for well-formed XML just above rules
    // that out.
    EXPECT_EQ(std::string::npos, checked.find("<errors>")) << check.body;
    // The driver sees the query under "uriParams".
    EXPECT_NE(std::string::npos, checked.find("<uriParams>")) << checked;
    EXPECT_NE(std::string::npos, slaveLog().find("fc 4 addr 10000 count 2")) << slaveLog();

    // A station number out of range: 4100, and nothing is written.
    const std::string station =
        "putCommand.xml?command=CHANGE_DEVICE_STNUM&driver=BABA&stnum=1&parentDriver=COM_RS"
        "&parentPort=2";
    const CommandAnswer refused = commandCall(d, "PUT", station, "<cmd><newStnum>0</newStnum></cmd>");
    ASSERT_EQ(200, refused.status);
    // Code and text are searched as one string, so they must stand side by side in the same error.
    EXPECT_NE(
        std::string::npos,
        lastPart(refused.body).find("<errorCode>4100</errorCode><text><textId>IDS_35095</textId></text>"))
        << refused.body;
    // The log grows through the whole test, so this holds only while it stands before the
    // successful change below.
    EXPECT_EQ(std::string::npos, slaveLog().find("addr 1000 values")) << slaveLog();

    // stream=F: one XML document, relayed by the daemon to itself.
    const CommandAnswer changed =
        commandCall(d, "PUT", station + "&stream=F", "<cmd><newStnum>7</newStnum></cmd>");
    ASSERT_EQ(200, changed.status) << changed.body << d.stderrText();
    // With no delimiters in the answer lastPart would return nothing, so the checks that follow
    // take the body itself.
    EXPECT_EQ(std::string::npos, changed.body.find("simple boundary")) << changed.body;
    EXPECT_TRUE(xmlWellFormed(changed.body)) << changed.body;
    EXPECT_EQ(std::string::npos, changed.body.find("<errors>")) << changed.body;
    // Polled, so the check does not depend on the log line being there the moment the answer
    // arrives.
    EXPECT_TRUE(waitUntil([&] { return slaveLog().find("addr 1000 values 7") != std::string::npos; }, 30000))
        << slaveLog();

    // The relay keeps every parameter as it came: a value holding "&" and
    // "=" reaches the driver whole, not as further parameters.
    const CommandAnswer relayed =
        commandCall(d, "GET",
                    "getCommand.xml?command=CHECK_DEVICE_CONNECTION&driver=BABA&stnum=1"
                    "&parentDriver=COM_RS&parentPort=2&note=a%26b%3Dc%20d&stream=F",
                    "");
    ASSERT_EQ(200, relayed.status) << relayed.body;
    EXPECT_TRUE(xmlWellFormed(relayed.body)) << relayed.body;
    // a%26b%3Dc%20d decodes to "a&b=c d", and XML writes its "&" as "&amp;". Passed on without
    // being encoded again, it would split at the "&" and leave a parameter b of its own, which the
    // next check rules out.
    EXPECT_NE(std::string::npos, relayed.body.find("<note>a&amp;b=c d</note>")) << relayed.body;
    EXPECT_EQ(std::string::npos, relayed.body.find("<b>")) << relayed.body;
    // The stream parameter is used up on the way and does not show among those handed to the
    // driver.
    EXPECT_EQ(std::string::npos, relayed.body.find("<stream>")) << relayed.body;

    // The temporary analyser never joined the application's devices.
    const CommandAnswer devices = commandCall(d, "GET", "devices.xml", "");
    EXPECT_EQ(200, devices.status);
    EXPECT_EQ(std::string::npos, devices.body.find("BABA")) << devices.body;
}

// Each of these commands fails and is still answered 200, so the status alone says nothing: the
// error must be found in the last part, which must be whole XML all the same.
TEST_F(DaemonDeviceCommands, FailuresAnswerInsideTheStream) {
    const std::string device = "driver=BABA&stnum=1&parentDriver=COM_RS&parentPort=2";
    const struct {
        const char* method;
        std::string request;
        std::string body;
        // A fragment that must appear in the result as it stands; where it includes the root
        // element, it also fixes which element carries the error.
        std::string expected;
    } cases[] = {
        {"PUT", "putCommand.xml?command=NO_SUCH&" + device, "",
         "<sendCommand><errors><error><text><textId>IDS_35086</textId></text></error></errors></"
         "sendCommand>"},
        {"GET", "getCommand.xml?command=NO_SUCH&" + device, "", "<textId>IDS_35086</textId>"},
        {"PUT", "putCommand.xml?command=WRITE_CFG&" + device, "not xml",
         "<getCfg><errors><error><text><textId>IDS_34925</textId></text></error></errors></getCfg>"},
        // A request the model does not support.
        {"PUT", "putCommand.xml?command=TEST_DISPLAY&" + device, "",
         "<errorCode>4097</errorCode><text><textId>IDS_35096</textId></text>"},
        {"PUT", "putCommand.xml?command=RESET_COUNTER&driver=NO_SUCH_TYPE&parentDriver=COM_RS&parentPort=2",
         "", "<textStr>EL DISPOSITIVO NO EXISTE</textStr>"},
        {"GET", "getCommand.xml?command=READ_CFG&driver=NO_SUCH_TYPE", "", "<textId>IDS_35087</textId>"},
        {"GET", "getCommand.xml?command=READ_CFG&driver=BABA&parentDriver=NO_SUCH_TYPE", "",
         "<textId>IDS_35088</textId>"},
        // A device that cannot sit on a serial line's own kind of parent.
        {"GET", "getCommand.xml?command=READ_CFG&driver=BABA&parentDriver=COM_TCP", "",
         "<textId>IDS_37541</textId>"},
        {"PUT", "putCommand.xml?command=SEND_HEIGHT", "<heights><numSensors>0</numSensors></heights>",
         "<textStr>XML INCORRECTO</textStr>"},
    };
    // Only EXPECT is used inside, so one failing case does not hide the others; the request
    // printed with a failure tells which case it was.
    for (const auto& c : cases) {
        const CommandAnswer a = commandCall(d, c.method, c.request, c.body);
        EXPECT_EQ(200, a.status) << c.request;
        const std::string result = lastPart(a.body);
        EXPECT_NE(std::string::npos, result.find(c.expected)) << c.request << "\n" << a.body;
        EXPECT_TRUE(xmlWellFormed(result)) << c.request << "\n" << a.body;
    }
    // None of them reached the analyser.
    EXPECT_EQ(std::string::npos, slaveLog().find("fc ")) << slaveLog();
}

namespace {

// Runs the same SetUp with an application whose commSystem is empty, so that parentDriver and
// parentPort match nothing configured.
class DaemonDeviceCommandsWithoutLine : public DaemonDeviceCommands {
protected:
    bool withLine() const override { return false; }
};

} // namespace

TEST_F(DaemonDeviceCommandsWithoutLine, TheLineAndTheDeviceAreMadeForEachCommandAndGoneAfterwards) {
    // The line's speed comes with the body, as the editor sends it.
    const std::string request =
        "putCommand.xml?command=CHANGE_DEVICE_STNUM&driver=BABA&stnum=1&parentDriver=COM_RS"
        "&parentPort=2";
    const CommandAnswer first = commandCall(
        d, "PUT", request,
        "<cmd><parentParams><baudRate>9600</baudRate></parentParams><newStnum>5</newStnum></cmd>");
    ASSERT_EQ(200, first.status) << first.body << d.stderrText();
    EXPECT_NE(std::string::npos, first.body.find("<taskBlock>")) << first.body;
    EXPECT_EQ(std::string::npos, lastPart(first.body).find("<errors>")) << first.body;
    EXPECT_TRUE(waitUntil([&] { return slaveLog().find("addr 1000 values 5") != std::string::npos; }, 30000))
        << slaveLog();
    // The temporary line let go of the port: the next command opens it
    // again.
    const CommandAnswer second = commandCall(
        d, "PUT", request,
        "<cmd><parentParams><baudRate>9600</baudRate></parentParams><newStnum>6</newStnum></cmd>");
    ASSERT_EQ(200, second.status) << second.body;
    EXPECT_EQ(std::string::npos, lastPart(second.body).find("<errors>")) << second.body;
    // The log still holds the first change, so the second writes 6 instead of 5 to be told apart
    // from it.
    EXPECT_TRUE(waitUntil([&] { return slaveLog().find("addr 1000 values 6") != std::string::npos; }, 30000))
        << slaveLog();
    // Neither ever polled: the slave saw only the two changes' requests.
    EXPECT_EQ(std::string::npos, slaveLog().find("fc 4 addr 0 count")) << slaveLog();
    const CommandAnswer devices = commandCall(d, "GET", "devices.xml", "");
    EXPECT_EQ(200, devices.status);
    EXPECT_EQ(std::string::npos, devices.body.find("BABA")) << devices.body;
    // The line must be gone from the list as well, not just the analyser; with an empty commSystem
    // nothing else could put COM_RS there.
    EXPECT_EQ(std::string::npos, devices.body.find("COM_RS")) << devices.body;
}

// Needs neither socat nor a slave: the line has its communication switched off and the answers are
// drawn from the application file alone.
TEST(DaemonDriverSetups, ParametersUnitsAndLimitsComeFromTheApplication) {
    DaemonFixture d;
    // P1 has a view and a unit set-up, P2 has none, and one view set-up names a device that does
    // not exist. Set-ups are tied to devices by driverId, while the answers show the device's
    // name.
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><commEnabled>F</"
        "commEnabled>"
        "<childDevices><childDevice><id>P1</id><driver>BABA</driver><name>Panel</name><stNum>1</stNum>"
        "<savePeriod>900</savePeriod><discriminator>DI1</discriminator></childDevice>"
        "<childDevice><id>P2</id><driver>BABA</driver><name>Other</name><stNum>2</stNum></childDevice>"
        "</childDevices></device></commSystem><deviceGroups/>"
        "<viewSetups><viewSetup><driverId>P1</driverId><representation>2</representation>"
        "<check><var>VI1</var><nominal>230</nominal><maxW>240</maxW><minD>200</minD></check></viewSetup>"
        "<viewSetup><driverId>GONE</driverId><representation>1</representation></viewSetup></viewSetups>"
        "<unitSetups><unitSetup><driverId>P1</driverId><unit><name>AE</name><decimals>2</decimals>"
        "<factor>0.001</factor></unit><unit><name>VI1</name></unit></unitSetup></unitSetups>"
        "<preferences/></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Ids and names are both accepted, and the answer keeps the order asked: id=P2&id=Panel gives
    // Other before Panel, though the tree has them the other way round. The representation 2 shown
    // for Panel comes from its view set-up, the period 900 from its savePeriod.
    const struct {
        std::string request;
        std::string expected;
    } cases[] = {
        // Every device of the tree, the line first; empty texts left out.
        {"getParametersDriver.xml",
         "<parametersDriver><parameterDriver><name>Line</name></"
         "parameterDriver><parameterDriver><name>Panel</name>"
         "<period>900</period><discriminator>DI1</discriminator><representation>2</representation>"
         "</parameterDriver><parameterDriver><name>Other</name></parameterDriver></parametersDriver>"},
        {"getParametersDriver.xml?id=P2&id=Panel",
         "<parametersDriver><parameterDriver><name>Other</name></"
         "parameterDriver><parameterDriver><name>Panel</name>"
         "<period>900</period><discriminator>DI1</discriminator><representation>2</representation>"
         "</parameterDriver></parametersDriver>"},
        {"getUnitsDriver.xml",
         "<unitDrivers><unitDriver><name>Panel</name><units><unit><var>AE</var><decimals>2</decimals>"
         "<factor>0.001</factor></unit><unit><var>VI1</var></unit></units></unitDriver></unitDrivers>"},
        // A device without a unit set-up is left out.
        {"getUnitsDriver.xml?id=P2", "<unitDrivers></unitDrivers>"},
        // The set-up of a device that is gone is left out.
        {"getLimitsDriver.xml",
         "<limitDrivers><limitDriver><name>Panel</name><limits><limit><var>VI1</var><nominal>230</nominal>"
         "<maxW>240</maxW><minD>200</minD></limit></limits></limitDriver></limitDrivers>"},
    };
    for (const auto& c : cases) {
        const CommandAnswer a = commandCall(d, "GET", c.request, "");
        EXPECT_EQ(200, a.status) << c.request;
        // The expected text is one unbroken string, so an extra element, an empty one or another
        // order within it fails the case.
        EXPECT_NE(std::string::npos, a.body.find(c.expected)) << c.request << "\n" << a.body;
        EXPECT_TRUE(xmlWellFormed(a.body)) << a.body;
    }
    // An id that names no device: not found, not the whole tree.
    for (const char* request : {"getParametersDriver.xml?id=NOPE", "getUnitsDriver.xml?id=P2&id=NOPE"}) {
        // The second request names the existing P2 first: a single unknown id refuses the whole
        // request, and the message names that id only.
        const CommandAnswer a = commandCall(d, "GET", request, "");
        EXPECT_EQ(404, a.status) << request;
        EXPECT_EQ("No device has the id 'NOPE'\n", a.body) << request;
    }
    // There is no TearDown here, so the test stops its daemon itself.
    EXPECT_EQ(0, d.stop(pid));
}
