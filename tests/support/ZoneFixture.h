#pragma once

#include <string>
#include <vector>

#include "support/ScratchFolder.h"

// A temporary host root whose "/usr/share/zoneinfo/" holds zone files
// compiled by the system's zone compiler (zic) in the "fat" form, which
// carries the version 1 data that XCTimeZone reads. The C library can be
// pointed at the same files (useTz), so both read identical data.
//
// The root is installed as the host root for the life of the object; the
// process's TZ is restored and the folder removed at the end.
class ZoneFixture {
public:
    ZoneFixture();
    ~ZoneFixture();
    ZoneFixture(const ZoneFixture&) = delete;
    ZoneFixture& operator=(const ZoneFixture&) = delete;

    // Compiles the system's zone source (every zone of tzdata.zi). True on
    // success.
    bool compileSystemZones();
    // Compiles zone source text ("Zone Test/Fixed 2:00 - FIX" ...), "fat" or
    // "slim".
    bool compileSource(const std::string& source, const char* bloat = "fat");

    const std::string& root() const { return m_folder.path(); }
    // The host path of a zone file.
    std::string zonePath(const std::string& name) const;
    // The bytes of a file; empty when it cannot be read.
    static std::vector<unsigned char> readFile(const std::string& path);
    // Writes (replaces) a file, making its folder.
    static bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

    // Points the C library's local time at the fixture's zone file.
    void useTz(const std::string& name) const;
    // Any TZ text (a POSIX rule such as "UTC0").
    static void setTz(const char* tz);

private:
    ScratchFolder m_folder;
    bool m_hadTz = false;
    std::string m_oldTz;
};
