#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the event-variables device: one line per
// summary variable of the event system that the device publishes for the
// request (a captioned check and a plain check), with a select-all check
// for graph and table requests; a message when nothing matches.
class XCSelectionXmlCreatorEventsVariables {
public:
    struct Row {
        const wchar_t* code;
        int captionId;
    };
    static const Row kRows[];
    enum : int { kNothingTextId = 34296 };

    XCSelectionXmlCreatorEventsVariables(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorEventsVariables();

    // Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);
    // Owned by the caller; null when no variable matches.
    XCDriverLayoutHorizontal* buildLayout();

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
