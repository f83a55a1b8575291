#include <gtest/gtest.h>

#include "../framework/StoreTestSupport.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/time/XCDateTime.h"

// The apparent power of a phase, derived from a stored record's voltage,
// current and active power as the history readers do.

namespace {

// Record variables as doubles (type index 3, 8-byte numbers) under
// identifiers without a scale rule, so the record holds the numbers as set.
const int kApparentIds[] = {3001, 3002, 3003};

} // namespace

TEST(PhaseApparentPower, LargerOfVoltageTimesCurrentAndActivePowerWhenPowerIsPositive) {
    DataFolder data;
    const XCWString path(L"/Data/apparent.std");
    StdFileLayout layout("DrvTest", "Alpha", true);
    for (int id : kApparentIds)
        layout.addRecordVariable(3, id);
    ASSERT_TRUE(writeStdFile(path, layout));
    XCStdFile file;
    ASSERT_EQ(1, file.open(path, false));
    const int v = file.findRecordVariable(kApparentIds[0]);
    const int i = file.findRecordVariable(kApparentIds[1]);
    const int p = file.findRecordVariable(kApparentIds[2]);
    ASSERT_GE(v, 0);

    const struct {
        double voltage, current, power, expected;
    } cases[] = {
        {230, 10, 2, 2.3},    // V x I above P: the product
        {230, 10, 2.5, 2.5},  // P above the product (rounded readings): P
        {230, 10, 2.3, 2.3},  // equal
        {230, 10, 0, 0},      // no active power: 0 whatever V and I are
        {230, 10, -1.5, 0},   // negative active power: 0
        {0, 0, 1.25, 1.25},   // no voltage or current read: P
        {400, 100, 30, 40.0}, // larger numbers keep the 0.001 factor
    };
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n) {
        const auto& c = cases[n];
        file.newRecord();
        file.setRecordDouble(file.findRecordVariable(313),
                             XCDateTime(2024, 3, 5, 10, static_cast<int>(n), 0, 0, 0).toUnixTime());
        file.setRecordDouble(v, c.voltage);
        file.setRecordDouble(i, c.current);
        file.setRecordDouble(p, c.power);
        ASSERT_TRUE(file.appendRecord());
    }
    ASSERT_EQ(static_cast<int>(sizeof(cases) / sizeof(cases[0])), file.recordCount());
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n) {
        const auto& c = cases[n];
        ASSERT_TRUE(file.readRecord(static_cast<int>(n)));
        ASSERT_DOUBLE_EQ(c.power, file.getRecordDouble(p)) << "the record does not hold the power as set";
        EXPECT_NEAR(c.expected, phaseApparentPower(file, v, i, p), 1e-9)
            << "V " << c.voltage << " I " << c.current << " P " << c.power;
    }

    // A variable the file does not hold reads as 0: no power, no apparent
    // power; a missing voltage leaves P.
    ASSERT_TRUE(file.readRecord(0));
    EXPECT_EQ(0.0, phaseApparentPower(file, v, i, 99));
    EXPECT_DOUBLE_EQ(2.0, phaseApparentPower(file, -1, i, p));
}
