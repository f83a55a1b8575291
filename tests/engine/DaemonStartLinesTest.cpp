// What the daemon prints when it starts and stops, on the demo with the
// worked site of docs/calculated-variables.md (docs/examples/site: groups of
// calculated variables, a zone, a discriminator): only what a user needs,
// the start, the listening line, a failure that names what fails, the stop.
// How each group of calculated variables paces itself comes with -v only.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/ProcessEntry.h"
#include "support/WaitUntil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kSource = TELVARO_SOURCE_DIR;

// The demo's own application, users and rights, with the worked site's
// files over them, as the guide installs them.
void installWorkedSite(DaemonFixture& d) {
    namespace fs = std::filesystem;
    for (const char* file : {"default.xcfg", "users.xcfg", "security.xcfg"})
        fs::copy_file(kSource + "/demo/mnt/f1/Cfg/" + file, d.at(std::string("mnt/f1/Cfg/") + file),
                      fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::directory_iterator(kSource + "/docs/examples/site"))
        fs::copy_file(entry.path(), d.at("mnt/f1/Cfg/" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing);
}

// The lines of the text that none of the forms matches.
std::vector<std::string> linesNotIn(const std::string& text, const std::vector<std::regex>& forms) {
    std::vector<std::string> left;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool known = false;
        for (const std::regex& form : forms)
            known = known || std::regex_match(line, form);
        if (!known)
            left.push_back(line);
    }
    return left;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(DaemonStartLines, TheWorkedSiteStartsWithTheLinesAUserNeedsOnly) {
    const std::vector<std::regex> forms = {
        std::regex("STARTING TELVARO embedded"),
        std::regex("Listening on 127\\.0\\.0\\.1:[0-9]+"),
        // A configuration that does less than it says, named.
        std::regex("Zone '[^']+': member '[^']+' adds no variable: .*"),
        // The demo's meter is not started here: its device, named, does not
        // answer.
        std::regex("Device '[^']+' \\([^)]+\\) does not answer: .*"),
        // The stop's own lines; how many threads it counts is the stop
        // test's (a sanitizer's or an emulator's thread counts here too).
        std::regex("SALIENDO DE TELVARO embedded"),
        std::regex("Stopped; threads still running besides the main one: [0-9]+"),
    };
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "-v" : "without -v");
        DaemonFixture d;
        installWorkedSite(d);
        // On the loopback address only, as the demo listens.
        std::string engine = d.root().read("mnt/f1/engine.xml");
        engine.insert(engine.find("</port>") + 7, "<address>127.0.0.1</address>");
        d.root().write("mnt/f1/engine.xml", engine);
        const pid_t pid =
            d.startServing({}, verbose ? std::vector<std::string>{"-v"} : std::vector<std::string>{});
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
        const std::string errors = d.stderrText();
        EXPECT_NE(errors.find("Listening on 127.0.0.1:" + std::to_string(d.port()) + "\n"), std::string::npos)
            << errors;
        const std::string paced =
            "CalculatedVariablesGroup 'R$CAL_Site' with 3 variables => thread sleep time = ";
        if (verbose) {
            EXPECT_NE(errors.find(paced), std::string::npos) << errors;
        } else {
            EXPECT_EQ("", joined(linesNotIn(errors, forms))) << errors;
            EXPECT_EQ("", joined(linesNotIn(d.stdoutText(), forms))) << d.stdoutText();
        }
    }
}

// A tariff file cut by a hand edit: the start names it once, with where it
// breaks, and each variable gated by it once without naming the file again
// (the file and its place used to come three times before the start's
// line).
TEST(DaemonStartLines, ABrokenTariffFileIsNamedOnce) {
    DaemonFixture d;
    installWorkedSite(d);
    const std::string tariff = "mnt/f1/Cfg/TF.Hours.xdct";
    const std::string whole = d.root().read(tariff);
    d.root().write(tariff, whole.substr(0, whole.size() / 2));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    const std::string errors = d.stderrText();
    const size_t named = errors.find("Discriminator not loaded, the file is kept: /" + tariff +
                                     ": not a well-formed XML document at line ");
    EXPECT_NE(std::string::npos, named) << errors;
    EXPECT_EQ(errors.find(tariff), errors.rfind(tariff)) << errors;
    EXPECT_LT(named, errors.find("STARTING TELVARO embedded")) << errors;
    for (const char* gate : {"'PEAK': discriminator 'TF:P'", "'OFFPEAK': discriminator 'TF:O'"})
        EXPECT_NE(std::string::npos,
                  errors.find(std::string("calculated variables group 'R$CAL_Split', variable ") + gate +
                              " cannot work: the discriminator 'TF' is not loaded: its file does not read; "
                              "the variable has no value until its gate can work\n"))
            << gate << ": " << errors;
}

// The lines of a start, a reload and a stop are the README's, in order, each
// on a line of its own, and nothing else: the stop's first line ("SALIENDO
// DE TELVARO embedded") used to end in no line end, and a start that ended
// before it (its port taken) left an empty line before "Stopped; ...".
TEST(DaemonStartLines, AStartAReloadAndAStopPrintTheReadmesLinesEachOnItsOwn) {
    const std::string stopped = "Stopped; threads still running besides the main one: [0-9]+";
    for (const bool portTaken : {false, true}) {
        SCOPED_TRACE(portTaken ? "its port taken" : "served, reloaded and stopped");
        DaemonFixture d;
        int held = -1;
        if (portTaken) {
            held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(held, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            ASSERT_EQ(0, ::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address));
            ASSERT_EQ(0, ::listen(held, 1));
            ASSERT_EQ(0, ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length));
            d.writeEngineFile(ntohs(address.sin_port));
        }
        std::string engine = d.root().read("mnt/f1/engine.xml");
        engine.insert(engine.find("</port>") + 7, "<address>127.0.0.1</address>");
        d.root().write("mnt/f1/engine.xml", engine);
        std::vector<std::string> expected;
        if (portTaken) {
            EXPECT_EQ(kCannotListenStatus, d.runToEnd({})) << d.stderrText();
            ::close(held);
            expected = {"STARTING TELVARO embedded",
                        "Cannot listen on 127\\.0\\.0\\.1:" + std::to_string(d.port()) +
                            ": Address already in use",
                        stopped};
        } else {
            const pid_t pid = d.startServing();
            ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
            ASSERT_EQ(0, ::kill(pid, SIGUSR1));
            EXPECT_TRUE(waitUntil(
                [&] { return d.stderrText().find("Configuration reloaded: ") != std::string::npos; }, 60000))
                << d.stderrText();
            EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
            expected = {"STARTING TELVARO embedded",
                        "Listening on 127\\.0\\.0\\.1:" + std::to_string(d.port()),
                        "Configuration reloaded: .*", "SALIENDO DE TELVARO embedded", stopped};
        }
        const std::string errors = d.stderrText();
        std::istringstream lines(errors);
        std::vector<std::string> seen;
        for (std::string line; std::getline(lines, line);)
            seen.push_back(line);
        ASSERT_EQ(expected.size(), seen.size()) << errors;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(std::regex_match(seen[i], std::regex(expected[i])))
                << "line " << i << ": " << seen[i];
        EXPECT_EQ('\n', errors.back()) << errors;
    }
}
