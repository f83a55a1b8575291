#pragma once

#include "foundation/text/XCStringT.h"

// Helpers for finding a document by a name that is put into a file-name
// pattern ("*." + name + ".XSTY").

// True when the name can stand in a file-name pattern as plain text: it
// holds no "/" (which would reach into another folder), no wildcard ("*",
// "?", "["), and no control character (NUL included).
bool isPlainLookupName(const XCWString& name);

// True when the name, joined to a folder, names an entry of that folder: it
// is not empty, ".." or ".", and holds no "/" and no control character.
bool isPlainFileName(const XCWString& name);

// True when the name, put into a path below a folder, cannot lead out of
// it: not empty, and without "/", "\", "..", NUL or another control
// character.
bool isFolderBoundName(const XCWString& name);

// The title (the name without its extension) of the first entry matching
// the pattern (a folder, "/", then a wildcard pattern) that is not a
// directory. False, with out unchanged, when none matches.
bool findFirstFileTitle(const XCWString& pathWithPattern, XCWString& out);
