// A month file whose holder's store period changes within the month: the
// store keeps each later period beside the file before the first record of
// it goes in, and every record then reads back at the start of the period
// it was stored for, in an STD file and in a virtual file alike; a file
// begun anew at a path where runs were left is its header's again.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "StdTestSupport.h"
#include "datafiles/RecordPeriodRuns.h"
#include "datafiles/RecordRowDate.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCVirtualFile.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/ScratchFolder.h"

namespace {

XCTimeSpan spanOf(int n) {
    return XCTimeSpan(0, 0, 0, n, 0, 0);
}

// Opens a month file of kind `File` for writing, keeps the record's period
// by `keep` as the store does before a record, and appends the record
// `fill` writes.
template <class File>
bool appendRecord(const XCWString& path, const std::function<void(File&)>& keep,
                  const std::function<void(File&)>& fill) {
    File file;
    if (file.open(path, false) != 1)
        return false;
    keep(file);
    file.newRecord();
    fill(file);
    return file.appendRecord();
}

// The rows of a month file of kind `File`, opened read-only, each by `rowOf`.
template <class File>
std::vector<XCDateTime> readRows(const XCWString& path, const std::function<XCDateTime(File&)>& rowOf) {
    File file;
    std::vector<XCDateTime> out;
    if (file.open(path, true) != 1)
        return out;
    for (int i = 0; i < file.recordCount(); ++i)
        if (file.readRecord(i))
            out.push_back(rowOf(file));
    return out;
}

// One month-file kind as the store writes it: the file begun at a period,
// a record appended at a date (the runs kept first, as the store does), and
// each record's row read back by the readers' rule.
class MonthFile {
public:
    virtual ~MonthFile() = default;
    virtual bool create(const XCWString& path, int periodSeconds) = 0;
    // Appends the record of `period` at `stamp` to the file opened for
    // writing, keeping its period first.
    virtual bool store(const XCWString& path, const XCDateTime& stamp, int periodSeconds) = 0;
    // The rows of the file's records, opened read-only.
    virtual std::vector<XCDateTime> rows(const XCWString& path) = 0;
};

class StdMonthFile : public MonthFile {
public:
    bool create(const XCWString& path, int periodSeconds) override {
        StdFileLayout layout("DrvTest", "Alpha", true);
        layout.addHeaderDouble(0, 310, periodSeconds);
        layout.addRecordVariable(2, 3100);
        return writeStdFile(path, layout);
    }
    bool store(const XCWString& path, const XCDateTime& stamp, int periodSeconds) override {
        return appendRecord<XCStdFile>(
            path,
            [&](XCStdFile& file) {
                file.periodRuns().keepFor(file, path, file.getPeriod(), stamp, spanOf(periodSeconds), L"Dev");
            },
            [&](XCStdFile& file) {
                file.setRecordDouble(file.findRecordVariable(313), stamp.toUnixTime());
                file.setRecordDouble(file.findRecordVariable(3100), periodSeconds);
            });
    }
    std::vector<XCDateTime> rows(const XCWString& path) override {
        return readRows<XCStdFile>(path, [](XCStdFile& file) {
            return recordRowDate(file.getRecordDouble(file.findRecordVariable(313)), file.periodRuns(),
                                 file.getPeriod());
        });
    }
};

class VirtualMonthFile : public MonthFile {
public:
    bool create(const XCWString& path, int periodSeconds) override {
        VirtualFileLayout layout(L"1.0");
        layout.addVariable(periodSeconds);
        layout.addNamedVariable(L"Dev");
        return writeVirtualFile(path, layout);
    }
    bool store(const XCWString& path, const XCDateTime& stamp, int periodSeconds) override {
        return appendRecord<XCVirtualFile>(
            path,
            [&](XCVirtualFile& file) {
                file.periodRuns().keepFor(file, path, spanOf(file.dataVersion()), stamp,
                                          spanOf(periodSeconds), L"Dev");
            },
            [&](XCVirtualFile& file) {
                file.setRecordDate(stamp.toUnixTime());
                file.addValue(1, periodSeconds);
            });
    }
    std::vector<XCDateTime> rows(const XCWString& path) override {
        return readRows<XCVirtualFile>(path, [](XCVirtualFile& file) {
            return recordRowDate(file.recordDateValue(), file.periodRuns(), spanOf(file.dataVersion()));
        });
    }
};

struct MonthFileKind {
    const char* name;
    std::function<std::unique_ptr<MonthFile>()> make;
};

const MonthFileKind kMonthFileKinds[] = {
    {"STD", [] { return std::unique_ptr<MonthFile>(new StdMonthFile); }},
    {"virtual", [] { return std::unique_ptr<MonthFile>(new VirtualMonthFile); }},
};

XCDateTime june17(int h, int mi, int s) {
    return XCDateTime(2026, 6, 17, h, mi, s, 0, 0);
}

std::string rowTexts(const std::vector<XCDateTime>& dates) {
    std::string out;
    for (const XCDateTime& d : dates) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d ", d.getHour(), d.getMinute(), d.getSecond());
        out += text;
    }
    return out;
}

TEST(RecordPeriodRuns, EachRecordReadsAtThePeriodItWasStoredForThroughEveryChangeOfTheMonth) {
    struct Stored {
        XCDateTime stamp;
        int period;
        XCDateTime row;
    };
    const struct {
        const char* what;
        std::vector<Stored> stored;
    } cases[] = {
        {"900 s; then 10 s (shorter), 30 s (longer), 900 s again",
         {
             {june17(9, 45, 0), 900, june17(9, 30, 0)},
             {june17(10, 0, 0), 900, june17(9, 45, 0)},
             {june17(10, 2, 10), 10, june17(10, 2, 0)},
             {june17(10, 2, 20), 10, june17(10, 2, 10)},
             // The first 30 s record covers only what followed the last 10 s
             // one.
             {june17(10, 2, 30), 30, june17(10, 2, 20)},
             {june17(10, 3, 0), 30, june17(10, 2, 30)},
             {june17(10, 15, 0), 900, june17(10, 3, 0)},
             {june17(10, 30, 0), 900, june17(10, 15, 0)},
         }},
        // The period changed before the file's first record: every record
        // of the file is of the later periods, none of the header's.
        {"10 s from the first record, then 900 s",
         {
             {june17(10, 0, 10), 10, june17(10, 0, 0)},
             {june17(10, 0, 20), 10, june17(10, 0, 10)},
             {june17(10, 0, 30), 10, june17(10, 0, 20)},
             {june17(10, 15, 0), 900, june17(10, 0, 30)},
         }},
    };
    for (const auto& c : cases) {
        for (const MonthFileKind& kind : kMonthFileKinds) {
            SCOPED_TRACE(std::string(kind.name) + ", begun at 900 s: " + c.what);
            ScratchFolder dir;
            const XCWString path = widePath(dir.at("Dev 06-2026.std"));
            std::unique_ptr<MonthFile> file = kind.make();
            ASSERT_TRUE(file->create(path, 900));
            std::vector<XCDateTime> expected;
            for (const Stored& s : c.stored) {
                ASSERT_TRUE(file->store(path, s.stamp, s.period));
                expected.push_back(s.row);
                // Read back after every record: what is stored so far
                // already reads right.
                EXPECT_EQ(rowTexts(expected), rowTexts(file->rows(path)));
            }
            // The periods lie beside the file; the file keeps its header.
            EXPECT_FALSE(dir.read("Dev 06-2026.pstd").empty());
        }
    }
}

TEST(RecordPeriodRuns, AnUnchangedPeriodKeepsNothingAndAFileBegunAnewIsItsHeaders) {
    for (const MonthFileKind& kind : kMonthFileKinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder dir;
        const XCWString path = widePath(dir.at("Dev 06-2026.std"));
        std::unique_ptr<MonthFile> file = kind.make();
        ASSERT_TRUE(file->create(path, 900));
        ASSERT_TRUE(file->store(path, june17(10, 0, 0), 900));
        ASSERT_TRUE(file->store(path, june17(10, 15, 0), 900));
        EXPECT_EQ(-1, fileSize(dir.at("Dev 06-2026.pstd")));
        ASSERT_TRUE(file->store(path, june17(10, 15, 10), 10));
        ASSERT_GE(fileSize(dir.at("Dev 06-2026.pstd")), 0);
        // The month file set aside (its runs left behind) and begun anew at
        // 10 s: its records are of its header's period, and then of 900 s.
        ASSERT_EQ(0, std::remove(dir.at("Dev 06-2026.std").c_str()));
        std::remove(dir.at("Dev 06-2026.istd").c_str());
        ASSERT_TRUE(file->create(path, 10));
        ASSERT_TRUE(file->store(path, june17(10, 20, 0), 10));
        ASSERT_TRUE(file->store(path, june17(10, 20, 10), 10));
        EXPECT_EQ(rowTexts({june17(10, 19, 50), june17(10, 20, 0)}), rowTexts(file->rows(path)));
        ASSERT_TRUE(file->store(path, june17(10, 30, 0), 900));
        EXPECT_EQ(rowTexts({june17(10, 19, 50), june17(10, 20, 0), june17(10, 20, 10)}),
                  rowTexts(file->rows(path)));
    }
}

std::vector<std::wstring> g_stopLines;
void keepStopLine(const XCWString& line, bool cleared) {
    g_stopLines.push_back(std::wstring(cleared ? L"cleared: " : L"raised: ") + line.data());
}

TEST(RecordPeriodRuns, RunsThatCannotBeKeptAreSaidOnceAndTheRecordsAreStoredAllTheSame) {
    for (const MonthFileKind& kind : kMonthFileKinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder dir;
        const XCWString path = widePath(dir.at("Dev 06-2026.std"));
        std::unique_ptr<MonthFile> file = kind.make();
        ASSERT_TRUE(file->create(path, 900));
        ASSERT_TRUE(file->store(path, june17(10, 0, 0), 900));
        // A folder where the runs file goes: it cannot be replaced.
        ASSERT_EQ(0, ::mkdir(dir.at("Dev 06-2026.pstd").c_str(), 0700));
        forgetDataStops();
        g_stopLines.clear();
        setDataStopSink(&keepStopLine);
        ASSERT_TRUE(file->store(path, june17(10, 0, 10), 10));
        ASSERT_TRUE(file->store(path, june17(10, 0, 20), 10));
        ASSERT_EQ(1u, g_stopLines.size());
        EXPECT_NE(std::wstring::npos,
                  g_stopLines[0].find(L"raised: Records of 'Dev' from 2026-06-17T10:00:10Z"))
            << std::string(g_stopLines[0].begin(), g_stopLines[0].end());
        // Kept again once it can be written: said, and the records from
        // then on read at their own period.
        ASSERT_EQ(0, ::rmdir(dir.at("Dev 06-2026.pstd").c_str()));
        ASSERT_TRUE(file->store(path, june17(10, 0, 30), 10));
        setDataStopSink(nullptr);
        ASSERT_EQ(2u, g_stopLines.size());
        EXPECT_EQ(0u, g_stopLines[1].find(L"cleared: "));
        const std::vector<XCDateTime> rows = file->rows(path);
        ASSERT_EQ(4u, rows.size());
        EXPECT_EQ(rowTexts({june17(10, 0, 20)}), rowTexts({rows.back()}));
    }
}

} // namespace
