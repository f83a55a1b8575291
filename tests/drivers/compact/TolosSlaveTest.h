#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/ScratchFolder.h"

// A compact analyser polled against the pymodbus slave on a pty pair (line
// port 2, time-out 200 ms) under a data folder: the slave's request log
// shows what went on the wire; with hexDump, socat's dump also shows frames
// the slave does not answer.
class CompactSlaveTest : public ::testing::Test {
protected:
    explicit CompactSlaveTest(bool hexDump = false) : pty(hexDump) {}
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    // (Re)starts the slave with a fixture's arguments and the extra ones,
    // on an empty request log.
    void startSlaveWith(const std::vector<std::string>& fixtureArgs, const std::vector<std::string>& extra) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        args.insert(args.end(), fixtureArgs.begin(), fixtureArgs.end());
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The type's driver from its registration, configured at station 1
    // with a store period of 10 s and started.
    template <class Driver>
    std::unique_ptr<Driver> makeCompactDriver(const char* type, const wchar_t* id, const wchar_t* name) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<Driver> d(
            static_cast<Driver*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", id);
        e->setChildText(L"name", name);
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most `limit` calls); the number of calls.
    int pollCycle(XCDriver& d, int limit) {
        int calls = 1;
        while (calls < limit && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests(const char* prefix = "") {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if ((l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0) &&
                l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> writes() { return requests("set "); }
    std::vector<std::string> reads() { return requests("fc "); }
    double value(XCDriver& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool hasValue(XCDriver& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getValueStatus() != 0;
    }
    static std::string text(const XmlDocument& doc, const wchar_t* path) {
        XCWString t;
        doc.getRoot()->getChildText(t, path, L"(none)");
        XCString narrow;
        wideToUtf8(narrow, t);
        return narrow.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};
