#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The FIJUK panel power analyser and its GOZU variant: a three-phase
// analyser on an RS-485 line (Modbus RTU) with up to two alarm relays,
// maximum demand, neutral current and, on FIJUK firmware, the current
// harmonics to order 15 or 31. Four serial series belong to the family;
// the capability bits 10092 and 10095 tell the variant. Its tables drive
// the analyser frame.
class XCDriverDeviceFIJUK;

// A new FIJUK driver of the variant (0 FIJUK, 1 GOZU), for the factories
// and the TCP container.
XCDriverDevice* createDriverDeviceFIJUK(int variant);

class XCDriverDeviceFIJUK : public XCDriverDeviceAnalyser {
public:
    // The result of a set-up document that holds a value its register cannot.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    explicit XCDriverDeviceFIJUK(int variant);
    ~XCDriverDeviceFIJUK() override;

    const wchar_t* getType() const override { return variant == 1 ? L"GOZU" : L"FIJUK"; }
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The serial series, then the variant rule of identification on the
    // capability bits (3 tries each): a device identification would refuse
    // is never written to.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // The serial number's series (serial / 1000000) is one of the family's.
    static bool isFamilySeries(int series);
    // Whether a device of the series with the capability bits 10095 and
    // 10092 is of the variant; `known` is false when neither bit is set.
    static bool fitsVariant(int variant, int series, bool bit10095, bool bit10092, bool& known);

    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Registers 1400-1402 read once: the F-series mark and the digits as a
    // number ("F", "6", ".", "1", "2" give 612); false without an answer.
    bool readFirmwareVersion(XCDriverConnection* line);
    // The maximum-demand quantity of a written set-up applied to the
    // variables; a change of the stored set moves the month's file aside.
    void applyMaxDemandSetup(const XmlNode* root);
    // Moves the current month's STD file aside when storing is on and a
    // reading waits; 0 when nothing was moved.
    int backupCurrentStdFile();

    // What identification found, for tests and views.
    int getVariant() const { return variant; }
    int getFirmwareVersion() const { return firmwareVersion; }
    int getSeriesCode() const { return seriesCode; }
    bool getIsFSeries() const { return isFSeries; }
    int getHarmonicOrderLimit() const { return harmonicOrderLimit; }
    bool getMaxDemandByPhase() const { return maxDemandByPhase; }
    bool getHasNeutralCurrent() const { return hasNeutralCurrent; }
    int getMdWindowKind() const { return mdWindowKind; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserCapabilityBit* capabilityBits(size_t& count) const override;
    // The firmware rules of the set-up document (identification has rules
    // of its own).
    const AnalyserVersionRule* versionRules(size_t& count) const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int stepCount(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    int completedCycleStatus() override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    const char* stdFileName() const override { return "DrvFIJUK"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 38; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void decodePhaseBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeTotalBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeDemandPhases(int step, const XCModBusTransaction& answer);
    void decodeHarmonics(int step, const XCModBusTransaction& answer);
    void finishReactive();
    void assign(uint32_t code, double value);
    double current(uint32_t code);
    // Enables and units of the maximum-demand variables once hasMaxDemand,
    // maxDemandByPhase and the unit source (a code, 0 none) are known.
    void applyMaxDemandVariables(uint32_t unitSource);

    bool isFSeries;
    bool mdNegativeL1;
    bool distortionIsThd;
    bool hasNeutralCurrent;
    bool maxDemandByPhase;
    bool hasHarmonics;
    int mdQuantityCode;
    int digitalOutputCount;
    int firmwareVersion;
    int seriesCode;
    const int variant;
    bool badPhase;
    int32_t maxReactive[3];
    int32_t minReactive[3];
    int harmonicOrderLimit;
};
