#pragma once

#include <cstdint>

// The 32-bit code of a variable from its fields; each field is masked to its
// width: bit 31 flag, bits 29-30 valueType, bits 26-28 phase, bits 22-25
// tariff, bits 19-21 contract, bit 18 balance, bits 16-17 sample, bits 9-15
// cardinal, bits 0-8 family.
uint32_t packVariableCode(int32_t flag, int32_t valueType, int32_t phase, int32_t tariff, int32_t contract,
                          int32_t balance, int32_t sample, int32_t cardinal, int32_t family);
