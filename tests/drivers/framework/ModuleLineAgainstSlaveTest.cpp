#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../io_modules/RSLineModuleFixtures.h"
#include "../lines/LinePeers.h"
#include "StoreTestSupport.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSLINE.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// The line of modules against a pymodbus RTU slave on a pty pair: the slave
// answers stations 2 and 3 with the module code 561 (GIMAN) at register
// 0xF00A and leaves station 4 silent; their counter C1 reads 4096.

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

class ModuleLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        data->setup->setCfgPath(XCWString(L"/cfg/"));
        ::mkdir((data->root + "/cfg").c_str(), 0755);
        data->writeFile("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription());
        modulePath = data->root + "/cfg/lineGOJOSModules.xcfg";
        log = logFolder.path() + "/requests.log";
    }
    void TearDown() override {
        line.reset();
        host.reset();
        slave.reset();
    }
    void startSlave(const std::string& code = "561") {
        slave.reset();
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
    // A new line with its host box (same id: modules named "Module<n>").
    int loadLine(const wchar_t* savePeriod = L"900") {
        line.reset();
        host.reset(new XCDriverEmbeddedDeviceGOJOSLINE());
        host->setId(L"L1");
        host->setName(L"Box");
        line.reset(new XCDriverConnectionRSLINE());
        line->setTimeOut(50);
        line->addChild(host.get());
        XmlDocument config;
        XmlNode* e = config.createRoot(L"line");
        fillLine(e, savePeriod);
        return line->loadConfig(e);
    }
    void writeModuleFile(const std::string& modules) {
        data->writeFile("cfg/lineGOJOSModules.xcfg",
                        "<busLineConfig><modules>" + modules + "</modules></busLineConfig>");
    }
    static std::string entry(int station, int model, const std::string& name, int period = 900) {
        return "<module><id>X" + std::to_string(station) + "</id><name>" + name + "</name><stNum>" +
               std::to_string(station) + "</stNum><savePeriod>" + std::to_string(period) +
               "</savePeriod><model>" + std::to_string(model) + "</model></module>";
    }
    double value(const wchar_t* name) {
        XCVSVariable* v = line->findVariable(name);
        double out = -1;
        if (v != nullptr)
            v->getValueDouble(out);
        return out;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::string modulePath;
    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOSLINE> host;
    std::unique_ptr<XCDriverConnectionRSLINE> line;
};

TEST_F(ModuleLine, FindsTheModulesPollsThemAndKeepsTheirFileOnRestart) {
    startSlave();
    ASSERT_EQ(1, loadLine());
    EXPECT_TRUE(line->isConfigured());
    ASSERT_EQ(2u, line->getModuleCount());
    ASSERT_TRUE(fileExists(modulePath));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", modulePath}).exitCode);
    const std::string first = readAll(modulePath);
    EXPECT_NE(std::string::npos, first.find("<name>Module2</name>"));
    EXPECT_NE(std::string::npos, first.find("<name>Module3</name>"));
    EXPECT_NE(std::string::npos, first.find("<model>561</model>"));

    line->pollCycle();
    for (XCDriverRSLineModule* module : line->copyModuleList())
        EXPECT_EQ(1, module->getStatus());
    EXPECT_EQ(4096.0, value(L"Module2.C1"));
    EXPECT_EQ(4096.0, value(L"Line.Module3.C1"));
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(line->getVariableHandle(L"Line.Module2.C1", handle));
    XCValue read;
    EXPECT_TRUE(line->getVariableValueByHandle(handle, read));
    EXPECT_EQ(4096.0, read.getDouble());
    // A value forced through the line's handle reaches the module's register.
    ASSERT_TRUE(line->forceVariableDouble(handle, 55));
    line->pollCycle();
    EXPECT_NE(std::string::npos, readAll(log).find("set 16 addr 100 values 0,55")) << readAll(log);
    // The names the owner of such a line lists: its own and every module's.
    const std::map<XCWString, uint32_t> names = line->buildVariableNameMap();
    EXPECT_EQ(1u, names.count(XCWString(L"Module2.C1")));
    EXPECT_EQ(1u, names.count(XCWString(L"Module3.C2")));
    EXPECT_EQ(1u, names.count(XCWString(L"NAME")));
    // A name of no module is the line's own.
    EXPECT_FALSE(line->getVariableHandle(L"Nobody.C1", handle));
    EXPECT_TRUE(line->getVariableHandle(L"NAME", handle));
    // References bind to the line with or without its name; a module's
    // handle carries its station.
    line->registerName();
    const struct {
        const wchar_t* reference;
        bool binds;
        uint64_t station;
    } references[] = {
        {L"Module2.C1", true, 2}, {L"Line.Module3.C1", true, 3}, {L"Line.NAME", true, 0},
        {L"Nobody.C1", false, 0}, {L"Module9.C1", false, 0},
    };
    for (const auto& r : references) {
        XCDriverVariable v;
        v.setReference(XCWString(r.reference));
        ASSERT_EQ(r.binds, v.bind()) << XCString(r.reference).data();
        if (!r.binds)
            continue;
        EXPECT_EQ(line.get(), v.getDriver());
        EXPECT_EQ(r.station, v.getHandle() >> 32);
    }

    // The same bus again: every module keeps its configuration (ids too).
    ASSERT_EQ(1, loadLine());
    EXPECT_EQ(first, readAll(modulePath));
}

TEST_F(ModuleLine, SetUpRequestsWalkTheModules) {
    startSlave();
    ASSERT_EQ(1, loadLine());
    ASSERT_EQ(1, line->open());
    XmlDocument read;
    read.createRoot(L"deviceCfg");
    EXPECT_EQ(0, line->deviceRequest(line.get(), 1, nullptr, &read));
    const XmlNode* modules = read.findNode(L"modules");
    ASSERT_NE(nullptr, modules);
    EXPECT_EQ(2, modules->childCount());
    EXPECT_EQ(4096,
              read.getRoot()->getChildInt(L"modules/module?stNum=3?/countersValue/counter?num=1?/value", -1));

    // Every module takes its own entry of the document.
    XmlDocument write;
    XmlNode* list = write.createRoot(L"deviceCfg")->addChild(L"modules");
    for (int station : {2, 3}) {
        XmlNode* m = list->addChild(L"module");
        m->setChildInt(L"stNum", station);
        m->setChildInt(L"model", 561);
        m->addChild(L"digitalInputsFilter");
        XmlNode* factor = m->addChild(L"countersFactor")->addChild(L"counter");
        factor->setAttribute(L"changed", L"T");
        factor->setChildInt(L"num", 1);
        factor->setChildInt(L"factor", station + 4);
    }
    std::remove(log.c_str());
    EXPECT_EQ(0, line->deviceRequest(line.get(), 2, nullptr, &write));
    EXPECT_NE(std::string::npos, readAll(log).find("set 16 addr 300 values 0,6000")) << readAll(log);
    EXPECT_NE(std::string::npos, readAll(log).find("set 16 addr 300 values 0,7000")) << readAll(log);
    // Without a "modules" element there is nothing to write.
    XmlDocument empty;
    empty.createRoot(L"deviceCfg");
    EXPECT_EQ(4100, line->deviceRequest(line.get(), 2, nullptr, &empty));

    // A line about to be deleted takes its module file with it.
    ASSERT_TRUE(fileExists(modulePath));
    line->onRemoved();
    EXPECT_FALSE(fileExists(modulePath));
}

TEST_F(ModuleLine, ASilentBusKeepsTheFileAndTheDataFiles) {
    writeModuleFile(entry(2, 561, "Module2"));
    data->writeFile("Data/2024/03/Module2 03-2024.std", "records");
    const std::string before = readAll(modulePath);
    slave.reset(); // nothing answers
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(line->isConfigured());
    EXPECT_EQ(0u, line->getModuleCount());
    EXPECT_EQ(before, readAll(modulePath));
    EXPECT_TRUE(fileExists(data->at("2024/03/Module2 03-2024.std")));
}

TEST_F(ModuleLine, OnlyAStationWithAnotherModelRetiresItsFilesMatchedLiterally) {
    startSlave();
    // Station 2 was another model, named with a wildcard; 3 matches; 5 is silent.
    writeModuleFile(entry(2, 556, "S*") + entry(3, 561, "Module3") + entry(5, 561, "Far"));
    data->writeFile("Data/2024/03/S* 03-2024.std", "a");
    data->writeFile("Data/2024/03/S* 03-2024.istd", "i");
    data->writeFile("Data/2024/03/__del00__S* 03-2024.std", "older");
    data->writeFile("Data/2024/03/S*.tvf 03-2024.tvf", "t");
    data->writeFile("Data/2024/03/Sala 03-2024.std", "another device");
    data->writeFile("Data/2024/03/Module3 03-2024.std", "kept");
    data->writeFile("Data/2024/03/Far 03-2024.std", "silent");
    ASSERT_EQ(1, loadLine());
    EXPECT_TRUE(fileExists(data->at("2024/03/__del01__S* 03-2024.std")));
    EXPECT_FALSE(fileExists(data->at("2024/03/S* 03-2024.std")));
    EXPECT_FALSE(fileExists(data->at("2024/03/S* 03-2024.istd")));
    EXPECT_TRUE(fileExists(data->at("2024/03/__del00__S*.tvf 03-2024.tvf")));
    EXPECT_TRUE(fileExists(data->at("2024/03/Sala 03-2024.std")));
    EXPECT_TRUE(fileExists(data->at("2024/03/Module3 03-2024.std")));
    EXPECT_TRUE(fileExists(data->at("2024/03/Far 03-2024.std")));
    const std::string after = readAll(modulePath);
    EXPECT_NE(std::string::npos, after.find("<name>Module3</name>"));
    EXPECT_NE(std::string::npos, after.find("<id>X3</id>"));
    EXPECT_NE(std::string::npos, after.find("<name>Far</name>"));
    EXPECT_NE(std::string::npos, after.find("<name>Module2</name>"));
    EXPECT_EQ(std::string::npos, after.find("S*"));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", modulePath}).exitCode);
}

TEST_F(ModuleLine, AChangedSavePeriodRetiresEveryConfiguredModule) {
    startSlave();
    writeModuleFile(entry(2, 561, "Module2", 600) + entry(3, 561, "Module3", 600));
    data->writeFile("Data/2024/03/Module2 03-2024.std", "a");
    data->writeFile("Data/2023/12/Module3 12-2023.std", "b");
    ASSERT_EQ(1, loadLine(L"900"));
    EXPECT_TRUE(fileExists(data->at("2024/03/__del00__Module2 03-2024.std")));
    EXPECT_TRUE(fileExists(data->at("2023/12/__del00__Module3 12-2023.std")));
    const std::string after = readAll(modulePath);
    EXPECT_EQ(std::string::npos, after.find("<id>X2</id>"));
    EXPECT_EQ(2u, line->getModuleCount());
    EXPECT_NE(std::string::npos, after.find("<savePeriod>900</savePeriod>"));
    EXPECT_EQ(std::string::npos, after.find("<savePeriod>600</savePeriod>"));
}

TEST_F(ModuleLine, TheLocalVariantDeletesRetiredFiles) {
    startSlave();
    data->setup->setProgramCode(1u << 26);
    writeModuleFile(entry(2, 556, "Sala"));
    data->writeFile("Data/2024/03/Sala 03-2024.std", "a");
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(fileExists(data->at("2024/03/Sala 03-2024.std")));
    EXPECT_FALSE(fileExists(data->at("2024/03/__del00__Sala 03-2024.std")));
}

TEST_F(ModuleLine, AStationOutsideTheRangeIsReportedAndLeavesTheFile) {
    startSlave();
    writeModuleFile(entry(2, 561, "Module2") + entry(12, 561, "Odd"));
    const std::string before = readAll(modulePath);
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(line->isConfigured());
    EXPECT_EQ(before, readAll(modulePath));
    // The polling thread's cycle reports it the same way.
    EXPECT_THROW(line->pollCycle(), Domain::CoreExceptionNS::CoreException);
}

TEST(ModuleLineConfig, SavePeriodIsHeldToItsRange) {
    const struct {
        const wchar_t* text;
        int seconds;
    } cases[] = {{L"5", 10}, {L"4000", 3600}, {nullptr, 900}, {L"3600", 3600}, {L"10", 10}};
    for (const auto& c : cases) {
        XmlDocument d;
        XmlNode* e = d.createRoot(L"line");
        if (c.text)
            e->setChildText(L"savePeriod", c.text);
        EXPECT_EQ(c.seconds, XCDriverConnectionRSLINE::savePeriodOf(e)) << (c.text ? "set" : "absent");
    }
}

TEST(ModuleLineConfig, AMissingCadenceIsRefused) {
    XCDriverConnectionRSLINE line;
    XmlDocument d;
    XmlNode* e = d.createRoot(L"line");
    e->setChildText(L"id", L"L1");
    e->setChildText(L"name", L"Line");
    try {
        line.loadConfig(e);
        FAIL() << "no exception";
    } catch (const Domain::CoreExceptionNS::CoreException& ex) {
        EXPECT_EQ(3, ex.getCode());
        EXPECT_STREQ("Not found node in configuration!", ex.getMessage());
    }
}

} // namespace
