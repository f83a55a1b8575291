#pragma once

#include <cstdint>

class MaximumDemandWindow;
class XCDriverVars;

// A demand reading of one family (34 to 38), valueType (1 INST, 2 MAX),
// phase and tariff. Its positive part belongs to the consumed variable
// (balance 0), its negated negative part to the generated one (balance 1);
// both codes have contract, sample and cardinal 0.
//
// An instantaneous value, or a maximum while the window is fed from
// maxima (mode 0), is fed to both variables that the table holds (max(v, 0)
// and max(-v, 0)); then the window is updated (updateDemandWindow). A null
// window throws Domain::CoreExceptionNS::CoreException code 0 before
// anything is fed.
void storeDemandValue(int32_t family, int32_t valueType, int32_t phase, int32_t tariff, double value,
                      MaximumDemandWindow* window, XCDriverVars& variables);

// The window's part of a demand reading; entries are keyed by the demand
// code with valueType NONE and the balance of the part:
// - valueType INST in mode 1: the consumed entry becomes max(v, 0), the
//   generated one max(-v, 0);
// - valueType MAX in mode 0: the entry of the value's sign keeps the larger
//   of itself (0 when missing) and |v|; the other entry is left alone;
// - anything else leaves the window unchanged.
// A null window throws Domain::CoreExceptionNS::CoreException code 0.
void updateDemandWindow(int32_t family, int32_t valueType, int32_t phase, int32_t tariff, double value,
                        MaximumDemandWindow* window);
