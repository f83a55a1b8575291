/*
 * Checks XCFileFind against a small tree of real files, folders and one link in a scratch folder.
 * Patterns go in through findFile, and each findNextFile then makes one match current and tells
 * whether another follows. A caller must therefore use the current entry before it looks at that
 * result, which is how the search helper loops and records its steps. Other tests cover searches
 * that find nothing, reuse and closing of a finder, entry kinds, titles, the host root and
 * non-ASCII names.
 */
#include "foundation/sys/XCFileFind.h"

#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Keeps only the low byte of each unit, so it suits ASCII names; the non-ASCII test compares wide
// text instead.
std::string narrowName(const XCWString& s) {
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i)
        out.push_back(static_cast<char>(s.data()[i]));
    return out;
}

// Pairs a name with the result of the very findNextFile call that made it current, so the last
// step of a search has more == false.
struct Step {
    std::string name;
    bool more;
};

// Runs the callers' loop and records every step.
bool search(const XCWString& path, std::vector<Step>& steps) {
    XCFileFind find;
    steps.clear();
    if (!find.findFile(path))
        return false;
    bool more;
    // The body runs before the test because the last match arrives together with false; a plain
    // while loop would lose it. The limit of 100 steps ends a search that never reports its end.
    do {
        more = find.findNextFile();
        steps.push_back({narrowName(find.getFileName()), more});
    } while (more && steps.size() < 100);
    return true;
}

class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("data/a.std", "1");
        dir.write("data/b.std", "2");
        dir.write("data/c.txt", "3");
        dir.write("data/noext", "4");
        dir.write("data/back\\slash", "5");
        dir.write("data/.hidden", "6");
        dir.makeDirs("data/sub.d");
        // The target is relative to the link's own folder, so data/link.d leads to data/sub.d.
        ASSERT_EQ(::symlink("sub.d", dir.at("data/link.d").c_str()), 0);
        dir.write("one/only.cfg", "x");
    }
    // One test points the host root at its scratch folder, and that setting must not reach the
    // next test.
    void TearDown() override { XCHostPath::resetRoot(); }

    ScratchFolder dir;
};

TEST_F(FileFindTest, StepsLookAheadAndEndOnLastMatch) {
    struct Case {
        std::string pattern;
        std::set<std::string> names;
    } cases[] = {
        {"*.std", {"a.std", "b.std"}},
        {"?.txt", {"c.txt"}},
        {"*.*", {".", "..", "a.std", "b.std", "c.txt", ".hidden", "sub.d", "link.d"}},
        {"*", {".", "..", "a.std", "b.std", "c.txt", "noext", "back\\slash", ".hidden", "sub.d", "link.d"}},
        {"back\\slash", {"back\\slash"}},
        {"[ab].std", {"a.std", "b.std"}},
        {"*.hid*", {".hidden"}},
    };
    for (const auto& c : cases) {
        std::vector<Step> steps;
        ASSERT_TRUE(search(xw(dir.at("data/" + c.pattern)), steps)) << c.pattern;
        // Matches are compared as a set because their order is not fixed. A set hides duplicates,
        // so the number of steps is checked as well: "*.std" must give exactly two steps, the
        // first with more true and the second with false.
        std::set<std::string> seen;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].more, i + 1 < steps.size()) << c.pattern << " step " << i;
            seen.insert(steps[i].name);
        }
        EXPECT_EQ(steps.size(), c.names.size()) << c.pattern;
        EXPECT_EQ(seen, c.names) << c.pattern;
    }
}

TEST_F(FileFindTest, NothingToFind) {
    const std::string cases[] = {
        dir.at("data/*.xyz"),    // no match
        dir.at("missing/*"),     // no folder
        "no-slash-anywhere",     // empty directory
        dir.at("data/../one/*"), // climbs out of the folder
        dir.at("data/sub.d/../../one/*"),
    };
    for (const auto& path : cases) {
        XCFileFind find;
        EXPECT_FALSE(find.findFile(xw(path))) << path;
        EXPECT_FALSE(find.findNextFile()) << path;
        EXPECT_EQ(find.getFileName().length(), 0) << path;
    }
    // A zero unit inside the path would cut it short at the C library.
    std::wstring withZero = wide(dir.at("data")) + std::wstring(L"\0/*", 3);
    XCWString z;
    // The length is passed along because a reader of C strings would stop at the zero: the three
    // units added are the zero, the slash and the star.
    z.assignChars(withZero.data(), static_cast<int32_t>(withZero.size()));
    XCFileFind find;
    EXPECT_FALSE(find.findFile(z));
}

TEST_F(FileFindTest, SingleMatchAndCurrentEntryAfterTheEnd) {
    XCFileFind find;
    ASSERT_TRUE(find.findFile(xw(dir.at("one/*.cfg"))));
    // With a single match the first step already returns false, yet its entry is valid and is read
    // below.
    EXPECT_FALSE(find.findNextFile());
    EXPECT_EQ(narrowName(find.getFileName()), "only.cfg");
    EXPECT_EQ(narrowName(find.getDirectory()), dir.at("one"));
    EXPECT_EQ(narrowName(find.getFilePath()), dir.at("one/only.cfg"));
    // Past the end the entry stays as it was.
    EXPECT_FALSE(find.findNextFile());
    EXPECT_EQ(narrowName(find.getFileName()), "only.cfg");
    // A new search replaces the old one.
    ASSERT_TRUE(find.findFile(xw(dir.at("data/c.*"))));
    find.findNextFile();
    EXPECT_EQ(narrowName(find.getFileName()), "c.txt");
    find.close();
    EXPECT_FALSE(find.findNextFile());
}

TEST_F(FileFindTest, DotsDirectoriesAndLinks) {
    XCFileFind find;
    ASSERT_TRUE(find.findFile(xw(dir.at("data/*"))));
    std::set<std::string> dots, dirs;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots())
            dots.insert(narrowName(find.getFileName()));
        else if (find.isDirectory())
            dirs.insert(narrowName(find.getFileName()));
    } while (more);
    EXPECT_EQ(dots, (std::set<std::string>{".", ".."}));
    // The link to a folder is not a folder.
    EXPECT_EQ(dirs, (std::set<std::string>{"sub.d"}));
}

// The title ends before the last dot: "archive.tar.gz" loses only ".gz", ".profile" has nothing
// before its dot, and "README" stays whole.
TEST_F(FileFindTest, FileTitle) {
    struct Case {
        const char* name;
        const char* title;
    } cases[] = {
        {"archive.tar.gz", "archive.tar"}, {"README", "README"}, {".profile", ""}, {"a.", "a"}, {"x.y", "x"},
    };
    for (const auto& c : cases) {
        dir.write(std::string("titles/") + c.name, "");
        XCFileFind find;
        ASSERT_TRUE(find.findFile(xw(dir.at(std::string("titles/") + c.name)))) << c.name;
        find.findNextFile();
        EXPECT_EQ(narrowName(find.getFileTitle()), c.title) << c.name;
    }
}

// "/data" here means the data folder inside the scratch folder, while the results must not show
// that prefix.
TEST_F(FileFindTest, SystemPathsAreListedUnderTheHostRoot) {
    XCHostPath::setRoot(dir.path());
    XCFileFind find;
    ASSERT_TRUE(find.findFile(L"/data/*.std"));
    find.findNextFile();
    // Names and paths keep the system's form.
    EXPECT_EQ(narrowName(find.getDirectory()), "/data");
    const std::string path = narrowName(find.getFilePath());
    // Either file may come first, so both are accepted.
    EXPECT_TRUE(path == "/data/a.std" || path == "/data/b.std") << path;
    EXPECT_FALSE(find.isDirectory());
    ASSERT_TRUE(find.findFile(L"/data/sub*"));
    find.findNextFile();
    EXPECT_TRUE(find.isDirectory());
}

TEST_F(FileFindTest, NonAsciiNamesRoundTrip) {
    dir.write("intl/caf\xC3\xA9-\xE2\x82\xAC.std", "x");
    XCFileFind find;
    const std::wstring folder = wide(dir.at("intl/"));
    ASSERT_TRUE(find.findFile(XCWString((folder + L"caf\u00e9*").c_str())));
    find.findNextFile();
    // Compared as wide text, since narrowName would cut U+20AC down to its low byte. The file was
    // created with the UTF-8 bytes of the same characters.
    EXPECT_STREQ(find.getFileName().data(), L"caf\u00e9-\u20ac.std");
    EXPECT_FALSE(find.isDirectory());
    EXPECT_STREQ(find.getFileTitle().data(), L"caf\u00e9-\u20ac");
}

} // namespace
