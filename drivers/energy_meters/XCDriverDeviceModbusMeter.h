#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// Where a meter keeps its communication set-up.
struct MeterSpeedRegisters {
    int speedRegister;
    int stationRegister;
    // The read function of the speed register and of the station read
    // back at the new station.
    int readFunction;
    // The speed is the register's low byte; it is written as 256 + speed.
    bool speedInLowByte;
    // The line speed codes the meter takes, in a row from firstSpeedCode,
    // and the device value of the first; the others follow one by one.
    int firstSpeedCode;
    int firstSpeedValue;
    int speedCount;
    // A target outside the meter's values is written as its last value.
    bool clampTarget;
};

// Which variables the unit set-up entries reach: the instantaneous values
// from `firstPhase` on (the consumed quadrant, and for the powers both
// quadrants when powersBothQuadrants), and the energies of the total of
// both quadrants, with the partial energies when partialEnergies.
struct MeterUnitScope {
    int32_t firstPhase;
    bool powersBothQuadrants;
    bool partialEnergies;
};

// The frame the DIN-rail Modbus energy meters share, on the analyser kit:
// the poll cycle of the model's read steps, the store header ("Drv" + the
// type, items 310, 392, 320 and 321), the units of voltage, current, powers
// and energies, the history reader with every energy, partial energy, cost
// and CO2 counter as a counter row, identification by the model's identity
// check, the speed and station change and the set-up request frame. A
// model gives its steps and their decoding, its identity check, its speed
// registers and its set-up documents.
class XCDriverDeviceModbusMeter : public XCDriverDeviceAnalyser {
public:
    // The unit set-up reaches the totals only, unless the meter says more.
    explicit XCDriverDeviceModbusMeter(XCDriverVars* variables,
                                       const MeterUnitScope& units = {4, false, false});
    ~XCDriverDeviceModbusMeter() override;

    // The device start, then the selection kinds events, forced values,
    // SCADA, reports and standard records (bits 2 to 6). 1.
    int start() override;
    // verifyIdentity: another device sets status 66; a good answer runs the
    // model's readIdentification (false: not identified) and onIdentified
    // and narrows the selection kinds to 2, 4, 5, 6.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool canSetBaudRate() const override { return true; }
    bool isBaudRateSupported(int speedCode) const override { return deviceSpeed(speedCode) >= 0; }
    // The device's value of a line speed code; -1 for a code it does not
    // take.
    int deviceSpeed(int speedCode) const;
    // The speed register read (3 tries); with nothing to change 1 at once;
    // otherwise the model's unlock, the new speed written (when it
    // changes) and the new station written at the old station and read
    // back at the new one (3 tries). A speed code the meter does not know
    // gives 0 without traffic.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // The base requests (29, 30) first; types 1 and 2 once the device at
    // the station is verified (and identified, when it still has to be):
    // readSetup and writeSetup. 4097 for any other type.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

protected:
    // After a good verification, before onIdentified and without
    // driverMutex: what identification reads of the device besides its
    // identity. False when a read failed: identification fails.
    virtual bool readIdentification(XCDriverConnection* line) { return true; }
    // After a good identification, under driverMutex.
    virtual void onIdentified() {}
    // Disables the generated-direction energies of the total (active,
    // inductive, capacitive; running value, beginning and end).
    void disableGeneratedEnergies();
    // The value of a three-phase-total variable of the family (instantaneous
    // or energy, consumed or generated); nothing when the table lacks it.
    void setMeterValue(int32_t family, bool instant, bool generated, double value);
    // A signed reactive quantity: 0 or more is inductive (capacitive 0), a
    // negative value capacitive, negated (inductive 0).
    void setReactivePair(bool instant, double value);

    virtual const MeterSpeedRegisters& speedRegisters() const = 0;
    // The set-up document of a meter that tells its serial number and
    // model: "deviceCfg" with "information"/"serial" (the registers from
    // first, 3 tries, as four-digit hexadecimal groups, the first
    // skipDigits digits left out, then suffix) and "information"/"model".
    // 0; 4100 when the registers do not answer, the document keeping only
    // its root.
    int readSerialSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document,
                        int first, int count, int function, int skipDigits, const wchar_t* suffix,
                        const XCWString& model);
    // Opens the set-up registers to writes; true here.
    virtual bool unlockSetup(XCDriverConnection* line) { return true; }

    // ---- the analyser kit's hooks ----
    // Meters have no resets to send before their reads.
    bool sendPendingCommands(XCDriverConnection* line) override { return true; }
    void afterStoredPeriod() override {}
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override { return &meterHistory; }
    // Meters verify their identity themselves.
    const AnalyserIdentity& identity() const override;

private:
    std::vector<AnalyserUnitEntry> meterUnits;
    AnalyserHistoryTable meterHistory;
};
