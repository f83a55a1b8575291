#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "support/PeerProcess.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

// A host root with a socat pty pair standing in for two serial ports:
// "/dev/ttyS1" (port 2 of a line) and "/dev/ttyS2" (the slave's end). With
// hexDump, socat writes every frame that passes in hexadecimal to its error
// output (hexDump()).
class PtyPair {
public:
    explicit PtyPair(bool hexDump = false) {
        std::string dev = m_root.path() + "/dev";
        ::mkdir(dev.c_str(), 0755);
        m_lineEnd = dev + "/ttyS1";
        m_slaveEnd = dev + "/ttyS2";
        std::vector<std::string> argv = {"/usr/bin/socat"};
        if (hexDump)
            argv.push_back("-x");
        argv.insert(argv.end(), {"pty,raw,echo=0,link=" + m_lineEnd, "pty,raw,echo=0,link=" + m_slaveEnd});
        m_socat.reset(new PeerProcess(argv));
        m_ready = waitForPath(m_lineEnd, 30000) && waitForPath(m_slaveEnd, 30000);
        XCHostPath::setRoot(m_root.path());
    }
    ~PtyPair() {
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
    // The last frames socat dumped (its last 4 KiB of error output).
    std::string hexDump() { return m_socat->errorOutput(); }

private:
    ScratchFolder m_root;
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
// keeps the second one.
class RegisterReader : public XCDriverDevice {
public:
    explicit RegisterReader(const wchar_t* name) : XCDriverDevice(new XCDriverVars()) { setName(name); }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int pollStep(XCDriverConnection* line) override {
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
    std::atomic<int> answers{0}, value{0};
    std::atomic<bool> stopped{false};
};
