#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "AnalyserLoadedRows.h"
#include "BabaSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/WaitUntil.h"

// The BABA analyser polled against a pymodbus slave holding a BABA fixture
// on a pty pair; the slave's request log shows what went on the wire.

namespace {

class BabaAgainstSlave : public ::testing::Test {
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
    void startSlave(const BabaFixture& fixture, const std::vector<std::string>& extra = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        for (const std::string& a : extra)
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceBABA> makeDriver() {
        const DriverTypeRegistration* type = modelRegistry().byName("BABA");
        EXPECT_TRUE(type && type->device.create);
        std::unique_ptr<XCDriverDeviceBABA> d(
            static_cast<XCDriverDeviceBABA*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"B1");
        e->setChildText(L"name", L"BABA1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 40 calls).
    int cycle(XCDriverDeviceBABA& d) {
        int calls = 0;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> logLines() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // The values the slave stored, one "set F addr A values V,..." line per
    // write, without the request lines before them.
    std::vector<std::string> writtenLines() {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    double value(XCDriverDeviceBABA& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    // A set-up register as written (the slave keeps writes in its holding
    // registers; the fixture starts both alike).
    int readRegister(int address) {
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readRegistersWithRetry(t, &line, 1, address, 1, 3, 3));
        return t.getRegister(address);
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

TEST_F(BabaAgainstSlave, IdentifiesThenReadsItsStepsAndStoresScaledValues) {
    startSlave(BabaFixture());
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 4 addr 10000 count 2", "fc 4 addr 1400 count 3", "fc 1 addr 10000 count 96",
        "fc 4 addr 1250 count 2",  "fc 4 addr 0 count 40",   "fc 4 addr 40 count 34",
        "fc 4 addr 96 count 40",   "fc 4 addr 136 count 34", "fc 4 addr 192 count 40",
        "fc 4 addr 232 count 34",  "fc 4 addr 500 count 30", "fc 4 addr 530 count 30",
        "fc 4 addr 560 count 30",  "fc 1 addr 0 count 8"};
    EXPECT_EQ(expected, logLines());
    EXPECT_EQ(520, d->getFirmwareVersion());
    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"AI1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"API1"));
    EXPECT_DOUBLE_EQ(0.3, value(*d, L"CPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"IPI2"));
    EXPECT_DOUBLE_EQ(6.0, value(*d, L"API"));
    EXPECT_DOUBLE_EQ(12.345, value(*d, L"AE"));

    // The store tick writes "DrvBABA" with its header items and the values
    // scaled, then the next cycle resets the device's maxima and minima.
    XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string file = dumpStdFile(hostPath);
    EXPECT_NE(std::string::npos, file.find("DrvBABA")) << file;
    // Header items by their stored codes (id with the value type's bits).
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n",
                             "header 2188 1\n", "header 2189 -3\n", "header 5187 12\n"})
        EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
    // VI1 230.0 V stored as 2300 tenths; API1 1.000 kW as 1000 W.
    EXPECT_NE(std::string::npos, file.find(" 2300 2310 2320 ")) << file;
    EXPECT_EQ(1u, recordLines(file).size()) << file;
    EXPECT_TRUE(d->isResetMaxMinPending());

    std::remove(log.c_str());
    cycle(*d);
    const std::vector<std::string> after = writtenLines();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ("set 5 addr 2102 values 1", after[0]);
    EXPECT_EQ("set 5 addr 2101 values 1", after[1]);

    // A maximum-demand reset goes as coil 2104; a forced DO2 as coil 1 ON.
    EXPECT_TRUE(d->resetVariable(XCDriver::makeHandle(138)));
    ASSERT_TRUE(d->forceVariableDouble(XCDriver::makeHandle(193), 5));
    std::remove(log.c_str());
    d->pollStep(&line);
    const std::vector<std::string> commands = writtenLines();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ("set 5 addr 2104 values 1", commands[0]);
    EXPECT_EQ("set 5 addr 1 values 1", commands[1]);

    // Changed stored variables start a new month file.
    d->findVariable(L"VI1")->setEnabled(false);
    cycle(*d);
    d->onStoreTick(d->getNextStoreTime());
    std::string moved = hostPath;
    moved.back() = '1';
    struct stat st;
    EXPECT_EQ(0, ::stat(moved.c_str(), &st)) << "the old file was not moved aside";
    EXPECT_EQ(1u, recordLines(dumpStdFile(hostPath)).size());
}

TEST_F(BabaAgainstSlave, WrongSerialNegativePowerAndSilence) {
    BabaFixture other;
    other.serial = 344000000u;
    startSlave(other);
    auto d = makeDriver();
    EXPECT_EQ(0, cycle(*d));
    EXPECT_EQ(66, d->getStatus());

    BabaFixture negative;
    negative.activePower2 = -500;
    startSlave(negative);
    d->start();
    cycle(*d);
    EXPECT_EQ(130, d->getStatus());
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"API2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFI"));
    d->pollStep(&line); // a good answer keeps the last cycle's status
    EXPECT_EQ(130, d->getStatus());

    slave.reset(); // nothing answers any more
    for (int i = 0; i < 3; ++i)
        cycle(*d);
    EXPECT_EQ(34, d->getStatus());
    cycle(*d); // a silent device stays in the time-out status
    EXPECT_EQ(34, d->getStatus());
}

TEST_F(BabaAgainstSlave, SetupDocumentRoundTripsRefusesTooWideValuesAndKeepsThePassword) {
    startSlave(BabaFixture());
    auto d = makeDriver();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString text;
    doc.toString(text, true);
    const std::string xml = text.data();
    EXPECT_EQ(std::string::npos, xml.find("password>")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<hasPassword>T</hasPassword>")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<primaryVoltage>400</primaryVoltage>")) << xml;
    const std::string xmlPath = logFolder.path() + "/setup.xml";
    std::ofstream(xmlPath) << xml;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", xmlPath});
    EXPECT_EQ(0, lint.exitCode) << lint.output;

    std::vector<int> before;
    for (int r : {1050, 1051, 1100, 1101, 1102, 1103, 1104, 1105, 1150, 1155, 1200, 1205, 1250, 1251})
        before.push_back(readRegister(r));
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    std::vector<int> after;
    for (int r : {1050, 1051, 1100, 1101, 1102, 1103, 1104, 1105, 1150, 1155, 1200, 1205, 1250, 1251})
        after.push_back(readRegister(r));
    EXPECT_EQ(before, after);

    // Too wide for its register: refused before anything is written.
    doc.getRoot()->findNode(L"transformationRelation")->setChildText(L"primaryCurrent", L"70000");
    std::remove(log.c_str());
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
    for (const std::string& l : writtenLines())
        ADD_FAILURE() << "written: " << l;

    // A new password is written from its scrambled form.
    doc.getRoot()->findNode(L"transformationRelation")->setChildText(L"primaryCurrent", L"100");
    wchar_t scrambled[128] = L"4321";
    ASSERT_EQ(1, scrambleToHexText(scrambled, 128));
    doc.getRoot()->findNode(L"information")->setChildText(L"password", scrambled);
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(4321, readRegister(1050));
}

// The unit set-up reaches the maximum-demand variables under the unit of
// the quantity the device measures its demand on, in the by-phase or the
// total form identification chose, and the harmonics orders 2 to 15 under
// "ARM" with decimals only.
TEST_F(BabaAgainstSlave, UnitSetUpFollowsTheDemandQuantityAndReachesTheHarmonics) {
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    const struct {
        const wchar_t* name;
        const wchar_t* factor;
        const wchar_t* decimals;
    } entries[] = {{L"A", L"3", L"3"}, {L"AP-VA", L"2", L"1"}, {L"ARM", L"9", L"4"}};
    for (const auto& e : entries) {
        XmlNode* unit = root->addChild(L"unit");
        unit->setChildText(L"name", e.name);
        unit->setChildText(L"factor", e.factor);
        unit->setChildText(L"decimals", e.decimals);
    }
    // Decimals each demand variable ends with: 3 from "A", 1 from
    // "AP-VA", -1 for "as before".
    const struct {
        unsigned mdVarCode;
        int total, byPhase; // MDI/MDMX, MDI1..3/MDMX1..3
    } cases[] = {
        {16, 1, -1}, // active power, three-phase
        {2, -1, 3},  // current, by phase (firmware 5.20)
        {0, -1, -1}, // no maximum demand
    };
    for (const auto& c : cases) {
        BabaFixture fixture;
        fixture.mdVarCode = c.mdVarCode;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << c.mdVarCode;
        std::vector<int> before;
        for (uint32_t code = 135; code <= 142; ++code)
            before.push_back(d->findVariableByCode(code)->getDisplayDecimals());
        d->applyUnits(root);
        for (uint32_t code = 135; code <= 142; ++code) {
            const bool total = code == 138 || code == 142;
            const int want = total ? c.total : c.byPhase;
            EXPECT_EQ(want < 0 ? before[code - 135] : want, d->findVariableByCode(code)->getDisplayDecimals())
                << "demand code " << c.mdVarCode << " variable " << code;
        }
        // The current family (AI1, its maximum and minimum), the fundamental
        // harmonics and the unscaled orders.
        for (uint32_t code : {6u, 48u, 90u, 143u})
            EXPECT_EQ(3, d->findVariableByCode(code)->getDisplayDecimals()) << code;
        EXPECT_EQ(3, d->findVariableByCode(6)->getDisplayUnitsFactor());
        for (uint32_t code : {146u, 160u, 187u}) {
            EXPECT_EQ(4, d->findVariableByCode(code)->getDisplayDecimals()) << code;
            EXPECT_EQ(0, d->findVariableByCode(code)->getDisplayUnitsFactor()) << code;
        }
        EXPECT_NE(4, d->findVariableByCode(188)->getDisplayDecimals());
    }
}

// Identification gives the maximum-demand variables in use the display
// format of the variable the demand is measured on, as that variable is
// shown: one decimal from API1, and the current's decimals from a unit
// set-up applied before the device was first identified.
TEST_F(BabaAgainstSlave, DemandVariablesShowAsTheirSourceAfterIdentification) {
    XmlDocument units;
    XmlNode* unit = units.createRoot(L"units")->addChild(L"unit");
    unit->setChildText(L"name", L"A");
    unit->setChildText(L"decimals", L"2");
    const struct {
        unsigned mdVarCode;
        bool unitsFirst;
        const wchar_t* source;
        std::vector<uint32_t> inUse;
        int decimals;
    } cases[] = {
        {16, false, L"API1", {138, 142}, 1},                   // active power, three-phase
        {34, false, L"VAI1", {138, 142}, 1},                   // apparent power
        {2, false, L"AI1", {135, 136, 137, 139, 140, 141}, 1}, // current, by phase
        {2, true, L"AI1", {135, 136, 137, 139, 140, 141}, 2},  // under the unit set-up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mdVarCode);
        BabaFixture fixture;
        fixture.mdVarCode = c.mdVarCode;
        startSlave(fixture);
        auto d = makeDriver();
        if (c.unitsFirst)
            d->applyUnits(units.getRoot());
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        const XCVSVariable* source = d->findVariable(c.source);
        ASSERT_TRUE(source);
        EXPECT_EQ(c.decimals, source->getDisplayDecimals());
        for (uint32_t code : c.inUse) {
            const XCVSVariable* v = d->findVariableByCode(code);
            ASSERT_TRUE(v && v->getEnabled()) << code;
            EXPECT_EQ(c.decimals, v->getDisplayDecimals()) << code;
            EXPECT_EQ(source->getDisplayUnitsFactor(), v->getDisplayUnitsFactor()) << code;
        }
    }
}

// With the analog card, the inputs and the output of the document come from
// their register blocks and go back to the same registers unchanged.
TEST_F(BabaAgainstSlave, SetupDocumentWithTheAnalogCardRoundTrips) {
    BabaFixture fixture;
    fixture.analogCard = true;
    fixture.firmware = "620"; // inputs scaled by the device: in the document
    startSlave(fixture);
    auto d = makeDriver();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString text;
    doc.toString(text, true);
    const std::string xml = text.data();
    for (const char* part : {"<cardType>RS_C2_ANALOG</cardType>", "<hasAnalogInput>7</hasAnalogInput>",
                             "<hasAnalogOutput>1</hasAnalogOutput>",
                             "<analogInput><num>0</num><zero>0</zero><fullScale>4095</fullScale>"
                             "<decimalPoint>2</decimalPoint><type>4-20mA</type></analogInput>",
                             "<analogInput><num>2</num><zero>10</zero><fullScale>20</fullScale>"
                             "<decimalPoint>0</decimalPoint><type>0-20mA</type></analogInput>",
                             "<analogOutput><num>0</num><varCode>12</varCode><zero>1000</zero>"
                             "<fullScale>2000</fullScale><type>4-20mA</type></analogOutput>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;

    const std::vector<int> registers = {1160, 1161, 1162, 1163, 1164, 2000, 2001,
                                        2002, 2050, 2051, 2052, 2100, 2101, 2102};
    std::vector<int> before, after;
    for (int r : registers)
        before.push_back(readRegister(r));
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    for (int r : registers)
        after.push_back(readRegister(r));
    EXPECT_EQ(before, after);
    std::string written;
    for (const std::string& l : writtenLines())
        written += l + "\n";
    for (const char* block : {"set 16 addr 1160 values 3073,0,1000,0,2000\n",
                              "set 16 addr 2000 values 0,4095,513\n", "set 16 addr 2100 values 10,20,0\n"})
        EXPECT_NE(std::string::npos, written.find(block)) << block << "\n" << written;

    // A signal type the device does not know is refused before writing.
    doc.getRoot()
        ->findNode(L"analogOutputs")
        ->findNodeFormat(L"analogOutput?num=%d?", 0)
        ->setChildText(L"type", L"0-5V");
    std::remove(log.c_str());
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(writtenLines().empty());
}

} // namespace

// Records the driver stored while the device's active energy counter rose,
// rolled over and rose again load back into a record set: period energies
// in kWh across the roll-over, the readings at the start and end of each
// period, the apparent power and the three-phase power derived, and the
// harmonics payload. A column of another device stays empty.
TEST_F(BabaAgainstSlave, StoredRecordsLoadBackIntoARecordSet) {
    // One register bank: the counter written with function 16 is what the
    // poll reads with function 4.
    startSlave(BabaFixture(), {"--one-bank"});
    FakeWallClock clock;
    const XCDateTime start(2024, 3, 1, 0, 0, 0, 0, 0);
    FakeWallClock::set(start);
    auto d = makeDriver();
    d->registerName();
    const DriverTypeRegistration* type = modelRegistry().byName("BABA");
    std::unique_ptr<XCDriver> other(type->device.create(type->device.variant));
    other->setName(L"BABA2");
    other->setId(L"B2");
    other->registerName();

    // Raw counts of thousandths of kWh, one stored period each.
    for (uint32_t counter : {12345u, 999999990u, 5u, 25u}) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(counter >> 24), static_cast<uint8_t>(counter >> 16),
                                  static_cast<uint8_t>(counter >> 8), static_cast<uint8_t>(counter)};
        XCModBusTransaction write;
        ASSERT_TRUE(XCDriver::writeRegistersWithRetry(write, &line, 1, 60, 2, bytes, 16, 3));
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        d->onStoreTick(d->getNextStoreTime());
    }

    enum { AE, AEB, AEE, VAI1, API, ARMA1, OTHER };
    const AnalyserLoadedRows loaded(
        {L"BABA1.AE", L"BABA1.AEB", L"BABA1.AEE", L"BABA1.VAI1", L"BABA1.API", L"BABA1.ARMA1", L"BABA2.VI1"},
        start, start + XCTimeSpan(0, 0, 1, 0, 0, 0));
    // The other device has no file: the set reports that, and its
    // column stays empty.
    ASSERT_EQ(7, loaded.columns);
    // One row a stored period, from the start of the record's period.
    ASSERT_EQ(4u, loaded.rows.size());
    EXPECT_FALSE(loaded.rows[0].date < start);
    for (size_t r = 1; r < 4; ++r)
        EXPECT_EQ(loaded.rows[r - 1].date + XCTimeSpan(0, 0, 0, 10, 0, 0), loaded.rows[r].date) << r;
    double v = 0;
    // The month's first record without an earlier month: no base yet.
    EXPECT_FALSE(loaded.rows[0].number(AE, v));
    EXPECT_FALSE(loaded.rows[0].number(AEB, v));
    ASSERT_TRUE(loaded.rows[0].number(AEE, v));
    EXPECT_NEAR(12.345, v, 1e-9);
    ASSERT_TRUE(loaded.rows[1].number(AE, v));
    EXPECT_NEAR(999999.990 - 12.345, v, 1e-6);
    // 9 counts to the maximum, one to 0, then 5: 0.015 kWh.
    ASSERT_TRUE(loaded.rows[2].number(AE, v));
    EXPECT_NEAR(0.015, v, 1e-9);
    ASSERT_TRUE(loaded.rows[2].number(AEB, v));
    EXPECT_NEAR(999999.990, v, 1e-9);
    ASSERT_TRUE(loaded.rows[3].number(AE, v));
    EXPECT_NEAR(0.020, v, 1e-9);

    // 230.0 V x 5.000 A x 0.001 = 1.15 kVA above the 1.000 kW of phase 1;
    // 1 + 2 + 3 kW.
    ASSERT_TRUE(loaded.rows[3].number(VAI1, v));
    EXPECT_NEAR(1.15, v, 1e-9);
    ASSERT_TRUE(loaded.rows[3].number(API, v));
    EXPECT_NEAR(6.0, v, 1e-9);
    std::vector<int> orders;
    for (int k = 2; k <= 15; ++k)
        orders.push_back(k);
    EXPECT_EQ(orders, loaded.rows[3].orders(ARMA1));
    for (const AnalyserLoadedRows::Row& row : loaded.rows)
        EXPECT_FALSE(row.number(OTHER, v));
}

TEST_F(BabaAgainstSlave, BaudSearchFindsTheAnalyserAndStationChangeWritesItsAddress) {
    startSlave(BabaFixture(), {"--registers", "1000=1,768,256"});
    auto d = makeDriver();
    // The model cannot talk at 38400 or above; 19200 or 9600 finds it.
    line.setLineParameters(15, 8, 0, 0);
    EXPECT_EQ(0, d->deviceRequest(&line, 29, nullptr, nullptr));
    EXPECT_EQ(1, line.isOpen());

    // Out of range: nothing reaches the slave.
    const size_t before = logLines().size();
    XmlDocument doc;
    doc.createRoot(L"cmd")->setChildText(L"newStnum", L"0");
    EXPECT_EQ(4100, d->deviceRequest(&line, 30, nullptr, &doc));
    EXPECT_EQ(before, logLines().size());

    doc.getRoot()->setChildText(L"newStnum", L"7");
    EXPECT_EQ(0, d->deviceRequest(&line, 30, nullptr, &doc));
    EXPECT_EQ(7, readRegister(1000) & 0xFF);
    EXPECT_EQ(1, line.isOpen());

    // A silent device: every speed the model supports is tried, then 4100.
    slave.reset();
    EXPECT_EQ(4100, d->deviceRequest(&line, 29, nullptr, nullptr));
    EXPECT_EQ(1, line.isOpen());
}
