#include "support/StoredRecords.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The names of a folder's entries, sorted; none when it cannot be read.
std::vector<std::string> storedFolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What identifies a file's content between two reads: a write changes its
// size or its change time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

bool stampOf(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.changed = st.st_ctim;
    return true;
}

// The file system dates a change with a coarse clock (a tick of a few
// milliseconds): a second write in the tick of the first leaves the change
// time as it was. A dump is kept only when the file's last change is this
// much older than the read, so that any later write dates it anew.
constexpr int64_t kSettledNs = 200LL * 1000 * 1000;

int64_t nanosOf(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The dumps of month files by a reader, kept while the file stays as it
// was read: a test that waits for records asks again and again while the
// daemon writes a record a minute, and each read starts a reader program.
struct KeptDump {
    FileStamp stamp;
    std::string dump;
};
std::mutex keptDumpsLock;
std::map<std::vector<std::string>, KeptDump> keptDumps;

std::string dumpOf(const std::vector<std::string>& argv, const std::string& path) {
    FileStamp before;
    const bool stamped = stampOf(path, before);
    if (stamped) {
        std::lock_guard<std::mutex> hold(keptDumpsLock);
        const auto kept = keptDumps.find(argv);
        if (kept != keptDumps.end() && kept->second.stamp == before)
            return kept->second.dump;
    }
    // The coarse clock, the one that dates the file's change.
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &readAt);
    const ProgramResult result = runProgram(argv, "", 60000);
    FileStamp after;
    if (stamped && result.exitCode == 0 && !result.timedOut && stampOf(path, after) && after == before &&
        nanosOf(readAt) - nanosOf(before.changed) > kSettledNs) {
        std::lock_guard<std::mutex> hold(keptDumpsLock);
        keptDumps[argv] = KeptDump{before, result.output};
    }
    return result.output;
}

} // namespace

std::string storedRecordReader() {
    return std::string(TELVARO_PEERS_DIR) + "/virtual_file.py";
}

size_t dumpedRecordCount(const std::string& dump) {
    size_t records = 0;
    for (size_t at = dump.find("\nrecord "); at != std::string::npos; at = dump.find("\nrecord ", at + 1))
        ++records;
    return records;
}

std::vector<std::string> storedMonthFiles(const std::string& root, const std::string& name,
                                          const std::string& extension) {
    // Year and month folders have fixed widths: their sorted names are in
    // date order.
    std::vector<std::string> files;
    const std::string data = root + "/mnt/f1/Data/";
    for (const std::string& year : storedFolderEntries(data)) {
        for (const std::string& month : storedFolderEntries(data + year)) {
            const std::string file = name + " " + month + "-" + year + "." + extension;
            const std::string path = data + year + "/" + month + "/" + file;
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                files.push_back(path);
            }
        }
    }
    return files;
}

std::string storedMonthsDump(const std::string& root, const std::string& name, const std::string& extension,
                             const std::vector<std::string>& reader) {
    std::string dump;
    for (const std::string& path : storedMonthFiles(root, name, extension)) {
        std::vector<std::string> argv = reader;
        argv.push_back(path);
        const std::string one = dumpOf(argv, path);
        dump += one;
        if (!one.empty() && one.back() != '\n')
            dump += '\n';
    }
    return dump;
}

std::string storedRecordsDump(const std::string& root, const std::string& device) {
    return storedMonthsDump(root, device, "std", {"/usr/bin/python3", storedRecordReader(), "dump"});
}

bool waitForStoredRecords(const std::string& root, const std::string& device, size_t count, int timeoutMs) {
    return waitUntil([&] { return dumpedRecordCount(storedRecordsDump(root, device)) >= count; }, timeoutMs);
}

std::string storedSystemEventsDump(const std::string& root) {
    return storedMonthsDump(root, "systemEvents", "eve",
                            {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "sev"});
}

std::string eventDumpStates(const std::string& dump) {
    std::string values;
    size_t at = 0;
    while ((at = dump.find("record True ", at)) != std::string::npos) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        // "record True date time GUID value offset text"
        size_t pos = 0;
        for (int i = 0; i < 5 && pos != std::string::npos; ++i)
            pos = line.find(' ', pos + 1);
        if (pos != std::string::npos)
            values += line.substr(pos + 1, line.find(' ', pos + 1) - pos - 1);
        at = end;
    }
    return values;
}

std::string storedEventStates(const std::string& root, const std::string& event, std::string* dump) {
    const std::string text = storedMonthsDump(
        root, event, "suc", {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "suc"});
    if (dump != nullptr)
        *dump = text;
    return eventDumpStates(text);
}
