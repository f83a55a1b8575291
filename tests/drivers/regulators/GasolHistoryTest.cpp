#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "drivers/regulators/XCDriverDeviceGASOL.h"
#include "foundation/time/PackedTimestamp.h"
#include "model/variables/XCVSStoreInfo.h"

// The GASOL records read back through a record set, over monthly
// "DrvGASOL" files written by the independent writer of
// tests/peers/std_file.py; the regulator "Panel" stores every 900 s.

namespace {

double gasolStamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime(), 2000));
}

class GasolHistory : public CompactHistoryTest<XCDriverDeviceGASOL> {
protected:
    GasolHistory()
        : CompactHistoryTest("GASOL", "DrvGASOL",
                             "[20780,2000],[20790,900],[8513,-3],[8687,-2],[8499,0],[8584,1]") {}
};

} // namespace

// Only the current, the distortion and the power factor are stored; the
// quadrant, the alarm word and the outputs are published only.
TEST_F(GasolHistory, OnlyTheMeasurementsAreStored) {
    std::vector<std::wstring> stored;
    for (const wchar_t* name : {L"AI", L"DAI", L"COSI", L"QUADRANT", L"ALARM", L"DO0", L"DO7", L"DO14"}) {
        XCVSVariable* v = driver->findVariable(name);
        ASSERT_NE(nullptr, v) << name;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (store && store->getStoreCode() >= 0)
            stored.push_back(name);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"AI", L"DAI", L"COSI"}), stored);
}

// A record is filed under the start of the period it closes, by the file's
// period (header 310) or, when that is 0, the driver's; a row at the
// query's end is left out; values come back in the file's scale.
TEST_F(GasolHistory, RowsAtTheStartOfTheirPeriod) {
    struct Case {
        const char* header;
        int rowMinute;
    };
    const Case cases[] = {
        {"[20780,2000],[20790,900],[8513,-3],[8687,-2],[8499,0],[8584,1]", 0},
        {"[20780,2000],[20790,0],[8513,-3],[8687,-2],[8499,0],[8584,1]", 0},
        {"[20780,2000],[20790,300],[8513,-3],[8687,-2],[8499,0],[8584,1]", 10},
    };
    for (const Case& c : cases) {
        header = c.header;
        writeCompactMonth(
            2024, 5, {word(L"AI"), word(L"COSI")},
            {{gasolStamp(2024, 5, 2, 10, 15, 3), 12345, 95}, {gasolStamp(2024, 5, 2, 11, 15, 3), 12000, 90}});
        const AnalyserLoadedRows loaded =
            loadRows({L"AI", L"COSI", L"DO1"}, XCDateTime(2024, 5, 2, 10, 0, 0, 0, 0),
                     XCDateTime(2024, 5, 2, 11, 0, 0, 0, 0));
        ASSERT_TRUE(loaded.loaded) << c.header;
        ASSERT_EQ(1u, loaded.rows.size()) << c.header;
        EXPECT_EQ(XCDateTime(2024, 5, 2, 10, c.rowMinute, 0, 0, 0).toUnixSeconds(),
                  loaded.rows[0].date.toUnixSeconds())
            << c.header;
        double v = 0;
        ASSERT_TRUE(loaded.rows[0].number(0, v)) << c.header;
        EXPECT_NEAR(12.345, v, 1e-9);
        ASSERT_TRUE(loaded.rows[0].number(1, v)) << c.header;
        EXPECT_NEAR(0.95, v, 1e-9);
        EXPECT_FALSE(loaded.rows[0].number(2, v)) << c.header;
    }
}
