#pragma once

#include <cstdint>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the GASOL capacitor-bank regulator: one page
// without tab, a box of the general variables above a box of the digital
// outputs laid out five to a row.
class XCSelectionXmlCreatorGASOL {
public:
    // {magnitude, caption text id, unused}; ends at magnitude -1.
    struct GeneralRow {
        int32_t magnitude;
        int32_t captionId;
        int32_t reserved;
    };
    static const GeneralRow kGeneralRows[];

    enum : int { kOutputCount = 14, kPlacesPerRow = 5 };

    XCSelectionXmlCreatorGASOL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGASOL();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    // Owned by the caller; null without a row.
    XCDriverControlBox* buildGeneralBox();
    XCDriverControlBox* buildDigitalOutputsBox();

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
    XCSelectionOffer offer;
};
