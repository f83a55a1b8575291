#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../panel_analysers/AnalyserLoadedRows.h"
#include "CompactSlaveTest.h"
#include "JanonSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/compact/XCDriverVarsDeviceJANON.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/WidePath.h"
#include "model/config/DriverConfigRecord.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/config/loadDriverConfigFromJson.h"

// The JANON analyser, its register map a description of three blocks,
// polled against a pymodbus slave on a pty pair; the slave's request log
// shows what went on the wire, the independent STD reader what was stored.

namespace {

XCValue janonNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

std::string janonNarrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

uint32_t janonTestCode(int family, int kind, int phase, int generated, int tariff, int index) {
    return packStructuredCode(kind, phase, tariff, 0, generated, 0, index, family);
}

// Identification of a stand-alone device, then the three blocks.
const std::vector<std::string> kJanonIdentify = {"fc 3 addr 61450 count 2", "fc 3 addr 10061 count 1",
                                                 "fc 3 addr 10018 count 1", "fc 4 addr 13804 count 2",
                                                 "fc 4 addr 13802 count 2", "fc 4 addr 49800 count 3"};
const std::vector<std::string> kJanonBlocks = {"fc 4 addr 0 count 6", "fc 3 addr 100 count 8",
                                               "fc 2 addr 200 count 1"};

class JanonAgainstSlave : public CompactAgainstSlave<XCDriverDeviceJANON> {
protected:
    JanonAgainstSlave() : CompactAgainstSlave<XCDriverDeviceJANON>("JANON") {}
    void SetUp() override {
        CompactAgainstSlave<XCDriverDeviceJANON>::SetUp();
        data->writeFile("usr/share/telvaro/driverJson/JANON.json", janonDescriptionText());
        // A description read by an earlier case of this process is kept;
        // this one is read anew.
        forgetDriverDescriptions();
    }
    bool enabled(XCDriverDeviceJANON& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        EXPECT_TRUE(v) << "no variable";
        return v && v->getEnabled();
    }
    bool forceable(XCDriverDeviceJANON& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        return v && v->isForceable();
    }
};

// One poll step per block: 1, 1, then 2 with the cycle complete; the
// described values land in the table's variables of the same codes.
TEST_F(JanonAgainstSlave, WalksTheDescriptionsBlocksOneStepEach) {
    startSlave(JanonFixture());
    auto d = makeDriver();
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(1, d->getStatus());
    std::vector<std::string> expected = kJanonIdentify;
    expected.insert(expected.end(), kJanonBlocks.begin(), kJanonBlocks.end());
    EXPECT_EQ(expected, reads());
    EXPECT_NEAR(230.1, value(*d, L"VI1"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"AI1"), 1e-9);
    EXPECT_NEAR(231.2, value(*d, L"VI2"), 1e-9);
    EXPECT_EQ(1.0, value(*d, L"DI5"));
    EXPECT_TRUE(d->hasNewData());

    // The next cycle starts again at the first block.
    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ(kJanonBlocks, reads());
}

// A block the device does not answer is read again, not the first one,
// until the error limit puts the driver in the time-out status.
TEST_F(JanonAgainstSlave, AFailedBlockIsReadAgain) {
    startSlave(JanonFixture(), {"--absent", "3:100=8"});
    auto d = makeDriver();
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2, d->getErrorCount());
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(34, d->getStatus());
    std::vector<std::string> expected = kJanonIdentify;
    expected.insert(expected.end(),
                    {"fc 4 addr 0 count 6", "fc 3 addr 100 count 8", "fc 3 addr 100 count 8"});
    EXPECT_EQ(expected, reads());
    EXPECT_FALSE(d->hasNewData());
}

// The modules in the slots decide which input/output variables are in use
// and which outputs may be forced.
TEST_F(JanonAgainstSlave, SlotsEnableTheirModulesVariables) {
    const struct {
        uint32_t slot1;
        uint32_t slot2;
        std::vector<const wchar_t*> on;
        std::vector<const wchar_t*> off;
        std::vector<const wchar_t*> notForceable;
        std::vector<const wchar_t*> forceable;
    } cases[] = {
        // Slot 1 empty, a PUNUDT in slot 2: its analog values are not used
        // and its outputs not forced.
        {0,
         557,
         {L"ALARMSTATE7", L"DI5", L"DI8MODE", L"C5", L"DO7", L"DO10MODE", L"RESET_COUNTER_5", L"DO1"},
         {L"ALARMSTATE3", L"ALARMSTATE6", L"AII1", L"AOI4", L"DI1", L"DI4MODE", L"DO3", L"DO6MODE", L"C1",
          L"C4", L"RESET_COUNTER_1", L"RESET_COUNTER_4", L"AII5", L"AOI8"},
         {L"DO3", L"DO6", L"DO7", L"DO10"},
         {L"DO1", L"DO2"}},
        // A PUNUDA in slot 1 (analog only), a PUNUDR in slot 2.
        {556,
         558,
         {L"AII1", L"AOI4", L"ALARMSTATE3", L"C5", L"DI5", L"DO8"},
         {L"DI1", L"DO3", L"DO6MODE", L"C1", L"RESET_COUNTER_2", L"AII5", L"AOI8"},
         {},
         {L"DO7", L"DO10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot2);
        JanonFixture fixture;
        fixture.slot1 = c.slot1;
        fixture.slot2 = c.slot2;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_EQ(static_cast<int32_t>(c.slot2), d->getSlotModule(2));
        for (const wchar_t* name : c.on)
            EXPECT_TRUE(enabled(*d, name)) << janonNarrow(name);
        for (const wchar_t* name : c.off)
            EXPECT_FALSE(enabled(*d, name)) << janonNarrow(name);
        for (const wchar_t* name : c.notForceable) {
            EXPECT_FALSE(forceable(*d, name)) << janonNarrow(name);
            EXPECT_FALSE(d->forceVariable(d->findVariable(name), janonNumber(1))) << janonNarrow(name);
        }
        for (const wchar_t* name : c.forceable)
            EXPECT_TRUE(forceable(*d, name)) << janonNarrow(name);
    }
}

// An output whose mode register reads 0 (manual) may be forced after the
// cycle; one that follows a variable may not.
TEST_F(JanonAgainstSlave, OutputModesDecideWhatMayBeForced) {
    for (unsigned mode : {5u, 0u}) {
        JanonFixture fixture;
        fixture.outputMode1 = mode;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_EQ(mode == 0, forceable(*d, L"DO1")) << mode;
    }
}

// Forced outputs, reset commands, ratios (floats) and counter resets go to
// their coils and registers; a value waits until the device takes it.
TEST_F(JanonAgainstSlave, ForcedValuesGoToTheirCoilsAndRegisters) {
    JanonFixture fixture;
    fixture.slot1 = 559;
    fixture.slot2 = 558;
    startSlave(fixture, {"--refuse", "5:50961=1"});
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double forced;
        std::vector<std::string> written;
    } cases[] = {
        {L"DO1", 1, {"set 5 addr 30009 values 1"}},
        {L"DO9", 0, {"set 5 addr 51849 values 0"}},
        {L"RSTMAXMIN", 1, {"set 5 addr 2103 values 1"}},
        {L"RSTEVQ", 1, {"set 5 addr 11100 values 1"}},
        {L"RCOSTT1", 0.25, {"set 16 addr 10200 values 16000,0"}},
        {L"NRKGCO2T4", 1.5, {"set 16 addr 10124 values 16320,0"}},
        {L"RESET_COUNTER_8", 1, {"set 5 addr 51963 values 1"}},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v) << janonNarrow(c.name);
        ASSERT_TRUE(d->forceVariable(v, janonNumber(c.forced))) << janonNarrow(c.name);
        EXPECT_EQ(0, d->writeForcedValues(&line));
        EXPECT_EQ(c.written, writes()) << janonNarrow(c.name);
        EXPECT_FALSE(v->hasForcedValue());
    }
    XCVSVariable* refused = d->findVariable(L"RESET_COUNTER_2");
    ASSERT_TRUE(d->forceVariable(refused, janonNumber(1)));
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(-1, d->writeForcedValues(&line));
        EXPECT_TRUE(refused->hasForcedValue());
        EXPECT_TRUE(d->isWritePending());
    }
}

// Each record: "DrvJANON" with its header items; with a fixed window the
// demand of the window; the reactive demand as what was read, not 0; then
// the maxima and minima reset (coil 2103) before the next block; with a
// sliding window the largest maximum of the period and the demand reset
// (coil 2111) too.
TEST_F(JanonAgainstSlave, RecordsTheDemandWindowAndResetsTheDevice) {
    const struct {
        unsigned fixedWindow;
        const char* demand;
        std::vector<std::string> resets;
    } cases[] = {
        {1, "2500.0", {"fc 5 addr 2103 count 1"}},
        {0, "4000.0", {"fc 5 addr 2103 count 1", "fc 5 addr 2111 count 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixedWindow);
        JanonFixture fixture;
        fixture.fixedWindow = c.fixedWindow;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_EQ(static_cast<int>(c.fixedWindow), d->isFixedWindow());
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string host;
        ASSERT_TRUE(widePathToHost(XCWString(path), host));
        const std::string dump = stdDump(host);
        EXPECT_NE(std::string::npos, dump.find("name DrvJANON\n")) << dump.substr(0, 400);
        for (const char* item : {"header 2140 -1\n", "header 2141 -3\n", "header 2133 1\n", "header 2188 1\n",
                                 "header 2189 -3\n", "header 21ef -3\n"})
            EXPECT_NE(std::string::npos, dump.find(item)) << item;
        const uint32_t demand = janonTestCode(35, 1, 4, 0, 1, 0);
        const uint32_t reactive = janonTestCode(39, 1, 4, 0, 1, 0);
        XCVSVariable* demandVariable = d->findVariableByCode(demand);
        XCVSVariable* reactiveVariable = d->findVariableByCode(reactive);
        ASSERT_TRUE(demandVariable && reactiveVariable);
        EXPECT_EQ(c.demand, storedValue(dump, *d, demandVariable->getName().data()));
        const std::string reactiveStored = storedValue(dump, *d, reactiveVariable->getName().data());
        EXPECT_NEAR(0.7, std::atof(reactiveStored.c_str()), 1e-9) << reactiveStored;
        // The next case starts a file of its own.
        std::remove(host.c_str());

        std::remove(log.c_str());
        d->pollStep(&line);
        std::vector<std::string> expected = c.resets;
        expected.push_back(kJanonBlocks.front());
        EXPECT_EQ(expected, reads());
    }
}

// Stored record codes: the energy codes of 890-895 and the halves of the
// groups from 3900 swap; other codes stay.
TEST_F(JanonAgainstSlave, RecordCodesSwapAsTheDeviceStoresThem) {
    startSlave(JanonFixture());
    auto d = makeDriver();
    const uint32_t cases[][2] = {{890, 2072},  {895, 2078},  {3900, 3904}, {3904, 3900},
                                 {3911, 3915}, {3912, 3908}, {3916, 3916}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], d->mapVariableCode(c[0])) << c[0];
}

// Every stored variable reads back as itself: the demand of current, active
// and apparent power of the tariffs, and the totals and fourth tariffs of
// CO2, cost and time, each read with a live value of its own, load back
// from the month's record into a record set each with that value.
TEST_F(JanonAgainstSlave, EachStoredVariableReadsBackAsItself) {
    struct Stored {
        const char* name;
        const char* family;
        const char* phase;
        const char* tariff;
        const char* balance;
        const wchar_t* column; // what the record set reads back
    };
    const Stored stored[] = {
        {"MDAI3T2", "POWER_DEMAND_CURRENT", "L3", "2", "NONE", L"MDAI3T2"},
        {"MDAPIT3", "POWER_DEMAND_ACTIVE_POWER", "III", "3", "CONSUMED", L"MDAPIT3"},
        {"MDAI2T3", "POWER_DEMAND_CURRENT", "L2", "3", "NONE", L"MDAI2T3"},
        {"MDAPIT4", "POWER_DEMAND_ACTIVE_POWER", "III", "4", "CONSUMED", L"MDAPIT4"},
        {"MDAI3T3", "POWER_DEMAND_CURRENT", "L3", "3", "NONE", L"MDAI3T3"},
        {"MDVAIT4", "POWER_DEMAND_APPARENT_POWER", "III", "4", "CONSUMED", L"MDVAIT4"},
        // The counters read back as increases; their end readings as read.
        {"KGCO2", "KGCO2", "NONE", "NONE", "CONSUMED", L"KGCO2E"},
        {"NKGCO2T4", "KGCO2", "NONE", "4", "GENERATED", L"NKGCO2T4E"},
        {"NCOST", "COST", "NONE", "NONE", "GENERATED", L"NCOSTE"},
        {"KGCO2T4", "KGCO2", "NONE", "4", "CONSUMED", L"KGCO2T4E"},
        {"COST", "COST", "NONE", "NONE", "CONSUMED", L"COSTE"},
        {"NCOSTT4", "COST", "NONE", "4", "GENERATED", L"NCOSTT4E"},
        {"TIME", "TIME", "NONE", "NONE", "CONSUMED", L"TIMEE"},
        {"COSTT4", "COST", "NONE", "4", "CONSUMED", L"COSTT4E"},
        {"NTIME", "TIME", "NONE", "NONE", "GENERATED", L"NTIMEE"},
        {"TIMET4", "TIME", "NONE", "4", "CONSUMED", L"TIMET4E"},
    };
    const size_t count = sizeof stored / sizeof stored[0];
    // A fourth block of holding registers from 300: each variable an INT32
    // of thousandths, each a value of its own.
    std::ostringstream block;
    block << ",\n    {\"firstRegister\": 300, \"NumReg\": " << 2 * count
          << ", \"modbusInstructionId\": 3, \"vars\": [";
    std::string registers = "300=";
    for (size_t i = 0; i < count; ++i) {
        const Stored& s = stored[i];
        block << (i ? "," : "") << "\n      {\"Name\": \"" << s.name << "\", \"Balance\": \"" << s.balance
              << "\", \"Cardinal\": 0, \"contractNumber\": 0, \"Factor\": \"1000\", \"Family\": \""
              << s.family << "\", \"Address\": " << 300 + 2 * i
              << ", \"NumReg\": 2, \"Type\": \"INT32\", \"Phase\": \"" << s.phase
              << "\", \"sample\": \"STANDARD\", \"Tariff\": \"" << s.tariff << "\", \"ValueType\": \""
              << (std::string(s.family).rfind("POWER_DEMAND", 0) == 0 ? "INST" : "NONE")
              << "\", \"stdType\": \"DOUBLE\", \"pssUnits\": \"NONE\", \"pssUnitsFactor\": \"1.0\", "
                 "\"sampleMode\": \"LAST\", \"stdCode\": -1, \"decimals\": 3, \"titleIDS\": 159, "
                 "\"forced\": \"NO\", \"refresh\": \"YES\"}";
        const uint32_t raw = 1000u + 1111u * static_cast<uint32_t>(i);
        registers += (i ? "," : "") + std::to_string(raw >> 16) + "," + std::to_string(raw & 0xFFFF);
    }
    block << "\n    ]}";
    std::string description = janonDescriptionText();
    description.insert(description.rfind(']'), block.str() + "\n  ");
    data->writeFile("usr/share/telvaro/driverJson/JANON.json", description);
    forgetDriverDescriptions();

    startSlave(JanonFixture(), {"--registers", registers});
    auto d = makeDriver();
    d->registerName();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    std::vector<double> live;
    for (const Stored& s : stored) {
        live.push_back(value(*d, XCWString(s.name).data()));
        for (size_t k = 0; k + 1 < live.size(); ++k)
            ASSERT_NE(live[k], live.back()) << s.name << " reads the value of another variable";
    }
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);

    std::vector<std::wstring> columns;
    for (const Stored& s : stored)
        columns.push_back(std::wstring(L"REDOX1.") + s.column);
    const AnalyserLoadedRows loaded(columns, due - XCTimeSpan(0, 1, 0, 0, 0, 0),
                                    due + XCTimeSpan(0, 1, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(1u, loaded.rows.size());
    for (size_t i = 0; i < count; ++i) {
        double v = 0;
        EXPECT_TRUE(loaded.rows[0].number(i, v) && std::fabs(v - live[i]) < 1e-6)
            << stored[i].name << " reads back " << v << " where " << live[i] << " was stored";
    }
}

// The speed and station registers: nothing to change writes nothing; a
// new station goes with the present speed.
TEST_F(JanonAgainstSlave, SpeedAndStation) {
    startSlave(JanonFixture());
    auto d = makeDriver();
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 0));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 11));
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 5, 0));
    EXPECT_EQ(std::vector<std::string>{"set 16 addr 10041 values 5,0,9600,0"}, writes());
    for (int code : {12, 15, 4097, 4098})
        EXPECT_TRUE(d->isBaudRateSupported(code)) << code;
    EXPECT_FALSE(d->isBaudRateSupported(11));
}

// The set-up document of a stand-alone device: every section read, the
// password never in it; xmllint takes it.
TEST_F(JanonAgainstSlave, SetupDocumentReadsTheDevice) {
    startSlave(JanonFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString xml;
    doc.toString(xml, true);
    const std::string narrow(xml.data(), static_cast<size_t>(xml.length()));
    const std::string file = logFolder.path() + "/setup.xml";
    std::ofstream(file) << narrow;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", file});
    EXPECT_EQ(0, lint.exitCode) << lint.output << narrow;
    EXPECT_EQ("deviceCfg", janonNarrow(doc.getRoot()->getName().data()));
    EXPECT_EQ(std::string::npos, narrow.find("<password")) << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("4321")) << narrow;
    const struct {
        const wchar_t* path;
        const char* text;
    } expected[] = {
        {L"stNum", "1"},
        {L"model", "0"},
        {L"information/hasPassword", "T"},
        {L"information/baudRate", "9600"},
        {L"information/model", "JAN1"},
        {L"information/version", "2.10.3"},
        {L"information/modules/module/slot", "2"},
        {L"information/modules/module/serialID", "557"},
        {L"information/modules/module/version", "12"},
        {L"setup/transformationRelation/primaryVoltage", "1000.000000"},
        {L"setup/transformationRelation/secondaryCurrent", "5.000000"},
        {L"setup/maxDemand/period", "15"},
        {L"setup/maxDemand/window", "Fixed"},
        {L"setup/ratioCost/consumed/tariff1", "0.250000"},
        {L"setup/display/backlightTime", "30"},
        {L"setup/display/showHarmonics", "Yes"},
        {L"setup/quadrants", "4Q"},
        {L"setup/installationType", "4W-3Ph"},
        {L"setup/currency", "EUR"},
        {L"setup/actualTariff", "2"},
        {L"setup/measurementAgreement", "IEC"},
        {L"setup/agreegationPeriod", "10"},
        {L"setup/measurementParamCalcTime", "3 s"},
        {L"setup/maxMinParamCalcTime", "200 ms"},
        {L"setup/qualityParameters/nominalVoltage", "230.000000"},
        {L"setup/qualityParameters/nominalFrequency", "50"},
        {L"setup/digitalOutputs/digitalOutput?index=1?/manualState", "1"},
        {L"setup/digitalOutputs/digitalOutput?index=2?/manualState", "0"},
        {L"setup/digitalOutputs/digitalOutput?index=2?/varCode", "5"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, text(doc, e.path)) << janonNarrow(e.path);
    // Only the outputs and inputs of the table in use: slot 1 is empty, a
    // PUNUDT has no analog outputs.
    EXPECT_EQ(std::string::npos, narrow.find("<index>3</index>")) << narrow;
    EXPECT_EQ(std::string::npos, narrow.find("<analogOutput>")) << narrow;
    EXPECT_EQ(1, doc.getRoot()->findNode(L"information/modules")->childCount());
}

// Writing the document back: only what the client marked changed goes to
// the device, numbers a register cannot hold refuse the document before
// anything is written, and what was read writes back unchanged.
TEST_F(JanonAgainstSlave, SetupDocumentWritesWhatChanged) {
    startSlave(JanonFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XmlNode* root = doc.getRoot();

    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(d->needsIdentification());

    XmlNode* display = root->findNode(L"setup/display");
    display->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 10253 values 30", "set 5 addr 6018 values 1"}),
              writes());
    display->setAttribute(L"changed", L"F");

    XmlNode* demand = root->findNode(L"setup/maxDemand");
    demand->setAttribute(L"changed", L"T");
    for (const wchar_t* tooWide : {L"70000", L"-1"}) {
        demand->setChildText(L"period", tooWide);
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceJANON::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &doc));
        EXPECT_TRUE(writes().empty());
    }
    demand->setAttribute(L"changed", L"F");

    const struct {
        const wchar_t* currency;
        const char* written;
    } currencies[] = {{L"USD", "set 16 addr 10236 values 21843,17408"},
                      {L"EURO", "set 16 addr 10236 values 17749,20992"},
                      {L"", "set 16 addr 10236 values 0,0"}};
    XmlNode* currency = root->findNode(L"setup/currency");
    currency->setAttribute(L"changed", L"T");
    for (const auto& c : currencies) {
        currency->setText(c.currency);
        std::remove(log.c_str());
        EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
        EXPECT_EQ(std::vector<std::string>{c.written}, writes());
    }
    currency->setAttribute(L"changed", L"F");

    // An output written back as read keeps its state and mode.
    root->findNode(L"setup/digitalOutputs/digitalOutput?index=1?")->setAttribute(L"changed", L"T");
    root->findNode(L"setup/digitalOutputs/digitalOutput?index=2?")->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 30009 values 1", "set 16 addr 20000 values 0",
                                        "set 16 addr 30029 values 0", "set 16 addr 20020 values 5"}),
              writes());
}

// A module of a line of modules: made by the module factory for code 554,
// identified without slots, its set-up in a "module" entry of "modules";
// a document without its entry answers 4100 without traffic.
TEST_F(JanonAgainstSlave, AModuleOfALineKeepsItsSetupUnderModules) {
    startSlave(JanonFixture(), {"--station", "2", "--log-stations"});
    std::unique_ptr<XCDriverRSLineModule> module(XCDriverRSLineModuleFactory::getInstance().create(2, 554));
    ASSERT_TRUE(module);
    EXPECT_EQ(L"JANON", std::wstring(module->getModuleModelName().data()));
    XmlDocument config;
    XmlNode* e = config.createRoot(L"module");
    e->setChildText(L"id", L"M2");
    e->setChildText(L"name", L"Module2");
    e->setChildText(L"stNum", L"2");
    e->setChildText(L"savePeriod", L"10");
    ASSERT_EQ(1, module->loadConfig(e));
    module->start();
    int calls = 1;
    while (calls < 20 && module->pollStep(&line) == 1)
        ++calls;
    EXPECT_EQ(1, module->getStatus());
    // Every request went to station 2; the slots were not read.
    auto stationLines = [this]() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.find(" fc ") != std::string::npos)
                out.push_back(l);
        return out;
    };
    const std::vector<std::string> polled = stationLines();
    EXPECT_FALSE(polled.empty());
    for (const std::string& r : polled) {
        EXPECT_EQ(0u, r.find("st 2 ")) << r;
        EXPECT_EQ(std::string::npos, r.find("addr 1380")) << r;
    }

    XmlDocument doc;
    ASSERT_EQ(0, module->deviceRequest(&line, 1, nullptr, &doc));
    const XmlNode* entry = doc.getRoot()->findNode(L"modules/module");
    ASSERT_TRUE(entry);
    EXPECT_EQ(2, entry->getChildInt(L"stNum", 0));
    EXPECT_EQ(554, entry->getChildInt(L"model", 0));
    EXPECT_TRUE(entry->findNode(L"setup/maxDemand"));

    XmlDocument other;
    XmlNode* modules = other.createRoot(L"deviceCfg")->addChild(L"modules");
    XmlNode* stranger = modules->addChild(L"module");
    stranger->setChildText(L"stNum", L"3");
    stranger->setChildText(L"model", L"554");
    stranger->setChildText(L"setup/quadrants", L"2Q");
    std::remove(log.c_str());
    EXPECT_EQ(4100, module->deviceRequest(&line, 2, nullptr, &other));
    // The identity check alone.
    EXPECT_EQ(std::vector<std::string>{"st 2 fc 3 addr 61450 count 2"}, stationLines());
}

// A description the driver cannot poll by is refused when the driver is
// made.
TEST(JanonDescription, IsRefusedWithoutANameOrWithAnotherFunction) {
    DriverConfigRecord unnamed;
    try {
        XCDriverDeviceJANON driver(unnamed, 0, 1);
        ADD_FAILURE() << "made without a name";
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        EXPECT_STREQ("Not loaded configuration!", e.getMessage());
    }
    DriverConfigRecord writes;
    writes.driverName = XCString("JANON");
    DriverConfigModbusBlock block;
    block.firstRegister = 0;
    block.registerCount = 2;
    block.instructionId = 5;
    writes.modbusBlocks = {block};
    EXPECT_THROW(XCDriverDeviceJANON(writes, 0, 1), Domain::CoreExceptionNS::CoreException);
}

} // namespace
