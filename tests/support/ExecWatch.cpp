/*
 * Tells that a child got as far as exec through a pipe that carries no data: the wait ends when
 * the last write end closes. The child must be started after the watch is built, to inherit that
 * end, and before reachedExec, which gives up the parent's.
 */
#include "support/ExecWatch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WaitUntil.h"

ExecWatch::ExecWatch() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        m_read = fds[0];
        m_write = fds[1];
    }
}

ExecWatch::~ExecWatch() {
    if (m_read >= 0)
        close(m_read);
    if (m_write >= 0)
        close(m_write);
}

bool ExecWatch::reachedExec(pid_t child, const char* program, int boundMs) {
    if (m_write >= 0) {
        // While the parent held its own write end, the pipe could not reach end of file.
        close(m_write);
        m_write = -1;
    }
    if (m_read < 0)
        return true; // no watch: nothing to tell
    pollfd fd = {m_read, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(boundMs > 0 ? boundMs : ceilingMs(20000));
    for (;;) {
        // Computed anew each round, so an interrupted poll does not lengthen the bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const int n = poll(&fd, 1, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR)
            break;
        char byte;
        if (n > 0 && read(m_read, &byte, 1) <= 0)
            return true; // end of file: every write end closed at exec
    }
    std::fprintf(stderr, "the child for %s did not reach exec; it is started again\n", program);
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
}
