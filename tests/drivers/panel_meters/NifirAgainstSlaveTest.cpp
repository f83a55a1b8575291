#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRCPM.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

// The NIFIR and NIFIRCPM panel meters against a pymodbus slave on a pty
// pair (and the NIFIRCPM commands against the scripted controller of
// tests/peers/serial_bus_peer.py, which takes their function-14 frames):
// the model codes, the three poll steps, the forced outputs, the set-up
// document and the station and speed change as the meter sees them.

namespace {

// The two registers of a float, high word first.
std::string nifirFloatWords(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
}

// Registers 6 on with floats at the given registers, 0 elsewhere.
std::string nifirMeasurements(int count, const std::vector<std::pair<int, float>>& values) {
    std::vector<std::string> words(static_cast<size_t>(count), "0");
    for (const auto& v : values) {
        const std::string pair = nifirFloatWords(v.second);
        const size_t comma = pair.find(',');
        words[static_cast<size_t>(v.first - 6)] = pair.substr(0, comma);
        words[static_cast<size_t>(v.first - 5)] = pair.substr(comma + 1);
    }
    std::string out = "6=";
    for (size_t i = 0; i < words.size(); ++i)
        out += (i ? "," : "") + words[i];
    return out;
}

double nifirValue(XCDriverDevice& d, const wchar_t* name, bool* valid = nullptr) {
    XCVSVariable* v = d.findVariable(name);
    EXPECT_NE(nullptr, v);
    double value = -1.0;
    if (v && v->getValueStatus() != 0)
        v->getValueDouble(value);
    if (valid)
        *valid = v && v->getValueStatus() != 0;
    return value;
}

std::string nifirText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    node->getChildText(text, path, L"(none)");
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

// The meter's set-up registers (2048-2097) and its change-over register,
// for the writes.
std::string nifirZeros(int count) {
    std::string out = "0";
    for (int i = 1; i < count; ++i)
        out += ",0";
    return out;
}
const std::vector<std::string> kNifirSetupStore = {"--registers", "2048=" + nifirZeros(50), "--registers",
                                                   "4034=0"};

// Relay 1 in mode 0 (pulse 15, item 7), relay 2 in mode 1 (pulse 25, item
// 9).
const char* const kNifirRelayWords = "2080=0,15,7,1,2,3,1,25,9,4,5,6";

class NifirAgainstSlave : public ::testing::Test {
protected:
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
    void startNifirSlave(const std::vector<std::string>& extra) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--log", log};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // A meter of the type at station 1 with the configuration keys.
    std::unique_ptr<XCDriverDeviceNIFIRMeter> makeNifir(const char* type, int station = 1) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceNIFIRMeter> d(static_cast<XCDriverDeviceNIFIRMeter*>(
            registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"N1");
        e->setChildText(L"name", L"Meter");
        e->setChildInt(L"stNum", station);
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDevice& d) {
        int calls = 1;
        while (calls < 20 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> nifirLog(const char* prefix = "set ") {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.find(prefix) != std::string::npos)
                out.push_back(l);
        return out;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// What a code at register 260 gives each class: NIFIR takes its sixteen
// codes (whatever its variant), NIFIRCPM its eight with their model flags;
// any other code is another device (4104; NIFIR also status 66), and a
// poll of it reads no measurement.
TEST_F(NifirAgainstSlave, ModelCodesOfEachClass) {
    const struct {
        int code;
        bool nifir;
        bool cpm;
        bool customPoint;
        bool shunt;
    } cases[] = {
        {500, true, false, false, false},  {510, true, false, false, false},
        {501, true, false, false, false},  {511, true, false, false, false},
        {542, true, false, false, false},  {543, true, false, false, false},
        {502, true, false, false, false},  {512, true, false, false, false},
        {503, true, false, false, false},  {513, true, false, false, false},
        {504, true, false, false, false},  {514, true, false, false, false},
        {505, true, false, false, false},  {515, true, false, false, false},
        {506, true, false, false, false},  {516, true, false, false, false},
        {508, false, true, false, true},   {518, false, true, false, true},
        {509, false, true, false, false},  {519, false, true, false, false},
        {530, false, true, true, true},    {540, false, true, true, true},
        {531, false, true, true, false},   {541, false, true, true, false},
        {0, false, false, false, false},   {507, false, false, false, false},
        {517, false, false, false, false}, {520, false, false, false, false},
        {544, false, false, false, false},
    };
    const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    std::vector<std::string> args = {"--log-stations"};
    for (int s = 1; s <= count; ++s) {
        if (s > 1)
            args.insert(args.end(), {"--station", std::to_string(s)});
        args.insert(args.end(),
                    {"--registers", std::to_string(s) + ":260=" + std::to_string(cases[s - 1].code)});
    }
    startNifirSlave(args);
    for (int s = 1; s <= count; ++s) {
        const auto& c = cases[s - 1];
        SCOPED_TRACE(c.code);
        // A DC voltmeter takes an AC ammeter's code as well.
        std::unique_ptr<XCDriverDeviceNIFIRMeter> nifir = makeNifir("NIFIRVDC", s);
        EXPECT_EQ(c.nifir ? 0 : 4104, nifir->verifyIdentity(&line));
        EXPECT_EQ(c.nifir ? 4 : 66, nifir->getStatus());
        std::unique_ptr<XCDriverDeviceNIFIRMeter> cpm = makeNifir("NIFIRCPM", s);
        EXPECT_EQ(c.cpm ? 0 : 4104, cpm->verifyIdentity(&line));
        auto* meter = static_cast<XCDriverDeviceNIFIRCPM*>(cpm.get());
        EXPECT_EQ(c.cpm ? c.code : 0, meter->getModelCode());
        // Before a code of the table: no custom point, shunt polarity.
        EXPECT_EQ(c.cpm && c.customPoint, meter->getHasCustomDisplayPoint());
        EXPECT_EQ(!c.cpm || c.shunt, meter->getHasShuntPolarity());
        if (!c.nifir && !c.cpm) {
            EXPECT_EQ(2, cpm->pollStep(&line));
            EXPECT_EQ(66, cpm->getStatus());
            EXPECT_EQ(2, nifir->pollStep(&line));
            EXPECT_EQ(66, nifir->getStatus());
        }
    }
    for (const std::string& l : nifirLog("fc 4 addr 6 "))
        ADD_FAILURE() << "a measurement read of a device of no model: " << l;
}

// A cycle of each class: the floats from register 6, the relay words (and
// the pulse weights of NIFIR), the outputs and inputs, the relay modes of
// identification with the outputs forceable in mode 0 only; the record
// file's name and header items.
TEST_F(NifirAgainstSlave, EachClassPolledEndToEnd) {
    const struct {
        const char* type;
        int code;
        int count;
        std::vector<std::pair<int, float>> floats;
        std::vector<std::pair<const wchar_t*, double>> values;
        const char* fileName;
    } cases[] = {
        {"NIFIRCPM",
         541,
         50,
         {{6, 230.5f},
          {8, 240.25f},
          {10, 220.0f},
          {18, 5.5f},
          {20, 6.0f},
          {22, 0.5f},
          {24, 1267.75f},
          {26, 1400.0f},
          {28, 10.0f},
          {30, 12.5f},
          {32, 3.25f},
          {34, 1000.5f},
          {36, 20.25f}},
         {{L"VI", 230.5},
          {L"VMX", 240.25},
          {L"VMN", 220.0},
          {L"AI", 5.5},
          {L"AMX", 6.0},
          {L"AMN", 0.5},
          {L"API", 1267.75},
          {L"APMX", 1400.0},
          {L"APMN", 10.0},
          {L"CAPACITY", 12.5},
          {L"NCAPACITY", 3.25},
          {L"AE", 1000.5},
          {L"NAE", 20.25}},
         "name DrvNIFIRCP\n"},
        {"NIFIRAAC",
         504,
         40,
         {{6, 12.5f}, {18, 4.75f}, {44, 50.0f}},
         {{L"VI", 12.5}, {L"AI", 4.75}, {L"HZI", 50.0}, {L"PULSEW1", 15.0}, {L"PULSEW2", 25.0}},
         "name DrvNIFIR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        startNifirSlave({"--registers", "260=" + std::to_string(c.code), "--registers",
                         nifirMeasurements(c.count, c.floats), "--registers", kNifirRelayWords, "--bits",
                         "0=1,0"});
        std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir(c.type);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_TRUE(d->hasNewData());
        for (const auto& v : c.values)
            EXPECT_DOUBLE_EQ(v.second, nifirValue(*d, v.first));
        EXPECT_EQ(1.0, nifirValue(*d, L"DO1"));
        EXPECT_EQ(0.0, nifirValue(*d, L"DO2"));
        EXPECT_EQ(1.0, nifirValue(*d, L"DI1"));
        EXPECT_EQ(0.0, nifirValue(*d, L"DI2"));
        EXPECT_EQ(0.0, nifirValue(*d, L"DO1MODE"));
        EXPECT_EQ(1.0, nifirValue(*d, L"DO2MODE"));
        EXPECT_TRUE(d->findVariable(L"DO1")->isForceable());
        EXPECT_FALSE(d->findVariable(L"DO2")->isForceable());
        EXPECT_EQ(2, d->getRelayCount());
        EXPECT_EQ(7, d->getRelayItem(1));
        EXPECT_EQ(9, d->getRelayItem(2));
        EXPECT_EQ(15, d->getRelayPulse(1));
        EXPECT_EQ(25, d->getRelayPulse(2));
        for (int bad : {0, 3})
            EXPECT_THROW(d->getRelayItem(bad), Domain::CoreExceptionNS::CoreException);
        EXPECT_EQ(
            std::vector<std::string>({"fc 4 addr " + std::string("6 count ") + std::to_string(c.count)}),
            nifirLog("fc 4 addr 6 "));

        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
        const std::string file = dumpStdFile(hostPath);
        for (const char* item : {c.fileName, "header 5136 10\n", "header 2188 1\n", "header 2140 -1\n",
                                 "header 2141 -2\n", "header 21db -2\n"})
            EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
        std::remove(hostPath.c_str());
    }
}

// A failed read of the outputs repeats the relay words and counts an
// error; a cycle completes only with every step read.
TEST_F(NifirAgainstSlave, FailedOutputReadRepeatsTheRelayStep) {
    startNifirSlave({"--registers", "260=500", "--registers", nifirMeasurements(40, {{6, 1.0f}}),
                     "--registers", kNifirRelayWords, "--absent", "1:0=2"});
    std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRVAC");
    EXPECT_EQ(1, d->pollStep(&line)); // identification and the measurements
    EXPECT_EQ(1, d->pollStep(&line)); // relay words
    EXPECT_EQ(1, d->pollStep(&line)); // outputs refused
    EXPECT_EQ(1, d->getErrorCount());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ(2u, nifirLog("fc 4 addr 2080 count 12").size());
    EXPECT_FALSE(d->hasNewData());
}

// A forced output is written (function 5 to coil index - 1) only while its
// relay is in mode 0; otherwise its value is dropped without a write.
TEST_F(NifirAgainstSlave, ForcedOutputsFollowTheRelayMode) {
    startNifirSlave({"--registers", "260=500", "--registers", nifirMeasurements(40, {}), "--registers",
                     "2080=0,1,2,3,4,5,0,1,2,3,4,5"});
    std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRVAC");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"DO1")->getCode(), 1.0));
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"DO2")->getCode(), 1.0));
    // The meter now says relay 2 follows its alarm.
    d->findVariable(L"DO2MODE")->setValueInt(1);
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_FALSE(d->isWritePending());
    const std::vector<std::string> writes = nifirLog();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(0u, writes[0].find("set 5 addr 0 ")) << writes[0];
    EXPECT_FALSE(d->findVariable(L"DO1")->hasForcedValue());
    EXPECT_FALSE(d->findVariable(L"DO2")->hasForcedValue());
}

// Request 2 of NIFIR: every value is checked before its block goes out; a
// refused write ends the request at once, a relay not written too (the
// write is not reported done).
TEST_F(NifirAgainstSlave, NifirSetupWriteResults) {
    struct Block {
        const wchar_t* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> items;
    };
    const struct {
        const char* what;
        std::vector<Block> blocks;
        std::vector<std::string> refuse;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {"brightness out of range", {{L"display", {{L"brightness", L"5"}}}}, {}, 4608, {}},
        {"display refused", {{L"display", {{L"brightness", L"2"}}}}, {"16:2049=1"}, 4352, {}},
        {"display written",
         {{L"display", {{L"brightness", L"2"}, {L"offLimitAlarm", L"300"}}}},
         {},
         0,
         {"set 16 addr 2049 values 2", "set 16 addr 2053 values 300"}},
        // Brightness goes out on each attempt; the alarm never does.
        {"off-limit alarm out of range",
         {{L"display", {{L"brightness", L"1"}, {L"offLimitAlarm", L"250"}}}},
         {},
         4100,
         {"set 16 addr 2049 values 1", "set 16 addr 2049 values 1"}},
        {"primary voltage 999", {{L"transformationRelation", {{L"primaryVoltage", L"999"}}}}, {}, 4608, {}},
        {"primary voltage 1000, analog output -1 and mode 7",
         {{L"transformationRelation",
           {{L"unit", L"1"}, {L"primaryVoltage", L"1000"}, {L"secondaryValue", L"5"}}},
          {L"analogOutput", {{L"upperLimit", L"-1"}, {L"lowerLimit", L"20"}, {L"mode", L"7"}}}},
         {},
         0,
         {"set 16 addr 2054 values 1,1000,0,0,0,5", "set 16 addr 2068 values 0,65535,20,7"}},
        {"analog mode 3", {{L"analogOutput", {{L"mode", L"3"}}}}, {}, 4608, {}},
        {"relay out of range", {{L"relays", {{L"pulse", L"10000"}}}}, {}, 4608, {}},
        {"relay refused", {{L"relays", {{L"mode", L"1"}}}}, {"16:2080=6"}, 4352, {}},
        {"relay written",
         {{L"relays", {{L"mode", L"2"}, {L"item", L"65535"}}}},
         {},
         0,
         {"set 16 addr 2080 values 2,0,65535,0,0,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--registers", "260=510", "--registers", nifirMeasurements(40, {}),
                                         "--bits",      "0=0,0"};
        args.insert(args.end(), kNifirSetupStore.begin(), kNifirSetupStore.end());
        for (const std::string& r : c.refuse)
            args.insert(args.end(), {"--refuse", r});
        startNifirSlave(args);
        std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRADC");
        cycle(*d);
        ASSERT_FALSE(d->needsIdentification());
        XmlDocument document;
        XmlNode* setup = document.createRoot(L"deviceCfg")->addChild(L"setup");
        for (const Block& b : c.blocks) {
            XmlNode* block = setup->addChild(b.name);
            if (std::wstring(b.name) == L"relays") {
                block = block->addChild(L"relay");
                block->setChildText(L"index", L"1");
            }
            block->setAttribute(L"changed", L"T");
            for (const auto& item : b.items)
                block->setChildText(item.first, item.second);
        }
        // Not marked changed: never written.
        setup->addChild(L"analogOutput")->setChildText(L"mode", L"1");
        XCHttpTaskProgress progress;
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, &progress, &document));
        EXPECT_EQ(c.writes, nifirLog());
        // Done: the next poll identifies the meter again.
        EXPECT_EQ(c.result == 0, d->needsIdentification());
        if (c.result == 0) {
            EXPECT_EQ(100.0, progress.getPercentDone());
        }
    }
}

// Request 2 of NIFIRCPM: nothing is checked; the display items go out one
// by one with the custom display point of a 1500 V model; a relay the
// meter refuses is passed over, but the write ends as not done. A
// document without `setup` writes nothing and is done.
TEST_F(NifirAgainstSlave, CpmSetupWriteResults) {
    std::vector<std::string> args = {"--registers", "260=530", "--refuse", "16:2086=6"};
    args.insert(args.end(), kNifirSetupStore.begin(), kNifirSetupStore.end());
    startNifirSlave(args);
    std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRCPM");
    XmlDocument empty;
    empty.createRoot(L"deviceCfg");
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &empty));
    EXPECT_NE(nullptr, empty.getRoot()->findNode(L"setup"));
    EXPECT_TRUE(nifirLog().empty());

    XmlDocument document;
    XmlNode* setup = document.createRoot(L"deviceCfg")->addChild(L"setup");
    XmlNode* display = setup->addChild(L"display");
    display->setAttribute(L"changed", L"T");
    display->setChildText(L"interval", L"70000");
    display->setChildText(L"offLimitAlarm", L"250");
    display->setChildText(L"custorIzuvizaPointVoltage", L"2");
    XmlNode* relays = setup->addChild(L"relays");
    for (const wchar_t* index : {L"2", L"3", L"1"}) {
        XmlNode* relay = relays->addChild(L"relay");
        relay->setAttribute(L"changed", L"T");
        relay->setChildText(L"index", index);
        relay->setChildText(L"delay", L"9");
    }
    EXPECT_EQ(4100, d->deviceRequest(&line, 2, nullptr, &document));
    EXPECT_EQ(std::vector<std::string>({"set 16 addr 2049 values 4464", "set 16 addr 2053 values 250",
                                        "set 16 addr 2092 values 2", "set 16 addr 2080 values 0,0,0,9,0,0"}),
              nifirLog());
}

// Request 1: the model, the blocks and the relays; a model without shunt
// polarity and custom display point (509) shows neither, a 1500 V model
// both. The progress ends at 100.
TEST_F(NifirAgainstSlave, SetupReadFollowsTheModel) {
    const struct {
        const char* type;
        int code;
        std::vector<const wchar_t*> present;
        std::vector<const wchar_t*> absent;
    } cases[] = {
        {"NIFIRCPM",
         509,
         {L"setup/display/interval", L"setup/transformationRelation/voltageUnit", L"setup/analogOutput/item"},
         {L"setup/transformationRelation/shuntPolarity", L"setup/display/custorIzuvizaPointVoltage"}},
        {"NIFIRCPM",
         540,
         {L"setup/transformationRelation/shuntPolarity", L"setup/display/custorIzuvizaPointVoltage"},
         {L"setup/display/brightness"}},
        {"NIFIRVAC",
         500,
         {L"setup/display/brightness", L"setup/transformationRelation/unit",
          L"setup/transformationRelation/secondaryValue"},
         {L"setup/analogOutput/item", L"setup/display/interval"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        startNifirSlave({"--registers", "260=" + std::to_string(c.code), "--registers", "264=3,0,0,4",
                         "--registers", "2048=1,2,3,4,5,300,1,1000,2,2000,3,4", "--registers",
                         "2068=5,100,20,7", "--registers", "2092=6,0,1", "--registers", kNifirRelayWords});
        std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir(c.type);
        XmlDocument document;
        XCHttpTaskProgress progress;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
        const XmlNode* root = document.getRoot();
        EXPECT_EQ(std::to_string(c.code), nifirText(root, L"information/model"));
        for (const wchar_t* p : c.present)
            EXPECT_NE(nullptr, const_cast<XmlNode*>(root)->findNode(p)) << nifirText(root, p);
        for (const wchar_t* p : c.absent)
            EXPECT_EQ(nullptr, const_cast<XmlNode*>(root)->findNode(p));
        EXPECT_EQ("300", nifirText(root, L"setup/display/offLimitAlarm"));
        EXPECT_EQ("7", nifirText(root, L"setup/analogOutput/mode"));
        EXPECT_EQ("9", nifirText(root, L"setup/relays/relay?index=2?/item"));
        EXPECT_EQ(100.0, progress.getPercentDone());
        EXPECT_EQ(4097, d->deviceRequest(&line, 53, &progress, &document));
    }
}

// Station and speed: registers 2050-2052, then 4034 = 1; done only once
// the meter took 4034. Speed code 9 is not the meter's; nothing to change
// writes nothing.
TEST_F(NifirAgainstSlave, StationAndSpeedChange) {
    const struct {
        int station;
        int speedCode;
        std::vector<std::string> refuse;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {5, 13, {}, 1, {"set 16 addr 2050 values 5,2,0", "set 16 addr 4034 values 1"}},
        {0, 14, {}, 1, {"set 16 addr 2050 values 1,3,0", "set 16 addr 4034 values 1"}},
        {0, 0, {}, 1, {}},
        {0, 11, {}, 1, {}},
        {0, 9, {}, 0, {}},
        {7, 12, {"16:4034=1"}, 0, {"set 16 addr 2050 values 7,1,0"}},
        {7, 12, {"16:2050=3"}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + " " + std::to_string(c.speedCode));
        std::vector<std::string> args = kNifirSetupStore;
        args.insert(args.end(), {"--registers", "260=508", "--registers", "2050=1,0,0"});
        for (const std::string& r : c.refuse)
            args.insert(args.end(), {"--refuse", r});
        startNifirSlave(args);
        std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRCPM");
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speedCode));
        EXPECT_EQ(c.writes, nifirLog());
        if (c.speedCode == 9) {
            EXPECT_TRUE(nifirLog("fc ").empty());
        }
    }
}

// The NIFIRCPM commands against the scripted meter: each forced command
// goes out as function 14 to 0xAACC with its code; the maxima and minima
// one clears VMX to APMN; a command without an answer stays forced and
// goes out again on the next pass.
class NifirCpmCommands : public NifirAgainstSlave {
protected:
    void TearDown() override {
        NifirAgainstSlave::TearDown();
        peer.reset();
    }
    void startNifirMeter() {
        peer.reset(
            new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py",
                             pty.slaveEnd(), "--controller", "--log", log, "--registers", "260=518"}));
        ASSERT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
    }
    std::string nifirRequests() {
        std::ifstream in(log);
        std::string all, l;
        while (std::getline(in, l))
            if (l.compare(0, 9, "REQ 01 0e") == 0)
                all += l.substr(4, 29) + "\n";
        return all;
    }

    std::unique_ptr<PeerProcess> peer;
};

TEST_F(NifirCpmCommands, ResetsGoOutAsTheirFramesAndFailedOnesStay) {
    std::unique_ptr<XCDriverDeviceNIFIRMeter> d = makeNifir("NIFIRCPM");
    for (const wchar_t* name : {L"VMX", L"VMN", L"AMX", L"AMN", L"APMX", L"APMN", L"VI"})
        d->findVariable(name)->setValueDouble(7.0);

    // Nobody answers: the command stays forced, the writes pending.
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"RSTMAXMIN")->getCode(), 1.0));
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->isWritePending());
    EXPECT_TRUE(d->findVariable(L"RSTMAXMIN")->hasForcedValue());
    EXPECT_EQ(7.0, nifirValue(*d, L"VMX"));

    startNifirMeter();
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"RSTENERGY")->getCode(), 0.0));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_FALSE(d->isWritePending());
    // The second pass sends both (the first pass's frame may reach the
    // meter late, from the line's buffer).
    const std::string requests = nifirRequests();
    const std::string both = "01 0e aa cc 11 11 01 ff 72 f4\n01 0e aa cc 11 11 03 ff 73 94\n";
    ASSERT_GE(requests.size(), both.size());
    EXPECT_EQ(both, requests.substr(requests.size() - both.size())) << requests;
    for (const wchar_t* name : {L"VMX", L"VMN", L"AMX", L"AMN", L"APMX", L"APMN"}) {
        bool valid = true;
        nifirValue(*d, name, &valid);
        EXPECT_FALSE(valid) << "not reset";
    }
    EXPECT_EQ(7.0, nifirValue(*d, L"VI"));
    EXPECT_FALSE(d->findVariable(L"RSTMAXMIN")->hasForcedValue());
    // Register 2048 is asked before the commands.
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t asked = all.find("REQ 01 04 08 00 00 01");
    ASSERT_NE(std::string::npos, asked) << all;
    EXPECT_LT(asked, all.find("REQ 01 0e")) << all;
}

// The unit set-up by family: "V" sets every voltage (its extremes by
// their family), "A" is absent and leaves the currents alone; each class
// takes only its own groups ("AP" is NIFIRCPM's).
TEST(NifirUnits, UnitGroupsSetTheirFamilies) {
    DataFolder data;
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    for (const wchar_t* name : {L"V", L"AP"}) {
        XmlNode* unit = root->addChild(L"unit");
        unit->setChildText(L"name", name);
        unit->setChildText(L"factor", L"3");
        unit->setChildText(L"decimals", L"2");
    }
    const struct {
        const char* type;
        std::vector<const wchar_t*> set;
        std::vector<const wchar_t*> kept;
    } cases[] = {
        {"NIFIRCPM", {L"VI", L"VMX", L"VMN", L"API", L"APMN"}, {L"AI", L"AMX", L"AE"}},
        {"NIFIRAAC", {L"VI"}, {L"AI", L"HZI"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const DriverTypeRegistration* registration = modelRegistry().byName(c.type);
        ASSERT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDevice> d(
            static_cast<XCDriverDevice*>(registration->device.create(registration->device.variant)));
        std::map<std::wstring, std::pair<int, int>> before;
        for (const wchar_t* name : c.kept)
            before[name] = {d->findVariable(name)->getDisplayUnitsFactor(),
                            d->findVariable(name)->getDisplayDecimals()};
        d->applyUnits(root);
        for (const wchar_t* name : c.set) {
            EXPECT_EQ(3, d->findVariable(name)->getDisplayUnitsFactor()) << nifirText(root, L"unit/name");
            EXPECT_EQ(2, d->findVariable(name)->getDisplayDecimals());
        }
        for (const wchar_t* name : c.kept) {
            EXPECT_EQ(before[name].first, d->findVariable(name)->getDisplayUnitsFactor());
            EXPECT_EQ(before[name].second, d->findVariable(name)->getDisplayDecimals());
        }
    }
}

// Each registered type creates its class with its variant and reports its
// own type; a variant outside 0-3 reports "NIFIRVAC".
TEST(NifirTypes, TypesAndVariants) {
    DataFolder data;
    for (const char* type : {"NIFIRAAC", "NIFIRADC", "NIFIRVAC", "NIFIRVDC", "NIFIRCPM"}) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        ASSERT_TRUE(registration && registration->device.create) << type;
        std::unique_ptr<XCDriver> d(registration->device.create(registration->device.variant));
        XCString narrow;
        wideToUtf8(narrow, XCWString(d->getType()));
        EXPECT_EQ(std::string(type), narrow.data());
    }
    EXPECT_EQ(std::wstring(L"NIFIRVAC"), XCDriverDeviceNIFIR(7).getType());
    EXPECT_EQ(std::wstring(L"NIFIRVAC"), XCDriverDeviceNIFIR(-1).getType());
}

} // namespace
