#pragma once

#include "foundation/text/XCStringT.h"

// Finds the style (".XSTY"), screen (".XSCN") and report (".XRPT") file of a
// name in a folder (a path ending with "/"). Such files are named
// owner "." name extension; the first file matching folder + "*." + name +
// extension gives out = its owner part (the title before its last "."), so
// Plant.north.XSTY searched with north gives Plant. False, with out
// unchanged, when nothing matches or the name is not plain text (see
// isPlainLookupName).
bool findXstyFile(const XCWString& folder, const XCWString& name, XCWString& out);
bool findXscnFile(const XCWString& folder, const XCWString& name, XCWString& out);
bool findXrptFile(const XCWString& folder, const XCWString& name, XCWString& out);
