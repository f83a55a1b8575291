#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/framework/XCDriverConnectionBase.h"

class XCDriverRSLineModule;

// The line type "COM_RS_LINE": an RS-485 line of input/output modules at
// Modbus stations 2 to 9. It does not take its modules from the
// application: it looks for them on the bus (register 0xF00A of each
// station), makes a driver for each module the module registry knows and
// keeps the modules' configuration in a file of its own (root
// "busLineConfig"). Its ordinary children (normally the one host device)
// are polled as on any line; the modules are polled within a child's turn.
//
// The module list is changed only while the modules are configured (in the
// loading thread or the polling thread, holding the module mutex); lookups
// by name from other threads take the same mutex.
class XCDriverConnectionRSLINE : public XCDriverConnectionBase {
public:
    // Over an inner generic line (owned); without one a serial line.
    explicit XCDriverConnectionRSLINE(XCDriverConnectionGenericBase* inner = nullptr);
    ~XCDriverConnectionRSLINE() override;

    const wchar_t* getType() const override { return L"COM_RS_LINE"; }

    // "savePeriod" (default 900, held to 10..3600), the line and inner line
    // keys, the required "cadence"; then the modules are configured when the
    // line can be opened. A missing "cadence" throws CoreException code 3
    // "Not found node in configuration!".
    int loadConfig(const XmlNode* element) override;
    // The line keys, "savePeriod" and the "cadence" as loaded, then the
    // module file with every module's element.
    int saveConfig(XmlNode* element) const override;
    int start() override;
    void pollCycle() override;

    // Variables: a name "<module>.<variable>" or "<line>.<module>.<variable>"
    // reaches the module's variable; any other name the line's own.
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    bool forceVariableDouble(VariableHandle handle, double value) override;
    bool forceVariableByHandle(VariableHandle handle, const XCValue& value) override;
    XCVSVariable* findVariable(const wchar_t* name) const override;
    bool hostsModuleNamed(const XCWString& name) const override;
    // True when any module has history for the set. Each module is asked
    // with the set's variables bound to the line through its handles, as
    // if they were bound to the module.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // A "deviceState" document (the line's change id and name) holding
    // every module's variables as "<line>.<module>.<variable>"; false when
    // a module's state could not be read.
    bool writeDeviceStateXml(XmlDocument& document) override;
    // The element's "name" is the line's new name: every module takes its
    // name from it, with its data files, and the module file is saved.
    void onRenamed(const XmlNode* element) override;
    // Before the driver is deleted: the module file goes.
    void onRemoved() override;

    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    // Request 1: every module's set-up into a new "modules" element.
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Request 2: every module writes its set-up, up to three passes.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;

    // ---- for the devices that own such a line ----
    std::vector<XCDriverRSLineModule*> copyModuleList() const;
    // The modules: they store their records on the line's store tick.
    std::vector<XCDriver*> heldDevices() const override;
    int writeModulesPendingValues();
    std::map<XCWString, uint32_t> buildVariableNameMap() const;

    // ---- the steps of configuring the modules ----
    // Opens the line, discovers, closes; then loads or renews the module file.
    void configureModules();
    // Probes stations 2 to 9 until one stays silent; the modules found.
    std::vector<std::unique_ptr<XCDriverRSLineModule>> discoverModules();
    // Moves away the data files of the "module" elements of the root's
    // "modules" whose stations are not in the skip mask (bit station - 2);
    // skipMask < 0: every element. With a mask, an element whose station is
    // outside 2..9 throws CoreException code 0.
    void retireModuleFiles(const XmlNode* root, int skipMask) const;

    bool isConfigured() const { return m_configured.load(); }
    int getSavePeriodSeconds() const { return m_savePeriodSeconds.load(); }
    XCWString getModuleConfigPath() const;
    size_t getModuleCount() const;

    // The save period of a "savePeriod" text: 900 when absent, held to 10..3600.
    static int savePeriodOf(const XmlNode* element);

protected:
    // The modules stop with the line, before it reports STOPPED.
    void stopOwnedDrivers() override;

private:
    // The module a name designates and the variable part; null when none.
    XCDriverRSLineModule* moduleOfName(const wchar_t* name, XCWString& variable) const;
    XCDriverRSLineModule* moduleOfHandle(VariableHandle handle) const;
    // The module file stem of the first child when its type hosts the
    // line's modules (its registration's moduleLineHost); null otherwise.
    const char* hostModuleFile() const;
    // Gives every module its element (kept) or a fresh one, then saves.
    void resetModuleConfiguration(XmlDocument& document, const XCWString& prefix, int keepMask);
    bool saveModuleFile(XmlDocument& document) const;
    void moduleTurn(size_t& writeCursor);

    std::vector<std::unique_ptr<XCDriverRSLineModule>> m_modules;
    mutable std::mutex m_modulesMutex;
    std::atomic<bool> m_configured;
    std::atomic<int> m_savePeriodSeconds;
    XCWString m_moduleConfigPath;
    // The "cadence" element as loaded, written back by saveConfig.
    std::unique_ptr<XmlDocument> m_cadence;
    // Elements of configured modules whose stations stay silent: kept in the
    // module file as they are (root "modules").
    std::unique_ptr<XmlDocument> m_silent;
};
