#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Runs a host program with fork and execve, never through a shell.
//
// The first element of the argument vector is the program's system path; it
// is mapped through XCHostPath at the moment it is executed, and the vector
// is passed on unchanged (so argv[0] keeps the system's form). The program
// gets the current environment, standard input, output and error open on
// /dev/null and no other descriptor of this process.
//
// Under a host root only a program that exists under the root as an
// executable file is run; anything else (including a relative program name
// or a path with "..", which could reach the real host) is not run and
// counts as failed.
class XCProcess {
public:
    // Time-out meaning "wait without limit".
    static constexpr int WAIT_FOREVER = -1;

    // The exit status reported for a program that could not be run.
    static constexpr int NOT_RUN_STATUS = 1;

    struct Result {
        bool started = false;          // the program was executed
        bool exited = false;           // it ended by itself; exitCode holds its status
        bool timedOut = false;         // the wait ran out; the child was killed and reaped
        int exitCode = NOT_RUN_STATUS; // 0 to 255 when exited, else NOT_RUN_STATUS
        int signal = 0;                // the signal that ended it, 0 when none
        int rawStatus = 0;             // the status from waitpid, 0 when not reaped
    };

    XCProcess();
    // Closes what the runner keeps; a child that was not waited for goes on
    // running (it is neither killed nor reaped).
    ~XCProcess();
    XCProcess(const XCProcess&) = delete;
    XCProcess& operator=(const XCProcess&) = delete;

    // Starts the program; the child sleeps delayMs milliseconds before it
    // executes it. False when nothing was started: an empty vector, a
    // program missing under the host root, or a failed fork. Whether the
    // program itself could be executed is known after `wait`. With inputFd
    // not -1 the program reads its standard input from that descriptor
    // (which stays the caller's to close) instead of /dev/null.
    bool start(const std::vector<std::string>& argv, unsigned delayMs = 0, int inputFd = -1);
    // Why the program (a command's first word) cannot be started, in words
    // that name the file looked for (under the host root, the root's);
    // empty when it names an executable file.
    static std::string startProblem(const std::string& program);

    // The child's process id, -1 when none was started.
    pid_t pid() const;

    // Waits for the started child, at most timeoutMs milliseconds
    // (WAIT_FOREVER: without limit). When the time runs out the child is
    // killed and reaped, and the result says timedOut. A second call gives
    // the first call's result.
    Result wait(int timeoutMs = WAIT_FOREVER);

    // Starts and waits.
    static Result run(const std::vector<std::string>& argv, int timeoutMs = WAIT_FOREVER, int inputFd = -1);

private:
    pid_t m_pid;
    int m_errorPipe; // read end: the child writes errno here when execve fails
    bool m_waited;
    Result m_result;
};
