#pragma once

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable-selection callback of the Generic Modbus device types: the
// request must meet the driver's own selection types and ask for events,
// forced values, SCADA, reports or a graph or table type; the device's
// selection then answers. Any other request gets no document (0).
int varsSelectionCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                 const XCDriverLayoutMetrics* metrics, const wchar_t* id);

// Registers the view and selection callbacks under both Generic Modbus type
// codes.
void registerViewsGeneric();
