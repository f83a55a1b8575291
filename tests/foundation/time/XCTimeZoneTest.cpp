#include "foundation/time/XCTimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "foundation/text/XCStringT.h"
#include "foundation/time/TimeZoneNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/LibcLocalTime.h"
#include "support/ZoneFixture.h"
#include "support/RunProgram.h"

// Every hour of a year, both ways, in a European zone, a southern one and
// one that changes at midnight, against the C library reading the same file.
TEST(XCTimeZone, AgreesWithCLibraryEveryHourOfTheYear) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());

    for (const char* name : {"Europe/Amsterdam", "Australia/Sydney", "America/Santiago"}) {
        SCOPED_TRACE(name);
        fixture.useTz(name);
        XCTimeZone zone(wide(name));
        ASSERT_TRUE(zone.isLoaded());
        getCurrentTimeZone().load(wide(name));

        Mismatches mismatches;

        const XCDateTime first = at(2024, 1, 1, 0, 30, 15, 0, 123456);
        for (int32_t h = 0; h < 366 * 24; ++h) {
            const XCDateTime utc = plusSeconds(first, h * 3600);
            const time_t t = utc.toUnixSeconds();
            struct tm local;
            localtime_r(&t, &local);
            const XCDateTime expected = libcUtcToLocal(utc);
            const XCDateTime got = XCDateTime::utcToLocal(utc);
            if (got != expected)
                mismatches.add("utcToLocal " + text(utc) + ": " + text(got) + " expected " + text(expected));
            const XCDateTime inZone = XCDateTime::utcToLocalInZone(utc, wide(name), false);
            if (inZone != expected)
                mismatches.add("utcToLocalInZone " + text(utc) + ": " + text(inZone) + " expected " +
                               text(expected));
            if (zone.isDst(utc) != (local.tm_isdst > 0))
                mismatches.add("isDst " + text(utc));
            if (zone.getOffset(utc, true, 1) != local.tm_gmtoff)
                mismatches.add("UTC lookup with mode 1 " + text(utc));
        }

        // Local wall-clock times, each hour of the year at hh:30.
        const XCDateTime firstLocal = at(2024, 1, 1, 0, 30, 0, 0, 500);
        int changeHours = 0;
        for (int32_t h = 0; h < 366 * 24; ++h) {
            const XCDateTime local = plusSeconds(firstLocal, h * 3600);
            const LocalReadings readings(local);
            const XCDateTime& asDst = readings.asDst;
            const XCDateTime& asStandard = readings.asStandard;
            const XCDateTime withoutHint = readings.withoutHint(local);
            changeHours += readings.twoOrNone ? 1 : 0;
            const XCDateTime byMode1 =
                XCDateTime(local) - XCTimeSpan(0, 0, 0, zone.getOffset(local, false, 1), 0, 0);
            const XCDateTime byMode2 =
                XCDateTime(local) - XCTimeSpan(0, 0, 0, zone.getOffset(local, false, 2), 0, 0);
            const XCDateTime byMode0 = XCDateTime::localToUtc(local);
            if (byMode1 != asDst)
                mismatches.add("mode 1 " + text(local) + ": " + text(byMode1) + " expected " + text(asDst));
            if (byMode2 != asStandard)
                mismatches.add("mode 2 " + text(local) + ": " + text(byMode2) + " expected " +
                               text(asStandard));
            if (byMode0 != withoutHint)
                mismatches.add("mode 0 " + text(local) + ": " + text(byMode0) + " expected " +
                               text(withoutHint));
            const XCDateTime inZone = XCDateTime::localToUtcInZone(local, wide(name), true);
            if (inZone != withoutHint)
                mismatches.add("localToUtcInZone " + text(local) + ": " + text(inZone) + " expected " +
                               text(withoutHint));
        }
        EXPECT_EQ(mismatches.count, 0) << mismatches.report.str();
        EXPECT_EQ(changeHours, 2) << "the repeated and the skipped hour";
    }
}

// The hours around each change, named: the hour repeated when daylight saving
// ends reads as standard time in mode 0 and as daylight-saving time in mode
// 1; the hour skipped when it starts reads as standard time in modes 0 and 2.
TEST(XCTimeZone, OffsetsAroundTheChanges) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());

    struct Row {
        const char* zone;
        XCDateTime value;
        bool isUtc;
        int mode;
        int32_t offset;
    };
    const Row rows[] = {
        {"Europe/Amsterdam", at(2024, 7, 1, 10), true, 0, 7200},
        {"Europe/Amsterdam", at(2024, 1, 15, 10), true, 0, 3600},
        {"Europe/Amsterdam", at(2024, 7, 1, 12), false, 0, 7200},
        // 2024-10-27 02:30 happens twice.
        {"Europe/Amsterdam", at(2024, 10, 27, 2, 30), false, 0, 3600},
        {"Europe/Amsterdam", at(2024, 10, 27, 2, 30), false, 1, 7200},
        {"Europe/Amsterdam", at(2024, 10, 27, 2, 30), false, 2, 3600},
        // 2024-03-31 02:30 never happens.
        {"Europe/Amsterdam", at(2024, 3, 31, 2, 30), false, 0, 3600},
        {"Europe/Amsterdam", at(2024, 3, 31, 2, 30), false, 1, 7200},
        {"Europe/Amsterdam", at(2024, 3, 31, 2, 30), false, 2, 3600},
        // A UTC lookup ignores the mode.
        {"Europe/Amsterdam", at(2024, 10, 27, 1, 30), true, 1, 3600},
        {"Australia/Sydney", at(2024, 4, 7, 2, 30), false, 0, 36000},
        {"Australia/Sydney", at(2024, 4, 7, 2, 30), false, 1, 39600},
        {"Australia/Sydney", at(2024, 10, 6, 2, 30), false, 0, 36000},
        {"Australia/Sydney", at(2024, 10, 6, 2, 30), false, 1, 39600},
        // Santiago's clocks change at midnight.
        {"America/Santiago", at(2024, 4, 6, 23, 30), false, 0, -14400},
        {"America/Santiago", at(2024, 4, 6, 23, 30), false, 1, -10800},
        {"America/Santiago", at(2024, 9, 8, 0, 30), false, 0, -14400},
        {"America/Santiago", at(2024, 9, 8, 0, 30), false, 2, -14400},
        // Past the last 32-bit transition (2037) the last one holds, also
        // where the Unix seconds no longer fit in 32 bits (2106 on).
        {"Europe/Amsterdam", at(2040, 7, 1, 12), true, 0, 3600},
        {"Europe/Amsterdam", at(2120, 7, 1, 12), true, 0, 3600},
        {"Australia/Sydney", at(2120, 7, 1, 12), true, 0, 39600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + text(row.value) + " mode " + std::to_string(row.mode));
        XCTimeZone zone(wide(row.zone));
        ASSERT_TRUE(zone.isLoaded());
        EXPECT_EQ(zone.getOffset(row.value, row.isUtc, row.mode), row.offset);
    }

    getCurrentTimeZone().load(wide("Europe/Amsterdam"));
    EXPECT_EQ(text(XCDateTime::utcToLocal(at(2024, 7, 1, 10))), "2024-07-01 12:00:00.000000");
    EXPECT_EQ(text(XCDateTime::utcToLocal(at(2024, 1, 15, 10))), "2024-01-15 11:00:00.000000");
    EXPECT_EQ(text(XCDateTime::localToUtc(at(2024, 7, 1, 12))), "2024-07-01 10:00:00.000000");
    // Results outside the representable range, and the invalid value, stay
    // invalid instead of wrapping into another century.
    getCurrentTimeZone().load(wide("America/Santiago"));
    EXPECT_FALSE(XCDateTime::utcToLocal(at(1999, 1, 1, 1)).isValid());
    EXPECT_FALSE(XCDateTime::utcToLocal(XCDateTime()).isValid());
    EXPECT_FALSE(XCDateTime::localToUtc(XCDateTime()).isValid());
}

// Small zones of our own: one without transitions, one with a few, and the
// ends of its table.
TEST(XCTimeZone, FixedZonesAndTheEndsOfTheTable) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone Test/Fixed 2:00 - FIX\n"
                                      "Zone Test/Utc 0 - UTC\n"
                                      "Rule T 2001 2003 - Mar lastSun 1:00u 1:00 S\n"
                                      "Rule T 2001 2003 - Oct lastSun 1:00u 0 -\n"
                                      "Zone Test/Few 1:00 T X%sT\n"));
    struct Row {
        const char* zone;
        XCDateTime utc;
        int32_t offset;
        bool dst;
    };
    const Row rows[] = {
        // No transitions: the zone's only type, as the C library reads it.
        {"Test/Fixed", at(2024, 7, 1, 10), 7200, false},
        {"Test/Utc", at(2024, 7, 1, 10), 0, false},
        // Before the first transition (2001-03-25 01:00 UTC) the first
        // transition's type holds; after the last (2003-10-26) the last's.
        {"Test/Few", at(2000, 6, 1), 7200, true},
        {"Test/Few", at(2001, 3, 25, 0, 59, 59), 7200, true},
        {"Test/Few", at(2001, 10, 28, 0, 59, 59), 7200, true},
        {"Test/Few", at(2001, 10, 28, 1), 3600, false},
        {"Test/Few", at(2002, 7, 1), 7200, true},
        {"Test/Few", at(2003, 10, 26, 1), 3600, false},
        {"Test/Few", at(2030, 7, 1), 3600, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + text(row.utc));
        XCTimeZone zone(wide(row.zone));
        ASSERT_TRUE(zone.isLoaded());
        EXPECT_EQ(zone.getOffset(row.utc, true, 0), row.offset);
        EXPECT_EQ(zone.isDst(row.utc), row.dst);
    }

    fixture.useTz("Test/Fixed");
    const time_t t = at(2024, 7, 1, 10).toUnixSeconds();
    struct tm local;
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_gmtoff, 7200);

    XCTimeZone empty;
    EXPECT_FALSE(empty.isLoaded());
    EXPECT_EQ(empty.getOffset(at(2024, 7, 1), true, 0), 0);
    EXPECT_FALSE(empty.isDst(at(2024, 7, 1)));
}

// A name once loaded is not read again; a failed load empties the name, so
// the next load of it tries again; an empty name clears.
TEST(XCTimeZone, LoadReadsANameOnceAndRetriesAfterAFailure) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    const XCDateTime july = at(2024, 7, 1, 10);
    const std::vector<unsigned char> sydney = ZoneFixture::readFile(fixture.zonePath("Australia/Sydney"));

    XCTimeZone zone;
    zone.load(wide("Europe/Amsterdam"));
    ASSERT_TRUE(zone.isLoaded());
    EXPECT_TRUE(zone.getName() == wide("Europe/Amsterdam"));
    ASSERT_TRUE(ZoneFixture::writeFile(fixture.zonePath("Europe/Amsterdam"), sydney));
    zone.load(wide("Europe/Amsterdam"));
    EXPECT_EQ(zone.getOffset(july, true, 0), 7200) << "the same name was read again";
    zone.load(wide("Australia/Sydney"));
    zone.load(wide("Europe/Amsterdam"));
    EXPECT_EQ(zone.getOffset(july, true, 0), 36000) << "a changed name was not read";

    zone.load(wide("Nowhere/Missing"));
    EXPECT_FALSE(zone.isLoaded());
    EXPECT_TRUE(zone.getName().isEmpty());
    EXPECT_EQ(zone.getOffset(july, true, 0), 0);
    ASSERT_TRUE(ZoneFixture::writeFile(fixture.zonePath("Nowhere/Missing"), sydney));
    zone.load(wide("Nowhere/Missing"));
    EXPECT_TRUE(zone.isLoaded());
    EXPECT_EQ(zone.getOffset(july, true, 0), 36000);

    zone.load(XCWString());
    EXPECT_FALSE(zone.isLoaded());
    zone.load(wide("Australia/Sydney"));
    zone.clear();
    EXPECT_FALSE(zone.isLoaded());
    EXPECT_TRUE(zone.getName().isEmpty());
}

namespace {

int32_t be32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                                (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]));
}

void putBe32(std::vector<unsigned char>& b, size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    b[at] = static_cast<unsigned char>(u >> 24);
    b[at + 1] = static_cast<unsigned char>(u >> 16);
    b[at + 2] = static_cast<unsigned char>(u >> 8);
    b[at + 3] = static_cast<unsigned char>(u);
}

} // namespace

// Damaged files are refused whole, never read past their end or with a type
// that does not exist; a slim file, whose version 1 data is only a
// placeholder, is refused instead of giving the offset 0 everywhere.
TEST(XCTimeZone, DamagedAndSlimFilesAreRefused) {
    ZoneFixture fixture;
    const char* source = "Rule T 2001 2003 - Mar lastSun 1:00u 1:00 S\n"
                         "Rule T 2001 2003 - Oct lastSun 1:00u 0 -\n"
                         "Zone Test/Few 1:00 T X%sT\n";
    ASSERT_TRUE(fixture.compileSource(source));
    const std::vector<unsigned char> good = ZoneFixture::readFile(fixture.zonePath("Test/Few"));
    ASSERT_GT(good.size(), 44u);
    const int32_t count = be32(good, 32);
    const int32_t types = be32(good, 36);
    ASSERT_EQ(count, 6);

    using Damage = void (*)(std::vector<unsigned char>&, int32_t count, int32_t types);
    struct Row {
        const char* what;
        Damage damage;
    };
    const Row rows[] = {
        {"type index past the types",
         [](std::vector<unsigned char>& b, int32_t count, int32_t types) { b[44 + 4 * count + 2] = 200; }},
        {"type index equal to the type count",
         [](std::vector<unsigned char>& b, int32_t count, int32_t types) {
             b[44 + 4 * count] = static_cast<unsigned char>(types);
         }},
        {"transition count past the end",
         [](std::vector<unsigned char>& b, int32_t, int32_t) { putBe32(b, 32, 0x01000000); }},
        {"transition count near the 32-bit limit",
         [](std::vector<unsigned char>& b, int32_t, int32_t) { putBe32(b, 32, 0x7FFFFFFF); }},
        {"negative transition count",
         [](std::vector<unsigned char>& b, int32_t, int32_t) { putBe32(b, 32, -1); }},
        {"type count past the end",
         [](std::vector<unsigned char>& b, int32_t, int32_t) { putBe32(b, 36, 100000); }},
        {"cut inside the type records", [](std::vector<unsigned char>& b, int32_t count,
                                           int32_t types) { b.resize(44 + 5 * count + 6 * types - 1); }},
        {"cut inside the header", [](std::vector<unsigned char>& b, int32_t, int32_t) { b.resize(40); }},
        {"empty file", [](std::vector<unsigned char>& b, int32_t, int32_t) { b.clear(); }},
        {"transitions out of order",
         [](std::vector<unsigned char>& b, int32_t, int32_t) { putBe32(b, 44 + 4, be32(b, 44) - 1); }},
        {"not a zone file", [](std::vector<unsigned char>& b, int32_t, int32_t) { b[0] = 'X'; }},
        {"far too large", [](std::vector<unsigned char>& b, int32_t, int32_t) { b.resize(4 << 20, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<unsigned char> bytes = good;
        row.damage(bytes, count, types);
        ASSERT_TRUE(ZoneFixture::writeFile(fixture.zonePath("Test/Damaged"), bytes));
        XCTimeZone zone(wide("Test/Damaged"));
        EXPECT_FALSE(zone.isLoaded());
        EXPECT_TRUE(zone.getName().isEmpty());
    }

    // The undamaged file under the same name loads.
    ASSERT_TRUE(ZoneFixture::writeFile(fixture.zonePath("Test/Damaged"), good));
    EXPECT_TRUE(XCTimeZone(wide("Test/Damaged")).isLoaded());

    // Slim files: one with transitions and one fixed zone whose only type
    // is a placeholder in the version 1 data.
    ASSERT_TRUE(fixture.compileSource(std::string(source) + "Zone Test/FixedSlim 3:00 - FIX\n", "slim"));
    EXPECT_FALSE(XCTimeZone(wide("Test/Few")).isLoaded());
    EXPECT_FALSE(XCTimeZone(wide("Test/FixedSlim")).isLoaded());
    // A slim file of UTC says the same in both halves and loads.
    ASSERT_TRUE(fixture.compileSource("Zone Test/UtcSlim 0 - UTC\n", "slim"));
    EXPECT_TRUE(XCTimeZone(wide("Test/UtcSlim")).isLoaded());
}

// Zone names come from configurations and requests: only plain relative
// paths inside the zone folder are opened.
TEST(XCTimeZone, NamesOutsideTheZoneFolderAreRefused) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone Test/Fixed 2:00 - FIX\n"));
    const std::vector<unsigned char> valid = ZoneFixture::readFile(fixture.zonePath("Test/Fixed"));
    ASSERT_TRUE(ZoneFixture::writeFile(fixture.root() + "/usr/share/Outside", valid));
    ASSERT_TRUE(ZoneFixture::writeFile(fixture.root() + "/Outside", valid));

    XCWString withZero;
    const wchar_t withZeroUnits[] = L"Test/Fixed\0x";
    withZero.assignChars(withZeroUnits, 12);
    const XCWString names[] = {
        wide("../Outside"),         wide("../../../Outside"),
        wide("Test/../../Outside"), wide("/Outside"),
        wide("Test/../Test/Fixed"), wide("./Test/Fixed"),
        wide("Test//Fixed"),        wide("Test/Fixed/"),
        wide("Test/Fi xed"),        XCWString(L"Test/Fixed\x2215"),
        XCWString(L"Test/Fixed\n"), withZero,
    };
    for (const XCWString& name : names) {
        XCTimeZone zone(name);
        EXPECT_FALSE(zone.isLoaded()) << "loaded item " << (&name - names);
    }
    EXPECT_TRUE(XCTimeZone(wide("Test/Fixed")).isLoaded());
}

// Without a zone folder on the host the folder "zoneinfo/" beside the
// executable serves.
TEST(XCTimeZone, ZoneFolderBesideTheExecutable) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone Test/Fixed 2:00 - FIX\n"));
    const std::vector<unsigned char> valid = ZoneFixture::readFile(fixture.zonePath("Test/Fixed"));
    ASSERT_EQ(runProgram({"/bin/rm", "-rf", fixture.root() + "/usr/share/zoneinfo"}).exitCode, 0);

    std::vector<XCWString> names;
    EXPECT_EQ(listZoneNames(names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(XCTimeZone(wide("Test/Fixed")).isLoaded());

    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    std::string folder(exe, static_cast<size_t>(n));
    folder = folder.substr(0, folder.rfind('/') + 1) + "zoneinfo";
    const std::string fileName = "TelvaroTest" + std::to_string(getpid());
    ASSERT_TRUE(ZoneFixture::writeFile(folder + "/" + fileName, valid));

    XCTimeZone zone(wide(fileName.c_str()));
    EXPECT_TRUE(zone.isLoaded());
    EXPECT_EQ(zone.getOffset(at(2024, 1, 1), true, 0), 7200);
    EXPECT_EQ(listZoneNames(names), 1);
    bool listed = false;
    for (const XCWString& name : names)
        listed = listed || name == wide(fileName.c_str());
    EXPECT_TRUE(listed);

    ::remove((folder + "/" + fileName).c_str());
    ::rmdir(folder.c_str());
}

// Names of the folder and of its sub-folders, appended to what the list
// holds; deeper levels are not visited.
TEST(XCTimeZone, ListZoneNames) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSource("Zone UTC 0 - UTC\n"
                                      "Zone Europe/Amsterdam 1:00 - CET\n"
                                      "Zone Europe/Brussels 1:00 - CET\n"
                                      "Zone Europe/Deeper/Inner 1:00 - CET\n"));
    std::vector<XCWString> names = {wide("kept")};
    EXPECT_EQ(listZoneNames(names), 1);

    std::vector<std::string> got;
    for (const XCWString& name : names) {
        std::string narrow;
        for (int32_t i = 0; i < name.length(); ++i)
            narrow.push_back(static_cast<char>(name.data()[i]));
        got.push_back(narrow);
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "kept");
    std::vector<std::string> sorted(got.begin() + 1, got.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Europe/Amsterdam", "Europe/Brussels", "UTC"}));
}

// Without a loaded zone local time is UTC, to the microsecond, whatever the
// process's own zone setting: the start names UTC then.
TEST(XCTimeZone, WithoutALoadedZoneLocalTimeIsUtc) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    fixture.useTz("Europe/Amsterdam");
    ASSERT_FALSE(getCurrentTimeZone().isLoaded());

    for (const XCDateTime& t : {at(2024, 7, 1, 10, 0, 0, 250, 7), at(2024, 1, 15, 11, 0, 0, 999, 999),
                                at(2027, 10, 31, 2, 30, 0, 0, 0), at(2027, 3, 28, 2, 30, 0, 0, 0)}) {
        EXPECT_EQ(text(XCDateTime::utcToLocal(t)), text(t));
        EXPECT_EQ(text(XCDateTime::localToUtc(t)), text(t));
    }
}

// The first instant that shows a local time: the first pass of a time the
// clocks repeat, the end of the gap for one they skip, so that later local
// times never give earlier instants.
TEST(XCTimeZone, TheFirstInstantAtALocalTime) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    getCurrentTimeZone().load(wide("Europe/Madrid"));
    ASSERT_TRUE(getCurrentTimeZone().isLoaded());
    const struct {
        XCDateTime local;
        const char* utc;
    } cases[] = {
        {at(2027, 7, 1, 12, 0, 0, 0, 0), "2027-07-01 10:00:00.000000"},
        {at(2027, 1, 1, 0, 0, 0, 0, 0), "2026-12-31 23:00:00.000000"},
        // Repeated from 02:00 to 03:00 on 2027-10-31: the summer-time pass.
        {at(2027, 10, 31, 1, 59, 59, 0, 0), "2027-10-30 23:59:59.000000"},
        {at(2027, 10, 31, 2, 0, 0, 0, 0), "2027-10-31 00:00:00.000000"},
        {at(2027, 10, 31, 2, 30, 0, 0, 0), "2027-10-31 00:30:00.000000"},
        {at(2027, 10, 31, 3, 0, 0, 0, 0), "2027-10-31 02:00:00.000000"},
        // Skipped from 02:00 to 03:00 on 2027-03-28: the gap ends at 01:00.
        {at(2027, 3, 28, 1, 59, 59, 0, 0), "2027-03-28 00:59:59.000000"},
        {at(2027, 3, 28, 2, 0, 0, 0, 0), "2027-03-28 01:00:00.000000"},
        {at(2027, 3, 28, 2, 30, 0, 0, 0), "2027-03-28 01:00:00.000000"},
        {at(2027, 3, 28, 3, 0, 0, 0, 0), "2027-03-28 01:00:00.000000"},
        {at(2027, 3, 28, 3, 0, 1, 0, 0), "2027-03-28 01:00:01.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(XCDateTime::firstInstantAtLocal(c.local)), c.utc) << text(c.local);
    getCurrentTimeZone().clear();
}

// A named zone without a file converts by the standard offset of the name
// table and, when asked, the summer hour of the last Sundays of March and
// October, which for a Central European zone is the C library's own rule.
TEST(XCTimeZone, NamedZoneWithoutAFileUsesTheNameTable) {
    ZoneFixture fixture; // an empty zone folder
    ZoneFixture::setTz("CET-1CEST,M3.5.0,M10.5.0/3");
    const XCWString amsterdam = wide("Europe/Amsterdam");

    Mismatches mismatches;
    for (int year : {2024, 2025, 2027}) {
        const XCDateTime first = at(year, 1, 1, 0, 30, 0, 0, 7);
        for (int32_t h = 0; h < 365 * 24; ++h) {
            const XCDateTime utc = plusSeconds(first, h * 3600);
            const XCDateTime expected = libcUtcToLocal(utc);
            const XCDateTime got = XCDateTime::utcToLocalInZone(utc, amsterdam, true);
            if (got != expected)
                mismatches.add("to local " + text(utc) + ": " + text(got) + " expected " + text(expected));

            const XCDateTime wall = plusSeconds(first, h * 3600);
            const XCDateTime back = XCDateTime::localToUtcInZone(wall, amsterdam, true);
            const XCDateTime expectedBack = LocalReadings(wall).withoutHint(wall);
            if (back != expectedBack)
                mismatches.add("to UTC " + text(wall) + ": " + text(back) + " expected " +
                               text(expectedBack));
        }
    }
    EXPECT_EQ(mismatches.count, 0) << mismatches.report.str();
    EXPECT_FALSE(getSecondTimeZone().isLoaded());

    const XCDateTime july = at(2024, 7, 1, 10);
    EXPECT_EQ(text(XCDateTime::utcToLocalInZone(july, amsterdam, false)), "2024-07-01 11:00:00.000000");
    EXPECT_EQ(text(XCDateTime::localToUtcInZone(july, amsterdam, false)), "2024-07-01 09:00:00.000000");
    EXPECT_EQ(text(XCDateTime::utcToLocalInZone(july, wide("Asia/Katmandu"), true)),
              "2024-07-01 16:45:00.000000");
    EXPECT_EQ(text(XCDateTime::utcToLocalInZone(july, wide("Europe/Vienna"), true)),
              "2024-07-01 11:00:00.000000");
    EXPECT_EQ(text(XCDateTime::utcToLocalInZone(july, wide("Europe/Vienna"), false)),
              "2024-07-01 10:00:00.000000");
}

TEST(XCTimeZone, ZoneNameTable) {
    struct Row {
        const char* zone;
        int32_t offset;
        const char* windows;
    };
    const Row rows[] = {
        {"Pacific/Tongatapu", 46800, "Tonga Standard Time"},
        {"Asia/Katmandu", 20700, "Nepal Standard Time"},
        {"Asia/Calcutta", 19800, "India Standard Time"},
        {"Europe/Amsterdam", 3600, "W. Europe Standard Time"},
        {"Africa/Casablanca", 0, "Greenwich Standard Time"},
        {"America/St_Johns", -12600, "Newfoundland Standard Time"},
        {"America/Tegucigalpa", -25200, "Mexico Standard Time 2"},
        {"Pacific/Kwajalein", -43200, "Dateline Standard Time"},
        {"Europe/Vienna", 0, ""},
        {"europe/amsterdam", 0, ""},
        {"Europe/Amsterdam ", 0, ""},
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        EXPECT_EQ(getStandardOffsetByZoneName(wide(row.zone)), row.offset);
        EXPECT_TRUE(ianaToWindowsZoneName(wide(row.zone)) == wide(row.windows));
        if (row.windows[0] != 0) {
            EXPECT_TRUE(windowsToIanaZoneName(wide(row.windows)) == wide(row.zone));
        }
    }
    EXPECT_TRUE(windowsToIanaZoneName(wide("Mexico Standard Time")) == wide("America/Mexico_City"));
    EXPECT_TRUE(windowsToIanaZoneName(wide("W. Europe Standard")).isEmpty());
    EXPECT_TRUE(windowsToIanaZoneName(wide("No Such Standard Time")).isEmpty());
    XCWString withZero;
    withZero.assignChars(L"Asia/Katmandu\0x", 15);
    EXPECT_EQ(getStandardOffsetByZoneName(withZero), 0);
}

// Two threads converting in two named zones at once each get their own
// zone's answer, and a reload of the current zone under a converting thread
// gives one zone's answer or the other's, never a mix or freed data.
TEST(XCTimeZone, ThreadsInDifferentZonesKeepTheirOwnData) {
    ZoneFixture fixture;
    ASSERT_TRUE(fixture.compileSystemZones());
    const XCDateTime july = at(2024, 7, 1, 10);
    const XCDateTime inAmsterdam = at(2024, 7, 1, 12);
    const XCDateTime inSydney = at(2024, 7, 1, 20);

    std::atomic<int> wrong(0);
    auto convert = [&](const char* name, const XCDateTime& expected) {
        const XCWString zone = wide(name);
        for (int i = 0; i < 3000; ++i) {
            if (XCDateTime::utcToLocalInZone(july, zone, false) != expected)
                ++wrong;
            if (XCDateTime::localToUtcInZone(expected, zone, false) != july)
                ++wrong;
        }
    };
    std::thread a(convert, "Europe/Amsterdam", inAmsterdam);
    std::thread b(convert, "Australia/Sydney", inSydney);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0) << "named zones";

    std::atomic<bool> stop(false);
    getCurrentTimeZone().load(wide("Europe/Amsterdam"));
    std::thread loader([&] {
        for (int i = 0; i < 400; ++i)
            getCurrentTimeZone().load(wide(i % 2 ? "Europe/Amsterdam" : "Australia/Sydney"));
        stop = true;
    });
    int conversions = 0;
    while (!stop || conversions == 0) {
        const XCDateTime local = XCDateTime::utcToLocal(july);
        if (local != inAmsterdam && local != inSydney)
            ++wrong;
        ++conversions;
    }
    loader.join();
    EXPECT_EQ(wrong.load(), 0);
}
