#pragma once

#include <cstdint>

class XCDriverVars;

// The variable list of the MOROD and DILIS analysers, the same for both
// twins: 119 variables, codes 0 to 118, beside the standard variables.
namespace MorodCodes {
enum : uint32_t {
    VI1 = 0,
    VI = 3,
    VI12 = 4,
    VI123 = 7,
    AI1 = 8,
    AI = 11,
    VAI1 = 12,
    VAI = 15,
    API1 = 16,
    API = 19,
    CPI1 = 20,
    CPI = 23,
    IPI1 = 24,
    IPI = 27,
    PFI1 = 28,
    PFI = 31,
    HZI = 32,
    // Tariff t of an energy kind at the kind's first code + t - 1; kinds in
    // the order AE, IE, CE, NAE, NIE, NCE, three codes each.
    AET1 = 33,
    IET1 = 36,
    CET1 = 39,
    NAET1 = 42,
    NIET1 = 45,
    NCET1 = 48,
    // The readings at the beginning ("B") and end ("E") of a period.
    FirstEnergyB = 51,
    FirstEnergyE = 69,
    MDIT1 = 87,
    MDMXT1 = 90,
    DVI1 = 93,
    DAI1 = 96,
    ANI = 99,
    // AE, IE, CE, NAE, NIE, NCE, then their "B" and "E" readings.
    AE = 100,
    AEB = 106,
    AEE = 112,
    MDMX = 118,
    Last = 118
};
// Distance of the "B" and "E" readings from their energy.
const uint32_t kEnergyBeginOffset = 18;
const uint32_t kEnergyEndOffset = 36;
const uint32_t kTotalBeginOffset = 6;
const uint32_t kTotalEndOffset = 12;
} // namespace MorodCodes

// Adds the list in code order with its property flags and display formats.
void addMorodVariables(XCDriverVars& table);
