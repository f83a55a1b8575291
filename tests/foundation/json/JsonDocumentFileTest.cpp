/*
 * Checks loading and saving of JSON documents as files, including what is reported when either
 * fails. The fixture maps system paths to a scratch folder, so a test prepares bytes through the
 * folder object and reaches the same file through the document's /mnt path. Load tests compare the
 * resulting tree, flags and failure text. Save tests compare the bytes on disk and the folder
 * listing, which would reveal any stray file left behind.
 */
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"

#include "platform/XCHostPath.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <dirent.h>

namespace {

std::set<std::string> entries(const std::string& folder) {
    return folderEntries(folder);
}

// toString appends nothing for a document without a root, so a failed load compares as an empty
// text. The explicit length keeps a NUL in the output from hiding what follows it.
std::string text(const JsonDocument& doc) {
    XCString out;
    doc.toString(out);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

// Documents are loaded and saved by their system paths, under a scratch
// folder as host root.
class JsonDocumentFile : public ::testing::Test {
protected:
    void SetUp() override { XCHostPath::setRoot(dir.path()); }
    void TearDown() override { XCHostPath::resetRoot(); }
    ScratchFolder dir;
};

TEST_F(JsonDocumentFile, LoadSkipsLeadingMarksAndReportsWhatFails) {
    // Marks, control characters and zero bytes before the document are skipped, but a file made of
    // nothing else fails. Rows with zero bytes pass a length, because a NUL would end a plain
    // literal.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        const char* text;
    } cases[] = {
        {"bom", "\xEF\xBB\xBF{\"a\": [1, \"\xC3\xA9\"]}\n", true, "{\"a\": [1,\"\xC3\xA9\"]}"},
        {"controls and zero bytes", std::string("\x00\x01\x1f", 3) + "  [true]\n", true, "[true]"},
        {"plain", "\"x\"", true, "\"x\""},
        {"only a bom", "\xEF\xBB\xBF", false, ""},
        {"only zero bytes", std::string(3, '\0'), false, ""},
        {"empty", "", false, ""},
        {"broken", "{\"a\": ", false, ""},
    };
    for (const auto& c : cases) {
        dir.write("mnt/f1/json/file.json", c.bytes);
        JsonDocument doc;
        // A root and a set modified flag beforehand show that load drops both even when it fails.
        // The path, however, is kept either way.
        doc.reset(JsonValue::KindArray);
        doc.setModified(true);
        EXPECT_EQ(doc.load(L"/mnt/f1/json/file.json"), c.ok) << c.name;
        EXPECT_EQ(doc.hasRoot(), c.ok) << c.name;
        EXPECT_EQ(text(doc), c.text) << c.name;
        EXPECT_FALSE(doc.isModified()) << c.name;
        EXPECT_STREQ(doc.getPath(), L"/mnt/f1/json/file.json");
    }

    JsonDocument doc;
    doc.reset(JsonValue::KindObject);
    EXPECT_FALSE(doc.load(L"/mnt/f1/json/missing.json"));
    EXPECT_FALSE(doc.hasRoot());
    EXPECT_STREQ(doc.getPath(), L"/mnt/f1/json/missing.json");
    // A folder is no file to read.
    EXPECT_FALSE(doc.load(L"/mnt/f1/json"));
    EXPECT_FALSE(doc.load(L""));

    dir.write("mnt/f1/json/again.json", "[1, 2]");
    // readFile takes the path stored by setPath, where load is given one.
    doc.setPath(L"/mnt/f1/json/again.json");
    EXPECT_TRUE(doc.readFile());
    EXPECT_EQ(text(doc), "[1,2]");
}

// A file that does not read is refused with the place it breaks at, in
// lines and characters, as the XML files are; bytes that are not UTF-8
// text are refused wherever they stand (they used to be taken as
// characters the technician never wrote, a key included).
TEST_F(JsonDocumentFile, ARefusalSaysWhereTheFileBreaksAndWhy) {
    const std::string notJson = "not a well-formed JSON document at ";
    // Columns count characters and not bytes: in the missing-comma row the two accented letters
    // take two bytes each, yet the quote is at column 11, not 13. An open string is reported at
    // its opening quote, a bad escape at the offending digit. With 300 brackets the 257th is
    // refused, so 256 levels are allowed. The Latin-1 literal is split after \xe9 because the
    // following "c" would be read as another hexadecimal digit.
    const struct {
        const char* name;
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"whole", "{\"a\": [1, \"\xC3\xA9\"]}\n", ""},
        {"Latin-1 in a value",
         "{\n  \"name\": \"Contador el\xe9"
         "ctrico\"\n}\n",
         notJson + "line 2, column 23: a byte that is not UTF-8 text"},
        {"Latin-1 in a key", "{\"allowedDrivers\": [\"A\"],\n \"n\xfam\": 1}",
         notJson + "line 2, column 4: a byte that is not UTF-8 text"},
        {"a character cut short", "[\"\xC3\xA9\xE2\x82\"]",
         notJson + "line 1, column 4: a byte that is not UTF-8 text"},
        {"an overlong slash", "[\"\xC0\xAF\"]", notJson + "line 1, column 3: a byte that is not UTF-8 text"},
        {"a surrogate", "[\"\xED\xA0\x80\"]", notJson + "line 1, column 3: a byte that is not UTF-8 text"},
        {"after a byte-order mark and blank lines", "\xEF\xBB\xBF\n\n[1,\xff]",
         notJson + "line 3, column 4: a byte that is not UTF-8 text"},
        {"a missing comma after characters", "{\"\xC3\xA9t\xC3\xA9\": 1 \"b\": 2}",
         notJson + "line 1, column 11: a character that cannot stand there"},
        {"a string left open", "{\n\"a\": \"text\n}",
         notJson + "line 2, column 6: a string that is not closed"},
        {"cut", "{\"a\": [1,\n", notJson + "line 2, column 1: the document ends too soon"},
        {"a bad escape", "[\"\\u00g1\"]",
         notJson + "line 1, column 7: a \\u escape without four hexadecimal digits"},
        {"a tail after the document", "{\"a\": 1}\n] left over\n",
         notJson + "line 2, column 1: text after the document"},
        {"a NUL byte", std::string("[1]\0[2]", 7), notJson + "line 1, column 4: a NUL byte in the text"},
        {"too deep", std::string(300, '['),
         notJson + "line 1, column 257: arrays and objects nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("mnt/f1/json/file.json", c.bytes);
        EXPECT_EQ(c.refusal, JsonDocument::fileRefusal("/mnt/f1/json/file.json"));
        JsonDocument doc;
        // load and fileRefusal must agree on the same bytes, so a file passes both or neither.
        EXPECT_EQ(c.refusal.empty(), doc.load(L"/mnt/f1/json/file.json"));
        EXPECT_EQ(c.refusal.empty() ? std::string() : c.refusal.substr(notJson.size() - 3), doc.failure());
    }
    EXPECT_EQ("missing", JsonDocument::fileRefusal("/mnt/f1/json/none.json"));
    EXPECT_EQ("not a regular file", JsonDocument::fileRefusal("/mnt/f1/json"));
    // A text parsed from memory says its place as well.
    JsonDocument doc;
    // The second line is " 1,, }", so the second comma is at column 4.
    EXPECT_FALSE(doc.parse("{\"a\":\n 1,, }"));
    EXPECT_EQ("at line 2, column 4: a character that cannot stand there", doc.failure());
    // A successful parse clears the failure text of the one before.
    EXPECT_TRUE(doc.parse("[1]"));
    EXPECT_EQ("", doc.failure());
}

TEST_F(JsonDocumentFile, SaveReplacesTheFileWholeAndCreatesFolders) {
    JsonDocument doc;
    doc.reset(JsonValue::KindObject);
    doc.getRoot()->setMemberString(L"name", L"Z\u00e4hler \"1\"\n");
    // addContainer returns the new child, and setDouble on an array adds an element, hence [0.5]
    // in the text.
    doc.getRoot()->addContainer(JsonValue::KindArray, L"list")->setDouble(0.5);
    doc.setModified(true);
    const std::string want = "{\"name\": \"Z\xC3\xA4hler \\\"1\\\"\\n\",\"list\": [0.5]}";

    // Neither "new" nor "sub" exists yet, so the save has to create both.
    ASSERT_TRUE(doc.saveAs(L"/mnt/f1/new/sub/dev.json"));
    EXPECT_FALSE(doc.isModified());
    EXPECT_SAME_TEXT(dir.read("mnt/f1/new/sub/dev.json"), want);
    // The target is the sole entry, so no helper file remains after the save.
    EXPECT_EQ(entries(dir.at("mnt/f1/new/sub")), std::set<std::string>{"dev.json"});
    // The bit 0002 is write permission for others, which the saved file must not grant.
    EXPECT_EQ(dir.mode("mnt/f1/new/sub/dev.json") & 0002, 0);

    JsonDocument back;
    ASSERT_TRUE(back.load(L"/mnt/f1/new/sub/dev.json"));
    EXPECT_EQ(text(back), want);

    // A shorter document replaces the longer one completely.
    doc.reset(JsonValue::KindArray);
    doc.setModified(true);
    // save() writes to the path that saveAs stored, as reset does not change it. Leftover bytes of
    // the longer text would show behind "[]".
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(dir.read("mnt/f1/new/sub/dev.json"), "[]");
    EXPECT_EQ(entries(dir.at("mnt/f1/new/sub")), std::set<std::string>{"dev.json"});
}

TEST_F(JsonDocumentFile, FailedSavesLeaveTheOldFileAndReportFalse) {
    dir.write("mnt/f1/keep.json", "{\"old\": 1}");
    dir.makeDirs("mnt/f1/folder.json");
    dir.write("mnt/f1/plain", "not a folder");

    JsonDocument empty;
    empty.setPath(L"/mnt/f1/keep.json");
    empty.setModified(true);
    EXPECT_FALSE(empty.save()); // nothing to write: the old file stays
    EXPECT_TRUE(empty.isModified());

    // The targets fail for different reasons: a folder has the name, a parent is a plain file, the
    // path is empty, or it ends in a slash and names no file.
    struct Case {
        const wchar_t* path;
    } cases[] = {{L"/mnt/f1/folder.json"}, {L"/mnt/f1/plain/under.json"}, {L""}, {L"/mnt/f1/"}};
    for (const auto& c : cases) {
        JsonDocument doc;
        doc.reset(JsonValue::KindObject);
        doc.setModified(true);
        EXPECT_FALSE(doc.saveAs(c.path));
        // The flag stays set after a failed save, so the changes still count as unsaved.
        EXPECT_TRUE(doc.isModified());
    }
    EXPECT_EQ(dir.read("mnt/f1/keep.json"), "{\"old\": 1}");
    EXPECT_TRUE(dir.isDirectory("mnt/f1/folder.json"));
    EXPECT_EQ(dir.read("mnt/f1/plain"), "not a folder");
    // The folder holds just the three entries made above, so the failed attempts left nothing new.
    EXPECT_EQ(entries(dir.at("mnt/f1")), (std::set<std::string>{"keep.json", "folder.json", "plain"}));
}

} // namespace
