#pragma once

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
class XCSelectionRegulatorPages {
public:
    enum : int { kMaxGroups = 3, kFrequencyKind = 4 };

    XCSelectionRegulatorPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    void setRequest(const SelectionTypeSet& request) { m_offer.setRequest(request); }
    const SelectionTypeSet& request() const { return m_offer.request(); }
    void setImages(const XCSelectionCheckImages& images);
    const XCDriverLayoutMetrics* metrics() const { return m_metrics; }

    // Rows of the table over `groups` value groups (kind 4 through the
    // frequency row, the others through the phase row), the label column at
    // labelWidth and each group column at groupWidth. Null without a row.
    XCDriverLayout* buildGroupsPage(const XCSelectionRowDef* table, int groups, int labelWidth,
                                    int groupWidth);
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

    // The rows, each true when it was added.
    bool addPhaseRow(const XCSelectionRowRecord& record, int groups);
    bool addFrequencyRow(const XCSelectionRowRecord& record, int groups);
    bool addHarmonicRow(const XCSelectionRowRecord& record);
    bool addCapacitorRow(const XCSelectionRowRecord& record, int step);

private:
    XCWString offered(const XCWString& mnemonic);
    XCDriverLayout* buildHarmonicHalf(int magnitude, int first, int last, bool blankRow,
                                      XCDriverLayout*& harmonics);

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    XCSelectionOffer m_offer;
    XCSelectionColumnForm m_groups;
    XCSelectionColumnForm m_harmonics;
    XCSelectionColumnForm m_capacitors;
    XCSelectionCheckImages m_images;
};
