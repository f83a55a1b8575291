// The data-file steps of the editor import: the files of devices, events and
// calculated-variable groups that the export removed, renamed or gave
// another storage period.

#include "engine/XCEngineSynchronize.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "engine/ConfigFolderUndo.h"
#include "engine/DefaultXCFG.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "events/EventRecordHistory.h"
#include "events/XCEventServer.h"
#include "events/system/SystemEventChangeCalculatedVars.h"
#include "events/system/SystemEventChangeDevices.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCDiskCalls.h"

namespace {

const wchar_t* const kDataSyncSource = L"XCEngineSynchronize";
// How long the import waits for a writer to let go of its files.
const uint32_t kWriterWaitMs = 30000;

std::wstring wideOf(const XCWString& text) {
    return std::wstring(text.data() != nullptr ? text.data() : L"");
}

XCWString textOf(const std::wstring& text) {
    return XCWString(text.c_str());
}

std::wstring childOf(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    node->getChildText(text, path, L"");
    return wideOf(text);
}

void dataSyncLog(const wchar_t* format, int line) {
    logMessage(LogEmerg, format, kDataSyncSource, line);
}

void postDataSyncEvent(SystemEvent* event, const XCWString& text) {
    XCSystemEventsServer* recorder = XCSystemEventsServer::getInstance();
    if (recorder == nullptr) {
        delete event;
        return;
    }
    recorder->post(event, text);
}

// A folder of the data folder with its number read from its name (a name
// that is not a plain decimal number reads as 0).
struct SyncFolder {
    std::wstring path;
    int number;
};

int folderNumber(const std::wstring& name) {
    const std::wstring stem = name.substr(0, name.find(L'.'));
    if (stem.empty() || stem.size() > 6)
        return 0;
    int value = 0;
    for (wchar_t c : stem) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + (c - L'0');
    }
    return value;
}

std::vector<SyncFolder> listSubFolders(const std::wstring& folder) {
    std::vector<SyncFolder> out;
    XCFileFind find;
    if (!find.findFile(textOf(folder + L"*")))
        return out;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots() || !find.isDirectory())
            continue;
        const std::wstring name = wideOf(find.getFileName());
        out.push_back({folder + name, folderNumber(name)});
    } while (more);
    return out;
}

std::vector<std::wstring> listFileNames(const std::wstring& folder) {
    return findPlainFileNames(folder);
}

bool hasPrefix(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// " MM-YYYY" of the month folder.
std::wstring monthTag(int month, int year) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L" %02d-%04d", month, year);
    return buffer;
}

enum class FileGroup { Main, Index, Secondary };

// Whether the file of the month folder belongs to the item's group. The name
// is compared literally, so wildcard characters in it match only
// themselves.
bool inGroup(const std::wstring& file, const std::wstring& item, int month, int year, FileGroup group) {
    const std::wstring tag = monthTag(month, year);
    switch (group) {
    case FileGroup::Main:
        return hasPrefix(file, item + tag + L".");
    case FileGroup::Index:
        return hasPrefix(file, item + tag + L".i");
    case FileGroup::Secondary:
        return hasPrefix(file, item + L".") &&
               file.find(tag.substr(1) + L".", item.size() + 1) != std::wstring::npos;
    }
    return false;
}

std::vector<std::wstring> filesOf(const std::wstring& folder, const std::wstring& item, int month, int year,
                                  FileGroup group) {
    std::vector<std::wstring> out;
    for (const std::wstring& file : listFileNames(folder))
        if (inGroup(file, item, month, year, group))
            out.push_back(file);
    return out;
}

bool fileExists(const std::wstring& path);

// A rename that fails (EEXIST) where a file stands at the new name.
int renameNoReplaceW(const std::wstring& from, const std::wstring& to) {
    std::string hostFrom, hostTo;
    if (!widePathToHost(textOf(from), hostFrom) || !widePathToHost(textOf(to), hostTo)) {
        errno = ENOENT;
        return -1;
    }
    return XCDiskCalls::renameNoReplace(hostFrom, hostTo);
}

// Holds off the writers of the items whose files move: each driver's file
// lock and each event's record-file lock. In an import they are held until
// it holds or is undone (the journal keeps them), so that no writer stores
// under a name the undo may still need; a driver is told, so that a record
// due meanwhile is kept until its files are free.
class WriterHold {
public:
    WriterHold() = default;
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

    void holdDriver(XCDriver* driver) {
        if (driver == nullptr)
            return;
        for (const auto& held : m_driverLocks)
            if (held.first == driver)
                return;
        std::unique_ptr<CSyncLock> lock(new CSyncLock(&driver->getFileMutex()));
        if (!lock->lock(kWriterWaitMs)) {
            const XCWString name = driver->getName();
            logMessage(LogErr, L"SYNCHRONIZE, the files of '%ls' are moved while its writer is busy.",
                       name.data());
            return;
        }
        driver->setFilesHeld(true);
        m_driverLocks.emplace_back(driver, std::move(lock));
    }

    void holdEvent(const XCWString& name) {
        XCEventServer* server = XCEventServer::instance();
        std::shared_ptr<EventRecordHistory> history;
        std::vector<XCWString> groups;
        if (server == nullptr || !server->findEventRecords(name, history, groups) || !history)
            return;
        std::unique_lock<TimedMutex> lock(history->fileMutex(), std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(kWriterWaitMs))) {
            logMessage(LogErr, L"SYNCHRONIZE, the records of '%ls' are moved while its writer is busy.",
                       name.data());
            return;
        }
        m_eventLocks.push_back({history, std::move(lock)});
    }

    ~WriterHold() {
        for (auto& held : m_driverLocks) {
            held.first->setFilesHeld(false);
            held.second->unlock();
        }
        // Released before the histories they belong to.
        for (auto& held : m_eventLocks)
            held.lock.unlock();
    }

private:
    struct EventLock {
        std::shared_ptr<EventRecordHistory> history;
        std::unique_lock<TimedMutex> lock;
    };
    std::vector<std::pair<XCDriver*, std::unique_ptr<CSyncLock>>> m_driverLocks;
    std::vector<EventLock> m_eventLocks;
};

// The moves of the data files during an import (see beginDataJournal). A
// move goes only to a name that is free, and is journaled on disk before it
// is made, so that a start after a crash can tell which moves were made.
class DataFileJournal {
public:
    explicit DataFileJournal(ConfigFolderUndo* disk) : m_disk(disk) {}

    int rename(const std::wstring& from, const std::wstring& to) {
        if (fileExists(to)) {
            errno = EEXIST;
            return -1;
        }
        journal(false, from, to);
        const int result = renameNoReplaceW(from, to);
        if (result == 0)
            m_moves.push_back({from, to, false});
        return result;
    }
    // The file leaves its name under a parked one until the import holds.
    // One that cannot be parked (no free name, or the folder refuses) stops
    // the import, which is undone: removed at once, it could not come back.
    void remove(const std::wstring& path) {
        const size_t slash = path.rfind(L'/');
        std::wstring parked;
        for (unsigned n = 0; n < 10000; ++n) {
            wchar_t prefix[32];
            std::swprintf(prefix, 32, L"__imp%04u__", static_cast<unsigned>((m_moves.size() + n) % 10000));
            parked = path.substr(0, slash + 1) + prefix + path.substr(slash + 1);
            if (!fileExists(parked))
                break;
            parked.clear();
        }
        int error = EEXIST;
        if (!parked.empty()) {
            journal(true, path, parked);
            if (renameNoReplaceW(path, parked) == 0) {
                m_moves.push_back({path, parked, true});
                return;
            }
            error = errno;
        }
        XCWString text(L"Data files not moved: ");
        text.append(textOf(path));
        text.append(L" cannot be parked: ");
        text.append(systemErrorText(error));
        fail(text);
    }
    // Every move undone, the last first: through the undo's journal, which
    // notes how far it got. False when one could not be.
    bool putBack() {
        if (m_disk != nullptr) {
            int dataFiles = 0;
            m_moves.clear();
            return m_disk->putBackData(dataFiles);
        }
        bool ok = true;
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it) {
            if (renameNoReplaceW(it->to, it->from) != 0) {
                logMessage(LogErr, L"SYNCHRONIZE, the import could not put back '%ls'", it->from.c_str());
                ok = false;
            }
        }
        m_moves.clear();
        return ok;
    }
    void makeFinal() {
        for (const Move& move : m_moves)
            if (move.parked)
                removeFileW(textOf(move.to));
        m_moves.clear();
    }
    // The writers of the files moved, held while the journal lasts.
    WriterHold& writers() { return m_writers; }

private:
    // A move that cannot be journaled is not made: the import stops, and
    // what it moved so far goes back.
    void journal(bool parked, const std::wstring& from, const std::wstring& to) {
        XCWString why;
        if (m_disk == nullptr || m_disk->noteMove(parked, textOf(from), textOf(to), why))
            return;
        XCWString text(L"Data files not moved: ");
        text.append(why);
        fail(text);
    }
    [[noreturn]] static void fail(const XCWString& text) {
        XCString message;
        wideToUtf8(message, text);
        throw Domain::CoreExceptionNS::CoreException(0, message.data());
    }

    struct Move {
        std::wstring from;
        std::wstring to;
        bool parked;
    };
    ConfigFolderUndo* m_disk;
    std::vector<Move> m_moves;
    WriterHold m_writers;
};

thread_local std::unique_ptr<DataFileJournal> t_journal;

// The writers a data step holds off: those of the import's journal, let go
// when the import holds or is undone; without an import, the step's own,
// let go when the step ends.
class StepWriters {
public:
    StepWriters() : m_own(t_journal ? nullptr : new WriterHold()) {}
    WriterHold& operator*() { return m_own ? *m_own : t_journal->writers(); }

private:
    std::unique_ptr<WriterHold> m_own;
};

int renameDataFile(const std::wstring& from, const std::wstring& to) {
    return t_journal ? t_journal->rename(from, to) : renameFileW(textOf(from), textOf(to));
}

void removeDataFile(const std::wstring& path) {
    if (t_journal)
        t_journal->remove(path);
    else
        removeFileW(textOf(path));
}

bool fileExists(const std::wstring& path) {
    const int fd = openFileW(textOf(path), O_RDONLY, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A file that cannot take one of its names: in an import, which puts
// every move back, that stops the import and says which file and why;
// alone, it is logged and the file keeps its old name.
void refuseMove(const std::wstring& file, const wchar_t* what, const std::wstring& name, int error) {
    XCWString text(L"Data files not moved: ");
    text.append(file.c_str());
    text.append(what);
    text.append(name.c_str());
    text.append(L": ");
    text.append(systemErrorText(error));
    if (t_journal) {
        XCString message;
        wideToUtf8(message, text);
        throw Domain::CoreExceptionNS::CoreException(0, message.data());
    }
    logMessage(LogErr, L"SYNCHRONIZE, %ls", text.data());
}

// The names a file is moved aside under: the prefix with its number NN.
const wchar_t* const kDeletedPrefix = L"__del%02d__";
const wchar_t* const kBackupPrefix = L"__bak%02d__";

// Moves the file aside under the prefix with the first free NN of 00 to 99,
// followed by its name; when all are taken, the one with 99 is replaced.
void moveAside(const std::wstring& folder, const std::wstring& file, const wchar_t* prefixFormat) {
    std::wstring target;
    for (int n = 0; n < 100; ++n) {
        wchar_t prefix[16];
        std::swprintf(prefix, 16, prefixFormat, n);
        target = folder + L"/" + prefix + file;
        if (!fileExists(target))
            break;
        if (n == 99)
            removeDataFile(target);
    }
    if (renameDataFile(folder + L"/" + file, target) != 0)
        refuseMove(file, L" cannot take the name ", target.substr(folder.size() + 1), errno);
}

void removeGroup(const std::wstring& folder, const std::wstring& item, int month, int year, FileGroup group) {
    for (const std::wstring& file : filesOf(folder, item, month, year, group))
        removeDataFile(folder + L"/" + file);
}

void moveGroupAside(const std::wstring& folder, const std::wstring& item, int month, int year,
                    FileGroup group, const wchar_t* tag) {
    for (const std::wstring& file : filesOf(folder, item, month, year, group))
        moveAside(folder, file, tag);
}

// The renames of one month folder, done in two phases: every source first
// takes a temporary name, then each takes its target. So two items that
// swap names keep both histories, and a target that already exists is
// never replaced (the file goes back to its old name).
class MonthRenames {
public:
    explicit MonthRenames(std::wstring folder) : m_folder(std::move(folder)) {}

    // Main files keep the month and their extension, secondary files their
    // source part and extension.
    void add(const std::wstring& oldItem, const std::wstring& newItem, int month, int year, bool secondary) {
        const std::wstring tag = monthTag(month, year);
        for (const std::wstring& file : filesOf(m_folder, oldItem, month, year, FileGroup::Main)) {
            const size_t dot = file.rfind(L'.');
            m_moves.push_back({file, newItem + tag + file.substr(dot)});
        }
        if (!secondary)
            return;
        for (const std::wstring& file : filesOf(m_folder, oldItem, month, year, FileGroup::Secondary))
            m_moves.push_back({file, newItem + L"." + file.substr(oldItem.size() + 1)});
    }

    void run() {
        std::vector<std::wstring> parked(m_moves.size());
        for (size_t i = 0; i < m_moves.size(); ++i) {
            // The first free temporary name of the move's own series (one
            // left by an older crash is passed over).
            std::wstring temporary;
            for (size_t n = i; n < 10000 && temporary.empty(); n += m_moves.size()) {
                wchar_t prefix[32];
                std::swprintf(prefix, 32, L"__syn%04u__", static_cast<unsigned>(n));
                temporary = prefix + m_moves[i].from;
                if (fileExists(m_folder + L"/" + temporary))
                    temporary.clear();
            }
            int error = EEXIST;
            if (!temporary.empty()) {
                if (renameDataFile(m_folder + L"/" + m_moves[i].from, m_folder + L"/" + temporary) == 0) {
                    parked[i] = m_folder + L"/" + temporary;
                    continue;
                }
                error = errno;
            }
            refuseMove(m_moves[i].from, L" cannot take the temporary name ",
                       temporary.empty() ? L"__synNNNN__" + m_moves[i].from : temporary, error);
        }
        for (size_t i = 0; i < m_moves.size(); ++i) {
            if (parked[i].empty())
                continue;
            const std::wstring target = m_folder + L"/" + m_moves[i].to;
            if (fileExists(target)) {
                logMessage(LogErr, L"SYNCHRONIZE, %ls not renamed: %ls exists.", m_moves[i].from.c_str(),
                           target.c_str());
                renameDataFile(parked[i], m_folder + L"/" + m_moves[i].from);
                continue;
            }
            if (renameDataFile(parked[i], target) != 0) {
                // The file stands under its temporary name: in an import
                // that stops it; alone, the file goes back to its old name.
                refuseMove(m_moves[i].from, L" cannot take the name ", m_moves[i].to, errno);
                renameDataFile(parked[i], m_folder + L"/" + m_moves[i].from);
            }
        }
        m_moves.clear();
    }

private:
    struct Move {
        std::wstring from;
        std::wstring to;
    };
    std::wstring m_folder;
    std::vector<Move> m_moves;
};

// The running driver of a device element, found by its id; null when it has
// none.
XCDriver* driverOfElement(const XmlNode* element) {
    const XCWString id(childOf(element, L"id").c_str());
    if (id.isEmpty())
        return nullptr;
    XCDriver* driver = findDriver(id);
    if (driver != nullptr && !(driver->getId() == id)) {
        releaseDriver(driver);
        return nullptr;
    }
    return driver;
}

bool isFirstLevel(XCDriver* driver) {
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm == nullptr || driver == nullptr)
        return false;
    for (auto it = comm->parentDriversBegin(); it != comm->parentDriversEnd(); ++it)
        if (*it == driver)
            return true;
    return false;
}

// The names whose files belong to the device: its driver's name and those of
// the driver's sub-devices, or the element's "name" without a driver. Names
// that could leave the month folder are dropped (logged). The drivers are
// held off.
std::vector<std::wstring> deviceNames(const XmlNode* element, WriterHold& hold) {
    std::vector<std::wstring> names;
    if (XCDriver* driver = driverOfElement(element)) {
        hold.holdDriver(driver);
        names.push_back(wideOf(driver->getName()));
        std::list<XCDriver*> children;
        driver->collectChildren(children);
        for (XCDriver* child : children) {
            hold.holdDriver(child);
            names.push_back(wideOf(child->getName()));
        }
        releaseDriver(driver);
    } else {
        names.push_back(childOf(element, L"name"));
    }
    std::vector<std::wstring> safe;
    for (const std::wstring& name : names) {
        if (isSafeDataFileName(textOf(name)))
            safe.push_back(name);
        else
            logMessage(LogErr, L"SYNCHRONIZE, the files of '%ls' are left alone: the name leaves its folder.",
                       name.c_str());
    }
    return safe;
}

// Every device element of the tree ("device" and "childDevice" below
// "commSystem", breadth first) by id; a later element replaces an earlier
// one. The last id read and whether the tree has sub-devices are reported.
void mapDevices(const XmlNode* root, std::vector<const XmlNode*>& order,
                std::map<std::wstring, const XmlNode*>* byId, std::wstring& lastId, bool& hasChildren) {
    hasChildren = false;
    const XmlNode* commSystem = root == nullptr ? nullptr : root->findNode(L"commSystem");
    if (commSystem == nullptr)
        return;
    std::deque<const XmlNode*> queue{commSystem};
    while (!queue.empty()) {
        const XmlNode* node = queue.front();
        queue.pop_front();
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
            const XmlNode* element = *it;
            if (!element->getName().equals(L"device") && !element->getName().equals(L"childDevice"))
                continue;
            lastId = childOf(element, L"id");
            if (!lastId.empty()) {
                order.push_back(element);
                if (byId != nullptr)
                    (*byId)[lastId] = element;
            }
            if (const XmlNode* children = element->findNode(L"childDevices")) {
                queue.push_back(children);
                hasChildren = true;
            }
        }
    }
}

// The children named item of the node by non-empty id; the first one
// counts.
std::map<std::wstring, const XmlNode*> mapFirstById(const XmlNode* node, const wchar_t* item) {
    std::map<std::wstring, const XmlNode*> out;
    if (node == nullptr)
        return out;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(item))
            continue;
        const std::wstring id = childOf(*it, L"id");
        if (!id.empty() && out.find(id) == out.end())
            out[id] = *it;
    }
    return out;
}

struct ItemChange {
    const XmlNode* running;
    const XmlNode* exported;
};

bool isLocalVariant() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && (setup->getProgramCode() & XCTelvaroSetup::kLocalVariantBit) != 0;
}

std::wstring syncDataFolder() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup == nullptr ? std::wstring() : wideOf(setup->getDataPath());
}

// Runs the function over every month folder of the data folder.
template <typename Visit> void forEachMonth(Visit visit) {
    const std::wstring data = syncDataFolder();
    if (data.empty())
        return;
    for (const SyncFolder& year : listSubFolders(data))
        for (const SyncFolder& month : listSubFolders(year.path + L"/"))
            visit(month.path, year.number, month.number);
}

} // namespace

void XCEngineSynchronize::beginDataJournal(ConfigFolderUndo* disk) {
    t_journal.reset(new DataFileJournal(disk));
}

bool XCEngineSynchronize::endDataJournal(bool putBack) {
    std::unique_ptr<DataFileJournal> journal(std::move(t_journal));
    if (!journal)
        return true;
    if (putBack)
        return journal->putBack();
    journal->makeFinal();
    return true;
}

bool XCEngineSynchronize::synchronizeData(const XmlDocument& editorTree, const XmlDocument& engineTree) {
    if (editorTree.getRoot() == nullptr) {
        logMessage(LogAlert, L"synchronizeData: app from editor's is empty. Nothing done!");
        return false;
    }
    if (engineTree.getRoot() == nullptr) {
        logMessage(LogAlert, L"synchronizeData: app in the engine is empty. Nothing done!");
        return false;
    }
    std::vector<const XmlNode*> exportedOrder;
    std::map<std::wstring, const XmlNode*> exported;
    std::wstring lastId;
    bool hasChildren = false;
    mapDevices(editorTree.getRoot(), exportedOrder, &exported, lastId, hasChildren);
    if (hasChildren)
        postDataSyncEvent(new SystemEventChangeDevices(), textOf(lastId));

    std::vector<const XmlNode*> running;
    std::wstring ignoredId;
    bool ignoredChildren = false;
    mapDevices(engineTree.getRoot(), running, nullptr, ignoredId, ignoredChildren);
    std::vector<const XmlNode*> removed;
    std::vector<ItemChange> renamed, periodChanged;
    for (const XmlNode* element : running) {
        auto found = exported.find(childOf(element, L"id"));
        if (found == exported.end()) {
            removed.push_back(element);
            continue;
        }
        if (childOf(element, L"name") != childOf(found->second, L"name"))
            renamed.push_back({element, found->second});
        if (childOf(element, L"savePeriod") != childOf(found->second, L"savePeriod"))
            periodChanged.push_back({element, found->second});
    }
    if (removed.empty() && renamed.empty() && periodChanged.empty()) {
        dataSyncLog(L"SYNCHRONIZE, DATA HAVE NOT CHANGED. Nothing done! %ls:%d", __LINE__);
        return true;
    }

    // The writers are held off while the files move (in an import, until
    // it holds or is undone), and let go before the drivers are told.
    std::unique_ptr<StepWriters> holder(new StepWriters());
    WriterHold& hold = **holder;
    std::vector<std::vector<std::wstring>> removedNames, periodNames;
    for (const XmlNode* element : removed)
        removedNames.push_back(deviceNames(element, hold));
    for (const ItemChange& change : periodChanged)
        periodNames.push_back(deviceNames(change.running, hold));
    struct Rename {
        std::wstring from;
        std::wstring to;
    };
    std::vector<Rename> renames;
    for (const ItemChange& change : renamed) {
        const std::wstring from = childOf(change.running, L"name");
        const std::wstring to = childOf(change.exported, L"name");
        if (!isSafeDataFileName(textOf(from)) || !isSafeDataFileName(textOf(to))) {
            logMessage(LogErr,
                       L"SYNCHRONIZE, the files of '%ls' are not renamed to '%ls': a name leaves its folder.",
                       from.c_str(), to.c_str());
            continue;
        }
        if (XCDriver* driver = driverOfElement(change.running)) {
            hold.holdDriver(driver);
            releaseDriver(driver);
        }
        renames.push_back({from, to});
    }

    const bool local = isLocalVariant();
    XCDateTime now;
    now.setToNowUtc();
    forEachMonth([&](const std::wstring& folder, int year, int month) {
        for (const std::vector<std::wstring>& names : removedNames) {
            for (const std::wstring& name : names) {
                removeGroup(folder, name, month, year, FileGroup::Index);
                for (FileGroup group : {FileGroup::Main, FileGroup::Secondary}) {
                    if (local)
                        removeGroup(folder, name, month, year, group);
                    else
                        moveGroupAside(folder, name, month, year, group, kDeletedPrefix);
                }
            }
        }
        MonthRenames moves(folder);
        for (const Rename& rename : renames)
            moves.add(rename.from, rename.to, month, year, true);
        moves.run();
        if (year == now.getYear() && month == now.getMonth()) {
            for (const std::vector<std::wstring>& names : periodNames) {
                for (const std::wstring& name : names) {
                    removeGroup(folder, name, month, year, FileGroup::Index);
                    moveGroupAside(folder, name, month, year, FileGroup::Main, kBackupPrefix);
                }
            }
        }
    });
    holder.reset();

    std::vector<std::function<void()>> notices;
    for (const XmlNode* element : removed) {
        notices.push_back([element] {
            XCDriver* driver = driverOfElement(element);
            if (isFirstLevel(driver))
                driver->onRemoved();
            releaseDriver(driver);
        });
    }
    for (const ItemChange& change : renamed) {
        notices.push_back([change] {
            XCDriver* driver = driverOfElement(change.running);
            if (isFirstLevel(driver))
                driver->onRenamed(change.exported);
            releaseDriver(driver);
        });
    }
    for (std::function<void()>& notice : notices) {
        if (m_deferNotices)
            m_notices.push_back(std::move(notice));
        else
            notice();
    }
    dataSyncLog(L"SYNCHRONIZE, TREE DATA CHANGED %ls:%d", __LINE__);
    return true;
}

bool XCEngineSynchronize::synchronizeEventsData() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    XmlDocument exportedEvents, runningEvents;
    const XCWString exportedPath = XCWString((wideOf(setup->getTempPath()) + L"default.xeve").c_str());
    const XCWString runningPath = XCWString((wideOf(setup->getCfgPath()) + L"default.xeve").c_str());
    if (!exportedEvents.load(exportedPath.data()) || exportedEvents.getRoot() == nullptr ||
        !runningEvents.load(runningPath.data()) || runningEvents.getRoot() == nullptr) {
        dataSyncLog(L"SYNCHRONIZE, EVENTS HAVE NOT CHANGED %ls:%d", __LINE__);
        return false;
    }
    const std::map<std::wstring, const XmlNode*> exported =
        mapFirstById(exportedEvents.getRoot()->findNode(L"events"), L"event");
    std::vector<std::wstring> removed;
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
    const XmlNode* events = runningEvents.getRoot()->findNode(L"events");
    if (events != nullptr) {
        for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"event"))
                continue;
            const std::wstring id = childOf(*it, L"id");
            if (id.empty())
                continue;
            auto found = exported.find(id);
            if (found == exported.end())
                removed.push_back(childOf(*it, L"name"));
            else if (childOf(*it, L"name") != childOf(found->second, L"name"))
                renamed.emplace_back(childOf(*it, L"name"), childOf(found->second, L"name"));
        }
    }
    if (removed.empty() && renamed.empty()) {
        dataSyncLog(L"SYNCHRONIZE, EVENTS HAVE NOT CHANGED %ls:%d", __LINE__);
        return true;
    }
    StepWriters writers;
    WriterHold& hold = *writers;
    std::vector<std::wstring> removedSafe;
    for (const std::wstring& name : removed) {
        if (!isSafeDataFileName(textOf(name)))
            continue;
        hold.holdEvent(textOf(name));
        removedSafe.push_back(name);
    }
    std::vector<std::pair<std::wstring, std::wstring>> renamedSafe;
    for (const auto& rename : renamed) {
        if (!isSafeDataFileName(textOf(rename.first)) || !isSafeDataFileName(textOf(rename.second)))
            continue;
        hold.holdEvent(textOf(rename.first));
        renamedSafe.push_back(rename);
    }
    forEachMonth([&](const std::wstring& folder, int year, int month) {
        for (const std::wstring& name : removedSafe)
            moveGroupAside(folder, name, month, year, FileGroup::Main, kDeletedPrefix);
        MonthRenames moves(folder);
        for (const auto& rename : renamedSafe)
            moves.add(rename.first, rename.second, month, year, false);
        moves.run();
    });
    dataSyncLog(L"SYNCHRONIZE, EVENTS CHANGED %ls:%d", __LINE__);
    return true;
}

bool XCEngineSynchronize::synchronizeCalculatedVariables() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    const std::wstring temp = wideOf(setup->getTempPath());
    const std::wstring cfg = wideOf(setup->getCfgPath());

    XmlDocument section;
    if (section.load(textOf(temp + L"calculated.xsyn").data()) && section.getRoot() != nullptr) {
        const XmlNode* root = section.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"id"))
                continue;
            XCGuid guid;
            guid.parse((*it)->getText());
            if (XCTelvaroGuids* guids = XCTelvaroGuids::getInstance())
                guids->setGuid(2, guid, true);
        }
        postDataSyncEvent(new SystemEventChangeCalculatedVars(), XCWString());
    }

    XmlDocument exportedGroups;
    if (!exportedGroups.load(textOf(temp + L"default.xcal").data()) || exportedGroups.getRoot() == nullptr) {
        logMessage(LogWarning, L"SYNCHRONIZE, CALCULATED VARIABLES FILE NOT FOUND %ls:%d", kDataSyncSource,
                   __LINE__);
        return false;
    }

    XmlDocument runningGroups;
    if (runningGroups.load(textOf(cfg + L"default.xcal").data()) && runningGroups.getRoot() != nullptr) {
        const std::map<std::wstring, const XmlNode*> exported =
            mapFirstById(exportedGroups.getRoot(), L"variablesGroup");
        std::vector<std::wstring> removed, periodChanged;
        std::vector<std::pair<std::wstring, std::wstring>> renamed;
        const XmlNode* root = runningGroups.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"variablesGroup"))
                continue;
            const std::wstring id = childOf(*it, L"id");
            if (id.empty())
                continue;
            auto found = exported.find(id);
            if (found == exported.end()) {
                removed.push_back(L"R$CAL_" + childOf(*it, L"name"));
                continue;
            }
            if (childOf(*it, L"name") != childOf(found->second, L"name"))
                renamed.emplace_back(L"R$CAL_" + childOf(*it, L"name"),
                                     L"R$CAL_" + childOf(found->second, L"name"));
            if (childOf(*it, L"savePeriod") != childOf(found->second, L"savePeriod"))
                periodChanged.push_back(L"R$CAL_" + childOf(found->second, L"name"));
        }
        if (!removed.empty() || !renamed.empty() || !periodChanged.empty()) {
            StepWriters writers;
            WriterHold& hold = *writers;
            auto holdGroup = [&hold](const std::wstring& name) {
                if (XCDriver* driver = findDriver(textOf(name))) {
                    hold.holdDriver(driver);
                    releaseDriver(driver);
                }
            };
            auto keepSafe = [](std::vector<std::wstring>& names) {
                std::vector<std::wstring> safe;
                for (const std::wstring& name : names)
                    if (isSafeDataFileName(textOf(name)))
                        safe.push_back(name);
                names.swap(safe);
            };
            keepSafe(removed);
            keepSafe(periodChanged);
            std::vector<std::pair<std::wstring, std::wstring>> renamedSafe;
            for (const auto& rename : renamed)
                if (isSafeDataFileName(textOf(rename.first)) && isSafeDataFileName(textOf(rename.second)))
                    renamedSafe.push_back(rename);
            for (const std::wstring& name : removed)
                holdGroup(name);
            for (const auto& rename : renamedSafe)
                holdGroup(rename.first);
            for (const std::wstring& name : periodChanged)
                holdGroup(name);
            XCDateTime now;
            now.setToNowUtc();
            forEachMonth([&](const std::wstring& folder, int year, int month) {
                for (const std::wstring& name : removed) {
                    removeGroup(folder, name, month, year, FileGroup::Index);
                    moveGroupAside(folder, name, month, year, FileGroup::Main, kDeletedPrefix);
                    moveGroupAside(folder, name, month, year, FileGroup::Secondary, kDeletedPrefix);
                }
                MonthRenames moves(folder);
                for (const auto& rename : renamedSafe)
                    moves.add(rename.first, rename.second, month, year, true);
                moves.run();
                if (year == now.getYear() && month == now.getMonth()) {
                    for (const std::wstring& name : periodChanged) {
                        removeGroup(folder, name, month, year, FileGroup::Index);
                        moveGroupAside(folder, name, month, year, FileGroup::Main, kBackupPrefix);
                    }
                }
            });
        }
    }

    int copied = 0;
    XCFileFind find;
    if (find.findFile(textOf(temp + L"*.xcal"))) {
        bool more;
        do {
            more = find.findNextFile();
            if (find.isDots() || find.isDirectory())
                continue;
            if (copyStagedFile(find.getFilePath(), textOf(cfg + wideOf(find.getFileName())))) {
                ++copied;
                m_restart = true;
            }
        } while (more);
    }
    if (copied == 0) {
        dataSyncLog(L"SYNCHRONIZE, CALCULATED VARIABLES HAVE NOT CHANGED %ls:%d", __LINE__);
        return true;
    }

    XmlDocument groups;
    const bool haveGroups = groups.load(textOf(cfg + L"default.xcal").data()) && groups.getRoot() != nullptr;
    std::vector<std::wstring> auxiliary;
    XCFileFind aux;
    if (aux.findFile(textOf(cfg + L"*.xcal.xaux"))) {
        bool more;
        do {
            more = aux.findNextFile();
            if (!aux.isDots() && !aux.isDirectory())
                auxiliary.push_back(wideOf(aux.getFileName()));
        } while (more);
    }
    for (const std::wstring& file : auxiliary) {
        const std::wstring path = cfg + file;
        if (!haveGroups) {
            removeFileW(textOf(path));
            continue;
        }
        const std::wstring groupId = file.substr(0, file.find(L'.'));
        const XmlNode* group = nullptr;
        for (auto it = groups.getRoot()->childrenBegin(); it != groups.getRoot()->childrenEnd() && !group;
             ++it)
            if ((*it)->getName().equals(L"variablesGroup") && childOf(*it, L"id") == groupId)
                group = *it;
        XmlDocument entries;
        if (group == nullptr || !entries.load(textOf(path).data()) || entries.getRoot() == nullptr) {
            removeFileW(textOf(path));
            continue;
        }
        std::vector<std::wstring> variableIds;
        if (const XmlNode* variables = group->findNode(L"variables"))
            for (auto it = variables->childrenBegin(); it != variables->childrenEnd(); ++it)
                if ((*it)->getName().equals(L"variable"))
                    variableIds.push_back(childOf(*it, L"id"));
        std::vector<XmlNode*> stale;
        XmlNode* root = entries.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const std::wstring id = childOf(*it, L"id");
            bool known = false;
            for (const std::wstring& variable : variableIds)
                known = known || variable == id;
            if (!known)
                stale.push_back(*it);
        }
        for (XmlNode* node : stale)
            root->removeChild(node);
        if (!stale.empty())
            requireImportSaved(entries.saveAs(textOf(path).data()), textOf(path));
    }
    dataSyncLog(L"SYNCHRONIZE, CALCULATED VARIABLES CHANGED %ls:%d", __LINE__);
    return true;
}
