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
