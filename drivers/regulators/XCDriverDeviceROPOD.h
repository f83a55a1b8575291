#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The ROPOD power-factor regulator over Modbus RTU: a capacitor bank of 6,
// 12 or 14 steps and a network analyser (three phases or one). Its
// identification reads the firmware, the connection type (register 4352)
// and the step count (register 4144) and disables the variables the
// connection does not measure; the poll cycle is 41 input-register reads,
// fewer for the single-phase connections; every store tick restarts the
// device's maxima and minima (coil 544) before the next read. Requests read
// and write its set-up document, reset its counters and set its station
// and speed; its records are kept in monthly STD files and read back with
// period energies and harmonic tables.
class XCDriverDeviceROPOD : public XCDriverDeviceAnalyser {
public:
    static const int kReadSteps = 41;
    // A set-up document that is incomplete or holds a value its register
    // cannot hold; nothing is written.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceROPOD();
    ~XCDriverDeviceROPOD() override;

    const wchar_t* getType() const override { return L"ROPOD"; }
    int start() override;
    // The landed store tick, then the maxima and minima reset asked for, on
    // every call.
    void onStoreTick(const XCDateTime& time) override;
    // The base reset, then the maxima and minima reset asked for.
    bool resetVariable(VariableHandle handle) override;
    // Registers 4128 (firmware), 4352 (connection type) and 4144 (step
    // count) read, 3 tries each; the variables of phases the connection does
    // not measure disabled. With presenceOnly, the firmware read alone.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // Before a set-up request or command: the firmware and model registers
    // (4128, 4144) answer at the station (3 tries each). 0, 4100 without an
    // answer, 4112 when the line is not usable.
    int verifyIdentity(XCDriverConnection* line) override;

    // ---- requests: 1 set-up read, 2 set-up written, 14 and 23 counter resets ----

    bool isRequestCommand(int type) const override { return type == 14 || type == 23; }
    // 14 (RESET_COUNTER) coil 560, 23 (RESET_PULSES) coil 592; 0 or 4100.
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    // The set-up as a "deviceCfg" document ("alarms", then "information");
    // 0, or 4100 when a block could not be read (the document keeps what
    // was read). It says whether a set-up password is set, never the
    // password.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The display set-up, the four cos phi targets and the 18 alarms'
    // enables and exits of a document as readSetup writes it. 4608, with
    // nothing written, when one of them is missing or does not fit its
    // register; 4100 when a write failed (those before it stay); 0.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // 9600 (code 13) and 19200 baud (code 14).
    bool canSetBaudRate() const override { return true; }
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    // Register 4210 (speed: 0 9600, 1 19200; written when it changes) and
    // 4209 (station); speed code 0 keeps the speed. 1 when set or nothing
    // had to change, 0 otherwise.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // Records read back from the data files of this driver; the period of
    // the rows as read becomes the store period when that is shorter.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    int getStepCount() const { return capacitorSteps.load(); }
    int getConnectionType() const { return connectionType.load(); }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int stepCount(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The maxima and minima reset: coil 544 ON (function 5), one try; a
    // complete cycle before it keeps its data for the period's record.
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserIdentity& identity() const override;
    // The file keeps the name its records have always been written under.
    const char* stdFileName() const override { return "DrvVEBOX"; }
    // The scale items 320, 321, 392, 393, 418 and 495 after the store
    // period.
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // The energy and step connection counters as the period's increase
    // (rolling over at 4294967295), the energies' readings at the beginning
    // and end of the period, the harmonic tables of the stored orders 2 to
    // 20.
    const AnalyserHistoryTable* historyTable() const override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    uint32_t blockSize() const override;

private:
    // One 26-register phase block at `first` into the codes based on
    // `base`: voltage and current, and, unless `powers` is false, the
    // powers and ratios by the sign of the active power.
    void decodePhaseBlock(const XCModBusTransaction& answer, int first, uint32_t base, bool powers);
    void decodePowerBlock(const XCModBusTransaction& answer, int first, uint32_t base);
    // The values after the blocks of steps 1, 24 and 31.
    void decodeTail(const XCModBusTransaction& answer, int first, uint32_t kind);
    // Orders 2 to 20 of a harmonic step into the codes from `code` + 3.
    void decodeHarmonics(const XCModBusTransaction& answer, int first, uint32_t code);
    void setCode(uint32_t code, double value);
    // Identification step 5 and 6: the variables of phases 2 and 3 that the
    // connection type does not measure.
    void disableUnmeasured(int type);

    // Set-up document helpers.
    bool readSetupInformation(XCDriverConnection* line, XmlNode* info);
    bool readSetupAlarms(XCDriverConnection* line, XmlNode* alarms);

    // 6, 12 or 14 capacitor steps (14 until identified) and the
    // connection type of register 4352 (0 three phases, 1 the phase-1
    // current only, 2 single phase).
    std::atomic<int> capacitorSteps;
    std::atomic<int> connectionType;
};
