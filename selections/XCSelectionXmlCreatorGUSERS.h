#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the charging-users device: not check boxes but
// one drop-down list, bound to the device's RECHARGE variable, whose
// options are the device's users (by GUID text), so that a client picks
// one user. A user is shown under its NAME parameter, else its name in the
// users configuration; the entry of the users outside that configuration
// (the null GUID) under language text 910. An entry whose user is no
// longer configured gives no option.
class XCSelectionXmlCreatorGUSERS {
public:
    XCSelectionXmlCreatorGUSERS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGUSERS();

    // 1 with the document written; 0 when the driver is not a charging-users
    // device.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
