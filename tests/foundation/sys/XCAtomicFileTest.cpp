#include "foundation/sys/XCAtomicFile.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ScratchFolder.h"

namespace {

// The temporary file of a replacement of the named file, if one is left.
std::string temporaryOf(const std::string& folder, const std::string& name) {
    for (const std::string& entry : folderEntries(folder))
        if (entry.compare(0, name.size() + 6, "." + name + ".tmp-") == 0)
            return entry;
    return std::string();
}

} // namespace

TEST(XCAtomicFile, StaleTemporariesGoAndThoseStillBeingWrittenStay) {
    ScratchFolder dir;
    dir.write("data.std", "old");
    // Left by a writer that died in a rewrite: its lock died with it.
    dir.write(".data.std.tmp-AbC123", "half");
    dir.write(".data.istd.tmp-x1y2z3", "half");
    // Not ours: other names, and a link named like a temporary file.
    dir.write(".data.std.tmp-short", "keep");
    dir.write("data.std.tmp-AbC123", "keep");
    ASSERT_EQ(0, ::symlink((dir.path() + "/data.std").c_str(), dir.at(".link.std.tmp-QQQQQQ").c_str()));

    // A rewrite in progress in another process holds its temporary file.
    int ready[2];
    int release[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(release));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        XCAtomicFile running;
        char c = 0;
        const bool ok = running.open(dir.at("other.std")) && running.write("new", 3);
        if (::write(ready[1], ok ? "1" : "0", 1) != 1 || ::read(release[0], &c, 1) != 1)
            _exit(2);
        _exit(running.commit() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(1, ::read(ready[0], &c, 1));
    ASSERT_EQ('1', c);
    // One in progress in this process too.
    XCAtomicFile here;
    ASSERT_TRUE(here.open(dir.at("third.std")));

    EXPECT_EQ(2, XCAtomicFile::removeStaleTemporaries(dir.path()));
    const std::set<std::string> left = folderEntries(dir.path());
    EXPECT_FALSE(left.count(".data.std.tmp-AbC123"));
    EXPECT_FALSE(left.count(".data.istd.tmp-x1y2z3"));
    EXPECT_TRUE(left.count(".data.std.tmp-short"));
    EXPECT_TRUE(left.count("data.std.tmp-AbC123"));
    EXPECT_TRUE(left.count(".link.std.tmp-QQQQQQ"));

    // Both replacements still complete.
    ASSERT_EQ(1, ::write(release[1], "x", 1));
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("new", dir.read("other.std"));
    ASSERT_TRUE(here.write("3", 1));
    EXPECT_TRUE(here.commit());
    EXPECT_EQ("3", dir.read("third.std"));
    EXPECT_EQ("", temporaryOf(dir.path(), "other.std"));
    EXPECT_EQ("", temporaryOf(dir.path(), "third.std"));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}
