#include "model/variables/packVariableCode.h"

namespace {

uint32_t field(int32_t value, uint32_t width, uint32_t shift) {
    return (static_cast<uint32_t>(value) & ((1u << width) - 1u)) << shift;
}

} // namespace

uint32_t packVariableCode(int32_t flag, int32_t valueType, int32_t phase, int32_t tariff, int32_t contract,
                          int32_t balance, int32_t sample, int32_t cardinal, int32_t family) {
    return field(flag, 1, 31) | field(valueType, 2, 29) | field(phase, 3, 26) | field(tariff, 4, 22) |
           field(contract, 3, 19) | field(balance, 1, 18) | field(sample, 2, 16) | field(cardinal, 7, 9) |
           field(family, 9, 0);
}
