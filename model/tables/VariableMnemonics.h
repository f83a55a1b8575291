#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Builders of the mnemonics under which the standard variables of a device
// are held ("VI1", "AIMX1", "ARM5A1", "PFC1TOT", "ALARM_TEMP_VALUE"). Views,
// selections and tables compose the mnemonic of the variable they want from
// a magnitude code and its qualifiers, then refer to it as device "."
// mnemonic.
//
// Each family has its own table of magnitude codes, and the tables overlap
// without agreeing (90 is "BIT_STATUS" for the digital builders and a
// harmonic maximum for the harmonic builder), so a caller uses the builder
// of the family it wants. The builders are pure text functions: each writes
// into out and returns it. Numbers are written in decimal.
//
// Common inputs:
//   kind: 0 instantaneous "I", 1 maximum "MX", 2 minimum "MN", 3 average
//         "AVG" (general builder only); any other value (callers pass -1)
//         adds nothing;
//   phase: 0, 1, 2 add the digit "1", "2", "3"; any other value nothing;
//   infix: text inserted after the word; empty when none is wanted.

// General builder: voltages, currents, powers, energies, demand, I/O and
// sensors. The word of the magnitude (none above 384 or for codes of other
// families), then the infix and the kind; then:
//   - with the tariff flag, "T1" to "T9" for an index of 0 to 8;
//   - for the numbered magnitudes (inputs, outputs, counters...) the index
//     when above 0, followed by "MODE" (369, 370) or "ST" (373);
//   - for 290 ("AIT") the index when 9 or less;
//   - otherwise the index as a phase digit, and for 1 (line voltages) the
//     second phase: "12", "23", "31", or "123" for index 3.
// Terminal magnitudes ("ME", "QUADRANT", "FDV12"...) give their word alone.
XCWString& buildVariableMnemonic(XCWString& out, uint32_t magnitude, int32_t kind, int32_t index, bool tariff,
                                 const XCWString& infix);

// Harmonics and their maxima: "ARM" or "IARM", the infix, the order when
// above 0, the part ("A", "V", "AN", "VN", "MXCV", "MXPV", "AC"), the phase
// digit, and "MX" for 371 and 372.
XCWString& buildHarmonicMnemonic(XCWString& out, uint32_t magnitude, int32_t order, int32_t phase,
                                 const XCWString& infix);

// Capacitor steps of the regulators: "C", the step number when above 0,
// "A" (magnitude 254, the step current) or "TM" (257, its switching time),
// the kind (I, MX, MN) and the phase digit ("C1AI1", "C1TM"). Other
// magnitudes give "C", the step and the suffixes alone.
XCWString& buildCapacitorMnemonic(XCWString& out, uint32_t magnitude, int32_t step, int32_t kind,
                                  int32_t phase);

// Energies and demand of billing meters: the word, the contract "C1" to
// "C3", the tariff "TOT" (0) or "T1" to "T9".
XCWString& buildEnergyMnemonic(XCWString& out, uint32_t magnitude, int32_t contract, int32_t tariff);

// Power-quality statistics: a terminal word, or the word, the phase digit
// and the statistic's suffix ("V1MINT", "PLT2SUPT", "HAVOX1EVQ").
XCWString& buildQualityMnemonic(XCWString& out, uint32_t magnitude, int32_t phase);

// Circuits of multi-circuit analysers: "C", the circuit when above 0, "A"
// (254) or "TM" (257), the kind ("I", "MX", "MN"), the phase digit.
XCWString& buildCircuitMnemonic(XCWString& out, uint32_t magnitude, int32_t circuit, int32_t kind,
                                int32_t phase);

// Digital, leakage and status variables: the word and the number as one
// digit "0" to "8".
XCWString& buildDigitalMnemonic(XCWString& out, uint32_t magnitude, int32_t number);
// The word of a digital or leakage variable alone.
XCWString& buildDigitalMnemonicWord(XCWString& out, uint32_t magnitude);

// Digital inputs: "DI" (54) or "PST" (122), the phase digit, "DI" for 122,
// the number when above 0.
XCWString& buildDigitalInputMnemonic(XCWString& out, uint32_t magnitude, int32_t number, int32_t phase);

// Alarms of capacitor-bank regulators: the alarm word ("ALARM_TEMP"...)
// replaces out, then the part "_VALUE", "_OUT", "_RELAY" or "_DT" (0 to 3)
// is appended. A magnitude without a word keeps out's text and appends to
// it.
XCWString& buildRegulatorAlarmMnemonic(XCWString& out, uint32_t magnitude, int32_t part);

// Parking-occupancy variables: the word replaces out; counted words
// ("EMPTY", "FULLPERCENT"...) and magnitudes without a word (which keep
// out's text) get the index when above 0.
XCWString& buildParkingMnemonic(XCWString& out, uint32_t magnitude, int32_t index);
