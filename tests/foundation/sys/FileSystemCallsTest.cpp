#include "foundation/sys/FileSystemCalls.h"

#include "platform/XCHostPath.h"
#include "support/FileSizeLimit.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

class FileCallsTest : public ::testing::Test {
protected:
    void TearDown() override { XCHostPath::resetRoot(); }
    ScratchFolder dir;
};

TEST_F(FileCallsTest, ParentDirectoriesAreMadeWithoutAShell) {
    // A shell would create "ran" in the working folder.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string names[] = {
        "My Device",   "quote\"d and 'single'", "$(touch ran)",
        "`touch ran`", "semi; touch ran",       "back\\slash & pipe | star *",
    };
    for (const auto& name : names) {
        const std::string path = dir.at("data/" + name + "/2024/03/file.std");
        EXPECT_TRUE(createParentDirectories(xw(path))) << name;
        EXPECT_TRUE(dir.isDirectory("data/" + name + "/2024/03")) << name;
        EXPECT_FALSE(dir.exists("data/" + name + "/2024/03/file.std")) << name;
    }
    EXPECT_FALSE(dir.exists("ran"));
    ASSERT_EQ(::chdir(previous), 0);
    std::set<std::string> expected(std::begin(names), std::end(names));
    EXPECT_EQ(folderEntries(dir.at("data")), expected);

    // Existing folders, a bare name and a doubled separator are fine.
    EXPECT_TRUE(createParentDirectories(xw(dir.at("data/My Device/2024/03/other.std"))));
    EXPECT_TRUE(createParentDirectories(L"file.std"));
    EXPECT_TRUE(createParentDirectories(xw(dir.at("x//y/z"))));
    EXPECT_TRUE(dir.isDirectory("x/y"));
}

TEST_F(FileCallsTest, ParentDirectoriesReportFailure) {
    dir.write("plain", "not a folder");
    EXPECT_FALSE(createParentDirectories(xw(dir.at("plain/sub/file.std"))));
    EXPECT_FALSE(createParentDirectories(xw(dir.at("plain/file.std"))) && !dir.isDirectory("plain"));
    std::wstring withZero = std::wstring(L"/tmp/a\0b/", 9) + L"f";
    XCWString z;
    z.assignChars(withZero.data(), static_cast<int32_t>(withZero.size()));
    EXPECT_FALSE(createParentDirectories(z));
}

TEST_F(FileCallsTest, SystemPathsLandUnderTheHostRoot) {
    XCHostPath::setRoot(dir.path());
    EXPECT_TRUE(createParentDirectories(L"/mnt/f1/data/My Device/2024/03/file.std"));
    EXPECT_TRUE(dir.isDirectory("mnt/f1/data/My Device/2024/03"));

    FILE* f = fopenW(L"/mnt/f1/data/a.txt", L"w");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    EXPECT_EQ(dir.read("mnt/f1/data/a.txt"), "abc");

    const int fd = openFileW(L"/mnt/f1/data/b.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(dir.exists("mnt/f1/data/b.txt"));

    EXPECT_EQ(renameFileW(L"/mnt/f1/data/a.txt", L"/mnt/f1/data/c.txt"), 0);
    EXPECT_EQ(dir.read("mnt/f1/data/c.txt"), "abc");
    EXPECT_EQ(removeFileW(L"/mnt/f1/data/c.txt"), 0);
    EXPECT_FALSE(dir.exists("mnt/f1/data/c.txt"));
    EXPECT_NE(removeFileW(L"/mnt/f1/data/c.txt"), 0);

    EXPECT_TRUE(copyFileW(L"/mnt/f1/data/b.txt", L"/mnt/f1/copy.txt"));
    EXPECT_TRUE(dir.exists("mnt/f1/copy.txt"));
}

TEST_F(FileCallsTest, CopyReplacesTheWholeFile) {
    std::string big;
    for (int i = 0; i < 70000; ++i)
        big.push_back(static_cast<char>(i * 7 % 256)); // zero bytes included
    struct Case {
        std::string content;
        bool destinationExists;
        int existingMode;
        int expectedMode;
    } cases[] = {
        {big, false, 0, 0600},
        {"", false, 0, 0600},
        {"short", true, 0644, 0644},
        {big.substr(0, 1024), true, 0640, 0640},
    };
    for (const auto& c : cases) {
        dir.write("src", c.content);
        if (c.destinationExists)
            dir.write("dst", std::string(100000, 'o'), static_cast<unsigned>(c.existingMode));
        else
            ::unlink(dir.at("dst").c_str());
        ASSERT_TRUE(copyFileW(xw(dir.at("src")), xw(dir.at("dst"))));
        EXPECT_SAME_TEXT(dir.read("dst"), c.content);
        EXPECT_EQ(dir.mode("dst"), c.expectedMode);
        EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"src", "dst"}));
    }
}

TEST_F(FileCallsTest, CopyWritesThroughALinkedDestination) {
    dir.write("src", "new");
    dir.write("real/target", "old", 0640);
    ASSERT_EQ(::symlink("real/target", dir.at("link").c_str()), 0);
    ASSERT_TRUE(copyFileW(xw(dir.at("src")), xw(dir.at("link"))));
    EXPECT_EQ(dir.read("real/target"), "new");
    EXPECT_EQ(dir.mode("real/target"), 0640);
    char target[64] = {0};
    ASSERT_GT(::readlink(dir.at("link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "real/target");
}

TEST_F(FileCallsTest, FailedCopyLeavesTheDestination) {
    dir.write("dst", "old content");
    EXPECT_FALSE(copyFileW(xw(dir.at("missing")), xw(dir.at("dst"))));
    EXPECT_FALSE(copyFileW(xw(dir.at("dst")), xw(dir.at("nofolder/dst"))));
    dir.makeDirs("adir");
    EXPECT_FALSE(copyFileW(xw(dir.at("adir")), xw(dir.at("dst"))));
    EXPECT_EQ(dir.read("dst"), "old content");

    // A write that cannot complete (file size limit) is noticed.
    dir.write("src", std::string(50000, 'n'));
    {
        FileSizeLimit limit(20000);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(copyFileW(xw(dir.at("src")), xw(dir.at("dst"))));
    }
    EXPECT_EQ(dir.read("dst"), "old content");
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"dst", "adir", "src"}));
}

TEST_F(FileCallsTest, DirectoryTreeCopies) {
    dir.write("src/a.cfg", "A");
    dir.write("src/noext", "N");
    dir.write("src/sub/b.xml", "B");
    dir.write("src/sub/deeper/c", "C");
    dir.makeDirs("src/empty");
    const std::string destinations[] = {"dst1", "dst2/", "new/deep/dst3/"};
    for (const auto& d : destinations) {
        EXPECT_TRUE(copyDirectoryTree(xw(dir.at("src")), xw(dir.at(d)))) << d;
        EXPECT_EQ(dir.read(d + "/a.cfg"), "A") << d;
        EXPECT_EQ(dir.read(d + "/noext"), "N") << d;
        EXPECT_EQ(dir.read(d + "/sub/b.xml"), "B") << d;
        EXPECT_EQ(dir.read(d + "/sub/deeper/c"), "C") << d;
        EXPECT_TRUE(dir.isDirectory(d + "/empty")) << d;
    }
    EXPECT_TRUE(copyDirectoryTree(xw(dir.at("src/")), xw(dir.at("dst1"))));
    EXPECT_FALSE(copyDirectoryTree(xw(dir.at("src")), xw(dir.at("src/a.cfg/x"))));
}

TEST_F(FileCallsTest, DirectoryTreeRemoval) {
    struct Case {
        bool recurse;
        bool removeFiles;
        std::set<std::string> left; // entries left in the tree's folder
        bool treeGone;
    } cases[] = {
        {true, true, {}, true},
        {true, false, {"f1", "link", "sub"}, false}, // sub still holds f2
        {false, true, {"sub"}, false},
        {false, false, {"f1", "sub", "link"}, false},
    };
    for (const auto& c : cases) {
        dir.write("outside/keep", "K");
        dir.write("tree/f1", "1");
        dir.write("tree/sub/f2", "2");
        ::symlink(dir.at("outside").c_str(), dir.at("tree/link").c_str());
        const int r = removeDirectoryTree(xw(dir.at("tree")), c.recurse, c.removeFiles);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(!dir.exists("tree"), c.treeGone) << c.recurse << c.removeFiles;
        if (!c.treeGone) {
            EXPECT_EQ(folderEntries(dir.at("tree")), c.left) << c.recurse << c.removeFiles;
        }
        // The link is removed, never followed.
        EXPECT_EQ(dir.read("outside/keep"), "K");
        removeDirectoryTree(xw(dir.at("tree/")), true, true);
        EXPECT_FALSE(dir.exists("tree"));
    }
}

TEST_F(FileCallsTest, PrefixedFilesAreRenamed) {
    dir.write("d/old_data.txt", "1");
    dir.write("d/old_more.cfg", "2");
    dir.write("d/old_noext", "3");
    dir.write("d/other.txt", "4");
    EXPECT_TRUE(renamePrefixedFiles(xw(dir.at("d/")).data(), L"old_", L"new_"));
    EXPECT_EQ(folderEntries(dir.at("d")),
              (std::set<std::string>{"new_data.txt", "new_more.cfg", "old_noext", "other.txt"}));
    EXPECT_EQ(dir.read("d/new_data.txt"), "1");
    // Nothing to rename.
    EXPECT_TRUE(renamePrefixedFiles(xw(dir.at("d/")).data(), L"zzz_", L"new_"));
    EXPECT_TRUE(renamePrefixedFiles(xw(dir.at("nothere/")).data(), L"old_", L"new_"));
    // Prefixes that would move files into another folder.
    dir.makeDirs("d/sub");
    EXPECT_FALSE(renamePrefixedFiles(xw(dir.at("d/")).data(), L"new_", L"sub/"));
    EXPECT_FALSE(renamePrefixedFiles(xw(dir.at("d/")).data(), L"new_", L"../"));
    EXPECT_FALSE(renamePrefixedFiles(xw(dir.at("d/")).data(), L"../d/new_", L"x_"));
    EXPECT_EQ(folderEntries(dir.at("d")),
              (std::set<std::string>{"new_data.txt", "new_more.cfg", "old_noext", "other.txt", "sub"}));
}

TEST_F(FileCallsTest, DirectoryRemovedOnlyWhenEmpty) {
    dir.write("full/file", "x");
    dir.makeDirs("holds/sub");
    dir.makeDirs("empty1");
    dir.makeDirs("empty2");
    struct Case {
        std::string path;
        bool removed;
        bool stillThere;
    } cases[] = {
        {dir.at("full"), false, true},    {dir.at("holds/"), false, true},   {dir.at("empty1"), true, false},
        {dir.at("empty2/"), true, false}, {dir.at("missing"), false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(removeDirectoryIfEmpty(xw(c.path).data()), c.removed) << c.path;
        if (!c.path.empty()) {
            struct stat st {};
            EXPECT_EQ(::stat(c.path.c_str(), &st) == 0, c.stillThere) << c.path;
        }
    }
    EXPECT_EQ(dir.read("full/file"), "x");
}

} // namespace

namespace {

// A work folder in the shared "/tmp" is private: a link planted at its name
// is removed, never followed, and the folder is open to its owner only.
TEST_F(FileCallsTest, PrivateWorkFoldersNeverFollowAPlantedLink) {
    XCHostPath::setRoot(dir.path());
    dir.makeDirs("elsewhere");
    dir.makeDirs("tmp");
    ASSERT_EQ(::symlink((dir.path() + "/elsewhere").c_str(), (dir.path() + "/tmp/tempCfg").c_str()), 0);
    EXPECT_TRUE(createPrivateDirectory(XCWString(L"/tmp/tempCfg/")));
    EXPECT_TRUE(dir.isDirectory("tmp/tempCfg"));
    EXPECT_EQ(dir.mode("tmp/tempCfg"), 0700);
    EXPECT_TRUE(dir.isDirectory("elsewhere"));

    dir.makeDirs("tmp/tempImages");
    ::chmod((dir.path() + "/tmp/tempImages").c_str(), 0777);
    EXPECT_TRUE(createPrivateDirectory(XCWString(L"/tmp/tempImages/")));
    EXPECT_EQ(dir.mode("tmp/tempImages"), 0700);

    if (::geteuid() == 0) { // only root can give a folder away
        dir.makeDirs("tmp/foreign");
        ASSERT_EQ(::chown((dir.path() + "/tmp/foreign").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(createPrivateDirectory(XCWString(L"/tmp/foreign/")));
    }
}

} // namespace
