#pragma once

#include "drivers/indicators/XCDriverDeviceFABIX.h"

// The driver of the FABIX P power indicator ("HIKIS-324"): one voltage and
// one current input, from which the device measures powers, power factor,
// tangent, phase angle, frequency, their period averages and four energy
// counters. A cycle reads the displayed value and whole register blocks
// (instant values, maxima and minima, counters, two status words); a value
// outside its plausible range invalidates its variable. The device's
// maxima and minima restart (register 4043) after each stored record and
// after a variable reset, so that they cover one store period. Forced
// values write the alarm types and the energy-counter resets. The history
// query gives each counter's consumption per record and its readings at
// the start and end of the period.
class XCDriverDeviceFABIXP : public XCDriverDeviceFABIX {
public:
    enum : int {
        kRestartExtremesRegister = 4043,
        kResetActiveRegister = 4039,
        kResetReactiveRegister = 4040
    };

    XCDriverDeviceFABIXP();
    ~XCDriverDeviceFABIXP() override;

    int start() override;
    // 4800 to 38400 bit/s only.
    bool isBaudRateSupported(int speedCode) const override;
    // Any identity but that of another FABIX model.
    bool isModelIdentity(float value) const override;
    // The reset; once it is done the device's maxima and minima restart
    // before the next reading.
    bool resetVariable(VariableHandle handle) override;
    // The store tick of the analyser frame: after a period with a complete
    // cycle the maxima and minima restart.
    void onStoreTick(const XCDateTime& time) override;
    // Forced alarm types to their registers, forced energy resets as 1 to
    // 4039 and 4040; 1 when every write was taken.
    int writePendingValues(XCDriverConnection* line) override;
    // The family's history and the counters' readings.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

protected:
    void applyMeasureCode(uint16_t code) override;
    void decodeModelStep(int step, const XCModBusTransaction& answer) override;
    bool familyHistoryCode(uint32_t code) const override;
    // Register 4043 written 1 when the restart waits; false when the device
    // did not take it (it waits on).
    bool sendPendingCommands(XCDriverConnection* line) override;
    void afterStoredPeriod() override { resetMaxMinPending = true; }

private:
    // Writes 1 to the register for a forced command variable, whatever
    // value was forced; the forced value stays when the device did not take
    // it. True when nothing was forced or the device took it.
    bool writeForcedCommand(XCDriverConnection* line, uint32_t code, int address);
    // The counters' consumption and start and end readings of one month's
    // open file; 1 also when none of them is asked for.
    bool readEnergyHistoryRecords(HistoryRecordSet& records, XCTvfFile& file, const XCDateTime& from,
                                  const XCDateTime& to);
};
