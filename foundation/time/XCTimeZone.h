#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;

// A time zone read from a compiled zone file (TZif) of the zone folder:
// "/usr/share/zoneinfo/" on the host, or "zoneinfo/" beside the executable
// when the host has no such folder.
//
// Only the version 1 (32-bit) data of the file is used: the transition
// times, and for each the UTC offset and daylight-saving flag of the local
// time type it introduces. Instants after the last transition keep its type,
// instants before the first take the first one's.
//
// The loaded data never changes: a load builds a new set and swaps it in, and
// every lookup works on the one set it took at its start. So a zone can be
// reloaded while other threads convert times with it, and no reader ever
// sees a half-built or freed set.
class XCTimeZone {
public:
    XCTimeZone();
    // Loads the named zone at once.
    explicit XCTimeZone(const XCWString& name);
    virtual ~XCTimeZone();

    XCTimeZone(const XCTimeZone&) = delete;
    XCTimeZone& operator=(const XCTimeZone&) = delete;

    // Reads the zone file of the name ("Europe/Amsterdam"). The same name as
    // the one loaded (both empty included) does nothing; an empty name
    // clears. A file that cannot be opened, is damaged or carries no version 1
    // data (a "slim" file) leaves the zone not loaded with an empty name, so
    // a later load of the same name tries again. Names that are not a plain
    // relative path inside the zone folder are refused.
    void load(const XCWString& name);
    void clear();
    bool isLoaded() const;
    XCWString getName() const;

    // Why the named zone does not load, for the line that names it: the
    // name leaves the zone folder, there is no zone folder, no file of the
    // name in it ("no zone file /usr/share/zoneinfo/Europe/Madrid"), or the
    // file is damaged or has no 32-bit data. Empty when it loads.
    static XCWString zoneFileProblem(const XCWString& name);

    // Seconds to add to UTC to get local time. With isUtc false the value is
    // a local time; mode then tells how to read a local time that lies in
    // the hour repeated when daylight saving ends or skipped when it starts:
    // 0 takes the transition the lookup lands on (after the change), 1 the
    // daylight-saving offset and 2 the standard offset. A UTC lookup ignores
    // the mode. 0 when nothing is loaded; a zone without transitions gives
    // its only type's offset.
    int32_t getOffset(const XCDateTime& dt, bool isUtc, int32_t mode) const;
    // Whether daylight saving is in force at the UTC instant.
    bool isDst(const XCDateTime& utc) const;

private:
    friend class XCDateTime;
    struct Data;

    // The loaded set; null when nothing is loaded.
    std::shared_ptr<const Data> snapshot() const;
    void install(std::shared_ptr<const Data> data);
    // The set of the named zone: the loaded one when it has that name, else
    // read from the file and installed. Null when the file cannot be loaded.
    std::shared_ptr<const Data> acquire(const XCWString& name);

    static std::shared_ptr<const Data> readZoneFile(const XCWString& name);
    static int32_t offsetIn(const Data& data, const XCDateTime& dt, bool isUtc, int32_t mode);

    std::shared_ptr<const Data> m_data;
};

// The process-wide zone of the engine configuration, which drives
// XCDateTime::utcToLocal and XCDateTime::localToUtc.
XCTimeZone& getCurrentTimeZone();
// The process-wide zone of the conversions in a zone named by the caller.
XCTimeZone& getSecondTimeZone();

// Appends the zone names of the zone folder in directory order: the files of
// the folder by name ("UTC") and the files of each sub-folder as
// folder + "/" + name ("Europe/Amsterdam"); deeper levels are not visited.
// 1 when the folder could be listed, else 0.
int32_t listZoneNames(std::vector<XCWString>& names);
