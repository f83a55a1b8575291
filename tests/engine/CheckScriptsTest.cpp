// The checks of the test command fail when they cannot check, and say why:
// scripts/check-format without git (no list of the tracked sources), without
// clang-format, or with a file clang-format cannot read is no pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

const std::string kSource = TELVARO_SOURCE_DIR;

// A PATH folder holding the tools check-format uses, and no git.
void toolsWithoutGit(const ScratchFolder& scratch) {
    scratch.makeDirs("bin");
    for (const char* tool :
         {"sh", "dirname", "xargs", "sed", "sort", "grep", "tail", "wc", "cat", "nproc", "mktemp", "rm"}) {
        for (const char* folder : {"/usr/bin/", "/bin/"}) {
            const std::string path = std::string(folder) + tool;
            if (::access(path.c_str(), X_OK) == 0) {
                ASSERT_EQ(::symlink(path.c_str(), scratch.at(std::string("bin/") + tool).c_str()), 0) << tool;
                break;
            }
        }
    }
}

} // namespace

TEST(CheckFormatScript, FailsSayingWhyWhenItCannotCheck) {
    ScratchFolder scratch;
    toolsWithoutGit(scratch);
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<std::string> files;
        const char* why;
    };
    const Case cases[] = {
        {"git hidden from PATH", {}, {}, "check-format: git not found"},
        {"no clang-format",
         {"CLANG_FORMAT=" + scratch.at("no-clang-format")},
         {},
         "not found, nothing checked"},
        {"a file it cannot read", {}, {scratch.at("missing.cpp")}, "could not check every file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "CLANG_FORMAT", "PATH=" + scratch.at("bin")};
        argv.insert(argv.end(), c.settings.begin(), c.settings.end());
        argv.insert(argv.end(),
                    {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kSource + "/scripts/check-format"});
        argv.insert(argv.end(), c.files.begin(), c.files.end());
        const ProgramResult result = runProgram(argv);
        ASSERT_TRUE(result.started && !result.timedOut) << c.what;
        EXPECT_NE(result.exitCode, 0) << c.what << ": " << result.output;
        EXPECT_NE(result.output.find(c.why), std::string::npos) << c.what << ": " << result.output;
        EXPECT_EQ(result.output.find("file(s) formatted"), std::string::npos)
            << c.what << ": " << result.output;
    }
}

// The same script with its tools finds a file that is formatted and one
// that is not: the failures above are its refusals to check, not a script
// that always fails.
TEST(CheckFormatScript, TellsAFormattedFileFromOneThatIsNot) {
    ScratchFolder scratch;
    scratch.write("good.cpp", "int x;\n");
    scratch.write("bad.cpp", "int   x ;\n");
    const std::string script = kSource + "/scripts/check-format";
    const ProgramResult good =
        runProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", script, scratch.at("good.cpp")});
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("check-format: 1 file(s) formatted"), std::string::npos) << good.output;
    const ProgramResult bad =
        runProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", script, scratch.at("bad.cpp")});
    EXPECT_NE(bad.exitCode, 0) << bad.output;
    EXPECT_NE(bad.output.find(scratch.at("bad.cpp") + ": not formatted"), std::string::npos) << bad.output;
}

namespace {

// A CTest folder of its own (no build): the entries are shell commands that
// print as GoogleTest does.
void writeCtestFolder(const ScratchFolder& scratch, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
    scratch.makeDirs(folder);
    std::string file;
    for (const auto& entry : entries)
        file += "add_test(" + entry.first + " \"/bin/sh\" \"-c\" \"" + entry.second + "\")\n";
    scratch.write(folder + "/CTestTestfile.cmake", file);
}

std::string gtestCase(const std::string& name, bool fails) {
    std::string out = "echo '[ RUN      ] " + name + "';";
    if (fails)
        out += "echo 'x.cpp:3: Failure'; echo 'Expected: 1'; echo '[  FAILED  ] " + name + " (1 ms)'; exit 1";
    else
        out += "echo '[       OK ] " + name + " (0 ms)'";
    return out;
}

ProgramResult runSummary(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1",
                                     kSource + "/scripts/failure-summary"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

// The lines of text after its last lines-th from the end.
std::string lastLines(const std::string& text, int lines) {
    size_t at = text.size();
    for (int i = 0; i <= lines && at != std::string::npos && at > 0; ++i)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

// A run of the test command as its stages go: the shards fail on one case,
// the browser test's own folder on one of its checks, the g++ check and a fuzz run
// fail, and the entries run alone pass after them in the same folder as the
// shards (their ctest run replaces the record of the shards' failures). The
// run's last lines still name every failed stage with its status, each
// failed entry and case (or check), and the lines of the logs that say what failed.
TEST(FailureSummaryScript, ARunEndsWithEveryFailureOfItsStagesWhateverRanAfter) {
    ScratchFolder scratch;
    writeCtestFolder(scratch, "build",
                     {{"test_fake.shard-0-of-2", gtestCase("Pumps.StartAtOnce", true)},
                      {"test_fake.shard-1-of-2", gtestCase("Pumps.StopInOrder", false)},
                      {"test_fake.alone-Pumps.Flood", gtestCase("Pumps.Flood", false)}});
    // The browser test prints a line per check, as ok or FAIL, and lists
    // the failed ones again once it ended.
    writeCtestFolder(
        scratch, "build/tests",
        {{"browser_client", "echo 'ok: the start page draws'; echo 'FAIL: the table takes its rows';"
                            "echo 'ok: the graph draws'; echo '1 check(s) failed:';"
                            "echo '  the table takes its rows'; exit 1"}});
    scratch.write("gcc.log", "[1/2] g++ a.cpp\nengine/a.cpp:7:3: warning: unused variable 'x'\n");
    scratch.write("fuzz.log",
                  "fuzz xml_fuzz: ok\nfuzz json_fuzz: FAILED\nfuzz targets: 1 ran clean, 1 crashed\n");
    const std::string list = scratch.at("run-failures.txt");
    const auto ctest = [&](const std::string& folder, const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"/usr/bin/ctest", "--quiet", "--test-dir", scratch.at(folder)};
        argv.insert(argv.end(), options.begin(), options.end());
        return runProgram(argv).exitCode;
    };

    ASSERT_NE(0, ctest("build", {"-E", "[.]alone-"}));
    const ProgramResult shards =
        runSummary({"--keep", list, "tests under the sanitizers", "8", "--ctest", scratch.at("build")});
    EXPECT_EQ(0, shards.exitCode) << shards.output;
    // The stage's own summary, as before, with the failure's lines.
    EXPECT_NE(
        std::string::npos,
        shards.output.find("-- test_fake.shard-0-of-2: Pumps.StartAtOnce failed\n   x.cpp:3: Failure\n"))
        << shards.output;
    ASSERT_NE(0, ctest("build/tests", {}));
    EXPECT_EQ(
        0, runSummary({"--keep", list, "browser test", "8", "--ctest", scratch.at("build/tests")}).exitCode);
    EXPECT_EQ(0, runSummary({"--keep", list, "g++ warnings", "1", "--log", scratch.at("gcc.log")}).exitCode);
    EXPECT_EQ(0, runSummary({"--keep", list, "fuzz runs", "1", "--log", scratch.at("fuzz.log")}).exitCode);
    ASSERT_EQ(0, ctest("build", {"-R", "[.]alone-"}));

    const ProgramResult end = runSummary({"--end", list, "8"});
    EXPECT_EQ(0, end.exitCode) << end.output;
    EXPECT_EQ("== what failed in this run (status 8)\n"
              "-- tests under the sanitizers: status 8\n"
              "   test_fake.shard-0-of-2: Pumps.StartAtOnce failed\n"
              "-- browser test: status 8\n"
              "   browser_client\n"
              "   browser_client: FAIL: the table takes its rows\n"
              "-- g++ warnings: status 1\n"
              "   engine/a.cpp:7:3: warning: unused variable 'x'\n"
              "-- fuzz runs: status 1\n"
              "   fuzz json_fuzz: FAILED\n"
              "   fuzz targets: 1 ran clean, 1 crashed\n",
              lastLines(end.output, 11));
    // A stage that fails before any test (a check, the build) is named
    // with its status alone; an empty list still says the run failed.
    EXPECT_EQ(0, runSummary({"--keep", list, "instrumented build", "1"}).exitCode);
    EXPECT_NE(std::string::npos,
              runSummary({"--end", list, "1"}).output.find("-- instrumented build: status 1\n"));
    const ProgramResult empty = runSummary({"--end", scratch.at("none.txt"), "2"});
    EXPECT_EQ("== what failed in this run (status 2)\n-- the stage that failed is above (status 2)\n",
              empty.output);
}
