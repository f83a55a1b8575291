#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The callbacks of the remote charge-point engines (types 214 to 221). A
// request whose device id names one of the engine's remote devices
// ("<engine>.<remote device>") is answered by the remote engine through the
// engine driver's forwarding (ids and parameters percent-encoded there);
// one for the engine itself is built here.
//
// The view: the remote device's view, else the engine's own
// (XCViewXmlCreatorFUHUS). The set-up page and the posted set-up: only for a
// remote device (0 otherwise). The selection: the engine's own selection
// for the engine itself or while the engine lists its own variables; for a
// remote device of an engine that resolves them on request, the remote
// engine's selection, else the selection a temporary driver of the remote
// device's type builds (fuhusTemporaryDriverSelection).
int FUHUSViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                         const XCDriverLayoutMetrics* metrics, const XCWString& id,
                         const XmlDocument& params);
int FUHUSVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int FUHUSReadSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString& id);
// 1 when the remote engine took the set-up (an HTTP status of 2xx), else 0.
int FUHUSWriteSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);

// The selection of a remote device built on this server from its
// description (the engine's writeRemoteDeviceXml): a temporary driver of the
// description's type, made by the device factory only (a line, container or
// engine type makes none), loaded from the description, started, entered in
// the registry for the selection and taken out of it again before it is
// stopped and deleted. Every wait for it is bounded by waitMs; a start or
// stop not reported in time gives 0. 0 as well when the description cannot
// be read, creates no driver or does not load, and when a driver of that
// name or id exists here already (the temporary one never stands in for
// it).
int fuhusTemporaryDriverSelection(XCDriver* engine, const XCWString& remoteName, XmlDocument& out,
                                  const SelectionTypeSet& selection, const XCDriverLayoutMetrics* metrics,
                                  const wchar_t* id, unsigned waitMs);

// The callbacks of the engines of this system's own servers (types 183 and
// 184: a central server's building servers). Only a request for one of the
// engine's mirrored devices ("<engine>.<device>") is answered, from the
// building server through the engine driver's forwarding with the driver's
// login and every id of the answer in its central name; the engine itself
// has no view, selection or set-up page of its own here (0).
int remoteEngineViewXmlCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                                const XCDriverLayoutMetrics* metrics, const XCWString& id,
                                const XmlDocument& params);
int remoteEngineVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                      const XCDriverLayoutMetrics* metrics, const wchar_t* id);
