#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/DriverSettings.h"
#include "platform/XCClock.h"
#include "support/RunProgram.h"

// What the charge-point tests share: a configuration folder for the ".xaux"
// files, a capture of the device events the drivers post, and a wall clock
// the test sets.

class ChargeTestSettings : public DriverSettings {
public:
    explicit ChargeTestSettings(const std::string& cfgFolder) : m_cfg((cfgFolder + "/").c_str()) {}
    XCWString getCfgPath() const override { return m_cfg; }
    XCWString getDataPath() const override { return m_cfg; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

private:
    XCWString m_cfg;
    ParkingSettings m_parking;
};

// Keeps every posted event text, in order, while installed.
class ChargeEventCapture : public DriverApplicationHooks {
public:
    ChargeEventCapture() { installDriverApplicationHooks(this); }
    ~ChargeEventCapture() override { installDriverApplicationHooks(nullptr); }
    bool setDeviceDriverType(const XCWString&, const wchar_t*) override { return false; }
    void renewDevicesTreeStamp() override {}
    void postDeviceEvent(const XCString& eventText) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_events.push_back(std::string(eventText.data(), static_cast<size_t>(eventText.length())));
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<std::string> out;
        out.swap(m_events);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// The code of an event text ("<id>n</id>"), -1 when there is none.
inline int chargeEventCode(const std::string& event) {
    const size_t at = event.find("<id>");
    return at == std::string::npos ? -1 : std::atoi(event.c_str() + at + 4);
}

inline std::vector<int> chargeEventCodes(const std::vector<std::string>& events) {
    std::vector<int> out;
    for (const std::string& e : events)
        out.push_back(chargeEventCode(e));
    return out;
}

inline bool chargeXmlWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

// The wall clock at a time the test sets (Unix seconds), while the object
// lives.
class ChargeTestClock {
public:
    explicit ChargeTestClock(int64_t seconds) {
        s_now = seconds * 1000000;
        XCClock::setWallSource(&now);
    }
    ~ChargeTestClock() { XCClock::setWallSource(nullptr); }
    void advance(int64_t seconds) { s_now += seconds * 1000000; }

private:
    static int64_t now() { return s_now.load(); }
    static inline std::atomic<int64_t> s_now{0};
};
