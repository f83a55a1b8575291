/*
 * Runs the drivers of a module line end to end and then without any bus. The fixture tests start a
 * slave process on a pty pair, let the line discover its modules, and judge the outcome both from
 * the values held by the variables and from the log of requests the slave received. Each of them
 * calls startBus before loadLine, because discovery needs stations that answer, and files the load
 * is to read are written before it. Tests that check what one request wrote remove the log first,
 * so that earlier traffic cannot match. The plain tests at the end build drivers, tables and the
 * factory directly and check names, codes, limits and the XML they load and save.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../compact/CompactHistoryFiles.h"
#include "../framework/ModuleLineFixture.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "RSLineModuleFixtures.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSLINE.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/io_modules/XCDriverRSLineModuleGIMAN.h"
#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"
#include "drivers/io_modules/XCDriverRSLineModuleTEZUX.h"
#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// The module drivers on a line of modules against one pymodbus RTU slave on
// a pty pair: station 2 answers the GIMAN code 561, 3 the PUNUDT code 557,
// 4 the TEZUX code 563 and 5 the code 560, which no driver knows; 6 is
// silent.

namespace {

// Adds the stations and the log helpers to the shared line fixture. The pty, log path, slave, data
// folder and line used here are inherited, so a test starts the bus and then loads the line before
// it asks for a module.
class RSLineModules : public ModuleLineFixture {
protected:
    // Starts the slave with stations 2 to 5 and whatever extra arguments a test adds. The ASSERT
    // inside ends this function only, so a slave that fails to start is recorded as a failure here
    // while the calling test still runs on.
    void startBus(const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log, "--log-stations"};
        const int codes[] = {561, 557, 563, 560};
        // The station number doubles as the index into codes, shifted by 2: station 2 takes
        // codes[0] = 561 and station 5 takes codes[3] = 560. Changing the range of stations means
        // changing the array with it.
        for (int station = 2; station <= 5; ++station) {
            args.insert(args.end(), {"--station", std::to_string(station)});
            // moduleStation splits the code into two registers, high word first, so 561 is served
            // as 0,561.
            for (const std::string& a : rsmodules::moduleStation(station, codes[station - 2]))
                args.push_back(a);
        }
        // PUNUD counters 1 and 2 (64 bits each), its coils; GIMAN and TEZUX
        // counters, factors 2.0 and 0.5 and filters 50 and 70.
        args.insert(args.end(), {"--registers", "3:23000=0,1,0,2,0,0,0,7", "--bits", "3:2000=0,1,0,0",
                                 "--registers", "2:100=0,11,0,12", "--registers", "2:300=0,2000,0,500",
                                 "--registers", "2:400=50,70", "--registers", "4:100=0,21,0,22"});
        // Extra arguments go last, after the standard stations, so a test can add stations 6 and
        // up without disturbing the ones set here.
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Generous answer waits: a loaded machine must not make the line retry.
    int loadLine() { return ModuleLineFixture::loadLine(L"900", 500); }
    // Searches the line's current modules by station number and gives nullptr when none has it. A
    // test can therefore use it to check that a station got no driver, but has to load the line
    // first before it follows the pointer.
    XCDriverRSLineModule* module(int station) {
        for (XCDriverRSLineModule* m : line->copyModuleList())
            if (m->getStationNumber() == station)
                return m;
        return nullptr;
    }
    // Reads the log file afresh on each call, so it includes the requests made since the last
    // check. After a test removes the file, only later requests can be found.
    std::string requests() { return moduleLineReadAll(log); }
    // Plain substring search with no regard to order or count. A text without the "st" part
    // matches any station, and a text that ends in a number also matches a longer number, so
    // negative checks should be as short as the case allows and positive ones as full as possible.
    bool logged(const std::string& text) { return requests().find(text) != std::string::npos; }
    // Runs the line's poll cycle that many times.
    void pollCycles(int cycles) {
        for (int i = 0; i < cycles; ++i)
            line->pollCycle();
    }

    // Set only by the history test. Should an ASSERT leave that test early, the server is still
    // released with the fixture.
    std::unique_ptr<XCSystemEventsServer> events;
};

// Follows one line from discovery through polling to a forced output and the device state. The
// order matters: values are checked after the poll cycles have filled them, and the output is
// forced once its polled value is known to be 1.
TEST_F(RSLineModules, EachKnownCodeGetsItsDriverAndThePollReadsTheModules) {
    startBus();
    ASSERT_EQ(1, loadLine());
    // Four stations answer with a code but only three become modules, since 560 has no driver.
    ASSERT_EQ(3u, line->getModuleCount());
    const struct {
        int station;
        const wchar_t* type;
        int32_t code;
        const wchar_t* name;
    } expected[] = {{2, L"RSLINEGIMAN", 561, L"Module2"},
                    {3, L"RSLINEPUNUD", 557, L"Module3"},
                    {4, L"RSLINETEZUX", 563, L"Module4"}};
    // The ASSERT on the pointer comes first because the checks after it follow the pointer; a
    // missing module stops the test with its station number in the message.
    for (const auto& e : expected) {
        XCDriverRSLineModule* m = module(e.station);
        ASSERT_NE(nullptr, m) << e.station;
        EXPECT_EQ(std::wstring(e.type), m->getType());
        EXPECT_EQ(e.code, m->getModuleCode());
        EXPECT_EQ(std::wstring(e.name), std::wstring(m->getName().data()));
    }
    // Discovery asked station 6 and stopped there.
    EXPECT_EQ(nullptr, module(5));

    pollCycles(3);
    for (XCDriverRSLineModule* m : line->copyModuleList())
        EXPECT_EQ(1, m->getStatus()) << m->getStationNumber();
    // GIMAN and TEZUX poll their descriptions' refreshed blocks only; the
    // set-up registers are read once, one variable at a time.
    EXPECT_TRUE(logged("st 2 fc 4 addr 100 count 4"));
    EXPECT_TRUE(logged("st 2 fc 2 addr 0 count 2"));
    EXPECT_TRUE(logged("st 4 fc 1 addr 0 count 2"));
    EXPECT_FALSE(logged("st 2 fc 3 addr 300 count 4"));
    EXPECT_FALSE(logged("st 2 fc 3 addr 500 count 2"));
    EXPECT_TRUE(logged("st 2 fc 3 addr 302 count 2"));
    // The registers 0,11 at 100 form one 32-bit number, 0 * 65536 + 11 = 11. The lookup is made
    // once without and once with the line's name in front, and both forms have to resolve.
    EXPECT_EQ(11.0, value(L"Module2.C1"));
    EXPECT_EQ(22.0, value(L"Line.Module4.C2"));
    // The GIMAN set-up read back into the variables: factor 2000 / 1000,
    // filters as read; the input modes keep their described default.
    EXPECT_EQ(2.0, value(L"Module2.CF1"));
    // The raw 500 at register 302 is divided by the described factor of 1000, giving 0.5. The raw
    // number must not show up in the variable.
    EXPECT_EQ(0.5, value(L"Module2.CF2"));
    EXPECT_EQ(70.0, value(L"Module2.DIF2"));
    EXPECT_EQ(1.0, value(L"Module2.DI1MODE"));
    // PUNUD counters are 64-bit, most significant word first.
    EXPECT_EQ(4294967298.0, value(L"Module3.C1"));
    // Each counter takes four registers: 0,1,0,2 gives 1 * 65536 * 65536 + 2 = 4294967298 for the
    // first, and the next four, 0,0,0,7, give 7.
    EXPECT_EQ(7.0, value(L"Module3.C2"));
    // The slave serves the coils from 2000 as 0,1,0,0, so the second output is coil 2001 and
    // starts on. Forcing it to 0 below is thus a real change.
    EXPECT_EQ(1.0, value(L"Module3.DO2"));

    // A forced output of the PUNUD reaches its coil.
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(line->getVariableHandle(L"Line.Module3.DO2", handle));
    ASSERT_TRUE(line->forceVariableDouble(handle, 0));
    // The log is checked after one more poll cycle, which gives the line the chance to send the
    // forced value.
    pollCycles(1);
    EXPECT_TRUE(logged("st 3 set 5 addr 2001 values 0")) << requests();

    // The device state names every variable "line.module.variable".
    XmlDocument state;
    ASSERT_TRUE(line->writeDeviceStateXml(state));
    std::vector<std::wstring> ids;
    for (auto it = state.getRoot()->childrenBegin(); it != state.getRoot()->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"variable")) {
            XCWString id;
            (*it)->getChildText(id, L"id", L"");
            ids.push_back(std::wstring(id.data()));
        }
    for (const wchar_t* id : {L"Line.Module2.C1", L"Line.Module3.C1", L"Line.Module4.DO1"})
        EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), std::wstring(id))) << XCString(id).data();
    // A find result of 0 means the text starts the id, so an id that merely contains the line's
    // name further on fails too.
    for (const std::wstring& id : ids)
        EXPECT_EQ(0u, id.find(L"Line.Module")) << XCString(id.c_str()).data();
}

// Covers both directions of the set-up exchange: request 1 fills a report from the modules,
// request 2 writes a document of the same shape back. The line is opened by hand because no poll
// cycle runs here.
TEST_F(RSLineModules, SetUpReportAndWrite) {
    startBus();
    ASSERT_EQ(1, loadLine());
    ASSERT_EQ(1, line->open());
    XmlDocument report;
    report.createRoot(L"deviceCfg");
    ASSERT_EQ(0, line->deviceRequest(line.get(), 1, nullptr, &report));
    report.setPath(L"/report.xml");
    ASSERT_TRUE(report.save());
    // The report's path is given from the root of the test's data folder, so the saved file is
    // found under data->root. The parser's exit code of 0 shows that the file is well-formed XML.
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", data->root + "/report.xml"}).exitCode);
    const XmlNode* modules = report.findNode(L"modules");
    ASSERT_NE(nullptr, modules);
    EXPECT_EQ(3, modules->childCount());
    // The path form "module?stNum=2?" picks the child whose own stNum is 2, so the checks do not
    // depend on the order of the modules in the report.
    const XmlNode* giman = modules->findNode(L"module?stNum=2?");
    ASSERT_NE(nullptr, giman);
    XCWString text;
    giman->getChildText(text, L"serial", L"");
    EXPECT_EQ(std::wstring(L"SN-0123456789A"), text.data());
    giman->getChildText(text, L"firmware", L"");
    EXPECT_EQ(std::wstring(L"1.2.3"), text.data());
    // Twenty counters, the factor read where the description has one.
    EXPECT_EQ(20, giman->findNode(L"countersFactor")->childCount());
    EXPECT_EQ(2.0, giman->getChildDouble(L"countersFactor/counter?num=1?/factor", -1));
    // Counter 3 is listed without a factor, because the description covers just two counters. The
    // next check makes sure the entry itself is there, so that a missing entry cannot pass for a
    // missing factor.
    EXPECT_EQ(nullptr, giman->findNode(L"countersFactor/counter?num=3?/factor"));
    EXPECT_NE(nullptr, giman->findNode(L"countersFactor/counter?num=3?"));
    // Registers 102 and 103 hold 0,12, the current count of counter 2.
    EXPECT_EQ(12.0, giman->getChildDouble(L"countersValue/counter?num=2?/value", -1));
    EXPECT_EQ(50, giman->getChildInt(L"digitalInputsFilter/diFilter?num=1?/minTime", -1));
    const XmlNode* punud = modules->findNode(L"module?stNum=3?");
    ASSERT_NE(nullptr, punud);
    EXPECT_EQ(4, punud->findNode(L"digitalOutputs")->childCount());
    EXPECT_EQ(4, punud->findNode(L"digitalInputs")->childCount());

    // Factors and a filter written to the GIMAN: minTime 47 as 40; entries
    // not marked changed, or of a channel the module lacks, stay out.
    XmlDocument write;
    // A write uses the report's layout, deviceCfg/modules/module, and the entry names its station
    // and model.
    XmlNode* entry = write.createRoot(L"deviceCfg")->addChild(L"modules")->addChild(L"module");
    entry->setChildInt(L"stNum", 2);
    entry->setChildInt(L"model", 561);
    XmlNode* factors = entry->addChild(L"countersFactor");
    const struct {
        int num;
        const wchar_t* changed;
        const wchar_t* factor;
    } factorEntries[] = {{1, L"T", L"2.5"}, {2, nullptr, L"9"}, {30, L"T", L"4"}};
    // The three rows are one accepted case and two that must be skipped: counter 2 lacks the
    // changed attribute, and number 30 is past the twenty counters. Writing 9 or 4 to a register
    // would mean that a filter was lost.
    for (const auto& f : factorEntries) {
        XmlNode* c = factors->addChild(L"counter");
        if (f.changed)
            c->setAttribute(L"changed", f.changed);
        c->setChildInt(L"num", f.num);
        c->setChildText(L"factor", f.factor);
    }
    XmlNode* filter = entry->addChild(L"digitalInputsFilter")->addChild(L"diFilter");
    filter->setAttribute(L"changed", L"");
    filter->setChildInt(L"num", 2);
    filter->setChildInt(L"minTime", 47);
    // The load has already sent requests to this station. Removing the log here makes the checks
    // below speak of this one write.
    std::remove(log.c_str());
    ASSERT_EQ(0, module(2)->deviceRequest(line.get(), 2, nullptr, &write));
    // The factor goes out multiplied by 1000 as two words, high word first: 2.5 * 1000 = 2500
    // becomes 0,2500.
    EXPECT_TRUE(logged("st 2 set 16 addr 300 values 0,2500")) << requests();
    EXPECT_TRUE(logged("st 2 set 6 addr 401 values 40")) << requests();
    // Register 302 belongs to the factor of counter 2, the row not marked as changed.
    EXPECT_FALSE(logged("addr 302 values")) << requests();
    // No poll runs between the write and this check, so the write itself has to bring the variable
    // up to date, with the value sent and not the 47 asked for.
    EXPECT_EQ(40.0, value(L"Module2.DIF2"));
    // Without the filter group the entry is refused before any write.
    entry->removeChildren(L"digitalInputsFilter");
    std::remove(log.c_str());
    // The factor entries are still in the document and would be valid by themselves. The refusal
    // therefore has to come before the first register is touched, or the module would be left half
    // configured.
    EXPECT_EQ(4096, module(2)->deviceRequest(line.get(), 2, nullptr, &write));
    // With spaces on both sides the text matches any write to any station, so a single stray write
    // fails the check.
    EXPECT_FALSE(logged(" set "));

    // PUNUDT outputs: mode 0 fixes factor 1 and periods 10; a factor of 0
    // becomes 1; an output number beyond the four writes nothing.
    XmlDocument pulses;
    XmlNode* p = pulses.createRoot(L"deviceCfg")->addChild(L"modules")->addChild(L"module");
    p->setChildInt(L"stNum", 3);
    p->setChildInt(L"model", 557);
    XmlNode* outputs = p->addChild(L"digitalOutputs");
    const struct {
        int num;
        int mode;
        int factor;
    } outputEntries[] = {{2, 0, 5}, {3, 1, 0}, {7, 1, 9}};
    // Every row carries periods 3 and 4 and is marked as changed, so differences in what is
    // written come from the mode, the factor and the output number alone.
    for (const auto& o : outputEntries) {
        XmlNode* d = outputs->addChild(L"do");
        d->setAttribute(L"changed", L"T");
        d->setChildInt(L"num", o.num);
        d->setChildInt(L"mode", o.mode);
        d->setChildInt(L"cntFactor", o.factor);
        d->setChildInt(L"highPeriod", 3);
        // The element name is matched as spelt here: the 4 in the values 3,4 expected below comes
        // from it.
        d->setChildInt(L"lowhPeriod", 4);
    }
    std::remove(log.c_str());
    ASSERT_EQ(0, module(3)->deviceRequest(line.get(), 2, nullptr, &pulses));
    // Each output has its own group of registers, 20 apart. Output 2 starts at 20022, where the
    // factor 5 has been replaced by 1 because its mode is 0.
    EXPECT_TRUE(logged("st 3 set 16 addr 20022 values 0,1")) << requests();
    // Mode 0 overrides the periods 3 and 4 of the document with 10 and 10, while output 3 below,
    // in mode 1, keeps them.
    EXPECT_TRUE(logged("st 3 set 16 addr 20026 values 10,10")) << requests();
    EXPECT_TRUE(logged("st 3 set 16 addr 20042 values 0,1")) << requests();
    EXPECT_TRUE(logged("st 3 set 16 addr 20046 values 3,4")) << requests();
    // Output 7 would land at 20002 + 6 * 20 = 20122, so this address shows whether the number was
    // checked before it was turned into an address.
    EXPECT_FALSE(logged("addr 20122")) << requests();
}

// Factors from the module file are held as pending at load and reach the module during polling.
// The test follows that state from pending to written and makes sure a later cycle does not send
// them again.
TEST_F(RSLineModules, TezuxWritesItsConfiguredFactorsOnce) {
    startBus();
    // The file has to exist before loadLine reads it. Its counter 9 has no channel in the TEZUX
    // description and must not upset the load.
    data->writeFile("cfg/lineGOJOSModules.xcfg",
                    "<busLineConfig><modules>"
                    "<module><id>X2</id><name>Module2</name><stNum>2</stNum><savePeriod>900</savePeriod>"
                    "<model>561</model></module>"
                    "<module><id>X3</id><name>Module3</name><stNum>3</stNum><savePeriod>900</savePeriod>"
                    "<model>557</model></module>"
                    "<module><id>X4</id><name>Module4</name><stNum>4</stNum><savePeriod>900</savePeriod>"
                    "<model>563</model><userCounters><counter><num>2</num><description>Water</description>"
                    "<unit>m3</unit><factor>2.5</factor></counter><counter><num>9</num><factor>7</factor>"
                    "</counter></userCounters></module></modules></busLineConfig>");
    ASSERT_EQ(1, loadLine());
    auto* tezux = dynamic_cast<XCDriverRSLineModuleTEZUX*>(module(4));
    ASSERT_NE(nullptr, tezux);
    EXPECT_TRUE(tezux->areCounterFactorsPending());
    EXPECT_EQ(2.5, tezux->getCounterFactor(2));
    // Counter 1 has no entry in the file and keeps the default 1.0, which is nevertheless written
    // below as 1000 together with the configured one.
    EXPECT_EQ(1.0, tezux->getCounterFactor(1));
    // The list counts from 0 while counters count from 1, so index 1 is counter 2. The pair holds
    // the description first and the unit second.
    EXPECT_EQ(std::wstring(L"Water"), tezux->getUserCounters()[1].first.data());
    pollCycles(2);
    EXPECT_TRUE(logged("st 4 set 16 addr 302 values 0,2500")) << requests();
    EXPECT_TRUE(logged("st 4 set 16 addr 300 values 0,1000")) << requests();
    EXPECT_FALSE(tezux->areCounterFactorsPending());
    pollCycles(1);
    // Counts the matches in the whole log, which is not removed in this test, so the writes of all
    // three cycles add up. Searching on from at + 1 avoids finding the same match again.
    EXPECT_EQ(1u, [&] {
        const std::string all = requests();
        size_t n = 0;
        for (size_t at = all.find("st 4 set 16 addr 302"); at != std::string::npos;
             at = all.find("st 4 set 16 addr 302", at + 1))
            ++n;
        return n;
    }());
    // The saved module file keeps the user names, not the factors.
    XmlDocument file;
    ASSERT_EQ(1, line->saveConfig(file.createRoot(L"busLineConfig")));
    const std::string saved = moduleLineReadAll(modulePath);
    EXPECT_NE(std::string::npos, saved.find("<description>Water</description>")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("<factor>")) << saved;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", modulePath}).exitCode);
}

// Renaming the line puts its new name and an underscore in front of the module names, and the
// history files in the month folders have to follow, or the stored data would no longer be found
// under the module's name.
TEST_F(RSLineModules, ARenamedLineRenamesItsModulesAndTheirFilesLiterally) {
    startBus();
    ASSERT_EQ(1, loadLine());
    data->writeFile("Data/2024/03/Module2 03-2024.std", "records");
    data->writeFile("Data/2024/03/Module2 03-2024.istd", "index");
    data->writeFile("Data/2024/04/Module2 04-2024.std", "april");
    data->writeFile("Data/2024/04/Box_Module2 04-2024.std", "already there");
    // This name begins with the same letters as Module2 but belongs to another device. A rename
    // that compared only the start of the file name would take it along.
    data->writeFile("Data/2024/03/Module22 03-2024.std", "another device");
    data->writeFile("Data/2024/03/Module3 03-2024.std", "punud");
    XmlDocument renamed;
    renamed.createRoot(L"device")->setChildText(L"name", L"Box");
    line->onRenamed(renamed.getRoot());
    EXPECT_EQ(std::wstring(L"Box_Module2"), module(2)->getName().data());
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Box_Module2 03-2024.std")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Box_Module2 03-2024.istd")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Box_Module3 03-2024.std")));
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Module22 03-2024.std")));
    // A file whose new name is taken stays; the one there is not replaced.
    EXPECT_TRUE(moduleLineFileExists(data->at("2024/04/Module2 04-2024.std")));
    EXPECT_EQ("already there", moduleLineReadAll(data->at("2024/04/Box_Module2 04-2024.std")));
    // The module file on disk has to carry the new name as well, so that the next load agrees with
    // the renamed history files.
    EXPECT_NE(std::string::npos, moduleLineReadAll(modulePath).find("<name>Box_Module2</name>"));

    // A name that would leave the month folder renames no file.
    const struct { const wchar_t* name; } refused[] = {{L"../x"}, {L"a/b"}, {L".."}};
    // The same document is reused with a new name each time. The file must still carry the name
    // from the accepted rename after each attempt, which shows that a refused name moves nothing.
    for (const auto& r : refused) {
        renamed.getRoot()->setChildText(L"name", r.name);
        line->onRenamed(renamed.getRoot());
        EXPECT_TRUE(moduleLineFileExists(data->at("2024/03/Box_Module2 03-2024.std")))
            << XCString(r.name).data();
    }
}

// Writes two compact month files by hand and reads them back as increases through the analysers'
// row loading. The range runs from mid December to January, so both files have to be opened for
// the expected values to appear.
TEST_F(RSLineModules, CounterHistoryAcrossTheYearEndReadsBothMonths) {
    events.reset(new XCSystemEventsServer());
    initLogSystem(L"NONE", L"", nullptr);
    startBus();
    ASSERT_EQ(1, loadLine());
    line->registerName();
    XCDriverRSLineModule* giman = module(2);
    ASSERT_NE(nullptr, giman);
    const XCVSStoreInfo* store = giman->findVariable(L"C1")->getStoreInfo();
    ASSERT_NE(nullptr, store);
    // The file's column is identified by the store type and store code combined, taken from the
    // variable itself so that the written files match what the reader looks for.
    const unsigned code = static_cast<unsigned>(store->getStoreType() | store->getStoreCode());
    writeCompactMonth(*giman, "DrvRSGIMAN", "[20790,900]", 2024, 12, {code},
                      {{static_cast<double>(compactPackedDate(2024, 12, 31, 23, 30)), 100},
                       {static_cast<double>(compactPackedDate(2024, 12, 31, 23, 45)), 130}});
    // The counter wraps at its described maximum 999999999.
    writeCompactMonth(*giman, "DrvRSGIMAN", "[20790,900]", 2025, 1, {code},
                      {{static_cast<double>(compactPackedDate(2025, 1, 1, 0, 0)), 999999990},
                       {static_cast<double>(compactPackedDate(2025, 1, 1, 0, 15)), 5}});
    // Both spellings of the column, with and without the line's name, must lead to the same files.
    for (const wchar_t* column : {L"Line.Module2.C1", L"Module2.C1"}) {
        const AnalyserLoadedRows loaded({column}, XCDateTime(2024, 12, 15, 0, 0, 0, 0, 0),
                                        XCDateTime(2025, 1, 10, 0, 0, 0, 0, 0));
        ASSERT_TRUE(loaded.loaded) << XCString(column).data();
        std::vector<double> increases;
        // Rows without a number in the column are passed over, since not every row of the range
        // needs to have one.
        for (const AnalyserLoadedRows::Row& row : loaded.rows) {
            double v = 0;
            if (row.number(0, v))
                increases.push_back(v);
        }
        // The two December readings give 130 - 100 = 30.
        EXPECT_NE(increases.end(), std::find(increases.begin(), increases.end(), 30.0))
            << XCString(column).data();
        // The January readings wrap: 9 steps from 999999990 to 999999999, one more to 0 and 5
        // after it make 15. The step between the two files, from 130 to 999999990, is not checked.
        EXPECT_NE(increases.end(), std::find(increases.begin(), increases.end(), 15.0))
            << XCString(column).data();
    }
    events.reset();
}

TEST_F(RSLineModules, VariantsAndAModuleOfAnotherCode) {
    // Station 6 a PUNUDR, 7 a PUNUDA; 8 silent.
    std::vector<std::string> extra = {"--station", "6", "--station", "7"};
    // Adds the identification registers for codes 558 and 556. Discovery has to pass the unknown
    // code at station 5 to reach these two.
    for (const auto& station : {std::make_pair(6, 558), std::make_pair(7, 556)})
        for (const std::string& a : rsmodules::moduleStation(station.first, station.second))
            extra.push_back(a);
    startBus(extra);
    ASSERT_EQ(1, loadLine());
    ASSERT_EQ(5u, line->getModuleCount());
    pollCycles(2);
    // The PUNUDR's identification fixes its outputs' pulse periods.
    for (const char* periods : {"st 6 set 16 addr 20006 values 10,10", "st 6 set 16 addr 20026 values 10,10",
                                "st 6 set 16 addr 20046 values 10,10", "st 6 set 16 addr 20066 values 10,10"})
        EXPECT_TRUE(logged(periods)) << periods << "\n" << requests();
    // Station 3 has the same driver class but code 557, so the fixed periods must depend on the
    // code and not on the class.
    EXPECT_FALSE(logged("st 3 set 16 addr 20006")) << requests();
    // The PUNUDA reads its analog steps only.
    EXPECT_TRUE(logged("st 7 fc 4 addr 5040 count 8"));
    EXPECT_TRUE(logged("st 7 fc 3 addr 15000 count 4"));
    EXPECT_TRUE(logged("st 7 fc 3 addr 15020 count 4"));
    // The trailing space after the function number ends it, so the text cannot match a longer
    // number. These texts name the inputs, coils and counters that the other variants read.
    for (const char* skipped : {"st 7 fc 2 ", "st 7 fc 1 ", "st 7 fc 3 addr 23000", "st 7 fc 3 addr 20400"})
        EXPECT_FALSE(logged(skipped)) << skipped;
    EXPECT_EQ(1, module(7)->getStatus());

    // A GIMAN driver at the TEZUX's station: 4104, status 66, and a set-up
    // request answers 4104 before reading anything.
    XCDriverRSLineModuleGIMAN wrong(4, 561, loadDriverConfigFromJson(XCWString(L"RSLINEGIMAN"), false));
    wrong.setName(L"Wrong");
    wrong.start();
    ASSERT_EQ(1, line->open());
    // The driver was made for 561, but station 4 answers 563. The mismatch is reported as a code
    // here, and identify turns it into false and the status checked below.
    EXPECT_EQ(4104, wrong.verifyIdentity(line.get()));
    EXPECT_FALSE(wrong.identify(line.get(), false));
    EXPECT_EQ(66, wrong.getStatus());
    XmlDocument report;
    report.createRoot(L"deviceCfg");
    EXPECT_EQ(4104, wrong.deviceRequest(line.get(), 1, nullptr, &report));
    // The refused request leaves the report without a modules group, so a reader cannot take it
    // for an empty answer from the right module.
    EXPECT_EQ(nullptr, report.findNode(L"modules"));
}

} // namespace

// ------------------------------------------------- without a line or slave

TEST(RSLineModuleDrivers, ModelNamesAndTheRegistry) {
    const struct {
        int32_t code;
        const wchar_t* name;
    } names[] = {{554, L"JANON"}, {556, L"PUNUDA"}, {557, L"PUNUDT"}, {558, L"PUNUDR"}, {559, L"PUNUDRV"},
                 {561, L"GIMAN"}, {563, L"TEZUX"},  {560, L""},       {562, L""},       {0, L""}};
    // Codes without a name give an empty text and not an error, including 560 and 562, which lie
    // between known ones.
    for (const auto& n : names)
        EXPECT_EQ(std::wstring(n.name), XCDriverRSLineModule::modelNameOfCode(n.code).data()) << n.code;
    XCDriverRSLineModuleFactory& factory = XCDriverRSLineModuleFactory::getInstance();
    EXPECT_EQ(nullptr, factory.create(2, 560));
    // The four codes share one driver class, so the module has to keep the code it was created
    // with in order to tell the variants apart.
    for (int32_t code = 556; code <= 559; ++code) {
        std::unique_ptr<XCDriverRSLineModule> m(factory.create(3, code));
        ASSERT_NE(nullptr, dynamic_cast<XCDriverRSLineModulePUNUD*>(m.get())) << code;
        EXPECT_EQ(code, m->getModuleCode());
        EXPECT_EQ(3, m->getStationNumber());
    }
    // A code can be registered once. Reaching FAIL means the second registration was accepted.
    try {
        factory.subscribe(561, &createRSLineModulePUNUD);
        FAIL() << "a second registration of 561 was taken";
    } catch (const StdRuntimeException& e) {
        // The message is compared whole, including the ending ":54", so a change to that part of
        // the text fails this test.
        EXPECT_STREQ("Module 561 already subscribed. XCDriverRSLineModuleFactory:54", e.what());
    }
}

// Checks that the constructor itself refuses a description it cannot count with. A good record is
// built first, which shows that the later failure comes from the changed maximum alone.
TEST(RSLineModuleDrivers, ACounterWithoutMaximumRefusesTheModule) {
    DataFolder data;
    data.writeFile("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription());
    const DriverConfigRecord good = loadDriverConfigFromJson(XCWString(L"RSLINEGIMAN"), false);
    XCDriverRSLineModuleGIMAN made(2, 561, good);
    EXPECT_EQ(999999999.0, made.getCounterMaximum());
    // The user lists have a fixed size for the model: twenty counters, although the description
    // holds two.
    EXPECT_EQ(20u, made.getUserCounters().size());
    EXPECT_EQ(0u, made.getUserDigitalOutputs().size());
    DriverConfigRecord bad = good;
    // Works on a copy and changes C1 only. C2 keeps 999999999, so one counter without a usable
    // maximum is enough for the refusal.
    for (DriverConfigModbusBlock& block : bad.modbusBlocks)
        for (DriverConfigVariable& v : block.variables)
            if (v.name == XCString("C1"))
                v.maximum = 0;
    try {
        XCDriverRSLineModuleGIMAN refused(2, 561, bad);
        FAIL() << "made without a counter maximum";
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        EXPECT_EQ(0, e.getCode());
    }
    // A record with no blocks has no counter to take a maximum from, and the TEZUX refuses it in
    // the same way.
    DriverConfigRecord empty;
    EXPECT_THROW(XCDriverRSLineModuleTEZUX(4, 563, empty), Domain::CoreExceptionNS::CoreException);
}

TEST(RSLineModuleDrivers, PunudTableCodesAndRanges) {
    XCDriverRSLineModulePUNUD punud(2, 557);
    size_t count = 0;
    for (auto it = punud.variablesByCodeBegin(); it != punud.variablesByCodeEnd(); ++it)
        ++count;
    EXPECT_EQ(4u + 48u, count);
    // In the first three rows the top bit is set, the channel number starts at bit 9 and the low
    // bits hold the variable's number. DOP4 is 0x80000000 + 4 * 512 + 99 = 0x80000863. EDO3
    // follows another scheme and has the plain code 2.
    const struct {
        const wchar_t* name;
        uint32_t code;
    } codes[] = {{L"AII1", 0x80000000u | (1u << 29) | (1u << 9) | 44u},
                 {L"C1B", 0x80000000u | (1u << 16) | (1u << 9) | 43u},
                 {L"DOP4", 0x80000000u | (4u << 9) | 99u},
                 {L"EDO3", 2u}};
    for (const auto& c : codes) {
        const XCVSVariable* v = punud.findVariable(c.name);
        ASSERT_NE(nullptr, v) << XCString(c.name).data();
        EXPECT_EQ(c.code, v->getCode()) << XCString(c.name).data();
    }
    XCDriverVarsRSLineModulePUNUD table;
    // The table is filled by this call, so it has to come before the lookups.
    table.createVariables();
    VariableInfo mode;
    ASSERT_TRUE(table.getVariableInfoWithRange(XCDriverRSLineModule::moduleVariableCode(82, 2), mode));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), mode.enumValues);
    // Values and texts run in parallel: index 0 pairs value 0 with text 35600, index 1 pairs value
    // 1 with text 34541.
    EXPECT_NE(std::string::npos, std::string(mode.enumTexts[0].data()).find("35600"));
    EXPECT_NE(std::string::npos, std::string(mode.enumTexts[1].data()).find("34541"));
    EXPECT_EQ(0.0, mode.minimum);
    EXPECT_EQ(std::numeric_limits<double>::max(), mode.maximum);
    VariableInfo counter;
    ASSERT_TRUE(table.getVariableInfoWithRange(XCDriverRSLineModule::moduleVariableCode(43, 1), counter));
    EXPECT_EQ(1e12, counter.maximum);
}

// Takes user names from XML into the driver, from there into the descriptions of the variables,
// and back out to XML. No line is involved, since loading and saving need just the module.
TEST(RSLineModuleDrivers, UserNamesLoadDescribeAndSave) {
    XCDriverRSLineModulePUNUD punud(3, 557);
    XmlDocument config;
    XmlNode* entry = config.createRoot(L"module");
    entry->setChildText(L"id", L"X3");
    entry->setChildText(L"name", L"Module3");
    entry->setChildInt(L"stNum", 3);
    XmlNode* counters = entry->addChild(L"userCounters");
    XmlNode* gas = counters->addChild(L"counter");
    gas->setChildInt(L"num", 2);
    gas->setChildText(L"description", L"Gas <main>");
    gas->setChildText(L"unit", L"m3");
    XmlNode* outputs = entry->addChild(L"userDigitalOutputs");
    const struct {
        int num;
        const wchar_t* description;
        int mode;
    } outputEntries[] = {{2, L"Pump", 0}, {9, L"Nothing", 0}};
    // Output 9 lies beyond the four outputs of the module. Loading must drop it and still succeed.
    for (const auto& o : outputEntries) {
        XmlNode* d = outputs->addChild(L"digitalOutput");
        d->setChildInt(L"num", o.num);
        d->setChildText(L"description", o.description);
        d->setChildInt(L"pulse_MODE", o.mode);
        d->setChildInt(L"pulse_CNT_FACTOR", 3);
    }
    ASSERT_EQ(1, punud.loadConfig(entry));
    EXPECT_EQ(std::wstring(L"Gas <main>"), punud.getUserCounters()[1].first.data());
    EXPECT_EQ(std::wstring(L"m3"), punud.getUserCounters()[1].second.data());
    // This getter counts outputs from 1, unlike the lists above. The loaded factor 3 is kept
    // although the mode is 0; the replacement by 1 happens when a set-up is written to the module.
    EXPECT_EQ(3, punud.getPulseCounterFactor(2));
    // A named channel is described literally (escaped), an unnamed one by
    // its numbered text; a digital output also names its pulse output.
    const std::string named = punud.findVariable(L"C2")->getUseInfo()->getText().data();
    const std::string unnamed = punud.findVariable(L"C1")->getUseInfo()->getText().data();
    EXPECT_NE(std::string::npos, named.find("Gas &lt;main&gt;")) << named;
    EXPECT_NE(std::string::npos, unnamed.find("32065")) << unnamed;
    const std::string pulse = punud.findVariable(L"DOP2")->getUseInfo()->getText().data();
    EXPECT_NE(std::string::npos, pulse.find("34205")) << pulse;
    EXPECT_NE(std::string::npos, pulse.find("Pump")) << pulse;
    // Starting from -1 makes sure that the 0 checked below was really delivered by the variable.
    double mode = -1;
    punud.findVariable(L"DO2MODE")->getValueDouble(mode);
    EXPECT_EQ(0.0, mode);

    // Saving: one group per kind replaces any there were; an empty list
    // (this variant's analog inputs) leaves its group alone.
    XmlDocument saved;
    XmlNode* element = saved.createRoot(L"module");
    // Two groups of the same kind are put there on purpose: saving has to end with one, so
    // replacing just the first would not do.
    element->addChild(L"userCounters");
    element->addChild(L"userCounters");
    element->addChild(L"userAnalogInputs")->setChildText(L"keep", L"me");
    ASSERT_EQ(1, punud.saveConfig(element));
    int groups = 0;
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"userCounters"))
            ++groups;
    EXPECT_EQ(1, groups);
    // All four counters are saved, not just the named one.
    EXPECT_EQ(4, element->findNode(L"userCounters")->childCount());
    EXPECT_NE(nullptr, element->findNode(L"userAnalogInputs/keep"));
    EXPECT_EQ(3, element->getChildInt(L"userDigitalOutputs/digitalOutput?num=2?/pulse_CNT_FACTOR", -1));
    // The loaded entry had no model, so the number written here comes from the module's own code.
    EXPECT_EQ(557, element->getChildInt(L"model", -1));

    // A new module on a line without a prefix is "Module<station>".
    XCDriverRSLineModulePUNUD fresh(3, 558);
    ASSERT_EQ(1, fresh.writeModuleXml(XCWString(L""), XCTimeSpan(0, 0, 0, 900, 0, 0)));
    EXPECT_EQ(std::wstring(L"Module3"), fresh.getName().data());
}
