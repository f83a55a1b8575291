#pragma once

#include <cstdint>

class XCDriverVars;
struct VariableInfo;

// What the variable tables of the pulse concentrators (NOBAX, SAKAS, VISAL,
// VISALA) share beside the pulse counters of XCDriverVars.
namespace PulseConcentratorVars {

// Digital outputs DO1..DO<count> from firstOutput on and their pulse
// commands DOP1..DOP<count> from firstPulse on (bytes, not stored,
// forceable).
void addOutputs(XCDriverVars& table, int count, uint32_t firstOutput, uint32_t firstPulse);

// The range of one of the model's own codes (0..lastCode): inputs and
// outputs below firstCounter and in [firstOutput, firstOutput + outputs)
// get {0 = text 607, 1 = text 608}, pulse commands in [firstPulse,
// firstPulse + outputs) the one entry {1 = text 34205}, every other code 0
// to 4294967295. The base's info must already be in `info`.
void fillRange(uint32_t code, VariableInfo& info, uint32_t firstCounter, uint32_t firstOutput,
               uint32_t firstPulse, int outputs);

} // namespace PulseConcentratorVars
