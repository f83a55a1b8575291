#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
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

const uint32_t kBabaSerial = 343123456u;

// A fixture for the slave: firmware 5.20 (neutral current, harmonics), two
// relays, maximum demand on active power, ready; the capability bits laid
// out most significant bit first in each byte, as the device sends them.
struct BabaFixture {
    uint32_t serial = kBabaSerial;
    int32_t activePower2 = 2000; // registers 14-15
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> a = {"--log", log};
        auto regs = [&a](int first, std::vector<unsigned> values) {
            std::string text = std::to_string(first) + "=";
            for (size_t i = 0; i < values.size(); ++i)
                text += (i ? "," : "") + std::to_string(values[i]);
            a.push_back("--registers");
            a.push_back(text);
        };
        // Phase block: V 230.0 / 231.0 / 232.0, A 5.000, AP 1.000 / p2 / 3.000,
        // reactive 0.200 / -0.300 / 0.400, PF 0.95.
        std::vector<unsigned> phases;
        for (int p = 0; p < 3; ++p) {
            const int32_t power = p == 1 ? activePower2 : 1000 * (p + 1);
            const int32_t reactive = p == 1 ? -300 : 200 * (p + 1);
            for (uint32_t v :
                 {2300u + 10u * p, 5000u, static_cast<uint32_t>(power), static_cast<uint32_t>(reactive), 95u})
                phases.insert(phases.end(), {v >> 16, v & 0xFFFF});
        }
        regs(0, phases);
        regs(60, {0, 12345, 0, 100, 0, 200}); // AE 12.345, IE, CE
        regs(560, std::vector<unsigned>(30, 0));
        regs(1050, {1234, 0x0100});
        regs(1100, {0, 400, 110, 100, 7, 0});
        regs(1150, {0, 500, 0, 100, 30, 0x0C00, 0, 600, 0, 50, 40, 0x0D00});
        regs(1250, {16, 15});
        regs(1400, {'5', '2', '0' << 8});
        regs(10000, {serial >> 16, serial & 0xFFFF});
        std::string bits = "10000=";
        std::vector<int> set(96, 0);
        for (int capability : {10002, 10003, 10006, 10091}) {
            const int k = capability - 10000;
            set[(k / 8) * 8 + 7 - k % 8] = 1;
        }
        for (int k = 0; k < 96; ++k)
            bits += (k ? "," : "") + std::to_string(set[k]);
        a.push_back("--bits");
        a.push_back(bits);
        return a;
    }
};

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
    void startSlave(const BabaFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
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

} // namespace
