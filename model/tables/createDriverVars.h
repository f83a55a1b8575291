#pragma once

class XCDriverVars;

// The variable table of a driver type, by its type name ("BABA", "R$CAL",
// ...), matched exactly and case-sensitively. The new table is empty and
// owned by the caller; null for a null name or a name of no driver type.
//
// The tables of the described types ("MODOR", "HUZIX", "VAGAR",
// "RSLINEGIMAN", "RSLINETEZUX") load the JSON description of the type
// first; a missing or unreadable description throws the loader's
// Domain::CoreExceptionNS::CoreException (code 3), and no table is left.
XCDriverVars* createDriverVars(const wchar_t* typeName);

// createDriverVars, then the table's createVariables; null when there is no
// table or createVariables fails (the table is deleted then). Exceptions of
// either step reach the caller with nothing left allocated.
XCDriverVars* createFilledDriverVars(const wchar_t* typeName);
