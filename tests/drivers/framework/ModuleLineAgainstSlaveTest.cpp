/*
 * Loads a line of modules over a simulated serial bus and checks what the load leaves behind: the
 * modules found, their configuration file and the stored data files. The tests prepare the bus and
 * any earlier module file first, then call loadLine(), because the load itself searches the bus
 * and settles which files stay. After that they go through the line object for polling, variable
 * handles, set-up requests and removal. Two tests at the end need no bus and check how single
 * configuration elements are read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ModuleLineFixture.h"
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

// Adds nothing to the fixture but a suite name; line, slave, log, modulePath and data are
// inherited, and each test gets a fresh set.
class ModuleLine : public ModuleLineFixture {};

TEST_F(ModuleLine, FindsTheModulesPollsThemAndKeepsTheirFileOnRestart) {
    // The slave has to answer before loadLine(), since the module count is already expected to be
    // 2 before the first poll cycle.
    startSlave();
    // A result of 1 does not mean that modules were found: a silent bus and a station out of range
    // give 1 as well, with isConfigured() false.
    ASSERT_EQ(1, loadLine());
    EXPECT_TRUE(line->isConfigured());
    ASSERT_EQ(2u, line->getModuleCount());
    ASSERT_TRUE(moduleLineFileExists(modulePath));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", modulePath}).exitCode);
    const std::string first = moduleLineReadAll(modulePath);
    EXPECT_NE(std::string::npos, first.find("<name>Module2</name>"));
    EXPECT_NE(std::string::npos, first.find("<name>Module3</name>"));
    EXPECT_NE(std::string::npos, first.find("<model>561</model>"));

    // One cycle must be enough to bring every module to status 1 and to fill the counters read
    // below.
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
    // The forced value arrives as two registers with the high word first, so 55 is logged as 0,55.
    EXPECT_NE(std::string::npos, moduleLineReadAll(log).find("set 16 addr 100 values 0,55"))
        << moduleLineReadAll(log);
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
        // A new variable for each row, so that no binding is carried over from the row before.
        XCDriverVariable v;
        v.setReference(XCWString(r.reference));
        ASSERT_EQ(r.binds, v.bind()) << XCString(r.reference).data();
        if (!r.binds)
            continue;
        // Even a module's variable is bound to the line, not to the module, so reads and writes
        // pass through the line.
        EXPECT_EQ(line.get(), v.getDriver());
        // The station sits in the upper 32 bits of the handle: shifting that of Line.Module3.C1
        // gives 3, while the line's own NAME gives 0.
        EXPECT_EQ(r.station, v.getHandle() >> 32);
    }

    // The same bus again: every module keeps its configuration (ids too).
    ASSERT_EQ(1, loadLine());
    // The whole text is compared, so a new id or a changed order fails just as a lost module does.
    EXPECT_EQ(first, moduleLineReadAll(modulePath));
}

TEST_F(ModuleLine, SetUpRequestsWalkTheModules) {
    startSlave();
    ASSERT_EQ(1, loadLine());
    // No poll cycle runs in this test, so the line is opened explicitly before the requests.
    ASSERT_EQ(1, line->open());
    XmlDocument read;
    read.createRoot(L"deviceCfg");
    // Request 1 fills the document passed last; request 2 below takes its input through that same
    // parameter.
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
        // Each station gets its own factor, 6 for station 2 and 7 for station 3, which reach the
        // bus as 6000 and 7000. Equal factors would not show whether each module took its own
        // entry.
        factor->setChildInt(L"factor", station + 4);
    }
    // Clears the log, so that the writes found below can only come from the next request.
    std::remove(log.c_str());
    EXPECT_EQ(0, line->deviceRequest(line.get(), 2, nullptr, &write));
    EXPECT_NE(std::string::npos, moduleLineReadAll(log).find("set 16 addr 300 values 0,6000"))
        << moduleLineReadAll(log);
    EXPECT_NE(std::string::npos, moduleLineReadAll(log).find("set 16 addr 300 values 0,7000"))
        << moduleLineReadAll(log);
    // Without a "modules" element there is nothing to write.
    XmlDocument empty;
    empty.createRoot(L"deviceCfg");
    // The absent list is answered with a result code, not with an exception.
    EXPECT_EQ(4100, line->deviceRequest(line.get(), 2, nullptr, &empty));

    // A line about to be deleted takes its module file with it.
    ASSERT_TRUE(moduleLineFileExists(modulePath));
    line->onRemoved();
    EXPECT_FALSE(moduleLineFileExists(modulePath));
}

// Silence is no proof that a module is gone: the load ends with no modules, yet neither the module
// file nor the recorded data may change.
TEST_F(ModuleLine, ASilentBusKeepsTheFileAndTheDataFiles) {
    writeModuleFile(entry(2, 561, "Module2"));
    // writeFile() is given the path with its Data folder, while at() starts inside that folder.
    data->writeFile("Data/2024/03/Module2 03-2024.std", "records");
    const std::string before = moduleLineReadAll(modulePath);
    slave.reset(); // nothing answers
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(line->isConfigured());
    EXPECT_EQ(0u, line->getModuleCount());
    EXPECT_EQ(before, moduleLineReadAll(modulePath));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Module2 03-2024.std")));
}

// Retiring renames a data file with a __delNN__ prefix, NN being a number still free for that
// name. It needs an answer from the station with a different model, so station 2 (556 in the file,
// 561 on the bus) is retired, while the matching station 3 and the silent station 5 keep their
// entries and files.
TEST_F(ModuleLine, OnlyAStationWithAnotherModelRetiresItsFilesMatchedLiterally) {
    startSlave();
    // Station 2 was another model, named with a wildcard; 3 matches; 5 is silent.
    writeModuleFile(entry(2, 556, "S*") + entry(3, 561, "Module3") + entry(5, 561, "Far"));
    data->writeFile("Data/2024/03/S* 03-2024.std", "a");
    data->writeFile("Data/2024/03/S* 03-2024.istd", "i");
    // Occupies number 00 for this name, so the file retired now has to become __del01__; the .tvf
    // file has a name of its own and still gets 00.
    data->writeFile("Data/2024/03/__del00__S* 03-2024.std", "older");
    data->writeFile("Data/2024/03/S*.tvf 03-2024.tvf", "t");
    // Would be caught if the * in the name S* were expanded as a pattern.
    data->writeFile("Data/2024/03/Sala 03-2024.std", "another device");
    data->writeFile("Data/2024/03/Module3 03-2024.std", "kept");
    data->writeFile("Data/2024/03/Far 03-2024.std", "silent");
    ASSERT_EQ(1, loadLine());
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/__del01__S* 03-2024.std")));
    EXPECT_FALSE(moduleLineFileExists(data->at("2024/03/S* 03-2024.std")));
    EXPECT_FALSE(moduleLineFileExists(data->at("2024/03/S* 03-2024.istd")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/__del00__S*.tvf 03-2024.tvf")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Sala 03-2024.std")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Module3 03-2024.std")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Far 03-2024.std")));
    const std::string after = moduleLineReadAll(modulePath);
    EXPECT_NE(std::string::npos, after.find("<name>Module3</name>"));
    EXPECT_NE(std::string::npos, after.find("<id>X3</id>"));
    EXPECT_NE(std::string::npos, after.find("<name>Far</name>"));
    // Station 2 is still present, so it gets a new entry under a new name in place of S*.
    EXPECT_NE(std::string::npos, after.find("<name>Module2</name>"));
    EXPECT_EQ(std::string::npos, after.find("S*"));
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", modulePath}).exitCode);
}

// The module file says 600 and the line is loaded with 900. That alone retires both modules,
// although station, model and name still match the bus.
TEST_F(ModuleLine, AChangedSavePeriodRetiresEveryConfiguredModule) {
    startSlave();
    writeModuleFile(entry(2, 561, "Module2", 600) + entry(3, 561, "Module3", 600));
    data->writeFile("Data/2024/03/Module2 03-2024.std", "a");
    // Lies in another year and month, so the search has to cover all the period folders.
    data->writeFile("Data/2023/12/Module3 12-2023.std", "b");
    ASSERT_EQ(1, loadLine(L"900"));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/__del00__Module2 03-2024.std")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2023/12/__del00__Module3 12-2023.std")));
    const std::string after = moduleLineReadAll(modulePath);
    // The old id must go: the module is set up anew, not just given the new period.
    EXPECT_EQ(std::string::npos, after.find("<id>X2</id>"));
    EXPECT_EQ(2u, line->getModuleCount());
    EXPECT_NE(std::string::npos, after.find("<savePeriod>900</savePeriod>"));
    EXPECT_EQ(std::string::npos, after.find("<savePeriod>600</savePeriod>"));
}

TEST_F(ModuleLine, TheLocalVariantDeletesRetiredFiles) {
    startSlave();
    // Bit 26 of the program code selects this variant; it is set before loadLine() because files
    // are retired during the load.
    data->setup->setProgramCode(1u << 26);
    writeModuleFile(entry(2, 556, "Sala"));
    data->writeFile("Data/2024/03/Sala 03-2024.std", "a");
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(moduleLineFileExists(data->at("2024/03/Sala 03-2024.std")));
    // Neither the old name nor a __del00__ name may remain, which tells deletion from renaming.
    EXPECT_FALSE(moduleLineFileExists(data->at("2024/03/__del00__Sala 03-2024.std")));
}

// One bad entry holds back the whole line: station 12 leaves it unconfigured although Module2 at
// station 2 is valid, and the file is not rewritten.
TEST_F(ModuleLine, AStationOutsideTheRangeIsReportedAndLeavesTheFile) {
    startSlave();
    writeModuleFile(entry(2, 561, "Module2") + entry(12, 561, "Odd"));
    const std::string before = moduleLineReadAll(modulePath);
    ASSERT_EQ(1, loadLine());
    EXPECT_FALSE(line->isConfigured());
    EXPECT_EQ(before, moduleLineReadAll(modulePath));
    // The polling thread's cycle reports it the same way.
    EXPECT_THROW(line->pollCycle(), Domain::CoreExceptionNS::CoreException);
}

// Values are clamped, not refused: 5 becomes 10 and 4000 becomes 3600, while both limits pass
// unchanged. A missing element gives 900.
TEST(ModuleLineConfig, SavePeriodIsHeldToItsRange) {
    const struct {
        const wchar_t* text;
        int seconds;
    } cases[] = {{L"5", 10}, {L"4000", 3600}, {nullptr, 900}, {L"3600", 3600}, {L"10", 10}};
    for (const auto& c : cases) {
        XmlDocument d;
        XmlNode* e = d.createRoot(L"line");
        // For the null row the element is left out altogether, which is not the same as an empty
        // one.
        if (c.text)
            e->setChildText(L"savePeriod", c.text);
        EXPECT_EQ(c.seconds, XCDriverConnectionRSLINE::savePeriodOf(e)) << (c.text ? "set" : "absent");
    }
}

// Only id and name are given. The save period is absent too, but savePeriodOf() has a default for
// it, whereas the cadence has none and the load throws.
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
