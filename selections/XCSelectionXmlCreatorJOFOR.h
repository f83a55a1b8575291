#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionNLPages.h"

class XCDriver;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the JOFOR active multifunction filter (every
// variant): the MAMON pages with more general magnitudes, a page of analog
// inputs and, for harmonic graph and table requests (bit 7), a page of the
// harmonic distortion variables.
class XCSelectionXmlCreatorJOFOR {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionRowDef kGeneralRows[];
    static const XCSelectionRowDef kPowerRows[];

    XCSelectionXmlCreatorJOFOR(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorJOFOR();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    XCDriverLayout* buildGeneralPage();
    XCDriverLayout* buildTemperaturePage();
    XCDriverLayout* buildPowerPage();
    XCDriverLayout* buildHarmonicCurrentPage();
    XCDriverLayout* buildHarmonicsPage();
    // The check of analog input i (AII0 .. AII7), captioned by the
    // variable's description and unit; null when it is not offered.
    XCDriverControlCheck* buildTemperatureCheck(int index, int magnitude);

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    XCSelectionNLPages pages;
};
