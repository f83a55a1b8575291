/*
 * Gives a test its own zone tree under the fixture's root: construction points host paths there
 * and clears the current and second time zones, the compile methods run zic to fill the tree, and
 * destruction restores TZ and resets the host root. TZ belongs to the whole process, so a change
 * made through one fixture shows everywhere until it is destroyed.
 */
#include "support/ZoneFixture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/time/XCTimeZone.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"

namespace {

const char* const kZoneSource = "/usr/share/zoneinfo/tzdata.zi";

std::string findZic() {
    for (const char* candidate : {"/usr/sbin/zic", "/usr/bin/zic", "/sbin/zic"}) {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return std::string();
}

// Creates only the parts that end before a slash: "/a/b/c.txt" makes /a and /a/b, while "/a/b/"
// makes both as well. Entries that exist already count as success.
bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool runQuietly(const std::vector<std::string>& argv) {
    const ProgramResult result = runProgram(argv);
    return result.started && !result.timedOut && result.exitCode == 0;
}

} // namespace

ZoneFixture::ZoneFixture() {
    makeFolders(root() + "/usr/share/zoneinfo/");
    XCHostPath::setRoot(root());
    getCurrentTimeZone().clear();
    getSecondTimeZone().clear();
    const char* tz = std::getenv("TZ");
    // Kept apart from the value, so that an unset TZ and an empty one are each restored as they
    // were.
    m_hadTz = tz != nullptr;
    if (tz)
        m_oldTz = tz;
}

ZoneFixture::~ZoneFixture() {
    if (m_hadTz)
        setenv("TZ", m_oldTz.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps the test's zone until it reads the restored variable again.
    tzset();
    getCurrentTimeZone().clear();
    getSecondTimeZone().clear();
    XCHostPath::resetRoot();
}

bool ZoneFixture::compileSystemZones() {
    const std::string zic = findZic();
    if (zic.empty() || access(kZoneSource, R_OK) != 0)
        return false;
    return runQuietly({zic, "-b", "fat", "-d", root() + "/usr/share/zoneinfo", kZoneSource});
}

bool ZoneFixture::compileSource(const std::string& source, const char* bloat) {
    const std::string zic = findZic();
    const std::string sourcePath = root() + "/zones.txt";
    if (zic.empty() || !writeFile(sourcePath, std::vector<unsigned char>(source.begin(), source.end())))
        return false;
    return runQuietly({zic, "-b", bloat, "-d", root() + "/usr/share/zoneinfo", sourcePath});
}

std::string ZoneFixture::zonePath(const std::string& name) const {
    return root() + "/usr/share/zoneinfo/" + name;
}

// A file that can't be opened and an empty file both give an empty vector.
std::vector<unsigned char> ZoneFixture::readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    unsigned char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

bool ZoneFixture::writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!makeFolders(path))
        return false;
    // A new file rather than a rewrite, so that a hard link made by zic
    // between two zone names keeps its old content under the other name.
    ::remove(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also reports buffered
    // bytes that failed to reach the file.
    return std::fclose(f) == 0 && ok;
}

void ZoneFixture::useTz(const std::string& name) const {
    // The leading colon has the C library take the rest as a zone file's path, not as a rule
    // string.
    setTz((":" + zonePath(name)).c_str());
}

void ZoneFixture::setTz(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}
