#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "FijukSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_analysers/XCDriverDeviceFIJUK.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The FIJUK analyser and its GOZU variant polled against a pymodbus slave
// holding a FIJUK fixture on a pty pair (and once over Modbus/TCP); the
// slave's request log shows what went on the wire.

namespace {

// The "fc ..." request lines of a log text.
std::vector<std::string> fijukRequests(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.compare(0, 3, "fc ") == 0)
            out.push_back(l);
    return out;
}

bool fijukHasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

// The values of the last record of a dump by record code (low 12 bits).
std::map<int, std::string> fijukLastRecord(const std::string& dump) {
    std::map<int, std::string> out;
    std::istringstream in(dump);
    std::vector<int> codes;
    std::vector<std::string> values;
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string kind;
        words >> kind;
        if (kind == "codes") {
            codes.clear();
            for (std::string c; words >> c;)
                codes.push_back(std::stoi(c, nullptr, 16) & 0xFFF);
        } else if (kind == "record") {
            std::string position, valid;
            words >> position >> valid;
            values.clear();
            for (std::string v; words >> v;)
                values.push_back(v);
        }
    }
    for (size_t i = 0; i < codes.size() && i < values.size(); ++i)
        out[codes[i]] = values[i];
    return out;
}

class FijukAgainstSlave : public ::testing::Test {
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
    void startSlave(const FijukFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // A driver of the type made by its registration, with the configuration.
    std::unique_ptr<XCDriverDeviceFIJUK> makeDriver(const char* type, const wchar_t* mdWindow = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceFIJUK> d(
            static_cast<XCDriverDeviceFIJUK*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        e->setChildText(L"name", L"FIJUK1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        if (mdWindow)
            e->setChildText(L"mdWindow", mdWindow);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 40 calls).
    int cycle(XCDriverDeviceFIJUK& d, XCDriverConnection& on) {
        int calls = 0;
        while (calls < 40 && d.pollStep(&on) == 1)
            ++calls;
        return calls;
    }
    int cycle(XCDriverDeviceFIJUK& d) { return cycle(d, line); }
    std::vector<std::string> logLines() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    std::vector<std::string> writtenLines() {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    std::string requestText() {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    double value(XCDriverDeviceFIJUK& d, const wchar_t* name) {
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

// Which devices each variant takes, by series, firmware and the two variant
// bits, and which harmonic blocks an identified device reads.
TEST_F(FijukAgainstSlave, IdentificationBySeriesFirmwareAndVariantBits) {
    const struct {
        const char* type;
        uint32_t serial;
        const char* firmware;
        bool seriesIII, gozuIII;
        int status;    // after one cycle
        int harmonics; // highest order read; -1 not identified
    } cases[] = {
        {"FIJUK", 297000001u, "F6.12", true, false, 1, 31},
        {"FIJUK", 315999999u, "F6.12", true, false, 1, 31},
        {"FIJUK", 332500000u, "F6.12", true, false, 1, 31},
        {"FIJUK", 297000001u, " 6.12", true, false, 1, 15},
        {"FIJUK", 297000001u, " 5.99", true, false, 1, 0},
        {"GOZU", 353000000u, "F6.12", true, false, 1, 0},
        {"GOZU", 297000001u, "F6.12", false, true, 1, 0},
        // A FIJUK-series device is no GOZU, a GOZU-series one no FIJUK.
        {"GOZU", 297000001u, "F6.12", true, false, 66, -1},
        {"FIJUK", 353000000u, "F6.12", true, false, 66, -1},
        {"FIJUK", 297000001u, "F6.12", false, true, 66, -1},
        {"FIJUK", 298000000u, "F6.12", true, false, 66, -1},
        // Neither variant bit: never identified, no status of its own.
        {"FIJUK", 297000001u, "F6.12", false, false, 34, -1},
    };
    for (const auto& c : cases) {
        FijukFixture fixture;
        fixture.serial = c.serial;
        fixture.firmware = c.firmware;
        fixture.seriesIII = c.seriesIII;
        fixture.gozuIII = c.gozuIII;
        startSlave(fixture);
        auto d = makeDriver(c.type);
        const std::string what = std::string(c.type) + " " + std::to_string(c.serial) + " " + c.firmware +
                                 (c.seriesIII ? " III" : "") + (c.gozuIII ? " GOZUIII" : "");
        cycle(*d);
        if (c.status == 34)
            cycle(*d); // the second failed identification reaches the error limit
        EXPECT_EQ(c.status, d->getStatus()) << what;
        const std::vector<std::string> requests = fijukRequests(requestText());
        EXPECT_EQ(c.harmonics >= 0, fijukHasLine(requests, "fc 4 addr 0 count 40")) << what;
        EXPECT_EQ(c.harmonics >= 0, !d->needsIdentification()) << what;
        EXPECT_EQ(c.harmonics >= 15, fijukHasLine(requests, "fc 4 addr 500 count 30")) << what;
        EXPECT_EQ(c.harmonics >= 15, fijukHasLine(requests, "fc 4 addr 560 count 30")) << what;
        for (const char* high :
             {"fc 4 addr 590 count 32", "fc 4 addr 622 count 32", "fc 4 addr 654 count 32"})
            EXPECT_EQ(c.harmonics == 31, fijukHasLine(requests, high)) << what << " " << high;
        if (c.harmonics < 0)
            continue;
        // Harmonic variables above the order read are switched off.
        EXPECT_EQ(c.harmonics >= 16, d->findVariable(L"ARM16A1")->getEnabled()) << what;
        EXPECT_EQ(c.harmonics >= 2, d->findVariable(L"ARM15A3")->getEnabled()) << what;
        EXPECT_EQ(c.harmonics > 0, d->findVariable(L"ARMA1")->getEnabled()) << what;
    }
}

TEST_F(FijukAgainstSlave, PollsItsStepsAndStoresTheRecordWithHarmonicsToOrder31) {
    startSlave(FijukFixture());
    auto d = makeDriver("FIJUK");
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 4 addr 10000 count 2", "fc 4 addr 1400 count 3", "fc 1 addr 10000 count 96",
        "fc 4 addr 1250 count 2",  "fc 4 addr 0 count 40",   "fc 4 addr 40 count 34",
        "fc 4 addr 96 count 40",   "fc 4 addr 136 count 34", "fc 4 addr 192 count 40",
        "fc 4 addr 232 count 34",  "fc 1 addr 0 count 8",    "fc 4 addr 500 count 30",
        "fc 4 addr 530 count 30",  "fc 4 addr 560 count 30", "fc 4 addr 590 count 32",
        "fc 4 addr 622 count 32",  "fc 4 addr 654 count 32"};
    EXPECT_EQ(expected, logLines());
    EXPECT_EQ(612, d->getFirmwareVersion());
    EXPECT_TRUE(d->getIsFSeries());
    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"AI1"));
    EXPECT_NEAR(1.15, value(*d, L"VAI1"), 1e-9);
    EXPECT_DOUBLE_EQ(0.3, value(*d, L"CPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"IPI2"));
    EXPECT_DOUBLE_EQ(6.0, value(*d, L"API"));
    EXPECT_DOUBLE_EQ(0.97, value(*d, L"COSI"));
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"ANI"));
    EXPECT_DOUBLE_EQ(12.345, value(*d, L"AE"));
    EXPECT_DOUBLE_EQ(0.1, value(*d, L"IE"));
    EXPECT_DOUBLE_EQ(0.2, value(*d, L"CE"));
    EXPECT_DOUBLE_EQ(4.321, value(*d, L"MDI"));
    EXPECT_DOUBLE_EQ(235.0, value(*d, L"VMX1"));
    // The maxima block's signed reactive power: L1 0.200 inductive, L2 0.300
    // capacitive.
    EXPECT_DOUBLE_EQ(0.2, value(*d, L"IPMX1"));
    EXPECT_DOUBLE_EQ(0.3, value(*d, L"CPMN2"));
    EXPECT_DOUBLE_EQ(FijukFixture::harmonic(31, 3), value(*d, L"ARM31A3"));
    EXPECT_DOUBLE_EQ(FijukFixture::harmonic(16, 1), value(*d, L"ARM16A1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"ARM1A2"));

    // The store tick writes "DrvFIJUK" with its header items and the values
    // scaled, the harmonics to order 31 included.
    XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    const std::string file = dumpStdFile(hostPath);
    EXPECT_NE(std::string::npos, file.find("name DrvFIJUK\n")) << file;
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n",
                             "header 2188 1\n", "header 2189 -3\n", "header 5187 12\n"})
        EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
    ASSERT_EQ(1u, recordLines(file).size()) << file;
    const std::map<int, std::string> record = fijukLastRecord(file);
    const std::map<int, std::string> wanted = {
        {4, "2300"},
        {5, "2310"},
        {6, "2320"},   // VI1..VI3 in tenths
        {45, "6500"},  // VAI stored with the bits 0x1000
        {46, "12345"}, // AE
        {820, "4321"}, // MDI
        // Harmonics in percent, stored in tenths (header item 320, -1).
        {668, std::to_string(10 * FijukFixture::harmonic(19, 1))},
        {780, std::to_string(10 * FijukFixture::harmonic(31, 3))},
    };
    for (const auto& w : wanted) {
        auto found = record.find(w.first);
        ASSERT_NE(record.end(), found) << "record code " << w.first << "\n" << file;
        EXPECT_EQ(w.second, found->second.substr(0, found->second.find('.'))) << w.first << "\n" << file;
    }
    EXPECT_NE(std::string::npos, file.find(" 102d ")) << "VAI's code 0x1000 | 45\n" << file;
    EXPECT_NE(std::string::npos, file.find(" 130c")) << "ARM31A3's code 0x1000 | 780\n" << file;
    EXPECT_TRUE(d->isResetMaxMinPending());

    // The next cycle first resets the maxima and minima; firmware that can
    // slice gets no window reset with it.
    std::remove(log.c_str());
    cycle(*d);
    const std::vector<std::string> after = writtenLines();
    ASSERT_GE(after.size(), 1u);
    EXPECT_EQ("set 5 addr 2102 values 1", after[0]);
    for (const std::string& l : after)
        EXPECT_NE("set 5 addr 2101 values 1", l);

    // A forced -1 on DO1 switches the output off; DO2 on.
    ASSERT_TRUE(d->forceVariableDouble(XCDriver::makeHandle(224), -1));
    ASSERT_TRUE(d->forceVariableDouble(XCDriver::makeHandle(225), 1));
    std::remove(log.c_str());
    d->pollStep(&line);
    const std::vector<std::string> outputs = writtenLines();
    ASSERT_GE(outputs.size(), 2u);
    EXPECT_EQ("set 5 addr 0 values 0", outputs[0]);
    EXPECT_EQ("set 5 addr 1 values 1", outputs[1]);
}

// A configured slicing window stays only on firmware that can slice (F
// series above 103); otherwise identification makes it fixed and the saved
// configuration says so.
TEST_F(FijukAgainstSlave, SlicingWindowOnFirmwareThatCannotSliceIsSavedAsFixed) {
    const struct {
        const char* firmware;
        const wchar_t* saved;
    } cases[] = {{"F6.12", L"Slicing"}, {" 6.12", L"Fixed"}, {"F1.03", L"Fixed"}};
    for (const auto& c : cases) {
        FijukFixture fixture;
        fixture.firmware = c.firmware;
        startSlave(fixture);
        auto d = makeDriver("FIJUK", L"Slicing");
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << c.firmware;
        XmlDocument saved;
        ASSERT_EQ(1, d->saveConfig(saved.createRoot(L"driver")));
        XCWString window;
        saved.getRoot()->getChildText(window, L"mdWindow", L"");
        EXPECT_TRUE(window.equals(c.saved)) << c.firmware;
    }
}

// A delay-off device keeps each alarm in seven registers: the document reads
// them and writes them back to the same registers unchanged.
TEST_F(FijukAgainstSlave, DelayOffAlarmsRoundTripInSevenRegisters) {
    FijukFixture fixture;
    fixture.delayOff = true;
    startSlave(fixture);
    auto d = makeDriver("FIJUK");
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString text;
    doc.toString(text, true);
    const std::string xml = text.data();
    for (const char* part :
         {"<version>F6.12</version>", "<model>FIJUKIII</model>", "<special>STANDARD</special>",
          "<hasDelayOff>T</hasDelayOff>", "<hasPassword>T</hasPassword>",
          "<primaryVoltage>400</primaryVoltage>",
          "<alarm><num>0</num><varCode>12</varCode><max>500</max><min>100</min><delay>30</delay>"
          "<delayOff>45</delayOff></alarm>",
          "<alarm><num>1</num><varCode>13</varCode><max>600</max><min>50</min><delay>40</delay>"
          "<delayOff>55</delayOff></alarm>",
          "<varCode>16</varCode><period>15</period>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;
    EXPECT_EQ(std::string::npos, xml.find("password>")) << xml;
    const std::string xmlPath = logFolder.path() + "/setup.xml";
    std::ofstream(xmlPath) << xml;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", xmlPath});
    EXPECT_EQ(0, lint.exitCode) << lint.output;

    std::vector<int> registers;
    for (int r = 1150; r <= 1156; ++r)
        registers.push_back(r);
    for (int r = 1200; r <= 1206; ++r)
        registers.push_back(r);
    for (int r : {1050, 1051, 1100, 1101, 1102, 1103, 1104, 1105, 1250, 1251})
        registers.push_back(r);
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
    for (const char* block :
         {"set 16 addr 1150 values 0,500,0,100,30,45,3072\n",
          "set 16 addr 1200 values 0,600,0,50,40,55,3328\n", "set 5 addr 2000 values 1\n"})
        EXPECT_NE(std::string::npos, written.find(block)) << block << "\n" << written;

    // A new off delay and variable code land in their own registers.
    XmlNode* alarm = doc.getRoot()->findNode(L"alarms")->findNodeFormat(L"alarm?num=%d?", 0);
    alarm->setChildText(L"delayOff", L"99");
    alarm->setChildText(L"varCode", L"7");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(99, readRegister(1155));
    EXPECT_EQ(7 << 8, readRegister(1156));
}

// Values beyond their register are refused before the first write; the
// password is written only from its scrambled form and kept when absent.
TEST_F(FijukAgainstSlave, TooWideValuesAreRefusedAndThePasswordIsKept) {
    startSlave(FijukFixture());
    auto d = makeDriver("FIJUK");
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XmlNode* root = doc.getRoot();
    const struct {
        const wchar_t* parent;
        const wchar_t* element;
        const wchar_t* tooWide;
        const wchar_t* fits;
    } cases[] = {
        {L"transformationRelation", L"primaryCurrent", L"70000", L"100"},
        {L"transformationRelation", L"primaryVoltage", L"4294967296", L"400"},
        {L"maxDemand", L"period", L"65536", L"15"},
        {L"information", L"password", L"not-hex", L""},
    };
    for (const auto& c : cases) {
        root->findNode(c.parent)->setChildText(c.element, c.tooWide);
        std::remove(log.c_str());
        EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
        for (const std::string& l : writtenLines())
            ADD_FAILURE() << "written: " << l;
        root->findNode(c.parent)->setChildText(c.element, c.fits);
    }
    XmlNode* alarm = root->findNode(L"alarms")->findNodeFormat(L"alarm?num=%d?", 1);
    alarm->setChildText(L"varCode", L"256");
    std::remove(log.c_str());
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(writtenLines().empty());
    alarm->setChildText(L"varCode", L"13");

    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(1234, readRegister(1050));
    wchar_t scrambled[128] = L"4321";
    ASSERT_EQ(1, scrambleToHexText(scrambled, 128));
    root->findNode(L"information")->setChildText(L"password", scrambled);
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(4321, readRegister(1050));
}

// Writes and resets go only to a device identification would take: a FIJUK
// driver leaves a GOZU-series device alone.
TEST_F(FijukAgainstSlave, WritesAndResetsCheckTheVariantAsIdentificationDoes) {
    FijukFixture gozu;
    gozu.serial = 353000123u;
    startSlave(gozu);
    auto fijuk = makeDriver("FIJUK");
    XmlDocument doc;
    EXPECT_EQ(4104, fijuk->deviceRequest(&line, 1, nullptr, &doc));
    auto asGozu = makeDriver("GOZU");
    ASSERT_EQ(0, asGozu->deviceRequest(&line, 1, nullptr, &doc));
    std::remove(log.c_str());
    for (int type : {2, 4, 14})
        EXPECT_EQ(4104, fijuk->deviceRequest(&line, type, nullptr, &doc)) << type;
    EXPECT_TRUE(writtenLines().empty());
    EXPECT_EQ(0, asGozu->deviceRequest(&line, 4, nullptr, &doc));
    const std::vector<std::string> reset = writtenLines();
    ASSERT_EQ(1u, reset.size());
    EXPECT_EQ("set 5 addr 2101 values 1", reset[0]);
}

// The same fixture over Modbus/TCP: the driver is the same on a TCP line.
TEST(FijukOverModbusTcp, IdentifiesAndReadsTheHarmonicsToOrder31) {
    ScratchFolder folder;
    const std::string log = folder.path() + "/requests.log";
    std::unique_ptr<PeerProcess> slave;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : FijukFixture().args(log))
        args.push_back(a);
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);
    XCDriverConnectionModbusTCP line;
    XmlDocument doc;
    XmlNode* element = doc.createRoot(L"device");
    element->setChildText(L"name", L"line");
    element->setChildText(L"address", L"127.0.0.1");
    element->setChildText(L"socket", std::to_wstring(port).c_str());
    ASSERT_NE(0, line.loadConfig(element));
    ASSERT_EQ(1, line.open());
    std::unique_ptr<XCDriverDevice> device(createDriverDeviceFIJUK(0));
    auto* d = static_cast<XCDriverDeviceFIJUK*>(device.get());
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"name", L"FIJUK1");
    e->setChildText(L"stNum", L"1");
    ASSERT_EQ(1, d->loadConfig(e));
    d->start();
    for (int calls = 0; calls < 40 && d->pollStep(&line) == 1; ++calls) {
    }
    line.close();
    EXPECT_EQ(1, d->getStatus());
    double v = 0;
    d->findVariable(L"ARM31A3")->getValueDouble(v);
    EXPECT_DOUBLE_EQ(FijukFixture::harmonic(31, 3), v);
    d->findVariable(L"VI2")->getValueDouble(v);
    EXPECT_DOUBLE_EQ(231.0, v);
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(std::string::npos, s.str().find("fc 4 addr 654 count 32")) << s.str();
}

// A negative phase power zeroes that phase's powers and the totals' power
// factors and ends the cycle with 130; a maxima block without extremes ends
// the cycle at once, without new data, to start again at the first step.
TEST_F(FijukAgainstSlave, NegativePhasePowerAndMaximaWithoutExtremes) {
    FijukFixture negative;
    negative.activePower2 = -500;
    startSlave(negative);
    auto d = makeDriver("FIJUK");
    cycle(*d);
    EXPECT_EQ(130, d->getStatus());
    for (const wchar_t* name : {L"API2", L"VAI2", L"CPI2", L"IPI2", L"PFI2", L"PFI", L"COSI"})
        EXPECT_DOUBLE_EQ(0.0, value(*d, name)) << name;
    EXPECT_DOUBLE_EQ(4.0, value(*d, L"API"));
    EXPECT_DOUBLE_EQ(231.0, value(*d, L"VI2"));

    FijukFixture empty;
    empty.noMaxima = true;
    startSlave(empty);
    d->start();
    cycle(*d);
    EXPECT_FALSE(d->hasNewData());
    EXPECT_EQ(0, d->getPollStepIndex());
    const std::vector<std::string> requests = fijukRequests(requestText());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("fc 4 addr 96 count 40", requests.back());
}

// Maximum demand by phase: the quantity code and the firmware decide it, a
// series-353 device up to version 702 has no demand on current at all.
TEST_F(FijukAgainstSlave, DemandByPhaseFollowsQuantityFirmwareAndSeries) {
    const struct {
        const char* type;
        uint32_t serial;
        const char* firmware;
        unsigned mdVarCode;
        bool hasDemand, byPhase;
    } cases[] = {
        {"GOZU", 353000001u, "F7.02", 2, false, false},  {"GOZU", 353000001u, "F7.03", 2, true, true},
        {"FIJUK", 297000001u, " 5.99", 2, true, false},  {"FIJUK", 297000001u, " 6.00", 2, true, true},
        {"FIJUK", 297000001u, "F6.12", 34, true, false}, {"FIJUK", 297000001u, "F6.12", 7, false, false},
    };
    for (const auto& c : cases) {
        FijukFixture fixture;
        fixture.serial = c.serial;
        fixture.firmware = c.firmware;
        fixture.mdVarCode = c.mdVarCode;
        startSlave(fixture);
        auto d = makeDriver(c.type);
        cycle(*d);
        const std::string what =
            std::string(c.type) + " " + c.firmware + " code " + std::to_string(c.mdVarCode);
        ASSERT_EQ(1, d->getStatus()) << what;
        EXPECT_EQ(c.hasDemand, d->getHasMaxDemand()) << what;
        EXPECT_EQ(c.byPhase, d->getMaxDemandByPhase() && d->getHasMaxDemand()) << what;
        const std::vector<std::string> requests = fijukRequests(requestText());
        EXPECT_EQ(c.byPhase, fijukHasLine(requests, "fc 4 addr 82 count 4")) << what;
        EXPECT_EQ(c.byPhase, fijukHasLine(requests, "fc 4 addr 178 count 4")) << what;
        EXPECT_EQ(c.byPhase, d->findVariable(L"MDI2")->getEnabled()) << what;
        EXPECT_EQ(c.hasDemand && !c.byPhase, d->findVariable(L"MDI")->getEnabled()) << what;
        if (c.byPhase) {
            // Fixed window: L1 from register 68, L2 and L3 from 82 and 84.
            EXPECT_DOUBLE_EQ(4.321, value(*d, L"MDI1")) << what;
            EXPECT_DOUBLE_EQ(1.1, value(*d, L"MDI2")) << what;
            EXPECT_DOUBLE_EQ(1.2, value(*d, L"MDI3")) << what;
        }
    }
}

// The unit set-up: "A" reaches the currents of the three kinds, the
// fundamental harmonics, the neutral current and the demand on current; a
// missing factor means the value's own; "ARM" the orders 2 to 15 only.
TEST_F(FijukAgainstSlave, UnitSetUpReachesItsVariables) {
    FijukFixture fixture;
    fixture.mdVarCode = 36; // demand on the three-phase current
    startSlave(fixture);
    auto d = makeDriver("FIJUK");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    XmlNode* a = root->addChild(L"unit");
    a->setChildText(L"name", L"A");
    a->setChildText(L"decimals", L"3");
    XmlNode* arm = root->addChild(L"unit");
    arm->setChildText(L"name", L"ARM");
    arm->setChildText(L"factor", L"9");
    arm->setChildText(L"decimals", L"4");
    d->applyUnits(root);
    for (uint32_t code : {6u, 44u, 82u, 131u, 133u, 36u, 74u, 112u, 126u, 130u}) {
        EXPECT_EQ(3, d->findVariableByCode(code)->getDisplayDecimals()) << code;
        EXPECT_EQ(0, d->findVariableByCode(code)->getDisplayUnitsFactor()) << code;
    }
    for (uint32_t code : {134u, 175u}) {
        EXPECT_EQ(4, d->findVariableByCode(code)->getDisplayDecimals()) << code;
        EXPECT_EQ(0, d->findVariableByCode(code)->getDisplayUnitsFactor()) << code;
    }
    EXPECT_NE(4, d->findVariableByCode(176)->getDisplayDecimals()); // ARM16A1
    EXPECT_NE(3, d->findVariableByCode(13)->getDisplayDecimals());  // API1: not a current
}

// A written demand quantity takes effect at once: demand on current by phase
// on firmware above 510, off with code 0, and a document that says the
// device has no demand leaves registers 1250-1251 alone.
TEST_F(FijukAgainstSlave, WrittenDemandQuantityChangesTheDemandVariables) {
    startSlave(FijukFixture());
    auto d = makeDriver("FIJUK");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    ASSERT_TRUE(d->findVariable(L"MDI")->getEnabled());
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XmlNode* demand = doc.getRoot()->findNode(L"maxDemand");
    demand->setChildText(L"varCode", L"2");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(2, readRegister(1250));
    EXPECT_TRUE(d->getMaxDemandByPhase());
    EXPECT_TRUE(d->findVariable(L"MDI1")->getEnabled());
    EXPECT_TRUE(d->findVariable(L"MDMX3")->getEnabled());
    EXPECT_FALSE(d->findVariable(L"MDI")->getEnabled());

    demand->setChildText(L"varCode", L"0");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_FALSE(d->getHasMaxDemand());
    for (const wchar_t* name : {L"MDI1", L"MDI", L"MDMX"})
        EXPECT_FALSE(d->findVariable(name)->getEnabled()) << name;

    doc.getRoot()->findNode(L"information")->setChildText(L"hasMaxDemand", L"F");
    demand->setChildText(L"varCode", L"34");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    for (const std::string& l : writtenLines())
        EXPECT_EQ(std::string::npos, l.find("addr 1250")) << l;
    EXPECT_EQ(0, readRegister(1250));
}

} // namespace
