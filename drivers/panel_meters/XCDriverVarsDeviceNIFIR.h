#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable tables of the NIFIR panel meters, built from the shared
// builders (packed codes): the process meter NIFIRCPM (voltage, current and
// active power with their extremes, the active energy of both directions
// with its readings at the beginning and end of each record period, the
// capacity counters, two inputs, two forceable outputs with their modes and
// three reset commands), and the ammeters and voltmeters NIFIR (voltage,
// current and frequency, the inputs and outputs, and two pulse weights with
// the plain codes 0 and 1).
class XCDriverVarsDeviceNIFIRCPM : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceNIFIRCPM();
    ~XCDriverVarsDeviceNIFIRCPM() override;

    bool createVariables() override;
    // Every code takes any value from 0, without a list: the outputs and
    // commands are chosen by their own screens.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};

class XCDriverVarsDeviceNIFIR : public XCDriverVarsDevice {
public:
    // The pulse weights of the two outputs.
    enum : uint32_t { kCodePulseWeight1 = 0, kCodePulseWeight2 = 1 };

    XCDriverVarsDeviceNIFIR();
    ~XCDriverVarsDeviceNIFIR() override;

    bool createVariables() override;
    // As the process meter's.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
