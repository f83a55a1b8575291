#pragma once

class XCDriverVars;

// The variable table of a driver type, by its type name ("BABA", "R$CAL",
// ...), matched exactly and case-sensitively. The new table is empty and
// owned by the caller; null for a null name or a name without a registered
// maker.
//
// The makers are registered by the driver layer, which knows the types: its
// registry of driver types installs one maker per type when it is built
// (start-up, or the first look-up of a driver type). The tables of the
// described types ("MODOR", "HUZIX", "VAGAR", "RSLINEGIMAN",
// "RSLINETEZUX") load the JSON description of the type first; a missing or
// unreadable description throws the loader's
// Domain::CoreExceptionNS::CoreException (code 3), and no table is left.
XCDriverVars* createDriverVars(const wchar_t* typeName);

// createDriverVars, then the table's createVariables; null when there is no
// table or createVariables fails (the table is deleted then). Exceptions of
// either step reach the caller with nothing left allocated.
XCDriverVars* createFilledDriverVars(const wchar_t* typeName);

// Builds the empty table of a type; the type name is given.
typedef XCDriverVars* (*DriverVarsMaker)(const wchar_t* typeName);

// Registers the maker of a type name; a name already registered keeps its
// first maker. Null names or makers are ignored. Safe in any thread.
void registerDriverVarsMaker(const wchar_t* typeName, DriverVarsMaker make);
