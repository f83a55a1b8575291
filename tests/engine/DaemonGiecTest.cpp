// The daemon polls a generic IEC 870-5-102 meter of its application on a
// serial line: the meter simulator of tests/peers on a socat pty pair. A
// client reads the meter's clock through the values service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool giecDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeGiecApplication(DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// Waits until the meter named name answers its clock's seconds (59 of the
// simulator's 59900 ms) through the values service; the last answer.
std::string waitForGiecClock(const DaemonFixture& d, const std::string& name, bool& read) {
    std::string values;
    read = waitUntil(
        [&] {
            values = runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                                 "http://127.0.0.1:" + std::to_string(d.port()) +
                                     "/services/user/values.xml?var=" + name + ".YEAR&var=" + name +
                                     ".MONTH&var=" + name + ".SECOND"},
                                std::string(), 90000)
                         .output;
            return values.find("<id>" + name + ".SECOND</id><value>59") != std::string::npos;
        },
        120000);
    return values;
}

// The sessions of the polls in the simulator's log: start, clock, end.
const char* const kGiecPollSession = "T 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n";

// The clock is published before the poll's session is ended: a stop sent
// the moment the value shows may come before the session's end. Waits
// until the meter has logged one whole session.
void waitForGiecSession(DaemonFixture& d) {
    waitUntil([&d] { return d.root().read("meter.log").find(kGiecPollSession) != std::string::npos; }, 60000);
}

} // namespace

TEST(DaemonGiec, EachPollReadsTheMeterClockInASession) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return giecDaemonPathExists(d.at("dev/ttyS1")) && giecDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--password",
                       "97531", "--clock", "2024,3,15,10,20,59900", "--log", d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>9600</baudRate><childDevices><childDevice><id>M1</id>"
                   "<driver>GIEC</driver><name>Meter</name><addressLink>1</addressLink><measure>1</measure>"
                   "<access>97531</access></childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    std::string values;
    const bool read = waitUntil(
        [&] {
            values =
                runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                            "http://127.0.0.1:" + std::to_string(d.port()) +
                                "/services/user/values.xml?var=Meter.YEAR&var=Meter.MONTH&var=Meter.SECOND"},
                           std::string(), 90000)
                    .output;
            return values.find("<id>Meter.SECOND</id><value>59") != std::string::npos;
        },
        120000);
    waitForGiecSession(d);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText();
    EXPECT_NE(std::string::npos, values.find("<id>Meter.YEAR</id><value>2024")) << values;
    EXPECT_NE(std::string::npos, values.find("<id>Meter.MONTH</id><value>3")) << values;
    // Each poll: session start, the clock, session end.
    const std::string log = d.root().read("meter.log");
    EXPECT_NE(std::string::npos,
              log.find("T 183 COT 6 RA 0 OBJ \nT 103 COT 5 RA 0 OBJ \nT 187 COT 6 RA 0 OBJ \n"))
        << log;
    // The password goes to the meter only.
    EXPECT_EQ(std::string::npos, d.stderrText().find("97531"));
    EXPECT_EQ(std::string::npos, log.find("97531"));
}

// A "GIECRS" container: the meter with a serial line of its own, on the
// simulator over a socat pty pair, read by the container's name.
TEST(DaemonGiec, ASerialContainerPollsItsMeterOnItsOwnLine) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS2"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS3")});
    ASSERT_TRUE(waitUntil(
        [&] { return giecDaemonPathExists(d.at("dev/ttyS2")) && giecDaemonPathExists(d.at("dev/ttyS3")); },
        30000))
        << socat.errorOutput();
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS3"), "--link",
                       "7", "--measure", "3", "--password", "2468", "--clock", "2025,11,2,8,5,59100", "--log",
                       d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    writeGiecApplication(d, "<device><id>C1</id><driver>GIECRS</driver><name>Billing</name><type>RS</type>"
                            "<port>3</port><baudRate>9600</baudRate><addressLink>7</addressLink>"
                            "<measure>3</measure><access>2468</access></device>");
    const pid_t pid = d.startServing();
    bool read = false;
    const std::string values = waitForGiecClock(d, "Billing", read);
    waitForGiecSession(d);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText() << "\n" << d.root().read("meter.log");
    EXPECT_NE(std::string::npos, values.find("<id>Billing.YEAR</id><value>2025")) << values;
    EXPECT_NE(std::string::npos, values.find("<id>Billing.MONTH</id><value>11")) << values;
    // The simulator answers only its own link address and password.
    EXPECT_NE(std::string::npos, d.root().read("meter.log").find(kGiecPollSession))
        << d.root().read("meter.log");
    EXPECT_EQ(std::string::npos, d.stderrText().find("2468"));
}

// A "GIECTCP" container: the meter behind an Ethernet converter, its frames
// in UDP datagrams to the simulator listening on 127.0.0.1.
TEST(DaemonGiec, AnEthernetContainerPollsItsMeterOverUdp) {
    DaemonFixture d;
    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", "--udp", "--link", "5",
                       "--password", "1357", "--clock", "2026,1,31,23,59,59000", "--log", d.at("meter.log")});
    const std::string portLine = meter.readLine(60000);
    ASSERT_EQ(0u, portLine.rfind("PORT ", 0)) << portLine << meter.errorOutput();
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    const std::string port = portLine.substr(5);
    writeGiecApplication(d, "<device><id>C1</id><driver>GIECTCP</driver><name>Remote</name><type>UDP</type>"
                            "<address>127.0.0.1</address><socket>" +
                                port +
                                "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>"
                                "<addressLink>5</addressLink><measure>1</measure><access>1357</access>"
                                "</device>");
    const pid_t pid = d.startServing();
    bool read = false;
    const std::string values = waitForGiecClock(d, "Remote", read);
    waitForGiecSession(d);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText() << "\n" << d.root().read("meter.log");
    EXPECT_NE(std::string::npos, values.find("<id>Remote.YEAR</id><value>2026")) << values;
    EXPECT_NE(std::string::npos, values.find("<id>Remote.MONTH</id><value>1.0")) << values;
    EXPECT_NE(std::string::npos, d.root().read("meter.log").find(kGiecPollSession))
        << d.root().read("meter.log");
}

// The view of a GIEC on a serial line (the simulator on a socat pty pair)
// and of a GIECTCP container (the simulator over UDP), asked with curl: the
// status alone before the meter has been read; then the load-curve and bill
// boxes enabled by each device's "downloadCfg", with their download
// buttons; TEXT and ANALOG alike but for "type".
TEST(DaemonGiec, ViewShowsTheDownloadBoxesTheConfigurationEnables) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return giecDaemonPathExists(d.at("dev/ttyS1")) && giecDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    PeerProcess remote({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", "--udp", "--link", "5",
                        "--password", "1357", "--clock", "2026,1,31,23,59,59000", "--log",
                        d.at("remote.log")});
    const std::string portLine = remote.readLine(60000);
    ASSERT_EQ(0u, portLine.rfind("PORT ", 0)) << portLine << remote.errorOutput();
    ASSERT_EQ("READY", remote.readLine(60000)) << remote.errorOutput();

    daemonWriteEngineWithUser(d);
    // The serial meter's bill download is switched on with a schedule that
    // never comes due (the driver leaves it off), its curve with "t"; the
    // container's curve is on, its bill has no element.
    writeGiecApplication(
        d,
        "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port><baudRate>9600</baudRate>"
        "<timeOut>30000</timeOut><childDevices><childDevice><id>M1</id><driver>GIEC</driver>"
        "<name>Meter</name><addressLink>1</addressLink><measure>1</measure><access>97531</"
        "access><downloadCfg>"
        "<bill><enabled>T</enabled><type>HOURLY</type><when>0</when></bill>"
        "<curve><enabled>t</enabled></curve></downloadCfg></childDevice></childDevices></device>"
        "<device><id>C1</id><driver>GIECTCP</driver><name>Remote</name><type>UDP</type>"
        "<address>127.0.0.1</address><socket>" +
            portLine.substr(5) +
            "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut><addressLink>5</addressLink>"
            "<measure>1</measure><access>1357</access><downloadCfg><curve><enabled>T</enabled>"
            "<type>HOURLY</type><when>0</when></curve></downloadCfg></device>");
    const pid_t pid = d.startServing();
    const std::string view = "/services/devices/varsViewer.xml?cxDpi=96&cyDpi=96&fontHeight=13&id=";

    // Nothing answers on the serial line yet, and the line waits 30 s for an
    // answer: the meter has not been read.
    int status = 0;
    const std::string unread = daemonDigestGet(d, view + "Meter&type=TEXT", status);
    EXPECT_EQ(200, status) << unread;
    EXPECT_EQ("1", xmlXpath(unread, "count(//status)")) << unread;
    EXPECT_EQ("0", xmlXpath(unread, "count(//box)")) << unread;

    PeerProcess meter({"/usr/bin/python3", TELVARO_PEERS_DIR "/iec_meter.py", d.at("dev/ttyS2"), "--password",
                       "97531", "--clock", "2024,3,15,10,20,59900", "--log", d.at("meter.log")});
    ASSERT_EQ("READY", meter.readLine(60000)) << meter.errorOutput();
    bool read = false;
    const std::string values = waitForGiecClock(d, "Meter", read);
    bool remoteRead = false;
    const std::string remoteValues = waitForGiecClock(d, "Remote", remoteRead);

    const std::string text = daemonDigestGet(d, view + "Meter&type=TEXT", status);
    const int textStatus = status;
    const std::string analog = daemonDigestGet(d, view + "Meter&type=ANALOG", status);
    const int analogStatus = status;
    const std::string container = daemonDigestGet(d, view + "Remote&type=TEXT", status);
    const int containerStatus = status;
    waitForGiecSession(d);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText() << "\n" << d.root().read("meter.log");
    ASSERT_TRUE(remoteRead) << remoteValues << "\n" << d.stderrText();

    ASSERT_EQ(200, textStatus) << text;
    EXPECT_EQ(200, analogStatus) << analog;
    const std::string bill = "//box[text/textId='IDS_34324']";
    const std::string curve = "//box[text/textId='IDS_34337']";
    EXPECT_EQ("T", xmlXpath(text, "string(" + bill + "/enabled)")) << text;
    EXPECT_EQ("F", xmlXpath(text, "string(" + curve + "/enabled)")) << text;
    EXPECT_EQ("0", xmlXpath(text, "count(" + curve + "//*[enabled='T'])"));
    EXPECT_EQ("0", xmlXpath(text, "count(" + bill + "//*[enabled='F'])"));
    // Both date rows of each box: the driver publishes the four dates.
    EXPECT_EQ("2", xmlXpath(text, "count(" + bill + "//value[type='TEXT'])"));
    EXPECT_EQ("Meter.LASTCURVEDT", xmlXpath(text, "string(" + curve + "//value[1]/variable/id)"));
    const struct {
        const std::string& box;
        const char* variable;
        const char* confirmation;
    } buttons[] = {{bill, "Meter.FORCEDOWNBILL", "IDS_38120"}, {curve, "Meter.FORCEDOWNCURVE", "IDS_38119"}};
    for (const auto& b : buttons) {
        const std::string force = b.box + "//forceValues";
        EXPECT_EQ(b.variable, xmlXpath(text, "string(" + force + "/variable/id)")) << text;
        EXPECT_EQ("1.00", xmlXpath(text, "string(" + force + "/variable/value)"));
        EXPECT_EQ("DIRECT", xmlXpath(text, "string(" + force + "/variable/type)"));
        EXPECT_EQ(b.confirmation, xmlXpath(text, "string(" + force + "/requestMsg/text/textId)"));
    }
    // TEXT and ANALOG differ only in "type" (the id is the same device's).
    const size_t at = analog.find("<type>ANALOG</type>");
    ASSERT_NE(std::string::npos, at) << analog;
    EXPECT_EQ(text, analog.substr(0, at) + "<type>TEXT</type>" + analog.substr(at + 19));

    // The container's meter, found in the application by its id.
    ASSERT_EQ(200, containerStatus) << container;
    EXPECT_EQ("Remote", xmlXpath(container, "string(/varsViewer/device)"));
    EXPECT_EQ("T", xmlXpath(container, "string(" + curve + "/enabled)")) << container;
    EXPECT_EQ("F", xmlXpath(container, "string(" + bill + "/enabled)")) << container;
    EXPECT_EQ("Remote.FORCEDOWNCURVE", xmlXpath(container, "string(" + curve + "//forceValues/variable/id)"));
}
