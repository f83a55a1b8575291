#pragma once

#include <cstdint>
#include <map>

#include "foundation/text/XCStringT.h"

// The index of the registered driver types (ModelRegistry): it ties every
// driver type name (device model, line or
// converter type, container, engine or virtual driver) to its fixed code from
// 0 to 250. The codes are the common index of the driver-type table, the
// device catalogue and the per-device-type callback table of the views, so
// they are fixed numbers and never positions in a sorted list.
//
// Names are case-sensitive ASCII texts, ordered byte by byte. Both maps are
// complete on first use and never change afterwards, so every look-up may
// run in any thread.

typedef std::map<XCString, uint16_t> DriverTypeIndexMap;
typedef std::map<uint16_t, XCString> DriverTypeNameMap;

// The code of a type name. A name that is not in the table throws
// Domain::CoreExceptionNS::CoreException code 3,
// "Driver '<name>' not found in the map!".
uint16_t driverTypeIndex(const XCString& name);

// The name of a code (a copy). A code without a name (181, anything above
// 250, negative values) throws CoreException code 3,
// "Driver with index <code> was not found in the map!".
XCString driverTypeName(int32_t index);

// The whole name-to-code map (250 names).
const DriverTypeIndexMap& getDriverTypeIndexMap();

// The code-to-name map, the exact inverse of the name-to-code map.
const DriverTypeNameMap& getDriverTypeNameMap();
