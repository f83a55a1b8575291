#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The view callback of the Generic Modbus device types. For each request it
// reads the families file ("gmodbus_families.json" beside the JSON driver
// descriptions); a missing or malformed file is logged at ERR and the view is
// built all the same. The view is the ungrouped one
// (XCViewXmlCreatorGMODBUSLegacy), which always answers a document.
int viewXmlCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id,
                           const XmlDocument& params);
