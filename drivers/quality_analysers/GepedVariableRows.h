#pragma once

#include <cstdint>
#include <initializer_list>

class XCDriverVars;

// The variable rows that the two GEPED tables (the serial analysers and the
// TCP one) share: each call adds one named group of variables from the code
// it is given, with the columns the group has in both tables (names,
// descriptions, value type, aggregation, unit, factor, decimals and record
// codes). The tables choose the codes and set flags, decimals and units.
namespace GepedVariableRows {

// VI1-VI3 from code, then VI12, VI23, VI31 from pairs.
void addVoltages(XCDriverVars& t, uint32_t phases, uint32_t pairs);
// AI1-AI3.
void addCurrents(XCDriverVars& t, uint32_t code);
// API, CPI, IPI, PFI (three each) from code; NAPI, NCPI, NIPI, NPFI from exported.
void addPowers(XCDriverVars& t, uint32_t code, uint32_t exported);
// DVI1-DVI3, then DAI1-DAI3.
void addDistortion(XCDriverVars& t, uint32_t code);
// ALEVEI1-3, ALEVES1-3, ALEVEO1-3.
void addAlarmEvents(XCDriverVars& t, uint32_t code);
// VAI and NVAI.
void addApparent(XCDriverVars& t, uint32_t code);
void addFrequency(XCDriverVars& t, uint32_t code);
// AE, CE, IE, NAE, NCE, NIE, their beginnings (B) and ends (E): 18 codes.
void addEnergies(XCDriverVars& t, uint32_t code);
// FDV12, FDV13, FDVI1-FDVI3.
void addPhaseAngles(XCDriverVars& t, uint32_t code);
// KDV, KAV, KDA, KAA.
void addFactorsK(XCDriverVars& t, uint32_t code);
// ARM1V1-3 at first, ARMkVp (k 2 to 50) from orders; with current the
// current harmonics ARM1A/ARMkA.
void addHarmonics(XCDriverVars& t, uint32_t first, uint32_t orders, bool current);
// FOV1-3 and FOA1-3 under the name stem given ("FO" or "FOX").
void addWaveForms(XCDriverVars& t, uint32_t code, const wchar_t* stem);
// ARMV1-3 and ARMA1-3.
void addHarmonicRates(XCDriverVars& t, uint32_t code);
// HEVQ of one phase (1 to 3) or, with phase 0, the three-phase HXEVQ.
void addHarmonicEvent(XCDriverVars& t, uint32_t code, int phase);
void addEventFlagAndRecords(XCDriverVars& t, uint32_t teve, uint32_t ner);

// Sets exactly the given flag bits on every variable of codes first..last.
void setFlags(XCDriverVars& t, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits);
void setDecimals(XCDriverVars& t, uint32_t first, uint32_t last, int32_t decimals);
void setUserUnit(XCDriverVars& t, uint32_t first, uint32_t last, const wchar_t* unit);

} // namespace GepedVariableRows
