#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlNode;

// The spacing of a short selection list of rows in the middle half of the
// page: m spaces around and between the r rows, c percent each, the rest
// split into d before the first space and e after the last.
struct XCSelectionListSpacing {
    int m;
    int c;
    int d;
    int e;
};
XCSelectionListSpacing selectionListSpacing(int rows);
// The list under root: vertical [gap 25, gap d, gap c, then each row (taken;
// null rows left out) one margin high and gap c, gap e, gap 25] in the
// middle half of a horizontal [gap 25, list 50, gap 25]; gaps of 0 are
// left out.
void writeSelectionRowList(XmlNode* root, const std::vector<XCDriverLayoutHorizontal*>& rows,
                           const XCDriverLayoutMetrics* metrics);

// The variable selection of the leakage relays: a short list of the relay's
// leakage and output variables, one row each, a captioned check that picks
// the variable beside a plain one. A LIJIS lists AELI, AELD, DO0 and DO1;
// a HUZIX or MODOR lists AELI<n> and AELD<n> once per channel n.
class XCSelectionXmlCreatorLeakageList {
public:
    XCSelectionXmlCreatorLeakageList(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorLeakageList();

    // The row of the variable (magnitude, index: -1 none), or null when the
    // relay has none or the request does not select it.
    XCDriverLayoutHorizontal* buildRow(int kind, int index, int captionId);

protected:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
    XCSelectionOffer offer;
};

class XCSelectionXmlCreatorLIJIS : public XCSelectionXmlCreatorLeakageList {
public:
    XCSelectionXmlCreatorLIJIS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
};

class XCSelectionXmlCreatorHUZIX_MODOR : public XCSelectionXmlCreatorLeakageList {
public:
    XCSelectionXmlCreatorHUZIX_MODOR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    // One list per channel of the relay. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
};
