#pragma once

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCDriverTCPDeviceVONOD;
class XCSelectionColumnForm;
class XCSelectionOffer;
class XmlDocument;
struct XCSelectionRowDef;

// The variable selection of the Wi-Fi energy meters: a tab of the
// measurements, powers and energies (one row per magnitude over the
// phases and the total, instantaneous values only), the voltage and
// current harmonics of the meters that measure them, and the analog input
// of the VONODMAX models. The meter's single-phase flag, its harmonic
// measurement and whether it reports voltage angles (protocol generation 2)
// decide the rows, places and sheets; they are read once, when the creator
// is made. A row's caption also holds the maximum and minimum variables of
// its magnitude, which have no check box of their own.
class XCSelectionXmlCreatorVONOD {
public:
    enum : int {
        kMeasuresTextId = 825,
        kPowersTextId = 24534,
        kEnergiesTextId = 181,
        kVoltageHarmonicsTextId = 808,
        kCurrentHarmonicsTextId = 809,
        kNamedVariablesTextId = 38634
    };
    static const XCSelectionRowDef vonodMeasureRows[];
    static const XCSelectionRowDef vonodPowerRows[];
    static const XCSelectionRowDef vonodEnergyRows[];

    // device: the meter (a driver of another class gives a document
    // without sheets).
    XCSelectionXmlCreatorVONOD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorVONOD();
    XCSelectionXmlCreatorVONOD(const XCSelectionXmlCreatorVONOD&) = delete;
    XCSelectionXmlCreatorVONOD& operator=(const XCSelectionXmlCreatorVONOD&) = delete;

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // Each owned by the caller; null when the sheet has no row. They share
    // the creator's working lists, so they run one after the other.
    XCDriverLayout* buildMeasuresSheet();
    XCDriverLayout* buildPowersSheet();
    XCDriverLayout* buildEnergiesSheet(int tariff);
    XCDriverLayout* buildHarmonicsSheet(bool voltage);
    XCDriverLayout* buildHarmonicsPanel(bool voltage, int firstOrder, int lastOrder, int minimumRows);
    XCDriverLayout* buildNamedVariablesSheet();

    bool isSinglePhase() const { return singlePhase; }
    bool reportsVoltageAngles() const { return reportsAngles; }
    bool measuresHarmonicValues() const { return measuresHarmonics; }

private:
    // One magnitude over the instantaneous, maximum and minimum values;
    // false when none of them has a selectable variable.
    bool buildPhaseRows(const XCSelectionRowDef& row);
    // One energy row of the instantaneous values for the tariff (0: none).
    bool buildEnergyRows(const XCSelectionRowDef& row, int tariff);
    bool buildHarmonicRow(int magnitude, int order);
    // The caption column at 25 % beside the instantaneous column at 75 %,
    // between gaps of the size given.
    XCDriverLayout* buildGridSheet(int gap);
    void useGridStyle();

    XCDriver* device;
    const XCDriverLayoutMetrics* metrics;
    XCWString typeName;
    int rowSize;
    bool singlePhase;
    bool reportsAngles;
    bool measuresHarmonics;
    XCSelectionOffer* offer;
    XCSelectionColumnForm* form;
    XCSelectionColumnForm* harmonicForm;
};
