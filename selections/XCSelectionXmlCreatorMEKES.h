#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the MEKES charge point: one grid, a header row
// of one check per plug above one row per charging quantity with a cell per
// plug. The plugs are those whose "AE<n>" exists, counted from 1 up to the
// first that is missing (at most six).
class XCSelectionXmlCreatorMEKES {
public:
    struct QuantityRow {
        const wchar_t* code;
        int captionId;
    };
    static const QuantityRow kQuantityRows[];
    enum : int { kMaxPlugs = 6 };

    XCSelectionXmlCreatorMEKES(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMEKES();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    // Owned by the caller; null when no plug offers the quantity.
    XCDriverLayoutHorizontal* buildPlugRow(const wchar_t* code, int captionId);
    // Owned by the caller; never null. Reads the plug lists the rows filled.
    XCDriverLayoutHorizontal* buildPlugHeaderRow();

    int plugCount() const { return plugs; }

private:
    int countPlugs() const;

    XCDriver* driver;
    int plugs;
    std::vector<XCWString> plugReferences[kMaxPlugs];
    int rowHeight;
    const XCDriverLayoutMetrics* metrics;
    XCSelectionOffer offer;
};
