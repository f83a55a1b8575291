// The demo's host root as scripts/run-demo.sh prepares it on every run
// (scripts/demo-root.sh), and the simulated meter's port written into it
// (scripts/demo-meter.sh): a kept root keeps its records and its user's
// edits, gets back only the demo's files it lacks, and takes the port and
// address asked for whatever it held before.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/RunProgram.h"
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
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\" && demo_root_port \"$ROOT\"", {}, text), 0)
        << text;
    EXPECT_EQ(text, "8080\n");
    ASSERT_FALSE(demoFile("mnt/f1/Cfg/users.xcfg").empty());
    EXPECT_EQ(scratch.read(users), demoFile("mnt/f1/Cfg/users.xcfg"));
    EXPECT_EQ(scratch.read(engine), demoFile("mnt/f1/engine.xml"));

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

    // Second run, on another port and address.
    ASSERT_EQ(runDemoScript(root, "prepare_demo_root \"$ROOT\" && demo_root_port \"$ROOT\"",
                            {"TELVARO_DEMO_PORT=8081", "TELVARO_DEMO_ADDRESS=0.0.0.0"}, text),
              0)
        << text;
    EXPECT_EQ(text, "8081\n");
    EXPECT_EQ(scratch.read(records), "records of the last run");
    EXPECT_EQ(scratch.read(users), edited);
    EXPECT_EQ(scratch.read(security), demoFile("mnt/f1/Cfg/security.xcfg")) << "a missing file is copied";
    EXPECT_NE(scratch.read(engine).find("<port>8081</port>"), std::string::npos);
    EXPECT_NE(scratch.read(engine).find("<address>0.0.0.0</address>"), std::string::npos);
    EXPECT_NE(scratch.read("demo-root/mnt/f1/Cfg/default.xcfg").find("<socket>40001</socket>"),
              std::string::npos);

    // Third run: a port other than the first, set over the one the root
    // holds; the address asked for last stays; the meter's new port
    // replaces the last run's.
    ASSERT_EQ(runDemoScript(root,
                            "prepare_demo_root \"$ROOT\" && demo_root_port \"$ROOT\" && "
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
    EXPECT_EQ(scratch.read(file),
              head + other +
                  "<device><id>DemoLine</id><driver>COM_MBTCP</driver><name>MeterLine</name>"
                  "<address>127.0.0.1</address><socket>40002</socket><socketCfg>30718"
                  "</socketCfg><childDevices><childDevice><id>DemoMeter</id></childDevice>"
                  "</childDevices></device></commSystem></main>");

    // A root whose demo line is gone says so and changes nothing.
    scratch.write(file, head + other + "</commSystem></main>");
    EXPECT_NE(runDemoScript(scratch.at("demo-root"), "set_demo_meter_port \"$ROOT\" 40003", {}, text), 0);
    EXPECT_NE(text.find("DemoLine has no <socket>"), std::string::npos) << text;
    EXPECT_EQ(scratch.read(file), head + other + "</commSystem></main>");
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
        EXPECT_EQ(scratch.read("demo-root/mnt/f1/engine.xml"), engine) << c.setting;
    }
}
