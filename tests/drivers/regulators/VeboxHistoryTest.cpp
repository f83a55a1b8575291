#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCTimeSpan.h"

// The VEBOX records read back through a record set, over monthly
// "DrvVEBOX" files written by the independent writer of
// tests/peers/std_file.py; the regulator "Panel" stores every 300 s now.

namespace {

double veboxStamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

const char* const kVeboxHeader900 =
    "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8610,-1],[8687,-2]";

class VeboxHistory : public CompactHistoryTest<XCDriverDeviceVEBOX> {
protected:
    VeboxHistory() : CompactHistoryTest("VEBOX", "DrvVEBOX", kVeboxHeader900) {}
    void SetUp() override {
        CompactHistoryTest::SetUp();
        driver->setSavePeriod(XCTimeSpan(0, 0, 5, 0, 0, 0));
    }
    // The host path of the month's file.
    std::string veboxMonthPath(int year, int month) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(year, month, 1, 0, 0, 0, 0, 0), 0);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        return XCHostPath::map(narrow.data());
    }
};

} // namespace

// A record is stamped at the end of its period and shown at its start, the
// seconds cut to a multiple of 5: by the file's own period (header 310),
// whatever the driver stores at now, or by the driver's when the file gives
// none. A row at the query's end is left out.
TEST_F(VeboxHistory, RowsAtTheStartOfTheFilesPeriod) {
    const struct {
        const char* header;
        int rowMinute;
    } cases[] = {
        {kVeboxHeader900, 0},
        {"[20780,2000],[20790,0],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8610,-1],[8687,-2]", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        header = c.header;
        writeCompactMonth(
            2024, 5, {word(L"COSI"), word(L"NCPI")},
            {{veboxStamp(2024, 5, 2, 10, 15, 7), 95, 12}, {veboxStamp(2024, 5, 2, 11, 15, 7), 90, 13}});
        const AnalyserLoadedRows loaded =
            loadRows({L"COSI", L"NCPI", L"AI", L"DVI", L"DO1", L"STATE"},
                     XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0), XCDateTime(2024, 5, 2, 11, 0, 0, 0, 0));
        ASSERT_TRUE(loaded.loaded);
        ASSERT_EQ(1u, loaded.rows.size());
        EXPECT_EQ(XCDateTime(2024, 5, 2, 10, c.rowMinute, 5, 0, 0).toUnixSeconds(),
                  loaded.rows[0].date.toUnixSeconds());
        double v = 0;
        ASSERT_TRUE(loaded.rows[0].number(0, v));
        EXPECT_NEAR(0.95, v, 1e-9);
        EXPECT_TRUE(loaded.rows[0].number(1, v));
        // Requested, but never stored: no cells.
        for (size_t column = 2; column < 6; ++column)
            EXPECT_FALSE(loaded.rows[0].number(column, v)) << column;
    }
}

// A record that fails its check is skipped and reading goes on; a range
// after the last record gives no rows and no error.
TEST_F(VeboxHistory, BadRecordsSkippedAndRangesAfterTheLastRecordEmpty) {
    writeCompactMonth(2024, 5, {word(L"COSI")},
                      {{veboxStamp(2024, 5, 2, 10, 15, 0), 95},
                       {veboxStamp(2024, 5, 2, 10, 30, 0), 96},
                       {veboxStamp(2024, 5, 2, 10, 45, 0), 97}});
    const std::string path = veboxMonthPath(2024, 5);
    // The second record's value byte changed: its check byte no longer
    // matches.
    const ProgramResult dump =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    ASSERT_EQ(0, dump.exitCode);
    std::vector<long> positions;
    std::istringstream lines(dump.output);
    for (std::string l; std::getline(lines, l);)
        if (l.compare(0, 7, "record ") == 0)
            positions.push_back(std::stol(l.substr(7)));
    ASSERT_EQ(3u, positions.size()) << dump.output;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(positions[1] + 7);
        file.put(static_cast<char>(0x55));
    }
    const ProgramResult changed =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    ASSERT_NE(std::string::npos, changed.output.find(" False ")) << changed.output;

    const AnalyserLoadedRows loaded =
        loadRows({L"COSI"}, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0), XCDateTime(2024, 5, 2, 12, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(2u, loaded.rows.size());
    EXPECT_EQ(XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0).toUnixSeconds(), loaded.rows[0].date.toUnixSeconds());
    EXPECT_EQ(XCDateTime(2024, 5, 2, 10, 30, 0, 0, 0).toUnixSeconds(), loaded.rows[1].date.toUnixSeconds());
    double v = 0;
    ASSERT_TRUE(loaded.rows[1].number(0, v));
    EXPECT_NEAR(0.97, v, 1e-9);

    const AnalyserLoadedRows after =
        loadRows({L"COSI"}, XCDateTime(2024, 5, 2, 12, 0, 0, 0, 0), XCDateTime(2024, 5, 2, 13, 0, 0, 0, 0));
    EXPECT_TRUE(after.rows.empty());
    wchar_t wide[1024];
    wide[0] = 0;
    driver->getDataFilePath(wide, 1024, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), 0);
    XCLoggerInfo info;
    info.addVariable(XCWString(L"Panel.COSI"));
    XCLoggerData set;
    set.setInfo(info);
    EXPECT_TRUE(driver->readHistoryFile(set, XCDateTime(2024, 5, 2, 12, 0, 0, 0, 0),
                                        XCDateTime(2024, 5, 2, 13, 0, 0, 0, 0), wide));
}
