#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionMeterTables.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;
class XCSelectionBoxForm;
class XmlDocument;

// The variable selection of the single-phase NALAS and KODAX meters: a box
// of the instant quantities (III column only) beside a box of the energy
// counters of both directions, found by packed variable code.
//
// The two models differ as data: KODAX has a frequency row more, and a row
// missing one of its two energy cells gives the other cell the whole cell
// area, where NALAS keeps the missing cell's place as a gap.
class XCSelectionXmlCreatorNALAS {
public:
    // The instant rows of KODAX; NALAS stops before the frequency row.
    static const XCSelectionInstantRowDef kInstantRows[];
    static const XCSelectionEnergyRowDef kEnergyRows[];

    XCSelectionXmlCreatorNALAS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorNALAS();

    // Always 1, also when nothing is offered.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    XCDriverControlBox* buildInstantBox();
    XCDriverControlBox* buildEnergyBox();

protected:
    struct Model {
        bool frequencyRow;
        bool energyCellsKeepTheirPlace;
    };
    XCSelectionXmlCreatorNALAS(XCDriver* driver, const XCDriverLayoutMetrics* metrics, const Model& model);

private:
    void addEnergyRow(XCSelectionBoxForm& form, const XCSelectionEnergyRowDef& row);

    XCDriver* driver;
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    Model model;
};

class XCSelectionXmlCreatorKODAX : public XCSelectionXmlCreatorNALAS {
public:
    XCSelectionXmlCreatorKODAX(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
