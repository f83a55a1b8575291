#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../compact/CompactSlaveTest.h"
#include "FinidSlaveFixture.h"
#include "drivers/relays/XCDriverDeviceFINID.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "support/WaitUntil.h"

// The FINID relay-meter polled against a pymodbus slave holding a FINID
// fixture on a pty pair; the slave's request log shows what went on the
// wire, the independent STD reader what was stored.

namespace {

class FinidAgainstSlave : public CompactAgainstSlave<XCDriverDeviceFINID> {
protected:
    FinidAgainstSlave() : CompactAgainstSlave<XCDriverDeviceFINID>("FINID") {}

    // The number of the logged reads that are exactly `read`.
    size_t finidCount(const std::string& read) {
        const std::vector<std::string> all = requests();
        return static_cast<size_t>(std::count(all.begin(), all.end(), read));
    }
    // The polling thread's stand-in, stopped when the guard goes.
    struct FinidPump {
        std::atomic<bool> running{true};
        std::thread thread;
        ~FinidPump() {
            running = false;
            if (thread.joinable())
                thread.join();
        }
    };
    void finidPump(FinidPump& pump, XCDriverDeviceFINID& d) {
        pump.thread = std::thread([this, &pump, &d] {
            while (pump.running.load())
                d.pollStep(&line);
        });
    }
};

} // namespace

// Identification checks the serial and the model coils, clears register
// 11142 of a 4.00 firmware, reads the demand window and quadrant mode, the
// tables (both empty here: the built-in ones) and the relay's own
// sequences; a cycle then reads 19 groups, and its values land where the
// register map puts them.
TEST_F(FinidAgainstSlave, IdentifiesAndReadsItsCycle) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    EXPECT_EQ(4, d->getStatus());
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const std::vector<std::string> written = writes();
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), "set 16 addr 11142 values 0"));
    EXPECT_EQ(1u, finidCount("fc 1 addr 10000 count 96"));
    EXPECT_FALSE(d->getSlidingWindow());
    EXPECT_TRUE(d->getFourQuadrant());
    EXPECT_EQ(5u, d->getThresholdCurrents().size());
    EXPECT_EQ(9u, d->getDelayTimes().size());
    // The device showed an empty sequence of its own after the built-in
    // rows; its short-circuit word count (32) is refused.
    EXPECT_EQ(15u, d->getDifferentialSequences().size());
    EXPECT_EQ(8u, d->getShortCircuitSequences().size());
    EXPECT_DOUBLE_EQ(0.3, d->getFiredCurrent());
    EXPECT_EQ(750, d->getFiredDelay());

    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(53u, reads().size());
    EXPECT_TRUE(writes().empty());
    for (const char* read : {"fc 4 addr 0 count 60", "fc 4 addr 336 count 18", "fc 4 addr 240 count 12",
                             "fc 4 addr 164 count 18", "fc 4 addr 396 count 42", "fc 4 addr 840 count 32",
                             "fc 4 addr 654 count 32", "fc 4 addr 20001 count 1", "fc 4 addr 14000 count 1"})
        EXPECT_EQ(1u, finidCount(read)) << read;
    EXPECT_EQ(2u, finidCount("fc 4 addr 2001 count 1"));

    const struct {
        const wchar_t* name;
        double value;
    } values[] = {
        {L"VI1", 231.0},     {L"VI12", 400.0},       {L"VI31", 402.0},      {L"AI2", 5.0},
        {L"ANI", 1.5},       {L"API", 6.0},          {L"NAPI", 0.0},        {L"API2", 2.0},
        {L"IPI", 0.6},       {L"NCPI", 0.3},         {L"CPI", 0.0},         {L"VAI", 7.2},
        {L"VAI2", 1.3},      {L"IPI2", 0.21},        {L"NCPI3", 0.12},      {L"PFI", 0.95},
        {L"PFI1", 0.96},     {L"COSI", 0.97},        {L"COSI2", 0.88},      {L"HZI", 50.0},
        {L"DVI2", 1.2},      {L"DAI3", 2.3},         {L"DVMN1", 1.1},       {L"VMX1", 240.0},
        {L"VMN1", 220.0},    {L"APMX1", 5.0},        {L"APMN1", 1.0},       {L"APMX2", 0.0},
        {L"APMN2", 0.0},     {L"NAPMX2", 5.0},       {L"NAPMN2", 2.0},      {L"NPFMX2", 0.96},
        {L"PFMX2", 0.0},     {L"MDAPI", 5.0},        {L"MDVAI", 3.0},       {L"MDIPI", 0.9},
        {L"NMDCPI", 1.0},    {L"MDCPI", 0.0},        {L"MDAI1", 4.0},       {L"MDAI3", 4.2},
        {L"AE", 16.5},       {L"AEB", 16.5},         {L"AEE", 16.5},        {L"IE", 1.0},
        {L"VAE", 3.0},       {L"NAE", 7.25},         {L"ARM1V1", 231.0},    {L"ARM2V1", 2.1},
        {L"ARM16V2", 16.2},  {L"ARM31V3", 31.3},     {L"ARM1A2", 5.0},      {L"ARM15A1", 115.1},
        {L"ARM31A3", 131.3}, {L"QUADRANT", 1.0},     {L"ALARMSTATE1", 1.0}, {L"DO1", 1.0},
        {L"AELI", 1.234},    {L"AELD", 0.567},       {L"ST", 1.0},          {L"DOST", 2.0},
        {L"RCTT", 40.0},     {L"RCPD", 5.0},         {L"RCPM", 6.0},        {L"RCTD", 7.0},
        {L"RCTM", 8.0},      {L"MEASUREALARM", 3.0},
    };
    for (const auto& v : values)
        EXPECT_NEAR(v.value, value(*d, v.name), 1e-9) << XCString(v.name).data();
    // With a fixed window the device's maximum is not shown.
    EXPECT_FALSE(hasValue(*d, L"MDAPMX"));
}

// What identification makes of the device: the serial range, the model
// coils, the firmware that decides about register 11142, the quadrant mode
// and the demand window.
TEST_F(FinidAgainstSlave, IdentificationCases) {
    const struct {
        const char* name;
        uint32_t serial;
        unsigned idByte;
        const char* version;
        unsigned reg11142;
        unsigned quadrants;
        unsigned window;
        int status;
        size_t reads11142;
        size_t writes11142;
        bool fourQuadrant;
        bool sliding;
    } cases[] = {
        {"last serial", 1659999999, 1, "4.00", 5, 0, 1, 1, 1, 1, true, false},
        {"serial above", 1660000000, 1, "4.00", 5, 0, 1, 66, 0, 0, true, false},
        {"other coils", 1650000123, 2, "4.00", 5, 0, 1, 66, 0, 0, true, false},
        {"firmware 3.99", 1650000123, 1, "3.99", 5, 2, 7, 1, 0, 0, false, false},
        {"cleared 11142", 1650000123, 1, "4.00", 0, 1, 0, 1, 1, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinidFixture f;
        f.serial = c.serial;
        f.idByte = c.idByte;
        f.version = c.version;
        f.reg11142 = c.reg11142;
        f.twoQuadrants = c.quadrants;
        f.window = c.window;
        f.positiveExtremes = true;
        startSlave(f);
        auto d = makeDriver();
        cycle(*d);
        EXPECT_EQ(c.status, d->getStatus());
        EXPECT_EQ(c.reads11142, finidCount("fc 4 addr 11142 count 1"));
        EXPECT_EQ(c.writes11142, finidCount("fc 16 addr 11142 count 1"));
        if (c.status == 1) {
            EXPECT_EQ(c.fourQuadrant, d->getFourQuadrant());
            EXPECT_EQ(c.sliding, d->getSlidingWindow());
        } else {
            // A device of another model is not read.
            EXPECT_EQ(0u, finidCount("fc 4 addr 0 count 60"));
        }
    }
}

// Signs and status: a negative total gives the export power; any phase
// with negative power on a two-quadrant device marks the cycle 130, and
// the next cycle starts clear; a four-quadrant device never does.
TEST_F(FinidAgainstSlave, SignsAndBadPhase) {
    FinidFixture exporting;
    exporting.totalPower = -6000;
    startSlave(exporting);
    auto d = makeDriver();
    cycle(*d);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_DOUBLE_EQ(6.0, value(*d, L"NAPI"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"API"));
    EXPECT_DOUBLE_EQ(0.95, value(*d, L"NPFI"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFI"));

    FinidFixture phase2;
    phase2.twoQuadrants = 1;
    phase2.positiveExtremes = true;
    phase2.phasePowers[1] = -2000;
    startSlave(phase2);
    auto two = makeDriver();
    cycle(*two);
    cycle(*two);
    EXPECT_EQ(130, two->getStatus());
    FinidFixture positive;
    positive.twoQuadrants = 1;
    positive.positiveExtremes = true;
    startSlave(positive);
    cycle(*two);
    EXPECT_EQ(1, two->getStatus());
}

// A minima block holding the "no minimum yet" marker ends its group as
// read: no minimum changes, the extremes are not resolved in that cycle,
// and the cycle goes on with the distortion.
TEST_F(FinidAgainstSlave, EmptyMinimaBlockChangesNothing) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_DOUBLE_EQ(220.0, value(*d, L"VMN1"));
    ASSERT_DOUBLE_EQ(5.0, value(*d, L"NAPMX2"));
    FinidFixture empty;
    empty.noMinima = true;
    empty.positiveExtremes = true;
    empty.maximumVoltage = 2450;
    startSlave(empty);
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_DOUBLE_EQ(245.0, value(*d, L"VMX1"));
    EXPECT_DOUBLE_EQ(220.0, value(*d, L"VMN1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"NAPMX2"));
    EXPECT_EQ(0u, finidCount("fc 4 addr 258 count 2"));
    EXPECT_EQ(1u, finidCount("fc 4 addr 240 count 12"));
}

// The record stores the demand tracked in the period: with a fixed window
// the last present value (5, 7, then 6 stores 6; -4 last stores 0 imported
// and 4 exported), with a sliding one the largest maximum. Each record
// makes the next poll step send coils 2104 and 2111 before any read; a
// store time without new data writes nothing, sends nothing and keeps the
// tracked demand.
TEST_F(FinidAgainstSlave, StoresTrackedDemandAndResets) {
    const struct {
        const char* name;
        unsigned window;
        std::vector<int64_t> present;
        std::vector<int64_t> maxima;
        const char* imported;
        const char* exported;
    } cases[] = {
        {"fixed", 1, {5000, 7000, 6000}, {9000, 9000, 9000}, "6000.0", "0.0"},
        {"fixed, export last", 1, {5000, 7000, -4000}, {9000, 9000, 9000}, "0.0", "4000.0"},
        {"sliding", 0, {1000, 1000, 1000}, {5000, 7000, 6000}, "7000.0", "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<XCDriverDeviceFINID> d;
        for (size_t i = 0; i < c.present.size(); ++i) {
            FinidFixture f;
            f.window = c.window;
            f.demandPower = c.present[i];
            f.demandPowerMax = c.maxima[i];
            startSlave(f);
            if (!d)
                d = makeDriver();
            cycle(*d);
            ASSERT_EQ(1, d->getStatus());
        }
        const XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string host;
        ASSERT_TRUE(widePathToHost(XCWString(path), host));
        const std::string dump = stdDump(host);
        EXPECT_NE(std::string::npos, dump.find("name DrvFINID\n")) << dump.substr(0, 400);
        EXPECT_NE(std::string::npos, dump.find("header 5136 10\n")) << dump.substr(0, 400);
        EXPECT_NE(std::string::npos, dump.find("header 2133 1\n")) << dump.substr(0, 400);
        // The instantaneous and the maximum variables store the same value.
        EXPECT_EQ(c.imported, storedValue(dump, *d, L"MDAPI"));
        EXPECT_EQ(c.exported, storedValue(dump, *d, L"NMDAPI"));
        EXPECT_EQ(0.0, d->getDemandPeak(packStructuredCode(0, 4, 0, 0, 0, 0, 0, 35)));

        std::remove(log.c_str());
        d->pollStep(&line);
        const std::vector<std::string> sent = requests("fc ");
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ("fc 5 addr 2104 count 1", sent[0]);
        EXPECT_EQ("fc 5 addr 2111 count 1", sent[1]);
        EXPECT_EQ("fc 4 addr 0 count 60", sent[2]);

        // A store time with no complete cycle since the record.
        d->onStoreTick(d->getNextStoreTime());
        EXPECT_EQ(dump, stdDump(host));
        cycle(*d);
        std::remove(log.c_str());
        d->pollStep(&line);
        EXPECT_TRUE(requests("fc 5").empty());
    }
}

// Requests: the maximum-demand and counter resets on their coils after the
// identity check; another device at the station gets nothing; the speed
// block takes 9600 and 19200 only.
TEST_F(FinidAgainstSlave, CommandsAndSpeeds) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    XmlDocument doc;
    const struct {
        int type;
        int result;
        std::vector<std::string> written;
    } commands[] = {{4, 0, {"set 5 addr 2015 values 1"}},
                    {14, 0, {"set 5 addr 2100 values 1"}},
                    {57, XCDriver::REQUEST_UNSUPPORTED, {}}};
    for (const auto& c : commands) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->deviceRequest(&line, c.type, nullptr, &doc)) << c.type;
        EXPECT_EQ(c.written, writes()) << c.type;
    }
    FinidFixture other;
    other.serial = 1660000000;
    startSlave(other);
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->deviceRequest(&line, 4, nullptr, &doc));
    EXPECT_TRUE(writes().empty());

    startSlave(FinidFixture());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 15));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 10050 values 0,1,1,0,0,0", "set 5 addr 2000 values 1"}),
              writes());
    EXPECT_TRUE(d->isBaudRateSupported(13));
    EXPECT_FALSE(d->isBaudRateSupported(15));
}

// A new station from the serial number: the frame is broadcast at 9600,
// then at 19200; a device that never answers at the new station leaves
// the old station (4100); one that answers keeps the new one.
TEST_F(FinidAgainstSlave, StationFromSerial) {
    startSlave(FinidFixture(), {"--broadcast"});
    auto d = makeDriver();
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"main");
    root->setChildText(L"serial", L"1650000123");
    root->setChildText(L"newStnum", L"7");
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 31, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 3000 values 25177,251,1792",
                                        "set 16 addr 3000 values 25177,251,1793"}),
              writes());
    EXPECT_EQ(1, d->getStationNumber());

    // Each station the slave serves logs the broadcast.
    startSlave(FinidFixture(), {"--broadcast", "--station", "7"});
    EXPECT_EQ(0, d->deviceRequest(&line, 31, nullptr, &doc));
    for (const std::string& w : writes())
        EXPECT_EQ("set 16 addr 3000 values 25177,251,1792", w);
    EXPECT_EQ(7, d->getStationNumber());

    // A serial of another model is refused without traffic.
    std::remove(log.c_str());
    root->setChildText(L"serial", L"1660000000");
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 31, nullptr, &doc));
    EXPECT_TRUE(requests().empty());
}

// Forced values: DO1 on coil 15, the reset commands on coils 2100 and
// 2015, RST to register 50092.
TEST_F(FinidAgainstSlave, ForcedOutputsAndCommands) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double value;
        const char* written;
    } cases[] = {{L"DO1", 1.0, "set 5 addr 15 values 1"},
                 {L"RSTENERGY", 1.0, "set 5 addr 2100 values 1"},
                 {L"RSTMAXDEMAND", 1.0, "set 5 addr 2015 values 1"},
                 {L"RST", 2.0, "set 16 addr 50092 values 2"}};
    for (const auto& c : cases) {
        std::remove(log.c_str());
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(d->getVariableHandle(c.name, handle));
        ASSERT_TRUE(d->forceVariableDouble(handle, c.value));
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_EQ(std::vector<std::string>{c.written}, writes());
    }
}

// The set-up document passes xmllint and shows alarm 0 from the block the
// set-up write puts it in (11000-11009); its contact state makes DO1 read
// inverted. A write goes only to the registers of the elements marked
// changed, then coil 2000.
TEST_F(FinidAgainstSlave, SetupDocument) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_DOUBLE_EQ(1.0, value(*d, L"DO1"));
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString xml;
    doc.toString(xml, true);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml.data()).exitCode) << xml.data();
    const struct {
        const wchar_t* path;
        const char* text;
    } fields[] = {
        {L"information/model", "FINID"},
        {L"information/version", "4.00"},
        {L"information/currentInput", "5A"},
        {L"information/voltageInput", "110V"},
        {L"information/neutralCurrent", "MEASURED"},
        {L"setup/transformationRelation/secondaryVoltage", "400"},
        {L"setup/maxDemand/window", "Fixed"},
        {L"setup/thd", "Fundamental"},
        {L"setup/alarms/alarm/max", "2500"},
        {L"setup/alarms/alarm/min", "-10"},
        {L"setup/alarms/alarm/contactState", "NC"},
        {L"setup/installationType", "3W-3Ph"},
        {L"setup/quadrants", "4Q"},
        {L"protection/workHz", "60Hz"},
        {L"protection/firedCurrent", "2"},
        {L"protection/functionRelayAux", "60%"},
        {L"protection/SecRelayTrip", "POSITIVE"},
        {L"protection/lockDisplay", "RST.C"},
        {L"protection/settings1", "2 terminales + disparo ext. por pulso"},
        {L"protection/delayTimeTable/delayTime?num=8?/value", "1 s"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.text, text(doc, f.path)) << XCString(f.path).data();
    cycle(*d);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"DO1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"ALARMSTATE1"));

    // Nothing marked: only coil 2000. One protection element marked.
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2000 values 1"}, writes());
    doc.getRoot()->findNode(L"protection/workHz")->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 50016 values 60", "set 5 addr 2000 values 1"}),
              writes());
    // The alarm as read goes back to the block it was read from.
    doc.getRoot()->findNode(L"protection/workHz")->setAttribute(L"changed", L"F");
    doc.getRoot()->findNode(L"setup/alarms/alarm")->setAttribute(L"changed", L"T");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 11000 values 0,2500,65535,65526,7,3,2,1,4,1",
                                        "set 5 addr 2000 values 1"}),
              writes());
}

// Protection requests go through the polling thread: a read fills the
// document; a write of indexes inside the relay's lists goes to 50017 and
// 50018 and the relay is identified again; indexes outside its lists are
// refused before anything is sent; without a polling thread the request
// gives up within its limit.
TEST_F(FinidAgainstSlave, ProtectionRequests) {
    startSlave(FinidFixture());
    auto d = makeDriver();
    XmlDocument doc;
    EXPECT_FALSE(d->requestProtectionRead(doc)); // status 4
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    d->setProtectionRequestLimitMs(300);
    EXPECT_FALSE(d->requestProtectionRead(doc));
    d->setProtectionRequestLimitMs(30000);
    {
        FinidPump pump;
        finidPump(pump, *d);
        ASSERT_TRUE(d->requestProtectionRead(doc));
        EXPECT_EQ("60", text(doc, L"information/workHz"));
        EXPECT_EQ("7", text(doc, L"information/firedDelay"));
        EXPECT_EQ("1", text(doc, L"information/stNum"));
        EXPECT_EQ("F", text(doc, L"information/hasPreAlarmMain"));

        const struct {
            const wchar_t* current;
            const wchar_t* delay;
            bool taken;
        } cases[] = {{L"9", L"0", false},
                     {L"5", L"0", false},
                     {L"0", L"9", false},
                     {L"x", L"0", false},
                     {L"4", L"8", true}};
        for (const auto& c : cases) {
            XmlDocument write;
            XmlNode* info = write.createRoot(L"main")->addChild(L"information");
            info->setChildText(L"firedCurrent", c.current);
            info->setChildText(L"firedDelay", c.delay);
            std::remove(log.c_str());
            EXPECT_EQ(c.taken, d->requestProtectionWrite(write)) << XCString(c.current).data();
            if (!c.taken) {
                EXPECT_TRUE(writes().empty());
            }
        }
        const std::vector<std::string> written = writes();
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ("set 16 addr 50017 values 4", written[0]);
        EXPECT_EQ("set 16 addr 50018 values 8", written[1]);
        // The relay is identified again.
        EXPECT_TRUE(waitUntil([&] { return finidCount("fc 1 addr 10000 count 96") > 0; }, 30000));
    }
}

// The relay's own tables: thresholds 30 and 300 shown through register
// 50094 before its end mark, the delay table empty at once (the built-in
// delays), and a reconnection sequence of its own.
TEST_F(FinidAgainstSlave, DeviceTablesAndSequences) {
    startSlave(FinidFixture(), {"--pointer", "50094=50094", "--pointed", "0=30,300,65535", "--pointer",
                                "50096=50096", "--pointed-words", "50096=7,3,15,1,120,2,240"});
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_EQ((std::vector<int>{30, 300}), d->getThresholdCurrents());
    EXPECT_EQ(9u, d->getDelayTimes().size());
    // Index 2 is outside the device's two thresholds: entry 0.
    EXPECT_DOUBLE_EQ(0.03, d->getFiredCurrent());
    const auto differential = d->getDifferentialSequences();
    ASSERT_EQ(15u, differential.size());
    XCWString out;
    EXPECT_EQ("3 - 2' (1), 4' (2) - 15'",
              std::string(XCString(differential.back().toText(out).data()).data()));
    EXPECT_EQ(8u, d->getShortCircuitSequences().size());
}
