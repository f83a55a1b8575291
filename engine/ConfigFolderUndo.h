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

    // The name of the hidden folder inside the configuration folder.
    static const char* const kFolderName;

private:
    void removeKept();

    std::string m_folder;          // host path ending in "/"
    std::set<std::string> m_files; // relative paths kept
    bool m_begun = false;
};
