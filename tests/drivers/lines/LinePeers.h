#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "support/PeerProcess.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// A host root with a socat pty pair standing in for two serial ports:
// "/dev/ttyS1" (port 2 of a line) and "/dev/ttyS2" (the slave's end). With
// hexDump, socat writes every frame that passes in hexadecimal to its error
// output (hexDump()). Given a host root that the caller set up, the links go
// below that root instead, and the host root is left as it is.
class PtyPair {
public:
    explicit PtyPair(bool hexDump = false, const std::string& hostRoot = std::string())
        : m_ownRoot(hostRoot.empty()), m_hostRoot(m_ownRoot ? m_root.path() : hostRoot) {
        std::string dev = m_hostRoot + "/dev";
        ::mkdir(dev.c_str(), 0755);
        m_lineEnd = dev + "/ttyS1";
        m_slaveEnd = dev + "/ttyS2";
        std::vector<std::string> argv = {"/usr/bin/socat"};
        if (hexDump)
            argv.push_back("-x");
        argv.insert(argv.end(), {"pty,raw,echo=0,link=" + m_lineEnd, "pty,raw,echo=0,link=" + m_slaveEnd});
        m_socat.reset(new PeerProcess(argv));
        m_ready = waitForPath(m_lineEnd, 30000) && waitForPath(m_slaveEnd, 30000);
        if (m_ownRoot)
            XCHostPath::setRoot(m_root.path());
    }
    ~PtyPair() {
        if (m_ownRoot)
            XCHostPath::resetRoot();
        m_socat.reset();
    }
    // The pair is ready once both links exist; otherwise a test failure
    // quotes socat's own error output.
    bool ready() {
        if (!m_ready)
            ADD_FAILURE() << "socat made no pty pair: " << m_socat->errorOutput();
        return m_ready;
    }
    const std::string& slaveEnd() const { return m_slaveEnd; }
    // The host root of the links (its folder on this machine).
    const std::string& root() const { return m_hostRoot; }
    // The last frames socat dumped (its last 4 KiB of error output).
    std::string hexDump() { return m_socat->errorOutput(); }

private:
    ScratchFolder m_root;
    const bool m_ownRoot;
    const std::string m_hostRoot;
    std::unique_ptr<PeerProcess> m_socat;
    std::string m_lineEnd;
    std::string m_slaveEnd;
    bool m_ready = false;
};

// Starts the Modbus slave script and reads its ready line: the port for
// the network transports, 0 for RTU on a pty. -1 when it did not start,
// after a test failure that quotes the slave's own error output.
inline int startSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript()};
    argv.insert(argv.end(), args.begin(), args.end());
    peer.reset(new PeerProcess(argv));
    std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) == 0)
        return std::stoi(line.substr(5));
    if (line == "READY")
        return 0;
    ADD_FAILURE() << "the Modbus slave did not start (ready line \"" << line
                  << "\"): " << peer->errorOutput();
    return -1;
}

// A device that reads two registers of station 1 on every poll step and
// keeps the second one; it counts its poll steps and its answers.
class RegisterReader : public XCDriverDevice {
public:
    explicit RegisterReader(const wchar_t* name) : XCDriverDevice(new XCDriverVars()) { setName(name); }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int pollStep(XCDriverConnection* line) override {
        ++polls;
        XCModBusTransaction t;
        t.buildReadRegisters(1, 0, 2, 3);
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK) {
            value = t.getRegister(1);
            ++answers;
        }
        return 2;
    }
    void stop() override { stopped = true; }
    std::atomic<int> polls{0}, answers{0}, value{0};
    std::atomic<bool> stopped{false};
};

// A program whose standard input and output are the far end of the pty
// pair, started in a folder of its own, its error output in errorFile. Its
// bytes pass through pipes (tests/peers/lrzsz_relay.py): sz and rz flush
// a terminal as they end, which on a pseudo-terminal drops the last bytes
// they wrote. argv may begin with the relay's own options. Ended, relay and
// program, with the object.
class PtyProgram {
public:
    PtyProgram(const std::string& tty, const std::string& folder, const std::vector<std::string>& argv,
               const std::string& errorFile) {
        std::vector<std::string> relayed = {"/usr/bin/python3", TELVARO_PEERS_DIR "/lrzsz_relay.py"};
        relayed.insert(relayed.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        for (const std::string& a : relayed)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            // A process group of its own: relay and program end together.
            setpgid(0, 0);
            int fd = open(tty.c_str(), O_RDWR | O_NOCTTY);
            int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || chdir(folder.c_str()) != 0)
                _exit(126);
            termios tio;
            if (tcgetattr(fd, &tio) == 0) {
                cfmakeraw(&tio);
                tcsetattr(fd, TCSANOW, &tio);
            }
            dup2(fd, 0);
            dup2(fd, 1);
            if (err >= 0)
                dup2(err, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        if (m_pid > 0)
            setpgid(m_pid, m_pid);
    }
    ~PtyProgram() {
        if (m_pid > 0 && !m_done) {
            signal(SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Sends sig to the program and its relay.
    void signal(int sig) {
        if (m_pid > 0 && !m_done)
            ::kill(-m_pid, sig);
    }
    // The exit code once the program ended within timeoutMs, else -1.
    int waitExit(int timeoutMs) {
        bool ended = waitUntil(
            [this] {
                if (m_done)
                    return true;
                int status;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_done = true;
                    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                }
                return m_done;
            },
            timeoutMs);
        return ended ? m_code : -1;
    }

private:
    pid_t m_pid = -1;
    bool m_done = false;
    int m_code = -1;
};
