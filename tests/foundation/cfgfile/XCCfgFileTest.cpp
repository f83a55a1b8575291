/*
 * Exercises the configuration file class from reading to writing: parsing text into a tree of
 * groups and entries, finding groups by path, writing a file and copying trees. Parsed trees are
 * flattened to one line of text, so a whole tree is compared with one string. Files live in a
 * scratch folder that each test gets anew. The writer tests follow a file from open through
 * balanced group calls to close, and also look at what is on disk in between and after a failure.
 */
#include "foundation/cfgfile/XCCfgFile.h"

#include "platform/XCHostPath.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef XCCfgFile::XCGroup Group;

// Copies by length, not up to a terminator, so a wrong length in the source string shows up in the
// comparison.
std::wstring str(const XCWString& s) {
    return std::wstring(s.data(), static_cast<size_t>(s.length()));
}

// A group's content as one line: entries, then subgroups in braces.
std::wstring dump(const Group& g) {
    // Calls itself for each subgroup. The name of the group passed in is not part of the result,
    // so the root yields only its content: a{x="1" b{}} reads as a{x=1;b{}}.
    std::wstring out;
    for (auto it = g.entriesBegin(); it != g.entriesEnd(); ++it)
        out += str((*it)->getKey()) + L"=" + str((*it)->getValue()) + L";";
    for (auto it = g.groupsBegin(); it != g.groupsEnd(); ++it)
        out += str((*it)->getName()) + L"{" + dump(**it) + L"}";
    return out;
}

class CfgFileTest : public ::testing::Test {
protected:
    // One test redirects the host path root, which outlives the fixture object. Resetting it here
    // also covers a test that an ASSERT ends early.
    void TearDown() override { XCHostPath::resetRoot(); }
    XCWString path(const std::string& name) const { return xw(dir.at(name)); }
    ScratchFolder dir;
};

TEST_F(CfgFileTest, LoadsTheGroupTree) {
    const std::string H = "ASCII\r\n";
    struct Case {
        std::string bytes;
        bool loads;
        // Checked for failed loads too, since groups finished before the error stay in the tree.
        // Some results to know: key characters such as blanks, '-' and '.' are dropped (b-c.d
        // becomes bcd), a//b is read as a/b but a/b as a, raw line breaks and tabs inside a value
        // vanish, and entries outside a group are ignored.
        std::wstring tree;
    } cases[] = {
        {H, true, L""},
        {"ASCII\n", false, L""},
        {"ascii\r\n", false, L""},
        {"ASCI", false, L""},
        {"", false, L""},
        {H + "grp\r\n{\r\n  my key = \"a//b\"\r\n}\r\n", true, L"grp{mykey=a/b;}"},
        {H + "grp { k = \"a/b\" }", true, L"grp{k=a;}"},
        {H + "g{e=\"q\\\"q \\\\ \\/ x\\ny\\rz \\t!\"}", true, L"g{e=q\"q \\ / x\ny\rz !;}"},
        {H + "g{e=\"line\r\nbreak\ttab\"}", true, L"g{e=linebreaktab;}"},
        {H + "g{e=\"caf\xC3\xA9 \xE2\x82\xAC\"}", true, L"g{e=caf\u00e9 \u20ac;}"},
        {H + "g{a=\"1\" a=\"2\" = \"keyless\" b-c.d=\"3\"}", true, L"g{a=1;a=2;bcd=3;}"},
        {H + "top=\"ignored\" } g{x=\"1\"}", true, L"g{x=1;}"},
        {H + "a{}b{c{d{}}}", true, L"a{}b{c{d{}}}"},
        {H + "a{x=\"1\"} { b{}", false, L"a{x=1;}"},
        {H + "a{x=\"1\"} b{ y=\"2\"", true, L"a{x=1;}"},
        {H + "a{x=\"1\"} top=\"never closed", false, L"a{x=1;}"},
        {H + "no value here = ", false, L""},
        // A broken nested group is dropped; its parent reads on and takes
        // the nested group's brace for its own.
        {H + "p{s{ { }x=\"1\"} q{}", true, L"p{}q{}"},
        {H + "p{ s{ v=\"unterminated } } ", true, L""},
        {H + std::string(100000, '{'), false, L""},
        {H + "deep " +
             [] {
                 // 20000 groups opened and none closed. The load has to get through this depth and
                 // report success, yet leave no group in the tree, as an unfinished group is
                 // dropped.
                 std::string s;
                 for (int i = 0; i < 20000; ++i)
                     s += "g{";
                 return s;
             }(),
         true, L""},
    };
    for (const auto& c : cases) {
        dir.write("case.cfg", c.bytes);
        // A new object for each case, so no tree is left over from the case before.
        XCCfgFile file;
        EXPECT_EQ(file.load(path("case.cfg")), c.loads) << c.bytes.substr(0, 80);
        EXPECT_EQ(dump(file.getRootGroup()), c.tree) << c.bytes.substr(0, 80);
        // The path is taken over even when the load fails.
        EXPECT_EQ(str(file.getPath()), str(path("case.cfg")));
    }
    XCCfgFile file;
    // Set by hand first, so the check below shows that even a failed load clears the flag.
    file.setModified(true);
    EXPECT_FALSE(file.load(path("missing.cfg")));
    EXPECT_FALSE(file.isModified());
}

TEST_F(CfgFileTest, GroupPaths) {
    // Three groups share a name and differ by id, the third having none. The second has two chan
    // subgroups, so the cases can tell first match from last match.
    dir.write("paths.cfg", "ASCII\r\n"
                           "dev{id=\"1\" chan{n=\"first\"}}\r\n"
                           "dev{id=\"2\" chan{n=\"second\"} chan{n=\"third\"}}\r\n"
                           "dev{chan{n=\"noid\"}}\r\n"
                           "other{deep{deeper{n=\"d\"}}}\r\n");
    XCCfgFile file;
    ASSERT_TRUE(file.load(path("paths.cfg")));
    struct Case {
        const wchar_t* path;
        // Where several groups fit, the first one counts: dev:id='2'/chan gives second, not third.
        // An empty id in the path matches the group without that entry. Missing quotes, or text
        // between the closing quote and the slash, find nothing.
        const wchar_t* found; // value of n in the group found, "" for a group without n, null for none
    } cases[] = {
        {L"dev:id='2'/chan", L"second"},
        {L"dev:id='1'/chan", L"first"},
        {L"dev:id=''/chan", L"noid"},
        {L"dev/chan", L"first"},
        {L"dev:id='2'", L""},
        {L"other/deep/deeper", L"d"},
        {L"dev:id=2", nullptr},
        {L"dev:id='2", nullptr},
        {L"dev:id='2'x/chan", nullptr},
        {L"dev:id='3'/chan", nullptr},
        {L"dev/missing", nullptr},
        {L"dev:id='1'/chan/none", nullptr},
        {L"nothing", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        const Group* g = file.findGroup(XCWString(c.path));
        if (!c.found) {
            EXPECT_EQ(g, nullptr) << c.path;
            // No group is expected here, so there is none to read a value from.
            continue;
        }
        ASSERT_NE(g, nullptr) << c.path;
        EXPECT_EQ(str(g->getValue(L"n", L"")), c.found) << c.path;
    }
    const Group* g = file.findGroupFormat(L"dev:id='%d'/chan", 2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(str(g->getValue(L"n", L"")), L"second");
    // A formatted path longer than 255 characters finds nothing.
    const std::wstring longName(300, L'x');
    // "other/" and 300 letters make 306 characters.
    EXPECT_EQ(file.findGroupFormat(L"other/%ls", longName.c_str()), nullptr);
    // The search starts at the group it is called on, here the root. other/deep holds the single
    // subgroup deeper.
    EXPECT_EQ(file.getRootGroup().findGroupFormat(L"%ls/deep", L"other")->groupCount(), 1);
}

TEST_F(CfgFileTest, WriterLayoutAndRoundTrip) {
    {
        XCCfgFile::XCWriter w;
        // The folder does not exist yet; open creates it.
        ASSERT_TRUE(w.open(path("new folder/out.cfg")));
        w.beginGroup(L"dev");
        w.writeLine(L"id=\"2\"");
        // Lines are written as given apart from the indent and the line end, so quoting and
        // escaping are up to the caller.
        w.writeLine(L"text=\"caf\u00e9 \\\"quoted\\\" a\\/b \\\\ line\\nnext\"");
        w.beginGroup(L"chan");
        w.endGroup();
        w.endGroup();
        EXPECT_TRUE(w.isOk());
        EXPECT_TRUE(w.close());
    }
    // Each open group adds two blanks of indent, braces stand on lines of their own, and the text
    // is stored as UTF-8.
    EXPECT_EQ(dir.read("new folder/out.cfg"),
              "ASCII\r\ndev\r\n{\r\n  id=\"2\"\r\n"
              "  text=\"caf\xC3\xA9 \\\"quoted\\\" a\\/b \\\\ line\\nnext\"\r\n"
              "  chan\r\n  {\r\n  }\r\n}\r\n");
    XCCfgFile file;
    ASSERT_TRUE(file.load(path("new folder/out.cfg")));
    EXPECT_EQ(dump(file.getRootGroup()), L"dev{id=2;text=caf\u00e9 \"quoted\" a/b \\ line\nnext;chan{}}");

    // Two groups opened and three closed: the last "}" at column 0.
    XCCfgFile::XCWriter w;
    ASSERT_TRUE(w.open(path("unbalanced.cfg")));
    w.beginGroup(L"a");
    w.beginGroup(L"b");
    w.endGroup();
    w.endGroup();
    w.endGroup();
    // The surplus endGroup marks the writer as failed, but the brace is still written and the file
    // is still put in place by close.
    EXPECT_FALSE(w.isOk());
    w.close();
    EXPECT_EQ(dir.read("unbalanced.cfg"), "ASCII\r\na\r\n{\r\n  b\r\n  {\r\n  }\r\n}\r\n}\r\n");
}

TEST_F(CfgFileTest, WriterReplacesTheFileAtomically) {
    // Makes /cfg/app.cfg name the file inside the scratch folder.
    XCHostPath::setRoot(dir.path());
    dir.write("cfg/app.cfg", "old");
    {
        // close is not called in this block. The destructor at its end has to finish the file and
        // replace the old one.
        XCCfgFile::XCWriter w;
        ASSERT_TRUE(w.open(L"/cfg/app.cfg"));
        w.beginGroup(L"g");
        w.endGroup();
        // Until the writer closes, readers see the old file.
        EXPECT_EQ(dir.read("cfg/app.cfg"), "old");
    }
    EXPECT_EQ(dir.read("cfg/app.cfg"), "ASCII\r\ng\r\n{\r\n}\r\n");

    // A write that fails leaves the old file.
    {
        // Declared before the writer, so the limit is still in force when the writer is destroyed.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        XCCfgFile::XCWriter w;
        EXPECT_TRUE(w.open(L"/cfg/app.cfg"));
        // One line of 3000 characters fits into 4096 bytes, two do not. The failure has to show in
        // isOk before close is called.
        const std::wstring line(3000, L'x');
        w.writeLine(line.c_str());
        w.writeLine(line.c_str());
        EXPECT_FALSE(w.isOk());
        EXPECT_FALSE(w.close());
    }
    EXPECT_EQ(dir.read("cfg/app.cfg"), "ASCII\r\ng\r\n{\r\n}\r\n");

    // A path whose folder cannot be made.
    dir.write("plain", "x");
    XCCfgFile::XCWriter bad;
    // plain is an ordinary file, so no folder of that name can be made.
    EXPECT_FALSE(bad.open(L"/plain/app.cfg"));
    EXPECT_FALSE(bad.isOk());
}

TEST_F(CfgFileTest, GroupsCopyDeeply) {
    dir.write("copy.cfg", "ASCII\r\nA{k=\"1\" B{k=\"2\" C{k=\"3\"}}} D{}");
    XCCfgFile original;
    ASSERT_TRUE(original.load(path("copy.cfg")));
    original.setModified(true);
    XCCfgFile copy(original);
    // A copy takes over the tree and the path but starts out unmodified.
    EXPECT_FALSE(copy.isModified());
    EXPECT_EQ(str(copy.getPath()), str(original.getPath()));
    // Changes a nested value and removes a group in the original only. A copy that shared nodes
    // with it would change too.
    original.findGroup(L"A/B")->findEntry(L"k")->setValue(L"changed");
    original.getRootGroup().removeGroup(original.findGroup(L"D"));
    EXPECT_EQ(dump(copy.getRootGroup()), L"A{k=1;B{k=2;C{k=3;}}}D{}");
    EXPECT_EQ(dump(original.getRootGroup()), L"A{k=1;B{k=changed;C{k=3;}}}");

    // Assigning a group to itself or from one of its own subgroups.
    Group& root = copy.getRootGroup();
    // Would lose the tree if assign cleared the target before reading the source.
    root.assign(root);
    EXPECT_EQ(dump(root), L"A{k=1;B{k=2;C{k=3;}}}D{}");
    Group* a = copy.findGroup(L"A");
    // The source lies inside the target, so its content must be taken before the target's old
    // subgroups go. The name is copied as well, which turns A into B in the root.
    a->assign(*copy.findGroup(L"A/B"));
    EXPECT_EQ(str(a->getName()), L"B");
    EXPECT_EQ(dump(root), L"B{k=2;C{k=3;}}D{}");

    // Entries and groups by hand.
    a->removeEntry(L"k");
    a->removeEntry(L"absent");
    EXPECT_EQ(str(a->getValue(L"k", L"default")), L"default");
    Group* added = copy.addGroup(L"E");
    EXPECT_EQ(copy.getRootGroup().groupCount(), 3);
    // Never added to the tree and owned by this function, so removeGroup must neither drop another
    // group for it nor delete it.
    Group stranger(L"S");
    copy.getRootGroup().removeGroup(&stranger); // not a subgroup: left alone
    copy.getRootGroup().removeGroup(added);
    EXPECT_EQ(dump(copy.getRootGroup()), L"B{C{k=3;}}D{}");
    // Empties the tree and sets the new path in one call.
    copy.clear(L"/other.cfg");
    EXPECT_EQ(copy.getRootGroup().groupCount(), 0);
    EXPECT_STREQ(copy.getPath().data(), L"/other.cfg");
}

} // namespace
