#pragma once

#include <cstdint>
#include <initializer_list>

class TextDescription;
class XCDriverVars;
struct VariableInfo;

// The billing part that the tables of the billing meters (KOVU, HEMUN and
// the generic IEC meter) share code for code from a first code of their
// own: the contract counters, the quadrant, the demand, the quality
// markers, the closing families of three contracts with nine tariffs and a
// total each, the billing-period dates, the closings marker, the contracted
// powers with their excesses and the meter clock.
//
// Offsets from the first code of the billing part:
namespace BillingMeterTable {

enum : uint32_t {
    kTC1 = 0, // TC1..TC3
    kQuad = 3,
    kMD = 4,
    kFirstMarker = 5,  // AEP_Q, AEN_Q, RQ1_Q..RQ4_Q, RES1, RES1_Q, RES2, RES2_Q
    kFirstFamily = 15, // AEABSC1T1: 25 families of 30 members
    kFamilyMembers = 30,
    kPfFamily = 15 + 15 * 30,       // PFC1T1
    kLastFamily = 15 + 25 * 30 - 1, // RES8QC3TOT
    kDtBegin = 765,                 // DT_BEGINC1..C3
    kDtEnd = 768,                   // DT_ENDC1..C3
    kTCLW = 771,
    kFirstContractedPower = 772, // CPWC1T1..CPWC3T9
    kFirstExcess = 799,          // REXCC1T1..REXCC3T9
    kYear = 826,                 // YEAR, MONTH, DAY, HOUR, MINUTE, SECOND
    kCount = 832
};

// The offset of a contracted power (contract 1..3, tariff 1..9).
inline uint32_t contractedPowerOffset(int contract, int tariff) {
    return kFirstContractedPower + 9 * static_cast<uint32_t>(contract - 1) +
           static_cast<uint32_t>(tariff - 1);
}

// Adds the billing part at the first code with its flags and initial
// values (TC, QUAD and MD 0, the clock 4). The quality markers and the
// families without a unit of their own (reserves and qualities) take the
// aggregation given. Variables the table refuses are skipped.
void addBillingVariables(XCDriverVars& table, uint32_t first, int32_t markerAggregation);

// The per-contract energies of the meters read over Modbus, from the first
// code: AEC, NAEC, IE1QC, CE2QC, IE3QC and CE4QC (30 each: contract c,
// tariff t at 10(c-1) + t-1, the total at t = 10), then DO1..DO4 of the
// value type given; 184 variables.
enum : uint32_t { kContractEnergyCount = 180, kContractPartCount = 184 };
void addContractEnergyVariables(XCDriverVars& table, uint32_t first, int32_t outputType);

// Adds the bits to every variable of the code range (inclusive) that the
// table holds.
void addFlagBits(XCDriverVars& table, uint32_t first, uint32_t last, std::initializer_list<int32_t> bits);

// The six energies of the billing meters, in their order everywhere:
// AE, NAE, IE1Q, CE2Q, IE3Q, CE4Q (name, text id and the literal after it,
// unit).
struct BillingEnergy {
    const wchar_t* name;
    int32_t textId;
    const char* between;
    int32_t unit;
};
extern const BillingEnergy kEnergies[6];
// The text id of a phase (0..2) or of the three-phase total (3).
inline int32_t phaseTextId(int phase) {
    return 153 + phase;
}
// The description of an energy (0..5) of a phase or the total (3), with
// " " and the text id of a period reading (34452 first, 34453 last) when
// periodTextId is not 0.
void describeEnergy(TextDescription& out, int energy, int phase, int32_t periodTextId);

// A quantity per phase: its variables are the name with the phase digit
// (or none for the total) and the suffix; the description the text id,
// " " and the phase text. Store codes of -1 are not stored; stdType 0
// stores under type 0.
struct BillingPhaseGroup {
    const wchar_t* name;
    int32_t textId;
    int32_t aggregation;
    int32_t unit;
    int32_t unitsFactor;
    int32_t decimals;
    int32_t stdType;
    int32_t stdCodes[4];
};
// Adds the phases 1..3 and, with withTotal, the total at first..first+3.
void addPhaseGroup(XCDriverVars& table, uint32_t first, const BillingPhaseGroup& group, bool withTotal,
                   const wchar_t* suffix);
// VI12, VI23, VI31 and VI123 with the suffix: the line voltages.
void addLineVoltages(XCDriverVars& table, uint32_t first, const wchar_t* suffix, int32_t stdType,
                     const int32_t stdCodes[4]);

// The range answer of the Modbus billing meters' variables: no
// enumeration but for the digital outputs (607 for 0, 608 for 1), a free
// range from 0 to DBL_MAX for every other variable.
void setBillingRange(VariableInfo& info, bool digitalOutput);

} // namespace BillingMeterTable
