#include "support/RunProgram.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// A program the test support cannot start fails the test that asked for
// it, naming the program: its silence is never read as its answer. One that
// starts and fails is the caller's to judge.
TEST(RunProgram, AProgramThatCannotStartFailsTheTestNamingIt) {
    ProgramResult missing;
    EXPECT_NONFATAL_FAILURE(missing = runProgram({"/usr/bin/no-such-tool", "-x"}),
                            "cannot run /usr/bin/no-such-tool: No such file or directory");
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.output.empty());

    const ProgramResult failing = runProgram({"/bin/sh", "-c", "echo said; exit 3"});
    EXPECT_TRUE(failing.started);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.output, "said\n");
}
