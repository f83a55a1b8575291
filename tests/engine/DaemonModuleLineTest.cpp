// The daemon with a host box of a line of modules in its application: a
// pymodbus RTU slave on a socat pty pair answers stations 2 and 3 with the
// module code 561; the daemon finds both modules, polls them and writes its
// module file, which a restart on the same bus keeps as it is.

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool moduleLinePathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void writeModuleLineApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>B1</id><driver>GOJOSLINEEMBEDDED</driver><name>Box</name>"
                   "<connectionLine><id>B1</id><name>Box_LINECOM</name><driver>COM_RS</driver>"
                   "<port>2</port><baudRate>115200</baudRate><savePeriod>900</savePeriod>"
                   "<cadence><value>10</value><enabled>T</enabled><minimum_value>10</minimum_value>"
                   "</cadence></connectionLine></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

} // namespace

TEST(DaemonModuleLine, FindsAndPollsTheModulesAndKeepsTheirFileOnRestart) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return moduleLinePathExists(d.at("dev/ttyS1")) && moduleLinePathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();
    const std::string log = d.at("requests.log");
    PeerProcess slave({"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--station", "2",
                       "--station", "3", "--registers", "0xF00A=0,561", "--log", log});
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    writeModuleLineApplication(d);
    const std::string file = "mnt/f1/Cfg/lineGOJOSModules.xcfg";
    pid_t pid = d.startServing();
    // Discovery reads the code of stations 2, 3 and (silent) 4; then each
    // cycle reads both modules' registers.
    const bool polled = waitUntil(
        [&] {
            return moduleLinePathExists(d.at(file)) &&
                   countOf(d.root().read("requests.log"), "fc 3 addr 0 count 2") >= 4;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(polled) << d.stderrText() << "\n" << d.root().read("requests.log");
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", d.at(file)}).exitCode);
    const std::string first = d.root().read(file);
    EXPECT_NE(std::string::npos, first.find("<name>Module2</name>")) << first;
    EXPECT_NE(std::string::npos, first.find("<name>Module3</name>")) << first;
    EXPECT_EQ(2u, countOf(first, "<model>561</model>")) << first;

    // A restart on the same bus keeps every module's configuration.
    const size_t before = countOf(d.root().read("requests.log"), "fc 3 addr 0 count 2");
    pid = d.startServing();
    const bool again = waitUntil(
        [&] { return countOf(d.root().read("requests.log"), "fc 3 addr 0 count 2") >= before + 2; }, 120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(again) << d.stderrText();
    EXPECT_EQ(first, d.root().read(file));
}
