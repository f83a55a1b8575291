#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The callbacks of the power-factor regulators that exist before their
// views: the BOKOS variable selection (the common selection rule, EVENT,
// SCADA and REPORT exempt from the graph-and-table test) and its capacitor
// steps set-up page. Both answer 0 for a driver of another model.
int varsSelectionCallbackBOKOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
// The VEBOX and ROPOD variable selections, by the same rule.
int varsSelectionCallbackVEBOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackROPOD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int readSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);

// Registers them under the regulators' type codes.
void registerViewsRegulators();
