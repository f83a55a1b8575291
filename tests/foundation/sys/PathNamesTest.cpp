#include "foundation/sys/PathNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring pathText(const XCWString& s) {
    return std::wstring(s.data(), static_cast<size_t>(s.length()));
}

TEST(PathNames, ParentDirectory) {
    struct Case {
        const wchar_t* path;
        bool ok;
        const wchar_t* out;
    } cases[] = {
        {L"/a/b/c", true, L"/a/b/"}, {L"/a/b/", true, L"/a/"},    {L"/a", true, L"/"},
        {L"name", false, L"name"},   {L"name/", false, L"name/"}, {L"C:\\dir\\file", true, L"C:\\dir/"},
        {L"/x\\y/z", true, L"/x/"}, // a "\" wins over a later "/"
        {L"", false, L""},
    };
    for (const auto& c : cases) {
        XCWString out(L"previous");
        EXPECT_EQ(getParentDirectory(XCWString(c.path), out), c.ok) << c.path;
        EXPECT_EQ(pathText(out), c.out) << c.path;
    }
}

TEST(PathNames, SplitPathName) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* directory;
    } cases[] = {
        {L"/mnt/f1/data/file.std", L"file.std", L"/mnt/f1/data/"},
        {L"file.std", L"file.std", L""},
        {L"/dir/", L"", L"/dir/"},
        {L"/caf\u00e9/\u20ac.txt", L"\u20ac.txt", L"/caf\u00e9/"},
    };
    for (const auto& c : cases) {
        XCWString name(L"x"), directory(L"y");
        splitPathName(XCWString(c.path), name, directory);
        EXPECT_EQ(pathText(name), c.name) << c.path;
        EXPECT_EQ(pathText(directory), c.directory) << c.path;
    }
}

TEST(PathNames, SafeAndValidFileNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* safe;
        bool validStrict; // allowBlanks false
        bool validBlanks; // allowBlanks true
    } cases[] = {
        {L"a.b:c", L"a_b_c", false, false},
        {L"COM1", L"C_O_M_1", false, false},
        {L"com1", L"com1", true, true},
        {L"NUL", L"N_U_L", false, false},
        {L"LPT9", L"L_P_T_9", false, false},
        {L"CON.", L"CON_", false, false},
        {L"'?!\\/<>:\"|*#.", L"_____________", false, false},
        {L"data-1 (2024)", L"data-1 (2024)", false, true},
        {L"my device", L"my device", false, true},
        {L" lead", L" lead", false, false},
        {L"trail\t", L"trail\t", false, false},
        {L"a#b", L"a_b", false, false},
        {L"x-_()$%&@~", L"x-_()$%&@~", true, true},
        {L"caf\u00e9", L"caf\u00e9", true, true},
        {L"", L"", false, false},
    };
    for (const auto& c : cases) {
        XCWString s(c.name);
        EXPECT_TRUE(makeSafeFileName(s));
        EXPECT_EQ(pathText(s), c.safe) << c.name;
        EXPECT_EQ(isValidFileName(c.name, false), c.validStrict) << c.name;
        EXPECT_EQ(isValidFileName(c.name, true), c.validBlanks) << c.name;
    }
    EXPECT_FALSE(isValidFileName(nullptr, true));
}

TEST(PathNames, RelativePath) {
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* out;
    } cases[] = {
        {L"/a/b/c", L"/a/x/y", L"../../x/y"},
        {L"/a/b/c", L"/a/b", L"../../b"},
        {L"/a/b/c", L"/a/b/c", L"/a/b/c"},
        {L"/a/b", L"/a/b/c/d", L"../b/c/d"},
        {L"/a", L"/b", L"../b"},
        {L"a", L"b", L"../b"},
        {L"\\a\\b", L"\\a\\c", L"../c"},
    };
    for (const auto& c : cases) {
        XCWString out;
        relativePath(XCWString(c.from), XCWString(c.to), out);
        EXPECT_EQ(pathText(out), c.out) << c.from << L" -> " << c.to;
        EXPECT_EQ(out.growthPolicy(), XCWString::GrowthSmall);
    }
}

} // namespace
