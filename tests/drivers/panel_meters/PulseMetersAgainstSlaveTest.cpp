#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SerialMeterAgainstSlave.h"
#include "datafiles/StdFileLayout.h"
#include "drivers/panel_meters/XCDriverDeviceJATE.h"
#include "drivers/panel_meters/XCDriverDeviceTOREL.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

// The TOREL and JATE energy meters against a pymodbus slave on a pty pair:
// identification by serial number and set-up (which steps a cycle reads and
// which variables are enabled), the decoding of the energy blocks, inputs
// and outputs, forced outputs, the command coils, the set-up document read
// and written, and the station and speed change.

namespace {

// A meter's registers and coils as the slave serves them.
struct PulseMeterImage {
    uint32_t serial = 1015000000u;
    std::vector<uint32_t> regs = std::vector<uint32_t>(64, 0);
    // Registers 1100-1126.
    std::vector<uint32_t> setup = std::vector<uint32_t>(27, 0);
    std::vector<uint32_t> comm = {7, 3, 0, 1, 0};
    // Coils 0-21 (Modbus order) and the description coils 10000-10095,
    // given by their number (each data byte's most significant bit first).
    std::vector<uint32_t> coils = std::vector<uint32_t>(22, 0);
    std::vector<int> description;

    void put(int address, uint32_t value) {
        regs[static_cast<size_t>(address)] = value >> 16;
        regs[static_cast<size_t>(address) + 1] = value & 0xFFFF;
    }
    uint32_t& at(int address) { return setup[static_cast<size_t>(address - 1100)]; }
    void put32(int address, uint32_t value) {
        at(address) = value >> 16;
        at(address + 1) = value & 0xFFFF;
    }
};

class PulseMetersAgainstSlave : public SerialMeterAgainstSlave {
protected:
    void startPulseMeterSlave(const PulseMeterImage& m, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {
            "--registers", "0=" + meterList(m.regs), "--registers", "1000=" + meterList(m.comm),
            "--registers", "1100=" + meterList(m.setup),
            // "000105": version 1.05.
            "--registers", "1400=12336,12337,12341", "--registers",
            "10000=" + std::to_string(m.serial >> 16) + "," + std::to_string(m.serial & 0xFFFF), "--bits",
            "0=" + meterList(m.coils), "--bits",
            "10000=" + meterList(meterDescriptionCoils(96, m.description)),
            // The command coils.
            "--bits", "2100=0,0,0,0", "--bits", "11000=0", "--bits", "12003=0"};
        args.insert(args.end(), extra.begin(), extra.end());
        startMeterSlave(args);
    }
};

} // namespace

// The meter's set-up decides which blocks a cycle reads, which variables
// are enabled and which are stored.
TEST_F(PulseMetersAgainstSlave, JateStepsAndVariablesFollowTheSetup) {
    struct Case {
        const char* name;
        bool tariffs;
        bool partialShown;
        bool fourQuadrants;
        uint32_t pulses1; // active output's pulse constant (output 1 fitted)
        std::vector<std::string> reads;
        std::vector<const wchar_t*> on;
        std::vector<const wchar_t*> off;
    };
    const Case cases[] = {
        {"tariffs, partials hidden, no switchable output",
         true,
         false,
         true,
         100,
         {"fc 4 addr 0 count 12", "fc 4 addr 12 count 12", "fc 4 addr 24 count 12", "fc 4 addr 36 count 12",
          "fc 1 addr 20 count 2"},
         {L"AET1", L"NIET3", L"ACTTARIFF", L"NAE"},
         {L"DI1", L"DI2", L"C1", L"C2", L"PAE", L"DO1", L"DO2"}},
        {"inputs: pulses and state, partials shown, output 1 switchable, two quadrants",
         false,
         true,
         false,
         0,
         {"fc 4 addr 0 count 12", "fc 4 addr 48 count 12", "fc 4 addr 60 count 4", "fc 1 addr 0 count 8",
          "fc 1 addr 20 count 2"},
         {L"C1", L"DI2", L"PAE", L"PCE", L"DO1"},
         {L"AET1", L"ACTTARIFF", L"DI1", L"C2", L"NAE", L"NCE", L"NIE", L"PNAE", L"DO2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PulseMeterImage m;
        m.description = {10003, 10002};
        m.put32(1110, c.pulses1);
        m.put32(1112, 10);
        m.at(1106) = c.fourQuadrants ? 1 : 0;
        m.at(1109) = c.partialShown ? 1 : 0;
        m.at(1117) = c.tariffs ? 1 : 0;
        m.at(1118) = 0; // input 1 counts pulses
        m.at(1121) = 3;
        m.at(1122) = 1; // input 2 reports a state
        m.put(60, 123456);
        m.put(62, 999);
        m.coils[20] = 1; // input 1 off
        m.coils[21] = 0; // input 2 on
        startPulseMeterSlave(m);
        std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        std::remove(log.c_str());
        cycle(*d);
        EXPECT_EQ(c.reads, meterLog("fc ")) << c.name;
        for (const wchar_t* name : c.on)
            EXPECT_TRUE(meterEnabled(*d, name)) << meterNarrow(name);
        for (const wchar_t* name : c.off)
            EXPECT_FALSE(meterEnabled(*d, name)) << meterNarrow(name);
        EXPECT_EQ(c.pulses1 == 0 ? 1 : 0, d->getOutputCount());
        // The forced-values selection only with a switchable output.
        EXPECT_EQ(c.pulses1 == 0, d->getSelectionFlags().test(3));
        // A disabled counter is left out of a new month file's records
        // (NAE's record code 2076, below the value type's bits).
        StdFileLayout layout("DrvJATE", "Alpha", true);
        d->buildStdLayout(layout);
        const bool naeStored = std::any_of(layout.recordCodes.begin(), layout.recordCodes.end(),
                                           [](int code) { return (code & 0xFFF) == 2076; });
        EXPECT_EQ(c.fourQuadrants, naeStored) << ::testing::PrintToString(layout.recordCodes);
        if (c.tariffs) {
            // Input 1 off, input 2 on: tariff 1.
            EXPECT_EQ(1.0, meterValue(*d, L"ACTTARIFF"));
        } else {
            EXPECT_DOUBLE_EQ(123.456, meterValue(*d, L"C1"));
            EXPECT_EQ(1.0, meterValue(*d, L"DI2"));
            EXPECT_EQ(-12345.0, meterValue(*d, L"C2"));
            EXPECT_EQ(-12345.0, meterValue(*d, L"DI1"));
        }
    }
}

// Each counter of a block goes to its own variable (the meter keeps them
// in the order A, NA, I, NC, NI, C), scaled by 0.01; a pulse count with
// decimals 0 is the register itself.
TEST_F(PulseMetersAgainstSlave, JateBlocksDecodeIntoTheirCounters) {
    PulseMeterImage m;
    m.at(1106) = 1;
    m.at(1109) = 1;
    m.at(1117) = 1;
    for (int k = 0; k < 24; ++k)
        m.put(2 * k, static_cast<uint32_t>(100 * (k + 1) + 1));
    startPulseMeterSlave(m);
    std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double value;
    } cases[] = {
        {L"AE", 1.01},     {L"NAE", 2.01},   {L"IE", 3.01},    {L"NCE", 4.01},   {L"NIE", 5.01},
        {L"CE", 6.01},     {L"AET1", 7.01},  {L"NAET1", 8.01}, {L"IET1", 9.01},  {L"NCET1", 10.01},
        {L"NIET1", 11.01}, {L"CET1", 12.01}, {L"AET2", 13.01}, {L"CET3", 24.01},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, meterValue(*d, c.name), 1e-9) << meterNarrow(c.name);

    PulseMeterImage counting;
    counting.at(1118) = 0;
    counting.at(1121) = 0;
    counting.at(1122) = 0;
    counting.at(1125) = 2;
    counting.put(60, 4321);
    counting.put(62, 4321);
    startPulseMeterSlave(counting);
    d = makeMeter<XCDriverDeviceJATE>("JATE");
    cycle(*d);
    EXPECT_EQ(0, d->getInput1Decimals());
    EXPECT_DOUBLE_EQ(4321.0, meterValue(*d, L"C1"));
    EXPECT_DOUBLE_EQ(43.21, meterValue(*d, L"C2"));
}

// A forced DO1 goes out on coil 0; the meter shows DO1 on coil 1 and DO2 on
// coil 0, a coil that is off reading as an output that is on.
TEST_F(PulseMetersAgainstSlave, ForcedOutputIsWrittenToItsCommandCoil) {
    PulseMeterImage m;
    m.description = {10003, 10002};
    m.coils[1] = 1;
    startPulseMeterSlave(m);
    std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
    cycle(*d);
    ASSERT_EQ(2, d->getOutputCount());
    EXPECT_EQ(0.0, meterValue(*d, L"DO1"));
    EXPECT_EQ(1.0, meterValue(*d, L"DO2"));
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"DO1")->getCode(), 1.0));
    cycle(*d);
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 0 values 1"}, meterLog("set "));
    EXPECT_FALSE(d->findVariable(L"DO1")->hasForcedValue());
    EXPECT_EQ(0.0, meterValue(*d, L"DO1"));
    EXPECT_EQ(0.0, meterValue(*d, L"DO2"));
}

// Only the model's serial numbers are identified; another model gives
// status 66 on the poll and 4104 to a request.
TEST_F(PulseMetersAgainstSlave, OnlyTheModelsSerialNumbersAreIdentified) {
    const struct {
        const char* type;
        uint32_t serial;
        int status;
        int identity;
    } cases[] = {{"JATE", 1015000000u, 1, 0},      {"JATE", 1020000000u, 66, 4104},
                 {"JATE", 4265000000u, 66, 4104},  {"TOREL", 4265000000u, 1, 0},
                 {"TOREL", 4270000000u, 66, 4104}, {"TOREL", 1015000000u, 66, 4104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.serial));
        PulseMeterImage m;
        m.serial = c.serial;
        startPulseMeterSlave(m);
        std::unique_ptr<XCDriverDevicePulseMeter> d = makeMeter<XCDriverDevicePulseMeter>(c.type);
        cycle(*d);
        EXPECT_EQ(c.status, d->getStatus());
        EXPECT_EQ(c.identity, d->verifyIdentity(&line));
        if (c.status == 66) {
            EXPECT_TRUE(meterLog("fc 4 addr 0 ").empty());
        }
    }
}

// The counter reset and the pulse reset go out behind the enable coil,
// which is switched off again also when the command is not taken.
TEST_F(PulseMetersAgainstSlave, CommandsAreSentBehindTheEnableCoil) {
    const struct {
        const char* type;
        int request;
        bool refused;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {"JATE",
         14,
         false,
         0,
         {"set 5 addr 11000 values 1", "set 5 addr 2101 values 1", "set 5 addr 11000 values 0"}},
        {"JATE",
         23,
         false,
         0,
         {"set 5 addr 11000 values 1", "set 5 addr 2103 values 1", "set 5 addr 11000 values 0"}},
        {"TOREL", 14, true, 4100, {"set 5 addr 11000 values 1", "set 5 addr 11000 values 0"}},
        {"TOREL", 23, false, 4097, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.request));
        PulseMeterImage m;
        m.serial = std::string(c.type) == "JATE" ? 1015000000u : 4265000000u;
        std::vector<std::string> extra;
        if (c.refused)
            extra = {"--refuse", "5:2101=1"};
        startPulseMeterSlave(m, extra);
        std::unique_ptr<XCDriverDevicePulseMeter> d = makeMeter<XCDriverDevicePulseMeter>(c.type);
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.request, nullptr, nullptr));
        EXPECT_EQ(c.writes, meterLog("set "));
    }
}

// The set-up document of a JATE: the firmware, then each item in register
// order, codes turned into their texts.
TEST_F(PulseMetersAgainstSlave, JateSetupIsReadIntoItsDocument) {
    PulseMeterImage m;
    m.at(1106) = 0;
    m.at(1107) = 30;
    m.at(1108) = 0;
    m.at(1109) = 2;
    m.put32(1110, 1000);
    m.put32(1112, 0);
    m.at(1114) = 1;
    m.at(1115) = 7;
    m.at(1117) = 0;
    m.at(1118) = 0;
    m.put32(1119, 0xFFFFFFFEu);
    m.at(1121) = 3;
    m.at(1122) = 4;
    m.put32(1123, 500);
    m.at(1126) = 0;
    startPulseMeterSlave(m);
    std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
    XCHttpTaskProgress progress;
    XmlDocument document;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    XCString text;
    document.getRoot()->writeTo(text);
    EXPECT_EQ(
        "<deviceCfg><information><version>1.05</version><quadrants>2</quadrants>"
        "<backlightTime>30</backlightTime><hideReactive>T</hideReactive><hidePartial>F</hidePartial>"
        "<currentDirection>UP</currentDirection></information><inputs><workingMode>DIGITALS</workingMode>"
        "<input1><mode>PULSES</mode><numPulses>-2</numPulses><decimals>3</decimals></input1>"
        "<input2><mode>STATUS</mode><numPulses>500</numPulses><decimals>0</decimals></input2></inputs>"
        "<activeOutput><pulses>1000</pulses><variable>ACTIVE-</variable></activeOutput>"
        "<reactiveOutput><pulses>0</pulses></reactiveOutput></deviceCfg>",
        std::string(text.data()));
    EXPECT_EQ(100.0, progress.getPercentDone());
}

// TOREL's document holds its transformer ratios and the voltage input of
// its description coils (10009-10011, first one most significant).
TEST_F(PulseMetersAgainstSlave, TorelSetupHoldsRatiosAndVoltageInput) {
    PulseMeterImage m;
    m.serial = 4265000000u;
    m.description = {10010};
    m.put32(1100, 20000);
    m.at(1102) = 110;
    m.put32(1103, 100);
    m.at(1105) = 5;
    m.at(1115) = 1;
    startPulseMeterSlave(m);
    std::unique_ptr<XCDriverDeviceTOREL> d = makeMeter<XCDriverDeviceTOREL>("TOREL");
    XmlDocument document;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
    const XmlNode* root = document.getRoot();
    XCWString text;
    const struct {
        const wchar_t* path;
        const wchar_t* text;
    } cases[] = {{L"information/voltageInput", L"500V"},
                 {L"transformationRelation/primaryVoltage", L"20000"},
                 {L"transformationRelation/secondaryVoltage", L"110"},
                 {L"transformationRelation/primaryCurrent", L"100"},
                 {L"transformationRelation/secondaryCurrent", L"5"},
                 {L"reactiveOutput/variable", L"CAPACITIVE+"}};
    for (const auto& c : cases) {
        root->getChildText(text, c.path, L"(none)");
        EXPECT_TRUE(text.equals(c.text)) << meterNarrow(c.path) << " " << meterNarrow(text.data());
    }
    EXPECT_EQ(nullptr, root->findNode(L"inputs"));
}

// A written set-up: JATE's fixed ratios, then the document's items in
// register order, then the apply coil; an item the document lacks keeps
// the meter's value; a refused write starts the attempt again from the
// first register.
TEST_F(PulseMetersAgainstSlave, SetupIsWrittenItemByItemThenApplied) {
    PulseMeterImage m;
    startPulseMeterSlave(m, {"--refuse-once", "16:1117=1"});
    std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
    XmlDocument document;
    XmlNode* root = document.createRoot(L"deviceCfg");
    root->addChild(L"information")->setChildText(L"quadrants", L"4");
    XmlNode* inputs = root->addChild(L"inputs");
    inputs->setChildText(L"workingMode", L"TARIFFS");
    inputs->addChild(L"input1")->setChildText(L"numPulses", L"-2");
    XmlNode* reactive = root->addChild(L"reactiveOutput");
    reactive->setChildText(L"variable", L"CAPACITIVE-");
    reactive->setChildText(L"pulses", L"70000");
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
    EXPECT_EQ(100.0, progress.getPercentDone());
    const std::vector<std::string> attempt = {"set 16 addr 1100 values 0,1", "set 16 addr 1102 values 1",
                                              "set 16 addr 1103 values 0,1", "set 16 addr 1105 values 5",
                                              "set 16 addr 1106 values 1",   "set 16 addr 1112 values 1,4464",
                                              "set 16 addr 1115 values 3"};
    std::vector<std::string> expected = attempt;
    expected.insert(expected.end(), attempt.begin(), attempt.end());
    expected.insert(expected.end(), {"set 16 addr 1117 values 1", "set 16 addr 1119 values 65535,65534",
                                     "set 5 addr 12003 values 1"});
    EXPECT_EQ(expected, meterLog("set "));

    // A number its registers cannot hold refuses the document unwritten.
    std::remove(log.c_str());
    inputs->findNode(L"input1")->setChildText(L"decimals", L"70000");
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &document));
    EXPECT_TRUE(meterLog("set ").empty());
}

// A station and speed change: register 1000 only for a new station, then
// the speed index and 1002-1004, then the apply coil; no change, no write;
// a speed the meter does not have, no traffic.
TEST_F(PulseMetersAgainstSlave, StationAndSpeedChange) {
    const struct {
        int station;
        int speedCode;
        int result;
        std::vector<std::string> writes;
        bool read;
    } cases[] = {
        {0, 15, 0, {}, false},
        {0, 0, 1, {}, true},
        {1,
         14,
         1,
         {"set 16 addr 1001 values 4", "set 16 addr 1002 values 0", "set 16 addr 1003 values 1",
          "set 16 addr 1004 values 0", "set 5 addr 12003 values 1"},
         true},
        {9,
         9,
         1,
         {"set 16 addr 1000 values 9", "set 16 addr 1001 values 0", "set 16 addr 1002 values 0",
          "set 16 addr 1003 values 1", "set 16 addr 1004 values 0", "set 5 addr 12003 values 1"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + " " + std::to_string(c.speedCode));
        startPulseMeterSlave(PulseMeterImage());
        std::unique_ptr<XCDriverDeviceJATE> d = makeMeter<XCDriverDeviceJATE>("JATE");
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speedCode));
        EXPECT_EQ(c.writes, meterLog("set "));
        EXPECT_EQ(c.read, !meterLog("fc 4 addr 1001 count 1").empty());
        EXPECT_EQ(1, d->getStationNumber());
    }
}
