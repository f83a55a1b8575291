#pragma once

#include <atomic>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// The LG single-phase energy meter (serial numbers 326,000,000 to
// 326,999,999, model field 1) on an RS-485 line (Modbus RTU): voltage,
// current, active power, frequency and the energy counter, the meter's own
// maxima, and with an alarm output also its state, forceable. The maxima
// are restarted (coil 2102) before the reading that follows every store
// tick and every variable reset, so that each reading covers the time since
// the one before and the variables' maxima make the period's. Its set-up
// document shows the model, input and firmware and, with an alarm output,
// the alarm's set point pair and delay.
class XCDriverDeviceLG : public XCDriverDeviceAnalyser {
public:
    XCDriverDeviceLG();
    ~XCDriverDeviceLG() override;

    const wchar_t* getType() const override { return L"LG"; }
    // A reset also restarts the meter's maxima before the next reading.
    bool resetVariable(VariableHandle handle) override;
    // The base start, no restart waiting, selection flags 0 and 2 to 6. 1.
    int start() override;
    // Serial number, firmware and the description coils: the model field
    // must be 1; an alarm output enables DO1 and the forced-values flag.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 1200 to 9600 baud (codes 9, 11, 12, 13).
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Registers 1000-1002 (station, speed index in the high byte, 0x0100),
    // then coil 2000.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // "deviceCfg" with "information" (model, inputType, hasAlarm, version)
    // and, with an alarm output, "alarms" with the alarm of registers
    // 1150-1155. 0, or 4100 when a read failed.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // With "information/hasAlarm" "T": the alarm of "alarms/alarm" into
    // 1150-1155 (up to maxErrors attempts), then coil 2000. 4100 when the
    // attempts failed or the document says "T" without an alarm; 0.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    int getAlarmOutputs() const { return alarmOutputs.load(); }
    bool isResetMaximumsPending() const { return resetMaxMinPending.load(); }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    // The counter reset (14, coil 2100) only.
    bool isRequestCommand(int type) const override { return type == 14; }
    const char* stdFileName() const override { return "DrvLG"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override;

private:
    std::atomic<int> alarmOutputs;
};
