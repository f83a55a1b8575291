#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "drivers/framework/XCDriverDevice.h"

class XCDriverConnection;
class XCDriverVarsTCPDevice;
class XmlDocument;

// A device that is its own line: at configuration it creates a UDP, TCP or
// Modbus/TCP line from its own element, becomes that line's only child and
// from then on forwards every line-level operation (start, stop, the
// one-second tick, line requests, child look-ups) to it. The line's polling
// thread runs the model's poll step, pending writes and store tick.
//
// Variables of the owned line answer through handles whose code word has
// bit 30 set (bit 31 clear); every other code is the device's own.
class XCDriverTCPDevice : public XCDriverDevice {
public:
    enum RunState : int { kStarted = 1, kStopped = 2 };
    // Marks a handle of the owned line's variables.
    static const uint32_t kConnectionCodeBit = 0x40000000u;

    explicit XCDriverTCPDevice(XCDriverVarsTCPDevice* variables);
    // Stops a started line (bounded wait); a line that still runs then is
    // left in place, never freed under its threads.
    ~XCDriverTCPDevice() override;

    // The device keys, then "type" (a channel of the type's list, exact
    // case) creates the line, which loads its own keys from the same
    // element; the device joins it. 0 on any failure (logged).
    int loadConfig(const XmlNode* element) override;
    // The device keys, the line's keys and "type" by the line's class.
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    int start() override;
    bool isStarted() const override;
    // Stops the line and waits for it within the stop limit; a line that
    // does not stop in time is logged and left to the caller's own wait.
    void stop() override;
    bool isStopped() override;
    bool waitStopped() override { return isStopped(); }
    // Joins the own line's threads.
    bool joinStop() override;
    void requestStop() override {}

    void addChild(XCDriver* driver) override;
    void removeChild(XCDriver* driver) override;
    bool containsDriver(const XCDriver* driver) const override;
    XCDriver* findChildByConfig(const XmlNode* element) const override;
    void onSecondTick(const XCDateTime& now) override;

    // ---- variables: own, or the line's through bit 30 ----
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    void releaseVariableHandle(VariableHandle handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;

    // A request of the HTTP services: passed to the line, which takes its
    // locks and calls the target's deviceRequest. Request 29 runs first for
    // the line itself, then for the target into a fresh document whose root
    // is copied into the caller's.
    virtual int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document);

    XCDriverConnection* getConnection() const { return connection.get(); }
    int getRunState() const { return runState.load(); }

    // Bound of stop's wait for the line (tests shorten it).
    static void setStopWaitMs(uint32_t ms);
    static uint32_t getStopWaitMs();

protected:
    // The line's handle for a code word carrying bit 30 (bit 31 clear).
    static bool isConnectionHandle(VariableHandle handle);
    static VariableHandle toConnectionHandle(VariableHandle handle);
    // A new STD file of a meter over TCP: the name, version "Alpha", the
    // date, header items 310 (the store period in seconds), 320 = -1.0,
    // 321 = -3.0, 392 = 1.0 and 393 = -3.0, and the stored variables.
    bool createMeterStdFile(const char* name, const XCWString& path);

    std::unique_ptr<XCDriverConnection> connection;
    std::atomic<int> runState;
};
