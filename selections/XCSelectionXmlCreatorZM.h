#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;
class XmlDocument;

// The variable selection of the ZM two-plug charge point: one table, a row
// per kind of charge-point variable (in the order of zmSelectionRows) with
// a cell per plug, a box at the head of each row holding the row and a box
// at the head of each plug column holding the column. A plug whose variable
// is missing or not offered leaves a gap in its cell; a row without any
// cell is left out.
class XCSelectionXmlCreatorZM {
public:
    struct Row {
        const wchar_t* prefix;
        int32_t textId;
    };
    // Ends with an entry whose prefix is null.
    static const Row zmSelectionRows[];
    enum : int { kPlugs = 2 };

    XCSelectionXmlCreatorZM(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorZM();

    // Always 1; without rows the frame is empty.
    int build(XmlDocument& document, const SelectionTypeSet& mask);
    // The header row and the rows; owned by the caller, null without rows.
    XCDriverLayoutVertical* buildVarsLayout();
    // One row; owned by the caller, null when neither plug has a cell.
    XCDriverLayoutHorizontal* buildRow(const Row& entry);

private:
    XCDriver* driver;
    std::vector<XCWString> plugReferences[kPlugs];
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    XCSelectionOffer offer;
};
