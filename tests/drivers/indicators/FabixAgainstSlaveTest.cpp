/*
 * Drives the real FABIX driver over a serial line against a slave process, then compares what the
 * driver shows, returns and sends with what the slave was given and logged. The fixture owns the
 * pty pair, the open line, the slave and its request log. A test starts a slave with chosen
 * registers, builds a driver through the model registry, usually runs a poll cycle, then checks
 * variables, return codes and log lines. Starting a slave discards the old log, so it has to come
 * before the driver calls whose traffic is checked. The units test at the end works without a
 * slave.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../framework/HistoryTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/indicators/XCDriverDeviceFABIX.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The FABIX H, O and U indicators polled against a pymodbus slave on a pty
// pair whose holding registers carry floats high word first: identity,
// readings, status and alarm words, forced LEDs and alarm types, the
// set-up document both ways, station and speed, and the month files.

namespace {

// Goes through UTF-8, so the ohm sign comes out as its two bytes \xce\xa9 and compares equal to a
// narrow literal.
std::string fabixSlaveNarrow(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

// A float as the two registers the device holds, "high,low".
std::string fabixWords(float value) {
    // memcpy takes the bit pattern without an aliasing cast. For 2.5f the bits are 0x40200000, so
    // the high word 0x4020 comes first and the result is "16416,0".
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF);
}

// Joins the word pairs in order, so value i starts 2 * i registers after the first one: {1.0f,
// 10.0f} gives "16256,0,16672,0".
std::string fabixFloats(const std::vector<float>& values) {
    std::string out;
    // An empty out marks the first value, which takes no comma before it.
    for (float v : values)
        out += (out.empty() ? "" : ",") + fabixWords(v);
    return out;
}

// A model: its type, identity, the floats it holds at 7004-7025 (eleven
// pairs) and what the variables show after a cycle.
struct FabixModelCase {
    // The key for the model registry, not just a label for the trace.
    const char* type;
    // Served as a float at 7000; the driver goes on polling only if it is the one of its own
    // model.
    float identity;
    // Served at 4000 and read at identification, where it decides units and, for HIKIS-424, which
    // inputs are polled.
    uint16_t measure;
    // Variable names with the values expected after one cycle, taken from kFabixReadings by
    // register.
    std::vector<std::pair<const wchar_t*, double>> values;
    // Float registers read in a cycle (7000 aside).
    std::vector<int> reads;
    // First registers that must not be asked for, although the slave does hold values there.
    std::vector<int> notRead;
};

// 7004 CONTROL, 7006 DSPMN, 7008 DSPMX, 7010 DSPI, 7012 TIME / AUX, 7014
// CNT1, 7016 CNT2 / ADC, 7018 TEMPERATURE, 7020 MERAW, 7022 EMF, 7024
// RESISTANCE.
const std::vector<float> kFabixReadings = {55.5f,   -1.25f, 99.5f,   12.5f,  3.5f,  1234.0f,
                                           4321.0f, 21.75f, 230.25f, 0.004f, 108.5f};

// Expected values follow from the position in kFabixReadings: DSPI is at 7010, index (7010 - 7004)
// / 2 = 3, hence 12.5. The list is static, so repeated calls return the same objects and cases can
// be compared by address.
const std::vector<FabixModelCase>& fabixModelCases() {
    static const std::vector<FabixModelCase> cases = {
        {"HIKIS-224",
         187.0f,
         1,
         {{L"DSPI", 12.5},
          {L"DSPMX", 99.5},
          {L"DSPMN", -1.25},
          {L"CONTROL", 55.5},
          {L"TIME", 3.5},
          {L"MERAW", 230.25}},
         {7010, 7008, 7006, 7004, 7012, 7020},
         {7014, 7016, 7018}},
        {"HIKIS-124",
         181.0f,
         0,
         {{L"DSPI", 12.5}, {L"AUX", 3.5}, {L"CNT1", 1234.0}, {L"CNT2", 4321.0}, {L"CONTROL", 55.5}},
         {7010, 7008, 7006, 7012, 7014, 7016, 7004},
         {7018, 7020}},
        // PT100: temperature and EMF read, not the resistance.
        {"HIKIS-424",
         183.0f,
         0,
         {{L"DSPI", 12.5}, {L"MERAW", 230.25}, {L"ADC", 4321.0}, {L"TEMPERATURE", 21.75}, {L"EMF", 0.004}},
         {7010, 7008, 7006, 7004, 7012, 7020, 7016, 7018, 7022},
         {7024}},
    };
    return cases;
}

// Tests share nothing but this set-up: gtest builds a new fixture for each of them, with its own
// pty pair, folders and line. The slave is not started here, because its registers depend on the
// case.
class FabixAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        // The cast holds only while the GRS line is built on an XCConnectionRS, which is where the
        // port number is set. It has to be set before open().
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        // A short limit keeps the test that polls a stopped slave from waiting long for its
        // answer.
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    // The line is closed before the slave is stopped, so the driver side lets go of the pty first.
    void TearDown() override {
        line.close();
        slave.reset();
    }
    // The slave of a model: identity, readings, measure code, status and
    // alarm words, and any further settings "FIRST=V,...".
    void startFabixSlave(float identity, uint16_t measure, uint16_t status, uint16_t alarms,
                         const std::vector<std::string>& more = {}) {
        // The old slave has to be gone before a new one opens the same pty end; two of them would
        // compete for the requests.
        slave.reset();
        // Without this the requests to an earlier slave would still be found by slaveLines() and
        // readLogged(), and the "not read" checks would fail.
        std::remove(log.c_str());
        // One "--registers" option fills a run of consecutive registers: the eleven floats after
        // 7004 take 22 registers, up to 7025, and the pair after 4048 puts the status at 4048 and
        // the alarms at 4049.
        std::vector<std::string> args = {
            "--rtu",       pty.slaveEnd(),
            "--log",       log,
            "--registers", "7000=" + fabixWords(identity),
            "--registers", "7004=" + fabixFloats(kFabixReadings),
            "--registers", "4000=" + std::to_string(measure),
            "--registers", "4048=" + std::to_string(status) + "," + std::to_string(alarms),
            "--registers", "7340=0"};
        // Each further setting needs its own "--registers" in front of it.
        for (const std::string& m : more)
            args.insert(args.end(), {"--registers", m});
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Builds the driver as the program would, from the registry entry of its type, and returns it
    // configured and started but not yet identified. The checks are EXPECT because gtest's ASSERT
    // macros can't be used in a function that returns a value.
    std::unique_ptr<XCDriverDeviceFABIX> makeFabix(const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create) << type;
        // The registry hands out the base type; the cast is right only for types whose create
        // function builds a FABIX.
        std::unique_ptr<XCDriverDeviceFABIX> d(
            static_cast<XCDriverDeviceFABIX*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        // The name becomes part of the history file names, as in "Panel 12-2025.tvf".
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        // Goes with the store ticks of the month file test, which are ten minutes apart around
        // midnight.
        e->setChildText(L"savePeriod", L"600");
        EXPECT_EQ(1, d->loadConfig(e));
        // Started after the configuration is loaded, so that it begins with this station, name and
        // period.
        d->start();
        return d;
    }
    // Steps the driver until pollStep() returns something other than 1, which here means that more
    // of the cycle is to come. The bound of 40 ends the loop after 39 steps if the driver keeps
    // answering 1; the tests then see it from the status.
    int cycle(XCDriverDeviceFABIX& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // Picks log lines by their start: "fc " for requests, "fc 3 " for register reads, "set " for
    // writes. The file is opened anew at each call, so lines added since the last call are seen;
    // without a log file the result is empty.
    std::vector<std::string> slaveLines(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::strlen(prefix), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // Matches the first register of a read, not registers further inside its range. The space
    // after the number keeps address 701 from matching "addr 7010 count 2".
    bool readLogged(int address) {
        for (const std::string& l : slaveLines("fc 3 "))
            if (l.find("addr " + std::to_string(address) + " ") != std::string::npos)
                return true;
        return false;
    }
    // A variable that is missing or has value status 0 yields -12345, which no case expects, so a
    // reading that never arrived can't pass as a 0.
    double value(XCDriverDeviceFABIX& d, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(name);
        EXPECT_NE(nullptr, v) << fabixSlaveNarrow(XCWString(name));
        double out = -12345.0;
        if (v && v->getValueStatus() != 0)
            v->getValueDouble(out);
        return out;
    }
    // Sensible after a cycle only, since the measure code sets the units at identification. The
    // variable has to exist in the model.
    std::string unitOf(XCDriverDeviceFABIX& d, const wchar_t* name) {
        XCWString text;
        formatUnitText(text, d.findVariable(name)->getValueInfo()->getUnits(), 0);
        return fabixSlaveNarrow(text);
    }

    // Members are destroyed from the last to the first, so the line and the slave go before the
    // log folder and the pty they use.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    // Empty while no slave runs; resetting it is how a test makes the device stop answering.
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// Each model reads its own floats in one cycle, skips the readings of
// another input kind, and takes status 1; the other models' identities give
// status 66 without an error counted and without a reading.
TEST_F(FabixAgainstSlave, EachModelPolledByItsIdentity) {
    for (const FabixModelCase& c : fabixModelCases()) {
        SCOPED_TRACE(c.type);
        startFabixSlave(c.identity, c.measure, 0, 0);
        // Built after the slave is up and anew for each case, so identification starts from
        // nothing.
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix(c.type);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        for (const auto& v : c.values)
            EXPECT_NEAR(v.second, value(*d, v.first), 1e-6) << fabixSlaveNarrow(XCWString(v.first));
        for (int r : c.reads)
            EXPECT_TRUE(readLogged(r)) << r;
        for (int r : c.notRead)
            EXPECT_FALSE(readLogged(r)) << r;
        EXPECT_TRUE(d->getSelectionFlags().test(3));

        for (const FabixModelCase& other : fabixModelCases()) {
            // Both loops walk the same static list, so equal addresses mean the same model.
            if (&other == &c)
                continue;
            // The new slave holds another model's identity while the driver below keeps the type
            // of c.
            startFabixSlave(other.identity, 0, 0, 0);
            // A new driver is needed: the previous one has already identified its own model.
            d = makeFabix(c.type);
            // The cycle ends at its first step, with 2 instead of 1, because nothing may be read
            // from a foreign model.
            EXPECT_EQ(2, d->pollStep(&line));
            EXPECT_EQ(66, d->getStatus());
            EXPECT_EQ(0, d->getErrorCount());
            // The direct check reports the mismatch through its return code, while polling reports
            // it through the status.
            EXPECT_EQ(4104, d->verifyIdentity(&line));
            // Covers both calls above: neither goes beyond the two registers of the identity.
            for (const std::string& l : slaveLines("fc "))
                EXPECT_EQ("fc 3 addr 7000 count 2", l);
        }
    }
}

// The measure code gives the units at identification; U also chooses the
// readings it makes.
TEST_F(FabixAgainstSlave, MeasureCodeGivesUnitsAndUInputKind) {
    // The codes are positions in the Measure tables: for HIKIS-424, 3 is REZL and shows ohms, 11
    // is 0_10U and shows volts, 12 is 0_20mA and shows milliamperes; for HIKIS-124, 2 is FREQH and
    // shows kHz.
    const struct {
        const char* type;
        float identity;
        uint16_t measure;
        const wchar_t* variable;
        const char* unit;
        std::vector<int> notRead;
    } cases[] = {
        {"HIKIS-224", 187.0f, 2, L"DSPI", "", {}},
        {"HIKIS-224", 187.0f, 3, L"MERAW", "A", {}},
        {"HIKIS-124", 181.0f, 2, L"DSPMX", "kHz", {}},
        {"HIKIS-124", 181.0f, 6, L"DSPI", "hh,mm", {}},
        {"HIKIS-124", 181.0f, 7, L"DSPI", "", {}},
        {"HIKIS-424", 183.0f, 3, L"MERAW", "\xce\xa9", {7018, 7022}},
        {"HIKIS-424", 183.0f, 11, L"MERAW", "V", {7018, 7022, 7024}},
        {"HIKIS-424", 183.0f, 12, L"MERAW", "mA", {7018, 7022, 7024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " measure " + std::to_string(c.measure));
        startFabixSlave(c.identity, c.measure, 0, 0);
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix(c.type);
        // Needed before unitOf(), as the units are set during this cycle.
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_EQ(c.unit, unitOf(*d, c.variable));
        for (int r : c.notRead)
            EXPECT_FALSE(readLogged(r)) << r;
        // The ADC at 7016 is read for every U input tried here, while the other readings depend on
        // the kind: the resistance is enabled for code 3 but not for 11 or 12, and temperature and
        // EMF are off for all three.
        if (std::string(c.type) == "HIKIS-424") {
            EXPECT_TRUE(readLogged(7016));
            EXPECT_EQ(c.measure == 3, d->findVariable(L"RESISTANCE")->getEnabled());
            EXPECT_FALSE(d->findVariable(L"TEMPERATURE")->getEnabled());
            EXPECT_FALSE(d->findVariable(L"EMF")->getEnabled());
        }
    }
}

// The status word bit by bit and the alarm word: states, LEDs, the LEDs
// that can go off, and O's counter bits.
TEST_F(FabixAgainstSlave, StatusAndAlarmWords) {
    // ST1_n is bit n of the status: 0x8009 has bits 0, 3 and 15. In the alarm word bits 0-3 are
    // the alarm states and 4-7 the LEDs, so 0x0021 is state 1 and LED 2. An LED can go off when it
    // is lit and its alarm is over: LED 2 can, but 0x0088 has state 4 and LED 4 both set, so LED 4
    // can't. In 0x0300 bits 8 and 9 are O's RESET and STARTSTOP.
    const struct {
        const char* type;
        float identity;
        uint16_t status;
        uint16_t alarms;
        std::vector<std::pair<const wchar_t*, double>> values;
    } cases[] = {
        {"HIKIS-224",
         187.0f,
         0x8009,
         0x0021,
         {{L"ST1_0", 1},
          {L"ST1_3", 1},
          {L"ST1_6", 0},
          {L"ST1_15", 1},
          {L"ALARMSTATE1", 1},
          {L"ALARMSTATE2", 0},
          {L"ALARMLED1", 0},
          {L"ALARMLED2", 1},
          {L"CANLEDOFF1", 0},
          {L"CANLEDOFF2", 1},
          {L"CANLEDOFF4", 0}}},
        {"HIKIS-124",
         181.0f,
         0x0020,
         0x0300,
         {{L"ST1_5", 1},
          {L"ST1_0", 0},
          {L"RESET", 1},
          {L"STARTSTOP", 1},
          {L"ALARMSTATE1", 0},
          {L"ALARMLED3", 0}}},
        {"HIKIS-424", 183.0f, 0, 0x0088, {{L"ALARMSTATE4", 1}, {L"ALARMLED4", 1}, {L"CANLEDOFF4", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        startFabixSlave(c.identity, 0, c.status, c.alarms);
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix(c.type);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        for (const auto& v : c.values)
            EXPECT_EQ(v.second, value(*d, v.first)) << fabixSlaveNarrow(XCWString(v.first));
    }
}

// A forced LED reads the alarm word and writes it back with the LED's bit
// cleared (and the high byte 0); a forced alarm type goes to its register.
TEST_F(FabixAgainstSlave, ForcedLedsAndAlarmTypesAreWritten) {
    // 0x0331 has state 1, LEDs 1 and 2 and two bits in the high byte, so the write shows which of
    // them are kept.
    startFabixSlave(187.0f, 0, 0, 0x0331);
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix("HIKIS-224");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    // Forcing only marks the variable; the bus is not used until writePendingValues().
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"ALARMLED2")->getCode(), 1.0));
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"ALARMTYPE2")->getCode(), 4.0));
    ASSERT_TRUE(d->isWritePending());
    EXPECT_EQ(1, d->writePendingValues(&line));
    // The low byte 0x31 is 49; without bit 5, worth 32, 17 is left, so state 1 and LED 1 stay as
    // they were. The alarm registers come in fours from 4013, so alarm 2 starts at 4017 and its
    // type is the next one, 4018.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4049 values 17", "set 16 addr 4018 values 4"}),
              slaveLines("set "));
    // A write that was answered takes the forced value away, or it would be sent again.
    EXPECT_FALSE(d->isWritePending());
    EXPECT_FALSE(d->findVariable(L"ALARMLED2")->hasForcedValue());

    // Without an answer nothing is cleared.
    slave.reset();
    ASSERT_TRUE(d->forceVariableDouble(d->findVariable(L"ALARMLED1")->getCode(), 0.0));
    // The forced value stays when the write fails, so it can be tried again later.
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->findVariable(L"ALARMLED1")->hasForcedValue());
}

// The station and speed registers: an unsupported speed is refused
// without traffic, nothing to change only reads 4031, a change writes
// 4031-4033 and then 4034; factory values write 4035.
TEST_F(FabixAgainstSlave, StationSpeedAndFactoryValues) {
    // The slave already holds 2 at 4031, the value that speed 14 below amounts to.
    startFabixSlave(181.0f, 0, 0, 0, {"4031=2"});
    std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix("HIKIS-124");
    EXPECT_FALSE(d->isBaudRateSupported(11));
    EXPECT_TRUE(d->isBaudRateSupported(4098));
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 11));
    // Still empty after the refused speed 11, which shows that the check comes before the read.
    EXPECT_TRUE(slaveLines("fc ").empty());
    // Station 0 with speed 0 asks for no change and succeeds.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 0));
    // Station -1 leaves the station alone, and speed 14 is what the device has, so this too ends
    // after the read.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, -1, 14));
    EXPECT_EQ((std::vector<std::string>{"fc 3 addr 4031 count 1", "fc 3 addr 4031 count 1"}),
              slaveLines("fc "));
    // A real change: the station 7 is the third value written. The 1 at 4034 has to follow the
    // three settings, and the comparison checks that order.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 4097));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4031 values 4,3,7", "set 16 addr 4034 values 1"}),
              slaveLines("set "));
    // Drops the earlier writes, so the list below holds those of request 53 alone.
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 53, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 4035 values 1"}), slaveLines("set "));
}

// The set-up document: every section read with the progress at its end,
// the password only as "hasPassword", at most 21 points; written back
// unchanged it writes nothing, a changed real keeps its fraction, a point
// count outside 1..21 is refused before any write.
TEST_F(FabixAgainstSlave, SetupDocumentReadAndWritten) {
    const struct {
        const char* type;
        float identity;
        // The models without an auxInput section end at 87.5, one step of 12.5 below HIKIS-124,
        // which has it.
        double lastProgress;
        std::vector<const wchar_t*> sections;
    } cases[] = {
        {"HIKIS-224",
         187.0f,
         87.5,
         {L"general", L"mainInput", L"display", L"alarms", L"analog", L"function"}},
        {"HIKIS-124",
         181.0f,
         100.0,
         {L"general", L"mainInput", L"auxInput", L"display", L"alarms", L"analog", L"function"}},
        {"HIKIS-424",
         183.0f,
         87.5,
         {L"general", L"mainInput", L"display", L"alarms", L"analog", L"function"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // 30 points in the device, password 1234, 13:45, alarm 2 type 4.
        startFabixSlave(c.identity, 1, 0, 0,
                        {"4008=30", "4036=1234", "4037=1345", "4018=4", "7200=" + fabixWords(2.5f),
                         "7244=" + fabixFloats({1.0f, 10.0f, 2.0f, 20.0f})});
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix(c.type);
        XmlDocument setup;
        XCHttpTaskProgress progress;
        // Request 1 fills the document from the device and request 2 writes it back; both return 0
        // on success.
        ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &setup));
        EXPECT_EQ(c.lastProgress, progress.getPercentDone());
        const XmlNode* root = setup.getRoot();
        XCWString text;
        root->getChildText(text, L"information/model", L"");
        EXPECT_EQ(c.type, fabixSlaveNarrow(text));
        root->getChildText(text, L"information/hasPassword", L"");
        EXPECT_EQ("T", fabixSlaveNarrow(text));
        EXPECT_EQ(nullptr, root->findNode(L"information/password"));
        const XmlNode* s = root->findNode(L"setup");
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(static_cast<int>(c.sections.size()), s->childCount());
        for (const wchar_t* name : c.sections)
            EXPECT_NE(nullptr, s->findNode(name)) << fabixSlaveNarrow(XCWString(name));
        // 4037 holds the time as hours * 100 + minutes, so 1345 gives hour 13.
        s->getChildText(text, L"general/hour", L"");
        EXPECT_EQ("13", fabixSlaveNarrow(text));
        // Type 4 is HON in the alarm type table.
        s->getChildText(text, L"alarms/alarm?index=2?/type", L"");
        EXPECT_EQ("HON", fabixSlaveNarrow(text));
        s->getChildText(text, L"display/lowThreshold", L"");
        EXPECT_EQ("2.500000", fabixSlaveNarrow(text));
        // A point takes two floats, x then y, so point 2 is the second pair of the list: 2.0 and
        // 20.0.
        s->getChildText(text, L"function/point?index=2?/y", L"");
        EXPECT_EQ("20.000000", fabixSlaveNarrow(text));
        EXPECT_NE(nullptr, s->findNode(L"function/point?index=21?"));
        EXPECT_EQ(nullptr, s->findNode(L"function/point?index=22?"));
        // Point n starts at 7244 + 4 * (n - 1). This address, 7328, would be point 22, so the
        // limit of 21 holds for the reading too, not just for the document.
        EXPECT_FALSE(readLogged(7244 + 4 * 21));

        std::remove(log.c_str());
        // The document goes through text and back, as a file or a client would pass it, so the
        // write must work from the texts alone.
        XCString text8;
        setup.toString(text8, true);
        XmlDocument edited;
        ASSERT_TRUE(edited.parse(text8.data()));
        ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &edited));
        EXPECT_TRUE(slaveLines("set ").empty());
        // After the set-up request the driver wants to identify the device again, even though
        // nothing was written.
        EXPECT_TRUE(d->needsIdentification());

        // The curve's count is refused before the threshold or the
        // password would be written.
        XmlNode* e = edited.getRoot();
        e->findNode(L"setup/display/lowThreshold")->setText(L"12.7");
        // The driver writes marked nodes only, so a new text without this attribute would be left
        // out.
        e->findNode(L"setup/display/lowThreshold")->setAttribute(L"changed", L"T");
        e->findNode(L"setup/function/points")->setText(L"22");
        e->findNode(L"setup/function/points")->setAttribute(L"changed", L"T");
        // The whole request is refused, including the valid threshold. The threshold's mark stays
        // in the document, and the next request writes it.
        EXPECT_EQ(4100, d->deviceRequest(&line, 2, &progress, &edited));
        EXPECT_TRUE(slaveLines("set ").empty());

        e->findNode(L"setup/function/points")->setText(L"1");
        // The document carries the password scrambled. The text is converted in place, so the
        // buffer must have room for the longer hex result.
        wchar_t scrambled[128] = L"4321";
        ASSERT_TRUE(scrambleToHexText(scrambled, 128));
        XmlNode* information = e->findNode(L"information");
        ASSERT_NE(nullptr, information);
        XmlNode* password = information->addChild(L"password");
        password->setText(scrambled);
        password->setAttribute(L"changed", L"T");
        // The mark is on the alarm itself and not on one of its fields, so all of the alarm is
        // written.
        e->findNode(L"setup/alarms/alarm?index=3?")->setAttribute(L"changed", L"T");
        // gtest evaluates the streamed part only on failure, so the log is read and printed just
        // then.
        EXPECT_EQ(0, d->deviceRequest(&line, 2, &progress, &edited)) << [&] {
            std::ifstream in(log);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        // Alarm 3 is two blocks after the first: four registers each from 4013 give 4021, and two
        // floats each from 7208 give 7216.
        const int alarm3 = 4013 + 8, threshold3 = 7208 + 8;
        // The order counts as well as the values: the password first, the point count last. 12.7f
        // is 0x414B3333, so its words are 16715 and 13107. With a single point and no point
        // marked, nothing is written at 7244.
        EXPECT_EQ((std::vector<std::string>{
                      "set 16 addr 4036 values 4321",
                      "set 16 addr 7200 values 16715,13107",
                      "set 16 addr " + std::to_string(alarm3) + " values 0",
                      "set 16 addr " + std::to_string(alarm3 + 1) + " values 0",
                      "set 16 addr " + std::to_string(alarm3 + 3) + " values 0",
                      "set 16 addr " + std::to_string(alarm3 + 2) + " values 0",
                      "set 16 addr " + std::to_string(threshold3) + " values 0,0",
                      "set 16 addr " + std::to_string(threshold3 + 2) + " values 0,0",
                      "set 16 addr 4008 values 1",
                  }),
                  slaveLines("set "));
    }
}

// Each period's record goes to the month's TVF file (U: TVV) and reads
// back by code; only the stored variables answer, and a query over the
// turn of the year opens December's and January's files.
TEST_F(FabixAgainstSlave, MonthFilesAcrossTheYear) {
    // Takes over the wall clock for the test, so that the records fall around midnight whatever
    // the real time is.
    FakeWallClock clock;
    const struct {
        const char* type;
        float identity;
        const char* extension;
        const wchar_t* stored;
        double expected;
    } cases[] = {
        {"HIKIS-224", 187.0f, "tvf", L"MERAW", 230.25},
        {"HIKIS-124", 181.0f, "tvf", L"CNT2", 4321.0},
        {"HIKIS-424", 183.0f, "tvv", L"TEMPERATURE", 21.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        startFabixSlave(c.identity, 0, 0, 0);
        // Set before the driver is made, so that its start and first cycle already fall in
        // December.
        FakeWallClock::set(XCDateTime(2025, 12, 31, 23, 40, 0, 0, 0));
        std::unique_ptr<XCDriverDeviceFABIX> d = makeFabix(c.type);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        // The tick stores what the last cycle read, which is why a cycle comes before each of the
        // two ticks.
        d->onStoreTick(XCDateTime(2025, 12, 31, 23, 50, 0, 0, 0));
        FakeWallClock::set(XCDateTime(2026, 1, 1, 0, 5, 0, 0, 0));
        cycle(*d);
        d->onStoreTick(XCDateTime(2026, 1, 1, 0, 10, 0, 0, 0));
        std::ifstream december(data->at(std::string("2025/12/Panel 12-2025.") + c.extension));
        std::ifstream january(data->at(std::string("2026/01/Panel 01-2026.") + c.extension));
        EXPECT_TRUE(december.good());
        EXPECT_TRUE(january.good());

        const uint32_t stored = d->findVariable(c.stored)->getCode();
        // The order of the codes gives the cell numbers: the stored variable is cell 0, DSPI is
        // cell 1.
        TestRecordSet records({stored, d->findVariable(L"DSPI")->getCode()});
        EXPECT_TRUE(d->queryHistory(records, XCDateTime(2025, 12, 31, 0, 0, 0, 0, 0),
                                    XCDateTime(2026, 1, 1, 12, 0, 0, 0, 0)));
        // One row for each tick, one from each month's file.
        ASSERT_EQ(2u, records.rows.size());
        for (const auto& row : records.rows) {
            ASSERT_EQ(1u, row.second->cells.count(0));
            EXPECT_NEAR(c.expected, row.second->cells.at(0), 1e-6);
            // DSPI was read in the cycles but is not stored, so its cell stays absent instead of
            // showing 0.
            EXPECT_EQ(0u, row.second->cells.count(1));
        }
        // Models here share the panel name, and two of them the extension, so a file left behind
        // would add its records to the next case.
        std::remove(data->at(std::string("2025/12/Panel 12-2025.") + c.extension).c_str());
        std::remove(data->at(std::string("2026/01/Panel 01-2026.") + c.extension).c_str());
    }
}

// A unit entry sets the decimals of its variables only: the factor it
// carries is not applied, so the EMF keeps its microvolts.
TEST(FabixUnits, DecimalsOnlyWithTheVariablesOwnFactor) {
    DataFolder data;
    const DriverTypeRegistration* registration = modelRegistry().byName("HIKIS-424");
    ASSERT_TRUE(registration && registration->device.create);
    std::unique_ptr<XCDriverDeviceFABIX> d(
        static_cast<XCDriverDeviceFABIX*>(registration->device.create(registration->device.variant)));
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>DSPI</name><factor>3</factor><decimals>1</decimals></unit>"
                            "<unit><name>EMF</name><factor>0</factor><decimals>4</decimals></unit></units>"));
    // Applied to a driver that was neither configured nor polled: display settings need no device.
    d->applyUnits(units.getRoot());
    // The DSPI entry also reaches DSPMN, which has no entry of its own. EMF keeps its factor -6
    // although its entry says 0, and CONTROL, in no entry, has 2 decimals.
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } rows[] = {{L"DSPI", 0, 1}, {L"DSPMN", 0, 1}, {L"EMF", -6, 4}, {L"CONTROL", 0, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(fabixSlaveNarrow(XCWString(r.name)));
        EXPECT_EQ(r.factor, d->findVariable(r.name)->getDisplayUnitsFactor());
        EXPECT_EQ(r.decimals, d->findVariable(r.name)->getDisplayDecimals());
    }
}
