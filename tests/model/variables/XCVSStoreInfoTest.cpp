/*
 * Checks that a new store record holds type 0 and code -1, and that set() replaces both.
 */
#include "model/variables/XCVSStoreInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(XCVSStoreInfo, NewRecordIsNotStoredAndSetStoresBoth) {
    XCVSStoreInfo info;
    EXPECT_EQ(info.getStoreType(), 0);
    EXPECT_EQ(info.getStoreCode(), -1);
    EXPECT_TRUE(info.set(-8, 3903));
    EXPECT_EQ(info.getStoreType(), -8);
    EXPECT_EQ(info.getStoreCode(), 3903);
}

} // namespace
