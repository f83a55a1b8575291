#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/DriverSettings.h"
#include "events/EventClock.h"
#include "events/XCEventDriver.h"
#include "events/XCEventSystem.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

// Codes of the event tests' own variables of the driver "D".
enum : uint32_t {
    kEventCodeX = 300,     // "X", a number the conditions read (flag 2)
    kEventCodeLabel = 301, // "LABEL", a wide text (flag 2)
    kEventCodeNote = 302,  // "NOTE", a forceable wide text (flags 2 and 3)
    kEventCodeActive = 303,
    kEventCodeSeconds = 304
};

class EventTestVars : public TestVars {
public:
    bool createVariables() override {
        TestVars::createVariables();
        addVariable(kEventCodeX, L"X", "x", XCVSValue::TypeDOUBLE, 0, 0, 0, 2, kNotStored, -1)
            ->setFlagBits(2, -1);
        addVariable(kEventCodeLabel, L"LABEL", "label", XCVSValue::TypeWCHAR, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(2, -1);
        addVariable(kEventCodeNote, L"NOTE", "note", XCVSValue::TypeWCHAR, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(2, 3, -1);
        addVariable(kEventCodeActive, L"ACTIVE", "active", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(2, -1);
        addVariable(kEventCodeSeconds, L"SECONDS", "seconds", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored,
                    -1)
            ->setFlagBits(2, -1);
        return true;
    }
};

// The set-up the drivers and events read: the data folder "/data/" (under
// the test's host root).
class EventTestSettings : public DriverSettings {
public:
    XCWString getCfgPath() const override { return m_cfg; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return m_parkingProduct; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

    XCWString m_cfg{L"/cfg/"};
    XCWString m_data{L"/data/"};
    ParkingSettings m_parking;
    int m_parkingProduct = 0;
};

// The fake clocks of the check step: a monotonic clock the test moves and a
// wall clock fixed at 2024-03-15 10:00:00 UTC unless the test moves it.
struct EventTestClocks {
    static std::atomic<uint64_t>& monotonic() {
        static std::atomic<uint64_t> ms{1000};
        return ms;
    }
    static std::atomic<int64_t>& wall() {
        static std::atomic<int64_t> us{0};
        return us;
    }
    static uint64_t monotonicSource() { return monotonic().load(); }
    static int64_t wallSource() { return wall().load(); }
};

// A host root in a scratch folder, a driver "D" over the event test table,
// an event system and the fake clocks.
class EventFixture : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        XCHostPath::setRoot(scratch.path());
        EventTestClocks::monotonic().store(1000);
        EventTestClocks::wall().store(1710496800LL * 1000000); // 2024-03-15 10:00:00 UTC
        EventClock::setSource(&EventTestClocks::monotonicSource);
        XCClock::setWallSource(&EventTestClocks::wallSource);
        settings.reset(new EventTestSettings());
        system.reset(new XCEventSystem());
        device.setName(L"D");
        device.setId(L"D-1");
        device.registerName();
        setX(0.0);
        RegionalSettingsHalf<XCWString>& regional = getRegionalSettings();
        savedDecimal = regional.decimalSeparator;
        savedThousands = regional.thousandsSeparator;
        regional.decimalSeparator = L".";
        regional.thousandsSeparator = L",";
    }
    void TearDown() override {
        system.reset();
        settings.reset();
        getRegionalSettings().decimalSeparator = savedDecimal;
        getRegionalSettings().thousandsSeparator = savedThousands;
        EventClock::setSource(nullptr);
        XCClock::setWallSource(nullptr);
        XCHostPath::resetRoot();
        DriverEventsFixture::TearDown();
    }

    void setX(double value) { setValue(device, kEventCodeX, value); }
    void advanceMs(uint64_t ms) { EventTestClocks::monotonic() += ms; }

    // Loads the events document (root "main"); the document stays for the
    // test's length, as the event server keeps it.
    void loadEvents(const std::string& xml) {
        documents.emplace_back(new XmlDocument());
        ASSERT_TRUE(documents.back()->parse(xml.c_str())) << xml;
        system->loadGroupsAndEvents(*documents.back());
    }
    void loadTimeTables(const std::string& xml) {
        documents.emplace_back(new XmlDocument());
        ASSERT_TRUE(documents.back()->parse(xml.c_str())) << xml;
        system->loadTimeTables(*documents.back());
    }
    XCEventDriver* event(const wchar_t* name) { return system->findEventByName(XCWString(name)); }

    // The local time of the check step: the wall clock's time.
    static XCDateTime localNow() {
        XCDateTime now;
        now.setToNowLocal();
        return now;
    }
    void step(XCEventDriver* e) { e->check(localNow()); }

    // The dump of the event's record file of March 2024 by the independent
    // reader; its lines after the header.
    std::string dumpRecords(const std::string& eventName) {
        const std::string path = scratch.at("data/2024/03/" + eventName + " 03-2024.suc");
        const ProgramResult result =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "suc", path});
        EXPECT_EQ(0, result.exitCode) << result.output;
        return result.output;
    }

    ScratchFolder scratch;
    XCWString savedDecimal, savedThousands;
    std::unique_ptr<EventTestSettings> settings;
    std::unique_ptr<XCEventSystem> system;
    std::vector<std::unique_ptr<XmlDocument>> documents;
    TestDriver device{GivenTable{new EventTestVars()}};
};

// An events document with the events given as XML.
inline std::string eventsDocument(const std::string& events, const std::string& groups = std::string()) {
    return "<main><eventsGroups>" + groups + "</eventsGroups><events>" + events + "</events></main>";
}
