#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A peer program started by argument vector for the length of a test. Its
// standard output is kept on a pipe so the test can read the line the peer
// prints when it is ready; its error output is kept in an unnamed file so a
// test can say why a peer did not start. The destructor stops it by its pid.
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& argv);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The next line of the peer's output, waiting at most timeoutMs; empty
    // when none came.
    std::string readLine(int timeoutMs = 10000);
    // Every line printed until the peer is quiet for quietMs after its last
    // one. A peer that is never quiet that long (a client asking it all the
    // time) is read for at most the tests' 30 s ceiling.
    std::vector<std::string> readLines(int quietMs);
    // Stops the peer (SIGTERM, then SIGKILL after a bounded wait).
    void stop();
    // Waits at most timeoutMs for the peer to end by itself and collects
    // it; true with its wait status when it did (it is then signalled no
    // more).
    bool waitForEnd(int timeoutMs, int& status);
    // What the peer wrote to its error output so far (its last 4 KiB), and
    // how it ended when it has; for the failure message of a test.
    std::string errorOutput();

private:
    pid_t m_pid;
    int m_out;
    int m_err;
    std::string m_buffered;
};

// The Modbus slave script of tests/peers.
std::string modbusSlaveScript();

// Waits at most timeoutMs for a path to exist.
bool waitForPath(const std::string& path, int timeoutMs);
