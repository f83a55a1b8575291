// Device look-ups of the application document over a small tree.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "engine/DefaultXCFG.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// A line L1 holding a converter C1 that holds a meter M1; a second line L2
// holding a meter that shares its name with one in L1, and a device whose
// name is the id of another.
const char* const kTree = "<main><commSystem>"
                          "<device><id>L1</id><name>line one</name><childDevices>"
                          "  <device><id>C1</id><name>converter</name><childDevices>"
                          "    <device><id>M1</id><name>meter</name></device>"
                          "  </childDevices></device>"
                          "  <device><id>D1</id><name>twin</name></device>"
                          "</childDevices></device>"
                          "<device><id>L2</id><name>line two</name><childDevices>"
                          "  <device><id>D2</id><name>twin</name></device>"
                          "  <device><id>X9</id><name>M1</name></device>"
                          "</childDevices></device>"
                          "</commSystem></main>";

std::wstring idOf(const XmlNode* node) {
    if (node == nullptr)
        return L"(null)";
    XCWString id;
    node->getChildText(id, L"id", L"");
    return id.data();
}

class DefaultXCFGTest : public ::testing::Test {
protected:
    void SetUp() override { XCHostPath::setRoot(m_root.path()); }
    void TearDown() override { XCHostPath::resetRoot(); }
    ScratchFolder m_root;
};

} // namespace

TEST_F(DefaultXCFGTest, DeviceAndHolderLookups) {
    m_root.write("cfg/default.xcfg", kTree);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    const struct {
        const wchar_t* key;
        const wchar_t* device;
        const wchar_t* holder;
    } cases[] = {
        {L"L1", L"L1", L"(null)"},                                // a first-level line has no holder
        {L"line one", L"L1", L"(null)"}, {L"M1", L"M1", L"C1"},   // an id wins over another device's name
        {L"meter", L"M1", L"C1"},                                 // by name, the same holder as by id
        {L"C1", L"C1", L"L1"},           {L"twin", L"D2", L"L2"}, // the later of two equal names
        {L"D1", L"D1", L"L1"},           {L"X9", L"X9", L"L2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idOf(doc.findDeviceNode(XCWString(c.key))), c.device) << c.key;
        XmlNode* device = nullptr;
        XmlNode* holder = nullptr;
        EXPECT_TRUE(doc.findDeviceAndConnection(XCWString(c.key), device, holder)) << c.key;
        EXPECT_EQ(idOf(device), c.device) << c.key;
        EXPECT_EQ(idOf(holder), c.holder) << c.key;
    }
    XmlNode* device = doc.getRoot();
    XmlNode* holder = doc.getRoot();
    EXPECT_FALSE(doc.findDeviceAndConnection(XCWString(L"nobody"), device, holder));
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(holder, nullptr);
}

TEST_F(DefaultXCFGTest, ReloadAndClearDropTheIndexes) {
    m_root.write("cfg/default.xcfg", kTree);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    ASSERT_NE(doc.findDeviceNode(XCWString(L"M1")), nullptr);

    // A document without devices below another root: nothing is found and
    // nothing points into the old tree.
    m_root.write("cfg/other.xcfg", "<main><preferences/></main>");
    ASSERT_TRUE(doc.loadFile(L"/cfg/other.xcfg"));
    EXPECT_EQ(doc.findDeviceNode(XCWString(L"M1")), nullptr);
    XmlNode* device = nullptr;
    XmlNode* holder = nullptr;
    EXPECT_FALSE(doc.findDeviceAndConnection(XCWString(L"M1"), device, holder));

    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    doc.clearAll();
    EXPECT_EQ(doc.findDeviceNode(XCWString(L"M1")), nullptr);
    EXPECT_EQ(doc.getPath(), nullptr);

    // A missing file: false, an empty document that keeps the path.
    EXPECT_FALSE(doc.loadFile(L"/cfg/missing.xcfg"));
    EXPECT_FALSE(doc.hasRoot());
    ASSERT_NE(doc.getPath(), nullptr);
    EXPECT_EQ(std::wstring(doc.getPath()), L"/cfg/missing.xcfg");
    EXPECT_EQ(doc.findDeviceNode(XCWString(L"L1")), nullptr);
}

TEST_F(DefaultXCFGTest, DeepTreesAreIndexed) {
    // Nesting far deeper than any real tree, within the parser's limit.
    std::string text = "<main><commSystem>";
    const int depth = 120;
    for (int i = 0; i < depth; ++i)
        text += "<d><id>n" + std::to_string(i) + "</id><childDevices>";
    for (int i = 0; i < depth; ++i)
        text += "</childDevices></d>";
    text += "</commSystem></main>";
    m_root.write("cfg/deep.xcfg", text);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/deep.xcfg"));
    XmlNode* device = nullptr;
    XmlNode* holder = nullptr;
    ASSERT_TRUE(doc.findDeviceAndConnection(XCWString(L"n119"), device, holder));
    EXPECT_EQ(idOf(holder), L"n118");
}

// A device's child text is written and the document saved; the same text
// again leaves the file as it is, so a driver that reports an unchanged
// setting on every poll does not rewrite the application.
TEST_F(DefaultXCFGTest, DeviceChildTextIsSavedOnlyWhenItChanges) {
    m_root.write("cfg/default.xcfg", kTree);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    EXPECT_TRUE(doc.setDeviceChildText(XCWString(L"meter"), L"modeOP", L"Master"));
    const std::string saved = m_root.read("cfg/default.xcfg");
    EXPECT_NE(std::string::npos, saved.find("<modeOP>Master</modeOP>")) << saved;
    m_root.write("cfg/default.xcfg", "<main>left alone</main>");
    EXPECT_TRUE(doc.setDeviceChildText(XCWString(L"M1"), L"modeOP", L"Master"));
    EXPECT_EQ("<main>left alone</main>", m_root.read("cfg/default.xcfg"));
    EXPECT_TRUE(doc.setDeviceChildText(XCWString(L"M1"), L"modeOP", L"Slave"));
    EXPECT_NE(std::string::npos, m_root.read("cfg/default.xcfg").find("<modeOP>Slave</modeOP>"));
    EXPECT_FALSE(doc.setDeviceChildText(XCWString(L"nobody"), L"modeOP", L"Slave"));
}

// A file that is present but cannot be parsed or read is never saved over,
// whatever the document holds (the empty one of a failed load included):
// neither a driver's change nor a save touches it, and the save says so.
// An absent file is written.
TEST_F(DefaultXCFGTest, AFileThatCannotBeUsedIsNotSavedOver) {
    const struct {
        const char* form;
        bool folder;
    } cases[] = {{"<main><commSystem><device><id>L1", false}, {"", false}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder ? "a folder" : c.form);
        const ScratchFolder& root = m_root;
        root.write("cfg/default.xcfg", kTree);
        DefaultXCFG doc;
        ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
        if (c.folder) {
            ASSERT_EQ(0, ::unlink(root.at("cfg/default.xcfg").c_str()));
            root.makeDirs("cfg/default.xcfg");
        } else {
            root.write("cfg/default.xcfg", c.form);
        }
        EXPECT_FALSE(doc.setDeviceChildText(XCWString(L"M1"), L"modeOP", L"Master"));
        doc.setModified(true);
        EXPECT_FALSE(doc.save());
        if (c.folder)
            EXPECT_TRUE(root.isDirectory("cfg/default.xcfg"));
        else
            EXPECT_SAME_TEXT(c.form, root.read("cfg/default.xcfg"));

        // Absent, it is written with what the document holds.
        if (c.folder)
            ASSERT_EQ(0, ::rmdir(root.at("cfg/default.xcfg").c_str()));
        else
            ASSERT_EQ(0, ::unlink(root.at("cfg/default.xcfg").c_str()));
        EXPECT_TRUE(doc.save());
        EXPECT_NE(std::string::npos, root.read("cfg/default.xcfg").find("<modeOP>Master</modeOP>"));
    }
}

// The application's load copies the device elements one at a time: each
// copy is the whole child, the n-th of the element, and nothing past the
// last one or below a path that finds nothing.
TEST_F(DefaultXCFGTest, CopiesOneChildOfAnElement) {
    m_root.write("cfg/default.xcfg", kTree);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    const struct {
        const wchar_t* path;
        size_t index;
        const wchar_t* id; // null: no copy
    } cases[] = {
        {L"commSystem", 0, L"L1"},   {L"commSystem", 1, L"L2"},
        {L"commSystem", 2, nullptr}, {L"commSystem/device/childDevices", 1, L"D1"},
        {L"nothing", 0, nullptr},    {nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.index) + L" of " + (c.path != nullptr ? c.path : L"(null)"));
        XmlDocument copy;
        copy.createRoot(L"left")->setChildText(L"id", L"over");
        EXPECT_EQ(c.id != nullptr, doc.copyChildNode(c.path, c.index, copy));
        if (c.id == nullptr) {
            EXPECT_FALSE(copy.hasRoot());
            continue;
        }
        EXPECT_EQ(idOf(copy.getRoot()), c.id);
    }
    EXPECT_TRUE(doc.hasNode(L"commSystem"));
    EXPECT_TRUE(doc.hasNode(L"commSystem/device/childDevices"));
    EXPECT_FALSE(doc.hasNode(L"nothing"));
    EXPECT_FALSE(doc.hasNode(nullptr));

    // The copy holds the child's whole subtree and is the caller's own.
    XmlDocument line;
    ASSERT_TRUE(doc.copyChildNode(L"commSystem", 0, line));
    const XmlNode* meter = line.getRoot()->findNode(L"childDevices/device/childDevices/device");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(idOf(meter), L"M1");
    line.getRoot()->setChildText(L"name", L"edited");
    XCWString name;
    doc.findDeviceNode(XCWString(L"L1"))->getChildText(name, L"name", L"");
    EXPECT_EQ(std::wstring(name.data()), L"line one");
}
