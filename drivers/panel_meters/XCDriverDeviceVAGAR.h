#pragma once

#include <vector>

#include "drivers/energy_meters/XCDriverDeviceModbusMeter.h"

struct DriverConfigRecord;

// The VAGAR meter, whose register map is its JSON driver description
// ("driverJson/VAGAR.json"): one poll step per Modbus block of the
// description, the blocks that hold no refreshed variable passed over;
// forced values written by the description's write functions.
class XCDriverDeviceVAGAR : public XCDriverDeviceModbusMeter {
public:
    // The table and the device's configuration record from the
    // description.
    explicit XCDriverDeviceVAGAR(const DriverConfigRecord& description);
    ~XCDriverDeviceVAGAR() override;

    // The factory's creation: the description of "VAGAR" loaded first. A
    // description that is missing or does not load is logged and no driver
    // is made (null).
    static XCDriver* create(int variant);

    const wchar_t* getType() const override { return L"VAGAR"; }
    // Register 10000 (function 4) holds 857.
    int verifyIdentity(XCDriverConnection* line) override;
    // The firmware of registers 109 and 110 (function 4) as "%d.%d";
    // "unknown" without an answer.
    XCWString getModelName(XCDriverConnection* line) override;
    // Every forced variable written by its description; the pending mark
    // clears once a pass wrote them all, so a write that went through is
    // not repeated on every step. 1 when all went through.
    int writePendingValues(XCDriverConnection* line) override;
    // The set-up write is not supported: 4097 without traffic; other
    // request types the meter does not know are logged.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // "information": "serial" (registers 105-108 as hexadecimal, the first
    // two digits dropped) and "model" "VAGAR".
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // A description without blocks has nothing to read: each cycle fails.
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    const char* stdFileName() const override { return "DrvVAGAR"; }
    const MeterSpeedRegisters& speedRegisters() const override;
    // Coil 170 on (up to 3 tries).
    bool unlockSetup(XCDriverConnection* line) override;

private:
    std::vector<AnalyserReadStep> blockSteps;
};
