// The daemon runs zones over BABA analysers, each a pymodbus RTU slave on a
// socat pty pair of its own, and shows the zone's sums and means through the
// user and devices services (asked with curl). A reload keeps the zone's
// standard codes and leaves its codes file alone.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

bool zonePathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

ino_t zoneInode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A socat pty pair "dev/<a>" - "dev/<b>" below the root.
std::unique_ptr<PeerProcess> zonePtyPair(const DaemonFixture& d, const std::string& a, const std::string& b) {
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/" + a),
                         "pty,raw,echo=0,link=" + d.at("dev/" + b)}));
    EXPECT_TRUE(waitUntil(
        [&] { return zonePathExists(d.at("dev/" + a)) && zonePathExists(d.at("dev/" + b)); }, 30000))
        << socat->errorOutput();
    return socat;
}

std::unique_ptr<PeerProcess> zoneSlave(const DaemonFixture& d, const std::string& tty,
                                       const BabaFixture& fixture, const std::string& log) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/" + tty)};
    for (const std::string& a : fixture.args(d.at(log)))
        argv.push_back(a);
    std::unique_ptr<PeerProcess> slave(new PeerProcess(argv));
    EXPECT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
    return slave;
}

std::string zoneLine(const std::string& id, const std::string& name, int port, const std::string& devices) {
    return "<device><id>" + id + "</id><driver>COM_RS</driver><name>" + name + "</name><port>" +
           std::to_string(port) + "</port><baudRate>19200</baudRate><childDevices>" + devices +
           "</childDevices></device>";
}

std::string zoneBaba(const std::string& id, const std::string& name, int station) {
    return "<childDevice><id>" + id + "</id><driver>BABA</driver><name>" + name + "</name><stNum>" +
           std::to_string(station) + "</stNum></childDevice>";
}

// Lines on ports 2 and 4 (the two pty pairs) with the analysers Panel A and
// Panel B, and a line on port 6, where no port exists, with an analyser
// that never answers.
void writeZoneApplication(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       zoneLine("L1", "Line1", 2, zoneBaba("DA", "PanelA", 1)) +
                       zoneLine("L2", "Line2", 4, zoneBaba("DB", "PanelB", 1)) +
                       zoneLine("L3", "Line3", 6, zoneBaba("DG", "Ghost", 1)) +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/zones.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zones>"
                   "<zone><id>ZN</id><name>North</name><description>Both panels</description><devices>"
                   "<device><id>DA</id><driver>BABA</driver></device>"
                   "<device><id>DB</id><driver>BABA</driver></device></devices></zone>"
                   "<zone><id>ZS</id><name>South</name><devices>"
                   "<device><id>DA</id><driver>BABA</driver></device>"
                   "<device><id>DG</id><driver>BABA</driver></device></devices></zone>"
                   "<zone><id>../ZX</id><name>Escape</name><devices>"
                   "<device><id>DA</id><driver>BABA</driver></device></devices></zone>"
                   "</zones>");
}

std::string zoneGet(const DaemonFixture& d, const std::string& request) {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "--compressed", "--max-time", "60",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + request},
                                       std::string(), 90000);
    return r.output;
}

// The value of a variable in a values.xml answer; NaN when it is not there.
double zoneValue(const std::string& body, const std::string& variable) {
    const std::string head = "<variable><id>" + variable + "</id><value>";
    const size_t at = body.find(head);
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(body.c_str() + at + head.size(), nullptr);
}

const char kValuesRequest[] = "/services/user/values.xml?id=DA&id=DB&id=ZN&id=ZS";

// Both panels and both zones have values, and the zones show the sums
// and means of their members.
bool zoneValuesSettled(const std::string& body) {
    const double aeA = zoneValue(body, "PanelA.AE"), aeB = zoneValue(body, "PanelB.AE");
    const double viA = zoneValue(body, "PanelA.VI1"), viB = zoneValue(body, "PanelB.VI1");
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-5; };
    return aeA > 0 && aeB > 0 && viA > 0 && viB > 0 && near(zoneValue(body, "R$ZONE_North.AE"), aeA + aeB) &&
           near(zoneValue(body, "R$ZONE_North.VI1"), (viA + viB) / 2) &&
           near(zoneValue(body, "R$ZONE_South.AE"), aeA);
}

size_t zoneCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonZone, SumsAndMeansOfPolledAnalysersAndCodesKeptAcrossAReload) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    std::unique_ptr<PeerProcess> pair1 = zonePtyPair(d, "ttyS1", "ttyS2");
    std::unique_ptr<PeerProcess> pair2 = zonePtyPair(d, "ttyS3", "ttyS4");
    BabaFixture panelA, panelB;
    panelB.voltage1 = 2400;
    panelB.activeEnergy = 20000;
    std::unique_ptr<PeerProcess> slaveA = zoneSlave(d, "ttyS2", panelA, "a.log");
    std::unique_ptr<PeerProcess> slaveB = zoneSlave(d, "ttyS4", panelB, "b.log");

    writeZoneApplication(d);
    // Verbose: each group's start line says whether it is a zone.
    const pid_t pid = d.startServing({}, {"-v"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    std::string values;
    EXPECT_TRUE(waitUntil(
        [&] {
            values = zoneGet(d, kValuesRequest);
            return zoneValuesSettled(values);
        },
        120000))
        << values << "\n"
        << d.stderrText();
    // Panel A 230.0 V and 12.345 kWh, panel B 240.0 V and 20.000 kWh.
    EXPECT_NEAR(235.0, zoneValue(values, "R$ZONE_North.VI1"), 1e-6) << values;
    EXPECT_NEAR(32.345, zoneValue(values, "R$ZONE_North.AE"), 1e-6) << values;
    EXPECT_NEAR(12.345, zoneValue(values, "R$ZONE_South.AE"), 1e-6) << values;
    // The ghost analyser has no value; South's sums count it as 0.
    EXPECT_TRUE(std::isnan(zoneValue(values, "Ghost.AE"))) << values;

    // The devices service shows the zone's state under its name.
    const std::string state = zoneGet(d, "/services/devices/deviceState.xml?id=ZN");
    EXPECT_NE(std::string::npos, state.find("<device>R$ZONE_North</device>")) << state;
    EXPECT_NE(std::string::npos, state.find("<id>R$ZONE_North.AE</id>")) << state;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, state).exitCode) << state;

    const std::string log = d.stderrText();
    EXPECT_EQ(std::string::npos, log.find("not part of this build")) << log;
    EXPECT_NE(std::string::npos, log.find("Zone 'Escape' refused")) << log;
    EXPECT_FALSE(d.root().exists("mnt/f1/ZX.xaux"));

    // The codes files: every zone variable numbered once.
    const std::string northFile = "mnt/f1/Cfg/ZN.xaux";
    ASSERT_TRUE(d.root().exists(northFile));
    const std::string codes = d.root().read(northFile);
    const size_t variables = zoneCount(codes, "<variable>");
    EXPECT_GT(variables, 10u) << codes;
    EXPECT_NE(std::string::npos, codes.find("<lastStdCode>" + std::to_string(variables) + "</lastStdCode>"))
        << codes;
    EXPECT_NE(std::string::npos, codes.find("<variable><name>VI1</name><stdCode>0</stdCode></variable>"))
        << codes;
    const ino_t inode = zoneInode(d.at(northFile));

    // A reload stops the zones (each stop writes the forced-values file its
    // group keeps, "<id>.xcal.xaux", which only a stop creates) and builds
    // them again: the same codes, the codes file untouched.
    EXPECT_EQ(2u, zoneCount(d.stderrText(), "(it's a VirtualZone type)")) << d.stderrText();
    ASSERT_FALSE(d.root().exists("mnt/f1/Cfg/ZN.xcal.xaux"));
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    EXPECT_TRUE(d.waitForFile("mnt/f1/Cfg/ZN.xcal.xaux", 60000)) << d.stderrText();
    EXPECT_TRUE(waitUntil(
        [&] {
            values = zoneGet(d, kValuesRequest);
            return zoneValuesSettled(values);
        },
        120000))
        << values;
    EXPECT_SAME_TEXT(codes, d.root().read(northFile));
    EXPECT_EQ(inode, zoneInode(d.at(northFile)));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
