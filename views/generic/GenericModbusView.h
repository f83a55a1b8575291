#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The view callback of the Generic Modbus device types. For each request it
// reads the families file ("gmodbus_families.json" beside the JSON driver
// descriptions). The text form of a device with a Modbus variable whose
// metadata is accepted is the grouped view (types, family groups, phases);
// a families file that cannot be read then fails the request with a
// CoreException. Every other request gets the ungrouped view
// (XCViewXmlCreatorGMODBUSLegacy), which always answers a document; there a
// missing or malformed families file is only logged at ERR.
int viewXmlCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id,
                           const XmlDocument& params);

// At a start or a reload, before any view is asked: when one of the drivers
// is a Generic Modbus device whose variables name families (so that its
// text view is made from the families file) and that file cannot be used,
// the file is named once for this load, in the line its first text view
// would give (the views served after it add none). Nothing is said while no
// such device is configured.
void nameUnusableFamiliesFileNeededBy(const std::vector<XCDriver*>& drivers);
