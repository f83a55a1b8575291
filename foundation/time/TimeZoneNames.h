#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// A fixed table of 75 zone names with their Windows zone names and standard
// offsets, for converting without a zone file and for peers that name zones
// the Windows way. Lookups compare whole texts, case included, and the first
// matching row wins.

// The standard offset in seconds east of UTC; 0 for a name not in the table.
int32_t getStandardOffsetByZoneName(const XCWString& zoneName);

// The Windows zone name of a zone name, or an empty text.
XCWString ianaToWindowsZoneName(const XCWString& zoneName);

// The zone name of a Windows zone name, or an empty text.
XCWString windowsToIanaZoneName(const XCWString& windowsName);
