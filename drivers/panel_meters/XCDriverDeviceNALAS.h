#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/energy_meters/XCDriverDeviceModbusMeter.h"

// The NALAS single-phase DIN-rail meter, read over Modbus RTU (function 3)
// in two steps: the instantaneous values (registers 0-6), then the energies
// at the registers of the hardware model found by identification: "V1_2Q"
// (registers 7-26), "V2_2Q" and "V2_4Q" (45-104), the last one with
// counters of generated energy. Forced energies are written back as
// counter presets.
class XCDriverDeviceNALAS : public XCDriverDeviceModbusMeter {
public:
    enum Model { ModelV1_2Q = 0, ModelV2_2Q = 1, ModelV2_4Q = 2 };

    XCDriverDeviceNALAS();
    ~XCDriverDeviceNALAS() override;

    const wchar_t* getType() const override { return L"NALAS"; }
    // Register 44: 184 "V2_4Q", 853 "V2_2Q", anything else another device.
    // When it does not answer, the older model: registers 40 and 41 hold 0
    // and register 42 (its speed) 1 to 4.
    int verifyIdentity(XCDriverConnection* line) override;
    // "unknown (model " + the hardware model + ")", without traffic.
    XCWString getModelName(XCDriverConnection* line) override;
    // Each forced energy counter of the model (active, inductive,
    // capacitive; generated ones too on "V2_4Q") written as its value x 100
    // in a signed 32-bit number followed by six zero registers. A written
    // value stops being forced; a failed one waits for the next pass, and
    // the pending mark clears only when every write went through. 1 when
    // all did.
    int writePendingValues(XCDriverConnection* line) override;
    // "information": "serial" (registers 39-41 as hexadecimal, then
    // "xxxx") and "model" ("NALAS (" + hardware model + ")").
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The meter has no set-up to write: 0 without traffic.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    int getModel() const { return model.load(); }
    static const wchar_t* modelText(int model);

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const char* stdFileName() const override { return "DrvNALAS"; }
    void onIdentified() override;
    const MeterSpeedRegisters& speedRegisters() const override;
    // Registers 105-106 read and sent back in the frame of function 0x28
    // that opens the set-up registers; a meter that does not answer the
    // read needs no unlock.
    bool unlockSetup(XCDriverConnection* line) override;

private:
    // Set by identification in the poll thread, read by requests.
    std::atomic<int> model;
};
