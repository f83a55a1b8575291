#pragma once

#include <cstdint>
#include <memory>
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
//
// The data files the import renames or parks (a file it removes keeps a
// name of its own until the import holds) are journaled in the undo folder,
// each move appended and flushed before it is made, and after the folder
// of the move before it is flushed (a record on disk means that the moves
// before it are too). A journaled move whose
// new name is there was made; one whose new name is not was never made (or
// was put back already) and is passed over. The import holds once the list
// of kept files is gone: a start that finds an undo folder with its list
// undoes the configuration and every move, the last first; one without its
// list keeps the import and removes the parked files that are left.
//
// Putting the moves back can be run again: each move is marked in its
// journal record (in place, flushed) before it is put back, so that an
// undo that a crash cut short, whether that of the failed import or that
// of the start after it, goes on from where it stopped and never moves a
// file a second time (each put-back's folder is flushed before the next
// mark is written, so that a mark on disk means the put-backs after it
// are too); and a put-back never replaces a file that stands at
// the old name. A journal that takes no mark (a failing card, a file size
// limit) is removed before the rest is put back without it: no later undo
// can then move a file twice, and only a crash in that put-back leaves
// files under their temporary names.
namespace import_journal {
struct Journal;
}

class ConfigFolderUndo {
public:
    ConfigFolderUndo();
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

    // Journals a move of a data file (system paths) before it is made:
    // parked when the move takes a file the import removes out of sight.
    // False (logged with why) when the journal takes no more: the move
    // must not be made.
    bool noteMove(bool parked, const XCWString& from, const XCWString& to, XCWString& why);
    // Puts back every data-file move noted so far, the last first (see
    // above); dataFiles is the number of data files back under their old
    // names. Once: later moves are refused. False when one could not be
    // put back (logged).
    bool putBackData(int& dataFiles);
    // The import holds: the folders of its data-file moves are flushed,
    // then the list goes, so that from here a start keeps the import. Its
    // parked files are then removed, and keep drops the rest. False, with
    // why ("<folder>: <reason>") and nothing changed, when a folder cannot
    // be flushed: the import must be undone.
    bool hold(XCWString& why);

    // What applyLeftOver found.
    enum LeftOver { NoneLeft, PutBack, NotPutBack, Incomplete, Finished };
    // Puts the configuration folder and the data files back as an import
    // that a crash ended found them, when that import left its undo
    // (PutBack, or NotPutBack when something could not be); dataFiles is
    // the number of data files put back under their old names. An import
    // that held is finished instead: its parked files are removed
    // (Finished, dataFiles the number removed). Only moves inside
    // dataFolder (a system path) are followed. The undo folder goes in
    // every case.
    static LeftOver applyLeftOver(const XCWString& folder, const XCWString& dataFolder, int& dataFiles);

    // The name of the hidden folder inside the configuration folder, and
    // of the list of kept files within it.
    static const char* const kFolderName;
    static const char* const kListName;
    static const char* const kMovesName;

private:
    void removeKept();
    bool putBackKept();
    void closeMoves();

    std::string m_folder;          // host path ending in "/"
    std::set<std::string> m_files; // relative paths kept
    bool m_begun = false;
    int m_moves = -1;                                   // the journal of data-file moves, once opened
    std::unique_ptr<import_journal::Journal> m_journal; // the moves noted
    bool m_dataPutBack = false;
};
