/*
 * Checks that status(255) only reads the status, 3 at first, while 7 is stored, and that progress
 * is 0 before a total is set.
 */
#include <gtest/gtest.h>

#include "drivers/lines/XCZModemStatus.h"

namespace {

TEST(ZModemStatus, StatusAccessorAndProgress) {
    XCZModemStatus status;
    EXPECT_EQ(3, status.status(255));
    EXPECT_EQ(7, status.status(7));
    EXPECT_EQ(7, status.status(255));
    EXPECT_EQ(0.0, status.progressPercent());
    status.setTotal(400);
    status.setTransferred(100);
    EXPECT_EQ(25.0, status.progressPercent());
}

} // namespace
