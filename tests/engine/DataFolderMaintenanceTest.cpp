// Removal of the oldest data month when free space runs low, on a fixed
// wall clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/DataFolderMaintenance.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "platform/XCClock.h"

namespace {

// 2024-05-15 12:00:00 UTC.
int64_t fixedWall() {
    // The source counts microseconds, so the seconds are multiplied by 1000000. The LL suffix
    // makes the product, about 1.7e15, a 64-bit one; it would overflow a 32-bit int.
    return 1715774400LL * 1000000;
}

// Relative to the scratch root. The closing slash matters because names are appended directly, as
// in kData + "2024/05/a.std".
const std::string kData = "mnt/f1/Data/";

// Every file and folder below the data folder, relative to it.
std::set<std::string> dataTree(const ScratchFolder& root) {
    std::set<std::string> out;
    // Folders still to be listed, each with a closing slash; the empty string stands for the data
    // folder itself. A file "2023/12/a.std" yields three entries: "2023", "2023/12" and
    // "2023/12/a.std", so the removal of an emptied folder shows up as well as that of its files.
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string sub = pending.back();
        pending.pop_back();
        for (const std::string& name : folderEntries(root.at(kData + sub))) {
            out.insert(sub + name);
            if (root.isDirectory(kData + sub + name))
                pending.push_back(sub + name + "/");
        }
    }
    return out;
}

class DataFolderMaintenanceTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        // Makes May 2024 the current month, which the expected results of the month cases depend
        // on.
        XCClock::setWallSource(&fixedWall);
    }
    void TearDown() override {
        // The source is set through a static call and would otherwise outlast this test.
        XCClock::setWallSource(nullptr);
        EngineRootFixture::TearDown();
    }
};

} // namespace

TEST_F(DataFolderMaintenanceTest, FreeSpaceAgainstTheMinimum) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    const struct {
        int64_t minimum;
        bool enough;
    } cases[] = {{-1, true}, {0, true}, {INT64_MAX, false}, {INT64_MIN, true}};
    // The minimums are extremes, so the results do not depend on the disk the test runs on: zero
    // or less is met by any free space, INT64_MAX by none.
    for (const auto& c : cases) {
        setup.setDiskFreeSpace(c.minimum);
        EXPECT_EQ(hasEnoughDiskSpace(), c.enough) << c.minimum;
    }
    // A minimum beyond the whole file system is a configuration error.
    const struct {
        int64_t minimum;
        bool beyond;
    } limits[] = {{-1, false}, {0, false}, {1024, false}, {INT64_MAX, true}};
    for (const auto& c : limits) {
        setup.setDiskFreeSpace(c.minimum);
        EXPECT_EQ(isDiskMinimumBeyondFileSystem(), c.beyond) << c.minimum;
    }
    // A file system that cannot be read counts as having enough space.
    setup.setDataPath(XCWString(L"/no/such/folder/"));
    // The same minimum gave the opposite answers above, so only the unreadable path can account
    // for the change.
    setup.setDiskFreeSpace(INT64_MAX);
    EXPECT_TRUE(hasEnoughDiskSpace());
    EXPECT_FALSE(isDiskMinimumBeyondFileSystem());
}

// One call takes at most one month: with 2023/11, 2023/12 and 2024/01 present, just 2023/11 goes.
// The result is false when the only months are the current one or later, yet true for an empty
// data folder, where nothing is removed.
TEST_F(DataFolderMaintenanceTest, OldestMonthGoesOnlyWhenOlderThanTheCurrentOne) {
    const struct {
        const char* name;
        std::vector<std::string> files; // below the data folder; "x/" is an empty folder
        bool result;
        std::set<std::string> removed;
    } cases[] = {
        {"only the current month", {"2024/05/a 05-2024.std"}, false, {}},
        {"an older month and its emptied year",
         {"2023/12/a 12-2023.std", "2024/05/a 05-2024.std"},
         true,
         {"2023", "2023/12", "2023/12/a 12-2023.std"}},
        {"the oldest of several; the year stays",
         {"2023/11/a.std", "2023/12/a.std", "2024/01/a.std"},
         true,
         {"2023/11", "2023/11/a.std"}},
        {"names that are not months are never touched",
         {"lost+found/x", "2023/backup/a.std", "2023/13/a.std", "2023/00/a.std", "2023.old/01/a.std",
          "0000/01/a.std", "2024/04/a.std", "2024/readme.txt"},
         true,
         {"2024/04", "2024/04/a.std"}},
        {"a year of other things is skipped",
         {"2022/notes/a", "2023/07/a.std"},
         true,
         {"2023", "2023/07", "2023/07/a.std"}},
        {"months after the current one (clock set back) stay", {"2025/01/a.std"}, false, {}},
        {"plain files of the year stay with it",
         {"2023/12/a.std", "2023/summary.bin"},
         true,
         {"2023/12", "2023/12/a.std"}},
        {"an empty data folder", {}, true, {}},
    };
    for (const auto& c : cases) {
        // A new root for each case, so that months left by the previous one cannot become the
        // oldest here.
        DaemonFixture fresh;
        XCHostPath::setRoot(fresh.root().path());
        for (const std::string& file : c.files)
            fresh.root().write(kData + file, "data");
        // Needed by the case without files, where no write has created the data folder.
        fresh.root().makeDirs(kData);
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        XCTelvaroSetup::getInstance()->setDiskFreeSpace(INT64_MAX); // a faked low free space
        // Confirms the shortage before the removal is tried.
        ASSERT_FALSE(hasEnoughDiskSpace());

        const std::set<std::string> before = dataTree(fresh.root());
        EXPECT_EQ(removeOldestDataMonth(), c.result) << c.name;
        const std::set<std::string> after = dataTree(fresh.root());
        std::set<std::string> removed;
        for (const std::string& entry : before)
            if (after.count(entry) == 0)
                removed.insert(entry);
        EXPECT_EQ(removed, c.removed) << c.name;
    }
    // The last case's fixture is gone by now, so the host path goes back to this test's own root
    // before TearDown.
    XCHostPath::setRoot(root().path());
}
