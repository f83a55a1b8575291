#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The PANAD family of three-phase multifunction meters (models PANAD and
// ZAJAS, serial numbers 800,000,000 to 800,999,999) on an RS-485 line
// (Modbus RTU). Sixteen reads make a cycle: the instantaneous, maximum and
// minimum blocks, the differential protection when one is fitted, and the
// output and input coils. Each power is split by the sign of its active
// power into the plain (import) and the N (export) variable; the reactive
// extremes are split into inductive and capacitive ones once the minima
// are read. The meter's maxima and minima are restarted after each stored
// record and after a variable reset; its maximum demand is held by the
// driver per store period, from the last reading (Fixed window) or from
// the largest maximum read (Slicing window, restarted after each record).
// Option cards in two slots add relay outputs, digital inputs or outputs
// and analog channels. Its tables drive the analyser frame.
class XCDriverDevicePANAD : public XCDriverDeviceAnalyser {
public:
    // A set-up document value the meter cannot take.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;
    // Every set-up write attempt failed, the last one in its unlock.
    static constexpr int REQUEST_UNLOCK_FAILED = 4128;

    XCDriverDevicePANAD();
    ~XCDriverDevicePANAD() override;

    const wchar_t* getType() const override { return L"PANAD"; }
    // A reset of a demand variable restarts the meter's demand maxima
    // (when it computes a demand), any other the maxima and minima.
    bool resetVariable(VariableHandle handle) override;
    int start() override;
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // Registers 1400-1404 read (one try unless given): the digits of the version text in
    // order make the firmware number ("10.23" gives 1023).
    bool readFirmwareVersion(XCDriverConnection* line, int tries = 1);
    // The relay outputs of the option cards enabled from the description
    // coils: DO1-DO2 always, DO3-DO4 or DO3-DO6 with a relay card in slot
    // 1, DO7-DO8 or DO7-DO10 in slot 2.
    bool enableOutputsByCard(XCDriverConnection* line);
    // The I/O cards: each slot's four inputs enabled when its card works as
    // inputs, its four outputs when it works as outputs.
    bool enableInputsByCard(XCDriverConnection* line);
    // The demand variables of a demand code (register 1250) enabled and
    // given the format of the quantity they measure; the other ones
    // disabled. Returns whether the code is one the meter computes.
    bool configureDemand(unsigned demandCode, bool anyOtherIsActivePower);
    // After the demand registers were written: the demand variables
    // follow the document's code (the month file starts again when the
    // stored demand variables change, see writeStdRecord).
    void applyMaxDemandConfig(const XmlNode* root);

    int getFirmwareVersion() const { return firmwareVersion.load(); }
    int getModelFamily() const { return modelFamily.load(); }
    bool getHasDifProtection() const { return hasDifProtection.load(); }
    bool isMaxDemandConfigured() const { return hasMaxDemand; }
    bool isMaxDemandPerPhase() const { return maxDemandPerPhase; }
    int getMaxDemandQuantity() const { return maxDemandQuantity; }
    int getMdWindow() const { return mdWindowKind; }
    bool isPasswordProtected() const { return passwordProtected.load(); }
    bool isPhasePhaseVoltage() const { return phasePhaseVoltage.load(); }
    // The held demand: index 0-2 the phases, 3 the three-phase value.
    double getDemandImport(int index) const { return demandImport[index]; }
    double getDemandExport(int index) const { return demandExport[index]; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    bool resetPendingFor(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    const char* stdFileName() const override { return "DrvPANAD"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 48; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void invalidateCode(uint32_t code);
    // Decoding of the blocks (under driverMutex).
    void decodePhaseBlock(int step, const XCModBusTransaction& answer, uint32_t c, int r);
    void decodeThreePhaseBlock(int step, const XCModBusTransaction& answer, uint32_t c, int r);
    void decodeFrequencyBlock(int step, const XCModBusTransaction& answer, uint32_t c, int r);
    void decodeApparentBlock(int step, const XCModBusTransaction& answer, uint32_t c, int r);
    void splitReactiveExtremes();
    // The demand readings of steps 2, 4, 7 and 8.
    void feedInstantDemand(const XCModBusTransaction& answer);
    void feedPhaseDemand(const XCModBusTransaction& answer);
    void feedDemandMaximum(const XCModBusTransaction& answer);
    void feedPhaseDemandMaxima(const XCModBusTransaction& answer);
    bool slicing() const { return mdWindowKind == 1; }

    // Set-up document parts.
    // An "analogs" element with the two analog channels.
    bool readSetupAnalogs(XCDriverConnection* line, XmlNode* root);
    int writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root,
                          bool& unlockFailed);

    std::atomic<bool> passwordProtected;
    bool maxDemandPerPhase;
    int32_t maxDemandQuantity;
    std::atomic<bool> hasDifProtection;
    std::atomic<int> firmwareVersion;
    std::atomic<int> modelFamily;
    int32_t reactiveMaxImport[3];
    int32_t reactiveMaxExport[3];
    int32_t reactiveMinImport[3];
    int32_t reactiveMinExport[3];
    double demandImport[4];
    double demandExport[4];
    // Cleared by a "no extreme yet" marker of the maximum or minimum block's
    // active powers; the reactive extremes of the cycle are then not split.
    bool reactiveSplitValid;
    std::atomic<bool> phasePhaseVoltage;
};
