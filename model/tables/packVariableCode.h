#pragma once

#include <cstdint>

// Variable codes. A plain code (bit 31 clear) is a number a driver family
// chooses for itself. A structured code (bit 31 set) is packed from nine
// fields that say what the variable measures, so that related variables are
// found by changing one field:
//
//   bit  31     structured flag (1)
//   bits 29-30  valueType       0 none, 1 instantaneous, 2 maximum, 3 minimum
//   bits 26-28  phase           0 none, 1 L1, 2 L2, 3 L3, 4 three-phase, 5 neutral
//   bits 22-25  tariff          0 none or total, 1 to 9
//   bits 19-21  contractNumber  0 none
//   bit  18     balance         0 consumed or none, 1 generated
//   bits 16-17  sample          0 standard, 1 begin, 2 end, 3 incremental
//   bits  9-15  cardinal        channel, input, output, harmonic order ...; 0 none
//   bits  0-8   family          the measured quantity
//
// Every field is masked to its width before it is shifted into place, so a
// value wider than its field loses its high bits and never disturbs its
// neighbours.

// Standard plain codes of every driver, and the polling time of a line.
enum : uint32_t {
    kCodeLinePollingTime = 0x0000000u,
    kCodeName = 0x1000000u,
    kCodeDescription = 0x2000000u,
    kCodeLastReadingTime = 0x3000000u,
    kCodeStatus = 0x4000000u,
    kCodeEngineEvents = 0x5000000u,
    kCodeStructuredFlag = 0x80000000u
};

// Families of structured codes that the builders and the table refer to.
enum VariableFamily : int32_t {
    FamilyVoltagePN = 1,
    FamilyVoltagePP = 2,
    FamilyDistortionV = 3,
    FamilyCurrent = 4,
    FamilyDistortionA = 5,
    FamilyFrequency = 6,
    FamilyActivePower = 7,
    FamilyReactivePower = 8,
    FamilyReactivePowerC = 9,
    FamilyReactivePowerG = 10,
    FamilyInductivePower = 11,
    FamilyCapacitivePower = 12,
    FamilyApparentPower = 13,
    FamilyPowerFactor = 14,
    FamilyCosPhi = 15,
    FamilyVoltageHarmonic = 16,
    FamilyCurrentHarmonic = 17,
    FamilyVoltageHarmonicSet = 18,
    FamilyCurrentHarmonicSet = 19,
    FamilyActiveEnergy = 20,
    FamilyInductiveEnergy = 21,
    FamilyCapacitiveEnergy = 22,
    FamilyReactiveEnergy = 23,
    FamilyApparentEnergy = 24,
    FamilyPartialActiveEnergy = 25,
    FamilyPartialInductiveEnergy = 26,
    FamilyPartialCapacitiveEnergy = 27,
    FamilyPartialReactiveEnergy = 28,
    FamilyTime = 29,
    FamilyCost = 30,
    FamilyKgCO2 = 31,
    FamilyRatioCost = 32,
    FamilyRatioKgCO2 = 33,
    FamilyDemandCurrent = 34,
    FamilyDemandActivePower = 35,
    FamilyDemandApparentPower = 36,
    FamilyDemandInductivePower = 37,
    FamilyDemandCapacitivePower = 38,
    FamilyDemandReactivePower = 39,
    FamilyDigitalInput = 41,
    FamilyDigitalOutput = 42,
    FamilyCounter = 43,
    FamilyAnalogInput = 44,
    FamilyAnalogInputState = 45,
    FamilyAnalogOutput = 46,
    FamilyAnalogOutputVoltage = 47,
    FamilyAnalogOutputCurrent = 48,
    FamilyDCVoltage = 49,
    FamilyDCCurrent = 50,
    FamilyReset = 52,
    FamilyQuadrant = 54,
    FamilyDigitalOutputAlarmState = 80,
    FamilyDigitalOutputMode = 81,
    FamilyDigitalInputMode = 82,
    FamilyDigitalOutputPulse = 99,
    FamilyCapacity = 102
};

// The nine fields of a code.
struct VariableCodeFields {
    int32_t flag;
    int32_t valueType;
    int32_t phase;
    int32_t tariff;
    int32_t contractNumber;
    int32_t balance;
    int32_t sample;
    int32_t cardinal;
    int32_t family;
};

// The flag's lowest bit becomes bit 31; every other argument is masked to
// its field.
uint32_t packVariableCode(int32_t flag, int32_t valueType, int32_t phase, int32_t tariff,
                          int32_t contractNumber, int32_t balance, int32_t sample, int32_t cardinal,
                          int32_t family);

// packVariableCode with bit 31 always set.
uint32_t packStructuredCode(int32_t valueType, int32_t phase, int32_t tariff, int32_t contractNumber,
                            int32_t balance, int32_t sample, int32_t cardinal, int32_t family);

// packStructuredCode with sample 0 and cardinal 0.
uint32_t packVariableCodeAlt(int32_t family, int32_t valueType, int32_t phase, int32_t balance,
                             int32_t tariff, int32_t contractNumber);

// The fields as they lie in the code; flag is 1 when bit 31 is set. Meant
// for structured codes: a plain code gives whatever its bits say.
VariableCodeFields unpackVariableCode(uint32_t code);

// The family field (bits 0-8) of a code.
inline int32_t variableCodeFamily(uint32_t code) {
    return static_cast<int32_t>(code & 511u);
}
// The families that count up (energies, partial energies, cost and CO2):
// their records read back as the increase over each period.
bool isPeriodCounterFamily(int32_t family);
// Bit 31 is set.
inline bool isStructuredCode(uint32_t code) {
    return (code & kCodeStructuredFlag) != 0;
}

// Phase word of descriptions: 1 "L1", 2 "L2", 3 "L3", 4 "III", else "".
const char* phaseSuffix(int32_t phase);

// Value-type word of names: 1 "I", 2 "MX", 3 "MN", else "".
const wchar_t* valueTypeSuffix(int32_t valueType);

// The aggregation of a value type: 2 MAX (1), 3 MIN (2), any other AVERAGE (3).
int32_t valueTypeAggregation(int32_t valueType);
