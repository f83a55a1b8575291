#include "engine/ConfigFolderUndo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCDiskCalls.h"

const char* const ConfigFolderUndo::kFolderName = ".import-undo";
const char* const ConfigFolderUndo::kListName = ".files";
const char* const ConfigFolderUndo::kMovesName = ".moves";

namespace import_journal {

// One journaled move of a data file: its system paths, UTF-8; where its
// mark lies in the journal (0 in a record without one) and whether the
// mark is set. A move the journal names outside the data folder is never
// followed.
struct DataMove {
    bool parked;
    std::string from;
    std::string to;
    size_t mark = 0;
    bool marked = false;
    bool followed = true;
};

// The moves in the order they were noted.
struct Journal {
    std::vector<DataMove> moves;
};

} // namespace import_journal

using import_journal::DataMove;
using import_journal::Journal;

namespace {

const size_t kProbeBlock = 65536;

XCWString wideOf(const std::string& text) {
    XCWString out;
    utf8ToWide(out, XCString(text.c_str()));
    return out;
}

// The relative paths of the regular files below folder + relative, the
// hidden undo folder and temporaries of saves left out.
void listFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
    DIR* dir = ::opendir((folder + relative).c_str());
    if (dir == nullptr)
        return;
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (relative.empty() && name == ConfigFolderUndo::kFolderName))
            continue;
        const std::string path = relative + name;
        struct stat st {};
        if (::lstat((folder + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listFiles(folder, path + "/", out);
        else if (S_ISREG(st.st_mode) && name.find(".tmp-") == std::string::npos)
            out.push_back(path);
    }
    ::closedir(dir);
}

bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    XCAtomicFile out;
    bool ok = out.open(to, 0600);
    char block[8192];
    while (ok) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(block, static_cast<size_t>(n));
    }
    const int error = errno;
    ::close(in);
    if (!ok) {
        out.abandon();
        errno = error;
        return false;
    }
    return out.commit();
}

void removeTree(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        ::unlink(path.c_str());
        return;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = path + "/" + name;
        struct stat st {};
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            removeTree(child);
        else
            ::unlink(child.c_str());
    }
    ::closedir(dir);
    ::rmdir(path.c_str());
}

// Whether the folder takes `room` more bytes: a temporary file of that
// size is written and dropped.
bool takes(const std::string& folder, int64_t room) {
    XCAtomicFile probe;
    if (!probe.open(folder + ConfigFolderUndo::kFolderName + "/room", 0600))
        return false;
    const std::vector<char> zeros(kProbeBlock, 0);
    bool ok = true;
    for (int64_t left = room; ok && left > 0; left -= static_cast<int64_t>(kProbeBlock))
        ok = probe.write(zeros.data(),
                         left < static_cast<int64_t>(kProbeBlock) ? static_cast<size_t>(left) : kProbeBlock);
    const int error = errno;
    probe.abandon();
    errno = error;
    return ok;
}

// The whole of a file of the undo folder (not followed through a link);
// false when it cannot be opened.
bool readWhole(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The kept files' relative paths, each ended by a NUL byte, written in one
// replacement so that the list is there whole or not at all.
bool writeList(const std::string& path, const std::set<std::string>& files) {
    std::string bytes;
    for (const std::string& file : files) {
        bytes += file;
        bytes += '\0';
    }
    XCAtomicFile out;
    return out.open(path, 0600) && out.write(bytes) && out.commit();
}

bool readList(const std::string& path, std::set<std::string>& files) {
    std::string bytes;
    if (!readWhole(path, bytes))
        return false;
    files.clear();
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;
        const std::string file = bytes.substr(at, end - at);
        // Only paths inside the folder.
        if (!file.empty() && file[0] != '/' && file.find("..") == std::string::npos)
            files.insert(file);
        at = end + 1;
    }
    return true;
}

bool syncFolder(const std::string& path) {
    return XCDiskCalls::syncFolder(path);
}

// A record of the journal: 'R' (renamed) or 'P' (parked), the old path, a
// NUL, the new path, a NUL, the mark and a line end. The mark is '-' when
// the move is noted; a put-back sets it to '+' in place (the journal does
// not grow, so that an undo works on a full card) and flushes it before
// it puts the file back. A record cut short by a crash, or the zeros a
// power cut may leave past the last flush, ends the journal: its move was
// never made, since every record is flushed before its move. (A record
// without a mark, as older journals hold, is read as unmarked.)
const char kUnmarked = '-';
const char kMarked = '+';

std::string moveRecord(const DataMove& move) {
    std::string bytes(1, move.parked ? 'P' : 'R');
    bytes += move.from;
    bytes += '\0';
    bytes += move.to;
    bytes += '\0';
    bytes += kUnmarked;
    bytes += '\n';
    return bytes;
}

// The folder part of a system path, up to its last "/"; empty for a path
// that is not absolute or that climbs out with "..".
std::string folderOf(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find("/../") != std::string::npos ||
        path.compare(path.size() - std::min<size_t>(path.size(), 3), 3, "/..") == 0)
        return std::string();
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1);
}

Journal readJournal(const std::string& path, const std::string& dataFolder) {
    Journal journal;
    std::string bytes;
    if (!readWhole(path, bytes))
        return journal;
    for (size_t at = 0; at < bytes.size();) {
        const char kind = bytes[at];
        const size_t fromEnd = bytes.find('\0', at + 1);
        const size_t toEnd = fromEnd == std::string::npos ? fromEnd : bytes.find('\0', fromEnd + 1);
        if ((kind != 'R' && kind != 'P') || toEnd == std::string::npos || toEnd + 1 >= bytes.size())
            break;
        DataMove move{kind == 'P', bytes.substr(at + 1, fromEnd - at - 1),
                      bytes.substr(fromEnd + 1, toEnd - fromEnd - 1)};
        if (bytes[toEnd + 1] == '\n') {
            at = toEnd + 2;
        } else if (toEnd + 2 < bytes.size() && bytes[toEnd + 2] == '\n' &&
                   (bytes[toEnd + 1] == kUnmarked || bytes[toEnd + 1] == kMarked)) {
            move.mark = toEnd + 1;
            move.marked = bytes[toEnd + 1] == kMarked;
            at = toEnd + 3;
        } else {
            break;
        }
        // A move never leaves its folder, and every folder is one of the
        // data folder's.
        const std::string folder = folderOf(move.from);
        if (folder.empty() || folder != folderOf(move.to) ||
            folder.compare(0, dataFolder.size(), dataFolder) != 0 || folder.size() == move.from.size() ||
            folder.size() == move.to.size()) {
            XCWString name = wideOf(move.from);
            logMessage(LogErr, L"The import's journal names a move outside the data folder: '%ls'",
                       name.data());
            move.followed = false;
        }
        journal.moves.push_back(move);
    }
    return journal;
}

bool hostOf(const std::string& systemPath, std::string& host) {
    return widePathToHost(wideOf(systemPath), host) && !host.empty();
}

// Sets the move's mark in the journal (fd, open for writing without
// appending) and flushes it. False (errno set) when it cannot be.
bool setMark(int fd, DataMove& move) {
    if (fd < 0 || move.mark == 0) {
        errno = fd < 0 ? EBADF : EINVAL;
        return false;
    }
    errno = 0;
    ssize_t n;
    do {
        n = ::pwrite(fd, &kMarked, 1, static_cast<off_t>(move.mark));
    } while (n < 0 && errno == EINTR);
    if (n == 1 && XCDiskCalls::syncData(fd)) {
        move.marked = true;
        return true;
    }
    if (errno == 0)
        errno = EIO;
    return false;
}

// The journal retired: removed, and its folder flushed, so that no later
// undo follows a mark that may not hold. False when it cannot be: then
// nothing more may be moved. The cause is logged with what follows.
bool retireJournal(const std::string& journalPath, const XCWString& cause) {
    const XCWString shown = wideOf(journalPath);
    const bool gone = ::unlink(journalPath.c_str()) == 0 && syncFolder(folderOf(journalPath));
    logMessage(LogErr, L"The import's journal '%ls' cannot be marked (%ls): %ls", shown.data(), cause.data(),
               gone ? L"it is retired, and the rest of its data files are put back without it"
                    : L"the rest of its data files are not put back");
    return gone;
}

// The folder part of a host path, up to its last "/".
std::string hostFolderOf(const std::string& hostPath) {
    return hostPath.substr(0, hostPath.rfind('/') + 1);
}

// Every journaled move undone, the last first, so that each name is as the
// move left it when its turn comes. Each move is marked in the journal
// (flushed) before its turn, so that an undo cut short and run again
// passes over what it did already instead of moving a file a second time:
// the moves marked are back, but for the first one marked (the last
// reached), whose turn is taken again. A mark must never reach the disk
// before the put-back it stands for: each put-back's folder is flushed
// before the next mark is written. A move whose new name is not there was
// never made or is back already. A put-back never replaces a file at the
// old name. The number of data files back under their own names (a file
// moved twice, through a temporary name, counts once). False when one
// could not be put back (logged).
bool putBackMoves(int fd, const std::string& journalPath, Journal& journal, int& putBack) {
    std::vector<DataMove>& moves = journal.moves;
    bool ok = true;
    bool retired = false;
    putBack = 0;
    std::set<std::string> madeNames;
    std::vector<bool> original(moves.size());
    size_t reached = moves.size();
    for (size_t i = 0; i < moves.size(); ++i) {
        original[i] = madeNames.count(moves[i].from) == 0;
        madeNames.insert(moves[i].to);
        if (moves[i].marked && reached == moves.size())
            reached = i;
    }
    for (size_t i = moves.size(); i-- > 0;) {
        DataMove& move = moves[i];
        if (!move.followed || (move.marked && i != reached))
            continue;
        const XCWString name = wideOf(move.from);
        if (!retired && !move.marked && move.mark != 0 && !setMark(fd, move)) {
            // A journal that takes no mark is retired before anything more
            // is put back, so that no later undo moves a file a second
            // time; what a crash then leaves keeps its temporary name.
            // What cannot be retired is not moved.
            if (!retireJournal(journalPath, systemErrorText(errno)))
                return false;
            retired = true;
        }
        std::string from, to;
        struct stat st {};
        if (!hostOf(move.from, from) || !hostOf(move.to, to) || ::lstat(to.c_str(), &st) != 0)
            continue;
        if (XCDiskCalls::renameNoReplace(to, from) != 0) {
            const XCWString why = systemErrorText(errno);
            logMessage(LogErr, L"The import could not put back '%ls': %ls", name.data(), why.data());
            ok = false;
            continue;
        }
        if (original[i])
            ++putBack;
        if (!retired && !syncFolder(hostFolderOf(from))) {
            // The put-back may not be on disk: no later mark may say it
            // is.
            XCWString cause(L"the folder of '");
            cause.append(name);
            cause.append(L"' cannot be flushed: ");
            cause.append(systemErrorText(errno));
            if (!retireJournal(journalPath, cause))
                return false;
            retired = true;
        }
    }
    return ok;
}

// The parked files of an import that held, removed. The number removed.
int removeParked(const std::vector<DataMove>& moves) {
    int removed = 0;
    for (const DataMove& move : moves) {
        std::string to;
        if (move.parked && move.followed && hostOf(move.to, to) && ::unlink(to.c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

ConfigFolderUndo::LeftOver ConfigFolderUndo::applyLeftOver(const XCWString& folder,
                                                           const XCWString& dataFolder, int& dataFiles) {
    dataFiles = 0;
    std::string host;
    if (!widePathToHost(folder, host) || host.empty())
        return NoneLeft;
    if (host.back() != '/')
        host += "/";
    const std::string kept = host + kFolderName;
    struct stat st {};
    if (::lstat(kept.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return NoneLeft;
    XCString data;
    wideToUtf8(data, dataFolder);
    std::string dataText = data.data() != nullptr ? data.data() : "";
    if (!dataText.empty() && dataText.back() != '/')
        dataText += "/";
    const std::string journalPath = kept + "/" + kMovesName;
    Journal journal = dataText.empty() ? Journal() : readJournal(journalPath, dataText);
    ConfigFolderUndo undo;
    undo.m_folder = host;
    if (!readList(kept + "/" + kListName, undo.m_files)) {
        // Never begun, or held: the moves (none, in a begun undo) stay and
        // the parked files go.
        dataFiles = removeParked(journal.moves);
        removeTree(kept);
        if (journal.moves.empty())
            return Incomplete;
        logMessage(LogWarning, L"An interrupted import that held was finished: %d parked data files removed",
                   dataFiles);
        return Finished;
    }
    bool dataBack = true;
    if (!journal.moves.empty()) {
        const int fd = ::open(journalPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        dataBack = putBackMoves(fd, journalPath, journal, dataFiles);
        if (fd >= 0)
            ::close(fd);
    }
    undo.m_begun = true;
    return undo.undo() && dataBack ? PutBack : NotPutBack;
}

ConfigFolderUndo::ConfigFolderUndo() : m_journal(new Journal()) {}

ConfigFolderUndo::~ConfigFolderUndo() {
    if (m_begun)
        keep();
    if (m_moves >= 0)
        ::close(m_moves);
}

bool ConfigFolderUndo::noteMove(bool parked, const XCWString& from, const XCWString& to, XCWString& why) {
    const std::string journal = m_folder + kFolderName + "/" + kMovesName;
    int error = 0;
    if (!m_begun || m_dataPutBack) {
        error = EINVAL;
    } else {
        if (m_moves < 0) {
            m_moves = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            // The journal's own name is flushed with its folder once.
            if (m_moves < 0 || !syncFolder(m_folder + kFolderName))
                error = errno != 0 ? errno : EIO;
        }
        // A record must never reach the disk before the moves it follows:
        // the folder of the move before is flushed first.
        std::string folder;
        errno = 0;
        if (error == 0 && !m_journal->moves.empty() &&
            (!hostOf(folderOf(m_journal->moves.back().from), folder) || !syncFolder(folder)))
            error = errno != 0 ? errno : EIO;
        if (error == 0) {
            XCString fromText, toText;
            wideToUtf8(fromText, from);
            wideToUtf8(toText, to);
            DataMove move{parked, fromText.data() != nullptr ? fromText.data() : "",
                          toText.data() != nullptr ? toText.data() : ""};
            const std::string record = moveRecord(move);
            const off_t at = ::lseek(m_moves, 0, SEEK_END);
            errno = 0;
            if (at >= 0 && XCAtomicFile::writeFully(m_moves, record.data(), record.size()) &&
                XCDiskCalls::syncData(m_moves)) {
                move.mark = static_cast<size_t>(at) + record.size() - 2;
                m_journal->moves.push_back(move);
            } else {
                error = errno != 0 ? errno : EIO;
            }
        }
    }
    if (error == 0)
        return true;
    why = wideOf(journal);
    why.append(L": ");
    why.append(systemErrorText(error));
    logMessage(LogErr, L"The import cannot journal its data-file moves: %ls", why.data());
    return false;
}

bool ConfigFolderUndo::putBackData(int& dataFiles) {
    dataFiles = 0;
    if (!m_begun || m_dataPutBack || m_journal->moves.empty())
        return true;
    m_dataPutBack = true;
    return putBackMoves(m_moves, m_folder + kFolderName + "/" + kMovesName, *m_journal, dataFiles);
}

bool ConfigFolderUndo::hold(XCWString& why) {
    if (!m_begun)
        return true;
    // Every move is on disk before the import holds: a start that finds
    // the import held never looks at its moves again.
    std::set<std::string> folders;
    for (const DataMove& move : m_journal->moves)
        folders.insert(folderOf(move.from));
    for (const std::string& folder : folders) {
        std::string host;
        errno = 0;
        if (!hostOf(folder, host) || !syncFolder(host)) {
            const int error = errno != 0 ? errno : EIO;
            why = wideOf(folder);
            why.append(L": ");
            why.append(systemErrorText(error));
            return false;
        }
    }
    const std::string kept = m_folder + kFolderName;
    ::unlink((kept + "/" + kListName).c_str());
    syncFolder(kept);
    return true;
}

bool ConfigFolderUndo::begin(const XCWString& folder, int64_t room, XCWString& why) {
    std::string host;
    if (!widePathToHost(folder, host) || host.empty()) {
        why = XCWString(L"the configuration folder is not known");
        return false;
    }
    if (host.back() != '/')
        host += "/";
    m_folder = host;
    m_files.clear();
    closeMoves();
    m_journal.reset(new Journal());
    m_dataPutBack = false;
    const std::string kept = m_folder + kFolderName;
    // Left by an import that a crash ended: what it kept is older than
    // the files now in force.
    removeTree(kept);
    errno = 0;
    bool ok = makeFolders(m_folder) && ::mkdir(kept.c_str(), 0700) == 0;
    std::vector<std::string> files;
    if (ok)
        listFiles(m_folder, std::string(), files);
    for (size_t i = 0; ok && i < files.size(); ++i) {
        const std::string target = kept + "/" + files[i];
        ok = makeFolders(target) && (::link((m_folder + files[i]).c_str(), target.c_str()) == 0 ||
                                     copyFile(m_folder + files[i], target));
        if (ok)
            m_files.insert(files[i]);
    }
    ok = ok && takes(m_folder, room) && writeList(kept + "/" + kListName, m_files);
    if (ok) {
        m_begun = true;
        return true;
    }
    const int error = errno;
    removeTree(kept);
    m_files.clear();
    why = XCWString(folder);
    why.append(L": ");
    why.append(systemErrorText(error));
    return false;
}

bool ConfigFolderUndo::undo() {
    if (!m_begun)
        return true;
    m_begun = false;
    closeMoves();
    const bool ok = putBackKept();
    removeKept();
    return ok;
}

bool ConfigFolderUndo::putBackKept() {
    bool ok = true;
    std::vector<std::string> now;
    listFiles(m_folder, std::string(), now);
    for (const std::string& file : now) {
        if (m_files.count(file) == 0 && ::unlink((m_folder + file).c_str()) != 0)
            ok = false;
    }
    const std::string kept = m_folder + kFolderName + "/";
    for (const std::string& file : m_files) {
        if (::rename((kept + file).c_str(), (m_folder + file).c_str()) == 0)
            continue;
        // An undo that a crash cut short has put this one back already.
        struct stat st {};
        if (errno == ENOENT && ::lstat((m_folder + file).c_str(), &st) == 0)
            continue;
        const XCWString name = wideOf(m_folder + file);
        logMessage(LogErr, L"The import could not put back '%ls'", name.data());
        ok = false;
    }
    return ok;
}

void ConfigFolderUndo::keep() {
    if (!m_begun)
        return;
    m_begun = false;
    closeMoves();
    removeKept();
}

void ConfigFolderUndo::removeKept() {
    // The list first: an undo folder without it is never applied.
    ::unlink((m_folder + kFolderName + "/" + kListName).c_str());
    removeTree(m_folder + kFolderName);
    m_files.clear();
}

void ConfigFolderUndo::closeMoves() {
    if (m_moves >= 0)
        ::close(m_moves);
    m_moves = -1;
}
