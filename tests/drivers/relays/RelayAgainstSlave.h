#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "model/variables/XCVSVariable.h"

// A relay driver against a pymodbus slave on a pty pair: the line (port 2),
// the slave started with a fixture's arguments, whose request log shows
// what went on the wire, and a stand-in of the line's polling thread.
class RelayAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        stopPump();
        line.close();
        slave.reset();
    }
    // A new slave with the fixture's arguments (and a new request log).
    template <class Fixture> void startSlave(const Fixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Polls one whole cycle (at most 20 calls).
    void cycle(XCDriver& relay) {
        for (int calls = 0; calls < 20 && relay.pollStep(&line) == 1; ++calls) {
        }
    }
    // The polling thread's stand-in: poll steps until stopped, at the
    // latest when the returned guard goes (declared after the relay, it
    // goes first).
    struct PumpGuard {
        RelayAgainstSlave* test;
        ~PumpGuard() { test->stopPump(); }
    };
    PumpGuard startPump(XCDriver& relay) {
        pumping = true;
        pump = std::thread([this, &relay] {
            while (pumping.load())
                relay.pollStep(&line);
        });
        return PumpGuard{this};
    }
    void stopPump() {
        pumping = false;
        if (pump.joinable())
            pump.join();
    }
    std::vector<std::string> logLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::strlen(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    double value(XCDriver& relay, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = relay.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool force(XCDriver& relay, const wchar_t* name, double v) {
        XCDriver::VariableHandle handle = 0;
        EXPECT_TRUE(relay.getVariableHandle(name, handle));
        return relay.forceVariableDouble(handle, v);
    }

    PtyPair pty;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
    std::atomic<bool> pumping{false};
    std::thread pump;
};
