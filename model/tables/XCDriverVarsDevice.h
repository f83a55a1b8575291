#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"

struct DriverConfigRecord;
struct DriverConfigVariable;

// The base of every device table: the standard variables of
// XCDriverVars::createVariables, and the builders through which the
// per-model tables add whole families of standard variables from a few
// selection flags.
//
// Selection flags are bit sets over a field of the structured code: bit n
// set selects the value n. Value-type flags use bits 1 (instantaneous),
// 2 (maximum) and 3 (minimum); phase flags bits 1 to 3 (L1 to L3), 4 (the
// three-phase total) and 5 (neutral) where a builder says so; balance flags
// bits 0 (consumed) and 1 (generated); sample flags bits 0 to 4 (the
// counter, its begin, end, increment and absolute value). Tariff and
// contract ranges are inclusive; 0 stands for "none".
//
// A table may also take its variables from the JSON description of its
// driver type: the tables of the described models keep a copy of the
// description's configuration record here and add one variable per
// described variable (addJsonVariables). Other tables keep an empty record.
//
// Every builder goes on after a variable the table refuses (a duplicate
// name or code, logged by the table) and reports nothing to its caller.
// Builders that check their flags throw StdRuntimeException before they add
// anything.
class XCDriverVarsDevice : public XCDriverVars {
public:
    // An empty table with an empty configuration record.
    XCDriverVarsDevice();
    ~XCDriverVarsDevice() override;

    // The standard variables (XCDriverVars::createVariables).
    bool createVariables() override;
    // The base table's ranges; per-model tables override it.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

    // The display format (units factor, decimals) of the variable of the
    // code and of its partner 80 codes further on, for tables that keep
    // such pairs. False, changing nothing, unless both are in the table;
    // true once both have it.
    bool setPairDisplayFormat(uint32_t code, int32_t unitsFactor, int32_t decimals);

    // ---- variables of a JSON driver description ----

    // The configuration record the table was built from (empty when none).
    const DriverConfigRecord& getConfig() const { return *m_config; }
    // Copies of the described variables of every block, in order, whose
    // family is not 0 (the others describe registers, not variables).
    std::vector<DriverConfigVariable> getJsonVariables() const;
    // Adds one variable per record of getJsonVariables: its name (cut to 31
    // characters), its packed code, the value type of its register type and
    // scale, its aggregation, unit, decimals and store type and code; the
    // display format made explicit; flags {2, 4}, with a store code of 0 or
    // more also the store information and {5, 6}, when forced also 3.
    // A variable the table refuses is logged (ALERT) and skipped; a record
    // without variables is logged (EMERG) with the caller's name. True.
    // A register type outside the known ones throws from jsonValueType.
    bool addJsonVariables(const wchar_t* callerName);

    // ---- powers, power factor, frequency, currents and voltages ----
    // Checked flags; names "AP", "NAP" ... with the value-type word and the
    // phase digit (none for the total).

    void addActivePowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                 int32_t decimals, bool store, bool phaseInDescription);
    void addPowerFactorVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                 int32_t decimals, bool store, bool phaseInDescription);
    void addApparentPowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                   int32_t decimals, bool store, bool phaseInDescription);
    void addInductivePowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                    int32_t decimals, bool store, bool phaseInDescription);
    void addCapacitivePowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                     int32_t decimals, bool store, bool phaseInDescription);
    void addFrequencyVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store,
                               bool phaseInDescription);
    // Phase bit 5 adds the neutral after the phases of each value type.
    void addCurrentVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store,
                             bool phaseInDescription);
    void addVoltageVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store,
                             bool phaseInDescription);

    // Unchecked flags: bits outside the listed ones are not visited.
    void addLineVoltageVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store);
    void addDistortionVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store);
    void addCurrentDistortionVariables(int32_t typeFlags, int32_t phaseFlags, int32_t decimals, bool store);
    void addCosPhiVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags, int32_t decimals,
                            bool store);
    void addReactivePowerVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                                   int32_t decimals, bool store);
    void addRPCVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags, int32_t decimals,
                         bool store);
    void addRPGVariables(int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags, int32_t decimals,
                         bool store);

    // ---- structured groups: quality factors, I/O, counters, commands ----

    // Per value type (kinds: bits 1 to 3) and phase (bits 1 to 3).
    void addCfaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store);
    void addCfvVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store);
    void addKfaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store);
    void addPstVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store);
    void addFwaVariables(int32_t kinds, int32_t phases, int32_t decimals, bool store);
    // Per value type only.
    void addKaaVariables(int32_t kinds, int32_t decimals, bool store);
    void addKdaVariables(int32_t kinds, int32_t decimals, bool store);
    void addKavVariables(int32_t kinds, int32_t decimals, bool store);
    void addKdvVariables(int32_t kinds, int32_t decimals, bool store);

    // Indexed from first to last (inclusive), clamped where noted.
    void addDigitalInputVariables(int32_t first, int32_t last);                  // up to 127
    void addDigitalOutputVariables(int32_t first, int32_t last, bool forceable); // up to 127
    void addDigitalInputModeVariables(int32_t first, int32_t last, bool forceable);
    void addDigitalOutputModeVariables(int32_t first, int32_t last);
    void addAlarmStateVariables(int32_t first, int32_t last);
    void addAnalogInputVariables(int32_t kinds, int32_t first, int32_t last, int32_t decimals, bool store,
                                 int32_t unit);                     // up to 24
    void addAnalogInputStateVariables(int32_t first, int32_t last); // up to 24
    void addAnalogOutputValueVariables(int32_t kinds, int32_t first, int32_t last, int32_t decimals,
                                       bool unused,
                                       int32_t unit);                                  // up to 24
    void addAnalogOutputVoltageVariables(int32_t first, int32_t last, bool forceable); // up to 24
    void addAnalogOutputCurrentVariables(int32_t first, int32_t last, bool forceable); // up to 24

    // Counters C<n> and their samples; indexes up to 34.
    void addCounterVariables(int32_t samples, int32_t first, int32_t last, int32_t decimals, bool store,
                             bool forceable);
    // Writable reset commands, one per bit 1 to 9 of the mask.
    void addResetCommandVariables(int32_t mask);
    // Quadrants of bits 1 to 4; the single "QUADRANT" of phase 0.
    void addQuadrantVariables(int32_t mask, bool withPhase);
    void addQuadrantVariable();

    // Maximum demand of powers per value type (bits 1 and 2), phase (bits 1
    // to 4), balance and tariff (up to 9). The reactive, capacitive and
    // inductive groups store the instantaneous and the maximum values under
    // their own options; the others store only the instantaneous value.
    void addReactiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances, int32_t firstTariff,
                                    int32_t lastTariff, int32_t decimals, bool storeInstant,
                                    bool storeMaximum);
    void addCapacitiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances, int32_t firstTariff,
                                      int32_t lastTariff, int32_t decimals, bool storeInstant,
                                      bool storeMaximum);
    void addInductiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances, int32_t firstTariff,
                                     int32_t lastTariff, int32_t decimals, bool storeInstant,
                                     bool storeMaximum);
    void addApparentDemandVariables(int32_t kinds, int32_t phases, int32_t balances, int32_t firstTariff,
                                    int32_t lastTariff, int32_t decimals, bool store);
    // Also per contract (up to 3); a non-empty extra flag set replaces the
    // flags of each variable at the end.
    void addActiveDemandVariables(int32_t kinds, int32_t phases, int32_t balances, int32_t firstTariff,
                                  int32_t lastTariff, int32_t firstContract, int32_t lastContract,
                                  int32_t decimals, bool store, const XCVSFlagSet& extraFlags);

    // ---- energies, demand of current, cost, CO2 and time ----

    // Checked phase and balance flags. Per sample, balance, phase, contract
    // (up to 3) and tariff (up to 9); a non-empty extra flag set replaces the
    // flags of each variable at the end.
    void addActiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t sampleFlags,
                                  int32_t firstTariff, int32_t lastTariff, int32_t firstContract,
                                  int32_t lastContract, int32_t decimals, bool store,
                                  const XCVSFlagSet& extraFlags, bool phaseInDescription, bool forceable);
    void addInductiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t sampleFlags,
                                     int32_t firstTariff, int32_t lastTariff, int32_t firstContract,
                                     int32_t lastContract, int32_t decimals, bool store,
                                     const XCVSFlagSet& extraFlags, bool phaseInDescription, bool forceable);
    void addCapacitiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t sampleFlags,
                                      int32_t firstTariff, int32_t lastTariff, int32_t firstContract,
                                      int32_t lastContract, int32_t decimals, bool store,
                                      const XCVSFlagSet& extraFlags, bool phaseInDescription, bool forceable);
    void addApparentEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t sampleFlags,
                                    int32_t firstTariff, int32_t lastTariff, int32_t decimals, bool store,
                                    bool phaseInDescription);
    void addReactiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t sampleFlags,
                                    int32_t firstTariff, int32_t lastTariff, int32_t decimals, bool store,
                                    bool phaseInDescription);
    // Partial energies, never stored.
    void addPartialEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t firstTariff,
                                   int32_t lastTariff, int32_t decimals);
    void addPartialInductiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t firstTariff,
                                            int32_t lastTariff, int32_t decimals);
    void addPartialCapacitiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t firstTariff,
                                             int32_t lastTariff, int32_t decimals);
    void addPartialReactiveEnergyVariables(int32_t phaseFlags, int32_t balanceFlags, int32_t firstTariff,
                                           int32_t lastTariff, int32_t decimals);
    // CO2, cost and time per sample, balance and tariff.
    void addTariffVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff,
                            int32_t lastTariff, int32_t decimals, bool store);
    void addCostVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff, int32_t lastTariff,
                          int32_t decimals, bool store);
    void addTimeVariables(int32_t balanceFlags, int32_t sampleFlags, int32_t firstTariff, int32_t lastTariff,
                          int32_t decimals, bool store, int32_t unit);
    // Ratios per balance and tariff, never stored.
    void addRatioKgCO2Variables(int32_t balanceFlags, int32_t firstTariff, int32_t lastTariff,
                                int32_t decimals, bool forceable);
    void addRatioCostVariables(int32_t balanceFlags, int32_t firstTariff, int32_t lastTariff,
                               int32_t decimals, bool forceable);
    // Battery capacity per balance.
    void addCapacityVariables(int32_t balanceFlags, int32_t decimals, bool store);
    // Maximum demand of current per value type (bits 1 and 2), phase,
    // contract and tariff.
    void addMaxDemandVariables(int32_t typeFlags, int32_t phaseFlags, int32_t firstTariff, int32_t lastTariff,
                               int32_t firstContract, int32_t lastContract, int32_t decimals, bool store);

    // ---- harmonics ----

    // The harmonic set of currents and voltages per phase (bits 1 to 3) and
    // neutral (bit 5); flag 7 only, never stored.
    void addHarmonicVariables(int32_t phaseFlags, int32_t decimals);
    void addVoltageHarmonicVariables(int32_t phaseFlags, int32_t decimals);
    // The harmonic orders 1 to the count (at most 63) per phase and neutral.
    void addCurrentHarmonicPhaseVariables(int32_t phaseFlags, int32_t orderCount, int32_t fundamentalDecimals,
                                          int32_t orderDecimals, bool store);
    void addVoltageHarmonicPhaseVariables(int32_t phaseFlags, int32_t orderCount, int32_t fundamentalDecimals,
                                          int32_t orderDecimals, bool store);

protected:
    // An empty table that keeps a copy of the configuration record.
    explicit XCDriverVarsDevice(const DriverConfigRecord& config);
    // The createVariables of a table built from a description: clear (all
    // false), the standard variables, then addJsonVariables with the table
    // class's name as the caller name.
    bool createJsonVariables(const wchar_t* className);

private:
    struct PhaseFamily;
    struct LineFamily;
    struct KindPhaseGroup;
    struct KindGroup;
    struct IndexedGroup;
    struct DemandGroup;
    struct EnergyFamily;
    struct PartialFamily;
    struct TariffFamily;
    struct HarmonicFamily;

    void addPhaseFamily(const PhaseFamily& family, int32_t typeFlags, int32_t phaseFlags,
                        int32_t balanceFlags, int32_t decimals, bool store, bool phaseInDescription);
    void addLineFamily(const LineFamily& family, int32_t typeFlags, int32_t phaseFlags, int32_t balanceFlags,
                       int32_t decimals, bool store);
    void addKindPhaseGroup(const KindPhaseGroup& group, int32_t kinds, int32_t phases, int32_t decimals,
                           bool store);
    void addKindGroup(const KindGroup& group, int32_t kinds, int32_t decimals, bool store);
    void addIndexedGroup(const IndexedGroup& group, int32_t kinds, int32_t first, int32_t last,
                         int32_t decimals, bool store, int32_t unit, bool forceable);
    void addDemandGroup(const DemandGroup& group, int32_t kinds, int32_t phases, int32_t balances,
                        int32_t firstTariff, int32_t lastTariff, int32_t firstContract, int32_t lastContract,
                        int32_t decimals, bool storeInstant, bool storeMaximum,
                        const XCVSFlagSet& extraFlags);
    void addEnergyFamily(const EnergyFamily& family, int32_t phaseFlags, int32_t balanceFlags,
                         int32_t sampleFlags, int32_t firstTariff, int32_t lastTariff, int32_t firstContract,
                         int32_t lastContract, int32_t decimals, bool store, const XCVSFlagSet& extraFlags,
                         bool phaseInDescription, bool forceable);
    void addPartialFamily(const PartialFamily& family, int32_t phaseFlags, int32_t balanceFlags,
                          int32_t firstTariff, int32_t lastTariff, int32_t decimals);
    void addTariffFamily(const TariffFamily& family, int32_t balanceFlags, int32_t sampleFlags,
                         int32_t firstTariff, int32_t lastTariff, int32_t decimals, bool store, int32_t unit);
    void addRatioFamily(bool kgCO2, int32_t balanceFlags, int32_t firstTariff, int32_t lastTariff,
                        int32_t decimals, bool forceable);
    static const HarmonicFamily& currentHarmonics();
    static const HarmonicFamily& voltageHarmonics();
    void addHarmonicSet(const HarmonicFamily& family, int32_t phaseFlags, int32_t decimals);
    void addHarmonicOrders(const HarmonicFamily& family, int32_t phaseFlags, int32_t orderCount,
                           int32_t fundamentalDecimals, int32_t orderDecimals, bool store);

    // The record code a stored variable of the builders takes: the code of
    // its scheme, which the totals of CO2, cost and time and the demand of
    // current of a tariff yield to any other stored variable of the table
    // (their schemes give them codes of other variables): such a variable
    // takes a code of its own where another one holds its scheme's, and
    // moves to it when another one is given its code later. A negative
    // code stays as it is.
    int32_t claimRecordCode(uint32_t variableCode, int32_t schemeCode);

    // Never null.
    std::unique_ptr<DriverConfigRecord> m_config;
};
