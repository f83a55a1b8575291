#pragma once

#include "drivers/energy_meters/XCDriverDeviceModbusMeter.h"

// The KODAX single-phase certified meter, read over Modbus RTU (function
// 3): the instantaneous values one quantity per read (registers 304 to
// 344), then the consumed active and the signed reactive energy (40960,
// 40990). A failed read of either group starts the group again from its
// first read; the values read before it stay.
class XCDriverDeviceKODAX : public XCDriverDeviceModbusMeter {
public:
    XCDriverDeviceKODAX();
    ~XCDriverDeviceKODAX() override;

    const wchar_t* getType() const override { return L"KODAX"; }
    // Register 273: high byte 1 to 3 and low byte 1 to 4.
    int verifyIdentity(XCDriverConnection* line) override;
    // The meter takes no forced values: the pending mark is cleared. 1.
    int writePendingValues(XCDriverConnection* line) override;
    // "information"/"model" "KODAX" and an empty "setup", without traffic.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Nothing to write: 0 without traffic.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    int retryStep(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const char* stdFileName() const override { return "DrvKODAX"; }
    void onIdentified() override { disableGeneratedEnergies(); }
    const MeterSpeedRegisters& speedRegisters() const override;
};
