/*
 * Lets a test drive a real driver object over a serial line and compare its variables with what
 * the slave was told to hold. SetUp opens the line; a test then starts the slave with a fixture's
 * arguments, makes the driver, polls it and looks at values, logged requests or stored files. The
 * slave and the test share the log file, which is the source for the request lists. Stored files
 * are read back through a separate script, whose text dump is searched by record code.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// A compact analyser of type `type` polled against the Modbus slave script
// on a pty pair; the slave's request log shows what went on the wire. A
// fixture gives the slave's arguments for a log file (args(log)).
template <class Driver> class CompactAgainstSlave : public ::testing::Test {
protected:
    // Keeps the pointer alone, so the name must outlive the fixture, as a literal does. It must
    // also name a type whose factory makes a Driver, since the cast in makeDriver is unchecked.
    explicit CompactAgainstSlave(const char* type) : typeName(type) {}
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        // The port and timeout are set before the line is opened.
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    // Runs even when SetUp stopped early; resetting an empty slave pointer does nothing.
    void TearDown() override {
        line.close();
        slave.reset();
    }
    template <class Fixture>
    void startSlave(const Fixture& fixture, const std::vector<std::string>& extra = {}) {
        // The earlier slave goes first, as both would use the same pty end and log. Removing the
        // log then makes the requests those of the new run.
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        // The leading :: is needed because this method hides the free function of the same name. A
        // failure here ends this method, not the calling test.
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // The driver as the type's factory makes it, station 1, a 10 s store
    // period, started.
    std::unique_ptr<Driver> makeDriver() {
        const DriverTypeRegistration* registration = modelRegistry().byName(typeName);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<Driver> d(
            static_cast<Driver*>(registration->device.create(registration->device.variant)));
        configure(*d);
        return d;
    }
    // The configuration is loaded before the driver is started, and the XML document lives just
    // for this call.
    void configure(Driver& d) {
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"R1");
        e->setChildText(L"name", L"REDOX1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d.loadConfig(e));
        d.start();
    }
    // Polls one whole cycle; the number of calls.
    int cycle(Driver& d) {
        // Counts the call that ends the cycle too: results 1, 1, 0 give 3. The limit keeps a
        // driver that goes on returning 1 from hanging the test; a result of 80 means the limit
        // was reached.
        int calls = 1;
        while (calls < 80 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // Keeps the log's order and drops lines of other kinds. The prefix may be longer than the kind
    // to narrow the list, and a log that does not exist gives an empty one.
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
    // A missing variable fails the test and gives -1.
    double value(Driver& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    // Unlike value(), a missing variable is no failure here, just false.
    bool hasValue(Driver& d, const wchar_t* name) {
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
    // The value the dump's last record holds for the variable's record
    // code; "(none)" when the file has no such column.
    std::string storedValue(const std::string& dump, Driver& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        if (!v || !v->getStoreInfo())
            return "(not stored)";
        // The dump's code words are hexadecimal and may carry type bits above the low 12, so both
        // sides are masked: record code 820 is 334 in hexadecimal, and a word 5334 would match it.
        const int wanted = v->getStoreInfo()->getStoreCode() & 0xFFF;
        std::istringstream in(dump);
        std::vector<std::string> codes, values;
        for (std::string l; std::getline(in, l);) {
            std::istringstream words(l);
            std::string kind, w;
            words >> kind;
            if (kind == "codes") {
                codes.clear();
                while (words >> w)
                    codes.push_back(w);
            } else if (kind == "record") {
                // Cleared for each record, so the last one in the dump remains.
                values.clear();
                words >> w >> w; // position, valid
                while (words >> w)
                    values.push_back(w);
            }
        }
        // Codes and values are paired by position, and the shorter list sets the end.
        for (size_t i = 0; i < codes.size() && i < values.size(); ++i)
            if ((std::stoi(codes[i], nullptr, 16) & 0xFFF) == wanted)
                return values[i];
        return "(none)";
    }
    // The independent reader's dump of a stored file; empty when it fails.
    static std::string stdDump(const std::string& path) {
        ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
        // An empty dump makes storedValue() answer "(none)" for a stored variable.
        return r.exitCode == 0 ? r.output : "";
    }

    const char* typeName;
    // Members are destroyed in reverse order: the line and the slave go before the log folder and
    // the pty pair they use.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};
