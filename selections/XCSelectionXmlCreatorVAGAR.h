#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionMeterTables.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;
class XCSelectionBoxForm;
class XmlDocument;

// The variable selection of the VAGAR energy meter: a tab of three sheets,
// always: the instant and energy boxes, the maximum box and the minimum
// box. Cells are found by packed variable code.
class XCSelectionXmlCreatorVAGAR {
public:
    static const XCSelectionInstantRowDef kInstantRows[];
    static const XCSelectionInstantRowDef kExtremeRows[];
    static const XCSelectionEnergyRowDef kEnergyRows[];

    XCSelectionXmlCreatorVAGAR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorVAGAR();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    XCDriverControlBox* buildInstantBox();
    XCDriverControlBox* buildEnergyBox();
    // The maximum box (maximum set) or the minimum box.
    XCDriverControlBox* buildExtremeBox(bool maximum);

private:
    // One row of the III column: the instant (valueType 1), maximum (2) or
    // minimum (3) value of the entry's family.
    bool addThreePhaseRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row, int valueType);
    bool addInstantRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row);
    bool addExtremeRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row, bool maximum);
    bool addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row);

    XCDriver* driver;
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
