#pragma once

#include <string>

#include "foundation/text/XCStringT.h"

struct DriverConfigRecord;

// JSON driver descriptions: the file "driverJson/" + type + ".json" of the
// shared-data folder describes a driver type. It is read on first use and
// kept for the whole run; callers receive copies.

// The description of the driver type (exact case), read and cached on first
// use with the energy split applied; later calls return a copy of the
// cached record and mandatoryInfo no longer matters. A failed read caches
// nothing, so the next call reads the file again.
//
// Throws Domain::CoreExceptionNS::CoreException, and nothing else, for
// outside input (callers that load on behalf of an import or an HTTP
// request catch it):
// - code 3 "Driver type '<type>' is not a valid description name!" for a
//   type that isDriverJsonName refuses; no file is opened;
// - code 3 "File '<path>' is missing or bad formatted!" when the file
//   cannot be read or does not parse as JSON;
// - the failures of DriverConfigFromJsonCreator (missing keys, names outside
//   their lists, a gap in "info" when mandatoryInfo is set, an unknown
//   connection type, a single block with a variable without "Group").
DriverConfigRecord loadDriverConfigFromJson(const XCWString& type, bool mandatoryInfo);

// Forgets every description read so far: the next use of a type reads its
// file again (for a caller whose shared-data folder changed, such as a test
// that tries a missing file after other uses of the same type).
void forgetDriverDescriptions();

// Why a description the cache holds no longer reads as it did ("<file>:
// <reason>", the first such, as JsonDocument::fileRefusal gives it); empty when each still reads. A reload
// that would keep descriptions its start could not take again is refused on it, as the start was.
std::string unreadableDriverDescription();

// True when the name can only name a file inside "driverJson/": not empty,
// and without "/", "\", "..", zero units or other control characters.
bool isDriverJsonName(const XCWString& name);

// The path of the description file of a name: the shared-data folder, then
// "driverJson/", the name and ".json". Empty for a name that
// isDriverJsonName refuses.
XCWString driverJsonPath(const XCWString& name);

// Every described variable of family other than NONE and sample ENERGY (7)
// becomes three: itself with sample STANDARD (0), and at the end of its
// block a copy named name + "B" (sample BEGIN, aggregation FIRST (11)) and
// one named name + "E" (sample END, aggregation LAST (7)), both without
// refresh and not stored. Each split is logged.
void splitEnergyVariables(DriverConfigRecord& record);
