// The NURIL protection relay polled against a pymodbus slave on a pty pair:
// identification by serial number, the one-read cycle, the two commands and
// the set-up read; the slave's request log shows what went on the wire.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_meters/XCDriverDeviceNURIL.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"
#include "support/ScratchFolder.h"

namespace {

// The relay's registers: serial number (10000-10001), readings and state
// (1-4), the version text (1400-1402, two characters a register).
struct NurilFixture {
    // The serial number travels as two registers, high word first: 901000000 becomes 13748 in
    // register 10000 and 11072 in 10001, since 13748 * 65536 + 11072 = 901000000.
    uint32_t serial = 901000000;
    // In register order these are RC, RN, RT and ST. 65535 is there because a signed reading of
    // the register would give -1.
    unsigned readings[4] = {65535, 7, 9, 10};
    std::string version = "1.2";

    // Padding or cutting the text to six characters always fills three registers, high byte first.
    // "1.2" gives 0x312E, 0x3200 and 0, so the list is "12590,12800,0".
    std::vector<std::string> args(const std::string& log) const {
        std::string text = version;
        text.resize(6, '\0');
        std::string versionWords;
        for (int k = 0; k < 3; ++k)
            versionWords += (k ? "," : "") + std::to_string(static_cast<unsigned char>(text[2 * k]) << 8 |
                                                            static_cast<unsigned char>(text[2 * k + 1]));
        // The first list starts at register 0, whose 1 matches the configured station number, so
        // that the four readings land in registers 1-4.
        return {"--log",
                log,
                "--registers",
                "0=1," + std::to_string(readings[0]) + "," + std::to_string(readings[1]) + "," +
                    std::to_string(readings[2]) + "," + std::to_string(readings[3]),
                "--registers",
                "1400=" + versionWords,
                "--registers",
                "10000=" + std::to_string(serial >> 16) + "," + std::to_string(serial & 0xFFFF)};
    }
};

class NurilAgainstSlave : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, possibly with no slave
    // started.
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
    // The running slave is ended before its log is removed, so each start begins with an empty log
    // and requests() sees only the new slave's traffic. The "::" is needed below because this
    // method hides the free function of the same name.
    void startSlave(const NurilFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    // Builds the driver through the model registry and configures it as station 1. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<XCDriverDeviceNURIL> makeDriver() {
        const DriverTypeRegistration* type = modelRegistry().byName("NURIL");
        EXPECT_TRUE(type && type->device.create);
        std::unique_ptr<XCDriverDeviceNURIL> d(
            static_cast<XCDriverDeviceNURIL*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"N1");
        e->setChildText(L"name", L"NURIL1");
        e->setChildText(L"stNum", L"1");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // A result of 1 from pollStep means that the cycle has more steps; any other result ends it.
    // The limit of 20 stops a driver that never finishes, and the call that ends the cycle is not
    // counted.
    int cycle(XCDriverDeviceNURIL& d) {
        int calls = 0;
        while (calls < 20 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // Rereads the whole log on each call, so the result grows until startSlave removes the file.
    // Lines with other prefixes are dropped.
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    // Gives -1 when the variable does not exist, which no unsigned register reading can equal.
    double value(XCDriverDeviceNURIL& d, const wchar_t* name) {
        double v = -1;
        if (XCVSVariable* var = d.findVariable(name))
            var->getValueDouble(v);
        return v;
    }
    // Sets both the forced value and the driver's pending flag, so the command can go out through
    // writePendingValues or within the next cycle.
    void force(XCDriverDeviceNURIL& d, int32_t command) {
        d.findVariable(L"ST")->setForcedInt(command);
        d.setPendingWrites(true);
    }

    // Members are destroyed in reverse order, so the pty pair outlives both the line and the slave
    // process that use it.
    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// The cases sit on both edges of the accepted range, 901000000 to 901999999, with the nearest
// number outside each edge and zero.
TEST_F(NurilAgainstSlave, SerialNumbersOfTheRelayAndOfOtherDevices) {
    const struct {
        uint32_t serial;
        int status;   // after one cycle
        int verified; // verifyIdentity
    } cases[] = {
        {901000000, 1, 0}, {901999999, 1, 0}, {900999999, 66, 4104}, {902000000, 66, 4104}, {0, 66, 4104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        NurilFixture fixture;
        fixture.serial = c.serial;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(c.status, d->getStatus());
        EXPECT_EQ(c.verified, d->verifyIdentity(&line));
        // Only answering matters for a presence check.
        EXPECT_TRUE(d->identify(&line, true));
        if (c.status == 66) {
            // Another device is asked again at the next cycle, without an
            // error counted.
            EXPECT_EQ(0, d->getErrorCount());
            // The driver still wants identification, so a relay connected later at this address
            // can be recognised.
            EXPECT_TRUE(d->needsIdentification());
        }
    }
}

TEST_F(NurilAgainstSlave, OneReadACycleWithUnsignedRegisters) {
    startSlave(NurilFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_TRUE(d->hasNewData());
    EXPECT_EQ(65535.0, value(*d, L"RC"));
    EXPECT_EQ(7.0, value(*d, L"RN"));
    EXPECT_EQ(9.0, value(*d, L"RT"));
    EXPECT_EQ(10.0, value(*d, L"ST"));
    // Comparing the whole log also proves that nothing else was asked: one identification read,
    // then all four readings in one request.
    const std::vector<std::string> expected = {"fc 3 addr 10000 count 2", "fc 3 addr 1 count 4"};
    EXPECT_EQ(expected, requests());
    // The next cycle reads once more, without identification.
    cycle(*d);
    EXPECT_EQ(3u, requests().size());
    EXPECT_EQ("fc 3 addr 1 count 4", requests().back());
}

TEST_F(NurilAgainstSlave, TheStateWordTakesTwoCommandsAsCoils) {
    startSlave(NurilFixture());
    auto d = makeDriver();
    cycle(*d);
    const struct {
        int32_t command;
        const char* wire; // nullptr: nothing sent
    } cases[] = {
        {16, "set 5 addr 0 values 1"},
        {17, "set 5 addr 1 values 1"},
        {5, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The log keeps growing over the cases, so each one looks only at entries added after this
        // count.
        const size_t before = requests().size();
        force(*d, c.command);
        // A value that is no command also returns 1 and is released: 5 and 0 are dropped without a
        // request instead of staying pending.
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_FALSE(d->findVariable(L"ST")->hasForcedValue());
        EXPECT_FALSE(d->isWritePending());
        const std::vector<std::string> r = requests();
        if (c.wire == nullptr) {
            EXPECT_EQ(before, r.size());
        } else {
            ASSERT_LT(before, r.size());
            EXPECT_NE(r.end(), std::find(r.begin() + static_cast<long>(before), r.end(), c.wire));
        }
    }
    // A cycle is one read: the command goes out within it, before the read.
    const size_t before = requests().size();
    force(*d, 17);
    cycle(*d);
    const std::vector<std::string> r = requests();
    // Three entries are added: two for the coil write, the second being its "set" line, and one
    // for the read.
    ASSERT_EQ(before + 3, r.size());
    EXPECT_EQ("set 5 addr 1 values 1", r[before + 1]);
    EXPECT_EQ("fc 3 addr 1 count 4", r[before + 2]);
    // A relay that does not answer keeps the command pending.
    slave.reset();
    force(*d, 16);
    EXPECT_EQ(0, d->writePendingValues(&line));
    EXPECT_TRUE(d->findVariable(L"ST")->hasForcedValue());
    EXPECT_TRUE(d->isWritePending());
}

TEST_F(NurilAgainstSlave, SetupHoldsTheVersionTextAndOnly19200IsASpeed) {
    const struct {
        const char* version;
        const char* expected;
    } cases[] = {{"1.2", "1.2"}, {"V2.345", "V2.345"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        NurilFixture fixture;
        fixture.version = c.version;
        startSlave(fixture);
        auto d = makeDriver();
        XmlDocument document;
        // No cycle has run on this driver, so the set-up request has to work without an earlier
        // poll.
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &document));
        XCWString version;
        document.getRoot()->findNode(L"information")->getChildText(version, L"version", L"<none>");
        EXPECT_EQ(std::wstring(c.expected, c.expected + std::char_traits<char>::length(c.expected)),
                  std::wstring(version.data()));
        // Writing a set-up is not a request of the relay.
        EXPECT_EQ(4097, d->deviceRequest(&line, 2, nullptr, &document));
    }
    // Another device at the address: no set-up.
    NurilFixture other;
    other.serial = 902000000;
    startSlave(other);
    auto d = makeDriver();
    XmlDocument document;
    EXPECT_EQ(4104, d->deviceRequest(&line, 1, nullptr, &document));
    // Code 14 is the one accepted among 0 to 20.
    for (int code = 0; code <= 20; ++code)
        EXPECT_EQ(code == 14, d->isBaudRateSupported(code)) << code;
    EXPECT_FALSE(d->canSetBaudRate());
    // The station change writes the new number into register 0.
    startSlave(NurilFixture());
    // Only the low byte of the station number reaches the register: 0x105 is written as 5. The
    // speed code 0, refused by the loop above, does not make the call fail.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0x105, 0));
    EXPECT_EQ("set 6 addr 0 values 5", requests().back());
}
