#pragma once

#include <cstdio>

#include "foundation/text/XCStringT.h"

// File and directory calls on the system's wide paths.
//
// Each path becomes its UTF-8 form and is put under the host root
// (XCHostPath) at the moment of the call; a path holding a zero unit is
// refused as if the file did not exist. The plain calls return the C
// library's result unchanged.

// fopen; the stream or null.
FILE* fopenW(const XCWString& path, const XCWString& mode);
// open; the descriptor or -1.
int openFileW(const XCWString& path, int flags, unsigned mode);
// rename; 0 on success.
int renameFileW(const XCWString& from, const XCWString& to);
// Moves the file aside to the first free name of path + suffix, path +
// suffix + ".2", ".3", ...: a file already at such a name is never written
// over. True with the new name in keptAs; false (the file left where it
// is) when it cannot be moved.
bool moveFileAsideW(const XCWString& path, const wchar_t* suffix, XCWString& keptAs);
// remove; 0 on success.
int removeFileW(const XCWString& path);

// Copies the source file over the destination. The copy is written beside
// the destination and renamed over it once every byte is written and
// flushed, so the destination is either the old file or the whole copy. A
// new destination gets the permissions 0600, an existing one keeps its own.
// False when the source cannot be read or the copy cannot be written.
bool copyFileW(const XCWString& source, const XCWString& destination);

// Creates every missing directory of the path's directory part (everything
// up to its last "/"), one component at a time with mkdir; nothing is run.
// True when that directory exists afterwards, also when the part is empty.
bool createParentDirectories(const XCWString& path);

// Makes the directory path (ending with "/") a work folder private to this
// process's user in a shared place such as "/tmp": missing parents are
// created, a symbolic link or other non-directory standing at its name is
// removed (never followed), and the folder gets mode 0700. False when the
// folder cannot be made, or belongs to another user.
bool createPrivateDirectory(const XCWString& path);

// Creates a new file of this process's own in the folder (a path ending
// with "/", created when missing): its name is the prefix and six random
// characters, made by mkstemp with mode 0600, so nothing that stood there
// before (a file or a planted link) is ever opened or followed. The open
// descriptor (and the file's system path in path), or -1.
int createPrivateFileW(const XCWString& folder, const wchar_t* prefix, XCWString& path);

// Opens for reading a file a host program leaves at a fixed name in a
// shared folder such as "/tmp": only a regular file (a link is not
// followed) owned by this process's user or by root, which no other local
// user can have placed or can swap afterwards. The descriptor, or -1.
int openHostFileInSharedFolder(const char* systemPath);

// Copies every file and subdirectory of the source directory into the
// destination directory (created when missing), recursively. A "/" is
// added to each path unless it already ends with "/" or "\". True when
// every entry was copied; entries that fail are skipped.
bool copyDirectoryTree(const XCWString& source, const XCWString& destination);

// Lists the directory; with recurse each subdirectory is handled the same
// way first and then removed, with removeFiles each file is removed.
// Finally the directory itself is removed when it is empty. Symbolic links
// are removed as files and never followed. Returns 0.
int removeDirectoryTree(const XCWString& directory, bool recurse, bool removeFiles);

// Renames every entry of the directory (ending with "/") whose name matches
// oldPrefix + "*.*" to newPrefix + the rest of its name. False when a rename
// failed for another reason than a vanished entry, or when a prefix holds a
// "/" or a control character and could move files out of the directory.
bool renamePrefixedFiles(const wchar_t* directory, const wchar_t* oldPrefix, const wchar_t* newPrefix);

// Removes the directory when it holds nothing but "." and "..". True when it
// was removed; false when an entry is left, the path is empty or rmdir
// fails.
bool removeDirectoryIfEmpty(const wchar_t* directory);
