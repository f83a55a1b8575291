#pragma once

#include "drivers/framework/XCDriverRSLineModule.h"

// The PUNUD input/output module of a line of modules, in four variants by
// module code: 556 "PUNUDA" (4 analog inputs, 4 voltage and 4 current
// outputs), 557 "PUNUDT" (4 inputs with counters and modes, 4 outputs that
// can emit pulses), 558 "PUNUDR" and 559 "PUNUDRV" (4 inputs with counters
// and modes, 4 outputs whose pulse periods are fixed at identification).
// Its register map is built in: six read steps (inputs, outputs, counters,
// analog inputs, voltage and current set-points), forced writes per
// variable group and a set-up of the outputs' pulses, the inputs' modes and
// the analog set-points.
class XCDriverRSLineModulePUNUD : public XCDriverRSLineModule {
public:
    XCDriverRSLineModulePUNUD(int station, int32_t code);
    ~XCDriverRSLineModulePUNUD() override;

    const wchar_t* getType() const override { return L"RSLINEPUNUD"; }
    // The module's entry: the device keys, the user names of the variant
    // and, for PUNUDT, the outputs' pulse settings. 0 without an entry or
    // when the keys do not load.
    int loadConfig(const XmlNode* entry) override;
    int saveConfig(XmlNode* element) const override;
    // The module start, then the output modes keep their configured values
    // as valid readings.
    int start() override;
    // The preamble, the input modes once, then one read step per call.
    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The module code; the variant's missing variables disabled; PUNUDR and
    // PUNUDRV get their default pulse periods written.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override { return verifyModuleCode(line); }
    // The firmware version, or "unknown".
    XCWString getModelName(XCDriverConnection* line) override { return moduleModelName(line); }
    bool createStdFile(const XCWString& path) override { return createModuleStdFile("DrvRSPUNUD", path); }

    // Every group of forced values written (each group tried): true when
    // all went out.
    bool writeForcedValues(XCDriverConnection* line);
    // Set-up report (0 or 4100) and write (0 or 4100 after the device's
    // maximum error count of attempts).
    int readSetup(XCDriverConnection* line, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XmlDocument* document);

    int getPulseCounterFactor(int n) const { return n >= 1 && n <= 4 ? pulseCounterFactor[n - 1] : 0; }
    int getPulseHighPeriod(int n) const { return n >= 1 && n <= 4 ? pulseHighPeriod[n - 1] : 0; }
    int getPulseLowPeriod(int n) const { return n >= 1 && n <= 4 ? pulseLowPeriod[n - 1] : 0; }

private:
    bool isAnalogVariant() const { return moduleCode == 556; }
    bool readDigitalInputModesOnce(XCDriverConnection* line, int& status);
    int readDigitalInputModes(XCDriverConnection* line);
    // One read step; the transaction's status (6 good), 6 for a skipped step.
    int readStep(XCDriverConnection* line, int index);
    bool writeSetupAttempt(XCDriverConnection* line, const XmlNode* entry);
    void setOutputMode(int n, int mode);
    void saveAnalogUserNames(XmlNode* element) const;
    void saveDigitalUserNames(XmlNode* element) const;

    bool inputModesPending;
    int32_t defaultHighPeriod;
    int32_t defaultLowPeriod;
    int32_t pulseCounterFactor[4];
    int32_t pulseHighPeriod[4];
    int32_t pulseLowPeriod[4];
};

// The module registry's creator of codes 556 to 559.
XCDriverRSLineModule* createRSLineModulePUNUD(int station, int32_t code);
