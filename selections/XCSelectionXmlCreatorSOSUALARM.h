#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the SOSUALARM alarm-input module: only for a
// SCADA request, a box (text 570) holding a check box per offered input
// DI1..DI50, captioned with its number, in rows of ten; the last row is
// padded with gaps so that its boxes stay in their columns.
class XCSelectionXmlCreatorSOSUALARM {
public:
    enum : int { kInputs = 50, kColumns = 10 };

    XCSelectionXmlCreatorSOSUALARM(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorSOSUALARM();

    // Always 1; without SCADA or without an offered input the frame is
    // empty.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

private:
    // Owned by the caller; null without a check box.
    XCDriverControlBox* buildGrid();

    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
