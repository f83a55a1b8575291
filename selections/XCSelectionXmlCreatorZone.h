#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCSelectionColumnForm;
class XCSelectionOffer;
class XmlDocument;
struct XCSelectionRowDef;

// The variable selection of a zone device, whose variables are the sums of
// standard electrical variables over the zone's members: a tab of the
// measurements, the powers and the energies. The first two are grids of
// one row per magnitude over the instant, maximum and minimum blocks of
// L1, L2, L3 and III, where a variable that exists but may not be selected
// shows disabled; the energies have a column per tariff, the total last.
class XCSelectionXmlCreatorZone {
public:
    enum : int { kMeasuresTextId = 825, kPowersTextId = 24534, kEnergiesTextId = 181, kTotalTextId = 32312 };
    static const XCSelectionRowDef kMeasureRows[];
    static const XCSelectionRowDef kPowerRows[];
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorZone(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorZone();
    XCSelectionXmlCreatorZone(const XCSelectionXmlCreatorZone&) = delete;
    XCSelectionXmlCreatorZone& operator=(const XCSelectionXmlCreatorZone&) = delete;

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // Each owned by the caller; null when the sheet has no row.
    XCDriverLayout* buildMeasuresSheet();
    XCDriverLayout* buildPowersSheet();
    XCDriverLayout* buildEnergiesSheet();

private:
    XCDriverLayout* buildGridSheet(const XCSelectionRowDef* rows);
    // One magnitude over the three blocks; false when no block has a line.
    bool addMagnitudeRow(const XCSelectionRowDef& row);

    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
    int rowSize;
    XCSelectionOffer* offer;
    XCSelectionColumnForm* form;
};
