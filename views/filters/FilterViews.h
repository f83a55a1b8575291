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
// The BOKOS regulator itself; null for a driver of any other class.
XCDriver* castToBOKOSDevice(XCDriver* driver);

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
int viewXmlCallbackBOKOS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackBOKOS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int readSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
// The capacitor steps' modes (0 OFF, 1 ON, 2 AUTO) posted as the step
// set-up page names them ("capacitor<step>:<device>.status", step 0 to 15),
// written to the regulator by its polling thread. The steps the body does
// not name keep the modes read from the device first. 0, with nothing sent
// to the device, for a driver that is not a BOKOS, a body that names none of
// this device's steps, or a value that is not a mode; 0 as well when the
// regulator did not answer within the driver's step request limit.
int writeSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);
// The BOKOS row alone (type 70): view, selection, set-up page and its
// writer; 1 when every entry was stored.
int registerBOKOSXmlCreators();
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
