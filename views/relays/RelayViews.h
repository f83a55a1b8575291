#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The protection relays' entries of the per-device-type table, as one table
// of units: each row names its model, its view creator, its variable
// selection (with the kinds that skip the graph-or-table test), its
// support variables for the device state, its channel set-up page
// (readSetup, parameter "ch" with the channel number) and its channel
// set-up writer (RelayChannelSetupWriter). A row without a piece leaves
// that slot empty, which the services answer as "nothing to show".

int viewXmlCallbackRALON(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int viewXmlCallbackTITO(XCDriver* driver, XmlDocument& out, const XCWString& type,
                        const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int viewXmlCallbackBAGIK(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int viewXmlCallbackLIJIS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int viewXmlCallbackHUZIX_MODOR(XCDriver* driver, XmlDocument& out, const XCWString& type,
                               const XCDriverLayoutMetrics* metrics, const XCWString& id,
                               const XmlDocument& params);
int viewXmlCallbackNURIL(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackNURIL(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackLIJIS(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackHUZIX_MODOR(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                     const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int readSetupCallbackLIJIS(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackHUZIX_MODOR(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                                 const XCDriverLayoutMetrics* metrics, const XCWString& id);
int deviceStateCallbackLIJIS(XCDriver* driver, XCString& out);
int deviceStateCallbackHUZIX_MODOR(XCDriver* driver, XCString& out);
int viewXmlCallbackFINID(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int varsSelectionCallbackRALON(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackTITO(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackBAGIK(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int varsSelectionCallbackFINID(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int readSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int readSetupCallbackFINID(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
int deviceStateCallbackRALON(XCDriver* driver, XCString& out);
int deviceStateCallbackTITO(XCDriver* driver, XCString& out);
int deviceStateCallbackBAGIK(XCDriver* driver, XCString& out);
int deviceStateCallbackFINID(XCDriver* driver, XCString& out);

// The channel number of the first parameter that begins with "ch=": the
// rest read as a decimal integer (leading white space and a sign allowed,
// reading stops at the first other character, nothing readable gives 0).
// False when no parameter begins with "ch=".
bool relaySetupChannel(const std::vector<XCWString>& params, int& channel);

// The registrations of every unit: 1 when every slot was stored.
int registerRALONXmlCreators();
int registerTITOXmlCreators();
int registerBAGIKXmlCreators();
int registerLIJISXmlCreators();
int registerHUZIX_MODORXmlCreators();
int registerNURILXmlCreators();
int registerFINIDXmlCreators();
void registerViewsRelays();
