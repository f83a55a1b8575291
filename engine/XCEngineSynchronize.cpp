/*
 * Applies a configuration sent by the editor to the running engine: staged section files in the
 * temporary folders are merged into default.xcfg or copied into the configuration and images
 * folders. synchronize() drives it: it checks the editor's tree, opens an undo and a data-file
 * journal, moves the data, runs importSections(), and either holds the result or puts everything
 * back. Section importers report a failed save by throwing CoreException, which is what triggers
 * the undo. They also set the m_restart, m_tree, m_units, m_views, m_users and m_security flags,
 * from which restartEngine() chooses between a full restart and a lighter reload.
 */
#include "engine/XCEngineSynchronize.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "engine/ConfigFolderUndo.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "engine/EngineSynchronizeApplicationsComparer.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "events/system/SystemEventChangeAuthentified.h"
#include "events/system/SystemEventChangeDevicesGroups.h"
#include "events/system/SystemEventChangeDiscriminator.h"
#include "events/system/SystemEventChangeEvents.h"
#include "events/system/SystemEventChangeEventsTimetable.h"
#include "events/system/SystemEventChangeManagerImages.h"
#include "events/system/SystemEventChangePreferences.h"
#include "events/system/SystemEventChangeStyles.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/StagingNames.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const wchar_t* const kSyncSource = L"XCEngineSynchronize";

XCWString syncCat(const XCWString& a, const wchar_t* b) {
    XCWString out(a);
    out += b;
    return out;
}

XCWString syncCat(const XCWString& a, const XCWString& b) {
    XCWString out(a);
    out += b;
    return out;
}

// Callers get a reference and need no null check. Without a setup there are no folder paths to
// work with, so this throws; inside the guarded part of synchronize() that stops the import like
// any other failure.
const XCTelvaroSetup& syncSetup() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0, "The import needs the engine's setup.");
    return *setup;
}

XCWString syncTemp() {
    return syncSetup().getTempPath();
}
XCWString syncTempImages() {
    return syncSetup().getTempImagesPath();
}
XCWString syncCfg() {
    return syncSetup().getCfgPath();
}
XCWString syncImages() {
    return syncSetup().getImagesPath();
}

// The format must hold a %ls and then a %d, in that order: they receive the source name and the
// caller's __LINE__. The level is LogEmerg even for ordinary progress lines.
void syncLog(const wchar_t* format, int line) {
    logMessage(LogEmerg, format, kSyncSource, line);
}

} // namespace

// A save of the import that failed stops it: the import is undone and its
// answer says what could not be saved.
void requireImportSaved(bool saved, const XCWString& path) {
    if (saved)
        return;
    // A failure recorded by the XML layer is preferred, as it describes the save itself. Only when
    // there is none is the text built from the path and errno, so a caller that failed outside
    // XmlDocument must have errno set and must clear an older XML failure first, as
    // copyStagedFile() does.
    XCWString why = XmlDocument::threadSaveFailure();
    if (why.isEmpty()) {
        why = path;
        why.append(L": ");
        why.append(systemErrorText(errno));
    }
    XCWString text(L"Configuration not saved: ");
    text.append(why);
    // CoreException takes a byte string, so the wide text goes through UTF-8 here; wideMessage()
    // turns it back when synchronize() builds the answer.
    XCString message;
    wideToUtf8(message, text);
    throw Domain::CoreExceptionNS::CoreException(0, message.data());
}

// A staged file copied into the configuration folder; a source that is not
// there is no failure (the editor did not send it).
bool copyStagedFile(const XCWString& source, const XCWString& target) {
    if (copyFileW(source, target))
        return true;
    // The stat() below can overwrite errno, so the reason of the failed copy is kept now and put
    // back before requireImportSaved() reads it.
    const int error = errno;
    std::string host;
    struct stat st {};
    // A copy can end in three ways: copied gives true, a source that is absent gives false, and a
    // source that exists but could not be copied throws. Callers may therefore read false as
    // "nothing was sent".
    if (!widePathToHost(source, host) || ::stat(host.c_str(), &st) != 0)
        return false;
    errno = error;
    // An XML failure left over from an earlier save would otherwise be reported in place of this
    // copy's errno.
    XmlDocument::forgetSaveFailure();
    requireImportSaved(false, target);
    // Not reached: requireImportSaved(false, ...) throws. It is here to give the function a return
    // value on this path.
    return false;
}

namespace {

// The section document of the temporary folder (of the temporary images
// folder for images); false when it is missing
// or does not parse.
bool loadSectionFile(const wchar_t* name, XmlDocument& out, bool images = false) {
    // The document is emptied at the start and again on failure, so a caller that gets false never
    // sees half-loaded content. On true the root is known to exist, which is why the importers use
    // getRoot() without a check.
    out.clear();
    XCWString path = syncCat(syncCat(images ? syncTempImages() : syncTemp(), name), L".xsyn");
    if (out.load(path.data()) && out.getRoot() != nullptr)
        return true;
    out.clear();
    return false;
}

// Takes ownership of the event, which callers create with new. Without an events server nobody
// else would free it, so it is deleted here; otherwise it is handed to the server.
void postSyncEvent(SystemEvent* event) {
    XCSystemEventsServer* recorder = XCSystemEventsServer::getInstance();
    if (recorder == nullptr) {
        delete event;
        return;
    }
    recorder->post(event, XCWString());
}

void storeStamp(int kind, const XCGuid& guid) {
    if (XCTelvaroGuids* guids = XCTelvaroGuids::getInstance())
        guids->setGuid(kind, guid, true);
}

// Every direct child "id" of the root, in turn; none leaves the stamp.
void stampFromIds(int kind, const XmlNode* root) {
    // Used for sections that carry their stamp as one or more "id" elements beside the item
    // entries. With several, each is stored in document order, so the last one is the last to be
    // set. This differs from stampFromChild(), which stores a stamp even when the child is
    // missing.
    if (root == nullptr)
        return;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"id"))
            continue;
        XCGuid guid;
        guid.parse((*it)->getText());
        storeStamp(kind, guid);
    }
}

// The text of the root's child; a missing or malformed one stores the null
// stamp.
void stampFromChild(int kind, const XmlNode* root, const wchar_t* child) {
    XCWString text;
    root->getChildText(text, child, L"");
    XCGuid guid;
    guid.parse(text);
    storeStamp(kind, guid);
}

XCWString childTextOf(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    node->getChildText(text, path, L"");
    return text;
}

// "default.xcfg" of the configuration folder into a scratch document, with
// a fresh root "main" when it is absent. A file that is present but cannot
// be used stops the import: the scratch document is saved over the file.
void loadScratchApplication(XmlDocument& scratch, XCWString& path) {
    // The path is handed back so that the caller saves to the same file it loaded. Each call reads
    // the file afresh, so a section imported later builds on what the earlier ones have already
    // saved.
    path = syncCat(syncCfg(), L"default.xcfg");
    if (!scratch.load(path.data()) || scratch.getRoot() == nullptr) {
        // A failed load has two meanings that must be kept apart. An empty reason lets the import
        // go on with a new "main" root; a reason means existing settings are there but cannot be
        // read, and saving the scratch document would wipe them.
        const XCString unusable = unusableFileReason(path);
        if (!unusable.isEmpty())
            throw Domain::CoreExceptionNS::CoreException(0, unusable.data());
        scratch.clear();
        scratch.createRoot(L"main");
    }
}

XmlNode* findOrAppendChild(XmlNode* root, const wchar_t* name) {
    XmlNode* node = root->findNode(name);
    return node != nullptr ? node : root->addChild(name);
}

// Sets the text of the element at the "/"-separated path below the node,
// creating every missing element on the way.
void setPathText(XmlNode* node, const wchar_t* path, const XCWString& text) {
    // With the path "smtp/port" the first pass finds the slash at 4, steps into "smtp" and leaves
    // "port" in rest; the second pass finds no slash, steps into "port" and stops, and the text is
    // set there. A path without a slash takes a single pass.
    std::wstring rest(path);
    for (;;) {
        const size_t slash = rest.find(L'/');
        node = findOrAppendChild(node, rest.substr(0, slash).c_str());
        if (slash == std::wstring::npos)
            break;
        rest.erase(0, slash + 1);
    }
    node->setText(text);
}

// Replaces the named top-level nodes of "default.xcfg" by the section's
// nodes of the same names (emptied when the section has none).
void replaceApplicationNodes(const XmlNode* section, std::initializer_list<const wchar_t*> names) {
    // All the names are handled in one load and one save, so they reach the file together.
    // Top-level nodes that are not named keep what they had, which lets each section own its part
    // of default.xcfg.
    XmlDocument scratch;
    XCWString path;
    loadScratchApplication(scratch, path);
    for (const wchar_t* name : names) {
        XmlNode* target = findOrAppendChild(scratch.getRoot(), name);
        const XmlNode* source = section->findNode(name);
        // A node the section lacks is emptied rather than left alone: the section is taken as the
        // full new state of these nodes, unlike the preferences, where a missing setting keeps its
        // value.
        if (source != nullptr)
            target->copyFrom(*source);
        else
            target->clear();
    }
    requireImportSaved(scratch.saveAs(path.data()), path);
}

// Removes the configuration files of the items the editor deleted: each
// direct child named item with action "DELETE" names C + id + "." + name +
// each extension. Items whose id or name would leave the folder are logged
// and left alone. The number of deleted items is returned.
int removeDeletedItems(const XmlNode* root, const wchar_t* item,
                       std::initializer_list<const wchar_t*> extensions) {
    int deleted = 0;
    if (root == nullptr)
        return deleted;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* element = *it;
        // The root also holds children of other kinds, such as the "id" stamps, and items with
        // other actions; both are passed over.
        if (!element->getName().equals(item) || !(childTextOf(element, L"action") == XCWString(L"DELETE")))
            continue;
        const XCWString id = childTextOf(element, L"id");
        const XCWString name = childTextOf(element, L"name");
        // Both texts come from the received document and become part of a path given to
        // removeFileW(), so each must be a plain name part before it is used. A refused item is
        // not counted, and the rest of the list still runs.
        if (!isStagingNamePart(id) || !isStagingNamePart(name)) {
            logMessage(LogErr,
                       L"SYNCHRONIZE, refused to delete the %ls '%ls.%ls': the name leaves its folder.", item,
                       id.data(), name.data());
            continue;
        }
        // For id "7", name "pump" and extension ".xscn" the file removed is "7.pump.xscn" in the
        // configuration folder. The id.name.extension form matches the "*.*.xscn" pattern used for
        // the copy.
        for (const wchar_t* extension : extensions)
            removeFileW(syncCat(syncCat(syncCat(syncCat(syncCfg(), id), L"."), name), extension));
        // Counts items, not files: a discriminator with its two extensions adds one, also when no
        // such file was there.
        ++deleted;
    }
    return deleted;
}

// Copies every file of T matching the pattern (a fixed literal of this
// file) to C under the same name; the names of the copied files.
std::vector<XCWString> copyMatchingFiles(const wchar_t* pattern) {
    std::vector<XCWString> copied;
    XCFileFind find;
    if (!find.findFile(syncCat(syncTemp(), pattern)))
        return copied;
    bool more;
    do {
        // findNextFile() moves to an entry and tells whether another follows, so the entry must be
        // handled even when it returns false. That is why this is a do-while; a plain while loop
        // would skip the last file. A continue goes to the loop condition, so skipped entries do
        // not end the search early.
        more = find.findNextFile();
        if (find.isDots() || find.isDirectory())
            continue;
        if (copyStagedFile(find.getFilePath(), syncCat(syncCfg(), find.getFileName())))
            copied.push_back(find.getFileName());
    } while (more);
    return copied;
}

bool endsWith(const XCWString& text, const wchar_t* tail) {
    const std::wstring whole(text.data() != nullptr ? text.data() : L"");
    const std::wstring end(tail);
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail. The dot in the tail matters: "a.limg" does not end with ".img", since
    // its last four characters are "limg".
    return whole.size() >= end.size() && whole.compare(whole.size() - end.size(), end.size(), end) == 0;
}

bool startsWith(const XCWString& text, const XCWString& head) {
    const std::wstring whole(text.data() != nullptr ? text.data() : L"");
    const std::wstring start(head.data() != nullptr ? head.data() : L"");
    // compare() clips the range to the text, so a text shorter than the head simply compares
    // unequal. An empty head matches every text.
    return whole.compare(0, start.size(), start) == 0;
}

// Copies a staged tree layout (a fixed name) from the staging folder to its
// place when it parses, and sets the tree's change stamp from its "id": the
// stamp changes only with the tree it describes. True when copied.
bool importTreeLayout(const XCWString& source, const XCWString& target, int kind) {
    XmlDocument layout;
    // Parsing first means a missing or damaged layout leaves the one in force, and its stamp,
    // untouched.
    if (!layout.load(source.data()) || layout.getRoot() == nullptr)
        return false;
    if (!copyFileW(source, target)) {
        // The first copy may fail only because the target's folder does not exist yet. The second
        // goes through copyStagedFile(), so a layout that was read but still cannot be written
        // stops the import instead of passing as not sent.
        createParentDirectories(target);
        if (!copyStagedFile(source, target))
            return false;
    }
    stampFromChild(kind, layout.getRoot(), L"id");
    return true;
}

// Copies the image files (".ximg", ".limg", ".img") of TI + relative
// folder into the images folder, keeping the sub-folders.
void copyImageTree(const XCWString& relative) {
    // relative is either empty or ends in "/", so that it can be joined directly with a name. In
    // the sub-folder "pumps" the recursive call gets "pumps/", and "a.ximg" there goes to
    // "pumps/a.ximg" under the images folder. The top call passes an empty text.
    XCFileFind find;
    if (!find.findFile(syncCat(syncCat(syncTempImages(), relative), L"*")))
        return;
    bool more;
    do {
        more = find.findNextFile();
        // The dot entries must be skipped before the directory test; otherwise the recursion would
        // enter the same folder, or its parent, again and again.
        if (find.isDots())
            continue;
        const XCWString name = find.getFileName();
        if (find.isDirectory()) {
            copyImageTree(syncCat(syncCat(relative, name), L"/"));
            continue;
        }
        if (!endsWith(name, L".ximg") && !endsWith(name, L".limg") && !endsWith(name, L".img"))
            continue;
        // The whole target path is brought to forward slashes, because a backslash is an ordinary
        // character in a file name on POSIX systems and would not separate folders.
        std::wstring target(syncCat(syncCat(syncImages(), relative), name).data());
        for (wchar_t& c : target)
            if (c == L'\\')
                c = L'/';
        const XCWString targetPath(target.c_str());
        if (!copyFileW(find.getFilePath(), targetPath)) {
            createParentDirectories(targetPath);
            copyFileW(find.getFilePath(), targetPath);
        }
    } while (more);
}

} // namespace

XCEngineSynchronize::XCEngineSynchronize(EngineSynchronizeApplicationsComparer* comparer)
    : m_comparer(comparer), m_restart(false), m_units(false), m_views(false), m_security(false),
      m_users(false), m_tree(false) {
    // synchronize() uses m_comparer without a check, so a null one is refused here.
    if (comparer == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0, "The import needs an application comparer.");
}

XCEngineSynchronize::~XCEngineSynchronize() = default;

// The first error added to an answer creates the "errors" list with a general heading entry, then
// appends the message, giving two "error" elements. Later calls append just their own message. An
// answer without a root gets one, so this may be called on an empty document.
void XCEngineSynchronize::addError(XmlDocument& answer, const XCWString& message) {
    XmlNode* root = answer.getRoot();
    if (root == nullptr)
        root = answer.createRoot(L"engineSynchronizeResponse");
    XmlNode* errors = root->findNode(L"errors");
    if (errors == nullptr) {
        errors = root->addChild(L"errors");
        errors->addChild(L"error")
            ->addChild(L"text")
            ->addChild(L"textStr")
            ->setText(getLanguageString(34921));
    }
    errors->addChild(L"error")->addChild(L"text")->addChild(L"textStr")->setText(message);
}

bool XCEngineSynchronize::loadReceivedTree(XmlDocument& out) {
    // Reads the same staged file that importTree() later merges. On false the document is left
    // empty.
    out.clear();
    const XCWString path = syncCat(syncTemp(), L"commSystem.xsyn");
    if (out.load(path.data()) && out.getRoot() != nullptr)
        return true;
    out.clear();
    return false;
}

bool XCEngineSynchronize::loadEngineApplication(XmlDocument& out) {
    out.clear();
    const XCWString path = syncCat(syncCfg(), L"default.xcfg");
    if (out.load(path.data()) && out.getRoot() != nullptr)
        return true;
    out.clear();
    return false;
}

namespace {

// The bytes an import may write into the configuration folder: the staged
// files, and the application file twice (its scratch copies are written
// in turn while the one in force is kept for the undo).
int64_t importRoom() {
    // An upper estimate handed to the undo before anything is written. With an application file of
    // 300 KB and staged files of 50 KB and 20 KB it gives 2 x 300 + 70 = 670 KB. A file whose size
    // cannot be read adds nothing, and an absent application file is no error.
    int64_t room = 0;
    std::string host;
    struct stat st {};
    if (widePathToHost(syncCat(syncCfg(), L"default.xcfg"), host) && ::stat(host.c_str(), &st) == 0)
        room += 2 * static_cast<int64_t>(st.st_size);
    XCFileFind find;
    if (find.findFile(syncCat(syncTemp(), L"*"))) {
        bool more;
        do {
            more = find.findNextFile();
            if (find.isDots() || find.isDirectory())
                continue;
            if (widePathToHost(find.getFilePath(), host) && ::stat(host.c_str(), &st) == 0)
                room += static_cast<int64_t>(st.st_size);
        } while (more);
    }
    return room;
}

XCWString wideMessage(const Domain::CoreExceptionNS::CoreException& e) {
    XCWString message;
    utf8ToWide(message, XCString(e.getMessage() != nullptr ? e.getMessage() : ""));
    return message;
}

// The change stamps as they were before an import, put back when it is
// undone.
struct KeptStamps {
    XCGuid guids[XCTelvaroGuids::KindCount];
    // Must run before the first importer, as those store new stamps while they go. The array is
    // indexed by kind, so keep() and restore() have to cover the same range.
    void keep() {
        if (XCTelvaroGuids* stamps = XCTelvaroGuids::getInstance())
            for (int kind = 0; kind < XCTelvaroGuids::KindCount; ++kind)
                guids[kind] = stamps->getGuid(kind);
    }
    void restore() const {
        if (XCTelvaroGuids* stamps = XCTelvaroGuids::getInstance())
            for (int kind = 0; kind < XCTelvaroGuids::KindCount; ++kind)
                if (stamps->isAvailable(kind))
                    stamps->setGuid(kind, guids[kind], false);
    }
};

void answerNotImported(XmlDocument& answer, const XCWString& why) {
    XmlNode* root = answer.getRoot();
    if (root == nullptr)
        root = answer.createRoot(L"engineSynchronizeResponse");
    // isValid "F" marks the answer as refused; addError() then finds the root created here and
    // adds the reason below it.
    root->setChildText(L"isValid", XCWString(L"F"));
    XCEngineSynchronize::addError(answer, why);
}

} // namespace

bool XCEngineSynchronize::synchronize(const XmlDocument& editorTree, const XmlDocument& engineTree,
                                      XCHttpTaskProgress& progress, bool setupLines, XmlDocument& answer) {
    // An editor tree without a root skips the comparison: such an import brings no tree to
    // compare. A tree that the comparer rejects is refused here, before the undo is opened, so
    // there is nothing to put back.
    if (editorTree.getRoot() != nullptr && !m_comparer->compare(editorTree)) {
        addError(answer, getLanguageString(35268));
        return false;
    }
    // The import applies whole or not at all: what is in force is kept
    // before anything changes, and a folder that cannot take the import
    // (full, read-only) refuses it before anything changes.
    ConfigFolderUndo undo;
    XCWString refusal;
    if (!undo.begin(syncCfg(), importRoom(), refusal)) {
        XCWString why(L"Nothing was imported: the configuration folder cannot take the import: ");
        why.append(refusal);
        logMessage(LogErr, L"SYNCHRONIZE, %ls", why.data());
        answerNotImported(answer, why);
        return false;
    }
    KeptStamps stamps;
    stamps.keep();
    progress.setDescriptions(L"IDS_24561", L"  ");
    progress.setPercentDone(0);
    progress.setTitle(35002);
    // The data files move as the import goes, noted so that they go back
    // if it fails; the drivers are told once it holds.
    beginDataJournal(&undo);
    // While this is set, notices are collected in m_notices instead of being run, so that drivers
    // do not act on moves that may yet be reversed. Each way out of the import below must clear it
    // again, including the one that rethrows.
    m_deferNotices = true;
    m_notices.clear();
    try {
        synchronizeData(editorTree, engineTree);
        progress.setPercentDone(16);
        synchronizeEventsData();
        progress.setPercentDone(33);
        progress.setTitle(35003);
        importSections();
        // The import holds from here, also for a start after a crash, once
        // its data-file moves are on disk.
        XCWString notHeld;
        // Throwing here, still inside the try, sends a failed hold through the same undo as a
        // failed section. Past this point the import counts as done and is no longer undone.
        if (!undo.hold(notHeld)) {
            XCString message;
            wideToUtf8(message, XCWString(L"Data files not moved: ") + notHeld);
            throw Domain::CoreExceptionNS::CoreException(0, message.data());
        }
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        // A section that cannot be imported or saved stops the import before
        // the restart, and what it changed is undone: the configuration in
        // force stays the old one, with its change stamps.
        XCWString why = wideMessage(e);
        // The journal is ended before undo.undo() because it refers to that undo. Its result is
        // kept so that the answer can tell a complete return from a partial one.
        const bool dataBack = endDataJournal(true);
        m_deferNotices = false;
        m_notices.clear();
        // The undo stands on the left of && on purpose: it runs even when the data files could not
        // all be moved back. With the operands swapped, a false dataBack would skip restoring the
        // configuration folder.
        const bool putBack = undo.undo() && dataBack;
        // Stamps already stored by the importers would otherwise describe a configuration that has
        // just been taken back.
        stamps.restore();
        why.append(putBack ? L"; nothing was imported"
                           : L"; the import could not be undone whole (see the log)");
        logMessage(LogErr, L"SYNCHRONIZE, import stopped: %ls", why.data());
        answerNotImported(answer, why);
        return false;
    } catch (...) {
        // Anything else thrown on the way is no import either: the moves
        // go back (their journal refers to this undo) before it leaves.
        endDataJournal(true);
        m_deferNotices = false;
        m_notices.clear();
        undo.undo();
        stamps.restore();
        throw;
    }
    // Its parked files go and its writers are let go, then its undo.
    endDataJournal(false);
    undo.keep();
    m_deferNotices = false;
    std::vector<std::function<void()>> notices;
    // The notices are moved to a local list first, so the member is already empty while they run
    // and a notice that touches m_notices cannot disturb the loop.
    notices.swap(m_notices);
    for (const std::function<void()>& notice : notices)
        notice();
    progress.setPercentDone(66);
    progress.setTitle(35004);
    restartEngine(progress, setupLines, answer);
    progress.setPercentDone(100);
    // Kind 0 is renewed only after a successful import, and the new value is returned as
    // applicationId so that the editor learns the identity of what is now in force. An answer
    // without a root is left without it.
    if (XCTelvaroGuids* guids = XCTelvaroGuids::getInstance()) {
        guids->renewGuid(0, true);
        if (XmlNode* root = answer.getRoot())
            root->setChildGuid(L"applicationId", guids->getGuid(0));
    }
    return true;
}

void XCEngineSynchronize::restartEngine(XCHttpTaskProgress& progress, bool setupLines, XmlDocument& answer) {
    XCEngineSupport* engine = XCEngineSupport::getInstance();
    if (engine == nullptr)
        return;
    // Any one of these is enough for the full path, which makes the lighter steps below
    // unnecessary. New users or security files take this path too, although their importers do not
    // set m_restart.
    if (m_restart || setupLines || m_security || m_users) {
        engine->applySetupCommSystem(progress, setupLines, answer);
        logMessage(LogEmerg, L"RESTART ENGINE BY SINCHRONIZE");
        return;
    }
    // Reached only when no restart is due. A new communication tree sets m_restart as well, so
    // m_tree alone here means that the device groups changed. The importers have so far changed
    // only the file on disk, so the document is reloaded before the unit setups are loaded and the
    // drivers marked.
    if (m_tree || m_units || m_views)
        engine->reloadApplicationDocument();
    if (m_units)
        engine->loadUnitSetups();
    if (m_views) {
        if (XCCommSystem* comm = XCCommSystem::instance())
            for (auto it = comm->parentDriversBegin(); it != comm->parentDriversEnd(); ++it)
                (*it)->markChanged();
    }
}

void XCEngineSynchronize::importSections() {
    // Cleared at the start so that flags from an earlier run of the same object cannot cause a
    // restart now. The importers below only ever raise them.
    m_restart = m_units = m_views = m_security = m_users = m_tree = false;
    createParentDirectories(syncCfg());
    createParentDirectories(syncImages());
    importTree();
    importStyles();
    importImages();
    importScadas();
    importReports();
    importDiscriminators();
    synchronizeCalculatedVariables();
    importZones();
    importCalendars();
    importEventsTimetables();
    importEvents();
    importPreferences();
    // The flag is passed by reference and raised by the call. Device groups share m_tree, while
    // units and views have their own flags, since restartEngine() does extra work for those two.
    importNodeSection(L"deviceGroups", 5, L"deviceGroups", m_tree,
                      L"SYNCHRONIZE, DEVICE GROUPS CHANGED %ls:%d",
                      L"SYNCHRONIZE, DEVICE GROUPS HAVE NOT CHANGED %ls:%d");
    importNodeSection(L"deviceUnits", 6, L"unitSetups", m_units, L"SYNCHRONIZE, DEVICE UNITS CHANGED %ls:%d",
                      L"SYNCHRONIZE, DEVICE UNITS HAVE NOT CHANGED %ls:%d");
    importNodeSection(L"deviceViews", 7, L"viewSetups", m_views, L"SYNCHRONIZE, DEVICE VIEWS CHANGED %ls:%d",
                      L"SYNCHRONIZE, DEVICE VIEWS HAVE NOT CHANGED %ls:%d");
    importUsers();
    importSecurity();
    if (syncSetup().isParkingProduct())
        importParking();
}

void XCEngineSynchronize::importTree() {
    XmlDocument section;
    if (!loadSectionFile(L"commSystem", section)) {
        syncLog(L"SYNCHRONIZE, COMMSYSTEM HAVE NOT CHANGED %ls:%d", __LINE__);
        return;
    }
    // The tree section carries two stamps, one for the communication system and one for the
    // devices, and both are replaced together with the nodes they describe.
    stampFromChild(3, section.getRoot(), L"idcommSystem");
    stampFromChild(4, section.getRoot(), L"idDevices");
    replaceApplicationNodes(section.getRoot(), {L"information", L"commSystem"});
    m_tree = true;
    m_restart = true;
    syncLog(L"SYNCHRONIZE, COMMSYSTEM CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importStyles() {
    XmlDocument section;
    if (loadSectionFile(L"styles", section)) {
        stampFromIds(16, section.getRoot());
        // Deletions come before the copy, so a style that is both listed as deleted and staged
        // anew ends up present. The copy below does not depend on the section document: staged
        // files are taken even when it is missing. Scadas and reports follow the same order.
        removeDeletedItems(section.getRoot(), L"style", {L".xsty"});
        postSyncEvent(new SystemEventChangeStyles());
    }
    copyMatchingFiles(L"*.*.xsty");
    syncLog(L"SYNCHRONIZE, STYLES CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importImages() {
    XmlDocument section;
    const XCWString images = syncImages();
    if (loadSectionFile(L"images", section, true)) {
        const XmlNode* root = section.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XmlNode* child = *it;
            if (child->getName().equals(L"id")) {
                XCGuid guid;
                guid.parse(child->getText());
                storeStamp(11, guid);
            } else if (child->getName().equals(L"image")) {
                if (!(childTextOf(child, L"action") == XCWString(L"DELETE")))
                    continue;
                const XCWString path = childTextOf(child, L"path");
                const XCWString name = childTextOf(child, L"name");
                // "./" stands for the images folder itself and is not put into the path; other
                // values must pass the folder check. With path "pumps" and name "p1" the base is
                // "pumps/p1" under the images folder, and its .ximg, .limg and .img files are
                // removed.
                const bool top = path == XCWString(L"./");
                if (!isStagingNamePart(name) || (!top && !isStagingFolderText(path))) {
                    logMessage(LogErr,
                               L"SYNCHRONIZE, refused to delete the image '%ls': the name leaves its folder.",
                               name.data());
                    continue;
                }
                XCWString base(images);
                if (!top) {
                    base += path;
                    base += L"/";
                }
                base += name;
                for (const wchar_t* extension : {L".ximg", L".limg", L".img"})
                    removeFileW(syncCat(base, extension));
            } else if (child->getName().equals(L"synchronize") &&
                       child->getText() == XCWString(L"CATEGORIES")) {
                // The category layout is taken from the temporary images folder only when the
                // section asks for it, and it brings stamp 19 with it. The layout staged in the
                // temporary folder itself is handled further down and sets no stamp.
                importTreeLayout(syncCat(syncTempImages(), L"images.xcfg"), syncCat(images, L"images.xcfg"),
                                 19);
            }
        }
        postSyncEvent(new SystemEventChangeManagerImages());
    }
    copyImageTree(XCWString(L""));
    XmlDocument categories;
    const XCWString staged = syncCat(syncTemp(), L"images.xcfg");
    // Loaded only to prove that it parses: the staged file itself is copied, not this document,
    // and a damaged one leaves the layout in force.
    if (categories.load(staged.data()) && categories.getRoot() != nullptr) {
        const XCWString target = syncCat(syncCfg(), L"images/images.xcfg");
        if (!copyFileW(staged, target)) {
            createParentDirectories(target);
            copyStagedFile(staged, target);
        }
    }
    syncLog(L"SYNCHRONIZE, IMAGES CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importScadas() {
    XmlDocument section;
    if (loadSectionFile(L"scadas", section)) {
        stampFromIds(15, section.getRoot());
        removeDeletedItems(section.getRoot(), L"scada", {L".xscn"});
    }
    copyMatchingFiles(L"*.*.xscn");
    importTreeLayout(syncCat(syncTemp(), L"scadas.xcfg"), syncCat(syncCfg(), L"scadas.xcfg"), 18);
    syncLog(L"SYNCHRONIZE, SCADAS CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importReports() {
    XmlDocument section;
    if (loadSectionFile(L"reports", section)) {
        stampFromIds(14, section.getRoot());
        removeDeletedItems(section.getRoot(), L"report", {L".xrpt"});
    }
    copyMatchingFiles(L"*.*.xrpt");
    importTreeLayout(syncCat(syncTemp(), L"reports.xcfg"), syncCat(syncCfg(), L"reports.xcfg"), 17);
    syncLog(L"SYNCHRONIZE, REPORTS CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importDiscriminators() {
    XmlDocument section;
    if (loadSectionFile(L"discriminators", section)) {
        stampFromIds(8, section.getRoot());
        // Removing a discriminator calls for a restart, but a section that only carries a stamp
        // does not. The data file and its ".xdcti" companion go together.
        if (removeDeletedItems(section.getRoot(), L"discriminator", {L".xdct", L".xdcti"}) > 0)
            m_restart = true;
        postSyncEvent(new SystemEventChangeDiscriminator());
    }
    for (const XCWString& name : copyMatchingFiles(L"*.xdct")) {
        std::wstring index(name.data());
        // Cuts the five characters of ".xdct", which the search pattern guarantees: "3.door.xdct"
        // becomes "3.door" and then "3.door.xdcti". That companion belongs to the replaced file,
        // so it is removed rather than left beside the new one.
        index.resize(index.size() - 5);
        index += L".xdcti";
        removeFileW(syncCat(syncCfg(), index.c_str()));
        m_restart = true;
    }
    syncLog(L"SYNCHRONIZE, DISCRIMINATORS CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importZones() {
    XmlDocument section;
    if (!loadSectionFile(L"zones", section)) {
        syncLog(L"SYNCHRONIZE, ZONES HAVE NOT CHANGED %ls:%d", __LINE__);
        return;
    }
    XmlNode* root = section.getRoot();
    // The stamp is required here, unlike in the other sections. Throwing undoes the whole import,
    // including the sections already applied.
    if (root->findNode(L"idZones") == nullptr)
        throw Domain::CoreExceptionNS::CoreException(
            0, "The zones sent by the editor have no change stamp (idZones).");
    stampFromChild(21, root, L"idZones");
    // The stamp is kept by the stamp store and not in zones.xcfg, so it is taken out before
    // saving. It must be read first, on the line above.
    root->removeChildren(L"idZones");
    const XCWString target = syncCat(syncCfg(), L"zones.xcfg");
    requireImportSaved(section.saveAs(target.data()), target);
    m_restart = true;
    syncLog(L"SYNCHRONIZE, ZONES CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importCalendars() {
    const XCWString prefix = syncSetup().calendarFilePrefix();
    const XCWString cfg = syncCfg();
    XmlDocument section;
    if (loadSectionFile(L"calendars", section)) {
        stampFromIds(22, section.getRoot());
        const XmlNode* root = section.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XmlNode* element = *it;
            if (!element->getName().equals(L"calendar") ||
                !(childTextOf(element, L"action") == XCWString(L"DELETE")))
                continue;
            const XCWString name = childTextOf(element, L"name");
            // Calendars are named by prefix and name, without an id, so removeDeletedItems() does
            // not fit and the same name check is repeated here. With the prefix "q_" and the name
            // "may" the file is "q_may.xqrxc".
            if (!isStagingNamePart(name)) {
                logMessage(LogErr,
                           L"SYNCHRONIZE, refused to delete the calendar '%ls': the name leaves its folder.",
                           name.data());
                continue;
            }
            removeFileW(syncCat(syncCat(syncCat(cfg, prefix), name), L".xqrxc"));
        }
    }
    createParentDirectories(syncCat(cfg, prefix));
    // The prefix is matched as it stands: it is compared, not used as a
    // pattern.
    XCFileFind find;
    if (find.findFile(syncCat(syncTemp(), L"*.xqrxc"))) {
        bool more;
        do {
            more = find.findNextFile();
            // The pattern finds calendar files with whatever prefix; only those that start with
            // this setup's prefix are taken. An empty prefix accepts them all.
            if (find.isDots() || find.isDirectory() || !startsWith(find.getFileName(), prefix))
                continue;
            copyStagedFile(find.getFilePath(), syncCat(cfg, find.getFileName()));
        } while (more);
    }
    removeDirectoryIfEmpty(syncCat(cfg, prefix).data());
    syncLog(L"SYNCHRONIZE, QRXCALENDARS CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importEventsTimetables() {
    XmlDocument section;
    if (loadSectionFile(L"eventsCalendars", section)) {
        stampFromIds(10, section.getRoot());
        postSyncEvent(new SystemEventChangeEventsTimetable());
    }
    // The restart depends on files really copied, not on the section document, which by itself
    // only brings a new stamp and the event. importEvents() works in the same way.
    if (!copyMatchingFiles(L"*.xtmt").empty())
        m_restart = true;
    syncLog(L"SYNCHRONIZE, EVENTS CALENDAR CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importEvents() {
    XmlDocument section;
    if (loadSectionFile(L"events", section)) {
        stampFromIds(9, section.getRoot());
        postSyncEvent(new SystemEventChangeEvents());
    }
    if (!copyMatchingFiles(L"*.xeve").empty())
        m_restart = true;
    syncLog(L"SYNCHRONIZE, EVENTS CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importPreferences() {
    XmlDocument section;
    if (!loadSectionFile(L"preferences", section)) {
        syncLog(L"SYNCHRONIZE, PREFERENCES HAVE NOT CHANGED %ls:%d", __LINE__);
        return;
    }
    postSyncEvent(new SystemEventChangePreferences());
    const XmlNode* source = section.getRoot();
    stampFromChild(13, source, L"id");
    if (XCTelvaroSetup* setup = XCTelvaroSetup::getInstance())
        setup->renewSystemId();

    XmlDocument scratch;
    XCWString path;
    loadScratchApplication(scratch, path);
    XmlNode* preferences = findOrAppendChild(scratch.getRoot(), L"preferences");
    struct Copied {
        const wchar_t* path;
        const wchar_t* fallback;
    };
    // Each path is read below the section's root and written below "preferences" in default.xcfg.
    // An empty fallback means that the setting has no default and is written only when the section
    // holds it.
    static const Copied kCopied[] = {
        {L"id", L""},
        {L"idEngine", L""},
        {L"authentication", L""},
        {L"startDefault", L""},
        {L"startScreen", L""},
        {L"startDevice", L""},
        {L"startReport", L""},
        {L"startReportGroupBy", L""},
        {L"startWebClient/id", L"HTML5"},
        {L"startWebClient/path", L"html5/index.html"},
        {L"saveSystemEvents", L""},
        {L"client/activeMenu", L""},
        {L"client/activeToolBar", L""},
        {L"client/activeStatusBar", L""},
        {L"smtp/from", L""},
        {L"smtp/server", L""},
        {L"smtp/port", L""},
        {L"smtp/authenticated", L""},
        {L"smtp/user", L""},
        {L"smtp/password", L""},
        {L"smtp/ssl", L""},
        {L"smtp/sizeQueue", L"128"},
        {L"sms/sizeQueue", L"128"},
        {L"rss/active", L""},
        {L"rss/url", L""},
        {L"rss/items", L""},
        {L"diskManager/diskFreeSpace", L""},
        {L"diskManager/percentDataRemove", L""},
        {L"publicAddress/address", L""},
        {L"publicAddress/socket", L""},
        {L"modem/port", L""},
        {L"modem/pin", L""},
        {L"modem/baudRate", L""},
    };
    // The body changes the settings it names; one it leaves out stays as it
    // is in force (its default only where the application has none).
    const bool loginBefore = preferences->childTextEquals(L"authentication", L"T");
    for (const Copied& copied : kCopied) {
        // If the section lacks "smtp/sizeQueue" and the application has 256, the 256 stays; if
        // neither has it, "128" is written. "smtp/port", with its empty fallback, is left alone
        // whenever the section lacks it.
        if (source->findNode(copied.path) == nullptr &&
            (*copied.fallback == L'\0' || preferences->findNode(copied.path) != nullptr))
            continue;
        XCWString value;
        source->getChildText(value, copied.path, copied.fallback);
        setPathText(preferences, copied.path, value);
    }
    // The log options are not taken from the section: each import of preferences sets them to
    // these fixed values.
    setPathText(preferences, L"logOptions/logLevel", XCWString(L"NONE"));
    setPathText(preferences, L"logOptions/logType", XCWString(L""));
    // Only the change from on to off is reported, and the import goes on. A section without
    // "authentication" keeps the old value and so does not get here.
    if (loginBefore && !preferences->childTextEquals(L"authentication", L"T")) {
        XCWString given;
        source->getChildText(given, L"authentication", L"");
        warnW(L"SYNCHRONIZE, the imported preferences turn the login off (authentication '%ls'): from the "
              L"restart on the box answers without a login.\n",
              given.data());
    }
    requireImportSaved(scratch.saveAs(path.data()), path);
    m_restart = true;
    syncLog(L"SYNCHRONIZE, PREFERENCES CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importNodeSection(const wchar_t* sectionName, int kind, const wchar_t* node,
                                            bool& flag, const wchar_t* changedLog,
                                            const wchar_t* unchangedLog) {
    XmlDocument section;
    if (!loadSectionFile(sectionName, section)) {
        syncLog(unchangedLog, __LINE__);
        return;
    }
    // The device groups are the one section of this kind that has a system event; units and views
    // are announced through their flags alone.
    if (kind == 5)
        postSyncEvent(new SystemEventChangeDevicesGroups());
    stampFromChild(kind, section.getRoot(), L"id");
    replaceApplicationNodes(section.getRoot(), {node});
    // Raised last: if default.xcfg cannot be saved, the call above throws and the flag stays down.
    flag = true;
    syncLog(changedLog, __LINE__);
}

void XCEngineSynchronize::importUsers() {
    XmlDocument section;
    // The section document brings only the stamp; the users themselves come in users.xcfg, which
    // replaces the whole file. Either may be sent without the other, and with no users.xcfg
    // m_users stays false and causes no restart. Security and parking are split in the same way.
    if (loadSectionFile(L"users", section))
        stampFromIds(20, section.getRoot());
    if (copyStagedFile(syncCat(syncTemp(), L"users.xcfg"), syncCat(syncCfg(), L"users.xcfg")))
        m_users = true;
    syncLog(L"SYNCHRONIZE, USERS DATABASE CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importSecurity() {
    XmlDocument section;
    if (loadSectionFile(L"security", section)) {
        stampFromIds(1, section.getRoot());
        postSyncEvent(new SystemEventChangeAuthentified());
    }
    // A security.xcfg that was sent but cannot be written throws here, so the import never goes on
    // with new users beside the old security file.
    if (copyStagedFile(syncCat(syncTemp(), L"security.xcfg"), syncCat(syncCfg(), L"security.xcfg")))
        m_security = true;
    syncLog(L"SYNCHRONIZE, SECURITY CHANGED %ls:%d", __LINE__);
}

void XCEngineSynchronize::importParking() {
    XmlDocument section;
    if (loadSectionFile(L"parking", section))
        stampFromIds(12, section.getRoot());
    // Parking has no flag of its own, so a new file asks for the general restart.
    if (copyStagedFile(syncCat(syncTemp(), L"default.xpark"), syncCat(syncCfg(), L"default.xpark")))
        m_restart = true;
    syncLog(L"SYNCHRONIZE, PARKINIG CHANGED %ls:%d", __LINE__);
}
