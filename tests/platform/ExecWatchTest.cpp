#include "support/ExecWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The watch the test support puts beside every child it starts: a child
// that reaches exec or ends is told apart from one that hangs before exec,
// which is killed and reaped so that the caller can start the program again.

TEST(ExecWatch, AChildThatReachesExecOrEndsIsNoHang) {
    {
        ExecWatch watch;
        ASSERT_TRUE(watch.open());
        const char* argv[] = {"/bin/sleep", "5", nullptr};
        pid_t pid = -1;
        ASSERT_EQ(0, posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ));
        // Still running, but past exec.
        EXPECT_TRUE(watch.reachedExec(pid, argv[0]));
        kill(pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(pid, waitpid(pid, &status, 0));
    }
    {
        ExecWatch watch;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(3);
        EXPECT_TRUE(watch.reachedExec(pid, "a child that ends"));
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0)) << "the watch must leave an ended child to its parent";
        EXPECT_EQ(3, WEXITSTATUS(status));
    }
}

TEST(ExecWatch, AChildStuckBeforeExecIsKilledAndReaped) {
    ExecWatch watch;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (;;)
            pause();
    }
    testing::internal::CaptureStderr();
    const bool reached = watch.reachedExec(pid, "/usr/bin/stuck", 200);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reached);
    EXPECT_NE(std::string::npos, said.find("the child for /usr/bin/stuck did not reach exec")) << said;
    // Reaped: no such child is left.
    errno = 0;
    EXPECT_EQ(-1, waitpid(pid, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}
