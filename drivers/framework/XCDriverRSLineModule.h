#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"

// The base of the drivers of the input/output modules that sit at stations 2
// to 9 of a line of modules (XCDriverConnectionRSLINE). The line creates them
// through XCDriverRSLineModuleFactory from the 32-bit module type code a
// module announces, keeps their configuration in its own module file and
// polls them within the turn of its host device.
//
// A module answers for variables by qualified name ("<module name>.<variable
// name>"); the handles it gives carry its station number in their high word,
// so the line can route a handle back to the module that made it.
//
// The base keeps the user names of the module's channels (their count is
// the module's channel count of that kind, fixed by the module), applies the
// set-up groups of a module entry (counter factors, counter presets, input
// filters) to the variables and, on demand, to the module through the
// driver's JSON description, writes the module's variables into a line's
// device state, renames the module's data files with its line and reads its
// history with counters that wrap at counterMaximum.
//
// It also holds what the module drivers share: identification by module
// code (61450-61451, function 4), the firmware version (49800-49802), the
// head of the set-up report, the poll-step preamble and cycle end, the
// request dispatch and the STD file header.
//
// A model that also stands alone on a line (module code 0) is an ordinary
// device: its configuration, variable names and device state are those of
// XCDriverDevice.
class XCDriverRSLineModule : public XCDriverDevice {
public:
    // Variable families of the modules (bits 0-8 of their packed codes).
    enum : int32_t {
        kFamilyDigitalInput = 41,
        kFamilyDigitalOutput = 42,
        kFamilyCounter = 43,
        kFamilyAnalogInput = 44,
        kFamilyAnalogOutput = 46,
        kFamilyAnalogOutputVoltage = 47,
        kFamilyAnalogOutputCurrent = 48,
        kFamilyOutputMode = 81,
        kFamilyInputMode = 82,
        kFamilyPulseOutput = 99,
        kFamilyInputFilter = 100,
        kFamilyCounterFactor = 101
    };
    // Registers every module answers (function 4).
    enum : int {
        kModuleSerialRegister = 61440,
        kModuleCodeRegister = 61450,
        kModuleFirmwareRegister = 49800
    };

    typedef std::vector<std::pair<XCWString, XCWString>> CounterNames;
    typedef std::vector<XCWString> ChannelNames;
    // A group of user names of a module entry.
    struct UserGroup;

    // Takes the variable table (owned).
    XCDriverRSLineModule(XCDriverVars* variables, int32_t moduleCode);
    ~XCDriverRSLineModule() override;

    int32_t getModuleCode() const { return moduleCode; }
    // The model name of a module code as the module family registered it
    // (XCDriverRSLineModuleFactory); empty for any other code.
    static XCWString modelNameOfCode(int32_t code);
    // The model name of the module's code.
    virtual XCWString getModuleModelName() const;
    virtual int hasExtraFeatureA() const { return 0; }
    virtual int hasExtraFeatureB() const { return 0; }

    // The packed code of a module variable: bit 31, the family, the channel
    // (bits 9-15), the counter kind (bits 16-17) and the analog kind (bits
    // 29-30).
    static uint32_t moduleVariableCode(int32_t family, int32_t channel, int32_t counterKind = 0,
                                       int32_t analogKind = 0);
    // The module variable of that code; null when the table has none.
    XCVSVariable* findModuleVariable(int32_t family, int32_t channel, int32_t counterKind = 0,
                                     int32_t analogKind = 0) const;

    // Gives a newly found module its first configuration: a new random id,
    // the null revision, its type, station and save period, and the name
    // "<prefix>_Module<station>" ("Module<station>" with an empty prefix).
    // The result of loadConfig.
    virtual int writeModuleXml(const XCWString& namePrefix, const XCTimeSpan& savePeriod);
    // The module's element among the children of a "modules" element: the
    // first whose "stNum" is the station and whose "model" is the module
    // code; null when none (or for a null element).
    const XmlNode* loadModuleEntry(const XmlNode* modules) const;
    // loadModuleEntry of the node's "modules" child.
    virtual const XmlNode* loadModulesConfig(const XmlNode* node) const;
    // The node's child at the path; null for a null node.
    static const XmlNode* findChild(const wchar_t* path, const XmlNode* node);

    // The device keys, then (for a module, code not 0) "stNum" and "model".
    int saveConfig(XmlNode* element) const override;

    // The set-up groups of a module entry. Each child whose attribute
    // "changed" is present and not "F" sets the variable of its "num"
    // (factors family 101 from "factor", default 1; presets the counter
    // from "value", default 0; filters family 100 from "minTime", default
    // 30, cut to tens); entries without a variable are skipped. When
    // writing (always for presets) the value goes to the module through the
    // description; a null line then throws
    // Domain::CoreExceptionNS::CoreException code 0. 1 done, 0 at the first
    // write the module refused (the later entries untouched).
    virtual int applyCounterFactors(const XmlNode* node, XCDriverConnection* line, bool write);
    virtual int applyCounterPresets(const XmlNode* node, XCDriverConnection* line);
    virtual int applyDigitalInputFilters(const XmlNode* node, XCDriverConnection* line, bool write);

    // User names. Loading from a node holding the group element replaces
    // every entry of the list by the "description" (counters also "unit")
    // of the group's entry "num" = channel, or an empty text, and describes
    // the channel's variable with it (an empty name: the group's numbered
    // language text); a node without the group, or an empty list, changes
    // nothing. Saving an empty list leaves the node alone; otherwise the
    // group's elements are replaced by one holding an entry per channel.
    virtual void loadUserCounters(const XmlNode* node, CounterNames& list);
    virtual void loadUserDigitalInputs(const XmlNode* node, ChannelNames& list);
    virtual void loadUserDigitalOutputs(const XmlNode* node, ChannelNames& list);
    virtual void saveUserCounters(const CounterNames& list, XmlNode* node) const;
    virtual void saveUserDigitalInputs(const ChannelNames& list, XmlNode* node) const;
    virtual void saveUserDigitalOutputs(const ChannelNames& list, XmlNode* node) const;
    virtual void loadUserAnalogInputs(const XmlNode* node, ChannelNames& list);
    virtual void loadUserAnalogOutputs(const XmlNode* node, ChannelNames& list);
    virtual void loadUserAnalogOutputsVoltage(const XmlNode* node, ChannelNames& list);
    virtual void loadUserAnalogOutputsAmpers(const XmlNode* node, ChannelNames& list);
    virtual void saveUserAnalogInputs(const ChannelNames& list, XmlNode* node) const;
    virtual void saveUserAnalogOutputs(const ChannelNames& list, XmlNode* node) const;
    virtual void saveUserAnalogOutputsVoltage(const ChannelNames& list, XmlNode* node) const;
    virtual void saveUserAnalogOutputsAmpers(const ChannelNames& list, XmlNode* node) const;

    // "<module name>.<variable>": the handle of the enabled variable, with
    // the station number in the high word; any other name answers false.
    // With module code 0 the device's own lookup.
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    // With module code 0 the device's own state document; a module appends
    // its variables to the document's root (writeModuleStateXml with no
    // prefix).
    bool writeDeviceStateXml(XmlDocument& document) override;
    // Appends a "variable" element per enabled variable to the document's
    // root, its id "<prefix>.<module name>.<variable>" (the line's name as
    // prefix). False without a root or a use permit.
    bool writeModuleStateXml(XmlDocument& document, const XCWString& prefix);
    // The node's text is the line's new name: the module becomes
    // "<text>_Module<station>" and its monthly files follow by literal name
    // (renameMonthDataFiles).
    void onRenamed(const XmlNode* nameNode) override;
    // One month's STD file: counters (family 43) as increases wrapping at
    // counterMaximum x counterWrapRatio, the other variables as stored.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // The station a module handle carries (0 for a handle of no module).
    static int stationOfHandle(VariableHandle handle) { return static_cast<int>(handle >> 32); }

    // Modules run at the line's 115200 bauds only (code 4098).
    // (module code 0: the device's answer).
    bool isBaudRateSupported(int speedCode) const override {
        return moduleCode == 0 ? XCDriverDevice::isBaudRateSupported(speedCode) : speedCode == 4098;
    }
    bool canSetBaudRate() const override { return false; }
    // The firmware version of a module: "%d.%d.%d" of 49800-49802
    // (function 4, 3 tries); empty without an answer.
    virtual XCWString readModuleFirmwareVersion(XCDriverConnection* line);
    // readModuleFirmwareVersion, or "unknown" when it is empty (the model
    // name a module gives as getModelName).
    XCWString moduleModelName(XCDriverConnection* line);

    double getCounterMaximum() const { return counterMaximum; }
    const CounterNames& getUserCounters() const { return userCounters; }
    const ChannelNames& getUserDigitalInputs() const { return userDigitalInputs; }
    const ChannelNames& getUserDigitalOutputs() const { return userDigitalOutputs; }

protected:
    // ---- what the module drivers share ----

    // 4112 line not usable; 61450-61451 (function 4, 3 tries): 4100 without
    // an answer, 0 when they hold the module code, else 4104.
    int verifyModuleCode(XCDriverConnection* line);
    // verifyIdentity: true when the module answers with its code; another
    // code sets status 66.
    bool confirmModuleCode(XCDriverConnection* line);
    // confirmModuleCode, then the selection bits 2, 4, 5 and 6. True when
    // identified.
    bool identifyModule(XCDriverConnection* line);
    // The device base's start, then selection bits 2 to 6. 1.
    int startModule();
    // The head of a set-up report: the root's "modules" (appended when
    // missing) gets a "module" element with "stNum", "model", "name", "id",
    // "firmware" and the "serial" of 61440-61446 (two characters a register,
    // high byte first). The element, or null (4100) when the serial is not
    // answered.
    XmlNode* writeSetupHead(XCDriverConnection* line, XmlDocument* document);
    // The "modules" element of a set-up document: null when the root or its
    // "modules" is missing.
    static const XmlNode* setupModules(const XmlDocument* document);
    // The start of a poll step: 2 when the line is not open or the errors
    // reached the maximum; identification's non-zero result; 0 to go on.
    int pollPreamble(XCDriverConnection* line);
    // After the once-after-start work: status 1 and the pending writes.
    void beginPollRead(XCDriverConnection* line);
    // A failed once-after-start work: errors + 1, status 34.
    void failOnceWork();
    // A completed cycle: new data, the reading time, status 1. 2.
    int finishModuleCycle();
    // The largest value counter 1 reaches before it wraps: the "Maximum" of
    // its description; 0 when the table has no counter 1. A counter
    // described without a maximum cannot be read back across a wrap: it
    // throws Domain::CoreExceptionNS::CoreException code 0.
    double readCounterMaximum(const DriverConfigRecord& description) const;
    // The STD header of a module: name, "Alpha", the date, 310 = the save
    // period, 392 = 1.0 and the stored variables.
    bool createModuleStdFile(const char* name, const XCWString& path);

    int32_t moduleCode;
    double counterMaximum;
    double counterWrapRatio;
    CounterNames userCounters;
    ChannelNames userDigitalInputs;
    ChannelNames userDigitalOutputs;
    ChannelNames userAnalogInputs;
    ChannelNames userAnalogOutputs;
    ChannelNames userAnalogOutputsVoltage;
    ChannelNames userAnalogOutputsAmpers;

private:
    void loadUserNames(const UserGroup& group, const XmlNode* node, ChannelNames* names,
                       CounterNames* counters);
    void saveUserNames(const UserGroup& group, const ChannelNames* names, const CounterNames* counters,
                       XmlNode* node) const;
    int applyGroup(const XmlNode* node, XCDriverConnection* line, bool write, uint32_t (*code)(int channel),
                   double (*value)(const XmlNode* entry));
};
