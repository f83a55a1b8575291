#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/energy_meters/XCDriverDeviceModbusMeter.h"

// The SUKUS family of DIN-rail energy meters, read over Modbus (function 4),
// one driver for five variants fixed at construction: 0 RITAL
// (single-phase), 1 BINAN and 2 JIHUK (three-phase), 3 FUZA and 4 LUPUD
// (three-phase with two tariffs and two inputs). Variants 0 to 2 may be
// reached through their own Ethernet module (the TCP flag), which needs
// none of the pauses a serial line gets.
//
// The cycle has eight steps: 0 the energies, 1 the partial energies, 2 the
// cost and CO2 counters, 3 the voltages, 4 the currents, 5 the powers, 6 the
// cost and CO2 rates (only after a start, an identification or a rate
// written), 7 the inputs (variants 3 and 4). A step of several reads starts
// again from its first read when one of them fails; what it stored before
// stays.
class XCDriverDeviceSUKUS : public XCDriverDeviceModbusMeter {
public:
    // What a set-up read gathers.
    struct SSetupInfo {
        uint32_t serialNumber = 0;
        XCWString firmware;
        // Empty for variants 3 and 4.
        XCWString firmwareComm;
        XCWString outputType;
        XCWString outputWeight;
        // In thousandths, as registers 176-179 hold them.
        uint32_t cost = 0;
        uint32_t kgCO2 = 0;
        // "conn", "pre", "volt", "curr", "freq", "comm", "exp", "box", "quad",
        // "car".
        std::vector<XCWString> modelCode;
        // "VP", "VS", "CP", "CS" (variants 2 and 4).
        std::vector<XCWString> transformerRatios;
        uint32_t display = 0;
        uint32_t inputType = 0;
    };

    XCDriverDeviceSUKUS(int32_t variant, bool tcp);
    ~XCDriverDeviceSUKUS() override;

    // "RITAL", "BINAN", "JIHUK", "FUZA" or "LUPUD" by the variant.
    const wchar_t* getType() const override { return variantName(variant); }
    static const wchar_t* variantName(int32_t variant);
    int32_t getVariant() const { return variant; }
    bool isTcp() const { return tcp; }
    // Whether the next cycle reads the cost and CO2 rates.
    bool isRateRefreshDue() const { return rateRefresh.load(); }

    // The frame's start; the rates are read in the first cycle. 1.
    int start() override;
    // On a serial line a pause of 250 ms before an identification, a
    // pending-write pass or a cycle's first step; then the poll skeleton.
    int pollStep(XCDriverConnection* line) override;
    // RESET: above 0 coil 2048 switched on, otherwise only cleared. The
    // cost and CO2 rates: the value in thousandths into 176-177 and 178-179;
    // a rate written makes the next cycle read the rates again. A write the
    // meter did not take stays forced. 1 when every write was taken.
    int writePendingValues(XCDriverConnection* line) override;
    // The serial number of 10000-10001 in the variant's ranges and, for
    // variants 1 to 4, the fourth character of the model code (61456-61461):
    // 'N', 'Q' or 'U' for variants 1 and 3, 'L', 'M' or 'V' for 2 and 4.
    int verifyIdentity(XCDriverConnection* line) override;
    // Registers 1000-1002 read (3 tries); with no new station and the speed
    // the meter has, 1 without writing; otherwise station, speed value and 0
    // written at 1000 (3 tries), not read back.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // The firmware of 80-82 ("%d.%d.%d", "unknown" without an answer) and
    // " (model <variant name>)".
    XCWString getModelName(XCDriverConnection* line) override;
    // Types 1 and 2 after a pause of 250 ms; a set-up document without
    // "setup" is refused (4100) before anything goes on the bus.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The meter's identity and set-up into "deviceCfg"; 4100 when a read
    // fails, the document left as it was.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The document's "setup" written, in as many attempts as the maximum
    // error count, each starting again at the first write; 4100 when none
    // went through.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Reads the set-up; throws Domain::CoreExceptionNS::CoreException (code
    // 0) naming the part that failed.
    void readSetupInfo(XCDriverConnection* line, XCHttpTaskProgress* progress, SSetupInfo& info);

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    // The rates only while the rate-refresh mark is set.
    bool stepVisited(int step) const override;
    // A failed read starts its cycle step again from that step's first read.
    int retryStep(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const char* stdFileName() const override { return "DrvSUKUS"; }
    // The model code read once (its quadrant field) and, for variants 3 and
    // 4, the input type of register 1108 (3 tries).
    bool readIdentification(XCDriverConnection* line) override;
    // The generated quadrant switched off by the model code; the inputs by
    // the input type (variants 3 and 4), or the tariff energies and inputs
    // switched off (variants 0 to 2); the rates read again.
    void onIdentified() override;
    const MeterSpeedRegisters& speedRegisters() const override;

private:
    // The cycle step (0 to 7) of a read of the variant's table.
    int cycleStep(int step) const;
    bool hasTariffs() const { return variant >= 3; }
    // Step 5's readings, stored once its last read is in.
    void storePowers();
    void storeEnergyBlock(const XCModBusTransaction& answer, int first, bool partial, int tariff);
    // The text of the thousandths as a decimal number ("1.5" for 1500).
    static XCWString thousandthsText(uint32_t value);

    const int32_t variant;
    const bool tcp;
    std::atomic<bool> rateRefresh;
    // What identification read: the model code's quadrant field and the
    // input type.
    int quadrantField;
    uint32_t inputType;
    // Step 5's readings by quantity (cos phi, active, reactive, apparent)
    // and phase (L1, L2, L3, total), as the registers hold them.
    int32_t powerReadings[4][4];
    std::vector<AnalyserForcedRegister> rateRows;
};
