/*
 * Packs the nine fields of a variable code into 32 bits and unpacks them again, and maps single
 * fields to suffixes, aggregations and counter families. The packing functions all end in
 * packVariableCode, whose masks and shifts unpackVariableCode mirrors. A change to one layout must
 * be made in the other, or codes no longer survive the round trip.
 */
#include "model/tables/packVariableCode.h"

namespace {

uint32_t field(int32_t value, uint32_t mask, unsigned shift) {
    // The cast makes a negative value wrap to its two's complement bits before masking: -1 in a
    // 3-bit field becomes 7.
    return (static_cast<uint32_t>(value) & mask) << shift;
}

int32_t extract(uint32_t code, uint32_t mask, unsigned shift) {
    return static_cast<int32_t>((code >> shift) & mask);
}

} // namespace

uint32_t packVariableCode(int32_t flag, int32_t valueType, int32_t phase, int32_t tariff,
                          int32_t contractNumber, int32_t balance, int32_t sample, int32_t cardinal,
                          int32_t family) {
    // Example: flag 1, valueType 1, phase 2 and family 4, the rest 0, give 0x80000000 | 0x20000000
    // | 0x08000000 | 4 = 0xA8000004.
    return field(flag, 1u, 31) | field(valueType, 3u, 29) | field(phase, 7u, 26) | field(tariff, 15u, 22) |
           field(contractNumber, 7u, 19) | field(balance, 1u, 18) | field(sample, 3u, 16) |
           field(cardinal, 127u, 9) | field(family, 511u, 0);
}

uint32_t packStructuredCode(int32_t valueType, int32_t phase, int32_t tariff, int32_t contractNumber,
                            int32_t balance, int32_t sample, int32_t cardinal, int32_t family) {
    return packVariableCode(1, valueType, phase, tariff, contractNumber, balance, sample, cardinal, family);
}

uint32_t packVariableCodeAlt(int32_t family, int32_t valueType, int32_t phase, int32_t balance,
                             int32_t tariff, int32_t contractNumber) {
    // Balance comes before tariff in this function's parameters but after contractNumber in
    // packStructuredCode; all are int32_t, so the compiler does not catch a swap.
    return packStructuredCode(valueType, phase, tariff, contractNumber, balance, 0, 0, family);
}

VariableCodeFields unpackVariableCode(uint32_t code) {
    VariableCodeFields f;
    f.flag = extract(code, 1u, 31);
    f.valueType = extract(code, 3u, 29);
    f.phase = extract(code, 7u, 26);
    f.tariff = extract(code, 15u, 22);
    f.contractNumber = extract(code, 7u, 19);
    f.balance = extract(code, 1u, 18);
    f.sample = extract(code, 3u, 16);
    f.cardinal = extract(code, 127u, 9);
    f.family = extract(code, 511u, 0);
    return f;
}

const char* phaseSuffix(int32_t phase) {
    switch (phase) {
    case 1:
        return "L1";
    case 2:
        return "L2";
    case 3:
        return "L3";
    case 4:
        return "III";
    default:
        return "";
    }
}

const wchar_t* valueTypeSuffix(int32_t valueType) {
    switch (valueType) {
    case 1:
        return L"I";
    case 2:
        return L"MX";
    case 3:
        return L"MN";
    default:
        return L"";
    }
}

int32_t valueTypeAggregation(int32_t valueType) {
    switch (valueType) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

bool isPeriodCounterFamily(int32_t family) {
    // Reactive, apparent and partial reactive energy are not in the list, so they give false.
    switch (family) {
    case FamilyActiveEnergy:
    case FamilyInductiveEnergy:
    case FamilyCapacitiveEnergy:
    case FamilyPartialActiveEnergy:
    case FamilyPartialInductiveEnergy:
    case FamilyPartialCapacitiveEnergy:
    case FamilyCost:
    case FamilyKgCO2:
        return true;
    default:
        return false;
    }
}
