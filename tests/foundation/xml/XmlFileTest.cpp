/*
 * Checks how XmlDocument reads and writes files: round trips, failed loads and saves, mirrors,
 * character encodings and the bounds on what a file may hold. The XmlFiles fixture gives each test
 * a folder of its own under /tmp and removes it afterwards, whatever permissions the test left
 * behind. Most tests write or save a file there, load it again and compare trees or bytes, with
 * xmllint as an independent reader. Saves that need lowered limits or another user run in a forked
 * child, since those changes cannot be taken back in the test process.
 */
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the bytes as they are, with no line-end conversion. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces a file that is already there. The folder must exist, because a failed open is not
// reported here.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Runs body in a child process and returns its exit code (or -1).
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    // The child leaves through _exit, which skips exit handlers and does not flush output buffers
    // copied from the parent, so nothing is printed twice and the fixture is not torn down from
    // the child. What body changes in memory is lost with the child; the exit code is the one
    // thing that comes back.
    if (pid == 0)
        _exit(body());
    int status = 0;
    // A child ended by a signal has no exit code and also counts as -1, so a crash is not mistaken
    // for a result of body.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/xmlfiles.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // mkdtemp creates the folder for its owner alone. The read-only case below drops to
        // another user, who must be able to pass through this folder; otherwise that save would
        // fail here and not at the folder under test.
        chmod(dir.c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ignored;
        // Entries cannot be removed from a folder without write permission, which a test may have
        // taken away. The iterator hands out a folder before it goes into it, so the permission is
        // back before its content is visited.
        for (const auto& entry : fs::recursive_directory_iterator(dir, ignored))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        fs::remove_all(dir, ignored);
    }

    std::string at(const std::string& name) const { return dir + "/" + name; }

    // The names in a folder, sorted.
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        // The order of a directory listing is unspecified, hence the sort before comparing. A
        // folder that does not exist throws here, so callers that may meet one ask is_directory
        // first.
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A document with text that needs escaping everywhere.
    static void fill(XmlDocument& doc, const wchar_t* version) {
        XmlNode* r = doc.createRoot(L"config");
        r->setAttribute(L"version", version);
        r->setAttribute(L"note", L"a \"quoted\" <tag> & 'apostrophes'");
        XmlNode* device = r->addChild(L"device");
        device->setAttribute(L"name", L"Pump & Motor > 5kW");
        device->setChildText(L"description", L"1 < 2 && \"x\" > 'y' \u00E9\u20AC");
        device->setChildInt(L"address", 17);
        device->setChildBool(L"enabled", true);
        r->addChild(L"empty");
        r->addChild(L"gr\u00F6\u00DFe")->setText(L"\u00FC");
    }

    std::string dir;
};

TEST_F(XmlFiles, SavedDocumentIsValidForXmllintAndReloadsEqual) {
    XmlDocument doc;
    fill(doc, L"1");
    const std::string path = at("sub/dir/config.xml"); // directories are created
    // Set by hand so that the cleared flag after the save is an effect of the save and not the
    // state the document already had.
    doc.setModified(true);
    ASSERT_TRUE(doc.saveAs(wide(path).c_str()));
    EXPECT_FALSE(doc.isModified());
    // One name in the folder also means that no temporary file stayed behind.
    EXPECT_EQ(entries(at("sub/dir")), std::vector<std::string>{"config.xml"});

    const ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", path});
    ASSERT_TRUE(lint.started);
    EXPECT_EQ(lint.exitCode, 0);
    const ProgramResult note = runProgram({"/usr/bin/xmllint", "--xpath", "string(/config/@note)", path});
    // The line feed at the end comes from xmllint and is not part of the attribute.
    EXPECT_EQ(note.output, "a \"quoted\" <tag> & 'apostrophes'\n");
    const ProgramResult name = runProgram({"/usr/bin/xmllint", "--xpath", "string(//device/@name)", path});
    EXPECT_EQ(name.output, "Pump & Motor > 5kW\n");
    const ProgramResult text = runProgram({"/usr/bin/xmllint", "--xpath", "string(//description)", path});
    EXPECT_EQ(text.output, "1 < 2 && \"x\" > 'y' \xC3\xA9\xE2\x82\xAC\n");

    XmlDocument back;
    ASSERT_TRUE(back.load(wide(path).c_str()));
    EXPECT_TRUE(back.getRoot()->equals(*doc.getRoot()));
    EXPECT_STREQ(back.getPath(), wide(path).c_str());
}

TEST_F(XmlFiles, DocumentIndentedByXmllintLoads) {
    XmlDocument doc;
    fill(doc, L"1");
    const std::string path = at("config.xml");
    ASSERT_TRUE(doc.saveAs(wide(path).c_str()));
    const ProgramResult formatted = runProgram({"/usr/bin/xmllint", "--format", path});
    ASSERT_EQ(formatted.exitCode, 0);
    // Makes sure that the text really is indented. Without that the rest would pass without having
    // met any blanks between elements.
    ASSERT_NE(formatted.output.find("\n  <device"), std::string::npos);

    XmlDocument back;
    ASSERT_TRUE(back.parse(formatted.output.c_str()));
    XCWString value;
    back.getRoot()->getAttribute(value, L"note", L"");
    EXPECT_EQ(w(value), L"a \"quoted\" <tag> & 'apostrophes'");
    const XmlNode* device = back.findNode(L"device");
    ASSERT_NE(device, nullptr);
    device->getAttribute(value, L"name", L"");
    EXPECT_EQ(w(value), L"Pump & Motor > 5kW");
    back.getChildText(value, L"device/description", L"");
    EXPECT_EQ(w(value), L"1 < 2 && \"x\" > 'y' \u00E9\u20AC");
    // The fallback values here, -1 and false, differ from the stored ones, so a child that is not
    // found cannot pass as a found one.
    EXPECT_EQ(back.getRoot()->getChildInt(L"device/address", -1), 17);
    EXPECT_TRUE(back.getRoot()->getChildBool(L"device/enabled", false));
    back.getChildText(value, L"gr\u00F6\u00DFe", L"");
    EXPECT_EQ(w(value), L"\u00FC");
    EXPECT_NE(back.findNode(L"empty"), nullptr);
}

// A hand-written note after the root is written back by a save of the
// loaded document, changed or not, and by no document made anew.
TEST_F(XmlFiles, CommentsAndInstructionsAfterTheRootAreSavedBehindIt) {
    const std::string path = at("users.xcfg");
    const std::string tail = "\n<!-- password changed 2027-01-01 -->\n<?audit by=\"tech\"?>\n";
    writeFile(path, "<main><users><user>a</user></users></main>" + tail);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(wide(path).c_str()));
    doc.getRoot()->setChildText(L"users/user", L"b");
    ASSERT_TRUE(doc.save());
    const std::string saved = readFile(path);
    // The root follows the declaration directly because the file had no line feed there, while the
    // tail brings its own. The whole file is compared, so a comment moved in front of the root
    // would show.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><users><user>b</user>"
              "</users></main>" +
                  tail,
              saved);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", path}).exitCode) << saved;

    // A new root in the same document object drops the tail that came with the loaded file; the
    // path stays, so the save goes to the same file.
    doc.createRoot(L"main");
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(std::string::npos, readFile(path).find("<!--")) << readFile(path);
}

TEST_F(XmlFiles, LoadAndSaveFailures) {
    XmlDocument doc;
    fill(doc, L"1");
    doc.setModified(true);
    EXPECT_FALSE(doc.save()); // no path
    EXPECT_FALSE(doc.saveAs(L""));
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(entries(dir), std::vector<std::string>{});

    const std::wstring missing = wide(at("missing.xml"));
    // A failed load does not leave the earlier tree in place: the document was filled before and
    // has no root afterwards. It does take the new path, so a later save would go to the missing
    // file.
    EXPECT_FALSE(doc.load(missing.c_str()));
    EXPECT_FALSE(doc.hasRoot());
    EXPECT_EQ(doc.getPath(), missing);

    // A folder, or a file that is no XML, does not load.
    fs::create_directory(at("folder.xml"));
    EXPECT_FALSE(doc.load(wide(at("folder.xml")).c_str()));
    writeFile(at("bad.xml"), "<a><b></a>");
    EXPECT_FALSE(doc.load(wide(at("bad.xml")).c_str()));
    EXPECT_FALSE(doc.hasRoot());
}

TEST_F(XmlFiles, FailedSaveLeavesTheOldFileIntact) {
    const std::string old = "<?xml version=\"1.0\"?><config version=\"old\"/>";
    // Each case prepares its surroundings, then saves. The expected result is exactly 1: 0 means
    // that the save succeeded, 2 that the child could not change its user, and -1 that the child
    // died, so neither of those last two passes as a failed save.
    const struct {
        const char* name;
        std::string path;
        std::function<void()> prepare;
        std::function<int(XmlDocument&)> save; // 0 when the save succeeded
    } cases[] = {
        {"disk full", at("full/config.xml"), [&] { fs::create_directory(at("full")); },
         [](XmlDocument& doc) {
             return inChild([&doc] {
                 // No file may grow beyond 16 bytes: every write past them fails.
                 std::signal(SIGXFSZ, SIG_IGN);
                 // By default SIGXFSZ ends a process that writes past its limit; ignored, it lets
                 // the write return an error that save can handle. The hard limit is lowered too,
                 // and an ordinary process cannot raise it again, so this belongs in a child.
                 struct rlimit limit = {16, 16};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 return doc.save() ? 0 : 1;
             });
         }},
        {"read-only folder", at("ro/config.xml"), [&] { fs::create_directory(at("ro")); },
         [&](XmlDocument& doc) {
             // The permission is taken away here and not in prepare, because the old file is
             // written into the folder between the two steps.
             chmod(at("ro").c_str(), 0555);
             // The group has to change before the user: once the user is no longer root, the
             // process may not change its group any more.
             return inChild([&doc] {
                 // Root ignores folder permissions: drop to an ordinary user first.
                 if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                     return 2;
                 return doc.save() ? 0 : 1;
             });
         }},
        {"target is a folder", at("dir.xml"), [&] { fs::create_directories(at("dir.xml")); },
         [](XmlDocument& doc) { return doc.save() ? 0 : 1; }},
        {"parent is a file", at("file/config.xml"), [&] { writeFile(at("file"), old); },
         [](XmlDocument& doc) { return doc.save() ? 0 : 1; }},
    };
    for (const auto& c : cases) {
        c.prepare();
        // An old file can be put in place when the target is no folder and its parent is one. That
        // holds for "full" and "ro"; "dir.xml" is a folder itself, and the parent of the last
        // target is a regular file.
        const bool hasOld = !fs::is_directory(c.path) && fs::is_directory(fs::path(c.path).parent_path());
        if (hasOld)
            writeFile(c.path, old);
        const std::string folder = fs::path(c.path).parent_path().string();
        // Taken after the old file is written, so the list to compare with already contains it and
        // any further name is a leftover of the save.
        const std::vector<std::string> before =
            fs::is_directory(folder) ? entries(folder) : std::vector<std::string>{};

        XmlDocument doc;
        fill(doc, L"new");
        doc.setPath(wide(c.path).c_str());
        doc.setModified(true);
        EXPECT_EQ(c.save(doc), 1) << c.name;
        EXPECT_TRUE(doc.isModified()) << c.name;
        if (hasOld) {
            EXPECT_SAME_TEXT(readFile(c.path), old) << c.name;
        }
        if (fs::is_directory(folder)) {
            EXPECT_EQ(entries(folder), before) << c.name << ": no temporary file is left";
        }
    }
    // The file that stands where a folder would be needed must not have been replaced by one.
    EXPECT_SAME_TEXT(readFile(at("file")), old);
}

TEST_F(XmlFiles, SaveKeepsPermissionsOfTheReplacedFile) {
    const std::string path = at("secret.xml");
    writeFile(path, "<a/>");
    // The mode is narrower than a usual new file gets. A save that puts a new file in place of the
    // old one therefore has to carry the mode over, or the content would become readable to
    // others.
    chmod(path.c_str(), 0600);
    XmlDocument doc;
    fill(doc, L"1");
    ASSERT_TRUE(doc.saveAs(wide(path).c_str()));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask removes the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"secret.xml"});
}

TEST_F(XmlFiles, MirrorIsWrittenAndAFailedMirrorIsReported) {
    XmlDocument doc;
    fill(doc, L"1");
    doc.setMirrorPath(wide(at("mirror/config.xml")).c_str());
    ASSERT_TRUE(doc.saveAs(wide(at("main.xml")).c_str()));
    EXPECT_SAME_TEXT(readFile(at("main.xml")), readFile(at("mirror/config.xml")));

    // A mirror that cannot be written: the main file is written all the same.
    writeFile(at("blocker"), "x");
    // The parent of this mirror path is a regular file, so no folder can be made there, not even
    // when running as root.
    doc.setMirrorPath(wide(at("blocker/config.xml")).c_str());
    doc.getRoot()->setAttribute(L"version", L"2");
    doc.setModified(true);
    // The result is false because of the mirror, but the modified flag is cleared: it follows the
    // main file, which the reload below finds up to date.
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(doc.isModified());
    XmlDocument back;
    ASSERT_TRUE(back.load(wide(at("main.xml")).c_str()));
    EXPECT_TRUE(back.getRoot()->equals(*doc.getRoot()));

    // saveWithCopy writes both files and keeps the main path.
    doc.setMirrorPath(nullptr);
    EXPECT_TRUE(doc.saveWithCopy(wide(at("main.xml")).c_str(), wide(at("copy.xml")).c_str()));
    EXPECT_EQ(doc.getPath(), wide(at("main.xml")));
    EXPECT_SAME_TEXT(readFile(at("main.xml")), readFile(at("copy.xml")));
    // Paths handed back from the document itself stay valid while it changes them.
    EXPECT_TRUE(doc.saveWithCopy(doc.getPath(), doc.getPath()));
    EXPECT_TRUE(doc.saveAs(doc.getPath()));
    EXPECT_TRUE(doc.load(doc.getPath()));
}

TEST_F(XmlFiles, LoadWithMirrorRestoresTheMissingSide) {
    XmlDocument good;
    fill(good, L"good");
    XCString goodText;
    good.toString(goodText, true);
    const std::string valid(goodText.data(), static_cast<size_t>(goodText.length()));
    const std::string corrupt = "<config><unclosed></config>";

    // One valid side is enough: the document loads from it, and the missing or corrupt side is
    // written anew, so both are valid afterwards. With no valid side nothing loads and nothing is
    // made up. The document keeps both paths as they were given, whichever side it was read from.
    const struct {
        const char* main;   // null: missing
        const char* mirror; // null: missing
        bool loaded;
        bool mainValidAfter;
        bool mirrorValidAfter;
    } cases[] = {
        {"valid", "valid", true, true, true},        {"valid", nullptr, true, true, true},
        {"valid", "corrupt", true, true, true},      {nullptr, "valid", true, true, true},
        {"corrupt", "valid", true, true, true},      {nullptr, nullptr, false, false, false},
        {"corrupt", "corrupt", false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string main = at("main" + std::to_string(n) + ".xml");
        // The counter moves on here, so the first case uses main0.xml and mirror0.xml but is
        // reported as 1 in the messages below.
        const std::string mirror = at("mirror" + std::to_string(n++) + ".xml");
        auto put = [&](const char* kind, const std::string& path) {
            if (kind)
                writeFile(path, std::string(kind) == "valid" ? valid : corrupt);
        };
        put(c.main, main);
        put(c.mirror, mirror);

        XmlDocument doc;
        EXPECT_EQ(doc.loadWithMirror(wide(main).c_str(), wide(mirror).c_str()), c.loaded) << n;
        EXPECT_EQ(doc.hasRoot(), c.loaded) << n;
        if (c.loaded) {
            EXPECT_TRUE(doc.getRoot()->equals(*good.getRoot())) << n;
            EXPECT_EQ(doc.getPath(), wide(main)) << n;
            EXPECT_EQ(doc.getMirrorPath(), wide(mirror)) << n;
        }
        XmlDocument check;
        // The root is reached only after a successful load, as && stops at the first false.
        // Comparing with the good tree rules out a file that merely parses.
        EXPECT_EQ(check.load(wide(main).c_str()) && check.getRoot()->equals(*good.getRoot()),
                  c.mainValidAfter)
            << n;
        EXPECT_EQ(check.load(wide(mirror).c_str()) && check.getRoot()->equals(*good.getRoot()),
                  c.mirrorValidAfter)
            << n;
    }

    // Without a mirror path only the main file counts.
    XmlDocument doc;
    writeFile(at("alone.xml"), valid);
    EXPECT_TRUE(doc.loadWithMirror(wide(at("alone.xml")).c_str(), nullptr));
    EXPECT_EQ(doc.getMirrorPath(), nullptr);
}

// A subclass that replaces the save operation, as application documents do.
class CountingDocument : public XmlDocument {
public:
    // Counts the call and then does the real work, so the files are still written.
    bool save() override {
        ++saves;
        return XmlDocument::save();
    }
    int saves = 0;
};

TEST_F(XmlFiles, SaveAsGoesThroughTheReplacedSave) {
    CountingDocument doc;
    fill(doc, L"1");
    EXPECT_TRUE(doc.saveAs(wide(at("a.xml")).c_str()));
    EXPECT_TRUE(doc.saveWithCopy(wide(at("a.xml")).c_str(), wide(at("b.xml")).c_str()));
    // saveAs accounts for one call and saveWithCopy for two, one per file. A save that went around
    // the virtual method would lower the count.
    EXPECT_EQ(doc.saves, 3);
}

} // namespace

#include "platform/XCHostPath.h"

namespace {

// Documents keep the system's paths; the host root is put in front only when
// the file is written or read.
TEST_F(XmlFiles, SystemPathsLieUnderTheHostRoot) {
    // The root is static state, not part of a document, and would also apply to the tests that
    // follow. The checks up to resetRoot are EXPECTs, which go on after a failure; an ASSERT would
    // return early and leave the root set.
    XCHostPath::setRoot(dir);
    XmlDocument doc;
    doc.createRoot(L"engine");
    EXPECT_TRUE(doc.saveAs(L"/mnt/f1/engine.xml"));
    EXPECT_EQ(w(XCWString(doc.getPath())), L"/mnt/f1/engine.xml");
    // The file lies under the test folder, while getPath above still gives the path without it.
    // The folders mnt/f1 are made by the save.
    EXPECT_TRUE(fs::exists(dir + "/mnt/f1/engine.xml"));
    XmlDocument again;
    EXPECT_TRUE(again.load(L"/mnt/f1/engine.xml"));
    XCHostPath::resetRoot();
}

} // namespace

namespace {

// The text in UTF-16, little or big end first, after its byte-order mark.
std::string utf16(const std::string& ascii, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        // An ASCII character fills one byte and the other is zero: "A" is 41 00 with the little
        // end first and 00 41 with the big end first. The length is given to append because a zero
        // byte would otherwise end the text. Characters beyond ASCII would need real conversion.
        const char units[2] = {little ? c : '\0', little ? '\0' : c};
        out.append(units, 2);
    }
    return out;
}

} // namespace

// A file in any encoding XML knows is read into the characters it holds,
// and its save writes them as UTF-8 under the writer's declaration, with
// the technician's comments where they stood and a reference as the
// character itself; xmllint reads the saved file as the same text.
TEST_F(XmlFiles, EveryEncodingIsReadAndSavedAsUtf8WithItsComments) {
    // The literal is broken after \xA9 because the next letter, "c", is a hexadecimal digit and
    // would be read as part of the escape.
    const std::string saved = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- top -->\n"
                              "<main><!-- who --><user>t\xC3\xA9"
                              "cnico</user>\n</main>";
    // Pure ASCII, with the accented letter as a reference. That lets the same body stand under
    // US-ASCII and go through utf16, while the cases with the letter in raw bytes are spelled out.
    const std::string body = "\n<!-- top -->\n<main><!-- who --><user>t&#233;cnico</user>\n</main>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- top -->\n<main><!-- who "
                                         "--><user>t\xC3\xA9"
                                         "cnico</user>\n</main>"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- top -->\n<main><!-- who "
                       "--><user>t\xE9"
                       "cnico</user>\n</main>"},
        {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + body},
        {"UTF-16, little end first", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, true)},
        {"UTF-16, big end first", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = at("users.xcfg");
        writeFile(path, c.bytes);
        XmlDocument doc;
        ASSERT_TRUE(doc.load(wide(path).c_str())) << n(doc.parseFailure());
        EXPECT_EQ(L"t\u00E9cnico", w(doc.findNode(L"user")->getText()));
        ASSERT_TRUE(doc.save());
        EXPECT_SAME_TEXT(saved, readFile(path));
        const ProgramResult user = runProgram({"/usr/bin/xmllint", "--xpath", "string(/main/user)", path});
        EXPECT_EQ("t\xC3\xA9"
                  "cnico\n",
                  user.output);
        const ProgramResult comment =
            runProgram({"/usr/bin/xmllint", "--xpath", "string(/main/comment())", path});
        EXPECT_EQ(" who \n", comment.output);
    }
    // A file that does not read tells where it breaks.
    const std::string broken = at("broken.xcfg");
    writeFile(broken, "<main>\n  <user>a</usr>\n</main>");
    XmlDocument doc;
    EXPECT_FALSE(doc.load(wide(broken).c_str()));
    // Columns count from 1: two blanks, the opening tag in 3 to 8, the text in 9 and "</" in 10
    // and 11, so 12 is where the wrong name begins.
    EXPECT_EQ("line 2, column 12: mismatched tag", n(doc.parseFailure()));
    // A missing file is not a parse failure, and the text left by the broken file before it must
    // be gone.
    EXPECT_FALSE(doc.load(wide(at("missing.xcfg")).c_str()));
    EXPECT_EQ("", n(doc.parseFailure()));
}

// A tree whose save would not read again (a name XML does not allow, made
// by a caller) is not written over the file, which the next start must
// still read; the failure names the file and the place.
TEST_F(XmlFiles, ASaveThatWouldNotReadAgainLeavesTheFile) {
    const std::string path = at("plugs.xaux");
    const std::string old = "<?xml version=\"1.0\"?><main><state>1</state></main>";
    writeFile(path, old);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(wide(path).c_str()));
    // An element name may not begin with a digit, but the tree accepts it, so the mistake comes to
    // light when the document is saved.
    doc.getRoot()->addChild(L"plugs")->addChild(L"1")->setText(L"2");
    // Clears what an earlier save may have left, so the text compared below belongs to this save.
    XmlDocument::forgetSaveFailure();
    EXPECT_FALSE(doc.save());
    EXPECT_SAME_TEXT(old, readFile(path));
    // The place refers to the text that was to be written: the declaration takes 55 columns,
    // everything up to and including the plugs tag reaches 84, "<" is 85 and the digit is 86.
    EXPECT_EQ(wide(path) + L": the text to write does not read as XML (line 1, column 86: not well-formed "
                           L"(invalid token))",
              w(XmlDocument::threadSaveFailure()));
    // With the bad element gone the same document saves again, so the refusal leaves no lasting
    // state behind.
    doc.getRoot()->removeNode(L"plugs");
    EXPECT_TRUE(doc.save());
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><state>1</state></main>",
              readFile(path));
}

// A value taken from a device or a request may hold a character no XML text
// holds (the noncharacters U+FFFE and U+FFFF among them): the save leaves it
// out and succeeds, and the file reads again with the rest of the value.
TEST_F(XmlFiles, ASavedValueHoldingANoncharacterReadsAgain) {
    const struct {
        const char* what;
        wchar_t unit;
    } cases[] = {{"U+FFFE", static_cast<wchar_t>(0xFFFE)}, {"U+FFFF", static_cast<wchar_t>(0xFFFF)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = at("names.xcfg");
        std::wstring value = L"Bomba";
        // The character sits in the middle on purpose of the check: leaving it out gives "Bomba1",
        // while cutting the value off at it would give "Bomba".
        value += c.unit;
        value += L"1";
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"main");
        root->setChildText(L"name", value.c_str());
        root->setAttribute(L"label", value.c_str());
        XmlDocument::forgetSaveFailure();
        ASSERT_TRUE(doc.saveAs(wide(path).c_str())) << w(XmlDocument::threadSaveFailure());
        XmlDocument back;
        ASSERT_TRUE(back.load(wide(path).c_str())) << n(back.parseFailure());
        XCWString read;
        back.getChildText(read, L"name", L"");
        EXPECT_EQ(w(read), L"Bomba1");
        back.getRoot()->getAttribute(read, L"label", L"");
        EXPECT_EQ(w(read), L"Bomba1");
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", path}).exitCode) << readFile(path);
    }
}

// A file that writes a text as CDATA is saved with the same text escaped,
// with no CDATA marks left behind it (an empty section included).
TEST_F(XmlFiles, ACdataDocumentIsSavedAsText) {
    const std::string path = at("formulas.xcfg");
    writeFile(path, "<main><f><![CDATA[a < b && c > 0]]></f><g>x<![CDATA[]]>y</g><h><![CDATA[]]></h></main>");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(wide(path).c_str())) << n(doc.parseFailure());
    doc.setModified(true);
    ASSERT_TRUE(doc.save());
    // The text on both sides of the empty section joins to "xy". The element that held nothing but
    // an empty section is written as an opening and a closing tag.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><f>a &lt; b &amp;&amp; c "
              "&gt; 0</f><g>xy</g><h></h></main>",
              readFile(path));
}

// A configuration file costs what its meaning holds: entity references that
// add more than a name or a description, a text, a value, a comment of
// megabytes or an element of thousands of attributes are refused where the
// bound is passed, naming it, while the same shapes within it, and a site of
// 1,500 meters, are taken.
TEST_F(XmlFiles, AFileIsReadWithinWhatAConfigurationHolds) {
    const std::string kib64(64 * 1024, 'A');
    std::string references;
    for (int i = 0; i < 120; ++i)
        references += "&a;";
    // One attribute more than the bound of 4096. Each begins with a blank, so cutting at the last
    // blank further down removes exactly one and gives the largest element that is taken.
    std::string manyAttributes;
    for (int i = 0; i < 4097; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    // The blanks alone come to 4,500,000 characters, more than the 4 MiB allowed for one text.
    // Since the site is taken, that bound applies to single texts and not to the file as a whole.
    std::string site;
    for (int i = 0; i < 1500; ++i)
        site += "<childDevice><id>M" + std::to_string(1000 + i) + "</id><name>Meter M" +
                std::to_string(1000 + i) + " of the site</name><address>" + std::to_string(i % 247 + 1) +
                "</address>" + std::string(3000, ' ') +
                "<variables><variable><id>V1</id></variable></variables></childDevice>";
    const std::string big(5u << 20, 'x');
    // Sixteen references to 64 KiB make exactly 1 MiB, which is still allowed; the seventeenth
    // starts at column 4 + 16 * 3 = 52 and is refused. Nested, each "&b;" stands for 256 KiB, so
    // the fifth, at column 19, passes the bound. Fifteen references stay at 960 KiB. Bounds on
    // attributes are reported at the start of their element, hence column 1.
    const struct {
        const char* what;
        std::string text;
        const char* failure; // empty when the file is taken
    } cases[] = {
        {"an entity of 64 KiB referenced 120 times",
         "<!DOCTYPE main [<!ENTITY a \"" + kib64 + "\">]>\n<main>\n<d>" + references + "</d></main>",
         "line 3, column 52: entity references add more than 1 MiB of text"},
        {"the same entity in an attribute value",
         "<!DOCTYPE main [<!ENTITY a \"" + kib64 + "\">]>\n<main>\n<d n=\"" + references + "\"/></main>",
         "line 3, column 1: entity references add more than 1 MiB of text"},
        {"nested entities",
         "<!DOCTYPE main [<!ENTITY a \"" + kib64 + "\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n<main>" +
             "&b;&b;&b;&b;&b;</main>",
         "line 2, column 19: entity references add more than 1 MiB of text"},
        {"an entity of 64 KiB referenced 15 times",
         "<!DOCTYPE main [<!ENTITY a \"" + kib64 + "\">]>\n<main><d>" + references.substr(0, 45) +
             "</d></main>",
         ""},
        {"a text of 5 MiB", "<main>\n<d>" + big + "</d></main>",
         "line 2, column 4194298: a text longer than 4 MiB"},
        {"an attribute value of 5 MiB", "<main>\n<d v=\"" + big + "\"/></main>",
         "line 2, column 1: an attribute value longer than 4 MiB"},
        {"a comment of 5 MiB", "<main>\n<!--" + big + "--></main>",
         "line 2, column 1: a comment or instruction longer than 4 MiB"},
        {"an element of 4,097 attributes", "<main>\n<d" + manyAttributes + "/></main>",
         "line 2, column 1: an element with more than 4096 attributes"},
        {"an element of 4,096 attributes",
         "<main>\n<d" + manyAttributes.substr(0, manyAttributes.rfind(' ')) + "/></main>", ""},
        {"a site of 1,500 meters", "<main><commSystem>" + site + "</commSystem></main>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = at("default.xcfg");
        writeFile(path, c.text);
        XmlDocument doc;
        const bool loaded = doc.load(wide(path).c_str());
        EXPECT_EQ(loaded, *c.failure == '\0');
        EXPECT_EQ(n(doc.parseFailure()), c.failure);
        // The flag tells a file refused for its size from one that loads, and has to agree with
        // the failure text in each case.
        EXPECT_EQ(doc.parsePassedABound(), *c.failure != '\0');
    }
}
