/*
 * Runs a program with its output on a pipe and its errors in a file, and measures its waits on the
 * monotonic clock. A positive m_pid means a child not yet collected; stop, waitForEnd and
 * errorOutput can each collect it and then set m_pid to -1, so that a pid the system may reuse is
 * not signalled later. readLine moves pipe data through m_buffered, and readLines is built on it.
 */
#include "support/PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "support/ExecWatch.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace {
// 64 bits: in a 32-bit long the milliseconds of the monotonic clock
// overflow after 24 days of uptime.
int64_t nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& argv) : m_pid(-1), m_out(-1), m_err(-1) {
    int fds[2];
    if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return;
    // A file, unlike a pipe, cannot fill up and block a peer whose errors nobody reads. If it
    // cannot be opened, the errors go to /dev/null.
    m_err = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A child that does not reach exec (see ExecWatch) is started again.
    pid_t pid = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each try needs its own watch, built before the spawn: reachedExec closes the parent's
        // write end for good.
        ExecWatch watch;
        // posix_spawn, not fork: a fork of the sanitized test program
        // copies the page tables of its large mappings.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy made by dup2 is not close-on-exec, so the program keeps descriptor 1 while the
        // pipe's original ends close at exec.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
        if (m_err >= 0)
            posix_spawn_file_actions_adddup2(&actions, m_err, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_RDWR, 0);
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            // The reason goes into the error file, where errorOutput finds it; a spawn error is
            // not tried again.
            const std::string why = std::string(args[0]) + ": exec failed: " + std::strerror(spawned) + "\n";
            if (m_err >= 0 && write(m_err, why.data(), why.size()) < 0) {
            }
            pid = -1;
            break;
        }
        if (pid < 0 || watch.reachedExec(pid, args[0]))
            break;
        // reachedExec has already killed and reaped this child.
        pid = -1;
    }
    // With this end still open in the parent, readLine would see no end of file after the peer
    // ends.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    m_pid = pid;
    m_out = fds[0];
}

PeerProcess::~PeerProcess() {
    stop();
    if (m_err >= 0)
        close(m_err);
}

std::vector<std::string> PeerProcess::readLines(int quietMs) {
    std::vector<std::string> out;
    const int64_t end = nowMs() + ceilingMs(30000);
    for (std::string line = readLine(quietMs); !line.empty(); line = readLine(quietMs)) {
        out.push_back(line);
        if (nowMs() >= end)
            break;
    }
    return out;
}

std::string PeerProcess::readLine(int timeoutMs) {
    const int64_t deadline = nowMs() + ceilingMs(timeoutMs);
    for (;;) {
        // Searched before any wait, as one read can bring several lines: "a\nb\n" returns "a" and
        // keeps "b\n" for the next call. A partial line stays buffered on a timeout.
        size_t nl = m_buffered.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_buffered.substr(0, nl);
            m_buffered.erase(0, nl + 1);
            return line;
        }
        const int64_t left = deadline - nowMs();
        if (m_out < 0 || left <= 0)
            return std::string();
        pollfd p = {m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            return std::string();
        char chunk[256];
        ssize_t got = read(m_out, chunk, sizeof(chunk));
        if (got <= 0)
            return std::string();
        m_buffered.append(chunk, static_cast<size_t>(got));
    }
}

void PeerProcess::stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const int64_t deadline = nowMs() + ceilingMs(2000);
        int status;
        // 0 means the peer still runs; once it is collected, or waitpid fails, the loop ends.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (nowMs() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            usleep(5000);
        }
        m_pid = -1;
    }
    // m_buffered is kept, so whole lines read earlier can still be fetched after the stop.
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
}

bool PeerProcess::waitForEnd(int timeoutMs, int& status) {
    if (m_pid <= 0)
        return false;
    const int64_t deadline = nowMs() + ceilingMs(timeoutMs);
    for (;;) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return true;
        }
        if (done < 0 || nowMs() > deadline)
            return false;
        usleep(5000);
    }
}

std::string PeerProcess::errorOutput() {
    std::string text;
    if (m_pid > 0) {
        int status;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Collected here, so the ending is told by this call alone; later calls return just
            // the error text.
            m_pid = -1;
            if (WIFEXITED(status))
                text = "[peer exited with status " + std::to_string(WEXITSTATUS(status)) + "] ";
            else if (WIFSIGNALED(status))
                text = "[peer ended by signal " + std::to_string(WTERMSIG(status)) + "] ";
        }
    }
    if (m_err < 0)
        return text + "[no error output kept]";
    struct stat st;
    if (fstat(m_err, &st) != 0)
        return text;
    // A file of 5000 bytes is read from offset 904.
    off_t from = st.st_size > 4096 ? st.st_size - 4096 : 0;
    std::string out(static_cast<size_t>(st.st_size - from), '\0');
    // The peer's descriptor 2 shares its file offset with m_err; pread leaves that offset alone,
    // where a seek and read would move the place the peer writes to next.
    ssize_t got = pread(m_err, &out[0], out.size(), from);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text + out;
}

std::string modbusSlaveScript() {
    return std::string(TELVARO_PEERS_DIR) + "/modbus_slave.py";
}

bool waitForPath(const std::string& path, int timeoutMs) {
    const int64_t deadline = nowMs() + ceilingMs(timeoutMs);
    struct stat st;
    // The path is looked up before the time is checked, so a path already there succeeds even with
    // a timeout of 0.
    while (stat(path.c_str(), &st) != 0) {
        if (nowMs() > deadline)
            return false;
        usleep(5000);
    }
    return true;
}
