#pragma once

#include <atomic>

#include "drivers/panel_meters/XCDriverDevicePulseMeter.h"

// The JATE energy meter (serial numbers 1,010,000,000 to 1,019,999,999) on
// an RS-485 line (Modbus RTU): the pulse meter's counters, also per tariff
// when its two inputs select the tariff, or two digital inputs that each
// count pulses or report a state. A cycle reads the totals, the tariff
// blocks, the partial counters, the pulse counts and the outputs that the
// meter's set-up uses, and ends with the inputs.
class XCDriverDeviceJATE : public XCDriverDevicePulseMeter {
public:
    XCDriverDeviceJATE();
    ~XCDriverDeviceJATE() override;

    const wchar_t* getType() const override { return L"JATE"; }

    int getInput1Decimals() const { return input1Decimals.load(); }
    int getInput2Decimals() const { return input2Decimals.load(); }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The working mode (register 1117): tariffs enable the tariff counters
    // and the active tariff; digital inputs enable per input its state or
    // its pulse count, whose decimals are read.
    bool identifyModel(XCDriverConnection* line) override;
    const std::vector<PulseMeterSetupItem>& setupItems() const override;
    const wchar_t* setupSection() const override { return L"inputs"; }
    // The meter has no transformer ratios: 1, 1, 1 and 5 go into
    // 1100-1105.
    void fixedSetupWrites(std::vector<PulseMeterWrite>& writes) const override;
    // 14 the counter reset, 23 the pulse counters' reset (coil 2103).
    bool isRequestCommand(int type) const override { return type == 14 || type == 23; }
    const char* stdFileName() const override { return "DrvJATE"; }
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override;

private:
    std::atomic<int> input1Decimals;
    std::atomic<int> input2Decimals;
};
