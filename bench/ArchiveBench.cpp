// The archive: one device's month of one-minute records of 50 variables in
// its STD file, appended and read back through the record sets, beside
// SQLite holding the same rows in a table indexed by time.
//
// Durability is the same on both sides: our append makes every record
// durable before it returns (fdatasync of the data file; its index, which
// an opening checks and rebuilds from the records, every 16 appends), so
// SQLite commits every row in a transaction of its own with
// synchronous=FULL (WAL journal, the fastest durable mode it offers). The
// synced appends run in a folder on disk (TELVARO_BENCH_DISK_DIR, default
// /var/tmp); the same appends on tmpfs (TELVARO_BENCH_TMPFS_DIR, default
// /dev/shm), where a sync costs nothing, give the unsynced cost. The month
// that is read lies on tmpfs, so every read is warm.
//
// TELVARO_BENCH_DAYS (default 30) sets the length of the month read.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "BenchScratch.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriverDevice.h"
#include "engine/XCTelvaroSetup.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "platform/XCHostPath.h"

#ifdef TELVARO_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

// Index i from 0 to 49 stands for code 1001 + i, for meter variable V01 to V50 and for SQLite
// column v01 to v50, so the loops over this count must all keep the same order.
const int kArchiveVariables = 50;
const int kArchiveFirstCode = 1001;
const int kAverageKind = 3;
// 2024-04-01 00:00:00 UTC: the month read starts here.
const double kArchiveMonthStart = 1711929600.0;

// The number of rows written and the number the read benchmarks expect both come from this call,
// so the environment variable must stay the same during a run. Zero, negative and malformed values
// give 30.
int archiveDays() {
    return benchNumberFromEnvironment("TELVARO_BENCH_DAYS", 30);
}

// Repeatable test data from 0.00 to 999.99 with two decimals, computed from the indexes so that
// both stores receive the same numbers without keeping a table. Variable 0 at minute 1 gives 0.31,
// variable 1 at minute 0 gives 79.19, and variable 49 at minute 43199 gives 1727200 % 100000 =
// 27200, so 272.00.
double archiveValue(int variable, long minute) {
    return 0.01 * static_cast<double>((variable * 7919 + minute * 31) % 100000);
}

XCDateTime archiveDate(double unixTime) {
    XCDateTime date;
    date.fromUnixTime(unixTime);
    return date;
}

// A meter storing 50 averaged numbers every minute.
class ArchiveMeterVars : public XCDriverVars {
public:
    bool createVariables() override {
        // The base class adds its own variables first; the 50 archive variables follow them.
        XCDriverVars::createVariables();
        for (int i = 0; i < kArchiveVariables; ++i) {
            wchar_t name[16];
            // The two-digit names must match those archiveInfo asks for: index 0 is V01 here and
            // ARCH.V01 there.
            std::swprintf(name, 16, L"V%02d", i + 1);
            addVariable(kArchiveFirstCode + i, name, "archive", XCVSValue::TypeDOUBLE, kAverageKind, 0, 0, 2,
                        0x7000, kArchiveFirstCode + i);
        }
        return true;
    }
};

// The device whose month is read back. Its driver side is stubbed, since no benchmark polls it;
// what matters is its name, its save period and readHistoryFile, which turns an STD file into
// history rows.
class ArchiveMeter : public XCDriverDevice {
public:
    explicit ArchiveMeter(const wchar_t* name) : XCDriverDevice(new ArchiveMeterVars()) {
        // Name and id are the same text, ARCH in ArchiveWorld. It is also the prefix of the
        // variable names in archiveInfo and of the month's file name, so the three have to change
        // together. registerName comes after both are set.
        setName(name);
        setId(name);
        // The span's arguments begin with days, hours and minutes, so this is one minute, the
        // spacing of the records that appendArchiveRecord writes.
        setSavePeriod(XCTimeSpan(0, 0, 1, 0, 0, 0));
        registerName();
    }
    const wchar_t* getType() const override { return L"BENCHMETER"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    int pollStep(XCDriverConnection*) override { return 2; }
    // Opens the file at the path for this one call and lets fillHistoryRows copy the requested
    // variables between the two dates. A file that does not open gives false and leaves the
    // records untouched.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        XCStdFile file(true);
        if (!file.open(XCWString(path), true))
            return false;
        return fillHistoryRows(records, records.requestedVariables(*this), file, from, to);
    }
};

// The codes added here are those createVariables gives the meter and those appendArchiveRecord
// looks up. A code missing on one side would break the link between a stored value and its
// variable. The date, written through code 313, is not in this list.
StdFileLayout archiveLayout() {
    StdFileLayout layout("Bench", "1", true);
    for (int i = 0; i < kArchiveVariables; ++i)
        layout.addRecordVariable(3, kArchiveFirstCode + i);
    return layout;
}

// Creates the STD file at the host-root path and opens it for appends.
bool openNewArchiveFile(XCStdFile& file, const wchar_t* path) {
    // The file has to be written with its layout before it can be opened, and the && keeps a
    // failed write from being followed by an open. Only the result 1 of open counts as success
    // here.
    return writeStdFile(XCWString(path), archiveLayout()) && file.open(XCWString(path), false) == 1;
}

// Builds one record and appends it; false when the record cannot be started or the append fails.
// Minute 0 is dated 00:01:00 on 1 April, and minute 43199, the last of 30 days, is dated 1 May
// 00:00:00, exactly ArchiveWorld::end().
bool appendArchiveRecord(XCStdFile& file, long minute) {
    if (!file.newRecord())
        return false;
    // A record is dated at the end of its minute.
    file.setRecordDouble(file.findRecordVariable(313),
                         kArchiveMonthStart + 60.0 * static_cast<double>(minute + 1));
    // The code lookups are repeated for each record, so their cost is part of the measured append.
    for (int i = 0; i < kArchiveVariables; ++i)
        file.setRecordDouble(file.findRecordVariable(kArchiveFirstCode + i), archiveValue(i, minute));
    return file.appendRecord();
}

#ifdef TELVARO_HAVE_SQLITE
// One SQLite database with the rows of the archive: the record time as the
// integer primary key (its index) and one column per variable.
class ArchiveDatabase {
public:
    // Opens the database, sets the journal modes, creates the table and prepares the insert. The
    // first step that fails stops the chain and leaves m_ready false, so callers must check
    // ready() before inserting.
    explicit ArchiveDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            return;
        std::string create = "CREATE TABLE IF NOT EXISTS records(t INTEGER PRIMARY KEY";
        std::string insert = "INSERT INTO records VALUES(?";
        // Both statements grow in one loop so that their columns agree: the table gets t and v01
        // to v50, the insert 51 placeholders.
        for (int i = 0; i < kArchiveVariables; ++i) {
            char column[16];
            std::snprintf(column, sizeof(column), ", v%02d REAL", i + 1);
            create += column;
            insert += ",?";
        }
        create += ")";
        insert += ")";
        m_ready = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
                  exec(create.c_str()) &&
                  sqlite3_prepare_v2(m_db, insert.c_str(), -1, &m_insert, nullptr) == SQLITE_OK;
    }
    ~ArchiveDatabase() {
        // The statement goes before the connection, because sqlite3_close refuses to close while a
        // prepared statement is left. Both calls accept null, which covers a constructor that
        // stopped early.
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    bool ready() const { return m_ready; }
    sqlite3* handle() const { return m_db; }
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // One row; outside a transaction it commits on its own.
    bool insertRow(long minute) {
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(m_insert);
        // The row is dated at the start of its minute, one minute earlier than the STD record:
        // minute 0 is 1711929600. A month therefore fits the range t >= begin and t < end. Since t
        // is the primary key, inserting the same minute twice fails and returns false.
        sqlite3_bind_int64(m_insert, 1, static_cast<sqlite3_int64>(kArchiveMonthStart) + 60 * minute);
        // Placeholders count from 1 and the first is the time, so variable i goes to i + 2.
        for (int i = 0; i < kArchiveVariables; ++i)
            sqlite3_bind_double(m_insert, i + 2, archiveValue(i, minute));
        return sqlite3_step(m_insert) == SQLITE_DONE;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    bool m_ready = false;
};
#endif

// The host root with the data folder, the meter and the month written once,
// on tmpfs, for the read benchmarks.
class ArchiveWorld {
public:
    // The first call writes the whole month, which takes a while, so benchmarks call it before
    // their timed loop. Later calls return the same object, also when the setup failed; ready()
    // tells the two apart.
    static ArchiveWorld& instance() {
        static ArchiveWorld world;
        return world;
    }

    bool ready() const { return m_ready; }
    // 30 days give 43200 minutes, the number of records and rows written and the count the readers
    // check.
    long minutes() const { return static_cast<long>(archiveDays()) * 1440; }
    XCDateTime begin() const { return archiveDate(kArchiveMonthStart); }
    XCDateTime end() const { return archiveDate(kArchiveMonthStart + 60.0 * static_cast<double>(minutes())); }
    std::string databasePath() const { return m_scratch.at("archive.sqlite"); }

private:
    // Sets up the environment, then writes the month to the STD file and to SQLite. A step that
    // fails returns at once with m_ready still false, and the read benchmarks then skip with an
    // error instead of timing a partial month.
    ArchiveWorld() : m_scratch(benchFolderFromEnvironment("TELVARO_BENCH_TMPFS_DIR", "/dev/shm")) {
        if (!m_scratch.ok())
            return;
        initLogSystem(L"NONE", L"", nullptr);
        m_events.reset(new XCSystemEventsServer());
        // From here on host paths such as /Data/ lie inside the temporary folder, so this must
        // come before the STD file is created.
        XCHostPath::setRoot(m_scratch.path());
        const std::string share = std::string(TELVARO_SOURCE_DIR) + "/share/driverJson/";
        if (!m_scratch.write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                             "{\"allowedDrivers\": []}") ||
            !m_scratch.write("usr/share/telvaro/driverJson/LINENOTU.json",
                             readWholeFile(share + "LINENOTU.json")))
            return;
        m_setup.reset(new XCTelvaroSetup());
        m_setup->setDataPath(XCWString(L"/Data/"));
        m_meter.reset(new ArchiveMeter(L"ARCH"));
        XCStdFile file;
        if (!openNewArchiveFile(file, L"/Data/2024/04/ARCH 04-2024.std"))
            return;
        for (long m = 0; m < minutes(); ++m)
            if (!appendArchiveRecord(file, m))
                return;
        // The writer is finished here, before a read benchmark can open the same file.
        file.close();
#ifdef TELVARO_HAVE_SQLITE
        ArchiveDatabase db(databasePath());
        // One transaction spans the whole month. Without it insertRow would commit, and with
        // synchronous=FULL sync, once per row. If a row fails, closing the connection rolls the
        // open transaction back.
        if (!db.ready() || !db.exec("BEGIN"))
            return;
        for (long m = 0; m < minutes(); ++m)
            if (!db.insertRow(m))
                return;
        if (!db.exec("COMMIT"))
            return;
#endif
        m_ready = true;
    }

    // Declared first and therefore destroyed last: the folder is removed after the meter, the
    // setup and the event server are gone.
    BenchScratch m_scratch;
    std::unique_ptr<XCSystemEventsServer> m_events;
    std::unique_ptr<XCTelvaroSetup> m_setup;
    std::unique_ptr<ArchiveMeter> m_meter;
    bool m_ready = false;
};

// The first variables of the meter by full name, ARCH.V01 onwards. The read benchmarks ask for 1
// or for all 50, and the position in this list is the cell index they read.
XCLoggerInfo archiveInfo(int variables) {
    XCLoggerInfo info;
    for (int i = 0; i < variables; ++i) {
        wchar_t name[32];
        std::swprintf(name, 32, L"ARCH.V%02d", i + 1);
        info.addVariable(XCWString(name));
    }
    return info;
}

// ---- appends ----

void appendFolderLabel(benchmark::State& state, const std::string& folder) {
    state.SetLabel(fileSystemName(folder));
}

void BM_StdAppendRecord(benchmark::State& state, const char* variable, const char* fallback) {
    // This has to run before the root is saved below, because the constructor sets the host root
    // itself. A first call after setRoot(scratch.path()) would move the root away from the scratch
    // folder.
    ArchiveWorld::instance(); // the log and the event server
    BenchScratch scratch(benchFolderFromEnvironment(variable, fallback));
    // The appended file is the host root's "/a.std" for the time of the run.
    const std::string worldRoot = XCHostPath::root();
    XCHostPath::setRoot(scratch.path());
    {
        // The inner block ends the file's life before the host root is put back and before scratch
        // removes the folder.
        XCStdFile file;
        if (!scratch.ok() || !openNewArchiveFile(file, L"/a.std")) {
            state.SkipWithError("cannot create the STD file");
        } else {
            // The minute keeps counting for as long as the library asks for iterations, so the
            // dates may run past the month; nothing reads this file back.
            long minute = 0;
            for (auto _ : state)
                if (!appendArchiveRecord(file, minute++)) {
                    state.SkipWithError("append failed");
                    // SkipWithError does not leave the loop by itself, so the break is needed here
                    // and in the other benchmarks.
                    break;
                }
        }
    }
    XCHostPath::setRoot(worldRoot);
    appendFolderLabel(state, scratch.path());
}

#ifdef TELVARO_HAVE_SQLITE
void BM_SqliteInsertRow(benchmark::State& state, const char* variable, const char* fallback) {
    BenchScratch scratch(benchFolderFromEnvironment(variable, fallback));
    // Declared after scratch, so on an early return too the connection closes before its folder is
    // deleted.
    std::unique_ptr<ArchiveDatabase> db;
    if (scratch.ok())
        db.reset(new ArchiveDatabase(scratch.at("a.sqlite")));
    if (!db || !db->ready()) {
        state.SkipWithError("cannot create the database");
        return;
    }
    long minute = 0;
    for (auto _ : state)
        if (!db->insertRow(minute++)) {
            state.SkipWithError("insert failed");
            break;
        }
    db.reset();
    appendFolderLabel(state, scratch.path());
}
#endif

// ---- reads ----

// One variable's month, condensed hourly and daily.
void BM_StdLoadAggregateMonth(benchmark::State& state) {
    ArchiveWorld& world = ArchiveWorld::instance();
    if (!world.ready()) {
        state.SkipWithError("the month could not be written");
        return;
    }
    const XCLoggerInfo info = archiveInfo(1);
    const size_t days = static_cast<size_t>(archiveDays());
    for (auto _ : state) {
        // A new set in each iteration makes every pass load the month again instead of reusing
        // rows already in memory.
        XCLoggerData set;
        set.setInfo(info);
        if (!set.setPeriod(world.begin(), world.end())) {
            state.SkipWithError("load failed");
            break;
        }
        LoggerDataRecordList* hours = set.recordsForPeriod(XCTimeSpan(0, 1, 0, 0, 0, 0));
        LoggerDataRecordList* daily = set.recordsForPeriod(XCTimeSpan(1, 0, 0, 0, 0, 0));
        // For 30 days this expects 43200 raw, 720 hourly and 30 daily records. The last record is
        // dated exactly at end(), so it has to be loaded yet must not open a 721st hour. The null
        // tests stand before the size calls that need the pointers.
        if (set.rawRecords().size() != static_cast<size_t>(world.minutes()) || !hours || !daily ||
            hours->size() != days * 24 || daily->size() != days) {
            state.SkipWithError("wrong number of rows");
            break;
        }
        benchmark::DoNotOptimize(daily->begin()->cell(0));
    }
}

// Every variable's month, as loaded.
void BM_StdLoadMonthAllVariables(benchmark::State& state) {
    ArchiveWorld& world = ArchiveWorld::instance();
    if (!world.ready()) {
        state.SkipWithError("the month could not be written");
        return;
    }
    const XCLoggerInfo info = archiveInfo(kArchiveVariables);
    for (auto _ : state) {
        XCLoggerData set;
        set.setInfo(info);
        // The size is compared before begin() is used below; as minutes() is at least 1440, a
        // matching set is not empty.
        if (!set.setPeriod(world.begin(), world.end()) ||
            set.rawRecords().size() != static_cast<size_t>(world.minutes())) {
            state.SkipWithError("load failed");
            break;
        }
        // Reads the last of the 50 cells, so that the compiler cannot drop the load as unused.
        benchmark::DoNotOptimize(set.rawRecords().begin()->cell(kArchiveVariables - 1));
    }
}

#ifdef TELVARO_HAVE_SQLITE
// Runs the statement over the month and adds every column of every row;
// the number of rows.
long sqliteSumRows(sqlite3_stmt* statement, double& sum) {
    // The reset lets the same prepared statement run again in each iteration and must come before
    // the binds.
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(kArchiveMonthStart));
    sqlite3_bind_int64(statement, 2,
                       static_cast<sqlite3_int64>(kArchiveMonthStart) +
                           60 * ArchiveWorld::instance().minutes());
    const int columns = sqlite3_column_count(statement);
    long rows = 0;
    // The loop ends at the last row and also on an error, so a failed query shows up as a row
    // count that is too small. The callers compare the count for that reason. The sum is added to,
    // not cleared, and includes the time column.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_double(statement, c);
    }
    return rows;
}

// A read-only connection with the three month queries prepared once, so that opening and compiling
// them stays outside the timed loops. A missing database is not created but leaves ready() false.
class SqliteMonthReader {
public:
    SqliteMonthReader() {
        if (sqlite3_open_v2(ArchiveWorld::instance().databasePath().c_str(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            return;
        // The accessors below rely on this order. The integer division cuts a time to the start of
        // its hour or day: 00:59 on 1 April is 1711933140, and 1711933140 / 3600 * 3600 gives
        // 1711929600, while 01:00 starts the next group.
        const char* sql[] = {
            "SELECT t / 3600 * 3600 AS h, avg(v01) FROM records WHERE t >= ?1 AND t < ?2 GROUP BY h",
            "SELECT t / 86400 * 86400 AS d, avg(v01) FROM records WHERE t >= ?1 AND t < ?2 GROUP BY d",
            "SELECT * FROM records WHERE t >= ?1 AND t < ?2 ORDER BY t",
        };
        for (int i = 0; i < 3; ++i)
            if (sqlite3_prepare_v2(m_db, sql[i], -1, &m_statements[i], nullptr) != SQLITE_OK)
                return;
        m_ready = true;
    }
    ~SqliteMonthReader() {
        // Statements that were never prepared are still null, which sqlite3_finalize ignores.
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    bool ready() const { return m_ready; }
    sqlite3_stmt* hourly() const { return m_statements[0]; }
    sqlite3_stmt* daily() const { return m_statements[1]; }
    sqlite3_stmt* all() const { return m_statements[2]; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[3] = {nullptr, nullptr, nullptr};
    bool m_ready = false;
};

void BM_SqliteLoadAggregateMonth(benchmark::State& state) {
    ArchiveWorld& world = ArchiveWorld::instance();
    SqliteMonthReader reader;
    if (!world.ready() || !reader.ready()) {
        state.SkipWithError("the database could not be written");
        return;
    }
    const long days = archiveDays();
    for (auto _ : state) {
        double sum = 0;
        // 720 hourly and 30 daily rows for 30 days. The two statements run one after the other and
        // each goes through the month's rows on its own.
        if (sqliteSumRows(reader.hourly(), sum) != days * 24 || sqliteSumRows(reader.daily(), sum) != days) {
            state.SkipWithError("wrong number of rows");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SqliteLoadMonthAllVariables(benchmark::State& state) {
    ArchiveWorld& world = ArchiveWorld::instance();
    SqliteMonthReader reader;
    if (!world.ready() || !reader.ready()) {
        state.SkipWithError("the database could not be written");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        // The statement returns 51 columns, the time and 50 values, and sqliteSumRows fetches each
        // of them, so the cost of decoding whole rows is counted.
        if (sqliteSumRows(reader.all(), sum) != world.minutes()) {
            state.SkipWithError("wrong number of rows");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}
#endif

} // namespace

// The second argument only names the case, as in BM_StdAppendRecord/synced; the last two reach the
// function as variable and fallback and choose the folder, and with it the file system.
BENCHMARK_CAPTURE(BM_StdAppendRecord, synced, "TELVARO_BENCH_DISK_DIR", "/var/tmp")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StdAppendRecord, tmpfs, "TELVARO_BENCH_TMPFS_DIR", "/dev/shm")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdLoadAggregateMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdLoadMonthAllVariables)->Unit(benchmark::kMillisecond);
#ifdef TELVARO_HAVE_SQLITE
BENCHMARK_CAPTURE(BM_SqliteInsertRow, synced, "TELVARO_BENCH_DISK_DIR", "/var/tmp")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SqliteInsertRow, tmpfs, "TELVARO_BENCH_TMPFS_DIR", "/dev/shm")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteLoadAggregateMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLoadMonthAllVariables)->Unit(benchmark::kMillisecond);
#endif

// The library's main runs the benchmarks chosen on the command line. The month is written when the
// first one that needs ArchiveWorld starts; BM_SqliteInsertRow alone does without it.
BENCHMARK_MAIN();
