/*
 * Checks the path that a driver builds for its data file and index file from its name, a month and
 * a kind number. The fixture's two helpers call the driver with a roomy buffer and return the
 * text. An empty text is the driver's way of refusing a path, for a name it does not accept or a
 * buffer that is too small.
 */
#include <gtest/gtest.h>

#include <string>

#include "StoreTestSupport.h"
#include "drivers/framework/DataFileNames.h"

// Paths of the monthly data files of a driver.

namespace {

class DataFileNames : public ::testing::Test {
protected:
    std::wstring dataPath(XCDriver& driver, const XCDateTime& month, unsigned kind) {
        wchar_t buffer[1024];
        // The mark shows that the driver wrote the buffer: an untouched one could not pass for an
        // empty path.
        buffer[0] = L'?';
        driver.getDataFilePath(buffer, 1024, month, kind);
        return buffer;
    }
    std::wstring indexPath(XCDriver& driver, const XCDateTime& month, unsigned kind) {
        wchar_t buffer[1024];
        buffer[0] = L'?';
        driver.getIndexFilePath(buffer, 1024, month, kind);
        return buffer;
    }

    DataFolder data;
};

} // namespace

TEST_F(DataFileNames, ExtensionsByKind) {
    // Kinds 0, 6, 13, 18 and 200 share "std", so a number without an extension of its own falls
    // back to it. Kinds 15 and 16 have their own data files but the common "istd" index, and 11
    // breaks the "i" prefix pattern with "dat".
    const struct {
        unsigned kind;
        const wchar_t* data;
        const wchar_t* index;
    } cases[] = {{0, L"std", L"istd"},  {1, L"evq", L"ievq"},  {2, L"h24", L"ih24"},
                 {3, L"stp", L"istp"},  {4, L"eve", L"ieve"},  {5, L"wat", L"iwat"},
                 {6, L"std", L"istd"},  {7, L"hst", L"ihst"},  {8, L"cwf", L"icwf"},
                 {9, L"eva", L"ieva"},  {10, L"pof", L"ipof"}, {11, L"suc", L"dat"},
                 {12, L"pkc", L"ipkc"}, {13, L"std", L"istd"}, {14, L"mekes", L"imekes"},
                 {15, L"tvf", L"istd"}, {16, L"tvv", L"istd"}, {17, L"cmt", L"icmt"},
                 {18, L"std", L"istd"}, {19, L"log", L"ilog"}, {200, L"std", L"istd"}};
    TestDriver driver(L"BOILER 2");
    const XCDateTime march(2014, 3, 17, 12, 0, 0, 0, 0);
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(L"/Data/2014/03/BOILER 2 03-2014.") + c.data, dataPath(driver, march, c.kind))
            << c.kind;
        EXPECT_EQ(std::wstring(L"/Data/2014/03/BOILER 2 03-2014.") + c.index,
                  indexPath(driver, march, c.kind))
            << c.kind;
    }
}

TEST_F(DataFileNames, MonthAndYearComeFromTheSameDateAndFollowTheName) {
    TestDriver driver(L"Pump & Co, 1");
    // One second before the new year must still give folder 2014/12.
    EXPECT_EQ(L"/Data/2014/12/Pump & Co, 1 12-2014.std",
              dataPath(driver, XCDateTime(2014, 12, 31, 23, 59, 59, 0, 0), 0));
    EXPECT_EQ(L"/Data/2015/01/Pump & Co, 1 01-2015.std",
              dataPath(driver, XCDateTime(2015, 1, 1, 0, 0, 0, 0, 0), 0));
    driver.setName(L"Renamed");
    EXPECT_EQ(L"/Data/2015/01/Renamed 01-2015.std",
              dataPath(driver, XCDateTime(2015, 1, 1, 0, 0, 0, 0, 0), 0));
}

TEST_F(DataFileNames, NamesThatCouldLeaveTheFolderAndPathsThatDoNotFitNameNoFile) {
    const wchar_t* unsafe[] = {L"../../etc/passwd", L"a/b",    L"a\\b",    L"..", L"x..y",
                               L"tab\there",        L"bell\a", L"del\x7f", L""};
    const XCDateTime month(2014, 3, 1, 0, 0, 0, 0, 0);
    for (const wchar_t* name : unsafe) {
        TestDriver driver(name);
        EXPECT_EQ(L"", dataPath(driver, month, 0)) << name;
        EXPECT_EQ(L"", indexPath(driver, month, 0)) << name;
    }
    // A path that would be cut short gives none rather than another file's.
    TestDriver driver(std::wstring(1100, L'n').c_str());
    // The name alone, 1100 characters, is longer than the helper's buffer of 1024.
    EXPECT_EQ(L"", dataPath(driver, month, 0));
    TestDriver fits(L"BOILER");
    // "/Data/2014/03/" is 14 characters, "BOILER" 6, the space 1, "03-2014" 7 and ".std" 4: 32 in
    // all, and 33 with the terminator.
    wchar_t buffer[33];
    fits.getDataFilePath(buffer, 32, month, 0); // the 32 characters, but no room for the terminator
    EXPECT_EQ(std::wstring(L""), buffer);
    fits.getDataFilePath(buffer, 33, month, 0);
    EXPECT_EQ(std::wstring(L"/Data/2014/03/BOILER 03-2014.std"), buffer);
}
