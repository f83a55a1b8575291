#pragma once

#include "drivers/framework/XCDriverRSLineModule.h"

// The GIMAN module of a line of modules (module code 561): 20 digital inputs,
// each with a pulse counter. Its variables, Modbus read blocks and write
// functions come from the JSON description of the type "RSLINEGIMAN"; the
// driver adds the module's own set-up (counter factors, counter presets and
// input filters, read once after identification into the variables and
// written by set-up requests) and the user names of its channels.
//
// The TEZUX module (XCDriverRSLineModuleTEZUX) shares this driver with the
// differences its Variant holds.
class XCDriverRSLineModuleGIMAN : public XCDriverRSLineModule {
public:
    // What tells GIMAN and TEZUX apart.
    struct Variant {
        const wchar_t* type;
        const char* stdName;
        int counters;
        int inputs;
        int outputs;
        // The families whose variables start at their description's
        // "DefaultValue".
        int32_t initialFamilies[2];
        // Counter presets ("countersValue") in set-up reports and writes.
        bool presets;
    };

    // The table from the description (CoreException "Not loaded
    // configuration!" for an empty one). A description whose counter 1 has
    // no "Maximum" throws Domain::CoreExceptionNS::CoreException code 0.
    XCDriverRSLineModuleGIMAN(int station, int32_t code, const DriverConfigRecord& description);
    ~XCDriverRSLineModuleGIMAN() override;

    const wchar_t* getType() const override { return variant.type; }
    // The module's entry: the device keys, then the user names. 0 without
    // an entry or when the keys do not load.
    int loadConfig(const XmlNode* entry) override;
    // The module keys and the user names (no counter factors).
    int saveConfig(XmlNode* element) const override;
    int start() override { return startModule(); }
    // The preamble, the once-after-start set-up read, then one block of
    // the description per call (blocks without a refreshed variable are
    // passed over): 1 more to read, 2 the cycle is finished.
    int pollStep(XCDriverConnection* line) override;
    // writeForcedValues; the pending flag is cleared when all went out.
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    // 1 the set-up report, 2 the set-up write; the others as the device.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return identifyModule(line); }
    int verifyIdentity(XCDriverConnection* line) override { return verifyModuleCode(line); }
    // The firmware version, or "unknown".
    XCWString getModelName(XCDriverConnection* line) override { return moduleModelName(line); }
    bool createStdFile(const XCWString& path) override { return createModuleStdFile(variant.stdName, path); }

    // The set-up report: the head, the set-up registers and the user names.
    // 0, or 4100 when the module does not answer.
    int readSetup(XCDriverConnection* line, XmlDocument* document);
    // The set-up write of the document's entry for this module: 4100
    // without a root or "modules" or when a write is refused, 4096 when the
    // entry lacks "countersFactor" or "digitalInputsFilter"; 0 done.
    int writeSetup(XCDriverConnection* line, XmlDocument* document);
    // Applies an entry's factors and filters (written when `write`) and its
    // user names marked changed: 0, 4096 a group missing, 4100 a write
    // refused.
    int applySetup(const XmlNode* entry, XCDriverConnection* line, bool write);
    // "countersFactor" (one "counter" per counter channel, "factor" where
    // the variable exists), for GIMAN "countersValue", and
    // "digitalInputsFilter" ("diFilter" with "minTime") read from the
    // module into the element; false at the first read not answered.
    bool readSetupRegisters(XCDriverConnection* line, XmlNode* element);
    // Every forced variable written with its description's write function;
    // 1 when all went out, 0 otherwise.
    int writeForcedValues(XCDriverConnection* line);

    bool isSetupPending() const { return setupPending; }

protected:
    XCDriverRSLineModuleGIMAN(int station, int32_t code, const DriverConfigRecord& description,
                              XCDriverVars* table, const Variant& variant);
    // The work of the first poll after identification; false when it failed.
    virtual bool onceAfterStart(XCDriverConnection* line);
    // The module's set-up read into the variables once.
    bool loadSetupOnce(XCDriverConnection* line);

    const Variant& variant;
    bool setupPending;

private:
    void initialise(const DriverConfigRecord& description);
    bool readSetupGroup(XCDriverConnection* line, XmlNode* element, const wchar_t* group,
                        const wchar_t* entry, const wchar_t* valueName, int count, int32_t family);
};

// The module registry's creator of code 561: the description of
// "RSLINEGIMAN" loaded (a missing or bad file throws there) and the driver
// made with it; what the loader or the driver throws passes on.
XCDriverRSLineModule* createRSLineModuleGIMAN(int station, int32_t code);
