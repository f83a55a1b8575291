#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionNLPages.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the MAMON active harmonic filter: a tab of the
// general, power and harmonic-current pages, each a label column beside the
// reference columns N and L. Rows and cells follow from the variables the
// device has and offers for the request.
class XCSelectionXmlCreatorMAMON {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionRowDef kGeneralRows[];
    static const XCSelectionRowDef kPowerRows[];

    XCSelectionXmlCreatorMAMON(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMAMON();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    XCDriverLayout* buildGeneralPage();
    XCDriverLayout* buildPowerPage();
    XCDriverLayout* buildHarmonicCurrentPage();

private:
    XCDriver* driver;
    XCSelectionNLPages pages;
};
