/*
 * Gives each test a scratch place for a line of modules: SetUp lays out the data folder and the
 * two paths, but starts no slave and makes no line. A test then calls startSlave, writeModuleFile
 * (fed by entry) and loadLine as it needs them. value reads from the line that loadLine made, so
 * it needs that call first.
 */
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../io_modules/RSLineModuleFixtures.h"
#include "../lines/LinePeers.h"
#include "StoreTestSupport.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSLINE.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// A line of modules with its host box over a pty pair, a Modbus slave on
// the far end logging its requests, a data folder with a configuration
// folder and the GIMAN and TEZUX descriptions.

inline bool moduleLineFileExists(const std::string& path) {
    // True for a folder as well as for a file, since stat succeeds on either.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A missing file gives an empty text, the same as an empty file.
inline std::string moduleLineReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

class ModuleLineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        data->setup->setCfgPath(XCWString(L"/cfg/"));
        ::mkdir((data->root + "/cfg").c_str(), 0755);
        data->writeFile("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription());
        data->writeFile("usr/share/telvaro/driverJson/RSLINETEZUX.json", rsmodules::tezuxDescription());
        modulePath = data->root + "/cfg/lineGOJOSModules.xcfg";
        log = logFolder.path() + "/requests.log";
    }
    void TearDown() override {
        // The line goes before the host box because it was given a plain pointer to the box, which
        // host still owns.
        line.reset();
        host.reset();
        slave.reset();
    }
    void startSlave(const std::string& code = "561") {
        slave.reset();
        // The leading :: picks the free function; without it the name would find this method. The
        // code is pasted in as text: the default gives 0xF00A=0,561.
        ASSERT_EQ(0, ::startSlave(slave,
                                  {"--rtu", pty.slaveEnd(), "--station", "2", "--station", "3", "--registers",
                                   "0xF00A=0," + code, "--registers", "100=0,4096", "--log", log}));
    }
    void fillLine(XmlNode* e, const wchar_t* savePeriod = L"900") {
        e->setChildText(L"id", L"L1");
        e->setChildText(L"name", L"Line");
        e->setChildText(L"port", L"2");
        e->setChildText(L"savePeriod", savePeriod);
        XmlNode* cadence = e->addChild(L"cadence");
        cadence->setChildText(L"value", L"10");
        cadence->setChildText(L"enabled", L"T");
        cadence->setChildText(L"minimum_value", L"10");
    }
    // A new line with its host box (same id: modules named "Module<n>"),
    // waiting timeoutMs for each answer: long enough for a slave on a busy
    // machine, the silent station costs that much at each try.
    int loadLine(const wchar_t* savePeriod = L"900", int timeoutMs = 500) {
        line.reset();
        host.reset(new XCDriverEmbeddedDeviceGOJOSLINE());
        host->setId(L"L1");
        host->setName(L"Box");
        line.reset(new XCDriverConnectionRSLINE());
        line->setTimeOut(timeoutMs);
        line->addChild(host.get());
        // config ends with this call, so e is valid only while loadConfig runs.
        XmlDocument config;
        XmlNode* e = config.createRoot(L"line");
        fillLine(e, savePeriod);
        return line->loadConfig(e);
    }
    void writeModuleFile(const std::string& modules) {
        data->writeFile("cfg/lineGOJOSModules.xcfg",
                        "<busLineConfig><modules>" + modules + "</modules></busLineConfig>");
    }
    // The name goes in unescaped, so an ampersand or an opening angle bracket in it would break
    // the XML. Station 2 and model 561 give id X2, stNum 2, savePeriod 900 and model 561.
    static std::string entry(int station, int model, const std::string& name, int period = 900) {
        return "<module><id>X" + std::to_string(station) + "</id><name>" + name + "</name><stNum>" +
               std::to_string(station) + "</stNum><savePeriod>" + std::to_string(period) +
               "</savePeriod><model>" + std::to_string(model) + "</model></module>";
    }
    double value(const wchar_t* name) {
        XCVSVariable* v = line->findVariable(name);
        // -1 stands both for an unknown variable and for one without a valid value, so a real
        // reading of -1 cannot be told from them.
        double out = -1;
        if (v != nullptr && v->getValueStatus())
            v->getValueDouble(out);
        return out;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::string modulePath;
    // Members are destroyed in reverse order: the line before the host box, and the slave before
    // the log folder and the pty pair.
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOSLINE> host;
    std::unique_ptr<XCDriverConnectionRSLINE> line;
};
