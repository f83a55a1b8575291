#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "SerialMeterAgainstSlave.h"
#include "drivers/panel_meters/XCDriverDeviceLG.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

// The LG energy meter against a pymodbus slave on a pty pair: its
// identification by serial number and model field, the cycle of two or
// three reads, the restart of its maxima before the maxima are read after a
// stored record or a reset, the "no maximum yet" marker, the alarm set-up
// document and the counter reset.

namespace {

struct LgImage {
    uint32_t serial = 326000001u;
    std::vector<uint32_t> regs = std::vector<uint32_t>(108, 0);
    unsigned alarmKind = 2; // the 4-bit field at 10004
    unsigned inputType = 1; // 60A
    unsigned model = 1;
    std::vector<uint32_t> alarm = {1, 2, 0, 500, 30, 0x0700};
    std::vector<uint32_t> coils = {1, 0, 0};

    void put(int address, uint32_t value) {
        regs[static_cast<size_t>(address)] = value >> 16;
        regs[static_cast<size_t>(address) + 1] = value & 0xFFFF;
    }
};

// The coils of a field of the description coils (most significant bit
// first) holding the value.
void lgFieldCoils(std::vector<int>& coils, int first, int bits, unsigned value) {
    for (int k = 0; k < bits; ++k)
        if (((value >> (bits - 1 - k)) & 1u) != 0)
            coils.push_back(first + k);
}

class LgAgainstSlave : public SerialMeterAgainstSlave {
protected:
    void startLgSlave(const LgImage& m, const std::vector<std::string>& extra = {}) {
        std::vector<int> description;
        lgFieldCoils(description, 10004, 4, m.alarmKind);
        lgFieldCoils(description, 10012, 4, m.inputType);
        lgFieldCoils(description, 10048, 8, m.model);
        std::vector<std::string> args = {
            "--registers", "0=" + meterList(m.regs), "--registers", "1000=7,768,256", "--registers",
            "1150=" + meterList(m.alarm),
            // "205": version 2.05.
            "--registers", "1400=12800,12341,0", "--registers",
            "10000=" + std::to_string(m.serial >> 16) + "," + std::to_string(m.serial & 0xFFFF), "--bits",
            "0=" + meterList(m.coils), "--bits", "10000=" + meterList(meterDescriptionCoils(56, description)),
            "--bits", "2000=0", "--bits", "2100=0,0,0"};
        args.insert(args.end(), extra.begin(), extra.end());
        startMeterSlave(args);
    }
    // The reads and writes, without the "fc 5" and "fc 16" check lines of
    // the writes.
    std::vector<std::string> lgExchanges() {
        std::vector<std::string> out;
        for (const std::string& l : meterLog(""))
            if (l.compare(0, 5, "fc 5 ") != 0 && l.compare(0, 6, "fc 16 ") != 0)
                out.push_back(l);
        return out;
    }
};

} // namespace

// With an alarm output a cycle reads the readings, the maxima and the
// output; without one only the first two, and DO1 is not offered.
TEST_F(LgAgainstSlave, CycleReadsByAlarmOutput) {
    for (unsigned kind : {2u, 0u}) {
        SCOPED_TRACE(kind);
        LgImage m;
        m.alarmKind = kind;
        m.put(0, 2301);
        m.put(2, 5250);
        m.put(4, 1200);
        m.put(6, 500);
        m.put(8, 123456789);
        m.put(10, 4321);
        m.put(96, 2410);
        m.put(98, 6000);
        m.put(100, 1500);
        m.put(102, 510);
        startLgSlave(m);
        std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        std::remove(log.c_str());
        cycle(*d);
        std::vector<std::string> reads = {"fc 4 addr 0 count 12", "fc 4 addr 96 count 12"};
        if (kind != 0)
            reads.push_back("fc 1 addr 0 count 3");
        EXPECT_EQ(reads, meterLog("fc "));
        EXPECT_EQ(kind != 0, d->findVariable(L"DO1")->getEnabled());
        EXPECT_EQ(kind != 0, d->getSelectionFlags().test(3));
        const struct {
            const wchar_t* name;
            double value;
        } values[] = {{L"VI1", 230.1}, {L"AI1", 5.25},   {L"API1", 1.2}, {L"HZI", 50.0},  {L"AE", 123456.789},
                      {L"PAE", 4.321}, {L"VMX1", 241.0}, {L"AMX1", 6.0}, {L"APMX1", 1.5}, {L"HZMX", 51.0}};
        for (const auto& v : values)
            EXPECT_NEAR(v.value, meterValue(*d, v.name), 1e-9) << meterNarrow(v.name);
        EXPECT_EQ(kind != 0 ? 1.0 : -12345.0, meterValue(*d, L"DO1"));
    }
}

// A stored record and a variable reset restart the meter's maxima (coil
// 2102) before the maxima are read again; the store ticks that store
// nothing (one each second) leave them held.
TEST_F(LgAgainstSlave, MaximaAreRestartedBeforeTheyAreRead) {
    DataFolder data;
    startLgSlave(LgImage());
    std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG", L"10");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_FALSE(d->isResetMaximumsPending());

    std::remove(log.c_str());
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    EXPECT_TRUE(d->isResetMaximumsPending());
    cycle(*d);
    EXPECT_EQ((std::vector<std::string>{"set 5 addr 2102 values 1", "fc 4 addr 0 count 12",
                                        "fc 4 addr 96 count 12", "fc 1 addr 0 count 3"}),
              lgExchanges());
    EXPECT_TRUE(d->hasNewData());

    std::remove(log.c_str());
    d->onStoreTick(due);
    EXPECT_FALSE(d->isResetMaximumsPending());
    cycle(*d);
    EXPECT_EQ(
        (std::vector<std::string>{"fc 4 addr 0 count 12", "fc 4 addr 96 count 12", "fc 1 addr 0 count 3"}),
        lgExchanges());

    // A reset between the readings and the maxima.
    std::remove(log.c_str());
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_TRUE(d->resetVariable(d->findVariable(L"VMX1")->getCode()));
    cycle(*d);
    EXPECT_EQ((std::vector<std::string>{"fc 4 addr 0 count 12", "set 5 addr 2102 values 1",
                                        "fc 4 addr 96 count 12", "fc 1 addr 0 count 3"}),
              lgExchanges());
    EXPECT_FALSE(d->isResetMaximumsPending());
}

// Maxima that are not formed yet after a restart have no value; the cycle
// still ends complete, so that its readings are stored.
TEST_F(LgAgainstSlave, MaximaNotFormedYetLeaveTheCycleComplete) {
    LgImage m;
    m.put(0, 2301);
    m.put(96, 0x80000001u);
    m.put(98, 6000);
    startLgSlave(m);
    std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_TRUE(d->hasNewData());
    // The cycle went on to the output after the maxima.
    EXPECT_EQ(1u, meterLog("fc 1 addr 0 count 3").size());
    EXPECT_NEAR(230.1, meterValue(*d, L"VI1"), 1e-9);
    for (const wchar_t* name : {L"VMX1", L"AMX1", L"APMX1", L"HZMX"})
        EXPECT_EQ(-12345.0, meterValue(*d, name)) << meterNarrow(name);
}

// Serial numbers 326000000 to 326999999 with the model field 1 are an LG.
TEST_F(LgAgainstSlave, OnlyTheModelsMetersAreIdentified) {
    const struct {
        uint32_t serial;
        unsigned model;
        int status;
        int identity;
    } cases[] = {{326000001u, 1, 1, 0},
                 {326999999u, 1, 1, 0},
                 {327000000u, 1, 66, 4104},
                 {325999999u, 1, 66, 4104},
                 {326000001u, 2, 66, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial) + " " + std::to_string(c.model));
        LgImage m;
        m.serial = c.serial;
        m.model = c.model;
        startLgSlave(m);
        std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
        cycle(*d);
        EXPECT_EQ(c.status, d->getStatus());
        EXPECT_EQ(c.identity, d->verifyIdentity(&line));
        if (c.status == 66) {
            EXPECT_TRUE(meterLog("fc 4 addr 0 count").empty());
        }
    }
}

// The set-up document: model, input, alarm output and firmware, and the
// alarm's registers.
TEST_F(LgAgainstSlave, SetupIsReadWithTheAlarm) {
    startLgSlave(LgImage());
    std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
    XCHttpTaskProgress progress;
    XmlDocument document;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    XCString text;
    document.getRoot()->writeTo(text);
    EXPECT_EQ("<deviceCfg><information><model>D</model><inputType>60A</inputType><hasAlarm>T</hasAlarm>"
              "<version>2.05</version></information><alarms><alarm><num>0</num><varCode>7</varCode>"
              "<max>65538</max><min>500</min><delay>30</delay></alarm></alarms></deviceCfg>",
              std::string(text.data()));
    EXPECT_NEAR(300.0 / 7.0, progress.getPercentDone(), 1e-9);
}

// The alarm goes to 1150-1155 in one write, then the apply coil; without
// an alarm output only the apply coil; an alarm output said to be there
// without its alarm is not written as zeros.
TEST_F(LgAgainstSlave, AlarmSetupIsWrittenThenApplied) {
    const struct {
        const wchar_t* hasAlarm;
        bool withAlarm;
        int result;
        std::vector<std::string> writes;
    } cases[] = {
        {L"T", true, 0, {"set 16 addr 1150 values 0,1500,65535,65436,20,1280", "set 5 addr 2000 values 1"}},
        {L"F", true, 0, {"set 5 addr 2000 values 1"}},
        {L"T", false, 4100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(meterNarrow(c.hasAlarm) + (c.withAlarm ? " with alarm" : ""));
        startLgSlave(LgImage());
        std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
        XmlDocument document;
        XmlNode* root = document.createRoot(L"deviceCfg");
        root->addChild(L"information")->setChildText(L"hasAlarm", c.hasAlarm);
        if (c.withAlarm) {
            XmlNode* alarm = root->addChild(L"alarms")->addChild(L"alarm");
            alarm->setChildText(L"max", L"1500.9");
            alarm->setChildText(L"min", L"-100");
            alarm->setChildText(L"delay", L"20");
            alarm->setChildText(L"varCode", L"5");
        }
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, nullptr, &document));
        EXPECT_EQ(c.writes, meterLog("set "));
    }
}

// The counter reset is coil 2100; a speed above 9600 baud is refused
// without traffic, and nothing to change is only read.
TEST_F(LgAgainstSlave, CounterResetAndSpeedChange) {
    startLgSlave(LgImage());
    std::unique_ptr<XCDriverDeviceLG> d = makeMeter<XCDriverDeviceLG>("LG");
    EXPECT_EQ(0, d->deviceRequest(&line, 14, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 2100 values 1"}, meterLog("set "));
    EXPECT_EQ(4097, d->deviceRequest(&line, 4, nullptr, nullptr));

    std::remove(log.c_str());
    EXPECT_EQ(0, d->setDeviceBaudRate(&line, 0, 14));
    EXPECT_TRUE(meterLog("").empty());
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"fc 4 addr 1000 count 3"}, meterLog(""));
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 9, 11));
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1000 values 9,256,256", "set 5 addr 2000 values 1"}),
              meterLog("set "));
}
