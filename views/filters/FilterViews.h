#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The views and selections of the active filters (MAMON, JOFOR and
// JOFORTCP), the wireless sensors (VULIN, DETI) and the capacitor-bank
// regulators (GASOL, BOKOS, VEBOX, ROPOD): one table of models, each row
// its codes, its device test, its creators and its selection rule. The
// models whose view is not built yet have their selection only.
//
// The device tests: JOFOR, or the inner JOFOR of a JOFORTCP container;
// BOKOS, VEBOX and ROPOD their own class; the others the driver as it
// comes.
XCDriver* castToJOFORDevice(XCDriver* driver);

int viewXmlCallbackMAMON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackMAMON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int viewXmlCallbackJOFOR(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackJOFOR(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int viewXmlCallbackVULIN(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackVULIN(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int viewXmlCallbackDETI(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int varsSelectionCallbackDETI(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int viewXmlCallbackGASOL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackGASOL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackBOKOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int readSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int viewXmlCallbackVEBOX(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackVEBOX(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int viewXmlCallbackROPOD(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackROPOD(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);

// Registers every row under its codes.
void registerViewsFilters();
