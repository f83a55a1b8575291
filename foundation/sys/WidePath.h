#pragma once

#include <string>

#include "foundation/text/XCStringT.h"

// Conversion of the system's wide paths to the bytes the host is called with.
//
// A path is wide text in the system and UTF-8 towards the C library. The
// host root (XCHostPath) is put in front only here, at the moment a file is
// opened, listed, renamed or removed, so stored paths keep the system's form.

// The UTF-8 form of a wide path. False when the path holds a zero unit, which
// would silently cut the path short at the C library.
bool widePathToUtf8(const XCWString& path, std::string& out);

// The host path of a wide system path: its UTF-8 form with the host root in
// front. False as widePathToUtf8.
bool widePathToHost(const XCWString& path, std::string& out);

// The same for a narrow (UTF-8) system path. False when the path is null.
bool narrowPathToHost(const char* path, std::string& out);

// True when one of the path's components is "..", so the path could leave
// the folder it names (or the host root put in front of it).
bool pathClimbsUp(const std::string& utf8Path);
