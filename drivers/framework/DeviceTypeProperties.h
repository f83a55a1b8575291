#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

// Fixed answers about a driver type, asked before or without a driver of
// that type, from the registration its exact type token (case-sensitive) is
// indexed to (ModelRegistry). Nothing here
// fails: a type without an entry gives false, nothing or 0.

// Appends to out (which is not cleared first) the names of the channel
// types through which a driver of the type may be reached, and answers
// whether the type has an entry that allows a connection. The RS-485 line
// gateway "LINENOTU" answers the channels of its catalogue entry.
bool getAllowedChannelTypes(const XCWString& type, std::vector<XCWString>& out);

// The highest and the lowest valid station number (bus address) of a device
// of the type. A type without a row logs "Driver '<type>' with no maxStNum
// set! Returning 0..." (or "minStNum") at level ALERT and answers 0.
int getMaxStationNumber(const XCWString& type);
int getMinStationNumber(const XCWString& type);

// The device and engine types of the catalogue (no lines, no virtual
// types): the device status tree checks each such driver against the
// requesting user's rights.
bool isCatalogueDriverType(const XCWString& type);

// The types the system supports as devices.
bool isSupportedDriverType(const XCWString& type);

// True when the parent type's catalogue entry lists the child type among
// its allowed children, whatever maximum count is stored with it; false
// when the parent type has no entry.
bool isAllowedChildType(const XCWString& childType, const XCWString& parentType);
