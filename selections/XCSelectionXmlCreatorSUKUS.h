#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionMeterTables.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;
class XCSelectionBoxForm;
class XmlDocument;

// The variable selection of the SUKUS energy meters (types RITAL, BINAN,
// JIHUK, FUZA and LUPUD): an instant box and an energy box side by side and,
// for FUZA and LUPUD, a box of the counter outputs below them. Cells are
// found by packed variable code.
class XCSelectionXmlCreatorSUKUS {
public:
    static const XCSelectionInstantRowDef kInstantRows[];
    static const XCSelectionEnergyRowDef kEnergyRows[];

    XCSelectionXmlCreatorSUKUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorSUKUS();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    XCDriverControlBox* buildInstantBox();
    XCDriverControlBox* buildEnergyBox();
    XCDriverControlBox* buildOutputsBox(int first, int count);

    // The tariff header caption of tariff t: the language text 32312 (t = 0)
    // or 622 (t = 1, 2) filled with t by the safe formatter.
    static XCWString tariffHeaderText(int tariff);

private:
    bool addInstantRow(XCSelectionBoxForm& form, const XCSelectionInstantRowDef& row,
                       const std::vector<int>& columns);
    bool addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row);
    bool hasTariffs() const;

    XCDriver* driver;
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
