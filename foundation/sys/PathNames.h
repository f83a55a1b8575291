#pragma once

#include "foundation/text/XCStringT.h"

// Operations on path and file name texts; none of them touches a file.

// The parent directory of a path, ending with "/": the text before its last
// "\" (or, without one, its last "/"); a separator that ends the path is
// passed over first, so "/a/b/" gives "/a/". False, with out = path, when
// there is no separator to cut at.
bool getParentDirectory(const XCWString& path, XCWString& out);

// Splits a path after its last "/": the directory keeps the "/" (empty
// without one), the name is the rest.
void splitPathName(const XCWString& path, XCWString& name, XCWString& directory);

// Replaces each of ' ? ! \ / < > : " | * # . by "_"; a result that is one of
// the reserved device names (CON, AUX, COM1-9, LPT1-9, PRN, NUL, case
// included) gets "_" between each two characters ("C_O_M_1"). True.
bool makeSafeFileName(XCWString& name);

// False when the name is empty, begins or ends with white space, holds one
// of the characters makeSafeFileName replaces, holds white space inside
// without allowBlanks, or is a reserved device name.
bool isValidFileName(const wchar_t* name, bool allowBlanks);

// The path of `to` relative to the directory `from` (written without a
// trailing separator): "../" once plus once per separator of `from` after
// their common directory, then the rest of `to`. Equal paths give `to`.
XCWString& relativePath(const XCWString& from, const XCWString& to, XCWString& out);
