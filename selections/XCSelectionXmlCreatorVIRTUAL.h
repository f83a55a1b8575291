#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the calculated-variables device: its variables
// are the user's, so every one the request may select gets a line,
// captioned by its own description, in code-point order of the names
// (never the device's STATUS or VDTTM); a notice when none qualifies.
class XCSelectionXmlCreatorVIRTUAL {
public:
    enum : int { kNothingTextId = 34295 };

    XCSelectionXmlCreatorVIRTUAL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorVIRTUAL();

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // Owned by the caller; null when no variable qualifies.
    XCDriverLayoutHorizontal* buildVariableRows();

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
