#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "foundation/text/XCStringT.h"

// What an import changes in the configuration folder, undone when a save
// of it fails: before the import every file of the folder (sub-folders
// included) is kept under a second name in a hidden folder of its own
// (a hard link, which needs no room on a full card; a copy where the file
// system has no links). Undoing renames each kept file back over whatever
// the import left at its name (a file it replaced or removed comes back)
// and removes the files the import added; keeping drops the second names.
//
// The list of the kept files is written last when the undo begins and
// removed first when the import is kept: an undo folder holding its list is
// one that a crash left in the middle of an import, and is applied at the
// next start (applyLeftOver); one without its list was never complete, and
// nothing had changed yet.
class ConfigFolderUndo {
public:
    ConfigFolderUndo() = default;
    ConfigFolderUndo(const ConfigFolderUndo&) = delete;
    ConfigFolderUndo& operator=(const ConfigFolderUndo&) = delete;
    // A begun undo that was neither undone nor kept is kept.
    ~ConfigFolderUndo();

    // Keeps the files of the folder (a system path ending in "/") and
    // checks that it takes `room` more bytes (the size of what the import
    // writes). False, with why ("<folder>: <reason>") and nothing changed,
    // when it cannot: the import must not start.
    bool begin(const XCWString& folder, int64_t room, XCWString& why);
    // Puts the folder back as begin found it. False when a file could not
    // be put back (logged).
    bool undo();
    // The import stays: the second names go.
    void keep();

    // What applyLeftOver found.
    enum LeftOver { NoneLeft, PutBack, NotPutBack, Incomplete };
    // Puts the configuration folder back as an import that a crash ended
    // found it, when that import left its undo; the undo folder goes in
    // every case.
    static LeftOver applyLeftOver(const XCWString& folder);

    // The name of the hidden folder inside the configuration folder, and
    // of the list of kept files within it.
    static const char* const kFolderName;
    static const char* const kListName;

private:
    void removeKept();
    bool putBackKept();

    std::string m_folder;          // host path ending in "/"
    std::set<std::string> m_files; // relative paths kept
    bool m_begun = false;
};
