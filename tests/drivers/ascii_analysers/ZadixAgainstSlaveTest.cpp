#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "ZadixSlaveFixture.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSStoreInfo.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

// The ZADIX analyser polled against a pymodbus slave holding a ZADIX
// fixture on a pty pair; the slave's request log shows what went on the
// wire.

namespace {

// A serial line that runs a hook once each answer is in, before the driver
// decodes it: a request of another thread arriving mid-read.
class HookedLine : public XCDriverConnectionGRS {
public:
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override {
        XCDriverConnectionGRS::execute(transaction, waitAnswer);
        if (afterAnswer)
            afterAnswer();
    }
    std::function<void()> afterAnswer;
};

class ZadixAgainstSlave : public ::testing::Test {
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
    void startSlave(const ZadixFixture& fixture, const std::string& mode = "good") {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--mode", mode};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceZADIX> makeDriver(const wchar_t* distortion = L"THD") {
        const DriverTypeRegistration* type = modelRegistry().byName("ZADIX");
        EXPECT_TRUE(type && type->device.create);
        std::unique_ptr<XCDriverDeviceZADIX> d(
            static_cast<XCDriverDeviceZADIX*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"Z1");
        e->setChildText(L"name", L"ZADIX1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        e->setChildText(L"distortion", distortion);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle (at most 60 calls).
    int cycle(XCDriverDeviceZADIX& d) {
        int calls = 0;
        while (calls < 60 && d.pollStep(&line) == 1)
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
    std::vector<std::string> writtenLines() {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    bool logged(const std::string& line) {
        for (const std::string& l : logLines())
            if (l == line)
                return true;
        return false;
    }
    double value(XCDriverDeviceZADIX& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool enabled(XCDriverDeviceZADIX& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getEnabled();
    }
    // The month's STD file of the store time, read by the independent reader.
    std::string storedFile(XCDriverDeviceZADIX& d, const XCDateTime& time) {
        wchar_t path[1024];
        d.getDataFilePath(path, 1024, time, 0);
        std::string hostPath;
        EXPECT_TRUE(widePathToHost(XCWString(path), hostPath));
        return dumpStdFile(hostPath);
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    HookedLine line;
};

std::string readOf(int address, int count) {
    return "fc 4 addr " + std::to_string(address) + " count " + std::to_string(count);
}

TEST_F(ZadixAgainstSlave, IdentifiesSetsItsClockReadsTheCycleAndResetsAfterARecord) {
    startSlave(ZadixFixture());
    auto d = makeDriver();
    const std::time_t before = std::time(nullptr);
    cycle(*d);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(1, d->getStatus());

    // Identification: model, cards, register 12161 set to 1, the clock set
    // (6 minutes off), temperature unit, tariffs, demand window, version.
    std::vector<std::string> requests;
    for (const std::string& l : logLines())
        if (l.compare(0, 3, "fc ") == 0)
            requests.push_back(l);
    std::vector<std::string> expected = {
        readOf(11100, 5), readOf(12000, 18),          readOf(12161, 1), "fc 16 addr 12161 count 1",
        readOf(10060, 6), "fc 16 addr 10060 count 6", readOf(12160, 1), readOf(10072, 1),
        readOf(10030, 2), readOf(11000, 10)};
    // The cycle: tariff count 3 skips steps 35 and 36, the fixed window
    // steps 38-40, no cards steps 41 and 42.
    const int steps[][2] = {{0, 48},    {48, 46},   {126, 34},  {256, 32},  {288, 32},  {320, 32},
                            {352, 36},  {388, 24},  {412, 32},  {508, 68},  {768, 32},  {800, 32},
                            {832, 32},  {864, 36},  {900, 24},  {924, 32},  {1020, 68}, {2600, 2},
                            {2651, 2},  {2702, 2},  {2753, 2},  {2900, 2},  {2951, 2},  {3002, 2},
                            {3053, 2},  {2602, 49}, {2653, 49}, {2704, 49}, {2755, 49}, {2902, 49},
                            {2953, 49}, {3004, 49}, {3055, 49}, {1496, 24}, {1280, 72}, {2048, 108}};
    for (const auto& s : steps)
        expected.push_back(readOf(s[0], s[1]));
    EXPECT_EQ(expected, requests);
    const std::vector<std::string> written = writtenLines();
    ASSERT_EQ(2u, written.size());
    EXPECT_EQ("set 16 addr 12161 values 1", written[0]);
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(6, std::sscanf(written[1].c_str(), "set 16 addr 10060 values %d,%d,%d,%d,%d,%d", &day, &month,
                             &year, &hour, &minute, &second))
        << written[1];
    std::tm sent = {};
    sent.tm_mday = day;
    sent.tm_mon = month - 1;
    sent.tm_year = year - 1900;
    sent.tm_hour = hour;
    sent.tm_min = minute;
    sent.tm_sec = second;
    const std::time_t clock = timegm(&sent);
    EXPECT_LE(before - 1, clock);
    EXPECT_GE(after + 1, clock);

    EXPECT_TRUE(d->getModelName(&line) == XCWString(L"2.05"));
    EXPECT_EQ(1, d->getMaxDemandWindow());
    EXPECT_DOUBLE_EQ(230.12, value(*d, L"VI1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"AI1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"API1"));
    // A negative L2 active power: generated, with its power factor.
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"API2"));
    EXPECT_DOUBLE_EQ(0.5, value(*d, L"NAPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFI2"));
    EXPECT_DOUBLE_EQ(0.95, value(*d, L"NPFI2"));
    EXPECT_DOUBLE_EQ(0.9, value(*d, L"PFI1"));
    EXPECT_DOUBLE_EQ(25.3, value(*d, L"TI"));
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), d->findVariable(L"TI")->getValueInfo()->getUnits());
    EXPECT_DOUBLE_EQ(12345.5, value(*d, L"AET1"));
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"MDAPIT1"));
    EXPECT_NEAR(6553.71, value(*d, L"ARM1V1"), 1e-9); // registers 2600-2601: 10, 11
    EXPECT_NEAR(1.2, value(*d, L"ARM2V1"), 1e-9);     // register 2602: 12
    // Tariffs 1-3 in use; the first and last readings of every tariff stay.
    for (const wchar_t* on : {L"AET1", L"AET3", L"NVAET3", L"MDAPIT3", L"AET9B", L"AET9E"})
        EXPECT_TRUE(enabled(*d, on)) << on;
    for (const wchar_t* off :
         {L"AET4", L"AET9", L"NVAET4", L"MDAPIT4", L"MDAPMXT9", L"TEVE", L"DI1", L"AII24"})
        EXPECT_FALSE(enabled(*d, off)) << off;
    // The demand variables show as the quantity they hold.
    EXPECT_EQ(d->findVariable(L"API1")->getDisplayDecimals(),
              d->findVariable(L"MDAPIT2")->getDisplayDecimals());

    // The store tick writes "DrvZADIX" with its header and the demand from
    // the holding table; the next cycle resets maxima and minima only.
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    const std::string file = storedFile(*d, due);
    EXPECT_NE(std::string::npos, file.find("name DrvZADIX\n")) << file;
    EXPECT_NE(std::string::npos, file.find("version Alpha\n")) << file;
    EXPECT_EQ(1u, recordLines(file).size()) << file;
    // The header items by their stored codes: 310 the store period (10 s),
    // 320, 321, 307 (THD: 0), 392, 393, 495.
    for (const char* item : {"header 5136 10\n", "header 2140 -1\n", "header 2141 -3\n", "header 2133 0\n",
                             "header 2188 1\n", "header 2189 -3\n", "header 21ef -3\n"})
        EXPECT_NE(std::string::npos, file.find(item)) << item << "\n" << file;
    // VI1..VI3 in tenths; the energy of tariff 1 with its thousandths.
    EXPECT_NE(std::string::npos, file.find(" 2301 2311 2321 ")) << file;
    EXPECT_NE(std::string::npos, file.find(" 12345.5 ")) << file;
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_FALSE(d->isResetMaxDemandPending());
    std::remove(log.c_str());
    cycle(*d);
    const std::vector<std::string> resets = writtenLines();
    ASSERT_EQ(2u, resets.size());
    EXPECT_EQ("set 5 addr 2103 values 1", resets[0]);
    EXPECT_EQ("set 5 addr 2104 values 1", resets[1]);
}

// The analyser's clock is rewritten only when it is more than five minutes
// off, or not a valid date; register 12161 only when it is not 1.
TEST_F(ZadixAgainstSlave, TheClockAndRegister12161AreWrittenOnlyWhenOff) {
    const struct {
        int lag;
        bool invalid;
        unsigned register12161;
        std::vector<std::string> written;
    } cases[] = {
        {5, false, 1, {}},
        {6, false, 1, {"set 16 addr 10060"}},
        {0, true, 0, {"set 16 addr 12161", "set 16 addr 10060"}},
    };
    for (const auto& c : cases) {
        ZadixFixture fixture;
        fixture.clockLagMinutes = c.lag;
        fixture.invalidClock = c.invalid;
        fixture.register12161 = c.register12161;
        startSlave(fixture);
        auto d = makeDriver();
        d->pollStep(&line);
        EXPECT_FALSE(d->needsIdentification()) << c.lag;
        std::vector<std::string> written;
        for (const std::string& l : writtenLines())
            written.push_back(l.substr(0, l.find(" values")));
        EXPECT_EQ(c.written, written) << "lag " << c.lag;
    }
}

TEST_F(ZadixAgainstSlave, AnotherModelASilentAnalyserAndSpeedChanges) {
    ZadixFixture other;
    other.modelText = "0431";
    startSlave(other);
    auto d = makeDriver();
    EXPECT_EQ(2, d->pollStep(&line));
    EXPECT_EQ(66, d->getStatus());
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->verifyIdentity(&line));
    // Nothing of the cycle is read from another model.
    EXPECT_EQ(std::vector<std::string>(), writtenLines());
    EXPECT_FALSE(logged(readOf(0, 48)));

    // 4800 baud is no speed of the analyser: refused without an exchange.
    std::remove(log.c_str());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 12));
    EXPECT_TRUE(logLines().empty());
    // 19200 baud (analyser code 1, which it already has) with station 7.
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 7, 14));
    const std::vector<std::string> speed = writtenLines();
    ASSERT_EQ(2u, speed.size());
    EXPECT_EQ("set 16 addr 10020 values 0,7,1,0,1,0", speed[0]);
    EXPECT_EQ("set 5 addr 2000 values 1", speed[1]);
    std::remove(log.c_str());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 0)); // nothing to change
    EXPECT_TRUE(writtenLines().empty());

    slave.reset();
    EXPECT_TRUE(d->getModelName(&line) == XCWString(L"unknown"));
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->verifyIdentity(&line));
}

// A maxima block that starts with the no-value marker ends the cycle at
// once: nothing of it is used and the harmonics and energies are not read.
TEST_F(ZadixAgainstSlave, ANoValueMarkerEndsTheCycleBeforeTheEnergies) {
    ZadixFixture fixture;
    fixture.firstMaximum = 0x80000001u;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_TRUE(logged(readOf(256, 32)));
    const int unread[][2] = {{288, 32}, {2600, 2}, {1496, 24}, {1280, 72}, {2048, 108}};
    for (const auto& r : unread)
        EXPECT_FALSE(logged(readOf(r[0], r[1]))) << r[0];
    EXPECT_FALSE(d->hasNewData());
    double v = 0;
    d->findVariable(L"VMX1")->getValueDouble(v);
    EXPECT_EQ(0.0, v);
}

// With a sliding window the demand maxima are read too; each record
// resets maxima, minima and the maximum demand, and the demand stored is
// the largest of the period.
TEST_F(ZadixAgainstSlave, ASlidingWindowReadsTheDemandMaximaAndResetsThemWithEachRecord) {
    ZadixFixture fixture;
    fixture.demandWindow = 0;
    startSlave(fixture);
    auto d = makeDriver(L"D");
    cycle(*d);
    EXPECT_EQ(0, d->getMaxDemandWindow());
    for (int address : {2048, 2304, 2376, 2448})
        EXPECT_TRUE(logged(readOf(address, address == 2048 ? 108 : 72))) << address;
    EXPECT_DOUBLE_EQ(1.75, value(*d, L"MDAPMXT1"));
    EXPECT_DOUBLE_EQ(1.75, d->getDemandHolding(0, 0, 0));

    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    const std::string file = storedFile(*d, due);
    EXPECT_NE(std::string::npos, file.find("header 2133 1\n")) << file; // distortion D
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_TRUE(d->isResetMaxDemandPending());
    EXPECT_EQ(0.0, d->getDemandHolding(0, 0, 0));
    std::remove(log.c_str());
    d->pollStep(&line);
    const std::vector<std::string> resets = writtenLines();
    ASSERT_EQ(3u, resets.size());
    EXPECT_EQ("set 5 addr 2103 values 1", resets[0]);
    EXPECT_EQ("set 5 addr 2104 values 1", resets[1]);
    EXPECT_EQ("set 5 addr 2111 values 1", resets[2]);
    EXPECT_FALSE(d->isResetMaxDemandPending());
}

// A reset asked while a block is on the wire: the block's values belong to
// the period before the reset and are dropped; the step is read again
// after the reset. The minima of the totals (step 13) wait for the
// maxima/minima reset, the demand (step 37) for the demand reset.
TEST_F(ZadixAgainstSlave, ValuesReadBeforeAPendingResetAreDiscarded) {
    const struct {
        int step;
        int address;
        int count;
        uint32_t resetCode; // the variable whose reset is asked
        int coil;
    } cases[] = {{13, 864, 36, 82, 2103}, {37, 2048, 108, 982, 2111}};
    for (const auto& c : cases) {
        startSlave(ZadixFixture());
        auto d = makeDriver();
        cycle(*d); // VNMN 220.0, MDAPIT1 1.5
        ZadixFixture changed;
        changed.neutralVoltageMinimum = 21000;
        changed.demandActive1 = 25000;
        startSlave(changed);
        bool asked = false;
        line.afterAnswer = [&] {
            if (!asked && d->getPollStepIndex() == c.step) {
                asked = true;
                d->resetVariable(XCDriver::makeHandle(c.resetCode));
            }
        };
        while (d->getPollStepIndex() != c.step || !asked)
            ASSERT_EQ(1, d->pollStep(&line)) << c.step;
        line.afterAnswer = nullptr;
        // Dropped: the values and the holding table keep the last period's.
        EXPECT_EQ(c.step, d->getPollStepIndex());
        if (c.step == 13)
            EXPECT_DOUBLE_EQ(220.0, value(*d, L"VNMN"));
        else
            EXPECT_DOUBLE_EQ(1.5, d->getDemandHolding(0, 0, 0));
        std::remove(log.c_str());
        d->pollStep(&line);
        EXPECT_TRUE(logged("set 5 addr " + std::to_string(c.coil) + " values 1")) << c.step;
        EXPECT_TRUE(logged(readOf(c.address, c.count))) << c.step;
        if (c.step == 13)
            EXPECT_DOUBLE_EQ(210.0, value(*d, L"VNMN"));
        else
            EXPECT_DOUBLE_EQ(2.5, d->getDemandHolding(0, 0, 0));
    }
}

// Answers one byte short of their count, or with a bad CRC, are never
// decoded: the values keep the last good cycle's and the device times out.
TEST_F(ZadixAgainstSlave, ShortAndCorruptAnswersAreNeverDecoded) {
    for (const char* mode : {"shortpoll", "badcrc"}) {
        startSlave(ZadixFixture());
        auto d = makeDriver();
        cycle(*d);
        ASSERT_DOUBLE_EQ(230.12, value(*d, L"VI1"));
        ZadixFixture changed;
        changed.voltage1 = 24000;
        startSlave(changed, mode);
        for (int call = 0; call < 4; ++call)
            d->pollStep(&line);
        EXPECT_EQ(XCDriver::STATUS_TIMEOUT, d->getStatus()) << mode;
        EXPECT_DOUBLE_EQ(230.12, value(*d, L"VI1")) << mode;
        EXPECT_EQ(0, d->getPollStepIndex()) << mode;
    }
}

bool zadixStoredFlags(XCDriverDeviceZADIX& d, const wchar_t* name) {
    uint64_t bits = 0;
    XCVSVariable* v = d.findVariable(name);
    return v && v->getFlags(bits) && (bits & (1u << 5)) && (bits & (1u << 6));
}

std::string zadixDescription(XCDriverDeviceZADIX& d, const wchar_t* name) {
    XCVSVariable* v = d.findVariable(name);
    return v && v->getUseInfo() ? std::string(v->getUseInfo()->getText().data()) : std::string();
}

TEST_F(ZadixAgainstSlave, CardsAreReadAfterIdentificationAndShapeTheChannels) {
    startSlave(ZadixFixture::withCards());
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(d->isCardSetupPending(p)) << p;

    // Channels 1-3 by their mode, with the device's names; the rest of the
    // card and its outputs from the third on are not there.
    for (const wchar_t* on : {L"DI1", L"C2", L"C2B", L"C2E", L"DI3", L"DO1", L"DO2", L"AII9"})
        EXPECT_TRUE(enabled(*d, on)) << on;
    for (const wchar_t* off : {L"C1", L"DI2", L"C3", L"DI4", L"C4", L"C8E", L"DO3", L"DO8", L"DI9", L"C9",
                               L"AII1", L"DI17", L"AII17"})
        EXPECT_FALSE(enabled(*d, off)) << off;
    EXPECT_EQ("<textStr>Door</textStr>", zadixDescription(*d, L"DI1"));
    EXPECT_EQ("<textStr>Pulses</textStr>", zadixDescription(*d, L"C2"));
    EXPECT_NE(std::string::npos, zadixDescription(*d, L"DI3").find("<paramInteger>3</paramInteger>"))
        << zadixDescription(*d, L"DI3");
    // A name from the device is a literal text, never markup.
    EXPECT_EQ("<textStr>&lt;b&gt;&amp;x</textStr>", zadixDescription(*d, L"AII9"));
    EXPECT_EQ(getUserUnitCode(XCWString(L"m3")), d->findVariable(L"C2E")->getValueInfo()->getUnits());
    EXPECT_EQ(getUserUnitCode(XCWString(L"bar")), d->findVariable(L"AII9")->getValueInfo()->getUnits());

    // Steps 41 and 42 are read and scaled by the cards' decimals.
    EXPECT_TRUE(logged(readOf(3200, 48)));
    EXPECT_TRUE(logged(readOf(3250, 48)));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"DI1"));
    EXPECT_DOUBLE_EQ(12.34, value(*d, L"C2"));
    EXPECT_DOUBLE_EQ(25.0, value(*d, L"AII9"));

    // The memory card: its period, and its list (400 of the 500) marks
    // what the records hold, with PLT2 beside PST2 and AET3's readings.
    XCTimeSpan period;
    d->getStorePeriod(period);
    EXPECT_EQ(15 * 60, period.getTotalSeconds());
    EXPECT_TRUE(logged(readOf(18391, 10)));
    EXPECT_FALSE(logged(readOf(18401, 10)));
    for (const wchar_t* stored : {L"PST2", L"PLT2", L"AET3", L"AET3B", L"AET3E"})
        EXPECT_TRUE(zadixStoredFlags(*d, stored)) << stored;
    for (const wchar_t* plain : {L"PST1", L"PLT1", L"VI1", L"AET2", L"C2"})
        EXPECT_FALSE(zadixStoredFlags(*d, plain)) << plain;

    // The STD header: the exponents that keep the decimals of counter C2
    // (item 395, 2 decimals) and analog input 9 (item 4023); nothing for
    // the counters not in use. (With a
    // memory card the periodic records are the card's own, downloaded: the
    // driver's month file is made here.)
    const XCDateTime due = d->getNextStoreTime();
    wchar_t monthPath[1024];
    d->getDataFilePath(monthPath, 1024, due, 0);
    ASSERT_TRUE(d->createStdFile(XCWString(monthPath)));
    const std::string file = storedFile(*d, due);
    EXPECT_NE(std::string::npos, file.find("header 218b -2\n")) << file;
    EXPECT_NE(std::string::npos, file.find("header 2fb7 -6\n")) << file;
    EXPECT_EQ(std::string::npos, file.find("header 218a ")) << file;
}

// A card whose channel block does not answer stays pending: the cycle
// waits behind it, and it is read again on the next call.
TEST_F(ZadixAgainstSlave, ACardThatDoesNotAnswerStaysPending) {
    ZadixFixture f = ZadixFixture::withCards();
    std::vector<std::string> args = {"--rtu", pty.slaveEnd(), "--absent", "4:20409=9"};
    for (const std::string& a : f.args(log))
        args.push_back(a);
    ASSERT_EQ(0, ::startSlave(slave, args));
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    EXPECT_EQ(1, d->pollStep(&line)); // identified, the card failed
    EXPECT_TRUE(d->isCardSetupPending(0));
    EXPECT_TRUE(logged(readOf(20400, 9)));
    EXPECT_FALSE(logged(readOf(0, 48)));
    std::remove(log.c_str());
    d->pollStep(&line);
    EXPECT_TRUE(logged(readOf(20400, 9))); // tried again
    EXPECT_TRUE(d->isCardSetupPending(0));
}

// ---- the set-up document ----

std::string zadixXml(const XmlDocument& doc) {
    XCString text;
    doc.toString(text, true);
    return std::string(text.data());
}

bool zadixWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

TEST_F(ZadixAgainstSlave, ReadsTheSetupDocumentAndWritesItBackUnchangedWithTheEndCoilsOnly) {
    startSlave(ZadixFixture::withSetup());
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    const std::string xml = zadixXml(doc);
    EXPECT_TRUE(zadixWellFormed(xml)) << xml;
    for (const char* part :
         {"<model>ZADIX-PQ</model><version>2.05</version><moduleName>Panel &lt;A&gt;</moduleName>",
          "<primaryVoltage>1000</primaryVoltage><secondaryVoltage>110</secondaryVoltage>",
          "<changed>F</changed><synchronism>CLOCK</synchronism><input>1001</input><tariffNumber>3</"
          "tariffNumber>",
          "<dateChange>15122026102030</dateChange><dateSummer>00002000000000</dateSummer>",
          "<slot><num>0</num><code>1</code><options>770</options><description>IO-CARD</description>"
          "<version>2.01</version><hasLogicStateAlarm>T</hasLogicStateAlarm>"
          "<hasDigitalOutputTrigger>T</hasDigitalOutputTrigger>",
          "<alarm><num>0</num><varCode>5</varCode><max>-100</max><min>50</min><delayOn>3</delayOn>"
          "<delayOff>4</delayOff><logicState>1</logicState><module>2</module></alarm>",
          "<output><num>0</num><equation>01+02*00*00*00*00*00*00*</equation></output>",
          "<input><num>1</num><factor>1</factor><decimals>2</decimals><name>Pulses</name><unit>m3</unit></"
          "input>",
          "<trigger><num>0</num><enabled>T</enabled><onDate><second>30</second><minute>20</minute>"
          "<hour>10</hour><day>15</day><month>12</month><year>2026</year></onDate><offDate><second>0</second>"
          "<minute>0</minute><hour>0</hour><day>0</day><month>0</month><year>0</year></offDate>"
          "<daily>T</daily></trigger>",
          "<name>&lt;b&gt;&amp;x</name><unit>bar</unit>",
          "<variables><variable>PST2</variable><variable>AET3</variable></variables>",
          "<qa><sobreV>110.000000</sobreV>"})
        EXPECT_NE(std::string::npos, xml.find(part)) << part << "\n" << xml;
    // Two outputs of the kind-1 card, a 366-digit calendar, ten profiles.
    XmlNode* root = doc.getRoot();
    EXPECT_EQ(2, root->findNode(L"slots/slot?num=0?/outputs")->childCount());
    XCWString calendar;
    root->getChildText(calendar, L"tariff/calendar", L"");
    EXPECT_EQ(366, calendar.length());
    EXPECT_EQ(0, std::wcsncmp(calendar.data(), L"1212", 4));
    EXPECT_EQ(10, root->findNode(L"tariff/days")->childCount());
    XCWString profile;
    root->getChildText(profile, L"tariff/days/day?num=9?/profile", L"");
    EXPECT_TRUE(profile == XCWString(L"232323232323232323232323"));

    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>({"set 5 addr 2000 values 1", "set 5 addr 2000 values 1"}),
              writtenLines());
}

// The firmware version decides the power-quality thresholds: above 1.0.
TEST_F(ZadixAgainstSlave, OnlyAVersionAbove1HasThresholds) {
    for (const char* version : {"1.00", "1.01"}) {
        ZadixFixture f;
        f.version = version;
        startSlave(f);
        auto d = makeDriver();
        XmlDocument doc;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc)) << version;
        EXPECT_EQ(std::string(version) == "1.01", doc.getRoot()->findNode(L"qa") != nullptr) << version;
        EXPECT_EQ(std::string(version) == "1.01", logged(readOf(12100, 7))) << version;
    }
}

// A document to write: the blocks the test marks changed.
XmlNode* zadixWriteDocument(XmlDocument& doc) {
    XmlNode* root = doc.createRoot(L"deviceCfg");
    root->addChild(L"information");
    root->addChild(L"transformationRelation");
    root->addChild(L"maxDemand");
    root->addChild(L"tariff");
    root->addChild(L"slots");
    return root;
}

TEST_F(ZadixAgainstSlave, WritesTheChangedBlocksAsTheirRegistersHoldThem) {
    startSlave(ZadixFixture::withSetup());
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    cycle(*d);
    ASSERT_TRUE(enabled(*d, L"AET3"));
    XmlDocument doc;
    XmlNode* root = zadixWriteDocument(doc);
    XmlNode* info = root->findNode(L"information");
    info->setChildText(L"changed", L"T");
    info->setChildText(L"moduleName", L"\u00C9tage \u00E9lectrique");
    info->setChildText(L"registerPeriod", L"15");
    info->setChildText(L"nominalFrequency", L"60");
    info->setChildText(L"thd", L"RMS");
    info->setChildText(L"temperatureUnit", L"FAHRENHEIT");
    XmlNode* tariff = root->findNode(L"tariff");
    tariff->setChildText(L"changed", L"T");
    tariff->setChildText(L"synchronism", L"CLOCK");
    tariff->setChildText(L"tariffNumber", L"2");
    tariff->setChildText(L"dateChange", L"01022030040506");
    tariff->setChildText(L"dateSummer", L"01012099000000");
    tariff->setChildText(L"calendar", L"12");
    XmlNode* day = tariff->addChild(L"days")->addChild(L"day");
    day->setChildText(L"num", L"0");
    day->setChildText(L"profile", L"123456789012345678901234567890");
    root->findNode(L"maxDemand")->setChildText(L"window", L"Slicing");
    // Card 0: options say 15 inputs and 15 outputs, of which the card has 8.
    XmlNode* slot = root->findNode(L"slots")->addChild(L"slot");
    slot->setChildText(L"num", L"0");
    slot->setChildText(L"code", L"1");
    slot->setChildText(L"options", L"3855");
    slot->setChildText(L"changed", L"T");
    slot->setChildText(L"hasLogicStateAlarm", L"F");
    slot->setChildText(L"hasDigitalOutputTrigger", L"T");
    XmlNode* output = slot->addChild(L"outputs")->addChild(L"output");
    output->setChildText(L"num", L"0");
    output->setChildText(L"equation", L"01+02*");
    XmlNode* late = slot->findNode(L"outputs")->addChild(L"output");
    late->setChildText(L"num", L"9");
    late->setChildText(L"equation", L"03+");
    XmlNode* trigger = slot->addChild(L"triggers")->addChild(L"trigger");
    trigger->setChildText(L"num", L"0");
    trigger->setChildText(L"enabled", L"T");
    XmlNode* on = trigger->addChild(L"onDate");
    for (const wchar_t* f : {L"second", L"minute", L"hour"})
        on->setChildText(f, L"0");
    on->setChildText(L"day", L"2");
    on->setChildText(L"month", L"1");
    on->setChildText(L"year", L"2000");
    XmlNode* input = slot->addChild(L"inputs")->addChild(L"input");
    input->setChildText(L"num", L"1");
    input->setChildText(L"factor", L"1");
    input->setChildText(L"decimals", L"3");
    input->setChildText(L"name", L"Gas<&>");
    input->setChildText(L"unit", L"Nm3");

    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    std::vector<std::string> written = writtenLines();
    // "Étage électrique" cut to its first ten UTF-8 bytes.
    const std::vector<std::string> expected = {
        "set 16 addr 11130 values 50057,29793,26469,8387,43372",
        "set 16 addr 11120 values 15,1",
        "set 16 addr 10040 values 0",
        "set 16 addr 12160 values 1",
        "set 16 addr 10070 values 0,1001,2",
        "set 16 addr 10073 values 30850,16710",
    };
    ASSERT_EQ(14u, written.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], written[i]);
    EXPECT_EQ(0u, written[6].find("set 16 addr 10100 values 258,0,0,")) << written[6];
    EXPECT_EQ(0u, written[7].find("set 16 addr 10192 values 0,")) << written[7];
    EXPECT_EQ("set 16 addr 10500 values 258,772,1286,1800,2304,258,772,1286,1800,2304,258,772", written[8]);
    EXPECT_EQ("set 16 addr 20200 values 1,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0", written[9]);
    // Year 2000 goes in as 0: 2 January at midnight.
    EXPECT_EQ("set 16 addr 20350 values 1," + std::to_string((1u << 22 | 2u << 17) >> 16) + ",0,0,0,0",
              written[10]);
    // The name's markup characters are plain bytes on the card.
    EXPECT_EQ("set 16 addr 20409 values 1,3,18273,29500,9790,0,20077,13056,0", written[11]);
    EXPECT_EQ("set 5 addr 2000 values 1", written[12]);
    EXPECT_EQ("set 5 addr 2000 values 1", written[13]);
    for (const std::string& l : written)
        EXPECT_EQ(std::string::npos, l.find("addr 10075")) << l; // summer and winter dates stay

    // What the write leaves in the driver: °F on TI, its maxima and minima
    // reset, two tariffs, a sliding window, the card read again.
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0F")), d->findVariable(L"TMX")->getValueInfo()->getUnits());
    EXPECT_TRUE(d->isResetMaxMinPending());
    EXPECT_TRUE(enabled(*d, L"AET2"));
    EXPECT_FALSE(enabled(*d, L"AET3"));
    EXPECT_EQ(0, d->getMaxDemandWindow());
    EXPECT_TRUE(d->isCardSetupPending(0));
    std::remove(log.c_str());
    d->pollStep(&line);
    EXPECT_TRUE(logged(readOf(20400, 9)));
    EXPECT_FALSE(d->isCardSetupPending(0));
}

// An output card (options 0x0203: two digital outputs, three analog
// outputs) of version 2.00: eight-register alarms, no triggers; its analog
// outputs' type is not shown, and a write keeps the one the card holds.
TEST_F(ZadixAgainstSlave, AnOutputCardKeepsItsAnalogOutputTypeAcrossAWrite) {
    ZadixFixture f;
    std::vector<unsigned> slots(18, 0);
    slots[10] = 4;
    slots[11] = 0x0203;
    f.extra.push_back({12000, slots});
    std::vector<unsigned> identification = ZadixFixture::text("OUT-CARD", 7);
    for (unsigned v : ZadixFixture::text("2.00", 3))
        identification.push_back(v);
    f.extra.push_back({11020, identification});
    // Three analog outputs; the first: variable 7, type 3, 10 to 1000,
    // module 1.
    std::vector<unsigned> analogOutputs(21, 0);
    const unsigned first[7] = {7, 3, 0, 10, 0, 1000, 1};
    std::copy(first, first + 7, analogOutputs.begin());
    f.extra.push_back({25500, analogOutputs});
    startSlave(f);
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc)) << logLines().back();
    const std::string xml = zadixXml(doc);
    XmlNode* slot = doc.getRoot()->findNode(L"slots/slot?num=1?");
    ASSERT_TRUE(slot) << xml;
    EXPECT_NE(std::string::npos, xml.find("<hasLogicStateAlarm>F</hasLogicStateAlarm>")) << xml;
    EXPECT_FALSE(slot->findNode(L"triggers")) << xml;
    EXPECT_EQ(2, slot->findNode(L"outputsDigital")->childCount());
    EXPECT_EQ(3, slot->findNode(L"outputsAnalog")->childCount());
    EXPECT_NE(std::string::npos,
              xml.find("<output><num>0</num><varCode>7</varCode><type>0</type><zero>10</zero>"
                       "<fullScale>1000</fullScale><module>1</module></output>"))
        << xml;
    EXPECT_TRUE(logged(readOf(25008, 8)));

    slot->setChildText(L"changed", L"T");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(logged("set 16 addr 25500 values 7,3,0,10,0,1000,1")) << zadixXml(doc);
    EXPECT_TRUE(logged("set 16 addr 25120 values 0,0,0,0,0,0,0,0")); // the last alarm
    for (const std::string& l : writtenLines())
        EXPECT_EQ(std::string::npos, l.find("addr 253")) << l; // no triggers
}

// A value its registers cannot hold refuses the whole document before
// anything is written; a changed card of no known kind finds no card.
TEST_F(ZadixAgainstSlave, ADocumentThatDoesNotFitIsRefusedBeforeTheFirstWrite) {
    startSlave(ZadixFixture::withSetup());
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    const struct {
        const wchar_t* path;
        const wchar_t* text;
        int result;
    } cases[] = {
        {L"information/registerPeriod", L"1", 0}, // the document as it is fits
        {L"information/registerPeriod", L"0", 4608},
        {L"transformationRelation/primaryVoltage", L"4294967296", 4608},
        {L"transformationRelation/secondaryCurrent", L"-5", 4608},
        {L"qa/sobreV", L"6553.6", 4608},
        {L"qa/huecoV", L"high", 4608},
        {L"tariff/dateChange", L"01012064000000", 4608},
        {L"tariff/calendar", L"12 4", 4608},
        {L"slots/slot/triggerYear", L"2064", 4608},
        {L"slots/slot/triggerMonth", L"16", 4608},
        {L"slots/slot/alarmMax", L"2147483648", 4608},
        {L"slots/slot/code", L"7", 4100},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        XmlNode* root = zadixWriteDocument(doc);
        for (const wchar_t* block : {L"information", L"transformationRelation", L"tariff", L"maxDemand"})
            root->findNode(block)->setChildText(L"changed", L"T");
        root->addChild(L"qa")->setChildText(L"changed", L"T");
        root->findNode(L"tariff")->setChildText(L"synchronism", L"CLOCK");
        XmlNode* slot = root->findNode(L"slots")->addChild(L"slot");
        slot->setChildText(L"num", L"0");
        slot->setChildText(L"code", L"1");
        slot->setChildText(L"options", L"257");
        slot->setChildText(L"changed", L"T");
        slot->setChildText(L"hasDigitalOutputTrigger", L"T");
        XmlNode* trigger = slot->addChild(L"triggers")->addChild(L"trigger");
        trigger->setChildText(L"num", L"0");
        XmlNode* alarm = slot->addChild(L"alarms")->addChild(L"alarm");
        alarm->setChildText(L"num", L"0");
        const std::wstring path = c.path;
        if (path == L"slots/slot/triggerYear")
            trigger->addChild(L"onDate")->setChildText(L"year", c.text);
        else if (path == L"slots/slot/triggerMonth")
            trigger->addChild(L"offDate")->setChildText(L"month", c.text);
        else if (path == L"slots/slot/alarmMax")
            alarm->setChildText(L"max", c.text);
        else if (path == L"slots/slot/code")
            slot->setChildText(L"code", c.text);
        else
            root->findNode(path.substr(0, path.find(L'/')).c_str())
                ->setChildText(path.substr(path.find(L'/') + 1).c_str(), c.text);
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->writeSetup(&line, nullptr, &doc))
            << std::string(path.begin(), path.end()) << "\n"
            << zadixXml(doc);
        EXPECT_EQ(c.result != 0, writtenLines().empty()) << std::string(path.begin(), path.end());
    }
}

// The memory card's list: the record date first, then the names with
// store information in document order, 400 codes at most in blocks of ten.
TEST_F(ZadixAgainstSlave, AMemoryCardListOf405NamesWrites400Codes) {
    startSlave(ZadixFixture::withSetup());
    auto d = makeDriver();
    d->setCardPauses(0, 0);
    XmlDocument doc;
    XmlNode* root = zadixWriteDocument(doc);
    XmlNode* slot = root->findNode(L"slots")->addChild(L"slot");
    slot->setChildText(L"num", L"2");
    slot->setChildText(L"code", L"3");
    slot->setChildText(L"changed", L"T");
    XmlNode* list = slot->addChild(L"variables");
    list->addChild(L"variable")->setText(L"PLT1"); // no store information
    list->addChild(L"variable")->setText(L"NOSUCH");
    list->addChild(L"variable")->setText(L"AII9"); // its record code alone
    int named = 0;
    for (uint32_t code = 0; code <= 1197 && named < 404; ++code) {
        XCVSVariable* v = d->findVariableByCode(code);
        if (v && v->getEnabled() && v->getStoreInfo() && v->getStoreInfo()->getStoreCode() >= 0 &&
            code != 1182) {
            list->addChild(L"variable")->setText(v->getName());
            ++named;
        }
    }
    ASSERT_EQ(404, named);
    std::remove(log.c_str());
    ASSERT_EQ(0, d->writeSetup(&line, nullptr, &doc));
    const std::vector<std::string> written = writtenLines();
    ASSERT_EQ(43u, written.size());
    EXPECT_EQ("set 16 addr 18000 values 400", written[0]);
    EXPECT_EQ(0u, written[1].find("set 16 addr 18001 values 4409,2550,")) << written[1];
    EXPECT_EQ(0u, written[40].find("set 16 addr 18391 values ")) << written[40];
    EXPECT_TRUE(d->isCardSetupPending(2));
}

// "stdChanged" moves the month's STD file aside; the next record starts a
// new file.
TEST_F(ZadixAgainstSlave, AChangedRecordListStartsANewMonthFile) {
    startSlave(ZadixFixture());
    auto d = makeDriver();
    cycle(*d);
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string hostPath;
    ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
    ASSERT_EQ(1u, recordLines(dumpStdFile(hostPath)).size());

    XmlDocument doc;
    zadixWriteDocument(doc)->findNode(L"information")->setChildText(L"stdChanged", L"T");
    ASSERT_EQ(0, d->writeSetup(&line, nullptr, &doc));
    std::ifstream moved(hostPath.substr(0, hostPath.size() - 1) + "1");
    EXPECT_TRUE(moved.good());
    EXPECT_FALSE(std::ifstream(hostPath).good());
    EXPECT_EQ(1u, recordLines(dumpStdFile(hostPath.substr(0, hostPath.size() - 1) + "1")).size());
    cycle(*d);
    d->onStoreTick(d->getNextStoreTime());
    EXPECT_EQ(1u, recordLines(dumpStdFile(hostPath)).size());
}

// The commands: one coil or the clock, tried up to the error limit; a
// limit of 0 sends nothing; other codes are not this model's.
TEST_F(ZadixAgainstSlave, CommandsSendTheirCoilOrTheClock) {
    startSlave(ZadixFixture());
    auto d = makeDriver();
    const struct {
        int code;
        std::string written;
    } cases[] = {{4, "set 5 addr 2110 values 1"},
                 {12, "set 5 addr 18002 values 1"},
                 {14, "set 5 addr 2100 values 1"},
                 {9, "set 16 addr 10060 values "}};
    for (const auto& c : cases) {
        std::remove(log.c_str());
        EXPECT_EQ(0, d->deviceRequest(&line, c.code, nullptr, nullptr)) << c.code;
        const std::vector<std::string> written = writtenLines();
        ASSERT_EQ(1u, written.size()) << c.code;
        EXPECT_EQ(0u, written[0].find(c.written)) << written[0];
    }
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, d->deviceRequest(&line, 3, nullptr, nullptr));
    d->setMaxErrors(0);
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 9, nullptr, nullptr));
    EXPECT_TRUE(writtenLines().empty());
}

// The transfer state hand-over: a stop asked during a transfer waits for
// the transfer's end; with no transfer it returns at once; a transfer that
// never ends does not hold the stop for ever; no transfer starts while a
// stop is pending.
TEST(ZadixTransferState, StopWaitsForTheTransferWithinItsLimit) {
    XCDriverDeviceZADIX d;
    EXPECT_TRUE(d.isStopped());
    d.stop(); // idle: nothing to wait for
    ASSERT_TRUE(d.beginTransfer());
    EXPECT_FALSE(d.beginTransfer());
    EXPECT_FALSE(d.isStopped());
    std::atomic<bool> stopped(false);
    std::thread stopper([&] {
        d.requestStop();
        stopped = true;
    });
    ASSERT_TRUE(waitUntil([&] { return d.isTransferStopRequested(); }, 10000));
    EXPECT_FALSE(stopped.load());
    EXPECT_FALSE(d.beginTransfer()); // the stop is pending
    d.endTransfer();
    stopper.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_TRUE(d.isStopped());

    // A transfer that never ends: the stop gives up after its limit and the
    // word stays "stop requested" for the transfer to see.
    d.setStopWaitMs(50);
    ASSERT_TRUE(d.beginTransfer());
    d.stop();
    EXPECT_TRUE(d.isTransferStopRequested());
    d.endTransfer();
    EXPECT_TRUE(d.isStopped());
}

} // namespace

// ---------------------------------------------------------------- downloads

namespace {

// A device file: an STD file of quality events written by the independent
// writer, one record per date (Unix time) with its event word.
void zadixDeviceFile(const std::string& path, const std::vector<std::pair<double, int>>& events) {
    std::string json = R"({"name":"DrvEVQ","version":"A1","header":[[20780,2000],[4459,230]],)"
                       R"("records":{"codes":[4409,4438,4441],"rows":[)";
    for (size_t i = 0; i < events.size(); ++i)
        json += (i ? ",[" : "[") +
                std::to_string(static_cast<long long>(packTimestamp(events[i].first, 2000))) + "," +
                std::to_string(events[i].second) + ",5000]";
    json += "]}}";
    ASSERT_EQ(
        0, runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json).exitCode);
}

// The first day of the month the test program started in: the month of
// the events the tests give the device, and so of the file they go to, even
// when a test runs on past the month's end.
const XCDateTime& zadixEventMonth() {
    static const XCDateTime first = [] {
        XCDateTime now;
        now.setToNowUtc();
        return XCDateTime(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0);
    }();
    return first;
}

// Event dates of that month (hours after its first day).
double zadixEventDate(int hours) {
    return (zadixEventMonth() + XCTimeSpan(0, hours, 0, 0, 0, 0)).toUnixTime();
}

size_t zadixRecords(const std::string& dump) {
    size_t n = 0;
    for (size_t at = dump.find("\nrecord "); at != std::string::npos; at = dump.find("\nrecord ", at + 1))
        ++n;
    return n;
}

// The private copies left below the host's /tmp.
size_t zadixCopiesLeft() {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(XCHostPath::map("/tmp"), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("zadix-", 0) == 0)
            ++n;
    return n;
}

} // namespace

class ZadixDownload : public ZadixAgainstSlave {
protected:
    void startFileSlave(const std::vector<std::string>& more = {}) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu",         pty.slaveEnd(),
                                         "--file-record", "7=" + device + "@11202",
                                         "--erase-coil",  "18001=" + device};
        args.insert(args.end(), more.begin(), more.end());
        for (const std::string& a : ZadixFixture().args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceZADIX> downloader() {
        std::unique_ptr<XCDriverDeviceZADIX> d = makeDriver();
        d->setDownloadPause(0);
        return d;
    }
    // The quality-event file of the events' month.
    std::string evqMonth(XCDriverDeviceZADIX& d) {
        wchar_t path[1024];
        d.getDataFilePath(path, 1024, zadixEventMonth(), 1);
        std::string hostPath;
        EXPECT_TRUE(widePathToHost(XCWString(path), hostPath));
        return dumpStdFile(hostPath);
    }
    std::vector<std::string> fileRequests() {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, 6, "fc 20 ") == 0)
                out.push_back(l);
        return out;
    }

    ScratchFolder deviceFolder;
    std::string device = deviceFolder.path() + "/device.evq";
};

// The quality-event file into the month's evq file: all of it at first,
// then the header and the block holding the words added since; a restart fetches it all again but adds
// nothing twice; the private copy is gone each time.
TEST_F(ZadixDownload, TheQualityEventFileIsImportedOnceAndResumed) {
    zadixDeviceFile(device,
                    {{zadixEventDate(1), 1}, {zadixEventDate(2), 0x1002}, {zadixEventDate(3), 0x2003}});
    startFileSlave();
    std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
    ASSERT_EQ(2, d->downloadEvqFile(&line));
    std::string dump = evqMonth(*d);
    EXPECT_EQ(3u, zadixRecords(dump)) << dump;
    EXPECT_NE(std::string::npos, dump.find("name DrvEVQ\n")) << dump;
    const int32_t length = d->getDownloadPosition(1);
    EXPECT_GT(length, 0);
    EXPECT_EQ(0u, zadixCopiesLeft());

    // Two more events: the header and the new words only.
    zadixDeviceFile(device, {{zadixEventDate(1), 1},
                             {zadixEventDate(2), 0x1002},
                             {zadixEventDate(3), 0x2003},
                             {zadixEventDate(4), 4},
                             {zadixEventDate(5), 5}});
    std::remove(log.c_str());
    ASSERT_EQ(2, d->downloadEvqFile(&line));
    dump = evqMonth(*d);
    EXPECT_EQ(5u, zadixRecords(dump)) << dump;
    const std::vector<std::string> requests = fileRequests();
    // The small file's header block, then its only data block again.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].find("fc 20 file 7 record 0 count "));
    EXPECT_EQ(requests[0], requests[1]);
    EXPECT_GT(d->getDownloadPosition(1), length);

    // Nothing new: nothing fetched.
    std::remove(log.c_str());
    EXPECT_EQ(2, d->downloadEvqFile(&line));
    EXPECT_TRUE(fileRequests().empty());

    // A restarted driver fetches the whole file and duplicates nothing.
    std::unique_ptr<XCDriverDeviceZADIX> restarted = downloader();
    ASSERT_EQ(2, restarted->downloadEvqFile(&line));
    dump = evqMonth(*restarted);
    EXPECT_EQ(5u, zadixRecords(dump)) << dump;
    EXPECT_EQ(0u, zadixCopiesLeft());
}

// Resumed fetches: pointer 250 of 430 words asks the header, then the
// blocks at 200 (its words from 250 kept), 300 and 400 (30 words); words
// from 10,000 on are record 0 of the next file number.
TEST_F(ZadixDownload, ResumedBlocksStartAtTheBlockOfThePointer) {
    std::vector<std::pair<double, int>> events;
    for (int i = 0; i < 400; ++i)
        events.push_back({zadixEventDate(1) + i, i});
    zadixDeviceFile(device, events);
    struct Case {
        int64_t length;
        int32_t pointer;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {430,
         250,
         {"fc 20 file 7 record 0 count 100", "fc 20 file 7 record 200 count 100",
          "fc 20 file 7 record 300 count 100", "fc 20 file 7 record 400 count 30"}},
        {10050, 10020, {"fc 20 file 7 record 0 count 100", "fc 20 file 8 record 0 count 50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::filesystem::resize_file(device, static_cast<uintmax_t>(2 * c.length));
        startFileSlave();
        std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
        d->setDownloadPosition(1, c.pointer);
        EXPECT_EQ(2, d->downloadEvqFile(&line));
        EXPECT_EQ(c.requests, fileRequests());
        EXPECT_EQ(c.length, d->getDownloadPosition(1));
    }
}

// A header length that is short, odd, zero or past the file is refused:
// nothing is imported, the pointer stays, the copy is removed.
TEST_F(ZadixDownload, ABadHeaderLengthImportsNothing) {
    zadixDeviceFile(device, {{zadixEventDate(1), 1}, {zadixEventDate(2), 2}});
    std::string good;
    {
        std::ifstream in(device, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 40u);
    struct Case {
        const char* what;
        int headerLength; // -1: the file cut to 8 words
    };
    const Case cases[] = {{"short file", -1}, {"odd", 31}, {"zero", 0}, {"past the file", 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        if (c.headerLength < 0) {
            bytes.resize(16);
        } else {
            bytes[18] = static_cast<char>(c.headerLength >> 8);
            bytes[19] = static_cast<char>(c.headerLength & 0xFF);
        }
        std::ofstream(device, std::ios::binary | std::ios::trunc) << bytes;
        startFileSlave();
        std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
        d->setDownloadPosition(1, 4);
        EXPECT_EQ(1, d->downloadEvqFile(&line));
        EXPECT_EQ(4, d->getDownloadPosition(1));
        EXPECT_EQ("missing", evqMonth(*d));
        EXPECT_EQ(0u, zadixCopiesLeft());
    }
}

// Above 95,000 imported words the analyser's file is erased (coil 18001)
// and the pointer starts again, but only once the device took the erase;
// 95,000 words exactly are kept.
TEST_F(ZadixDownload, ALongEventFileIsErasedOnlyWhenTheDeviceTakesIt) {
    struct Case {
        int32_t words;
        bool refuse;
        bool erased;
        int32_t pointer;
    };
    const Case cases[] = {{95001, false, true, 0}, {95001, true, false, 95001}, {95000, false, false, 95000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << (c.refuse ? " refused" : ""));
        std::ofstream(device, std::ios::binary | std::ios::trunc) << std::string(2 * c.words, '\0');
        startFileSlave(c.refuse ? std::vector<std::string>{"--refuse", "5:18001=1"}
                                : std::vector<std::string>{});
        std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
        d->setDownloadPosition(1, c.words); // all imported: nothing to fetch
        EXPECT_EQ(2, d->downloadEvqFile(&line));
        EXPECT_TRUE(fileRequests().empty());
        EXPECT_EQ(c.words > 95000, logged("fc 5 addr 18001 count 1"));
        EXPECT_EQ(c.erased, std::filesystem::file_size(device) == 0);
        EXPECT_EQ(c.pointer, d->getDownloadPosition(1));
    }
}

// A stop asked for while a download runs ends it within a bounded time,
// before the file is through, and the download counts as done for now.
TEST_F(ZadixDownload, AStopEndsARunningDownload) {
    std::vector<std::pair<double, int>> events;
    for (int i = 0; i < 300; ++i)
        events.push_back({zadixEventDate(1) + i, i});
    zadixDeviceFile(device, events);
    startFileSlave();
    std::unique_ptr<XCDriverDeviceZADIX> d = makeDriver();
    d->setDownloadPause(50);
    ASSERT_TRUE(d->beginTransfer());
    std::atomic<int> result{0};
    std::thread poll([&] {
        result = d->downloadEvqFile(&line);
        d->endTransfer();
    });
    EXPECT_TRUE(waitUntil([&] { return fileRequests().size() >= 2; }, 30000));
    d->setStopWaitMs(20000);
    d->stop();
    EXPECT_TRUE(d->isStopped());
    poll.join();
    EXPECT_EQ(2, result.load());
    EXPECT_LT(fileRequests().size(), 20u);
    EXPECT_EQ(0, d->getDownloadPosition(1));
    EXPECT_EQ("missing", evqMonth(*d));
}

namespace {

// The memory card's daily file: an STD file of the driver's own layout with
// one record per date (Unix time) and a voltage.
void zadixDailyFile(const std::string& path, const std::vector<double>& dates) {
    std::string json = R"({"name":"DrvZADIX","version":"Alpha","header":[[20780,2000],[310,900]],)"
                       R"("records":{"codes":[4409,4100],"rows":[)";
    for (size_t i = 0; i < dates.size(); ++i)
        json += (i ? ",[" : "[") + std::to_string(static_cast<long long>(packTimestamp(dates[i], 2000))) +
                "," + std::to_string(23000 + i) + "]";
    json += "]}}";
    ASSERT_EQ(
        0, runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json).exitCode);
}

// The wall clock of the tests below, moved on by hand.
std::atomic<int64_t> zadixWallOffsetUs{0};
int64_t zadixShiftedWall() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 + zadixWallOffsetUs.load();
}

} // namespace

// The memory card's days one at a time: from the newest local record (none:
// 11 months back, so the card's first day), each day asked for twice at
// 18506 and its file imported; the last day ends the turn. Records already
// in the month file are not added again.
TEST_F(ZadixDownload, TheDailyFilesAreFetchedDayByDay) {
    XCDateTime now;
    now.setToNowUtc();
    const XCDateTime day1(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0);
    const XCDateTime day2 = day1 + XCTimeSpan(1, 0, 0, 0, 0, 0);
    const std::string daily = deviceFolder.path() + "/daily.std";
    zadixDailyFile(daily, {(day1 + XCTimeSpan(0, 0, 15, 0, 0, 0)).toUnixTime(),
                           (day2 + XCTimeSpan(0, 0, 15, 0, 0, 0)).toUnixTime()});
    auto dayText = [](const XCDateTime& d) {
        return std::to_string(d.getDay()) + "," + std::to_string(d.getMonth()) + "," +
               std::to_string(d.getYear());
    };
    const std::vector<std::string> days = {
        "--registers", "18500=" + dayText(day1) + "," + dayText(day2) + ",0,0,0,0,0,0,0,0,0", "--file-record",
        "3=" + daily + "@18512"};
    startFileSlave(days);
    std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
    EXPECT_EQ(1, d->downloadDailyStdFile(&line));
    EXPECT_EQ(day2.toUnixSeconds(), d->getDownloadDate(0).toUnixSeconds());
    EXPECT_EQ(0, d->getDownloadPosition(0));
    EXPECT_EQ(2, d->downloadDailyStdFile(&line));
    EXPECT_GT(d->getDownloadPosition(0), 0);
    EXPECT_EQ(2, d->downloadDailyStdFile(&line));
    const std::vector<std::string> writes = writtenLines();
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ("set 16 addr 18506 values " + dayText(day1) + "," + dayText(day1), writes[0]);
    EXPECT_EQ("set 16 addr 18506 values " + dayText(day2) + "," + dayText(day2), writes[1]);
    const std::string dump = storedFile(*d, day1);
    EXPECT_EQ(2u, zadixRecords(dump)) << dump;
    EXPECT_NE(std::string::npos, dump.find("name DrvZADIX\n")) << dump;
    EXPECT_EQ(0u, zadixCopiesLeft());
}

// The download's turn at the end of a cycle of a historic driver: the
// quality-event file on the third cycle (the first turn only starts the
// rotation, the second is the memory card's, not fitted), with status 129
// meanwhile; done, it is due again two hours later, not before.
TEST_F(ZadixDownload, TheQualityEventDownloadRunsInItsTurnEveryTwoHours) {
    // The test's clock stands half an hour into a two-hour period of the
    // wall clock, whatever the time of day: a period that turned during the
    // test would make the download due again before its two hours.
    const int64_t periodUs = static_cast<int64_t>(2) * 3600 * 1000000;
    zadixWallOffsetUs = 0;
    const int64_t nowUs = zadixShiftedWall();
    const int64_t pinnedUs = nowUs - nowUs % periodUs + periodUs / 4 - nowUs;
    struct PinnedClock {
        explicit PinnedClock(int64_t offsetUs) {
            zadixWallOffsetUs = offsetUs;
            XCClock::setWallSource(&zadixShiftedWall);
        }
        ~PinnedClock() {
            XCClock::setWallSource(nullptr);
            zadixWallOffsetUs = 0;
        }
    } pinned(pinnedUs);
    zadixDeviceFile(device, {{zadixEventDate(1), 1}, {zadixEventDate(2), 0x1002}});
    startFileSlave();
    std::unique_ptr<XCDriverDeviceZADIX> d = downloader();
    std::vector<int> statusAtFileAnswers;
    line.afterAnswer = [&] {
        const std::vector<std::string> lines = logLines();
        if (!lines.empty() && lines.back().compare(0, 6, "fc 20 ") == 0)
            statusAtFileAnswers.push_back(d->getStatus());
    };
    auto pointerReads = [&] {
        size_t n = 0;
        for (const std::string& l : logLines())
            n += l == readOf(11202, 3) ? 1 : 0;
        return n;
    };
    for (int c = 0; c < 3; ++c)
        cycle(*d);
    line.afterAnswer = nullptr;
    EXPECT_EQ(1u, pointerReads());
    ASSERT_FALSE(statusAtFileAnswers.empty());
    for (int status : statusAtFileAnswers)
        EXPECT_EQ(129, status);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(2u, zadixRecords(evqMonth(*d)));

    // Its next turn comes before the two hours are over: nothing is read.
    for (int c = 0; c < 3; ++c)
        cycle(*d);
    EXPECT_EQ(1u, pointerReads());
    {
        zadixWallOffsetUs = pinnedUs + periodUs;
        for (int c = 0; c < 3; ++c)
            cycle(*d);
    }
    EXPECT_EQ(2u, pointerReads());
}
