#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverControl;
class XCDriverControlLabel;
class XCDriverLayoutMetrics;

// The forced-variables set-up screen ("forceVariablesSetup"): for the
// variables a client asks for, one tab page per device with a caption and
// an input widget (edit field, drop-down list or radio group) for each
// variable that may be forced, and one extra page per radio group shared by
// variables with identical choices.

// The variables of one device while the screen is built; the widgets and
// captions go to the page layouts, the record is deleted by the builder.
struct ForceVariablesDeviceGroup {
    XCWString name;
    // One caption per widget, in the same order.
    std::vector<XCDriverControlLabel*> captions;
    std::vector<XCDriverControl*> widgets;
};

// Which devices the requesting user may see; a variable of any other
// device is left out as if it did not exist.
class ForceVariablesDeviceFilter {
public:
    virtual ~ForceVariablesDeviceFilter();
    virtual bool allows(XCDriver& driver) const = 0;
};

// The whole document, with its XML declaration, into output; 1. The empty
// page when no reference gives a widget. A null filter allows every device;
// null metrics count as the default screen (76 dpi, font height 10).
int buildForceVariablesSetup(XCString& output, const XCWString& deviceName,
                             const std::vector<XCWString>& references, XCDriverLayoutMetrics* metrics,
                             const ForceVariablesDeviceFilter* filter = nullptr);

// The page without variables: a message label; 1.
int buildForceVariablesEmptyPage(XCString& output, const XCWString& deviceName,
                                 XCDriverLayoutMetrics* metrics);

// Looks the referenced variable up and, when it binds, its device passes
// the filter and the variable may be forced, adds a caption and an input
// widget to its device's group (made and appended when missing). A radio
// group with the same choices as one already made takes the reference
// instead, adding nothing.
void addForceVariableWidget(const XCWString& reference, std::vector<ForceVariablesDeviceGroup*>& groups,
                            const ForceVariablesDeviceFilter* filter = nullptr);
