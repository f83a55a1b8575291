#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/sys/CMutex.h"

class XmlNode;

// The FUDEX panel power analyser and its KIGIR and BERED variants: a
// three-phase analyser on an RS-485 line (Modbus RTU) that measures both
// directions of active power, with up to two alarm relays, maximum demand
// and, when fitted, the current and voltage harmonics to order 15. KIGIR and
// BERED add a temperature input and read the per-phase apparent power from
// the device. Its tables drive the analyser frame.
class XCDriverDeviceFUDEX;

// A new FUDEX driver of the variant (0 FUDEX, 1 KIGIR, 2 BERED), for the
// factories and the TCP container.
XCDriverDevice* createDriverDeviceFUDEX(int variant);

class XCDriverDeviceFUDEX : public XCDriverDeviceAnalyser {
public:
    // The result of a set-up document that holds a value its register cannot.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    explicit XCDriverDeviceFUDEX(int variant);
    ~XCDriverDeviceFUDEX() override;

    const wchar_t* getType() const override;
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    bool resetVariable(VariableHandle handle) override;
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The serial number read (4 tries) and checked with identification's
    // model rule: a device identification would refuse is never written to.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // Two reads of this device's history run one after the other.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // The model code (serial / 10,000,000) belongs to a model the variant
    // accepts.
    static bool isVariantModel(int variant, int modelCode);
    // Whether the serial number is of the family; the compact analyser range
    // 117... counts only for request 60's device-type detection.
    bool isModelSerialNumber(uint32_t serial) const;

    // Request 1: the device's set-up as a "deviceCfg" document; 0 or 4100.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 2: the document written to the device; 0, 4100, or 4608 for a
    // document value that its register cannot hold (nothing written then).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // One command coil ON, sent once; 0 or 4100.
    int sendCommandCoil(XCDriverConnection* line, int coil);
    // Request 60: the speeds tried in turn for a compact analyser of another
    // family at this station (19200, 9600 and 4800 bit/s as far as the
    // program's baud search allows them, else also 2400 and 1200); the line
    // runs at its configured speed again afterwards.
    int searchDeviceType(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // At the line's present speed: a "deviceType" document; 0, 4100, 4104
    // (not a FUDEX driver) or 4112.
    int detectDeviceType(XCDriverConnection* line, XmlDocument* document);
    // The maximum-demand quantity of a written set-up applied to the
    // variables; a change of the stored set moves the month's file aside.
    void applyMaxDemandSetup(const XmlNode* root);
    // Moves the current month's STD file aside when storing is on and a
    // reading waits; 0 when nothing was moved.
    int backupCurrentStdFile();

    // What identification found, for tests and views.
    int getVariant() const { return variant; }
    int getModelCode() const { return modelCode; }
    bool getHasMaxDemand() const { return hasMaxDemand; }
    bool getMaxDemandByPhase() const { return maxDemandByPhase; }
    bool getHasHarmonics() const { return hasHarmonics; }
    int getMdWindowKind() const { return mdWindowKind; }
    bool getDistortionIsThd() const { return distortionIsThd; }
    bool isResetMaxMinPending() const { return resetMaxMinPending.load(); }
    bool isResetMaxDemandPending() const { return resetMaxDemandPending.load(); }
    double getHeldDemand(int index, bool negative) const {
        return negative ? nmdPeriodMax[index] : mdPeriodMax[index];
    }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserCapabilityBit* capabilityBits(size_t& count) const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int stepCount(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool resetPending() const override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    const char* stdFileName() const override { return "DrvDOJAK"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 61; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void decodePhaseBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeNetworkBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeExtraBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeHarmonics(int step, const XCModBusTransaction& answer);
    void finishReactive();
    void decodeDemandFirst(int step, int32_t raw);
    void decodeDemandPhases(int step, const XCModBusTransaction& answer);
    void assign(uint32_t code, double value);
    double current(uint32_t code);
    // Decodes a maximum-demand code: the quantity and its format source (a
    // code, 0 none); false when the code means no maximum demand.
    bool decodeDemandCode(unsigned code, bool writer, uint32_t& unitSource);
    // Enables and formats of the maximum-demand variables once hasMaxDemand,
    // maxDemandByPhase and the format source (0 none) are known.
    void applyMaxDemandVariables(uint32_t unitSource);

    const int variant;
    bool distortionIsThd;
    bool maxDemandByPhase;
    bool hasHarmonics;
    int mdQuantityCode;
    int digitalOutputCount;
    int modelCode;
    int32_t maxReactive[3];
    int32_t maxReactiveExport[3];
    int32_t minReactive[3];
    int32_t minReactiveExport[3];
    // The generated-power demand maxima of the store period, beside the
    // kit's consumed ones (mdPeriodMax): L1, L2, L3 and three-phase.
    double nmdPeriodMax[4];
    CMutex historyMutex;
};
