#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The GUTIL compact three-phase analyser (type "LIZO") on an RS-485 line
// (Modbus RTU), or with its communication module on Modbus/TCP (inside the
// "LIZOTCP" container, which also keeps its Wi-Fi reset). Its model code
// 837 is in registers 1400-1401, register 1606 holds 1. A cycle of 29 steps
// reads the measurement blocks (the maxima and minima blocks resolved into
// the maximum and minimum variables of each sign), the demand, the energies
// of two tariffs and of the totals, per phase, the harmonics, alarm
// outputs, inputs, quadrant and ratios. Variables have packed codes
// (XCDriverVarsDeviceGUTIL). After each record the device's maxima and
// minima (coil 2120) and its demand maxima (coil 2131) are reset; the
// record stores, for each demand variable, the larger of the present demand
// and the device's maximum seen in the period.
class XCDriverDeviceGUTIL : public XCDriverDeviceAnalyser {
public:
    static constexpr int kResetCoilMaxMin = 2120;
    static constexpr int kResetCoilDemand = 2131;
    static constexpr double kCounterLimit = 999999999.0;
    static constexpr uint32_t kModelCode = 837;
    // A set-up document value its register cannot hold.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    // moduleFlag not 0: the device carries its communication module.
    explicit XCDriverDeviceGUTIL(int moduleFlag = 0);
    ~XCDriverDeviceGUTIL() override;

    const wchar_t* getType() const override { return L"LIZO"; }
    int start() override;
    int writePendingValues(XCDriverConnection* line) override;
    void applyUnits(const XmlNode* units) override;
    uint32_t mapVariableCode(uint32_t code) const override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override {
        return speedCode == 13 || speedCode == 14 || speedCode == 15;
    }
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 1 reads the set-up, 2 writes it, 4, 14 and 57 send the command coils
    // 2130, 2164 and 2103 + 2106, each after the identity check; 31 answers
    // 4100; others as the base (4097 when it has none).
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // One coil switched on (function 5) once: 0, or 4100 without a good
    // answer.
    int writeCoilCommand(XCDriverConnection* line, int coil) { return sendCommandCoil(line, coil); }
    // The first coil, and the second only when the first was taken: 0 when
    // both were, else 4100.
    int writeCoilPair(XCDriverConnection* line, int first, int second);
    // Request 31: this model takes no station by serial number; 4100.
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;
    // When storing is on and a cycle waits to be stored, the month's STD
    // file is moved aside (XCStdFile::backupFile, its result); else 0.
    int backupCurrentStdFile();

    bool hasWifiModule() const { return wifiModule; }
    int setDefaultTariffCount() {
        tariffCount = 2;
        return 1;
    }
    int getTariffCount() const { return tariffCount; }
    int getAlarmCount() const { return alarmCount; }
    bool getHasAlarms() const { return hasAlarms; }
    bool getFourQuadrants() const { return fourQuadrants; }
    int getAlarmContactNC(int output) const { return output >= 0 && output < 4 ? alarmContactNC[output] : 0; }

    // The forced outputs, ratios and reset commands written: 0 when every
    // write was taken or not needed, -1 otherwise.
    virtual int writeForcedValues(XCDriverConnection* line);

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    int completedCycleStatus() override;
    const char* stdFileName() const override { return "DrvGUTIL"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void afterStoredPeriod() override;
    uint32_t blockSize() const override { return 1u << 29; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void setDefaults();
    bool readInputs(XCDriverConnection* line, int first, int count, std::vector<uint16_t>& out, int tries);
    void decodeMeasures(int kind, int base, const XCModBusTransaction& answer);
    void decodeEnergies(int tariff, int base, const XCModBusTransaction& answer);
    // One attempt at the changed sections; false when a write was not
    // taken.
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root,
                           const XmlNode* setup);

    bool wifiModule;
    bool hasAlarms;
    int tariffCount;
    bool fourQuadrants;
    bool negativePowerSeen;
    int alarmContactNC[4];
    int alarmCount;
};
