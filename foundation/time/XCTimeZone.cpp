#include "foundation/time/XCTimeZone.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/time/TimeZoneNames.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCHostPath.h"

struct XCTimeZone::Data {
    XCWString name;
    std::vector<int32_t> times;   // Unix seconds, strictly ascending
    std::vector<int32_t> offsets; // UTC offset of the type each transition introduces
    std::vector<int8_t> dst;      // its daylight-saving flag
    int32_t count = 0;
    // The only local time type of a zone without transitions.
    int32_t fixedOffset = 0;
    bool fixedDst = false;
};

namespace {

const char* const kHostZoneFolder = "/usr/share/zoneinfo/";

// Zone files are a few kilobytes; anything far larger is not one.
const off_t kMaxZoneFileSize = 1 << 20;

const size_t kHeaderSize = 44;

int32_t readBe32(const unsigned char* p) {
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

// The zone name as a path below the zone folder, or an empty text when the
// name is not a plain relative path: only printable ASCII without blanks,
// no empty, "." or ".." component, so that a name from a configuration or a
// request never reaches a file outside the folder.
std::string zoneRelativePath(const XCWString& name) {
    std::string path;
    const wchar_t* p = name.data();
    size_t componentStart = 0;
    for (int32_t i = 0; i <= name.length(); ++i) {
        const wchar_t c = i < name.length() ? p[i] : L'/';
        if (c == L'/') {
            const std::string component = path.substr(componentStart);
            if (component.empty() || component == "." || component == "..")
                return std::string();
            path.push_back('/');
            componentStart = path.size();
            continue;
        }
        if (c < 0x21 || c > 0x7E)
            return std::string();
        path.push_back(static_cast<char>(c));
    }
    path.pop_back();
    return path;
}

std::string executableFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

bool hostZoneFolderExists() {
    DIR* dir = opendir(XCHostPath::map("/usr/share/zoneinfo").c_str());
    if (dir == nullptr)
        return false;
    closedir(dir);
    return true;
}

// The zone folder in the form that files are opened with, with a trailing
// "/"; empty when there is none (no host folder and no known executable).
std::string openableZoneFolder() {
    if (hostZoneFolderExists())
        return XCHostPath::map(kHostZoneFolder);
    const std::string exeFolder = executableFolder();
    return exeFolder.empty() ? std::string() : exeFolder + "zoneinfo/";
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxZoneFileSize;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}

struct Header {
    int64_t isUtCount, isStdCount, leapCount, timeCount, typeCount, charCount;
};

bool readHeader(const std::vector<unsigned char>& bytes, size_t at, Header& h) {
    if (bytes.size() < kHeaderSize || at > bytes.size() - kHeaderSize)
        return false;
    const unsigned char* p = bytes.data() + at;
    if (std::memcmp(p, "TZif", 4) != 0)
        return false;
    h.isUtCount = readBe32(p + 20);
    h.isStdCount = readBe32(p + 24);
    h.leapCount = readBe32(p + 28);
    h.timeCount = readBe32(p + 32);
    h.typeCount = readBe32(p + 36);
    h.charCount = readBe32(p + 40);
    return h.isUtCount >= 0 && h.isStdCount >= 0 && h.leapCount >= 0 && h.timeCount >= 0 &&
           h.typeCount >= 0 && h.charCount >= 0;
}

// A "slim" file keeps only a placeholder in its version 1 data and the real
// rules in the 64-bit data that follows. Read as version 1 it would give the
// offset 0 everywhere, so it is recognised and refused: without transitions
// in the version 1 data, the 64-bit data must have none either and the same
// only type.
bool isSlimFile(const std::vector<unsigned char>& bytes, const Header& v1) {
    if (bytes[4] < '2' || v1.timeCount != 0)
        return false;
    const int64_t v1Size = static_cast<int64_t>(kHeaderSize) + 6 * v1.typeCount + v1.charCount +
                           8 * v1.leapCount + v1.isStdCount + v1.isUtCount;
    Header v2;
    if (v1Size > static_cast<int64_t>(bytes.size()) || !readHeader(bytes, static_cast<size_t>(v1Size), v2))
        return false;
    if (v2.timeCount != 0)
        return true;
    if (v1.typeCount == 0 || v2.typeCount == 0)
        return v1.typeCount != v2.typeCount;
    const size_t v1Type = kHeaderSize;
    const size_t v2Type = static_cast<size_t>(v1Size) + kHeaderSize;
    if (v2Type + 6 > bytes.size())
        return false;
    return std::memcmp(bytes.data() + v1Type, bytes.data() + v2Type, 5) != 0;
}

} // namespace

XCTimeZone::XCTimeZone() = default;

XCTimeZone::XCTimeZone(const XCWString& name) {
    load(name);
}

XCTimeZone::~XCTimeZone() = default;

std::shared_ptr<const XCTimeZone::Data> XCTimeZone::snapshot() const {
    return std::atomic_load(&m_data);
}

void XCTimeZone::install(std::shared_ptr<const Data> data) {
    std::atomic_store(&m_data, std::move(data));
}

void XCTimeZone::clear() {
    install(nullptr);
}

bool XCTimeZone::isLoaded() const {
    return snapshot() != nullptr;
}

XCWString XCTimeZone::getName() const {
    const std::shared_ptr<const Data> data = snapshot();
    return data ? data->name : XCWString();
}

XCWString XCTimeZone::zoneFileProblem(const XCWString& name) {
    if (name.isEmpty() || readZoneFile(name) != nullptr)
        return XCWString();
    const std::string relative = zoneRelativePath(name);
    if (relative.empty())
        return XCWString(L"the name is no zone of the zone folder");
    std::string shown;
    if (hostZoneFolderExists()) {
        shown = std::string(kHostZoneFolder) + relative;
    } else {
        const std::string folder = openableZoneFolder();
        DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
        if (dir == nullptr) {
            // Under a host root the zone files are the root's, as the box's
            // own: the line names the folder looked in.
            std::string text = std::string("there is no zone folder ") + kHostZoneFolder;
            if (XCHostPath::hasRoot())
                text += " under the host root (looked in " + XCHostPath::map(kHostZoneFolder) +
                        ", not in the host's own " + kHostZoneFolder + ": copy the zone files into the root)";
            else
                text += " (install the zone files, tzdata)";
            if (!folder.empty())
                text += ", nor " + folder + " beside the program";
            XCWString line;
            for (unsigned char c : text)
                line.appendChar(static_cast<wchar_t>(c));
            return line;
        }
        closedir(dir);
        shown = folder + relative;
    }
    std::vector<unsigned char> bytes;
    const bool readable = readWholeFile(openableZoneFolder() + relative, bytes);
    XCWString why(readable ? L"the zone file " : L"no zone file ");
    XCWString path;
    for (unsigned char c : shown)
        path.appendChar(static_cast<wchar_t>(c));
    why.append(path);
    if (readable)
        why.append(L" is damaged or has no 32-bit data");
    return why;
}

void XCTimeZone::load(const XCWString& name) {
    acquire(name);
}

std::shared_ptr<const XCTimeZone::Data> XCTimeZone::acquire(const XCWString& name) {
    std::shared_ptr<const Data> current = snapshot();
    if (current ? current->name == name : name.isEmpty())
        return current;
    std::shared_ptr<const Data> loaded = name.isEmpty() ? nullptr : readZoneFile(name);
    install(loaded);
    return loaded;
}

std::shared_ptr<const XCTimeZone::Data> XCTimeZone::readZoneFile(const XCWString& name) {
    const std::string relative = zoneRelativePath(name);
    if (relative.empty())
        return nullptr;
    const std::string folder = openableZoneFolder();
    std::vector<unsigned char> bytes;
    if (folder.empty() || !readWholeFile(folder + relative, bytes))
        return nullptr;

    Header h;
    if (!readHeader(bytes, 0, h))
        return nullptr;
    const int64_t count = h.timeCount;
    const int64_t typeCount = h.typeCount;
    const int64_t indexAt = static_cast<int64_t>(kHeaderSize) + 4 * count;
    const int64_t typesAt = indexAt + count;
    if (typesAt + 6 * typeCount > static_cast<int64_t>(bytes.size()))
        return nullptr;
    if (isSlimFile(bytes, h))
        return nullptr;

    auto data = std::make_shared<Data>();
    data->name = name;
    data->count = static_cast<int32_t>(count);
    data->times.resize(static_cast<size_t>(count));
    data->offsets.resize(static_cast<size_t>(count));
    data->dst.resize(static_cast<size_t>(count));
    const unsigned char* base = bytes.data();
    for (int64_t j = 0; j < count; ++j) {
        const int32_t time = readBe32(base + kHeaderSize + 4 * j);
        if (j > 0 && time <= data->times[static_cast<size_t>(j - 1)])
            return nullptr;
        const int64_t type = base[indexAt + j];
        if (type >= typeCount)
            return nullptr;
        const unsigned char* record = base + typesAt + 6 * type;
        data->times[static_cast<size_t>(j)] = time;
        data->offsets[static_cast<size_t>(j)] = readBe32(record);
        data->dst[static_cast<size_t>(j)] = static_cast<int8_t>(record[4]);
    }
    if (count == 0 && typeCount > 0) {
        data->fixedOffset = readBe32(base + typesAt);
        data->fixedDst = base[typesAt + 4] != 0;
    }
    return data;
}

namespace {

// Unix seconds of a value without the 32-bit wrap of toUnixSeconds, so that
// values from 2106 on stay after the last transition.
int64_t unixSeconds(const XCDateTime& dt) {
    const uint32_t u = dt.toUnixSeconds();
    int64_t t = u;
    if (u < XCDateTime::kUnixEpochOffset)
        t += int64_t(1) << 32;
    return t;
}

} // namespace

int32_t XCTimeZone::offsetIn(const Data& data, const XCDateTime& dt, bool isUtc, int32_t mode) {
    const int32_t count = data.count;
    if (count <= 0)
        return data.fixedOffset;
    if (isUtc)
        mode = 0;
    const int64_t t = unixSeconds(dt);
    int32_t i = 1;
    while (i < count) {
        const int64_t d = isUtc ? 0 : data.offsets[static_cast<size_t>(i)];
        if (data.times[static_cast<size_t>(i)] > t - d)
            break;
        ++i;
    }
    const size_t k = static_cast<size_t>(i - 1);
    if (i <= 1)
        return data.offsets[k];
    if (mode == 1 && !data.dst[k] && data.dst[k - 1])
        return data.offsets[k - 1];
    if (mode == 2 && data.dst[k] && !data.dst[k - 1])
        return data.offsets[k - 1];
    return data.offsets[k];
}

int32_t XCTimeZone::getOffset(const XCDateTime& dt, bool isUtc, int32_t mode) const {
    const std::shared_ptr<const Data> data = snapshot();
    return data ? offsetIn(*data, dt, isUtc, mode) : 0;
}

bool XCTimeZone::isDst(const XCDateTime& utc) const {
    const std::shared_ptr<const Data> data = snapshot();
    if (!data)
        return false;
    if (data->count <= 0)
        return data->fixedDst;
    const int64_t t = unixSeconds(utc);
    int32_t i = 1;
    while (i < data->count && data->times[static_cast<size_t>(i)] <= t)
        ++i;
    return data->dst[static_cast<size_t>(i - 1)] != 0;
}

XCTimeZone& getCurrentTimeZone() {
    // Never destroyed, so threads that still convert times while the
    // process exits find it intact.
    static XCTimeZone* const zone = new XCTimeZone();
    return *zone;
}

XCTimeZone& getSecondTimeZone() {
    static XCTimeZone* const zone = new XCTimeZone();
    return *zone;
}

namespace {

bool isDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Whether the entry is a directory; a symbolic link is not followed.
bool isDirectoryEntry(const std::string& folder, const struct dirent* entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat st;
    return lstat((folder + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

XCWString wideName(const std::string& text) {
    XCWString name;
    name.assignFromNarrow(text.c_str());
    return name;
}

} // namespace

int32_t listZoneNames(std::vector<XCWString>& names) {
    const std::string folder = openableZoneFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    bool found = false;
    while (const struct dirent* entry = readdir(dir)) {
        found = true;
        if (isDots(entry->d_name))
            continue;
        const std::string name = entry->d_name;
        if (!isDirectoryEntry(folder, entry)) {
            names.push_back(wideName(name));
            continue;
        }
        const std::string subFolder = folder + name + "/";
        DIR* sub = opendir(subFolder.c_str());
        if (sub == nullptr)
            continue;
        while (const struct dirent* inner = readdir(sub)) {
            if (isDots(inner->d_name) || isDirectoryEntry(subFolder, inner))
                continue;
            names.push_back(wideName(name + "/" + inner->d_name));
        }
        closedir(sub);
    }
    closedir(dir);
    return found ? 1 : 0;
}

// Conversions of XCDateTime between UTC and local time.

namespace {

// Day of the month of the last Sunday of March or October of a year.
int32_t lastSundayOf(int32_t month, int32_t year) {
    const XCDateTime last(year, month, 31, 0, 0, 0, 0, 0);
    return 31 - (last.getDayOfWeek() - 1);
}

// Whether a time of the table fallback lies in the summer hour: April to
// September, and March and October from and until the last Sunday of the
// month at 02:00 standard time (03:00 summer time). A wall-clock time in the
// hour skipped in March or repeated in October is read as standard time, as
// a zone file lookup does.
bool inSummerHour(const XCDateTime& t, bool standardTime) {
    const int32_t month = t.getMonth();
    if (month >= 4 && month <= 9)
        return true;
    if (month != 3 && month != 10)
        return false;
    const int32_t day = t.getDay();
    const int32_t sunday = lastSundayOf(month, t.getYear());
    if (month == 3)
        return day > sunday || (day == sunday && t.getHour() >= (standardTime ? 2 : 3));
    return day < sunday || (day == sunday && t.getHour() < 2);
}

} // namespace

// Without a loaded zone local time is UTC, the zone the start names then:
// never the host's own setting, which the daemon does not name and which
// would move every local date and period by the host's offset in silence.
XCDateTime XCDateTime::utcToLocal(const XCDateTime& utc) {
    if (!utc.isValid())
        return XCDateTime();
    const std::shared_ptr<const XCTimeZone::Data> zone = getCurrentTimeZone().snapshot();
    return zone ? utc.shiftedBy(XCTimeZone::offsetIn(*zone, utc, true, 0)) : utc;
}

XCDateTime XCDateTime::localToUtc(const XCDateTime& local) {
    if (!local.isValid())
        return XCDateTime();
    const std::shared_ptr<const XCTimeZone::Data> zone = getCurrentTimeZone().snapshot();
    return zone ? local.shiftedBy(-static_cast<int64_t>(XCTimeZone::offsetIn(*zone, local, false, 0)))
                : local;
}

XCDateTime XCDateTime::firstInstantAtLocal(const XCDateTime& local) {
    const XCDateTime later = localToUtc(local);
    if (!later.isValid())
        return later;
    // A repeated time: its first pass lies behind by the change of offset
    // since the day before (zones change their offset at most once a day).
    const XCDateTime dayBefore = later.shiftedBy(-86400);
    if (dayBefore.isValid()) {
        const int64_t before = static_cast<int64_t>(utcToLocal(dayBefore).toUnixSeconds()) -
                               static_cast<int64_t>(dayBefore.toUnixSeconds());
        const XCDateTime first = local.shiftedBy(-before);
        if (first.isValid() && first < later && utcToLocal(first) == local)
            return first;
    }
    const XCDateTime shown = utcToLocal(later);
    if (!shown.isValid() || !(local < shown))
        return later;
    // A skipped time: the instant lies past the change; the first instant
    // that shows a later local time is found by halves within the gap.
    int64_t low = static_cast<int64_t>(later.toUnixSeconds()) -
                  (static_cast<int64_t>(shown.toUnixSeconds()) - static_cast<int64_t>(local.toUnixSeconds()));
    int64_t high = static_cast<int64_t>(later.toUnixSeconds());
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (utcToLocal(XCDateTime(static_cast<double>(middle))) < local)
            low = middle;
        else
            high = middle;
    }
    return XCDateTime(static_cast<double>(high));
}

XCDateTime XCDateTime::utcToLocalInZone(const XCDateTime& utc, const XCWString& zoneName, bool applyDst) {
    if (!utc.isValid())
        return XCDateTime();
    const std::shared_ptr<const XCTimeZone::Data> zone = getSecondTimeZone().acquire(zoneName);
    if (zone)
        return utc.shiftedBy(XCTimeZone::offsetIn(*zone, utc, true, 0));

    const int32_t standard = getStandardOffsetByZoneName(zoneName);
    const XCDateTime local = utc.shiftedBy(standard);
    if (applyDst && local.isValid() && inSummerHour(local, true))
        return local.shiftedBy(3600);
    return local;
}

XCDateTime XCDateTime::localToUtcInZone(const XCDateTime& local, const XCWString& zoneName, bool applyDst) {
    if (!local.isValid())
        return XCDateTime();
    const std::shared_ptr<const XCTimeZone::Data> zone = getSecondTimeZone().acquire(zoneName);
    if (zone)
        return local.shiftedBy(-static_cast<int64_t>(XCTimeZone::offsetIn(*zone, local, false, 0)));

    int64_t offset = getStandardOffsetByZoneName(zoneName);
    if (applyDst && inSummerHour(local, false))
        offset += 3600;
    return local.shiftedBy(-offset);
}
