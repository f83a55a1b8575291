// The checks that keep names from an editor's export inside the staging
// folders, and the writing of staged files under a host root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/edit/StagingNames.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

struct StagingNameCase {
    const wchar_t* text;
    bool namePart;
    bool folder;
};

} // namespace

TEST(StagingNames, NamePartsAndFoldersStayInsideTheirFolder) {
    const std::vector<StagingNameCase> cases = {
        {L"", true, true},
        {L"0A0A0A0A-1111-2222-3333-444444444444", true, true},
        {L"my.plant name", true, true},
        {L"a\\b", true, true},
        {L"pics/", false, true},
        {L"a/b/c", false, true},
        {L"./", false, true},
        {L"..", false, false},
        {L"a..b", false, false},
        {L"../x", false, false},
        {L"a/../../x", false, false},
        {L"..\\x", false, false},
        {L"/etc", false, false},
        {L"\\abs", true, false},
        {L"tab\there", false, false},
        {L"line\nend", false, false},
        {L"del\x7f", false, false},
    };
    for (const StagingNameCase& c : cases) {
        EXPECT_EQ(c.namePart, isStagingNamePart(XCWString(c.text))) << XCString(c.text).data();
        EXPECT_EQ(c.folder, isStagingFolderText(XCWString(c.text))) << XCString(c.text).data();
    }
    // A NUL inside the text ends nothing early: the whole text is checked.
    const wchar_t withNul[] = {L'a', 0, L'b'};
    XCWString nul;
    nul.assignChars(withNul, 3);
    EXPECT_FALSE(isStagingNamePart(nul));
    EXPECT_FALSE(isStagingFolderText(nul));
}

TEST(StagingNames, StagedBytesMakeTheirFoldersAndReportFailures) {
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    EXPECT_TRUE(writeStagedBytes(XCWString(L"/tmp/tempImages/a/b/pump.limg"), XCString("QUJD")));
    EXPECT_EQ("QUJD", root.read("tmp/tempImages/a/b/pump.limg"));
    EXPECT_TRUE(writeStagedBytes(XCWString(L"/tmp/tempImages/a/b/pump.limg"), XCString("REVG")));
    EXPECT_EQ("REVG", root.read("tmp/tempImages/a/b/pump.limg"));
    // A folder where the file should be, a file where a folder should be.
    root.makeDirs("tmp/tempImages/taken.limg");
    EXPECT_FALSE(writeStagedBytes(XCWString(L"/tmp/tempImages/taken.limg"), XCString("x")));
    root.write("tmp/tempImages/file", "f");
    EXPECT_FALSE(writeStagedBytes(XCWString(L"/tmp/tempImages/file/inner.limg"), XCString("x")));
    EXPECT_FALSE(writeStagedBytes(XCWString(), XCString("x")));
    XCHostPath::resetRoot();
}
