// The daemon polls a generic IEC 870-5-102 meter of its application on a
// serial line: the meter simulator of tests/peers on a socat pty pair. A
// client reads the meter's clock through the values service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool giecDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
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
