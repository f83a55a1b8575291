#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the Bevux pulse meter: its variables CT1,
// CT1INC and CT2, each offered one gets a row; a column of their captions
// (each a check holding the variable, captioned with its description)
// beside a column of their check boxes under a select-all box.
class XCSelectionXmlCreatorBevux {
public:
    XCSelectionXmlCreatorBevux(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorBevux();

    // The two columns, owned by the caller; null when no variable is
    // offered.
    XCDriverLayout* createLayout();
    // Always 1; without a row the frame is empty.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

private:
    void addRow(const wchar_t* variable);

    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int rowSize;
    XCSelectionOffer offer;
    std::vector<XCDriverLayoutHorizontal*> rows;
    std::vector<XCDriverControlCheck*> captions;
    std::vector<XCWString> references;
};
