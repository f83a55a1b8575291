#pragma once

#include <cstdint>

class XCDriverVars;
struct VariableInfo;

// The three-phase panel analysers share one variable layout: three
// measurement blocks (instantaneous, maxima, minima) of the same rows, then
// the energies, maximum demand, current harmonics, optional digital inputs,
// the relay outputs and the harmonics payloads. A model differs only in the
// rows its blocks hold, the highest harmonic order and a few store types;
// its table is this shape.
struct AnalyserTableShape {
    bool earthLeakage;              // the earth-leakage current row (AEL)
    bool analogInputs;              // the three analog-input rows (AI1..AI3)
    int32_t apparentTotalStoreType; // store type of VAI, VAMX and VAMN
    int harmonicOrders;             // the highest current harmonic order
    bool digitalInputs;             // DI1..DI4 before the outputs
};

// The codes the shape gives, in creation order.
struct AnalyserTableCodes {
    uint32_t blockSize; // the maxima at + blockSize, the minima at + 2 x blockSize
    uint32_t cos;       // COSI
    uint32_t energy;    // AE, CE, IE, then AEB.., then AEE..
    uint32_t mdi1;      // MDI1..MDI3, MDI
    uint32_t mdmx1;     // MDMX1..MDMX3, MDMX
    uint32_t arm1a1;    // harmonic order n of phase p at arm1a1 + 3 (n - 1) + (p - 1)
    uint32_t di1;       // DI1..DI4; equal to do1 when the shape has none
    uint32_t do1;       // DO1, DO2
    uint32_t arma1;     // ARMA1..ARMA3
    uint32_t last;
};

AnalyserTableCodes analyserTableCodes(const AnalyserTableShape& shape);

// Adds the shape's variables in code order, sets their property flags,
// applies the display formats and shows one decimal where the family does.
void addAnalyserVariables(XCDriverVars& table, const AnalyserTableShape& shape);

// The range answer of the family (after the base answer): the digital inputs
// and outputs get the states "off" (0) and "on" (1), every other variable
// the range 0 to DBL_MAX; every answer carries the no-range flag.
void setAnalyserRange(const AnalyserTableShape& shape, uint32_t code, VariableInfo& info);
