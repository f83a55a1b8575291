#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The REDOX compact three-phase panel analyser (type "REDOX") on an RS-485
// line (Modbus RTU). Its serial numbers run from 1160000000 for ten million
// and coil byte 10088 holds 1; coil 10030 marks the FLEX variant, which
// keeps no reactive-power demand. A cycle of up to 33 block reads fills the
// measurements (the maxima and minima blocks resolved pairwise, signed
// powers split into consumed and generated), the demand (held for the
// record with a fixed window, the device's maxima followed with a sliding
// one), the energies of the tariffs in use and of the totals, the
// harmonics, alarms, quadrant, inputs and ratios. After each record the
// device's maxima and minima are reset (coil 2104), with a sliding window
// also its demand maxima (coil 2111). Its tables drive the analyser frame.
class XCDriverDeviceREDOX : public XCDriverDeviceAnalyser {
public:
    // A set-up document value its register cannot hold.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceREDOX();
    ~XCDriverDeviceREDOX() override;

    const wchar_t* getType() const override { return L"REDOX"; }
    int start() override;
    // A maximum-demand variable (codes 195-210) asks for the device's demand
    // reset, any other for its maxima and minima reset, before the next
    // read.
    bool resetVariable(VariableHandle handle) override;
    int writePendingValues(XCDriverConnection* line) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // Requests 4, 14 and 57 send the command coils 2105, 2100 and 2109.
    bool isRequestCommand(int type) const override { return type == 4 || type == 14 || type == 57; }
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // One coil switched on (function 5) once: 0, or 4100 without a good
    // answer.
    int writeCoilCommand(XCDriverConnection* line, int coil) { return sendCommandCoil(line, coil); }
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;

    // The tariffs polled besides the totals: 0, 2 or 3.
    int getTariffCount() const { return tariffCount; }
    bool getFourQuadrants() const { return fourQuadrants; }
    bool getDemandWindowFixed() const { return demandWindowFixed != 0; }
    bool getHasReactiveDemand() const { return hasReactiveDemand; }
    bool getHasAlarms() const { return hasAlarms; }
    bool getThdOnRms() const { return thdOnRms; }
    int getAlarmContactNC(int output) const { return output >= 0 && output < 4 ? alarmContactNC[output] : 0; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    int completedCycleStatus() override;
    const char* stdFileName() const override { return "DrvREDOX"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 65; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    // The member defaults before identification.
    void setDefaults();
    // Registers of function 4 read once (tries 1) or with retries.
    bool readInputs(XCDriverConnection* line, int first, int count, std::vector<uint16_t>& out, int tries);
    void decodeElectrical(int kind, int base, const XCModBusTransaction& answer);
    void decodeEnergies(int group, int base, const XCModBusTransaction& answer);
    // The set-up document's groups written, one attempt; false when a
    // write was not taken.
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root,
                           const XmlNode* setup);

    bool thdOnRms;
    int demandWindowFixed;
    bool hasAlarms;
    int tariffCount;
    bool fourQuadrants;
    bool negativePowerSeen;
    int alarmContactNC[4];
    bool hasReactiveDemand;
};
