#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compact/CompactHistoryTest.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"

// The PANAD history reader over a month file as the meter's writer stores
// it: the energies in thousandths in 32 unsigned bits.

namespace {

class PanadHistory : public CompactHistoryTest<XCDriverDevicePANAD> {
protected:
    PanadHistory()
        : CompactHistoryTest("PANAD", "DrvPANAD",
                             "[20780,2000],[20790,900],[8512,-1],[8513,-3],[8584,1],[8585,-3],[8687,-2]") {}
};

} // namespace

// A counter beyond what the file holds was stored as the file's limit
// (4,294,967.295): its value is lost, so no period energy is made from or
// to it, and the meter's own roll-over (at 999,999,999, which the file
// never holds) is not looked for; the periods after it count again.
TEST_F(PanadHistory, CountersStoredAtTheFilesLimitGiveNoEnergy) {
    XCVSStoreInfo* store = driver->findVariable(L"AE")->getStoreInfo();
    ASSERT_NE(nullptr, store);
    ASSERT_EQ(0x1000, store->getStoreType());
    const auto at = [](int hour, int minute) {
        return static_cast<double>(compactPacked(2024, 5, 1, hour, minute));
    };
    writeCompactMonth(2024, 5, {word(L"AE")},
                      {{at(0, 15), 4294000000.0},
                       {at(0, 30), 4294967295.0},
                       {at(0, 45), 4294967295.0},
                       {at(1, 0), 5000},
                       {at(1, 15), 15000}});
    const AnalyserLoadedRows loaded =
        loadRows({L"AE"}, XCDateTime(2024, 5, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 5, 2, 0, 0, 0, 0, 0));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(5u, loaded.rows.size());
    double v = 0;
    for (size_t row = 0; row < 4; ++row)
        EXPECT_FALSE(loaded.rows[row].number(0, v)) << row << ": " << v;
    ASSERT_TRUE(loaded.rows[4].number(0, v));
    EXPECT_NEAR(10.0, v, 1e-6);
}
