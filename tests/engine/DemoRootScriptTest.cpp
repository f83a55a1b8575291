// The demo's host root as scripts/run-demo.sh prepares it on every run
// (scripts/demo-root.sh), and the simulated meter's port written into it
// (scripts/demo-meter.sh): a kept root keeps its records and its user's
// edits, gets back only the demo's files it lacks, and takes the port and
// address asked for whatever it held before. A second run on a root whose
// demo still runs stops at once and says so; one started right after a
// Ctrl-C starts, the first having ended before it gave the prompt back.
// The scripts that make scratch folders make them under TMPDIR.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

const std::string kSource = TELVARO_SOURCE_DIR;

// Runs the shell commands from the repository's top folder with the demo
// scripts sourced, ROOT naming the root; the environment gets the settings
// (and loses any TELVARO_DEMO_* of the test's own). The status, with the
// commands' output and error output in text.
int runDemoScript(const std::string& root, const std::string& commands,
                  const std::vector<std::string>& settings, std::string& text) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "TELVARO_DEMO_PORT", "-u", "TELVARO_DEMO_ADDRESS"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.insert(argv.end(),
                {"/bin/sh", "-c",
                 "cd \"$1\" && . scripts/demo-root.sh && . scripts/demo-meter.sh && ROOT=$2 && { " +
                     commands + "; } 2>&1",
                 "sh", kSource, root});
    const ProgramResult result = runProgram(argv);
    text = result.output;
    return result.started && !result.timedOut ? result.exitCode : -1;
}

// Prints the port element of the root's engine file.
const std::string kRootPort = "sed -n 's|.*<port>\\(.*\\)</port>.*|\\1|p' \"$ROOT/mnt/f1/engine.xml\"";

// A file of demo/ as the repository holds it.
std::string demoFile(const std::string& relative) {
    std::ifstream in(kSource + "/demo/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(DemoRootScript, AKeptRootKeepsRecordsAndEditsAndTakesThePortAsked) {
    ScratchFolder scratch;
    const std::string root = scratch.at("demo-root");
    const std::string engine = "demo-root/mnt/f1/engine.xml";
    const std::string users = "demo-root/mnt/f1/Cfg/users.xcfg";
    const std::string security = "demo-root/mnt/f1/Cfg/security.xcfg";
    const std::string records = "demo-root/mnt/f1/Data/2026/12/Meter 12-2026.std";
    std::string text;

    // First run: the whole of demo/.
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\" && " + kRootPort, {}, text), 0) << text;
    EXPECT_EQ(text, "8080\n");
    ASSERT_FALSE(demoFile("mnt/f1/Cfg/users.xcfg").empty());
    EXPECT_SAME_TEXT(scratch.read(users), demoFile("mnt/f1/Cfg/users.xcfg"));
    EXPECT_SAME_TEXT(scratch.read(engine), demoFile("mnt/f1/engine.xml"));

    // What the run left and the user did: records, a changed password, a
    // file removed, the meter's port of that run in the line.
    scratch.write(records, "records of the last run");
    std::string edited = scratch.read(users);
    const size_t password = edited.find("<password>demo</password>");
    ASSERT_NE(password, std::string::npos) << edited;
    edited.replace(password, 25, "<password>changed</password>");
    scratch.write(users, edited);
    ASSERT_EQ(::unlink(scratch.at(security).c_str()), 0);
    ASSERT_EQ(runDemoScript(root, "set_demo_meter_port \"$ROOT\" 40001", {}, text), 0) << text;
    // The browser client and the language table of an older demo/.
    const std::string page = "demo-root/usr/share/telvaro/html5/index.html";
    const std::string table = "demo-root/usr/share/telvaro/lng/telvaro.en.stc";
    scratch.write(page, "<html>an older client</html>");
    scratch.write(table, "older table");

    // Second run, on another port and address.
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\" && " + kRootPort,
                            {"TELVARO_DEMO_PORT=8081", "TELVARO_DEMO_ADDRESS=0.0.0.0"}, text),
              0)
        << text;
    EXPECT_EQ(text, "8081\n");
    EXPECT_EQ(scratch.read(records), "records of the last run");
    EXPECT_SAME_TEXT(scratch.read(users), edited);
    EXPECT_SAME_TEXT(scratch.read(security), demoFile("mnt/f1/Cfg/security.xcfg"))
        << "a missing file is copied";
    EXPECT_SAME_TEXT(scratch.read(page), demoFile("usr/share/telvaro/html5/index.html"))
        << "the repository's client";
    EXPECT_SAME_TEXT(scratch.read(table), demoFile("usr/share/telvaro/lng/telvaro.en.stc"));
    EXPECT_NE(scratch.read(engine).find("<port>8081</port>"), std::string::npos);
    EXPECT_NE(scratch.read(engine).find("<address>0.0.0.0</address>"), std::string::npos);
    EXPECT_NE(scratch.read("demo-root/mnt/f1/Cfg/default.xcfg").find("<socket>40001</socket>"),
              std::string::npos);

    // Third run: a port other than the first, set over the one the root
    // holds; the address asked for last stays; the meter's new port
    // replaces the last run's.
    ASSERT_EQ(runDemoScript(root,
                            "prepare_demo_root \"$ROOT\" && " + kRootPort +
                                " && "
                                "set_demo_meter_port \"$ROOT\" 40002",
                            {"TELVARO_DEMO_PORT=8082"}, text),
              0)
        << text;
    EXPECT_EQ(text, "8082\n");
    const std::string kept = scratch.read(engine);
    EXPECT_EQ(kept.find("<port>"), kept.rfind("<port>")) << kept;
    EXPECT_NE(kept.find("<address>0.0.0.0</address>"), std::string::npos) << kept;
    const std::string application = scratch.read("demo-root/mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(application.find("<socket>40002</socket>"), std::string::npos);
    EXPECT_EQ(application.find("40001"), std::string::npos);
    EXPECT_EQ(scratch.read(records), "records of the last run");
}

// The line's port, in the file as the daemon saves it (one line), with
// another Modbus/TCP line before the demo's: only the demo's socket moves.
TEST(DemoRootScript, TheMeterPortGoesIntoTheDemoLineOnly) {
    ScratchFolder scratch;
    const std::string file = "demo-root/mnt/f1/Cfg/default.xcfg";
    const std::string other =
        "<device><id>OtherLine</id><driver>COM_MBTCP</driver><address>127.0.0.1</address>"
        "<socket>502</socket><childDevices></childDevices></device>";
    const std::string demo =
        "<device><id>DemoLine</id><driver>COM_MBTCP</driver><name>MeterLine</name>"
        "<address>127.0.0.1</address><socket>40001</socket><socketCfg>30718</socketCfg>"
        "<childDevices><childDevice><id>DemoMeter</id></childDevice></childDevices></device>";
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><commSystem>";
    scratch.write(file, head + other + demo + "</commSystem></main>");
    std::string text;
    ASSERT_EQ(runDemoScript(scratch.at("demo-root"), "set_demo_meter_port \"$ROOT\" 40002", {}, text), 0)
        << text;
    EXPECT_SAME_TEXT(scratch.read(file),
                     head + other +
                         "<device><id>DemoLine</id><driver>COM_MBTCP</driver><name>MeterLine</name>"
                         "<address>127.0.0.1</address><socket>40002</socket><socketCfg>30718"
                         "</socketCfg><childDevices><childDevice><id>DemoMeter</id></childDevice>"
                         "</childDevices></device></commSystem></main>");

    // A root whose demo line is gone says so and changes nothing.
    scratch.write(file, head + other + "</commSystem></main>");
    EXPECT_NE(runDemoScript(scratch.at("demo-root"), "set_demo_meter_port \"$ROOT\" 40003", {}, text), 0);
    EXPECT_NE(text.find("DemoLine has no <socket>"), std::string::npos) << text;
    EXPECT_SAME_TEXT(scratch.read(file), head + other + "</commSystem></main>");
}

namespace {

// Shell commands that start the demo's meter on ROOT (start_demo_meter),
// read its energy reading over Modbus/TCP with a real client, and stop it
// by its pid, whatever ends the commands.
const std::string kMeterCommands =
    "read_energy() { /usr/bin/python3 -c 'import sys\n"
    "from pymodbus.client import ModbusTcpClient\n"
    "c = ModbusTcpClient(\"127.0.0.1\", port=int(sys.argv[1]))\n"
    "c.connect()\n"
    "r = c.read_holding_registers(8, 2, slave=1)\n"
    "sys.exit(1) if r.isError() else print(r.registers[0] << 16 | r.registers[1])' \"$METER_PORT\"; } && "
    "trap '[ -n \"$METER_PID\" ] && kill -TERM \"$METER_PID\" 2>/dev/null' EXIT && "
    "stop_meter() { kill -TERM \"$METER_PID\" && { wait \"$METER_PID\" || true; } && METER_PID=; }";

// The number after "<name> " in the output; -1 when there is none.
long long valueAfter(const std::string& text, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("(^|\n)" + name + " ([0-9]+)\n")))
        return -1;
    return std::stoll(m[2]);
}

} // namespace

// The meter keeps its energy reading in the root, as a real meter keeps it
// when its server restarts: a new root starts it at 125000 Wh, and the next
// run goes on from the last reading it served (never below it), so the
// demo's records see no meter reset. A state file that holds no reading is
// named and the meter starts anew. Each start reads the port of its own
// meter, not the one a kept root's output file holds from the last run.
TEST(DemoRootScript, TheMeterGoesOnFromTheReadingOfTheRootsLastRun) {
    ScratchFolder scratch;
    const std::string root = scratch.at("demo-root");
    std::string text;
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\"", {}, text), 0) << text;
    ASSERT_EQ(runDemoScript(
                  root,
                  kMeterCommands +
                      " && echo 'PORT 1' >\"$ROOT/meter.out\" && "
                      "start_demo_meter \"$ROOT\" --period 3600 && echo \"new $(read_energy)\" && "
                      "stop_meter && start_demo_meter \"$ROOT\" --period 0.2 && first=$(read_energy) && "
                      "echo \"first $first\" && seen=$first && tries=0 && "
                      "while [ \"$seen\" -le \"$first\" ] && [ $tries -lt 600 ]; do "
                      "sleep 0.1; seen=$(read_energy); tries=$((tries + 1)); done && "
                      "echo \"seen $seen\" && stop_meter && echo \"kept $(cat \"$ROOT/meter.state\")\" && "
                      "start_demo_meter \"$ROOT\" --period 3600 && echo \"again $(read_energy)\" && "
                      "stop_meter",
                  {}, text),
              0)
        << text;
    const long long first = valueAfter(text, "first");
    const long long seen = valueAfter(text, "seen");
    const long long kept = valueAfter(text, "kept");
    EXPECT_EQ(valueAfter(text, "new"), 125000) << text;
    EXPECT_GE(first, 125000) << text;
    EXPECT_GT(seen, first) << text;
    EXPECT_GE(kept, seen) << text;
    EXPECT_EQ(valueAfter(text, "again"), kept) << text;
    EXPECT_EQ(scratch.read("demo-root/meter.err").find("holds no reading"), std::string::npos);

    scratch.write("demo-root/meter.state", "12x\n");
    ASSERT_EQ(runDemoScript(root,
                            kMeterCommands + " && start_demo_meter \"$ROOT\" --period 3600 && "
                                             "echo \"again $(read_energy)\" && stop_meter",
                            {}, text),
              0)
        << text;
    EXPECT_EQ(valueAfter(text, "again"), 125000) << text;
    EXPECT_NE(scratch.read("demo-root/meter.err")
                  .find(root + "/meter.state holds no reading: the meter starts from 125000 Wh\n"),
              std::string::npos)
        << scratch.read("demo-root/meter.err");
    EXPECT_EQ(scratch.read("demo-root/meter.state"), "125000\n");
}

// A port or an address that could not be listened on is refused before the
// root's engine file is touched.
TEST(DemoRootScript, APortOrAddressThatIsNoneIsRefused) {
    const struct {
        const char* setting;
        const char* message;
    } cases[] = {
        {"TELVARO_DEMO_PORT=80a", "TELVARO_DEMO_PORT=80a is not a port"},
        {"TELVARO_DEMO_PORT=70000", "TELVARO_DEMO_PORT=70000 is not a port"},
        {"TELVARO_DEMO_PORT=0", "TELVARO_DEMO_PORT=0 is not a port"},
        {"TELVARO_DEMO_ADDRESS=every host", "TELVARO_DEMO_ADDRESS=every host is not an IPv4 address"},
        {"TELVARO_DEMO_ADDRESS=1.2.3.4|x", "is not an IPv4 address"},
    };
    ScratchFolder scratch;
    const std::string root = scratch.at("demo-root");
    std::string text;
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\"", {}, text), 0) << text;
    const std::string engine = scratch.read("demo-root/mnt/f1/engine.xml");
    for (const auto& c : cases) {
        EXPECT_NE(runDemoScript(root, "prepare_demo_root \"$ROOT\"", {c.setting}, text), 0) << c.setting;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.setting << ": " << text;
        EXPECT_SAME_TEXT(scratch.read("demo-root/mnt/f1/engine.xml"), engine) << c.setting;
    }
}

namespace {

// A pid that named a process of this test a moment ago and names none now.
pid_t endedPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

// What a root's pid file tells: a demo runs only while the process it names
// lives (the daemon's own test for its -p file).
TEST(DemoRootScript, ARunningDemoIsTheLiveProcessOfThePidFile) {
    const std::string self = std::to_string(::getpid());
    const struct {
        const char* what;
        std::string file; // the pid file's bytes; "-" for no file
        bool running;
    } cases[] = {
        {"no pid file", "-", false},
        {"an empty file", "", false},
        {"not a number", "abc\n", false},
        {"zero", "0\n", false},
        {"a process that ended", std::to_string(endedPid()) + "\n", false},
        {"this test's process", self + "\n", true},
        {"a live process without a line end", self, true},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        scratch.makeDirs("demo-root");
        if (c.file != "-")
            scratch.write("demo-root/telvaro.pid", c.file);
        std::string text;
        const int status = runDemoScript(scratch.at("demo-root"), "demo_running_pid \"$ROOT\"", {}, text);
        EXPECT_EQ(status == 0, c.running) << c.what << ": " << text;
        EXPECT_EQ(text, c.running ? self + "\n" : std::string()) << c.what;
    }
}

// scripts/run-demo.sh on a root whose demo runs: one line naming the pid
// and how to stop it, before anything else (nothing is built: a cmake put
// first on PATH says so when it is run), status not 0, the root untouched,
// --fresh included.
TEST(DemoRootScript, ASecondDemoOnARunningRootSaysSoAndStops) {
    ScratchFolder scratch;
    scratch.write("bin/cmake", "#!/bin/sh\necho \"cmake ran: $*\"\nexit 1\n", 0755);
    const std::string pid = std::to_string(::getpid());
    scratch.write("build/demo-root/telvaro.pid", pid + "\n");
    scratch.write("build/demo-root/mnt/f1/Data/records", "kept");
    for (const char* argument : {"", "--fresh"}) {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "PATH=" + scratch.at("bin") + ":/usr/bin:/bin",
                                         "BUILD_DIR=" + scratch.at("build"),
                                         "/bin/sh",
                                         "-c",
                                         "\"$0\" $1 2>&1",
                                         kSource + "/scripts/run-demo.sh",
                                         argument};
        const ProgramResult result = runProgram(argv);
        ASSERT_TRUE(result.started && !result.timedOut) << argument;
        EXPECT_NE(result.exitCode, 0) << argument << ": " << result.output;
        std::istringstream lines(result.output);
        std::string first, rest;
        std::getline(lines, first);
        std::getline(lines, rest, '\0');
        EXPECT_NE(first.find("A demo is already running"), std::string::npos) << result.output;
        EXPECT_NE(first.find("(pid " + pid + ")"), std::string::npos) << result.output;
        EXPECT_NE(first.find("kill -TERM " + pid), std::string::npos) << result.output;
        EXPECT_EQ(rest, "") << argument << ": " << result.output;
        EXPECT_EQ(scratch.read("build/demo-root/telvaro.pid"), pid + "\n");
        EXPECT_EQ(scratch.read("build/demo-root/mnt/f1/Data/records"), "kept");
        EXPECT_FALSE(scratch.exists("build/demo-root/mnt/f1/engine.xml")) << "nothing copied";
    }
}

namespace {

// scripts/run-demo.sh run as a terminal runs it: leading a process group of
// its own (setsid), with the settings (and a cmake first on PATH that builds
// nothing: BUILD_DIR holds the daemon), its output and error output on one
// pipe.
class DemoRun {
public:
    DemoRun(const ScratchFolder& scratch, const std::vector<std::string>& settings)
        : m_demo(arguments(scratch, settings)) {}
    ~DemoRun() {
        if (groupLeft())
            ::kill(-m_group, SIGKILL);
    }

    // Reads lines until one holds text (at most 60 s for each); false when
    // none did.
    bool readUntil(const std::string& text) {
        for (;;) {
            const std::string line = m_demo.readLine(60000);
            if (line.empty())
                return false;
            output += line + "\n";
            if (line.find(text) != std::string::npos)
                return true;
        }
    }
    // Ctrl-C: SIGINT to the group, then the output read (so that no writer
    // waits on a full pipe) until the script has ended, at most 60 s; true
    // with its wait status when it did.
    bool interrupt(int& status) {
        if (!m_demo.started() || ::kill(-m_demo.pid(), SIGINT) != 0)
            return false;
        for (int tries = 0; tries < 600; ++tries) {
            const std::string line = m_demo.readLine(100);
            if (!line.empty())
                output += line + "\n";
            if (m_demo.waitForEnd(0, status)) {
                for (std::string rest = m_demo.readLine(100); !rest.empty(); rest = m_demo.readLine(100))
                    output += rest + "\n";
                return true;
            }
        }
        return false;
    }
    // Whether a process of the script's group is left (the destructor
    // kills it).
    bool groupLeft() const { return m_group > 0 && ::kill(-m_group, 0) == 0; }

    std::string output;

private:
    static std::vector<std::string> arguments(const ScratchFolder& scratch,
                                              const std::vector<std::string>& settings) {
        std::vector<std::string> argv = {"/usr/bin/setsid",
                                         "/usr/bin/env",
                                         "-u",
                                         "TELVARO_DEMO_ADDRESS",
                                         "-u",
                                         "TELVARO_DEMO_PORT",
                                         "PATH=" + scratch.at("bin") + ":/usr/bin:/bin",
                                         "BUILD_DIR=" + scratch.at("build")};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.insert(argv.end(), {"/bin/sh", "-c", "exec \"$0\" 2>&1", kSource + "/scripts/run-demo.sh"});
        return argv;
    }

    PeerProcess m_demo;
    pid_t m_group = m_demo.pid();
};

} // namespace

// scripts/run-demo.sh stopped with Ctrl-C gives the prompt back only once
// its daemon and its meter have ended: nothing of its group is left, and
// the README's command run straight after starts a demo on the same root,
// which stops alike. The daemon is the one built beside the tests (under
// the emulator in a cross build), on a free port.
TEST(DemoRootScript, AfterCtrlCTheDemoStartsAgainAtOnce) {
    ScratchFolder scratch;
    scratch.write("bin/cmake", "#!/bin/sh\nexit 0\n", 0755);
    scratch.makeDirs("build");
    ASSERT_TRUE(DaemonFixture::placeForScripts(scratch.at("build/telvaro")));
    const int port = DaemonFixture::freePort();
    // Each run is kept (and what is left of it killed) to the end, so the
    // second one meets whatever the first left running.
    std::vector<std::unique_ptr<DemoRun>> runs;
    for (int run = 1; run <= 2; ++run) {
        runs.emplace_back(new DemoRun(scratch, {"TELVARO_DEMO_PORT=" + std::to_string(port)}));
        DemoRun& demo = *runs.back();
        ASSERT_TRUE(demo.readUntil("Listening on 127.0.0.1:" + std::to_string(port)))
            << "run " << run << ": " << demo.output;
        int status = 0;
        ASSERT_TRUE(demo.interrupt(status)) << "run " << run << ": " << demo.output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << "run " << run << ": " << status;
        EXPECT_FALSE(demo.groupLeft())
            << "run " << run << ": the script returned before its daemon or meter ended\n"
            << demo.output;
        EXPECT_EQ(demo.output.find("did not end within"), std::string::npos) << demo.output;
    }
}

// The example request the script prints names the address and port the
// daemon listens on, from the daemon's own line: a kept root whose engine
// file has its port written over three lines by a hand edit (which the
// daemon takes) used to print "http://127.0.0.1:/services/...", without a
// port. The daemon's lines still reach the script's output, its stop lines
// after Ctrl-C included.
TEST(DemoRootScript, TheExampleRequestNamesThePortTheDaemonListensOn) {
    ScratchFolder scratch;
    scratch.write("bin/cmake", "#!/bin/sh\nexit 0\n", 0755);
    scratch.makeDirs("build");
    ASSERT_TRUE(DaemonFixture::placeForScripts(scratch.at("build/telvaro")));
    const std::string port = std::to_string(DaemonFixture::freePort());
    std::string engine = demoFile("mnt/f1/engine.xml");
    const size_t at = engine.find("<port>8080</port>");
    ASSERT_NE(std::string::npos, at) << engine;
    engine.replace(at, 17, "<port>\n    " + port + "\n  </port>");
    scratch.write("build/demo-root/mnt/f1/engine.xml", engine);
    DemoRun demo(scratch, {});
    ASSERT_TRUE(demo.readUntil("curl --digest")) << demo.output;
    EXPECT_NE(std::string::npos, demo.output.find("Listening on 127.0.0.1:" + port + "\n")) << demo.output;
    EXPECT_NE(std::string::npos, demo.output.find("  curl --digest -u demo:demo 'http://127.0.0.1:" + port +
                                                  "/services/devices/deviceState.xml?id=DemoMeter'\n"))
        << demo.output;
    int status = 0;
    ASSERT_TRUE(demo.interrupt(status)) << demo.output;
    EXPECT_NE(std::string::npos, demo.output.find("\nStopped; threads still running")) << demo.output;
    EXPECT_FALSE(demo.groupLeft()) << demo.output;
    EXPECT_FALSE(scratch.exists("build/demo-root/.daemon-lines"));
}

// A daemon that does not end on the signal is killed once the stop's wait
// (shortened here) has run out, with a line saying so; the script then
// returns, leaving nothing of its group. The daemon is a stand-in that
// ignores INT and TERM. The same holds when Ctrl-C comes before the script
// has kept the daemon's pid (a stretch the second case widens to 3 s): a
// script whose stop did not know the daemon then left it running and waited
// for its lines.
TEST(DemoRootScript, ADaemonThatDoesNotEndIsKilledAfterTheWait) {
    for (const char* pause : {"", "3"}) {
        SCOPED_TRACE(std::string("launch pause of ") + (*pause ? pause : "0") + " s");
        ScratchFolder scratch;
        scratch.write("bin/cmake", "#!/bin/sh\nexit 0\n", 0755);
        scratch.write("build/telvaro",
                      "#!/bin/sh\ntrap '' INT TERM\necho 'Listening on the stand-in' >&2\nexec sleep 600\n",
                      0755);
        DemoRun demo(scratch, {"TELVARO_TEST_DEMO_STOP_S=1",
                               std::string("TELVARO_TEST_DEMO_LAUNCH_PAUSE_S=") + pause});
        ASSERT_TRUE(demo.readUntil("Listening on the stand-in")) << demo.output;
        int status = 0;
        ASSERT_TRUE(demo.interrupt(status)) << demo.output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
        EXPECT_TRUE(
            std::regex_search(demo.output, std::regex("\nThe daemon \\(pid [0-9]+\\) did not end within 1 s "
                                                      "of the signal: killed\\.\n")))
            << demo.output;
        EXPECT_FALSE(demo.groupLeft()) << demo.output;
    }
}

// scripts/run-demo.sh says how long a build takes only when ninja has work,
// before its first step: a cmake first on PATH prints what ninja prints
// with work and without (its check of the globbed folders first), and the
// stand-in daemon ends at once. A failed build ends the script with its
// status, before any daemon starts.
TEST(DemoRootScript, TheBuildTimeIsSaidOnlyWhenThereIsABuild) {
    struct Case {
        const char* build;
        int status;
        bool said;
    };
    const Case cases[] = {
        {"[0/2] Re-checking globbed directories...\\n[1/2] Building CXX object main.cpp.o\\n"
         "[2/2] Linking CXX executable telvaro",
         0, true},
        {"[0/2] Re-checking globbed directories...\\nninja: no work to do.", 0, false},
        {"[1/2] Building CXX object main.cpp.o\\nFAILED: main.cpp.o", 1, true},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.write("bin/cmake",
                      std::string("#!/bin/sh\n[ \"$1\" = --build ] || exit 0\nprintf '") + c.build +
                          "\\n'\nexit " + std::to_string(c.status) + "\n",
                      0755);
        scratch.write("build/telvaro", "#!/bin/sh\necho 'Listening on the stand-in' >&2\nexit 0\n", 0755);
        const ProgramResult result =
            runProgram({"/usr/bin/env", "-u", "TELVARO_DEMO_ADDRESS", "-u", "TELVARO_DEMO_PORT",
                        "PATH=" + scratch.at("bin") + ":/usr/bin:/bin", "BUILD_DIR=" + scratch.at("build"),
                        "/bin/sh", "-c", "\"$0\" 2>&1", kSource + "/scripts/run-demo.sh"});
        ASSERT_TRUE(result.started && !result.timedOut) << c.build;
        EXPECT_EQ(result.exitCode, c.status) << c.build << ": " << result.output;
        EXPECT_EQ(result.output.find("Listening on the stand-in") != std::string::npos, c.status == 0)
            << result.output;
        const size_t said = result.output.find("Building the daemon");
        EXPECT_EQ(said != std::string::npos, c.said) << c.build << ": " << result.output;
        if (c.said) {
            EXPECT_LT(said, result.output.find("[1/2] Building")) << result.output;
        }
    }
}

// The scripts that make a scratch folder make it under TMPDIR: the README
// examples' daemon (a stand-in that notes its host root and ends) runs in a
// folder of the TMPDIR given, which is empty again afterwards. Every other
// script that calls mktemp names TMPDIR or lets mktemp take it.
TEST(ScriptScratchFolders, AreMadeUnderTmpdir) {
    ScratchFolder scratch;
    scratch.makeDirs("tmp");
    scratch.write("daemon", "#!/bin/sh\nprintf '%s' \"$TELVARO_ROOT\" >\"$0.root\"\nexit 1\n", 0755);
    const ProgramResult result = runProgram({"/usr/bin/env", "TMPDIR=" + scratch.at("tmp"), "/bin/sh",
                                             kSource + "/scripts/readme-examples.sh", scratch.at("daemon")},
                                            std::string(), 180000);
    ASSERT_TRUE(result.started && !result.timedOut) << result.output;
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("the daemon ended"), std::string::npos) << result.output;
    const std::string root = scratch.read("daemon.root");
    EXPECT_EQ(root.rfind(scratch.at("tmp") + "/telvaro-readme.", 0), 0u) << root;
    EXPECT_EQ(folderEntries(scratch.at("tmp")), std::set<std::string>{}) << "the folder is removed";

    for (const std::string& script : folderEntries(kSource + "/scripts")) {
        std::ifstream in(kSource + "/scripts/" + script);
        std::string line;
        while (std::getline(in, line)) {
            const size_t call = line.find("mktemp");
            if (call == std::string::npos || line.find('#') < call)
                continue;
            // mktemp without a folder takes TMPDIR itself.
            EXPECT_FALSE(line.find("/tmp", call) != std::string::npos &&
                         line.find("TMPDIR") == std::string::npos)
                << script << ": " << line;
        }
    }
}
