#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/framework/XCDriver.h"

class XCDriverConnection;
class XCDriverDevice;

// A field device and the line that reaches it, configured by one element and
// known under one name: a first-level driver that owns an inner device and
// an inner line, attaches the device as the line's only child and then acts
// as a facade. Identity, status, values, history, descriptions and device
// requests are the device's; start, stop, the one-second tick and the
// communication flag are the line's, whose polling thread polls the device.
// The container publishes no variable of its own.
//
// Variable handles: a device handle is given out unchanged. A line variable
// gets a handle of the container's own: bit 31 and n (1, 2, ... in the order
// the line variables are first asked for) in bits 9 to 15, all ones in the
// high word. The two handle maps are guarded by one mutex, so any number of
// threads may bind variables at once.
class XCDriverContainer : public XCDriver {
public:
    // Takes ownership of the device; the line comes with loadConfig.
    explicit XCDriverContainer(XCDriverDevice* device);
    // Stops a running line (bounded wait), deletes it, then the device. A
    // line that does not stop in time is left with its device, never freed
    // under its polling thread.
    ~XCDriverContainer() override;

    XCDriverConnection* getConnection() const { return connection.get(); }
    XCDriverDevice* getDevice() const { return device.get(); }

    // ---- identity and status: the device's ----
    void setId(const wchar_t* id) override;
    XCWString getId() const override;
    void setRevision(const wchar_t* revision) override;
    XCWString getRevision() const override;
    void setName(const wchar_t* name) override;
    XCWString getName() const override;
    void setSelectionFlags(const XCVSFlagSet& flags) override;
    XCVSFlagSet getSelectionFlags() const override;
    void setDescription(const wchar_t* description) override;
    XCWString getDescription() const override;
    void markChanged() override;
    XCGuid getChangeGuid() const override;
    void setChangeGuid(const XCGuid& guid) override;
    int getStatus() override;
    bool setStatus(int status) override;
    void setLastReadingTime(const XCDateTime& time) override;

    // ---- variables ----
    // The device's handle when the device has the name; otherwise a
    // container handle for the line's variable.
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    // Routed by the handle's owner; no owner: nothing, 0 or false.
    void releaseVariableHandle(VariableHandle handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool isVariableEnabledByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    // The driver whose table has a variable of that name: the device, else
    // the line; false for neither.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    // Only device variables can be forced through a container.
    bool forceVariableDouble(VariableHandle handle, double value) override;
    bool forceVariableByHandle(VariableHandle handle, const XCValue& value) override;
    int getVariableCount() const override;
    int getVariableHistoryFlags(VariableHandle handle) override;
    // The device's files for a device variable; none for a line variable.
    XCWString getVariableFileName(VariableHandle handle) override;
    bool resetAllVariables() override;
    bool resetVariable(VariableHandle handle) override;
    XCDriverVars::NameMap::iterator variablesByNameBegin() override;
    XCDriverVars::NameMap::iterator variablesByNameEnd() override;
    uint64_t variableNamesStamp() override;
    XCDriverVars::CodeMap::iterator variablesByCodeBegin() override;
    XCDriverVars::CodeMap::iterator variablesByCodeEnd() override;

    // ---- flags: communication is the line's, the others the device's ----
    void setCommEnabled(bool enabled) override;
    bool isCommEnabled() const override;
    void setHistoric(bool enabled) override;
    bool isHistoric() const override;
    void setVisible(bool enabled) override;
    bool isVisible() const override;

    // ---- configuration ----
    // Deletes any line, creates the line of "type" ("UDP", "TCP",
    // "ModbusTCP", "RS", "GSM"; any other text: 0 and no line), loads the
    // line and the device from the element and attaches the device.
    int loadConfig(const XmlNode* element) override;
    // The device's keys, the line's keys and "type" of the line's medium; 0
    // when either save fails or there is no line.
    int saveConfig(XmlNode* element) const override;
    // The driver test, "type" equal to the line's medium, then the line's
    // and the device's own tests.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    // ---- life cycle: the line's ----
    int start() override;
    int runStart() override;
    bool isStarted() const override;
    void stop() override;
    bool isStopped() override;
    void onSecondTick(const XCDateTime& now) override;

    // ---- requests and descriptions: the device's ----
    // Without a line, through lineRequest on the container's own line.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    void applyUnits(const XmlNode* units) override;
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The device's event files with event texts.
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;
    void writeDescriptionXml(XCString& out) override;
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;
    void writeIdIfSelectable(XmlNode* node, const uint64_t* mask) override;
    int writeDeviceInfoXml(XCString& out) override;
    int writeExtraInfoXml(XCString& out) override;
    bool writeDeviceStateXml(XmlDocument& document) override;
    bool isChildDriver(const XCDriver* driver) const override;

    // A request of the HTTP services. Network and converter set-up (32 to
    // 35, 46, 47) address the line itself; 29 runs the line's part, then the
    // device's search into a fresh document; any other type goes to the
    // line with the caller's target. 4112 without a line.
    virtual int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document);

    // ---- added operations ----
    virtual void setDiscriminator(const wchar_t* text);
    virtual const wchar_t* getDiscriminator() const;
    virtual void setSavePeriod(const XCTimeSpan& period);
    virtual bool identify(XCDriverConnection* line, bool presenceOnly);
    virtual int setDeviceBaudRate(XCDriverConnection* line, int station, int speedCode);
    // Whether the line side can run at the termios speed code.
    virtual bool isBaudRateSupported(int speedCode) const = 0;
    // Whether the device's speed can be changed through the container.
    virtual bool canSetBaudRate() const = 0;

    // The code of the n-th line variable handle (n from 1 to 127).
    static uint32_t lineHandleCode(int n);
    // The medium text of a line's class ("UDP", "TCP", "ModbusTCP", "RS",
    // "GSM"); null for any other class.
    static const wchar_t* mediumOfLine(const XCDriverConnection* line);

    // Bound of the wait for a running line in the destructor (tests shorten
    // it).
    static void setStopWaitMs(uint32_t ms);

protected:
    // The line of a "type" text; null for a text the base does not know.
    static XCDriverConnection* createLineOfType(const XCWString& type);
    // Installs the line (owned) and deletes any previous one.
    void replaceConnection(XCDriverConnection* line);
    // Loads the line and the device from their elements and attaches the
    // device; 0 when either load fails.
    int loadLineAndDevice(const XmlNode* lineElement, const XmlNode* deviceElement);
    // The owner of the handle, with the handle rewritten for it; null when
    // it has none.
    XCDriver* routeHandle(VariableHandle& handle);

    std::unique_ptr<XCDriverDevice> device;
    std::unique_ptr<XCDriverConnection> connection;

private:
    std::mutex handleMutex;
    std::map<uint32_t, uint32_t> handleMap;        // line code -> container code
    std::map<uint32_t, uint32_t> reverseHandleMap; // container code -> line code
};
