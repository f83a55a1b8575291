#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The BATOL compact three-phase analyser (type "BATOL") on an RS-485 line
// (Modbus RTU). Its serial numbers run from 1170000000 for ten million and
// coil byte 10088 holds 2. The firmware number (the digits of the version
// text in 1400-1402) chooses the register map: up to 104 the old map of a
// three-phase-only device, from 105 the new one with per-phase values and
// tariff ratios, from 200 also the distortion and the per-phase apparent
// powers. A cycle reads the measurement blocks (the maxima and minima
// resolved pairwise, signed powers split into consumed and generated), the
// energies of both tariffs and their totals, the demand of the quantity in
// register 1250 (held for the record with a fixed window, the device's
// maximum followed with a sliding one), the cost block, the ratios, the
// output and the active tariff. After each record the device's maxima and
// minima are reset (coil 2102), with a sliding window also its demand
// (coil 2104). Its tables drive the analyser frame.
class XCDriverDeviceBATOL : public XCDriverDeviceAnalyser {
public:
    // A set-up document without a section it needs, or with a value its
    // register cannot hold.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;
    // The device reports an installation type it does not list.
    static constexpr int REQUEST_BAD_INSTALLATION = 4352;

    XCDriverDeviceBATOL();
    ~XCDriverDeviceBATOL() override;

    const wchar_t* getType() const override { return L"BATOL"; }
    // The driver keys and "mdWindow" ("Fixed", the default, or "Slicing").
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    // A demand variable (codes 0-3) asks for the device's demand reset
    // while the device measures a demand; any other for its maxima and
    // minima reset, before the next read.
    bool resetVariable(VariableHandle handle) override;
    // DO1 on coil 0, the active tariff in register 5000 and the ratios in
    // 5010-5013 (thousandths, rounded); 1 when every write was taken.
    int writePendingValues(XCDriverConnection* line) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The version text, with the firmware number in brackets.
    XCWString getModelName(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override {
        return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
    }
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // 1 reads the set-up, 2 writes it, 4 and 14 send the command coils 2101
    // and 2100, each after the identity check; 31 takes a new station by
    // serial number; others as the base (4097 when it has none).
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // 0, 4100, or 4352 for an installation type the device does not list.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // 0, 4100, or 4608 for a section missing or a value its register
    // cannot hold (nothing written then).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeCoilCommand(XCDriverConnection* line, int coil) { return sendCommandCoil(line, coil); }
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;

    // Registers 1400-1402 read once: the digits of their first five bytes
    // as one number; false without an answer.
    bool readFirmwareNumber(XCDriverConnection* line);
    // Registers 1400-1402 (3 tries) as six characters; false without an
    // answer.
    bool readVersionText(XCDriverConnection* line, XCString& text);

    int getDemandWindow() const { return demandWindowFixed; }
    void setDemandWindow(int fixed) { demandWindowFixed = fixed == 1 ? 1 : 0; }
    int getFirmwareNumber() const { return firmwareNumber; }
    bool getDemandEnabled() const { return demandEnabled.load(); }
    int getDemandKind() const { return demandKind.load(); }
    bool getHasAlarms() const { return hasAlarms; }

    // The record code of the variable's store information, or -1.
    int getStoreCode(uint32_t code) const;
    // The code of the first variable (ascending codes) stored under the
    // record code, or -1.
    int64_t findCodeByStoreCode(int recordCode);

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int retryStep(int step) const override;
    int stepAfterNoExtreme(int step) const override;
    void stepFailed(int step, int status) override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    const char* stdFileName() const override { return "DrvBATOL"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override;
    const AnalyserHistoryTable* historyTable() const override;

private:
    // Whether the new register map applies (firmware above 104).
    bool newMap() const { return firmwareNumber > 104; }
    // The demand source of register 1250 taken: 16 active power, 34
    // apparent power, 36 current; any other value disables the demand.
    // The four demand variables follow, with the source's formats. Under
    // driverMutex.
    void takeDemandSource(unsigned source);
    void decodeMeasureBlock(int part, int kind, int base, const XCModBusTransaction& answer);
    void decodeLegacyBlock(int kind, int base, const XCModBusTransaction& answer);
    // A signed power of a phase (0-2, 3 the three-phase value) to its
    // consumed or generated variable by the phase's side; a maxima or
    // minima reading is held for the pairwise resolution.
    void splitBySign(uint32_t consumedCode, uint32_t generatedCode, double magnitude, bool generated,
                     int kind);
    void sumTariffEnergies();
    bool writeForcedRatios(XCDriverConnection* line);
    // Set-up write helpers.
    void applyDemandSetup(const XmlDocument* document);
    bool backupCurrentStdFile();

    int demandWindowFixed;
    std::atomic<bool> demandEnabled;
    std::atomic<int> demandKind;
    int firmwareNumber;
    bool hasAlarms;
    // The side of each phase's active power (0-2, 3 three-phase) in the
    // block being read, for the values of the later blocks of that read.
    bool phaseGenerated[4];
};
