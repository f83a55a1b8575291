#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// The Wi-Fi energy meters against pymodbus Modbus/TCP slaves holding their
// register maps, polled by the meter's own line.

namespace {

// Records what a meter asks of the application.
class RecordingHooks : public DriverApplicationHooks {
public:
    bool setDeviceDriverType(const XCWString& deviceId, const wchar_t* type) override {
        std::lock_guard<std::mutex> lock(mutex);
        changes.push_back(std::wstring(deviceId.data()) + L"=" + type);
        return true;
    }
    void renewDevicesTreeStamp() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++renewals;
    }
    std::vector<std::wstring> changesSoFar() {
        std::lock_guard<std::mutex> lock(mutex);
        return changes;
    }
    int renewalsSoFar() {
        std::lock_guard<std::mutex> lock(mutex);
        return renewals;
    }

private:
    std::mutex mutex;
    std::vector<std::wstring> changes;
    int renewals = 0;
};

std::string meterElement(const std::string& driver, int port) {
    return "<device><id>M1</id><name>Meter</name><driver>" + driver +
           "</driver><stNum>1</stNum><type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
           std::to_string(port) + "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut></device>";
}

int modelOfType(const std::string& type) {
    for (int m = 0; m < XCDriverTCPDeviceVONOD::kModelCount; ++m) {
        XCString narrow;
        wideToUtf8(narrow, XCWString(XCDriverTCPDeviceVONOD::modelType(m)));
        if (type == narrow.data())
            return m;
    }
    return -1;
}

// Opens the file creation to the history test.
class VonodForTest : public XCDriverTCPDeviceVONOD {
public:
    using XCDriverTCPDeviceVONOD::XCDriverTCPDeviceVONOD;
    bool createStdFileForTest(const XCWString& path) { return createStdFile(path); }
};

std::unique_ptr<XCDriverTCPDeviceVONOD> loadMeter(const std::string& type, int port) {
    XmlDocument document;
    EXPECT_TRUE(document.parse(meterElement(type, port).c_str()));
    std::unique_ptr<XCDriverTCPDeviceVONOD> meter(new VonodForTest(modelOfType(type)));
    EXPECT_EQ(1, meter->loadConfig(document.getRoot()));
    return meter;
}

// "--registers" of registers 0 to the highest given (others 0).
std::string registerSetting(const std::map<int, int>& values) {
    const int last = values.rbegin()->first;
    std::string text = "0=";
    for (int r = 0; r <= last; ++r) {
        auto it = values.find(r);
        text += (r ? "," : "") + std::to_string(it == values.end() ? 0 : it->second);
    }
    return text;
}

bool valueOf(XCDriverTCPDeviceVONOD& meter, const wchar_t* name, double& out) {
    XCDriver::VariableHandle handle = 0;
    if (!meter.getVariableHandle(name, handle))
        return false;
    XCValue value;
    if (meter.getVariableStatusByHandle(handle) == 0 || !meter.getVariableValueByHandle(handle, value) ||
        value.getType() != XCValue::TypeDouble)
        return false;
    out = value.getDouble();
    return true;
}

bool enabled(XCDriverTCPDeviceVONOD& meter, const wchar_t* name) {
    XCDriver::VariableHandle handle = 0;
    if (!meter.getVariableHandle(name, handle))
        return false;
    return meter.isVariableEnabledByHandle(handle);
}

class VonodMeter : public ::testing::Test {
protected:
    void SetUp() override { installDriverApplicationHooks(&hooks); }
    void TearDown() override { installDriverApplicationHooks(nullptr); }

    // Starts a slave with the registers and a meter of the type on it, and
    // waits for a whole poll cycle.
    std::unique_ptr<XCDriverTCPDeviceVONOD> pollOnce(const std::string& type,
                                                     const std::map<int, int>& registers,
                                                     const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--tcp", "--registers", registerSetting(registers), "--bits",
                                         "0=0",   "--log",       folder.at("requests.log")};
        args.insert(args.end(), extra.begin(), extra.end());
        const int port = startSlave(slave, args);
        EXPECT_GT(port, 0);
        std::unique_ptr<XCDriverTCPDeviceVONOD> meter = loadMeter(type, port);
        EXPECT_NE(nullptr, meter->getConnection());
        EXPECT_EQ(1, meter->start());
        return meter;
    }
    static bool cycled(XCDriverTCPDeviceVONOD& meter) {
        return meter.getStatus() == XCDriver::STATUS_OK && meter.hasNewData();
    }

    ScratchFolder folder;
    RecordingHooks hooks;
    std::unique_ptr<PeerProcess> slave;
};

struct Expected {
    const wchar_t* name;
    double value;
};

void expectValues(XCDriverTCPDeviceVONOD& meter, const std::vector<Expected>& cases) {
    for (const Expected& c : cases) {
        double value = -12345;
        EXPECT_TRUE(valueOf(meter, c.name, value)) << std::wstring(c.name);
        EXPECT_NEAR(c.value, value, 1e-9) << std::wstring(c.name);
    }
}

// Map 1 (model code 311): voltages and currents in tenths, frequencies in
// hundredths, 16-bit powers scaled by 0.1 with the reactive power split by
// its sign, power factors signed, unscaled 32-bit energies low word first.
TEST_F(VonodMeter, RegisterMapOneDecodes) {
    std::map<int, int> r = {
        {0, 2301}, {1, 2302}, {2, 2303},    {3, 51},   {4, 52},      {5, 53},      {6, 5000},    {7, 5001},
        {8, 5002}, {9, 4999}, {10, 100},    {11, 200}, {12, 300},    {13, 600},    {14, 0xFFF6}, {15, 20},
        {16, 0},   {17, 50},  {18, 110},    {19, 210}, {20, 310},    {21, 630},    {22, 95},     {23, 0xFF9C},
        {24, 90},  {25, 93},  {26, 1000},   {27, 0},   {28, 0x5678}, {29, 0x1234}, {32, 7},      {34, 11},
        {40, 44},  {42, 22},  {48, 0xFFFF}, {49, 1},   {50, 311},    {51, 7}};
    std::unique_ptr<XCDriverTCPDeviceVONOD> meter = pollOnce("VONODTRI", r);
    ASSERT_TRUE(waitUntil([&] { return cycled(*meter); }, 30000));
    EXPECT_EQ(1, meter->getRegisterMap());
    EXPECT_DOUBLE_EQ(0.1, meter->getPowerScale());
    EXPECT_EQ(std::wstring(L"VONODTRI"), meter->getType());
    expectValues(*meter,
                 {{L"VI1", 230.1}, {L"VI3", 230.3}, {L"AI2", 5.2},  {L"HZI1", 50.0},     {L"HZI3", 50.02},
                  {L"HZI", 49.99}, {L"API1", 10.0}, {L"API", 60.0}, {L"CPI1", 1.0},      {L"IPI1", 0.0},
                  {L"IPI2", 2.0},  {L"CPI2", 0.0},  {L"IPI", 5.0},  {L"VAI3", 31.0},     {L"PFI1", 0.95},
                  {L"PFI2", -1.0}, {L"PFI", 0.93},  {L"AE1", 1000}, {L"AE2", 305419896}, {L"AE", 7},
                  {L"IE1", 11},    {L"IE", 44},     {L"CE1", 22},   {L"CE", 131071}});
    // Not extended: no harmonics or distortion read; map 1 reads no angles
    // and the plain meter has no AII.
    EXPECT_FALSE(enabled(*meter, L"AII"));
    EXPECT_FALSE(enabled(*meter, L"ANGLEVI1"));
    double unused;
    EXPECT_FALSE(valueOf(*meter, L"ARM1V1", unused));
    const std::string log = folder.read("requests.log");
    EXPECT_NE(std::string::npos, log.find("fc 3 addr 26 count 26"));
    EXPECT_EQ(std::string::npos, log.find("addr 94 count 15"));
    EXPECT_EQ(std::string::npos, log.find("addr 70 count 3"));
    meter->stop();
}

// Map 2 (model code 332) on an extended three-phase box: every step of the
// cycle, harmonics and distortion included, and the phase angles.
TEST_F(VonodMeter, RegisterMapTwoDecodesEveryStep) {
    std::map<int, int> r = {
        {0, 1500},    {1, 0},      {2, 0x86A0}, {3, 1},     {4, 0},     {5, 0},     {6, 2500},  {7, 0},
        {8, 0xFC18},  {9, 0xFFFF}, {10, 750},   {11, 0},    {12, 0},    {13, 0},    {14, 0},    {15, 0},
        {16, 1600},   {17, 0},     {18, 0},     {19, 0},    {20, 0},    {21, 0},    {22, 2600}, {23, 0},
        {24, 12345},  {25, 0},     {30, 0},     {31, 1},    {32, 500},  {40, 300},  {46, 1},    {47, 0},
        {48, 1234},   {49, 0},     {50, 332},   {51, 9},    {52, 0},    {53, 1},    {54, 99},   {55, 0},
        {58, 23012},  {59, 23023}, {60, 23034}, {62, 5001}, {63, 5002}, {64, 5003}, {65, 5000}, {66, 98},
        {67, 0xFFCE}, {68, 100},   {69, 97},    {70, 1200}, {71, 2405}, {72, 3600}, {73, 41},   {74, 42},
        {75, 43},     {76, 50},    {79, 31},    {87, 77},   {90, 12},   {91, 21},   {92, 22},   {93, 23},
        {94, 2300},   {95, 2301},  {96, 2302},  {97, 15},   {106, 3},   {108, 9}};
    std::unique_ptr<XCDriverTCPDeviceVONOD> meter = pollOnce("VONODBOXTRI", r);
    ASSERT_TRUE(waitUntil([&] { return cycled(*meter); }, 30000));
    EXPECT_EQ(2, meter->getRegisterMap());
    EXPECT_TRUE(meter->isExtended());
    expectValues(
        *meter,
        {{L"VI1", 230.12},     {L"VI3", 230.34}, {L"AI1", 12.34},  {L"AI2", 655.36},     {L"AI3", 0.99},
         {L"HZI2", 50.02},     {L"HZI", 50.0},   {L"API1", 1.5},   {L"API2", 100.0},     {L"API", 2.5},
         {L"CPI1", 1.0},       {L"IPI1", 0.0},   {L"IPI2", 0.75},  {L"VAI1", 1.6},       {L"VAI", 2.6},
         {L"PFI1", 0.98},      {L"PFI2", -0.5},  {L"PFI", 0.97},   {L"AE1", 123.45},     {L"AE", 655.36},
         {L"IE1", 5.0},        {L"CE1", 3.0},    {L"CE", 0.01},    {L"ANGLEVI1", 120.0}, {L"ANGLEVI2", 240.5},
         {L"ANGLEVI3", 360.0}, {L"DAI1", 4.1},   {L"DAI3", 4.3},   {L"DVI2", 2.2},       {L"ARM1V1", 230.0},
         {L"ARM1V3", 230.2},   {L"ARM3V1", 1.5}, {L"ARM9V1", 0.3}, {L"ARM9V3", 0.9},     {L"ARM1A1", 5.0},
         {L"ARM3A1", 3.1},     {L"ARM7A3", 7.7}, {L"ARM9A3", 1.2}});
    // AII is the MAX meters' alone.
    EXPECT_FALSE(enabled(*meter, L"AII"));
    EXPECT_TRUE(enabled(*meter, L"ANGLEVI1"));
    meter->stop();
}

// What identification makes of a meter, by type and model code.
TEST_F(VonodMeter, IdentificationRefinesTheModel) {
    const struct {
        const char* type;
        int code;
        const wchar_t* becomes;
        int map;
        double scale;
        bool singlePhase;
        bool aii;
        bool angles;
        bool written;
    } cases[] = {
        {"VONOD", 132, L"VONODBOX", 2, 0.1, true, false, true, true},
        {"VONODTRI", 132, L"VONODTRI", 2, 0.1, false, false, true, false},
        {"VONOD", 300, L"VONODTRI", 0, 0.0001, false, false, false, true},
        {"VONODMAX", 222, L"VONODMAX2S", 2, 0.1, false, true, true, true},
        {"VONOD", 101, L"VONODMONO", 1, 0.1, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + std::to_string(c.code));
        const size_t before = hooks.changesSoFar().size();
        std::unique_ptr<XCDriverTCPDeviceVONOD> meter = pollOnce(c.type, {{50, c.code}, {108, 0}});
        ASSERT_TRUE(waitUntil([&] { return cycled(*meter); }, 30000));
        EXPECT_EQ(std::wstring(c.becomes), meter->getType());
        EXPECT_EQ(c.map, meter->getRegisterMap());
        EXPECT_DOUBLE_EQ(c.scale, meter->getPowerScale());
        EXPECT_EQ(c.singlePhase, meter->isSinglePhase());
        EXPECT_EQ(c.aii, enabled(*meter, L"AII"));
        EXPECT_EQ(c.angles, enabled(*meter, L"ANGLEVI1"));
        EXPECT_TRUE(enabled(*meter, L"VI1"));
        EXPECT_TRUE(enabled(*meter, L"AE1E"));
        for (const wchar_t* phase : {L"VI2", L"API", L"PFI3", L"HZI", L"AE2", L"AE", L"IE3B"})
            EXPECT_EQ(!c.singlePhase, enabled(*meter, phase)) << std::wstring(phase);
        // Harmonics of every phase stay, whatever the phases.
        EXPECT_TRUE(enabled(*meter, L"ARM3V2"));
        const std::vector<std::wstring> changes = hooks.changesSoFar();
        ASSERT_EQ(before + (c.written ? 1 : 0), changes.size());
        if (c.written) {
            EXPECT_EQ(L"M1=" + std::wstring(c.becomes), changes.back());
        }
        meter->stop();
        slave.reset();
    }
    EXPECT_EQ(5, hooks.renewalsSoFar());
}

// Requests: 14 sets coil 0 on the meter; 1 reads the model (and, for a MAX
// meter, its scale); a meter with an unknown code is another device.
TEST_F(VonodMeter, RequestsAndUnknownModelCodes) {
    std::unique_ptr<XCDriverTCPDeviceVONOD> meter = pollOnce("VONODMAX", {{50, 221}, {51, 40000}, {108, 0}});
    ASSERT_TRUE(waitUntil([&] { return cycled(*meter); }, 30000));
    XmlDocument document;
    EXPECT_EQ(0, meter->lineRequest(14, nullptr, meter.get(), &document));
    EXPECT_NE(std::string::npos, folder.read("requests.log").find("set 5 addr 0 values 1"));
    XmlDocument setup;
    EXPECT_EQ(0, meter->lineRequest(1, nullptr, meter.get(), &setup));
    ASSERT_NE(nullptr, setup.getRoot());
    XCWString model, scale;
    setup.getRoot()->getChildText(model, L"information/model", L"");
    setup.getRoot()->getChildText(scale, L"information/scale", L"");
    EXPECT_EQ(L"Max", std::wstring(model.data()));
    EXPECT_EQ(L"40000", std::wstring(scale.data()));
    for (int unsupported : {32, 35, 46, 47})
        EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED,
                  meter->lineRequest(unsupported, nullptr, meter.get(), &document));
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, meter->lineRequest(2, nullptr, meter.get(), &document));
    meter->stop();
    slave.reset();

    std::unique_ptr<XCDriverTCPDeviceVONOD> other = pollOnce("VONOD", {{50, 999}, {108, 0}});
    ASSERT_TRUE(waitUntil([&] { return other->getStatus() == XCDriver::STATUS_OTHER_MODEL; }, 30000));
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, other->lineRequest(1, nullptr, other.get(), &document));
    EXPECT_EQ(std::wstring(L"VONOD"), other->getType());
    other->stop();
}

// Answers one byte short of their byte count are never decoded: each
// counts an error, and the meter ends in the time-out status.
TEST_F(VonodMeter, ShortAnswersAreNotDecoded) {
    std::unique_ptr<XCDriverTCPDeviceVONOD> meter =
        pollOnce("VONODTRI", {{0, 2301}, {50, 311}, {108, 0}}, {"--mode", "shortpoll"});
    ASSERT_TRUE(waitUntil([&] { return meter->getStatus() == XCDriver::STATUS_TIMEOUT; }, 30000));
    double value;
    EXPECT_FALSE(valueOf(*meter, L"VI1", value));
    EXPECT_FALSE(meter->hasNewData());
    meter->stop();
}

// ------------------------------------------------------------------ history

class VonodRecordSet : public HistoryRecordSet {
public:
    class VonodRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit VonodRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<VonodRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new VonodRow());
        return row.get();
    }
    std::map<int64_t, std::unique_ptr<VonodRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

uint32_t packedDate(int month, int day, int hour, int minute, int second) {
    return (((((0u * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second);
}

// The STD code word of a stored variable: its type bits and store code.
int storeWord(XCDriverTCPDeviceVONOD& meter, uint32_t code) {
    XCVSVariable* variable = meter.findVariableByCode(code);
    XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
    EXPECT_NE(nullptr, store);
    return store ? (store->getStoreType() | store->getStoreCode()) : 0;
}

// Energies are read as period increments, across the counter's wrap after
// 999999999; other quantities as stored.
TEST(VonodHistory, EnergiesCrossTheCounterWrap) {
    ScratchFolder root;
    XCSystemEventsServer events;
    initLogSystem(L"NONE", L"", nullptr);
    XCHostPath::setRoot(root.path());
    {
        std::unique_ptr<XCDriverTCPDeviceVONOD> meter = loadMeter("VONODTRI", 1502);
        const uint32_t ae = packStructuredCode(0, 4, 0, 0, 0, 0, 0, FamilyActiveEnergy);
        const uint32_t aeBegin = packStructuredCode(0, 4, 0, 0, 0, 1, 0, FamilyActiveEnergy);
        const uint32_t voltage = packStructuredCode(1, 1, 0, 0, 0, 0, 0, FamilyVoltagePN);
        root.makeDirs("data");
        const std::string json =
            "{\"name\":\"VONOD\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,900]],"
            "\"records\":{\"codes\":[4409," +
            std::to_string(storeWord(*meter, ae)) + "," + std::to_string(storeWord(*meter, voltage)) +
            "],\"rows\":[[" + std::to_string(packedDate(3, 1, 0, 15, 0)) + ",999999990,230],[" +
            std::to_string(packedDate(3, 1, 0, 30, 0)) + ",5,231],[" +
            std::to_string(packedDate(3, 1, 0, 45, 0)) + ",25,232]]}}";
        ProgramResult written = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", root.at("data/m.std")}, json);
        ASSERT_EQ(0, written.exitCode) << written.output;

        VonodRecordSet set({ae, aeBegin, voltage});
        EXPECT_TRUE(meter->readHistoryFile(set, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                           XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), L"/data/m.std"));
        auto row = [&](int minute) -> const std::map<int, double>* {
            auto it = set.rows.find(XCDateTime(2024, 3, 1, 0, minute, 0, 0, 0).toUnixSeconds());
            return it == set.rows.end() ? nullptr : &it->second->cells;
        };
        ASSERT_NE(nullptr, row(15));
        ASSERT_NE(nullptr, row(30));
        // 999999990 -> 5: 9 to the maximum, 1 to wrap to 0, 5 after.
        EXPECT_DOUBLE_EQ(15, row(15)->at(0));
        EXPECT_DOUBLE_EQ(999999990, row(15)->at(1));
        EXPECT_DOUBLE_EQ(231, row(15)->at(2));
        EXPECT_DOUBLE_EQ(20, row(30)->at(0));

        // A set asking for none of the meter's variables reads nothing.
        VonodRecordSet none({});
        EXPECT_FALSE(meter->readHistoryFile(none, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                            XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), L"/data/m.std"));

        // New files are named after the meter and hold the period's header.
        ASSERT_TRUE(static_cast<VonodForTest&>(*meter).createStdFileForTest(XCWString(L"/data/new.std")));
        ProgramResult dump = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", root.at("data/new.std")});
        ASSERT_EQ(0, dump.exitCode);
        EXPECT_NE(std::string::npos, dump.output.find("name VONOD\n")) << dump.output;
        EXPECT_NE(std::string::npos, dump.output.find("version Alpha\n"));
    }
    XCHostPath::resetRoot();
}

} // namespace
