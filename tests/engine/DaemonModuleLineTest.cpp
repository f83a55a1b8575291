// The daemon with a host box of a line of modules in its application: one
// pymodbus RTU slave on a socat pty pair answers station 2 as a GIMAN (561),
// 3 as a PUNUDT (557), 4 as a TEZUX (563) and 5 with the code 560, which no
// driver knows; station 6 is silent. The GIMAN and TEZUX drivers take their
// registers from fixture descriptions in "driverJson".

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "../drivers/io_modules/RSLineModuleFixtures.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// Drives the real daemon against a simulated serial line and judges it from outside, by the
// requests that reach the slave, the XML it serves and the files it leaves. startModuleLineBus has
// to finish before the daemon starts, because discovery asks the stations at start-up. Each test
// then waits on an observable result, stops the daemon and asserts on what it collected, so a
// failed wait does not leave the process running. The last test builds a slave of its own and
// reads the stored records back through moduleRecords.
size_t moduleLineCountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// No module is listed here: the document names just the box and its line, so whatever turns up in
// the module file comes from discovery. The line's name, Box_LINECOM, is the prefix of the
// variables the tests ask for, such as Box_LINECOM.Module3.C1.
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

// The pty pair and the slave of the bus above, logging per station.
struct ModuleLineBus {
    // Declared before the slave because members are destroyed in reverse order: the slave goes
    // first, while the pty it has open still exists.
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// Returns void because the ASSERT macros need it. They leave this function only, so a caller has
// to look at HasFatalFailure() before it goes on.
void startModuleLineBus(const DaemonFixture& d, ModuleLineBus& bus) {
    ::mkdir(d.at("dev").c_str(), 0755);
    // Port 2 of the application is dev/ttyS1 below the root, and the slave takes the other end.
    // Raw mode without echo keeps the terminal layer from changing or returning the binary RTU
    // frames.
    bus.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    // socat makes the links some time after it starts, and the slave opened on a missing dev/ttyS2
    // would fail.
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << bus.socat->errorOutput();
    std::vector<std::string> argv = {
        "/usr/bin/python3",   modbusSlaveScript(), "--rtu", d.at("dev/ttyS2"), "--log",
        d.at("requests.log"), "--log-stations"};
    const int codes[] = {561, 557, 563, 560};
    // Station 2 takes codes[0] (561) and station 5 takes codes[3] (560). The loop's bounds and the
    // array have to change together.
    for (int station = 2; station <= 5; ++station) {
        argv.insert(argv.end(), {"--station", std::to_string(station)});
        for (const std::string& a : rsmodules::moduleStation(station, codes[station - 2]))
            argv.push_back(a);
    }
    // Words go high first. At station 2 the pair 0,11 is a counter of 11. At station 3 the four
    // words 0,1,0,2 make one 64-bit counter: 1 * 4294967296 + 2 = 4294967298, the value the first
    // test waits for.
    argv.insert(argv.end(), {"--registers", "2:100=0,11,0,12", "--registers", "3:23000=0,1,0,2"});
    bus.slave.reset(new PeerProcess(argv));
    // Waiting for READY keeps the daemon from running its discovery on a bus where nobody answers
    // yet.
    ASSERT_EQ("READY", bus.slave->readLine(60000)) << bus.slave->errorOutput();
    writeModuleLineApplication(d);
    daemonWriteEngineWithUser(d);
}

// Relative to the fixture's root, so it goes through d.at() for a real path and through
// root().read() as it is.
const char* const kModuleFile = "mnt/f1/Cfg/lineGOJOSModules.xcfg";

} // namespace

// Two runs of the daemon share one bus and one root. The first has to create the module file, the
// second has to leave its text as it was.
TEST(DaemonModuleLine, CreatesTheKnownModulesPollsThemAndKeepsTheirFileOnRestart) {
    DaemonFixture d;
    ModuleLineBus bus;
    startModuleLineBus(d, bus);
    // A fatal failure in the helper does not end this test by itself; without the check the daemon
    // would start on a half-built bus.
    if (HasFatalFailure())
        return;
    d.root().write("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription());
    d.root().write("usr/share/telvaro/driverJson/RSLINETEZUX.json", rsmodules::tezuxDescription());
    pid_t pid = d.startServing();
    // Each module's own read: the GIMAN and TEZUX blocks, the PUNUD counters.
    std::string state;
    // The log is looked at first, so the devices service is asked only once all three modules have
    // been read. The state is kept outside the lambda for the checks and failure messages below.
    const bool polled = waitUntil(
        [&] {
            const std::string log = d.root().read("requests.log");
            if (!daemonPathExists(d.at(kModuleFile)) ||
                log.find("st 2 fc 4 addr 100 count 4") == std::string::npos ||
                log.find("st 3 fc 3 addr 23000 count 16") == std::string::npos ||
                log.find("st 4 fc 1 addr 0 count 2") == std::string::npos)
                return false;
            int status = 0;
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=B1", status);
            // The expected value needs more than 32 bits: a driver that kept just the low two
            // words would show 2.
            return status == 200 &&
                   daemonStateValue(state, "Box_LINECOM.Module3.C1").find("4294967298") != std::string::npos;
        },
        120000);
    // Stopping comes before the ASSERT, which would otherwise return with the daemon still
    // running. It also means the log read next no longer grows.
    EXPECT_EQ(0, d.stop(pid));
    const std::string log = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << log;
    EXPECT_TRUE(daemonWellFormed(state)) << state;
    EXPECT_NE(std::string::npos, daemonStateValue(state, "Box_LINECOM.Module2.C1").find("11")) << state;
    EXPECT_NE("", daemonStateValue(state, "Box_LINECOM.Module4.DO1")) << state;
    // Discovery: 560 answered but is not known, 6 ended it.
    const std::string err = d.stderrText();
    EXPECT_NE(std::string::npos, err.find("Detected Line module 5 with id '' but not recognized!")) << err;
    EXPECT_NE(std::string::npos, err.find("No Line module is answering (stNum=6)")) << err;
    // Station 5 is asked for its code only, once by each discovery: a start
    // that found the port taken (and was tried again on another) ran one too.
    const std::vector<std::string> fifth = daemonStationLines(log, 5);
    EXPECT_EQ(moduleLineCountOf(err, "Detected Line module 5 with id '' but not recognized!"), fifth.size())
        << log << "\n"
        << err;
    for (const std::string& request : fifth)
        EXPECT_EQ("fc 3 addr 61450 count 2", request) << log;

    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", d.at(kModuleFile)}).exitCode);
    // Kept as the reference for the comparison after the restart.
    const std::string first = d.root().read(kModuleFile);
    for (const char* name : {"<name>Module2</name>", "<name>Module3</name>", "<name>Module4</name>",
                             "<model>561</model>", "<model>557</model>", "<model>563</model>"})
        EXPECT_NE(std::string::npos, first.find(name)) << name << "\n" << first;
    // A code without a driver must not reach the file either, or the next start would read back a
    // module that nothing can handle.
    EXPECT_EQ(std::string::npos, first.find("<model>560</model>")) << first;

    // A restart on the same bus keeps every module's configuration.
    const size_t before = moduleLineCountOf(d.root().read("requests.log"), "st 2 fc 4 addr 100 count 4");
    // The slave keeps running and its log goes on growing, so the second run is measured against
    // the count taken just before. With 5 reads so far the wait ends at 7.
    pid = d.startServing();
    const bool again = waitUntil(
        [&] {
            return moduleLineCountOf(d.root().read("requests.log"), "st 2 fc 4 addr 100 count 4") >=
                   before + 2;
        },
        120000);
    // The file is compared after the stop, so a change made while shutting down would show as
    // well.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(again) << d.stderrText();
    EXPECT_SAME_TEXT(first, d.root().read(kModuleFile));
}

// Stations 2 and 4 have known codes but descriptions that cannot be used, and station 3 between
// them is complete. The bus is the same as in the first test; only the description files differ.
TEST(DaemonModuleLine, AModuleWithoutAUsableDescriptionStaysOutAndTheLineGoesOn) {
    DaemonFixture d;
    ModuleLineBus bus;
    startModuleLineBus(d, bus);
    if (HasFatalFailure())
        return;
    // GIMAN's counter 1 without a maximum; no TEZUX description at all.
    d.root().write("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription(""));
    ::unlink(d.at("usr/share/telvaro/driverJson/RSLINETEZUX.json").c_str());
    const pid_t pid = d.startServing();
    // Station 3 comes after the refused station 2, so its counter read shows that one refusal does
    // not end the line.
    const bool polled = waitUntil(
        [&] {
            return daemonPathExists(d.at(kModuleFile)) &&
                   d.root().read("requests.log").find("st 3 fc 3 addr 23000 count 16") != std::string::npos;
        },
        120000);
    EXPECT_EQ(0, d.stop(pid));
    const std::string err = d.stderrText();
    ASSERT_TRUE(polled) << err << "\n" << d.root().read("requests.log");
    // Here the id is filled in, unlike for code 560 in the first test: the model is recognised and
    // fails only at creation.
    EXPECT_NE(std::string::npos, err.find("Line module 2 with id 'GIMAN' not created")) << err;
    EXPECT_NE(std::string::npos, err.find("Line module 4 with id 'TEZUX' not created")) << err;
    const std::string file = d.root().read(kModuleFile);
    EXPECT_NE(std::string::npos, file.find("<model>557</model>")) << file;
    EXPECT_EQ(std::string::npos, file.find("<model>561</model>")) << file;
    EXPECT_EQ(std::string::npos, file.find("<model>563</model>")) << file;
    // Stations 2 and 4 were asked for their code only.
    for (int station : {2, 4})
        for (const std::string& request : daemonStationLines(d.root().read("requests.log"), station))
            EXPECT_EQ(0u, request.find("fc 3 addr 61450 count 2")) << station << ": " << request;
}

namespace {

// The records of the module's month file (std_file.py's "record" lines);
// an empty list while it has none.
std::vector<std::string> moduleRecords(const DaemonFixture& d, const std::string& module) {
    for (const std::string& file : daemonStdFiles(d.at("mnt/f1/Data"))) {
        const std::string base = file.substr(file.rfind('/') + 1);
        // The space belongs to the comparison: "Module2 " matches "Module2 05-2024.std" but not a
        // file of Module20.
        if (base.compare(0, module.size() + 1, module + " ") != 0)
            continue;
        // The exit code is not looked at. Output without record lines gives an empty list, and the
        // caller's wait tries again.
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", file});
        std::vector<std::string> out;
        size_t at = 0;
        // The leading newline ties the match to the start of a line. The search resumes one
        // character on, so the newline that ends this record can still begin the next match.
        while ((at = r.output.find("\nrecord ", at)) != std::string::npos) {
            const size_t end = r.output.find('\n', at + 1);
            // Cuts from after the newline to the end of the line; a last line without a newline
            // runs to the end of the output.
            out.push_back(
                r.output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at = at + 1;
        }
        // The first matching file ends the search, so records of several months are not added
        // together.
        return out;
    }
    return {};
}

} // namespace

// Needs other stations than the shared bus and no request log, so it sets up its own slave.
TEST(DaemonModuleLine, EveryModuleStoresItsRecordsOnTheLinesSavePeriod) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    ASSERT_TRUE(socat != nullptr);
    // Station 2 a PUNUDR (558) with two counters, 3 a PUNUDA (556); 4 silent.
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     modbusSlaveScript(),
                                     "--rtu",
                                     d.at("dev/ttyS2"),
                                     "--station",
                                     "2",
                                     "--station",
                                     "3"};
    for (const auto& station : {std::make_pair(2, 558), std::make_pair(3, 556)})
        for (const std::string& a : rsmodules::moduleStation(station.first, station.second))
            argv.push_back(a);
    // Four words to a counter, high first: 0,0,0,5 is 5 and 0,0,0,9 is 9.
    argv.insert(argv.end(), {"--registers", "2:23000=0,0,0,5,0,0,0,9", "--bits", "2:2000=0,0,0,0"});
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    // Differs from the shared application in savePeriod, 10 instead of 900, so that two records
    // fit well within the wait below.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>B1</id><driver>GOJOSLINEEMBEDDED</driver><name>Box</name>"
                   "<connectionLine><id>B1</id><name>Box_LINECOM</name><driver>COM_RS</driver>"
                   "<port>2</port><baudRate>115200</baudRate><savePeriod>10</savePeriod>"
                   "<cadence><value>10</value><enabled>T</enabled><minimum_value>10</minimum_value>"
                   "</cadence></connectionLine></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    daemonWriteEngineWithUser(d);
    const pid_t pid = d.startServing();
    // Each module's file gains records while the daemon runs: two records
    // of each at least, a save period apart.
    std::vector<std::string> relay;
    std::vector<std::string> analog;
    // Each try replaces both lists, so afterwards they hold what the last try read.
    const bool stored = waitUntil(
        [&] {
            relay = moduleRecords(d, "Module2");
            analog = moduleRecords(d, "Module3");
            return relay.size() >= 2 && analog.size() >= 2;
        },
        180000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << relay.size() << " " << analog.size() << "\n" << d.stderrText();
    // Checks the records seen while the daemon ran, not ones it may have added while stopping.
    for (const std::string& record : relay)
        EXPECT_NE(std::string::npos, record.find(" True ")) << record;
    for (const std::string& record : analog)
        EXPECT_NE(std::string::npos, record.find(" True ")) << record;
}
