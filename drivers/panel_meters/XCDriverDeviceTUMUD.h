#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The TUMUD three-phase power analyser on an RS-485 line (Modbus RTU),
// serial numbers 386,000,000 to 386,999,999. Six block reads make a cycle:
// the instantaneous values, the device's maxima and its minima, two reads
// each. A phase with negative active power reads 0 in its powers and power
// factor and ends the cycle with status 130. After each stored record the
// device restarts its maxima and minima, and with a sliding demand window
// its maximum demand; the demand of the period is stored as MDI. Its
// tables drive the analyser frame.
class XCDriverDeviceTUMUD : public XCDriverDeviceAnalyser {
public:
    // A set-up document value its register cannot hold (nothing written).
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceTUMUD();
    ~XCDriverDeviceTUMUD() override;

    const wchar_t* getType() const override { return L"TUMUD"; }
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    // A reset of a demand variable restarts the device's maximum demand
    // (when it has one), any other its maxima and minima.
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 for a TUMUD at the station; 4100 for no answer and for another
    // device alike; 4112 for an unusable line.
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // What identification found, for tests and views.
    int getModelCode() const { return modelCode.load(); }
    int getFirmwareVersion() const { return firmwareVersion.load(); }
    bool isSlidingWindow() const { return mdWindowKind == 1; }
    // The maximum-demand quantity: 11 current, 12 active power, 45 apparent
    // power.
    int getMaxDemandQuantity() const { return mdQuantityCode; }
    bool isDistortionThd() const { return distortionIsThd; }
    // The demand of the store period, stored as MDI.
    double getDemandOfPeriod() const { return mdPeriodMax[3]; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    int completedCycleStatus() override;
    const char* stdFileName() const override { return "DrvTUMUD"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 34; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void decodePhaseBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeTotalBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void resolveReactiveExtremes();
    // The demand variables after a demand code of register 1250: enabled,
    // with the quantity and format of their source, or disabled for a code
    // that names no quantity. Called under driverMutex.
    void applyMaxDemandCode(unsigned code);
    int writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root,
                          unsigned varCode, unsigned period);

    bool distortionIsThd;
    int mdQuantityCode;
    std::atomic<int> modelCode;
    std::atomic<int> firmwareVersion;
    bool versionIsFSeries;
    bool badPhase;
    int32_t maxReactive[3];
    int32_t minReactive[3];
};
