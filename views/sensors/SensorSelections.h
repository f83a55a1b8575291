#pragma once

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable-selection callbacks of the wireless sensors VULIN and DETI:
// the request must meet the sensor's own selection types and, unless it
// asks for events, SCADA or reports, the graph-and-table types; the
// sensor's flat selection then answers, with a single choice for events,
// SCADA and reports.
int varsSelectionCallbackVULIN(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackDETI(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);

// Registers both callbacks under the sensors' type codes.
void registerViewsSensors();
