#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// What the NIFIR panel meters share, on an RS-485 line (Modbus RTU): a model
// code in input register 260, measurements as floats from input register
// 6, two relays whose set-up lies in registers 2080-2091 (the pulse and
// item words are shown by the views), relay outputs on coils 0-1 and
// digital inputs on discrete inputs 0-1. The poll reads the measurements,
// the relay words with the outputs, and the inputs; a forced output is
// written only while its relay works in mode 0 (the output is then free
// for the user); the station and speed live in registers 2050-2052 and are
// taken by the meter on a write of register 4034. The set-up document
// ("deviceCfg") holds the display, the transformation relation, the analog
// output and the relays; each model names and checks its own items.
class XCDriverDeviceNIFIRMeter : public XCDriverDeviceAnalyser {
public:
    static constexpr int REQUEST_WRITE_REFUSED = 4352;
    static constexpr int REQUEST_OUT_OF_RANGE = 4608;
    static constexpr int relayCount = 2;

    explicit XCDriverDeviceNIFIRMeter(XCDriverVars* variables);
    ~XCDriverDeviceNIFIRMeter() override;

    int start() override;
    // The record when due; the meter keeps no extremes to restart.
    void onStoreTick(const XCDateTime& time) override;
    // The forced outputs: written (coil index - 1) when the relay's mode
    // variable holds a valid 0, otherwise dropped. 1 when every write was
    // taken (the pending-writes flag is then cleared), else 0.
    int writePendingValues(XCDriverConnection* line) override;
    // The identity check (4104 gives status 66); then, unless only the
    // presence is asked, the relay modes read into DO1MODE and DO2MODE and
    // the outputs made forceable in mode 0 only.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 line not open, 4100 no answer at register 260, 4104 a code of no
    // model of the class; 0 otherwise.
    int verifyIdentity(XCDriverConnection* line) override;
    // Station (1 or more; else the driver's) and speed (codes 11-14, 0 keeps
    // the meter's) in registers 2050-2052, then 4034 = 1. 1 once the meter
    // took both writes (or nothing had to change), 0 otherwise.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode >= 11 && speedCode <= 14; }
    bool canSetBaudRate() const override { return true; }
    // The base requests first; then, after the identity check, 1 reads and
    // 2 writes the set-up; 53 and every other type 4097.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The unit set-up by family (and order) of the model's unit groups.
    void applyUnits(const XmlNode* units) override;
    // The month's STD file: the requested variables as stored, and the
    // model's counters as their increase over each period.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // Request 1: "deviceCfg" with the model code and the set-up blocks; 0,
    // 4100 at the first block without an answer, 4104 for a code of no
    // model.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 2: the blocks marked changed, up to maxErrors attempts, then
    // the relays marked changed. 0, 4100 when a block or a relay could not
    // be written, 4352 a write the meter refused, 4608 a value out of range.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // The unit groups found under the unit set-up, by key family | order <<
    // 9: factor (default -500) and decimals (default 500).
    virtual void collectUnitSettings(std::map<int, int>& factors, std::map<int, int>& decimals,
                                     const XmlNode* units);
    void collectUnitSettingsFromTable(std::map<int, int>& factors, std::map<int, int>& decimals,
                                      const std::vector<AnalyserUnitFamilies>& table, const XmlNode* units);

    // The views' relay operations: the count (2), and the item and pulse
    // words of relay 1 or 2 as the last poll read them. Another index throws
    // Domain::CoreExceptionNS::CoreException (code 0).
    int getRelayCount() const { return relayCount; }
    int getRelayItem(int index);
    int getRelayPulse(int index);

    // Whether the model table holds the code.
    virtual bool isModelCode(int code) const = 0;

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    // A failed read of the outputs reads the relay words again.
    int retryStep(int step) const override { return step == 2 ? 1 : step; }
    int stepCount(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override { return true; }
    bool resetPending() const override { return false; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;

    // ---- the model's part ----

    // Input registers read from 6 on.
    virtual int measurementCount() const = 0;
    // The measurements of a good answer, under driverMutex.
    virtual void decodeMeasurements(const XCModBusTransaction& answer) = 0;
    // The relay words of a good answer (registers 2080-2091), under
    // driverMutex; kept for the views here.
    virtual void decodeRelayWords(const XCModBusTransaction& answer);
    // A code the identity check accepted (the model's flags).
    virtual void modelIdentified(int code) {}
    virtual const std::vector<AnalyserUnitFamilies>& unitGroups() const = 0;
    // Whether a requested variable is read back as a counter.
    virtual bool isHistoryCounter(uint32_t code) const { return false; }
    // The set-up blocks below `setup` (display, transformation relation,
    // analog output) read; false at the first that does not answer. `done`
    // counts the blocks read, for the progress.
    virtual bool readSetupBlocks(XCDriverConnection* line, XmlNode* setup, XCHttpTaskProgress* progress,
                                 int& done) = 0;
    // One attempt at the blocks marked changed: 0 written, -1 start over,
    // or the result the write ends with.
    virtual int writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                                 XCHttpTaskProgress* progress) = 0;
    // A relay's values checked before it is written (logged when out of
    // range); true here.
    virtual bool acceptsRelayValues(int index, const long values[6]) { return true; }
    // Whether a relay write the meter did not take ends the relays section
    // (and the write with 4352).
    virtual bool relayFailureEndsWrite(int status) const { return false; }

    // ---- set-up helpers ----

    // Register `first` on with the values (low 16 bits each), one function
    // 16 transaction; its status, a BUSY exception answer as BUSY.
    int writeSetupWords(XCDriverConnection* line, int first, const std::vector<long>& values);
    // The item below the element as a decimal integer; 0 when missing.
    static long setupItem(const XmlNode* element, const wchar_t* name);
    // The block below `setup` when the client marked it changed, else null.
    static const XmlNode* changedBlock(const XmlNode* setup, const wchar_t* name);
    // The pause after a block the meter took.
    static void pauseAfterWrite();
    static void setProgress(XCHttpTaskProgress* progress, double percent);
    // The driver's name for the messages.
    XCWString logName() const { return getName(); }

    // Percent of the write progress given to each of the three blocks.
    static constexpr double kBlockShare = 20.0;

    // The variable of the family with the index (1, 2 ...); null without
    // one.
    XCVSVariable* variableOf(int family, int index);

private:
    bool readModelCode(XCDriverConnection* line, int& code);

    // The item and pulse words of the relays (index - 1), under driverMutex.
    int32_t relayItem[relayCount];
    int32_t relayPulse[relayCount];
};
