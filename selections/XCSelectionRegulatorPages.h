#pragma once

#include <functional>
#include <vector>

#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

struct XCSelectionHarmonicSetRow;

// The pages of the power-factor regulators' selections, built on the column
// form: a label column beside one reference column per value group
// (instantaneous 138, maximum 184, minimum 185), each with the phases L1,
// L2, L3 and the three-phase total; the energies; the harmonics of one
// magnitude in two halves (orders 1 to 16 and 17 to 31); the harmonic sets;
// the capacitor steps. The regulator creators share it.
//
// The regulators with a built-in analyser (VEBOX, ROPOD) also use: the
// energy counters as single-variable rows of the general page, the odd
// harmonics 3 to 13 beside their maxima, the harmonics 1 to 20 per phase on
// an inner tab of an instantaneous and a maximum page, and the steps' switch
// counters.
class XCSelectionRegulatorPages {
public:
    enum : int { kMaxGroups = 3, kFrequencyKind = 4, kSingleVariableRow = 1 };

    // The twelve power rows of both directions, shared by the regulators.
    static const XCSelectionRowDef kPowerRows[];
    // The general rows of the regulators with a built-in analyser: eight
    // magnitudes (the frequency fourth, the analog input last), then the
    // eight energy counters of both directions.
    static const XCSelectionRowDef kAnalyserGeneralRows[];
    enum : int { kAnalyserMagnitudeRows = 8 };

    XCSelectionRegulatorPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    void setRequest(const SelectionTypeSet& request) { m_offer.setRequest(request); }
    const SelectionTypeSet& request() const { return m_offer.request(); }
    void setImages(const XCSelectionCheckImages& images);
    const XCDriverLayoutMetrics* metrics() const { return m_metrics; }

    // Rows of the table over `groups` value groups (kind 4 through the
    // frequency row, an entry whose last field is kSingleVariableRow through
    // the energy row, the others through the phase row), the label column
    // at labelWidth and each group column at groupWidth. Null without a row.
    // A rowLimit of 0 or more takes that many entries of the table at most.
    XCDriverLayout* buildGroupsPage(const XCSelectionRowDef* table, int groups, int labelWidth,
                                    int groupWidth, int rowLimit = -1);
    // The energy counters in table order, ending at the first counter the
    // device lacks; a counter not offered shows a disabled, unbound check.
    XCDriverLayout* buildEnergyPage(const XCSelectionRowDef* table);
    // The harmonic orders 1 to 31 of the magnitude in two halves.
    XCDriverLayout* buildHarmonicPage(int magnitude);
    // The harmonic sets, one row per prefix with its three phases.
    XCDriverLayout* buildHarmonicSetsPage(const XCSelectionHarmonicSetRow* sets, int count);
    // Steps 1..steps: the capacitor currents of the three phases and the
    // step's switching time.
    XCDriverLayout* buildCapacitorPage(int steps);

    // The odd orders 3 to 13 of the magnitude: per order its value (ARM3V)
    // and its maximum (ARM3VMX), in the instantaneous and the maximum
    // column. Null without a row.
    XCDriverLayout* buildOddHarmonicsPage(int magnitude);
    // Orders 1 to 20 of the magnitude per phase, on an inner tab of the
    // instantaneous and the maximum page (ARM5V1, ARM5V1MX); a page holds
    // orders 1 to 10 beside 11 to 20, each half filled to ten lines, and
    // exists only when both halves have rows. Null without a page.
    XCDriverLayout* buildPhaseHarmonicsSheet(int magnitude);
    // One switch counter per step (NCC1 ... NCC<n>), the count asked again
    // before every step, in a column captioned captionId. Null without a
    // row.
    XCDriverLayout* buildSwitchCountersPage(const std::function<int()>& stepCount, int captionId);
    // The harmonic sets without phases: one variable per prefix ("ARMA").
    XCDriverLayout* buildHarmonicTotalsPage(const XCSelectionHarmonicSetRow* sets, int count);

    // The rows, each true when it was added.
    bool addPhaseRow(const XCSelectionRowRecord& record, int groups);
    bool addFrequencyRow(const XCSelectionRowRecord& record, int groups);
    bool addHarmonicRow(const XCSelectionRowRecord& record);
    bool addCapacitorRow(const XCSelectionRowRecord& record, int step);
    // The bare counter (AE) under III of the instantaneous group.
    bool addEnergyRow(const XCSelectionRowRecord& record, int groups);
    // Order `record.order` of the magnitude: its value beside its maximum.
    bool addOddHarmonicRow(const XCSelectionRowRecord& record);
    // The three phases of the order, of the maxima when maxima is set.
    bool addPhaseHarmonicRow(const XCSelectionRowRecord& record, bool maxima);
    bool addSwitchCounterRow(const XCSelectionRowRecord& record, int step);

private:
    XCWString offered(const XCWString& mnemonic);
    XCDriverLayout* buildHarmonicHalf(int magnitude, int first, int last, bool blankRow,
                                      XCDriverLayout*& harmonics);
    // Orders first to last of one value group, filled to `lines` lines:
    // vertical [G, [labels 20, column 80] 100, G]; null without rows.
    XCDriverLayout* buildPhaseHarmonicHalf(int magnitude, bool maxima, int first, int last, int lines);

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    XCSelectionOffer m_offer;
    XCSelectionColumnForm m_groups;
    XCSelectionColumnForm m_harmonics;
    XCSelectionColumnForm m_capacitors;
    XCSelectionColumnForm m_oddHarmonics;
    XCSelectionColumnForm m_switchCounters;
    XCSelectionCheckImages m_images;
};
