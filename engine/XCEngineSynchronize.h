#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class ConfigFolderUndo;
class EngineSynchronizeApplicationsComparer;
class XCHttpTaskProgress;
class XmlDocument;
class XmlNode;

// The import of an application exported by the desktop editor.
//
// The editor stages the exported files in the temporary configuration and
// images folders through the editing-lock services; synchronize then asks
// the comparer whether the application may be imported at all, adapts the
// data files of the running application to the changed device tree, events
// and calculated variables while the old configuration is still in force,
// imports the staged sections into the configuration and images folders
// (stamping each section's change stamp), restarts the engine or reloads
// only the application document, and gives the application a new stamp.
//
// Each section is announced by a ".xsyn" document in the temporary folder;
// without it (or when it does not parse) the section has not changed. Names,
// ids and folder texts read from staged documents never leave their folder:
// one that would is skipped and logged.
//
// Data files of a device, event or group are moved or renamed only while
// its writer is held off (the driver's or the event's file lock; within
// synchronize, until the import holds or is undone, so that nothing is
// stored under a name the undo needs), and renames go through temporary
// names, so two items that swap names keep both histories and no rename
// ever replaces an existing file. A file that cannot take one of its names
// stops the import. Names are
// matched literally: "*", "?" and "[" in a name match only themselves.
class XCEngineSynchronize {
public:
    // Throws Domain::CoreExceptionNS::CoreException (code 0) for a null
    // comparer.
    explicit XCEngineSynchronize(EngineSynchronizeApplicationsComparer* comparer);
    virtual ~XCEngineSynchronize();
    XCEngineSynchronize(const XCEngineSynchronize&) = delete;
    XCEngineSynchronize& operator=(const XCEngineSynchronize&) = delete;

    // The whole import. editorTree is the staged "commSystem.xsyn",
    // engineTree the configuration folder's "default.xcfg" (empty documents
    // when missing). True when the import ran; false, with the error texts in
    // answer, when it was refused (nothing changed) or a section stopped it.
    bool synchronize(const XmlDocument& editorTree, const XmlDocument& engineTree,
                     XCHttpTaskProgress& progress, bool setupLines, XmlDocument& answer);
    // The last step: a full restart (with the line set-up when setupLines)
    // when a section asked for one, else a reload of the application
    // document, the unit set-ups and the views as the sections ask.
    void restartEngine(XCHttpTaskProgress& progress, bool setupLines, XmlDocument& answer);
    // Adds an error text to the answer's "errors" (created with the general
    // error text first).
    static void addError(XmlDocument& answer, const XCWString& message);

    // The two trees the caller hands to synchronize; false (document empty)
    // when the file is missing or does not parse.
    static bool loadReceivedTree(XmlDocument& out);
    static bool loadEngineApplication(XmlDocument& out);

    // The data-file steps. synchronizeData: devices removed, renamed or with
    // another storage period between the running tree and the exported one;
    // false when either has no root. synchronizeEventsData: the same for the
    // events; false when either events file is missing.
    // synchronizeCalculatedVariables: the calculated-variable groups and the
    // import of their files; false when none was exported.
    bool synchronizeData(const XmlDocument& editorTree, const XmlDocument& engineTree);
    bool synchronizeEventsData();
    bool synchronizeCalculatedVariables();

    // What the section pass found (read by restartEngine).
    bool needsRestart() const { return m_restart; }
    bool unitsChanged() const { return m_units; }
    bool viewsChanged() const { return m_views; }
    bool securityChanged() const { return m_security; }
    bool usersChanged() const { return m_users; }
    bool treeChanged() const { return m_tree; }

    // The section pass alone (the third step of synchronize).
    void importSections();

private:
    // While an import runs, the data-file moves of its thread are noted so
    // that a failed import puts them back: each rename is noted, and a file
    // the import removes is parked under a name of its own until the import
    // holds. Each move is journaled on disk through the undo first (none
    // without one). end puts everything back (putBack) or makes it final.
    static void beginDataJournal(ConfigFolderUndo* disk);
    static bool endDataJournal(bool putBack);

    void importTree();
    void importStyles();
    void importImages();
    void importScadas();
    void importReports();
    void importDiscriminators();
    void importZones();
    void importCalendars();
    void importEventsTimetables();
    void importEvents();
    void importPreferences();
    void importNodeSection(const wchar_t* section, int kind, const wchar_t* node, bool& flag,
                           const wchar_t* changedLog, const wchar_t* unchangedLog);
    void importUsers();
    void importSecurity();
    void importParking();

    EngineSynchronizeApplicationsComparer* m_comparer;
    bool m_restart;
    bool m_units;
    bool m_views;
    bool m_security;
    bool m_users;
    bool m_tree;
    // Within synchronize, the drivers are told of their removal or new name
    // only once the import holds.
    bool m_deferNotices = false;
    std::vector<std::function<void()>> m_notices;
};

// A save of the import that failed (saved false) stops it: throws
// Domain::CoreExceptionNS::CoreException (code 0) whose message says what
// could not be saved and why, "Configuration not saved: <path>: <reason>".
void requireImportSaved(bool saved, const XCWString& path);
// Copies a staged file into place; false when the source is not there (the
// editor did not send it). A copy of a present source that fails stops the
// import as requireImportSaved does.
bool copyStagedFile(const XCWString& source, const XCWString& target);
