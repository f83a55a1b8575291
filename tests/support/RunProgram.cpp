#include "support/RunProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ExecWatch.h"
#include "support/JsonKeyCheck.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace {

bool programIs(const std::string& path, const char* name) {
    const size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0;
}

// Every JSON answer the tests read, through jq or straight from curl, is
// checked for keys repeated within one object: a JSON reader keeps only one
// of them.
void checkJsonAnswers(const std::vector<std::string>& argv, const std::string& input,
                      const ProgramResult& result) {
    if (programIs(argv[0], "jq")) {
        expectNoRepeatedJsonKey(input, "the JSON given to jq");
        return;
    }
    if (!programIs(argv[0], "curl"))
        return;
    for (const std::string& arg : argv)
        if (arg.compare(0, 4, "http") == 0 && arg.find(".json") != std::string::npos)
            expectNoRepeatedJsonKey(result.output, "the answer of " + arg);
}

ProgramResult runProcess(const std::vector<std::string>& argv, const std::string& input, int timeoutMs);

} // namespace

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input, int timeoutMs) {
    ProgramResult result = runProcess(argv, input, timeoutMs);
    if (!argv.empty())
        checkJsonAnswers(argv, input, result);
    return result;
}

namespace {

// A program started, with the test's ends of its standard input and output.
struct Spawned {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

// False when the program could not be started, with why in error; slow
// is set when it was started but did not reach exec within the watch's
// bound (a busy machine, not a missing program).
bool spawnOnce(const std::vector<char*>& args, Spawned& out, std::string& error, bool& slow) {
    int in[2];
    int outPipe[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    ExecWatch watch;
    // posix_spawn, not fork: the tests run under the sanitizers, whose
    // large mappings make every fork of the test process slow, and the
    // document checks start a reader for nearly every assertion.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(outPipe[1]);
    if (spawned != 0 || !watch.reachedExec(pid, args[0])) {
        slow = spawned == 0;
        error = spawned != 0 ? std::strerror(spawned) : "it did not reach exec";
        close(in[1]);
        close(outPipe[0]);
        return false;
    }
    out.pid = pid;
    out.in = in[1];
    out.out = outPipe[0];
    return true;
}

ProgramResult runProcess(const std::vector<std::string>& argv, const std::string& input, int timeoutMs) {
    ProgramResult result;
    if (argv.empty())
        return result;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Spawned child;
    bool spawned = false;
    std::string error;
    // A program named by its path that cannot be run is told before any
    // spawn: under an emulator (the ARM run) the spawn itself may succeed
    // and only the child learn that its program is missing.
    if (argv[0].find('/') != std::string::npos && access(argv[0].c_str(), X_OK) != 0)
        error = std::strerror(errno);
    bool slow = false;
    int attempts = 0;
    for (; attempts < 3 && !spawned && (error.empty() || slow); ++attempts) {
        error.clear();
        slow = false;
        spawned = spawnOnce(args, child, error, slow);
    }
    // A tool the test cannot run fails the test by its name: its silence
    // is no answer. One that is there but did not start in time is told
    // as slow, not as missing.
    if (!spawned && slow) {
        ADD_FAILURE() << argv[0] << " is there but did not start in time (" << attempts
                      << " tries, each with a ceiling only a hang should reach): the machine is too busy "
                         "for it, or the program hangs before it starts";
        return result;
    }
    if (!spawned) {
        ADD_FAILURE() << "cannot run " << argv[0] << ": " << error
                      << " (scripts/setup.sh installs the tools)";
        return result;
    }
    const pid_t pid = child.pid;
    const int readFd = child.out;
    result.started = true;

    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int writeFd = child.in;
    if (input.empty()) {
        close(writeFd);
        writeFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs(timeoutMs));
    bool outputOpen = true;
    while (outputOpen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[2] = {{readFd, POLLIN, 0}, {writeFd, POLLOUT, 0}};
        const int n = poll(fds, writeFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        if (fds[0].revents) {
            char buffer[4096];
            const ssize_t got = read(readFd, buffer, sizeof buffer);
            if (got > 0)
                result.output.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                outputOpen = false;
        }
        if (writeFd >= 0 && fds[1].revents) {
            const ssize_t put = write(writeFd, input.data() + written, input.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            if ((put < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
                close(writeFd);
                writeFd = -1;
            }
        }
    }
    if (writeFd >= 0)
        close(writeFd);
    close(readFd);
    if (result.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace
