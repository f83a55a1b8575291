// What the daemon prints when it starts and stops, on the demo with the
// worked site of docs/calculated-variables.md (docs/examples/site: groups of
// calculated variables, a zone, a discriminator): only what a user needs,
// the start, the listening line, a failure that names what fails, the stop.
// How each group of calculated variables paces itself comes with -v only.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"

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
    // The stop's first words end in no line end, so a line another thread
    // writes meanwhile follows them on their line.
    const std::string stopping = "SALIENDO DE TELVARO embedded";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, stopping.size(), stopping) == 0)
            line.erase(0, stopping.size());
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
        // The stop's own line; how many threads it counts is the stop
        // test's (a sanitizer's or an emulator's thread counts here too).
        std::regex("(Stopped; threads still running besides the main one: [0-9]+)?"),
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
