// The real daemon, started as a child process on a host root of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/BrokenConfigFiles.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/ProcessEntry.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"
#include "engine/SecurityFiles.h"
#include "foundation/sys/BuildVersion.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/TestText.h"

namespace {

int pidInFile(const DaemonFixture& d) {
    return std::atoi(d.root().read(DaemonFixture::kPidFile).c_str());
}

std::string guidPattern() {
    return "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
}

std::string engineId(const std::string& engineXml) {
    std::smatch m;
    if (std::regex_search(engineXml, m, std::regex("<id>(" + guidPattern() + ")</id>")))
        return m[1];
    return std::string();
}

// The daemon started with a pid file and seen answering HTTP.
} // namespace

TEST(Daemon, FirstStartCreatesEngineFileWritesPidAnswersHttpAndStopsInOrder) {
    DaemonFixture d;
    const pid_t pid = d.startServing();

    EXPECT_EQ(pidInFile(d), pid);
    std::string answer;
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs, &answer));
    EXPECT_EQ(answer.rfind("HTTP/1.1 307 Temporary Redirect\r\n", 0), 0u) << answer;
    // The build's version, which its package is named after.
    EXPECT_NE(answer.find(std::string("Server: Telvaro v") + buildVersion()), std::string::npos) << answer;

    // The engine file gains a fresh id and the host name, and stays
    // well-formed for a real XML reader.
    const std::string engine = d.root().read("mnt/f1/engine.xml");
    const std::string id = engineId(engine);
    EXPECT_FALSE(id.empty()) << engine;
    EXPECT_NE(engine.find("<name>"), std::string::npos);
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", d.at("mnt/f1/engine.xml")}).exitCode, 0);
    // The application document gets its skeleton and folders exist.
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", d.at("mnt/f1/Cfg/default.xcfg")}).exitCode, 0);
    EXPECT_TRUE(d.root().isDirectory("mnt/f1/Data"));
    EXPECT_TRUE(d.root().isDirectory("mnt/f1/Temp/Cfg"));

    EXPECT_EQ(d.stop(pid), 0);
    EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
    const std::string err = d.stderrText();
    EXPECT_NE(err.find("STARTING TELVARO embedded\n"), std::string::npos) << err;
    EXPECT_NE(err.find("SALIENDO DE TELVARO embedded"), std::string::npos) << err;

    // A second engine gets an id of its own.
    DaemonFixture other;
    const pid_t second = other.startServing();
    EXPECT_EQ(other.stop(second), 0);
    const std::string otherId = engineId(other.root().read("mnt/f1/engine.xml"));
    EXPECT_FALSE(otherId.empty());
    EXPECT_NE(otherId, id);
}

// Ctrl-C in the foreground (SIGINT) stops the server as SIGTERM does: in
// order, its pid file removed and its port closed.
TEST(Daemon, CtrlCStopsInOrderAsTermDoes) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    ASSERT_TRUE(d.waitExit(pid, 30000, status)) << "the daemon did not end on SIGINT";
    // The exit status of an ordered stop, not 128 + SIGINT.
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
    EXPECT_NE(d.stderrText().find("SALIENDO DE TELVARO embedded"), std::string::npos) << d.stderrText();
    // Nothing listens on the port any more: curl cannot connect (7).
    EXPECT_EQ(runProgram({"/usr/bin/curl", "-s", "--max-time", "10", "-o", "/dev/null",
                          "http://127.0.0.1:" + std::to_string(d.port()) + "/"})
                  .exitCode,
              7);
}

TEST(Daemon, MissingEngineFileIsCreatedWithDefaults) {
    DaemonFixture d;
    // Only an absent engine file is replaced: one that cannot be parsed ends
    // the start (StartWithAnUnreadableFileEndsAndLeavesTheFileAsItIs).
    ASSERT_EQ(::unlink(d.at("mnt/f1/engine.xml").c_str()), 0);
    // The defaults serve on port 80, which this test cannot rely on, so the
    // run ends either serving (stopped here) or refusing the port (1).
    d.root().makeDirs("run");
    const pid_t pid = d.start({"-p" + d.at(DaemonFixture::kPidFile)});
    ASSERT_GT(pid, 0);
    const std::string created = "mnt/f1/engine.xml";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (d.root().read(created).find("<folders>") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        sleepMs(20);
    const std::string engine = d.root().read(created);
    EXPECT_FALSE(engineId(engine).empty()) << engine;
    for (const char* element : {"<port>80</port>", "<user></user>", "<password></password>",
                                "<timezone></timezone>", "<currency></currency>", "<cfg>/mnt/f1/Cfg/</cfg>",
                                "<images>/mnt/f1/Images/</images>", "<data>/mnt/f1/Data/</data>"})
        EXPECT_NE(engine.find(element), std::string::npos) << element << " in " << engine;
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", d.at(created)}).exitCode, 0);
    // The engine file is written long before the signal handlers are in
    // place; stop the daemon only once it serves (pid file written) or has
    // ended on its own, so the stop is the orderly one.
    int status = -1;
    bool ended = false;
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && !d.waitForFile(DaemonFixture::kPidFile, 50) && std::chrono::steady_clock::now() < settle)
        ended = d.waitExit(pid, 50, status);
    if (!ended)
        status = d.stop(pid);
    EXPECT_TRUE(status == 0 || status == 1) << status;
}

TEST(Daemon, RefusesASecondStartOnALivePidFile) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));

    const int status = d.runToEnd({"-p" + d.at(DaemonFixture::kPidFile)});
    EXPECT_EQ(status, 1);
    EXPECT_NE(d.stderrText().find(d.at(DaemonFixture::kPidFile) + ": Already exists\n"), std::string::npos)
        << d.stderrText();
    EXPECT_NE(
        d.stderrText().find(d.at(DaemonFixture::kPidFile) + ": A process with this pid is already running"),
        std::string::npos)
        << d.stderrText();
    // The running daemon's file is left as it was.
    EXPECT_EQ(pidInFile(d), pid);
    EXPECT_EQ(d.stop(pid), 0);
}

TEST(Daemon, StaleOrMeaninglessPidFileIsReplaced) {
    // The last pid names no process: it lies above any pid the kernel hands
    // out. The start waits, like every other, until the daemon serves or
    // ends, so a slow machine is not taken for a refusal.
    for (const std::string& content :
         {std::string("0\n"), std::string("text\n"), std::string("2147483646\n")}) {
        DaemonFixture d;
        d.root().makeDirs("run");
        d.root().write(DaemonFixture::kPidFile, content);
        const pid_t pid = d.startServing();
        EXPECT_EQ(pidInFile(d), pid) << content << d.stderrText();
        EXPECT_EQ(d.stderrText().find("Already exists"), std::string::npos) << content << d.stderrText();
        EXPECT_EQ(d.stop(pid), 0) << content;
    }
}

// A daemon killed outright (no ordered stop) leaves its pid file; the next
// start takes it over in one line that says whose it was, and serves.
TEST(Daemon, APidFileLeftByAKilledDaemonIsTakenOver) {
    DaemonFixture d;
    const pid_t killed = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    int status = 0;
    ASSERT_TRUE(d.waitExit(killed, 30000, status));
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_EQ(pidInFile(d), killed);

    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_EQ(pidInFile(d), pid);
    const std::string err = d.stderrText();
    const std::string path = d.at(DaemonFixture::kPidFile);
    EXPECT_EQ(occurrences(err, path + ": left by process " + std::to_string(killed) +
                                   ", which has ended; taken over\n"),
              1u)
        << err;
    EXPECT_EQ(err.find("Already exists"), std::string::npos) << err;
    EXPECT_EQ(err.find("already running"), std::string::npos) << err;
    EXPECT_EQ(d.stop(pid), 0);
    EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
}

TEST(Daemon, CommandLineErrorsExitWithOne) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-x"}, "Unknown option `-x'"},
        {{"-p"}, "Option -p requires an argument"},
        {{"stray"}, "Usage: "},
        {{"-v", "stray"},
         "Options:\n\t-d\t\trun as a daemon\n\t-p<file>\twrites pid to file\n\t-v\t\tverbose\n"},
    };
    for (const Case& c : cases) {
        DaemonFixture d;
        EXPECT_EQ(d.runToEnd(c.args), 1) << c.args[0];
        EXPECT_NE(d.stderrText().find(c.message), std::string::npos) << d.stderrText();
        EXPECT_FALSE(d.root().exists("mnt/f1/Data")) << "nothing was started";
    }
}

TEST(Daemon, StartUpFailuresExitWithOneAndWriteNoPidFile) {
    struct Case {
        const char* name;
        void (*prepare)(DaemonFixture&);
        const char* message;
    } cases[] = {
        {"no program file",
         [](DaemonFixture& d) { ::unlink(d.at("usr/share/telvaro/program.xcfg").c_str()); },
         "CoreException launched during Telvaro execution (message='Unable to open/locate the program.xcfg "
         "file!')! Exiting..."},
        {"program file without drivers",
         [](DaemonFixture& d) {
             d.root().write("usr/share/telvaro/program.xcfg",
                            "<program><base><name>X</name></base></program>");
         },
         "Can't read drivers' setup from program.xcfg file!"},
        {"no language table",
         [](DaemonFixture& d) {
             ::unlink(d.at("usr/share/telvaro/lng/telvaro.en.stc").c_str());
             ::unlink(d.at("usr/share/telvaro/lng/telvaro.es.stc").c_str());
         },
         "'initializeLanguage' call failed! Exiting..."},
    };
    for (const Case& c : cases) {
        DaemonFixture d;
        c.prepare(d);
        d.root().makeDirs("run");
        EXPECT_EQ(d.runToEnd({"-p" + d.at(DaemonFixture::kPidFile)}), 1) << c.name;
        EXPECT_NE(d.stderrText().find(c.message), std::string::npos) << c.name << ": " << d.stderrText();
        EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile)) << c.name;
    }
}

// A port another program listens on ends the start at once: the status
// that says so, one line naming the address, the port and the reason, no
// pid file.
TEST(Daemon, PortInUseEndsTheStartWithTheAddressPortAndReason) {
    DaemonFixture d;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int taken = ntohs(address.sin_port);
    // The taken port on 127.0.0.1, as the demo listens.
    d.writeEngineFile(taken);
    std::string engine = d.root().read("mnt/f1/engine.xml");
    engine.insert(engine.find("</port>") + 7, "<address>127.0.0.1</address>");
    d.root().write("mnt/f1/engine.xml", engine);
    d.root().makeDirs("run");

    EXPECT_EQ(d.runToEnd({"-p" + d.at(DaemonFixture::kPidFile)}), kCannotListenStatus) << d.stderrText();
    const std::string line =
        "\nCannot listen on 127.0.0.1:" + std::to_string(taken) + ": Address already in use\n";
    const std::string text = d.stderrText();
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("Cannot listen"), text.rfind("Cannot listen")) << "one line: " << text;
    EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
    ::close(fd);
}

TEST(Daemon, ReloadSignalReloadsOnce) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));

    // A reload writes the application document's skeleton again when it is
    // missing, so a removed document shows that a reload ran.
    const std::string document = "mnt/f1/Cfg/default.xcfg";
    ASSERT_EQ(::unlink(d.at(document).c_str()), 0);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(d.waitForFile(document, 30000));
    EXPECT_NE(d.root().read(document).find("<version>4.29.0</version>"), std::string::npos);
    // The reload says so in one line.
    const std::string done = "\nConfiguration reloaded: ";
    EXPECT_TRUE(waitUntil([&] { return d.stderrText().find(done) != std::string::npos; }, 30000))
        << d.stderrText();

    // No further reload follows the one signal.
    ASSERT_EQ(::unlink(d.at(document).c_str()), 0);
    sleepMs(2500);
    EXPECT_FALSE(d.root().exists(document));
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const std::string text = d.stderrText();
    EXPECT_EQ(text.find(done), text.rfind(done)) << text;

    EXPECT_EQ(d.stop(pid), 0);
}

// A reload that finds the devices of the application changed (edited in the
// file, not through the services) renews the stamps of the devices, so a
// central server mirroring this one sees the change; a reload of the same
// devices keeps them.
TEST(Daemon, AReloadOfChangedDevicesRenewsTheirStamps) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const std::string stamps = "mnt/f1/Cfg/default.xgid";
    ASSERT_TRUE(d.waitForFile(stamps, 30000));
    const auto stamp = [&](const std::string& kind) {
        const std::string text = d.root().read(stamps);
        const size_t at = text.find("<" + kind + ">");
        const size_t end = text.find("</" + kind + ">");
        return at == std::string::npos || end == std::string::npos ? std::string()
                                                                   : text.substr(at, end - at);
    };
    const std::string done = "\nConfiguration reloaded: ";
    const auto reload = [&](size_t count) {
        EXPECT_EQ(::kill(pid, SIGUSR1), 0);
        return waitUntil([&] { return occurrences(d.stderrText(), done) == count; }, 30000);
    };
    const char* const kinds[] = {"commsystem", "devices", "devicesTree", "events"};
    std::vector<std::string> before;
    for (const char* kind : kinds)
        before.push_back(stamp(kind));
    ASSERT_FALSE(before[0].empty()) << d.root().read(stamps);

    ASSERT_TRUE(reload(1)) << d.stderrText();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(stamp(kinds[i]), before[i]) << kinds[i] << ": the same devices";

    std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    const size_t at = application.find("<commSystem/>");
    ASSERT_NE(at, std::string::npos) << application;
    application.replace(at, 13,
                        "<commSystem><device><id>Calc</id><driver>COM_MBTCP</driver><name>Line</name>"
                        "<address>127.0.0.1</address><socket>1</socket></device></commSystem>");
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    ASSERT_TRUE(reload(2)) << d.stderrText();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(stamp(kinds[i]), before[i]) << kinds[i] << ": devices added";
    EXPECT_EQ(stamp("events"), before[3]) << "what did not change keeps its stamp";
    EXPECT_EQ(d.stop(pid), 0);
}

// A file the reload would read but cannot be read refuses the reload before
// anything stops: one line names the file and the reason, the file is left
// as it is (an application that could not be parsed used to be saved empty
// over it), the daemon goes on with the configuration it has (on its port),
// and the next reload, once the file is mended, is done. Text or a second
// element after a root is not well-formed either.
TEST(Daemon, ReloadOfAnUnreadableFileIsRefusedAndTheConfigurationKept) {
    const struct {
        const char* file;
        bool folder;      // a folder in place of the file
        const char* tail; // else put after the root, or else the file cut
        const char* reason;
    } cases[] = {
        {"mnt/f1/Cfg/default.xcfg", false, nullptr, "not a well-formed XML document at line "},
        {"mnt/f1/engine.xml", false, nullptr, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/users.xcfg", true, nullptr, "not a regular file"},
        {"mnt/f1/Cfg/users.xcfg", false, kTextAfterRoot, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/default.xcfg", false, kSecondElementAfterRoot,
         "not a well-formed XML document at line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.tail != nullptr ? " with a tail" : ""));
        DaemonFixture d;
        // The users' and rights' files are there to be broken.
        writeSecurityFiles(d.root(), "F");
        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << c.file;
        const std::string good = d.root().read(c.file);
        const std::string broken =
            c.tail != nullptr ? appendAfterRoot(d, c.file, c.tail) : breakFile(d, c.file, c.folder);

        ASSERT_EQ(::kill(pid, SIGUSR1), 0);
        // The XML reader's refusal goes on with the line, column and why.
        const std::string reason(c.reason);
        const std::string refused = std::string("\nReload refused, the configuration in force is kept: /") +
                                    c.file + ": " + reason + (reason.back() == ' ' ? "" : "\n");
        EXPECT_TRUE(waitUntil([&] { return d.stderrText().find(refused) != std::string::npos; }, 30000))
            << c.file << "\n"
            << d.stderrText();
        EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << c.file;
        expectStillBroken(d, c.file, c.folder, broken);
        EXPECT_EQ(d.stderrText().find("Configuration reloaded"), std::string::npos) << c.file;

        if (c.folder) {
            ASSERT_EQ(::rmdir(d.at(c.file).c_str()), 0) << c.file;
        }
        if (!good.empty())
            d.root().write(c.file, good);
        ASSERT_EQ(::kill(pid, SIGUSR1), 0);
        EXPECT_TRUE(waitUntil(
            [&] { return d.stderrText().find("\nConfiguration reloaded: ") != std::string::npos; }, 30000))
            << c.file << "\n"
            << d.stderrText();
        EXPECT_EQ(d.stop(pid), 0) << c.file;
    }
}

// The files of the virtual drivers, present but unparsable. A start names
// each in one line and goes on without it (the devices of the other files
// and the field devices answer); a reload, by the signal or by a request,
// is refused naming the file, and the drivers in force keep answering. The
// files are left byte for byte. A reload that takes every file says what it
// loaded.
TEST(Daemon, AVirtualDriversFileThatCannotBeParsedIsNamedAndRefusesTheReload) {
    const struct {
        const char* file;
        std::string good;
        std::string broken;
        const char* line; // what the start says before "<file>: <reason>"
        const char* device;
    } cases[] = {
        {"mnt/f1/Cfg/default.xcal",
         "<main><variablesGroup><id>Site</id><name>Site</name><variables><variable><name>P</name>"
         "<value>[Meter.PT]</value></variable></variables></variablesGroup><variablesGroup><id>Fly</id>"
         "<name>Fly</name><variables><variable><name>V</name><value>2</value></variable></variables>"
         "</variablesGroup></main>",
         // One end tag misspelt.
         "<main><variablesGroup><id>Site</id><name>Site</name><variables><variable><name>P</name>"
         "<value>[Meter.PT]</value></variable></variables></variablesGrup></main>",
         "Calculated variables groups not loaded, the file is kept: ", "Site"},
        {"mnt/f1/Cfg/zones.xcfg",
         "<zones><zone><id>ZMeters</id><name>Meters</name><devices><device><id>DemoMeter</id>"
         "<driver>GMODBUS</driver></device></devices></zone></zones>",
         "<zones><zone><id>ZMeters</id><name>Meters</name><devices>",
         "Zones not loaded, the file is kept: ", "ZMeters"},
        {"mnt/f1/Cfg/peak.xdct",
         "<discriminator><name>Peak</name><id>D1</id><type>CONDITIONS</type><conditions><condition><id>1</id>"
         "<name>c1</name><exp>1</exp></condition></conditions></discriminator>",
         "<discriminator><name>Peak</name><id>D1", "Discriminator not loaded, the file is kept: ", "D1"},
    };
    const auto answers = [](const DaemonFixture& d, const std::string& id) {
        int status = 0;
        daemonDigestGet(d, "/services/user/values.xml?id=" + id, status);
        return status;
    };
    const auto count = [](const std::string& text, const std::string& line) {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The meter the group and the zone read, polled from the Modbus slave;
    // its register 20 holds 0x1000 + 20.
    std::unique_ptr<PeerProcess> slave(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp"}));
    const std::string listening = slave->readLine(60000);
    ASSERT_EQ(0u, listening.rfind("PORT ", 0)) << slave->errorOutput();
    DaemonFixture d;
    daemonWriteEngineWithUser(d);
    d.root().write(
        "mnt/f1/Cfg/default.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
        "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
        "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</address>"
        "<socket>" +
            listening.substr(5) +
            "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>DemoMeter</id>"
            "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables><variable>"
            "<id>PT</id><type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
            "</variable></variables></childDevice></childDevices></device></commSystem>"
            "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The variable shows the meter's register (the meter is polled, and a
    // group over it worked out).
    const auto shows = [&d](const std::string& variable) {
        return waitUntil(
            [&] {
                int status = 0;
                const std::string values =
                    daemonDigestGet(d, "/services/user/values.xml?var=" + variable, status);
                return status == 200 && values.find("4116") != std::string::npos;
            },
            30000);
    };
    for (const auto& c : cases)
        d.root().write(c.file, c.broken);
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Each line counted whole, the first of the output as well.
    const std::string started = "\n" + d.stderrText();
    for (const auto& c : cases) {
        const std::string line =
            std::string("\n") + c.line + "/" + c.file + ": not a well-formed XML document at line ";
        EXPECT_EQ(1, count(started, line)) << line << started;
        EXPECT_EQ(404, answers(d, c.device)) << c.file;
        EXPECT_SAME_TEXT(c.broken, d.root().read(c.file));
    }
    EXPECT_TRUE(shows("Meter.PT"));

    // Mended, every file is taken and the reload says what it loaded.
    for (const auto& c : cases)
        d.root().write(c.file, c.good);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    const std::string reloaded =
        "\nConfiguration reloaded: 2 calculated variables groups, 1 zone, 1 discriminator\n";
    ASSERT_TRUE(waitUntil([&] { return d.stderrText().find(reloaded) != std::string::npos; }, 30000))
        << d.stderrText();
    for (const auto& c : cases)
        EXPECT_EQ(200, answers(d, c.device)) << c.file;
    EXPECT_TRUE(shows("R%24CAL_Site.P"));

    const std::vector<std::string> put = {
        "/usr/bin/curl", "-s",
        "--max-time",    "60",
        "--digest",      "-u",
        "admin:secret",  "-X",
        "PUT",           "-w",
        "%{http_code}",  "http://127.0.0.1:" + std::to_string(d.port()) + "/services/system/reloadCfg.xml"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        d.root().write(c.file, c.broken);
        const std::string refused = std::string("Reload refused, the configuration in force is kept: /") +
                                    c.file + ": not a well-formed XML document at line ";
        const int before = count(d.stderrText(), "\n" + refused);
        ASSERT_EQ(::kill(pid, SIGUSR1), 0);
        EXPECT_TRUE(waitUntil([&] { return count(d.stderrText(), "\n" + refused) > before; }, 30000))
            << d.stderrText();
        const std::string answer = runProgram(put, std::string(), 90000).output;
        EXPECT_EQ(0u, answer.rfind(refused, 0)) << answer;
        EXPECT_EQ("\n500", answer.substr(answer.find('\n'))) << answer;
        for (const auto& other : cases)
            EXPECT_EQ(200, answers(d, other.device)) << other.file;
        EXPECT_TRUE(shows("Meter.PT"));
        EXPECT_TRUE(shows("R%24CAL_Site.P"));
        EXPECT_SAME_TEXT(c.broken, d.root().read(c.file));
        EXPECT_EQ(1, count(d.stderrText(), "Configuration reloaded")) << d.stderrText();
        d.root().write(c.file, c.good);
    }
    EXPECT_EQ(d.stop(pid), 0);
}

// A download of the browser client's files that its client does not read
// waits for its client outside the worker pool, and reads nothing a reload
// frees: a reload asked for meanwhile neither waits for it nor cuts it. The
// reload is taken at once (the document it writes again is there, without
// a line that it waits), the other clients are answered throughout, and
// the download then comes whole; a stop ends at once beside it.
TEST(Daemon, AReloadBesideASlowDownloadOfTheClientsFilesIsTakenAtOnceAndTheDownloadComesWhole) {
    const std::string document = "mnt/f1/Cfg/default.xcfg";
    const std::string reloaded = "\nConfiguration reloaded: ";
    DaemonFixture d;
    // Far larger than what the socket buffers of both ends hold, and than
    // the 64 MiB of an answer the daemon may keep in a temporary file for a
    // client that has not taken it: the download waits for its client.
    const long long kDownloadBytes = 256LL << 20;
    {
        const std::string big = d.at("usr/share/telvaro/html5/big.bin");
        FILE* file = std::fopen(big.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(::ftruncate(fileno(file), kDownloadBytes), 0);
        std::fclose(file);
    }
    const pid_t pid =
        d.startServing({"TELVARO_TEST_RELOAD_HELD_WAIT_MS=200", "TELVARO_TEST_RELOAD_TURN_MS=1500"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const auto status = [&d]() {
        return runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "60",
                           "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html"},
                          "", 90000)
            .output;
    };
    const long threads = DaemonFixture::statusKiB(pid, "Threads:");
    const int download = daemonConnect(d.port());
    ASSERT_GE(download, 0);
    ASSERT_TRUE(
        daemonSendAll(download, "GET /html5/big.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    std::string head;
    char buffer[65536];
    while (head.size() < 12) {
        const ssize_t n = ::recv(download, buffer, 12 - head.size(), 0);
        ASSERT_GT(n, 0);
        head.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_EQ(head, "HTTP/1.1 200") << "the download's request is in progress";
    long long received = static_cast<long long>(head.size());
    // The download waits for its client: the pool has taken on a worker in
    // its stead.
    ASSERT_TRUE(waitUntil([&] { return DaemonFixture::statusKiB(pid, "Threads:") > threads; }, 60000));

    // The reload writes the application's skeleton again when it is
    // missing, so a removed document shows whether it ran.
    ASSERT_EQ(::unlink(d.at(document).c_str()), 0);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    EXPECT_TRUE(waitUntil([&] { return d.stderrText().find(reloaded) != std::string::npos; }, 60000))
        << d.stderrText();
    EXPECT_TRUE(d.root().exists(document)) << d.stderrText();
    const std::string text = d.stderrText();
    EXPECT_EQ(text.find("Reload waits for requests in progress"), std::string::npos) << text;
    EXPECT_EQ(text.find("Reload refused"), std::string::npos) << text;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status(), "200") << "request " << i << " after the reload, beside the download";
    for (ssize_t n; (n = ::recv(download, buffer, sizeof buffer, 0)) > 0;)
        received += n;
    ::close(download);
    EXPECT_GT(received, kDownloadBytes) << "the download was cut";
    EXPECT_EQ(status(), "200");
    EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
}

// A request that waits on nothing but itself, a baud search over a line
// whose device never answers (a socat pty pair with nothing on its other
// end; the three speeds of the analyser take seconds), holds a reload asked
// for meanwhile. The reload keeps the others out for one held wait only: it
// says once that it waits for the one request, the other requests are
// served while the search goes on, the search is answered as it ends (no
// device at any speed) and the reload follows it. With a bound shorter than
// the search the reload is refused with a line that says why, the
// configuration in force is kept (a device added to the file is not
// served), and the next signal, once the search has ended, reloads.
TEST(Daemon, AReloadHeldByABaudSearchServesTheOthersAndFollowsItOrIsRefusedAfterItsBound) {
    const struct {
        const char* turnMs;
        const char* said; // the bound as the lines say it
        bool follows;
    } cases[] = {{"600000", "600 s", true}, {"1000", "1 s", false}};
    const std::string reloaded = "\nConfiguration reloaded: ";
    const std::string ended = "--simple boundary--";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("turn ") + c.turnMs + " ms");
        const std::string waits =
            std::string("\nReload waits for requests in progress: 1; other requests are "
                        "served meanwhile, the reload follows when these end (refused "
                        "after ") +
            c.said + ")\n";
        DaemonFixture d;
        d.runOnClock(kMidMonthClock);
        const std::unique_ptr<PeerProcess> pty = daemonStartPtyPair(d);
        ASSERT_TRUE(pty);
        const auto application = [](const std::string& added) {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_SIMULATOR</driver><name>Sim</name><childDevices>"
                   "<childDevice><id>MA</id><driver>MEKES</driver><name>CPA</name><stNum>1</stNum>"
                   "</childDevice>" +
                   added +
                   "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                   "<preferences/></main>";
        };
        d.root().write("mnt/f1/Cfg/default.xcfg", application(""));
        const pid_t pid = d.startServing(
            {"TELVARO_TEST_RELOAD_HELD_WAIT_MS=200", std::string("TELVARO_TEST_RELOAD_TURN_MS=") + c.turnMs});
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
        const auto status = [&](const std::string& path) {
            return curlAnswer({"--max-time", "60"}, base + path).status;
        };
        // The devices the engine serves, a request a reload holds off.
        const auto servesAdded = [&]() {
            const HttpAnswer added =
                curlAnswer({"--max-time", "60"}, base + "/services/devices/deviceInfo.xml?id=MB");
            EXPECT_TRUE(added.status == 200 || added.status == 404) << added.status << added.body;
            return added.status == 200;
        };
        // The search's answer as the daemon sends it: curl writes each part
        // as it comes.
        PeerProcess search({"/usr/bin/curl", "-s", "-N", "--max-time", "120", "-o", d.at("search.txt"), "-w",
                            "%{http_code}\n",
                            base + "/services/devices/getCommand.xml?command=CHECK_DEVICE_CONNECTION"
                                   "&driver=BABA&stnum=1&parentDriver=COM_RS&parentPort=2"});
        const auto answer = [&]() { return d.root().read("search.txt"); };
        // Its first part tells that the search runs.
        ASSERT_TRUE(waitUntil([&] { return answer().find("<taskBlock>") != std::string::npos; }, 60000))
            << answer() << search.errorOutput();

        // The file gains a device the reload would serve.
        d.root().write("mnt/f1/Cfg/default.xcfg",
                       application("<childDevice><id>MB</id><driver>MEKES</driver><name>CPB</name>"
                                   "<stNum>2</stNum></childDevice>"));
        ASSERT_EQ(::kill(pid, SIGUSR1), 0);
        ASSERT_TRUE(waitUntil([&] { return d.stderrText().find(waits) != std::string::npos; }, 60000))
            << d.stderrText();
        // The engine's requests are answered while the search goes on.
        EXPECT_EQ(status("/services/user/values.xml?var=CPA.STATUS"), 200);
        EXPECT_EQ(status("/html5/index.html"), 200);
        EXPECT_FALSE(servesAdded()) << "reloaded during the search";
        const std::string during = d.stderrText();
        ASSERT_EQ(answer().find(ended), std::string::npos) << "the search ended before the checks";
        EXPECT_EQ(during.find(reloaded), std::string::npos) << during;

        if (!c.follows) {
            const std::string refused = std::string("\nReload refused, the configuration in force is kept: "
                                                    "requests in progress (1) did not end within ") +
                                        c.said + "; send the signal again\n";
            ASSERT_TRUE(waitUntil([&] { return d.stderrText().find(refused) != std::string::npos; }, 60000))
                << d.stderrText();
            EXPECT_EQ(answer().find(ended), std::string::npos) << "the search ended before the refusal";
            EXPECT_EQ(status("/services/user/values.xml?var=CPA.STATUS"), 200);
            EXPECT_FALSE(servesAdded()) << "the configuration in force is kept";
        }
        // The search is answered whole, as it ended: no device at any speed.
        EXPECT_EQ(search.readLine(120000), "200") << search.errorOutput();
        EXPECT_NE(answer().find("Trying 4800 bauds"), std::string::npos) << answer();
        EXPECT_NE(daemonLastPart(answer()).find("<errorCode>4100</errorCode>"), std::string::npos)
            << answer();
        if (!c.follows) {
            EXPECT_EQ(d.stderrText().find(reloaded), std::string::npos) << "a refused reload does not follow";
            ASSERT_EQ(::kill(pid, SIGUSR1), 0);
        }
        EXPECT_TRUE(waitUntil([&] { return d.stderrText().find(reloaded) != std::string::npos; }, 60000))
            << d.stderrText();
        EXPECT_TRUE(servesAdded()) << d.stderrText();
        const std::string text = d.stderrText();
        EXPECT_EQ(text.find(waits), text.rfind(waits)) << "said once: " << text;
        EXPECT_EQ(text.find(reloaded), text.rfind(reloaded)) << "reloaded once: " << text;
        EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
    }
}

// A configuration file the start reads that is present but cannot be read
// or parsed ends the start: the status that says so, one line naming the
// file and the reason and nothing else (no stop line, no empty line), no pid
// file, and the file left byte for byte (a broken application used to be
// saved empty over the user's, a broken engine file replaced by defaults:
// port 80 on every address, no credentials). Text after the root element
// is not well-formed either (it used to be taken as if it were not there),
// and a driver description the start cannot read ends it the same way (it
// used to end as a crash, with status 1). Missing files are created as
// before (the first-start test).
TEST(Daemon, StartWithAnUnreadableFileEndsAndLeavesTheFileAsItIs) {
    enum Break { Half, Folder, AfterRoot, SecondElement };
    const struct {
        const char* file;
        Break how;
        const char* reason;
    } cases[] = {
        {"mnt/f1/engine.xml", Half, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/default.xcfg", Half, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/security.xcfg", Half, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/users.xcfg", Half, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/users.xcfg", Folder, "not a regular file"},
        {"mnt/f1/engine.xml", AfterRoot, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/default.xcfg", AfterRoot, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/security.xcfg", AfterRoot, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/users.xcfg", AfterRoot, "not a well-formed XML document at line "},
        {"mnt/f1/engine.xml", SecondElement, "not a well-formed XML document at line "},
        {"mnt/f1/Cfg/users.xcfg", SecondElement, "not a well-formed XML document at line "},
        {"usr/share/telvaro/driverJson/GatewaysAllowedSons.json", Half,
         "not a well-formed JSON document at line 7, column 50: a string that is not closed"},
        {"usr/share/telvaro/driverJson/GatewaysAllowedSons.json", Folder, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " broken as " + std::to_string(c.how));
        DaemonFixture d;
        writeSecurityFiles(d.root(), "T");
        d.root().makeDirs("run");
        const std::string broken = c.how == AfterRoot ? appendAfterRoot(d, c.file)
                                   : c.how == SecondElement
                                       ? appendAfterRoot(d, c.file, kSecondElementAfterRoot)
                                       : breakFile(d, c.file, c.how == Folder);

        EXPECT_EQ(d.runToEnd({"-p" + d.at(DaemonFixture::kPidFile)}, DaemonFixture::kStartMs),
                  kUnreadableConfigurationStatus)
            << d.stderrText();
        // The XML reader's refusal goes on with the line, column and why,
        // on the one line.
        const std::string said = d.stderrText();
        const std::string head =
            std::string("Cannot use the configuration file /") + c.file + ": " + c.reason;
        if (head.back() == ' ') {
            EXPECT_EQ(0u, said.rfind(head, 0)) << said;
            EXPECT_EQ(said.size() - 1, said.find('\n')) << said;
        } else {
            EXPECT_EQ(head + "\n", said);
        }
        EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
        expectStillBroken(d, c.file, c.how == Folder, broken);
    }
}

TEST(Daemon, WatchdogFileGetsOneBytePerSecond) {
    DaemonFixture d;
    d.root().write("dev/watchdog", "");
    const pid_t pid = d.startServing();

    // Four more bytes must come (the watchdog is fed), and no two of them,
    // from the main loop's first on, within a second, however busy the
    // machine: a turn may wake a little early, so 0.85 s is the least gap.
    // Each byte's write time is the file's modification time, read when its
    // size has grown by one (a check every 5 ms sees each byte alone); the
    // first wait of the loop used to go to the next whole second, a moment
    // after the byte of its first turn. A reload signal right after each of
    // the first bytes wakes the loop at once, whose turn feeds the
    // watchdog again unless the spacing holds it back: a double feed shows
    // every time.
    struct Seen {
        long size;
        double modified;
    };
    auto seen = [&d]() {
        struct stat st {};
        if (::stat(d.at("dev/watchdog").c_str(), &st) != 0)
            return Seen{-1, 0.0};
        return Seen{static_cast<long>(st.st_size), st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9};
    };
    Seen last = seen();
    ASSERT_GE(last.size, 0);
    const long before = last.size;
    std::vector<double> gaps;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Seen now = seen();
            if (now.size != last.size) {
                if (last.size > 0 && now.size == last.size + 1)
                    gaps.push_back(now.modified - last.modified);
                last = now;
                if (last.size <= before + 3)
                    ::kill(pid, SIGUSR1);
            }
            return last.size >= before + 4;
        },
        60000))
        << "the watchdog was not fed";
    EXPECT_GE(gaps.size(), 3u) << "bytes came faster than the checks";
    for (double gap : gaps)
        EXPECT_GE(gap, 0.85) << "two bytes came within a second";
    const std::string content = d.root().read("dev/watchdog");
    EXPECT_EQ(content.find_first_not_of(' '), std::string::npos) << "only blanks are written";

    EXPECT_EQ(d.stop(pid), 0);
}

TEST(Daemon, ImpossibleClockIsSetTo2005AndWrittenToTheHardwareClock) {
    const std::string requests = "var/lib/telvaro/clock-requests";
    {
        // With the hardware-clock program present under the root.
        DaemonFixture d;
        d.root().write("sbin/hwclock", "#!/bin/sh\necho \"$@\" >> \"$TELVARO_ROOT/hwclock-args\"\n", 0755);
        const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=0"});
        EXPECT_EQ(d.root().read(requests), "1104537600.000000\n");
        EXPECT_EQ(d.root().read("hwclock-args"), "-uw\n");
        EXPECT_EQ(d.stop(pid), 0);
    }
    {
        // Without it nothing is run, but the clock is still set.
        DaemonFixture d;
        const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=86400"});
        EXPECT_EQ(d.root().read(requests), "1104537600.000000\n");
        EXPECT_FALSE(d.root().exists("hwclock-args"));
        EXPECT_EQ(d.stop(pid), 0);
    }
    {
        // A clock the date-times can hold (2010-01-01) is left alone.
        DaemonFixture d;
        d.root().write("sbin/hwclock", "#!/bin/sh\necho \"$@\" >> \"$TELVARO_ROOT/hwclock-args\"\n", 0755);
        const pid_t pid = d.startServing({"TELVARO_TEST_WALL_CLOCK=1262304000"});
        EXPECT_FALSE(d.root().exists(requests));
        EXPECT_FALSE(d.root().exists("hwclock-args"));
        EXPECT_EQ(d.stop(pid), 0);
    }
}

TEST(Daemon, DaemonModeDetachesAndCreatesNothingWorldAccessible) {
    DaemonFixture d;
    ::unlink(d.at("mnt/f1/Cfg/default.xcfg").c_str());
    d.root().makeDirs("run");
    // The parent ends at once; the daemon lives on under its own pid.
    EXPECT_EQ(d.runToEnd({"-d", "-p" + d.at(DaemonFixture::kPidFile)}), 0);
    ASSERT_TRUE(d.waitForFile(DaemonFixture::kPidFile, DaemonFixture::kStartMs));
    const int pid = pidInFile(d);
    ASSERT_GT(pid, 0);
    // The daemon is no child of this test: it is stopped by its pid however
    // the test ends.
    struct StopByPid {
        int pid;
        ~StopByPid() {
            if (::kill(pid, 0) == 0)
                ::kill(pid, SIGKILL);
        }
    } guard{pid};
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    // Folders get no world bits; files are never world-writable.
    EXPECT_EQ(d.root().mode("mnt/f1/Data") & 07, 0);
    EXPECT_EQ(d.root().mode("mnt/f1/Cfg/default.xcfg") & 02, 0);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        sleepMs(20);
    EXPECT_NE(::kill(pid, 0), 0) << "the daemon ended";
    EXPECT_FALSE(d.root().exists(DaemonFixture::kPidFile));
}

TEST(Daemon, ServesTheBrowserClientAndAnswersWhatItCannotServe) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    const auto curl = [&base](const std::vector<std::string>& options, const std::string& path) {
        std::vector<std::string> argv{"/usr/bin/curl", "-s", "--max-time", "60", "--path-as-is"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(base + path);
        return runProgram(argv).output;
    };
    const std::vector<std::string> statusOnly{"-o", "/dev/null", "-w", "%{http_code}"};

    // The start page is the browser client's index page, which loads the
    // client's module.
    const std::string page = curl({"-L"}, "/");
    EXPECT_NE(page.find("<script type=\"module\" src=\"js/app.js\">"), std::string::npos) << page;
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code} %{redirect_url}"}, "/html/"),
              "307 " + base + "/html5/index.html");

    const struct {
        std::vector<std::string> options;
        const char* path;
        const char* status;
    } cases[] = {
        {{}, "/html5/index.html", "200"},
        {{}, "/html5/../mnt/f1/engine.xml", "404"},
        {{}, "/html5/%2e%2e/program.xcfg", "404"},
        {{}, "/services/nothing/here.xml", "404"},
        {{"-X", "PUT", "--data-binary", "<x/>"}, "/services/nothing/here.xml", "404"},
        {{"-X", "DELETE"}, "/services/nothing/here.xml", "501"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = statusOnly;
        options.insert(options.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(curl(options, c.path), c.status) << c.path;
    }
    EXPECT_EQ(d.stop(pid), 0);
}

// The heads a shared cache between the box and its browsers reads: the
// deflated and the plain forms of an answer are told apart (Vary, a tag of
// each form's own), and a 304 carries no length.
TEST(Daemon, AnswersTellASharedCacheWhatTheyVaryBy) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    // The head of the answer as curl shows it (-i without the body: -D).
    const auto head = [&base](const std::vector<std::string>& options, const std::string& path) {
        std::vector<std::string> argv{"/usr/bin/curl", "-s", "--max-time", "60", "-o",
                                      "/dev/null",     "-D", "-"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(base + path);
        return runProgram(argv).output;
    };
    const auto line = [](const std::string& answer, const std::string& name) {
        const size_t at = answer.find("\r\n" + name + ": ");
        if (at == std::string::npos)
            return std::string();
        const size_t from = at + name.size() + 4;
        return answer.substr(from, answer.find("\r\n", from) - from);
    };
    const std::string plain = head({}, "/html5/js/app.js");
    const std::string deflated = head({"--compressed"}, "/html5/js/app.js");
    ASSERT_EQ(plain.rfind("HTTP/1.1 200 ", 0), 0u) << plain;
    EXPECT_EQ(line(deflated, "Content-Encoding"), "deflate") << deflated;
    EXPECT_EQ(line(plain, "Vary"), "Accept-Encoding") << plain;
    EXPECT_EQ(line(deflated, "Vary"), "Accept-Encoding") << deflated;
    ASSERT_FALSE(line(plain, "ETag").empty()) << plain;
    EXPECT_NE(line(plain, "ETag"), line(deflated, "ETag"));

    for (const std::string* answer : {&plain, &deflated}) {
        const bool isDeflated = answer == &deflated;
        std::vector<std::string> options{"-H", "If-None-Match: " + line(*answer, "ETag")};
        if (isDeflated)
            options.push_back("--compressed");
        const std::string again = head(options, "/html5/js/app.js");
        EXPECT_EQ(again.rfind("HTTP/1.1 304 ", 0), 0u) << again;
        EXPECT_EQ(again.find("Content-Length"), std::string::npos) << again;
        EXPECT_EQ(line(again, "Vary"), "Accept-Encoding") << again;
        EXPECT_EQ(line(again, "ETag"), line(*answer, "ETag")) << again;
    }
    // A service's answer is deflated for a client that takes it, too.
    const std::string service = head({"--compressed"}, "/services/user/values.xml");
    ASSERT_EQ(service.rfind("HTTP/1.1 200 ", 0), 0u) << service;
    EXPECT_EQ(line(service, "Content-Encoding"), "deflate") << service;
    EXPECT_EQ(line(service, "Vary"), "Accept-Encoding") << service;
    EXPECT_EQ(line(head({}, "/services/user/values.xml"), "Vary"), "Accept-Encoding");
    EXPECT_EQ(d.stop(pid), 0);
}

TEST(Daemon, AccessControlFromTheApplicationLeavesTheClientFilesOpen) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // The browser client must load before it can ask for credentials; the
    // services check the rights of their own resources.
    const std::string url = "http://127.0.0.1:" + std::to_string(d.port()) + "/html5/index.html";
    EXPECT_EQ(
        runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "60", url})
            .output,
        "200");
    EXPECT_EQ(d.stop(pid), 0);
}

// A fixture's port is its own from its choice to its daemon's start, and
// again once the daemon stopped: another program cannot bind it meanwhile
// (a daemon moved to another port would leave the files of the other
// daemons of its test naming the port it had), and the daemon serves on
// the port its test wrote.
TEST(Daemon, AFixturesPortIsKeptForItsDaemonUntilItStarts) {
    DaemonFixture d;
    const int chosen = d.port();
    const auto bindable = [](int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    };
    EXPECT_FALSE(bindable(chosen));
    const pid_t pid = d.startServing();
    EXPECT_EQ(d.port(), chosen);
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_EQ(d.stop(pid), 0);
    EXPECT_FALSE(bindable(chosen));
}

// A port taken by another program between the fixture's probe and the
// daemon's bind ends that daemon at once; the start moves to a free port.
// What the first try said stays in the error output the test reads, since
// that try may have done work it reports (an interrupted import undone)
// before its bind failed.
TEST(Daemon, StartMovesToAnotherPortWhenItsOwnIsTaken) {
    DaemonFixture d;
    const int taken = d.port();
    d.releasePort();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(taken));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);

    const pid_t pid = d.startServing();
    EXPECT_NE(d.port(), taken);
    EXPECT_EQ(pidInFile(d), pid);
    EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs));
    const std::string text = d.stderrText();
    EXPECT_NE(text.find(":" + std::to_string(taken) + ": Address already in use\n"), std::string::npos)
        << text;
    ASSERT_NE(text.find("Listening on "), std::string::npos) << text;
    EXPECT_LT(text.find("Address already in use"), text.find("Listening on ")) << text;
    EXPECT_EQ(d.stop(pid, 20000), 0);
    ::close(fd);
}
