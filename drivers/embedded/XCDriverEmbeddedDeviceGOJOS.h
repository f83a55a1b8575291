#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/embedded/XCDriverEmbeddedDevice.h"
#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/framework/XCSetupCommParticipant.h"
#include "model/values/XCValue.h"

class XCDriverConnectionRS;
class XmlDocument;
class XCDriverVariable;
class XCStdFile;

// The driver of the host box itself. The box carries an I/O controller
// (eight digital inputs, eight pulse counters, six outputs that can be
// switched or pulsed, timers), a front display, an external serial port for
// field devices and a radio module. The driver owns one serial line per
// port: "_OUTCOM" (port 2) carries the devices configured under the box,
// "_INCOM" (port 3, 19200 baud) the I/O controller, read by Modbus RTU at
// station 255 with the box as its only device, and "_ZIGBEECOM" (port 4,
// 9600 baud) the radio module.
//
// Everything of the controller runs in the polling thread of "_INCOM": the
// poll steps, the forced writes, the store tick (flows and periodic
// records) and the display refresh. Values are written under the driver
// mutex; readers take the same mutex.
//
// The line set-up brings the devices configured under the box and the
// "_OUTCOM" line to one speed; the box itself stays on "_INCOM" at 19200.
class XCDriverEmbeddedDeviceGOJOS : public XCDriverEmbeddedDevice, public XCSetupCommParticipant {
public:
    typedef XCDriverCounterBank::CounterConfig SCounterCfg;
    typedef XCDriverCounterBank::FlowConfig SFlowCfg;
    // One variable shown on the display.
    struct SDisplayItem {
        SDisplayItem();
        ~SDisplayItem();
        std::unique_ptr<XCDriverVariable> reference;
        XCWString label;
        bool bound = false;
        XCValue lastValue;
    };

    // The I/O controller's station.
    static const int kStation = 255;
    // Handles of the variables of the "_OUTCOM" line's own table carry this
    // offset.
    static const uint64_t kOutLineHandleOffset = 0x80000000ull;
    // The display file and the pid file of the display process.
    static const char* const kDisplayFile;
    static const char* const kDisplayPidFile;

    // variant 0 "GOJOSEMBEDDED", 1 "GOJOSEMBEDDED_3G".
    explicit XCDriverEmbeddedDeviceGOJOS(int variant);
    ~XCDriverEmbeddedDeviceGOJOS() override;

    // ---- settings of the host contacts (tests shorten or rename them) ----

    // The shortest time between two display refreshes (1000 ms).
    static void setDisplayIntervalMs(uint32_t ms);
    // The program that must own the pid of the display process ("uid").
    static void setDisplayProgramName(const std::string& name);
    // The longest wait for a line to report itself started or stopped.
    static void setLineWaitMs(uint32_t ms);

    // ---- identity and lines ----

    const wchar_t* getType() const override;
    XCDriverConnection* getOutComLine() override;
    XCDriverConnection* getZigbeeComLine() override;
    XCDriverConnection* getInComLine();
    void addChild(XCDriver* driver) override;
    void removeChild(XCDriver* driver) override;
    bool containsDriver(const XCDriver* driver) const override;
    XCDriver* findChildByConfig(const XmlNode* element) const override;
    int writeDeviceInfoXml(XCString& out) override;

    // ---- line set-up ----

    XCSetupCommParticipant::Kind getSetupKind() const override { return SetupEmbedded; }
    // The "_OUTCOM" line: the devices under the box are searched on it.
    XCDriverConnection* getSetupLine() override;
    // The external port is a host serial port: it runs at every speed of
    // the set-up (4800 to 115200).
    bool isSetupBaudRateSupported(int speedCode) const override;

    // ---- configuration ----

    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    // "unit?name=C1?" sets the display format of C1..C8, "unit?name=F1?"
    // that of F1..F8 ("factor" and "decimals", default 500 each).
    void applyUnits(const XmlNode* units) override;
    const SCounterCfg& getCounterConfig(int n) const { return counterBank.counter(n); }
    const SFlowCfg& getFlowConfig(int n) const { return counterBank.flow(n); }

    // ---- life cycle ----

    int start() override;
    void stop() override;
    bool isStopped() override;
    void requestStop() override {}

    // ---- variables ----

    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    void releaseVariableHandle(VariableHandle handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    // Counters and flows scaled by their factors, as numbers.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;

    // ---- polling ----

    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    void onSecondTick(const XCDateTime& now) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 14; }
    bool canSetBaudRate() const override { return false; }
    int verifyIdentity(XCDriverConnection* line) override;

    // ---- requests ----

    // A request of the HTTP services: to "_INCOM" (opened first when
    // closed) for the box itself, to "_OUTCOM" for any other target.
    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document);
    // 1 reads the set-up, 2 writes it, 29 checks the line.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    // ---- counters, flows and history ----

    // Feeds the flows every ten ticks and writes the periodic record.
    void onStoreTick(const XCDateTime& time) override;
    bool createStdFile(const XCWString& path) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // ---- display ----

    // Rebuilds the list of displayed variables from the configuration: the
    // count, 0 without the box element or "displayVars/vars".
    int buildDisplayItems();
    // Rewrites the display file and signals the display process when
    // something shown changed.
    void writeDisplayFile();
    // Fits a text to a display line: at most 20 characters, accented
    // letters without their accents, control characters and every other
    // character beyond the ASCII range as spaces.
    static void fitDisplayText(XCWString& text);
    size_t getDisplayItemCount() const { return displayItems.size(); }

private:
    bool isOutLineHandle(VariableHandle handle) const { return handle >= kOutLineHandleOffset; }
    // Reads the set-up into a "deviceCfg" document (request 1).
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // Writes the changed counters and the timers (request 2).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    bool writeSetupOnce(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root);
    // Sets the display's inputs/outputs-changed flag when the variable gets
    // a new value; callers hold the driver mutex.
    void feedInputOutput(uint32_t code, double value);
    // Refreshes the display at the end of a poll cycle.
    void refreshDisplay();
    // A copy of the box element of the loaded application as the root of
    // `copy` (a reload may replace the application while the poll reads
    // it); null when none.
    const XmlNode* copyOwnElement(XmlDocument& copy) const;
    // Writes one line of a display item.
    static void appendDisplayLine(XmlNode* item, XCWString text);
    bool waitForLine(XCDriverConnection* line, bool started);

    int variant;
    std::unique_ptr<XCDriverConnectionRS> outLine;
    std::unique_ptr<XCDriverConnectionRS> inLine;
    std::unique_ptr<XCDriverConnectionRS> radioLine;
    std::atomic<int> runState;
    XCDriverCounterBank counterBank;
    XCWString outputTexts[6];

    // Display state.
    std::vector<std::unique_ptr<SDisplayItem>> displayItems;
    bool inOutChanged;
    bool slavesChanged;
    XCWString slavesText;
    uint32_t lastDisplayWrite;
};
