#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlDocument;

// The per-device-type callback table. Every device model that has a view,
// a variable selection or a set-up page registers plain functions for its
// type code here; the devices services find a driver's entry by its type
// name and call the entry's functions, so the services never know the
// models. Every callback returns non-zero when it did its work.
//
// The table has one entry per type code 0..250. It is filled once at
// start-up by registerXmlCreators (engine), on the main thread before the
// HTTP server starts, and only read afterwards, from any thread, without a
// lock. Entry 0 is never registered: an unknown type falls back to it, so
// every call-through answers 0.

// The view document of the driver (an empty document to fill).
typedef int (*ViewXmlCallback)(XCDriver* driver, XmlDocument& out, const XCWString& type,
                               const XCDriverLayoutMetrics* metrics, const XCWString& id,
                               const XmlDocument& params);
// The view written as text straight into the response.
typedef int (*ViewStreamCallback)(XCHttpResponse& response, const XCHttpRequestHeader& head, XCDriver* driver,
                                  const XCWString& type, const XCDriverLayoutMetrics* metrics,
                                  const XCWString& id, const XmlDocument& params);
// The variable selection document for the requested selection types; id is
// the request's id text (for a remote engine, a device of that engine).
typedef int (*VarsSelectionCallback)(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                                     const XCDriverLayoutMetrics* metrics, const wchar_t* id);
// Appends the model's part of the device state (UTF-8 XML text).
typedef int (*DeviceStateCallback)(XCDriver* driver, XCString& out);
// The set-up page as text; params are "name=value" in request order.
typedef int (*ReadSetupCallback)(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                                 const XCDriverLayoutMetrics* metrics, const XCWString& id);
// Applies a posted set-up.
typedef int (*WriteSetupCallback)(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                                  const XCWString& id);
// A model-specific check; stored, called by nothing.
typedef int (*ModelCheckCallback)(XCDriver* driver);
// The filter page as text.
typedef int (*ReadFilterCallback)(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                                  const XCDriverLayoutMetrics* metrics);

// The callbacks of one type code, in slot order; a null slot means nothing
// is registered. The driver-type registry (drivers/framework/ModelRegistry)
// holds a pointer to its type's entry once the table is filled, so a type's
// view callbacks are registered in one place and seen from both sides.
struct DriverViewCallbacks {
    ViewXmlCallback view;
    ViewStreamCallback viewStream;
    VarsSelectionCallback varsSelection;
    DeviceStateCallback deviceState;
    ReadSetupCallback readSetup;
    WriteSetupCallback writeSetup;
    ModelCheckCallback modelCheck;
    ReadFilterCallback readFilter;
};
typedef DriverViewCallbacks DriverTableEntry;

enum : unsigned { kDriverTableSize = 251 };

// The table (entries 0..250).
extern DriverTableEntry driverTable[kDriverTableSize];

// Setters: store the function for the code and return 1; a code above 250
// stores nothing and returns 0. A later registration replaces an earlier.
int registerViewCallback(unsigned code, ViewXmlCallback callback);
int registerViewStreamCallback(unsigned code, ViewStreamCallback callback);
int registerVarsSelectionCallback(unsigned code, VarsSelectionCallback callback);
int registerDeviceStateCallback(unsigned code, DeviceStateCallback callback);
int registerReadSetupCallback(unsigned code, ReadSetupCallback callback);
int registerWriteSetupCallback(unsigned code, WriteSetupCallback callback);
int registerModelCheckCallback(unsigned code, ModelCheckCallback callback);
int registerReadFilterCallback(unsigned code, ReadFilterCallback callback);

// Every slot of every entry becomes null.
void clearDriverTable();

// The entry of a driver: its type name (getType) turned into a code by the
// driver-type table. A name the table does not know (logged there as "Driver
// '…' not found! …") or a code outside 0..250 logs "No entry in
// 'driverTable' for driver '<name>'!" at level ERR and gives entry 0.
const DriverTableEntry& getDriverTableEntry(const XCDriver& driver);

// The answer of the view, view-stream and selection call-throughs when the
// builder raised a failure (CoreException or a standard exception): it is
// logged at ERR with the device's name, and the caller answers the request
// with an error (500) instead of a document.
enum : int { kViewCallbackFailed = -1 };
// What a view callback of a mirrored device answers for a view its central
// server has never been given while the building does not answer: the
// request is answered 503, the view comes once the building answers.
enum : int { kViewCallbackAwaited = -2 };

// Call-throughs: 0 without calling anything when the driver's slot is
// empty, else the callback's result (kViewCallbackFailed for a failure of
// the view, view-stream and selection builders).
int callViewCallback(XCDriver* driver, XmlDocument& out, const XCWString& type,
                     const XCDriverLayoutMetrics* metrics, const XCWString& id, const XmlDocument& params);
int callViewStreamCallback(XCHttpResponse& response, const XCHttpRequestHeader& head, XCDriver* driver,
                           const XCWString& type, const XCDriverLayoutMetrics* metrics, const XCWString& id,
                           const XmlDocument& params);
int callVarsSelectionCallback(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                              const XCDriverLayoutMetrics* metrics, const wchar_t* id);
int callDeviceStateCallback(XCDriver* driver, XCString& out);
int callReadSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString& id);
int callWriteSetupCallback(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                           const XCWString& id);
int callReadFilterCallback(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics);

// Runs every view registration of ViewRegistrations.list once, then hands
// each filled entry to the driver-type registry. The engine calls it through
// registerXmlCreators; calling it again does nothing.
void runViewRegistrations();
// How many times the registrations have run (0 or 1).
int viewRegistrationRuns();
