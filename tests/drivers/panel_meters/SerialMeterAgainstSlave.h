#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// A meter model polled against the Modbus slave of tests/peers on a pty
// pair: the line on port 2, the slave's request log, and the driver made
// through the model's registration at station 1.
class SerialMeterAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    // A new slave on the pair with a new request log.
    void startMeterSlave(const std::vector<std::string>& settings) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log};
        args.insert(args.end(), settings.begin(), settings.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The driver of the type at station 1, started; with a save period
    // when one is given.
    template <typename Model>
    std::unique_ptr<Model> makeMeter(const char* type, const wchar_t* savePeriod = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<Model> d(
            static_cast<Model*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"Meter");
        e->setChildText(L"stNum", L"1");
        if (savePeriod)
            e->setChildText(L"savePeriod", savePeriod);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Poll steps until the cycle ends; the number of calls.
    int cycle(XCDriverDevice& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // The request log's lines that start with the prefix.
    std::vector<std::string> meterLog(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // The variable's value; -12345 when it has none.
    static double meterValue(XCDriverDevice& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        double out = -12345.0;
        if (v && v->getValueStatus() != 0)
            v->getValueDouble(out);
        return out;
    }
    static bool meterEnabled(XCDriverDevice& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        return v && v->getEnabled();
    }
    static std::string meterNarrow(const wchar_t* text) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(text));
        return narrow.data();
    }
    static std::string meterList(const std::vector<uint32_t>& values) {
        std::string out;
        for (size_t i = 0; i < values.size(); ++i)
            out += (i ? "," : "") + std::to_string(values[i]);
        return out;
    }
    // `count` description coils from 10000 with the given ones set, each
    // data byte's most significant bit being its first coil, in the slave's
    // (Modbus) order.
    static std::vector<uint32_t> meterDescriptionCoils(size_t count, const std::vector<int>& set) {
        std::vector<uint32_t> coils(count, 0);
        for (int coil : set) {
            const int j = coil - 10000;
            coils[static_cast<size_t>(j / 8 * 8 + 7 - j % 8)] = 1;
        }
        return coils;
    }

    PtyPair pty;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};
