#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The TAHIKCPP contracted-power controller on an RS-485 line: Modbus RTU
// for its identity, power and energy, and frames of its own form for its
// maximum and average demand, its relay states, the relay writes and its
// reset commands. It integrates the active power over an integration
// period and switches four relays against a contracted power. Its model
// code (registers 10000-10001) is 8. The poll has three steps; the
// controller's maximum and average demand are restarted after every store
// tick; its set-up is read (request 1) and written (request 2) register by
// register. Its tables drive the analyser frame.
class XCDriverDeviceTAHIKCPP : public XCDriverDeviceAnalyser {
public:
    // A set-up document value the controller cannot take.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;
    static constexpr uint32_t kModelCode = 8;

    XCDriverDeviceTAHIKCPP();
    ~XCDriverDeviceTAHIKCPP() override;

    const wchar_t* getType() const override { return L"TAHIKCPP"; }
    int start() override;
    // The forced relays and reset commands, each as its frame: a relay takes
    // 0 or 1, a command 0; any other value is dropped alone.
    int writePendingValues(XCDriverConnection* line) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }
    // 1 reads the set-up, 2 writes it, after the identity check; others as
    // the device base.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The blocks 10000-10001, 1-5, 13-18, 25-46 and 69-76 into "deviceCfg";
    // 4100 at the first block that does not answer.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Each item one function-7 write, then the store command; up to
    // maxErrors attempts (4100 when all fail). 4608, with nothing written,
    // for a relay numbered outside 1 to 4 or an integration type the
    // controller does not know.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    bool isResetPeakAveragePending() const { return resetPeakAveragePending.load(); }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    // A record was stored: the controller's maximum and average demand
    // restart before the next reading, so that they cover the store period.
    void afterStoredPeriod() override;
    bool resetPending() const override { return resetPeakAveragePending.load(); }
    const char* stdFileName() const override { return "DrvTAHIKCPP"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override;

private:
    // One set-up register written with function 7.
    bool writeSetupItem(XCDriverConnection* line, int address, uint16_t value);

    std::atomic<bool> resetPeakAveragePending;
};
