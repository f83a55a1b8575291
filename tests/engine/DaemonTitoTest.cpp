// The daemon polls, commands and sets up a TITO relay of its application on
// a serial line, in a zone one hour ahead of UTC: a pymodbus RTU slave
// holding the relay's registers and trip-event ring on a socat pty pair,
// asked with curl, its documents checked with xmllint and its event file
// read back by the independent STD reader.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/relays/TitoSlaveFixture.h"
#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// An empty body decides the form of the request: without one the digest login goes to the front of
// the curl options, with one the XML header and the data go to the end. Curl itself gives up after
// 60 seconds.
HttpAnswer titoCall(const DaemonFixture& d, const char* method, const std::string& request,
                    const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", "admin:secret"});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// Wraps the variable in the device's name from the configuration, so "ST3" becomes "[T1.ST3]".
// Both arguments go into the XML unescaped, so callers must pass text without markup characters.
std::string titoForceBody(const std::string& variable, const std::string& value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar><forceName>[T1." + variable +
           "]</forceName><forceValue>" + value + "</forceValue></forceVar></forceVariables>";
}

// Counts overlapping matches, since the search resumes one character after the last hit: "aa" is
// found twice in "aaa". The log and dump patterns used below cannot overlap themselves.
size_t titoCount(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Brings up a chain in which each link needs the one before: zone, pty pair, slave, configuration,
// daemon. The slave outlives a daemon restart, so its request log keeps growing over both runs of
// the daemon and counts taken from it are cumulative.
class DaemonTito : public ::testing::Test {
protected:
    // The sign in "Etc/GMT-1" is inverted by POSIX convention and means one hour ahead of UTC. A
    // failed ASSERT here skips the test body but not TearDown, which therefore must cope with a
    // daemon that was never started.
    void SetUp() override {
        // The site's local time one hour ahead of UTC, without summer time.
        ASSERT_TRUE(d.useZone("Etc/GMT-1")) << "the host has no zone files (tzdata)";
        ::mkdir(d.at("dev").c_str(), 0755);
        // The two links are the ends of one line: the slave opens ttyS2, which leaves ttyS1 to the
        // daemon.
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        // socat creates the links some time after it is launched, and the slave opens one of them
        // by path at once, so both must exist first.
        ASSERT_TRUE(waitUntil(
            [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
        for (const std::string& a : TitoFixture().args(d.at("requests.log")))
            argv.push_back(a);
        slave.reset(new PeerProcess(argv));
        // The slave must be listening before the daemon sends its first request, or the log would
        // not begin with a complete exchange.
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                       "<baudRate>19200</baudRate><childDevices><childDevice><id>T1</id>"
                       "<driver>TITO</driver><name>T1</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                       "</childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                       "{\"allowedDrivers\": [\"TITO\"]}");
        start();
    }
    // A test that stops the daemon itself must set pid back to -1, otherwise it is stopped a
    // second time here.
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    // Also serves the restart in the middle of the test. The pid is stored before the wait for
    // HTTP, so TearDown still stops a daemon that started but never answered.
    void start() {
        pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    // Returns an empty string while the month's file does not exist or the reader cannot parse it,
    // for example during a write. Callers that poll take that as "not yet" and ask again.
    std::string eventDump() const {
        const std::string path = d.at("mnt/f1/Data/2024/03/T1 03-2024.hst");
        if (!daemonPathExists(path))
            return std::string();
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
        return r.exitCode == 0 ? r.output : std::string();
    }

    // Declared first and so destroyed last: the slave and socat, which use paths below its root,
    // are gone by then.
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    // A value of -1 means that no daemon is running.
    pid_t pid = -1;
};

} // namespace

TEST_F(DaemonTito, PolledTripsStoredCommandedAndSetUp) {
    // Live values: 250 mA on channel 2.
    HttpAnswer state;
    // Captures the answer by reference, so it reads whatever document the latest poll left in
    // state.
    auto stateValue = [&](const std::string& variable) {
        return xmlXpath(state.body,
                        "string(/deviceState/variable[id='T1." + variable + "']/text/textValue/value)");
    };
    // A missing value gives an empty string, which atof turns into 0, so the wait goes on. The
    // exact comparison holds because 0.25 has an exact binary form.
    EXPECT_TRUE(waitUntil(
        [&] {
            state = titoCall(d, "GET", "/services/devices/deviceState.xml?id=T1");
            return state.status == 200 && std::atof(stateValue("AELI2").c_str()) == 0.25;
        },
        60000))
        << state.body << d.stderrText();
    EXPECT_TRUE(daemonWellFormed(state.body)) << state.body;

    // The ring's good event in the March 2024 file, dated 09:20:30 UTC; the
    // one with the wrong check byte is not there.
    const std::string packed = std::to_string(
        XCDriverDeviceEightChannelRelay::packDateWord(XCDateTime(2024, 3, 15, 9, 20, 30, 0, 0)));
    std::string dump;
    EXPECT_TRUE(waitUntil(
        [&] {
            dump = eventDump();
            return dump.find("record ") != std::string::npos;
        },
        60000))
        << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvTITO\n")) << dump;
    // Exactly one record also proves that the event with the wrong check byte was left out.
    EXPECT_EQ(1u, titoCount(dump, "record ")) << dump;
    // The stored fields are the packed UTC date, channel 3 and 1500 mA; the records service
    // returns the same event as 1.500000 on HST3.
    EXPECT_NE(std::string::npos, dump.find(" " + packed + " 3 1500\n")) << dump;

    // Its history: 1.5 A on HST3.
    const HttpAnswer records =
        titoCall(d, "GET", "/services/user/records.xml?var=T1.HST3&begin=15032024&end=15032024");
    EXPECT_TRUE(daemonWellFormed(records.body)) << records.body;
    EXPECT_EQ("1.500000", xmlXpath(records.body, "string(/recordGroup/record[1]/field[id='T1.HST3']/value)"))
        << records.body;

    // Commands: the channel command and a flag inside the set-up frame.
    EXPECT_EQ(
        204,
        titoCall(d, "PUT", "/services/devices/forceVariables.xml?id=T1", titoForceBody("ST3", "16")).status)
        << d.stderrText();
    // The command shows up as a register write of 65535, not as the forced value 16. The log is
    // written by another process, so it is polled rather than read once.
    EXPECT_TRUE(
        waitUntil([&] { return slaveLog().find("set 6 addr 771 values 65535") != std::string::npos; }, 30000))
        << slaveLog();
    EXPECT_EQ(
        204,
        titoCall(d, "PUT", "/services/devices/forceVariables.xml?id=T1", titoForceBody("RFC2", "1")).status);
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            const size_t flag = log.find("set 6 addr 545 values 1\n");
            // Searching backwards from the flag for 777 and forwards for 778 proves that the flag
            // was written between the two. The line end in the flag's pattern keeps a value such
            // as 10 from matching.
            return flag != std::string::npos &&
                   log.rfind("set 6 addr 777 values 65535", flag) != std::string::npos &&
                   log.find("set 6 addr 778 values 65535", flag) != std::string::npos;
        },
        30000))
        << slaveLog();

    // The set-up document, and written back with the reconnection off.
    const std::string device = "&driver=TITO&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = titoCall(d, "GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    // Fatal, because the document read here is edited and sent back below.
    ASSERT_EQ(200, read.status) << read.body;
    std::string setup = daemonLastPart(read.body);
    ASSERT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("5.12", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;
    EXPECT_EQ("8", xmlXpath(setup, "count(/deviceCfg/channels/channel)")) << setup;
    const std::string off = "<needSendReconnection>T</needSendReconnection>";
    // The edit is made in the text the daemon delivered, so the rest of the set-up goes back
    // unchanged; the request to send the reconnection is added right behind the switched flag.
    const size_t enabled = setup.find("<reconnectionEnabled>T</reconnectionEnabled>");
    ASSERT_NE(std::string::npos, enabled) << setup;
    setup.replace(enabled, std::string("<reconnectionEnabled>T</reconnectionEnabled>").size(),
                  "<reconnectionEnabled>F</reconnectionEnabled>" + off);
    const HttpAnswer written =
        titoCall(d, "PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, setup);
    ASSERT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    EXPECT_TRUE(waitUntil(
        [&] { return slaveLog().find("set 16 addr 307 values 43690\n") != std::string::npos; }, 30000))
        << slaveLog();
    // This absence means something only after the wait above has seen the register written.
    EXPECT_EQ(std::string::npos, slaveLog().find("set 16 addr 307 values 21845")) << slaveLog();

    // A restarted daemon reads the ring back to the stored event and writes
    // nothing twice.
    const size_t backwardReads = titoCount(slaveLog(), "fc 4 addr 1304 count 120");
    EXPECT_EQ(0, d.stop(pid));
    // Cleared before the new start, so a failure there does not make TearDown stop the old process
    // again.
    pid = -1;
    start();
    EXPECT_TRUE(waitUntil([&] { return titoCount(slaveLog(), "fc 4 addr 1024 count 8") >= 2; }, 60000))
        << slaveLog();
    EXPECT_TRUE(waitUntil([&] { return titoCount(slaveLog(), "fc 4 addr 544 count 8") >= 1; }, 60000));
    // The second start stops at the stored event: no read of the top of
    // the ring follows, and the file keeps its one record.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string log = slaveLog();
            const size_t last = log.rfind("fc 4 addr 1024 count 8");
            // A later poll read followed by another event read shows that the daemon has moved on
            // since its last read at 1024. Without this wait the unchanged count below could
            // simply have been taken too early.
            return log.find("fc 4 addr 0 count 39", last) != std::string::npos &&
                   log.find("fc 4 addr 544 count 8", log.find("fc 4 addr 0 count 39", last)) !=
                       std::string::npos;
        },
        60000));
    EXPECT_EQ(backwardReads, titoCount(slaveLog(), "fc 4 addr 1304 count 120"));
    EXPECT_EQ(1u, titoCount(eventDump(), "record ")) << eventDump();
}
