#pragma once

#include "foundation/text/XCStringT.h"

// The checks that keep names taken from an editor's request body inside the
// staging folders, and the writing of staged files.
//
// A name part (an item's id or name, a calendar name) becomes one piece of
// a file name: it may be empty, but holds no "/", no ".." and no control
// character (NUL included), so that it never names a file of another
// folder. A folder text (an image's "path") is relative to a staging or
// images folder: "/" and "\" separate its folders, but it does not begin
// with either, holds no ".." and no control character.
bool isStagingNamePart(const XCWString& text);
bool isStagingFolderText(const XCWString& text);

// Writes the bytes as the whole file at the system path, creating its
// missing parent folders (without any shell); the file is replaced
// atomically. False when it could not be written completely.
bool writeStagedBytes(const XCWString& path, const XCString& bytes);
