#include "platform/XCDiskCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

// The calls that decide what a power cut leaves: a rename that never
// replaces, and flushes a watcher sees.

namespace {

class Seen : public XCDiskCalls::Watcher {
public:
    void synced(int fd) override { flushes.push_back(fd); }
    void renaming(const std::string& from, const std::string& to) override { renames.emplace_back(from, to); }
    std::vector<int> flushes;
    std::vector<std::pair<std::string, std::string>> renames;
};

} // namespace

TEST(XCDiskCalls, ARenameNeverReplacesAndTheWatcherSeesEachCall) {
    ScratchFolder folder;
    folder.write("a", "first");
    folder.write("b", "second");
    Seen seen;
    XCDiskCalls::setWatcher(&seen);
    // Onto a file that stands there: refused, both as they were.
    errno = 0;
    EXPECT_EQ(-1, XCDiskCalls::renameNoReplace(folder.at("a"), folder.at("b")));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ("first", folder.read("a"));
    EXPECT_EQ("second", folder.read("b"));
    // Onto a free name: moved.
    EXPECT_EQ(0, XCDiskCalls::renameNoReplace(folder.at("a"), folder.at("c")));
    EXPECT_FALSE(folder.exists("a"));
    EXPECT_EQ("first", folder.read("c"));
    // A missing file: nothing made.
    EXPECT_EQ(-1, XCDiskCalls::renameNoReplace(folder.at("a"), folder.at("d")));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_FALSE(folder.exists("d"));

    const int fd = ::open(folder.at("c").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(XCDiskCalls::syncData(fd));
    EXPECT_TRUE(XCDiskCalls::syncFolder(folder.path()));
    ::close(fd);
    // A flush that fails is not seen.
    EXPECT_FALSE(XCDiskCalls::syncData(fd));
    EXPECT_FALSE(XCDiskCalls::syncFolder(folder.at("missing")));
    XCDiskCalls::setWatcher(nullptr);
    ASSERT_EQ(3u, seen.renames.size());
    EXPECT_EQ(folder.at("a"), seen.renames[0].first);
    EXPECT_EQ(folder.at("b"), seen.renames[0].second);
    ASSERT_EQ(2u, seen.flushes.size());
    EXPECT_EQ(fd, seen.flushes[0]);
}
