#pragma once

#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// The GASOL capacitor-bank regulator over Modbus RTU: six one-register
// reads of input registers per cycle (power factor, current, distortion,
// quadrant, alarm word, output bits). Identification takes the current
// transformer's primary (register 101), which sets the scale of the
// current, and the number of capacitor steps (register 110), which sets the
// outputs in use. Its set-up is read only; its records hold the current,
// the distortion and the power factor.
class XCDriverDeviceGASOL : public XCDriverDeviceAnalyser {
public:
    XCDriverDeviceGASOL();
    ~XCDriverDeviceGASOL() override;

    const wchar_t* getType() const override { return L"GASOL"; }
    int start() override;
    // Register 101 (once): any answer is the device. Unless presence only,
    // the current scale from it and the step outputs from register 110.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // Register 101 (3 tries): 0 answered, 4100 not, 4112 line unusable.
    int verifyIdentity(XCDriverConnection* line) override;
    // 1200 to 9600 baud; the speed is not set over the bus.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }
    // The set-up is read only: a write answers 4097 without traffic.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool isRequestCommand(int type) const override { return false; }
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return readDeviceCfg(line, progress, document);
    }
    int writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) override {
        return REQUEST_UNSUPPORTED;
    }
    // The eleven set-up registers (5, 101 to 110) into a "deviceCfg"
    // document, one read each (3 tries); 0, or 4100 at the first that
    // failed (the document keeps what was read before it).
    int readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    // The factor of register 2: 0.01 for a primary up to 9, 0.1 up to 99,
    // 1 from 100.
    static double currentScaleOf(unsigned primary);
    // The capacitor steps whose outputs are in use for register 110: the
    // outputs DO1 to DO14, so a larger count is taken as 14.
    static int stepOutputsOf(unsigned steps) { return steps > 14 ? 14 : static_cast<int>(steps); }
    // The text of the current factor of register 102 (10 to its power, six
    // decimals); "invalid" for a power beyond 9, which no transformer has.
    static XCWString currentFactorText(unsigned power, double& factor);
    double getCurrentScale() const { return currentScale.load(); }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The device keeps no maxima or minima of its own: nothing to send,
    // nothing to restart after a stored period.
    bool sendPendingCommands(XCDriverConnection*) override { return true; }
    void afterStoredPeriod() override {}
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return "DrvGASOL"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    // Stored values read back as they are.
    const AnalyserHistoryTable* historyTable() const override;

private:
    std::atomic<double> currentScale;
};
