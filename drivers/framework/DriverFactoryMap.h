#pragma once

#include <map>

#include "foundation/text/XCStringT.h"

class XCDriver;

// A registry of driver creation functions by wide type name, for models that
// build themselves from their JSON description. It is filled by explicit
// registration calls, never by static initialisers (which the linker drops
// from the static library); the driver types of this build are registered
// in ModelRegistry. It has no lock: it is created and filled while the
// program initialises, in one thread.

// Creates a new driver of the named type, or answers null.
typedef XCDriver* (*DriverFactoryFunction)(const wchar_t* typeName);

typedef std::map<XCWString, DriverFactoryFunction> DriverFactoryMap;

// The map, created empty on the first call (and again after
// destroyDriverFactoryMap).
DriverFactoryMap& getDriverFactoryMap();

// Stores the function for the name; a later registration of a name already
// present is ignored.
void registerDriverFactory(DriverFactoryMap& map, const wchar_t* typeName, DriverFactoryFunction create);

// Calls the function registered for the name with the name and returns its
// driver; null, calling nothing, when the name is not registered.
XCDriver* createDriverByName(DriverFactoryMap& map, const wchar_t* typeName);

// Deletes the map with its entries; the next getDriverFactoryMap creates a
// new, empty one.
void destroyDriverFactoryMap();
