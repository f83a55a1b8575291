// The application document with its devices' variable lists packed: every
// copy and every save gives what the unpacked document gives, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DefaultXCFG.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// A line with its own variables and a converter holding a meter, each with
// a list; a list with attributes, a text of its own (white space between
// elements) and escaped characters; a device with an empty list; a second
// line whose device is named "childDevice" as the benchmark's are.
const char* const kPackedApplication =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<main><information><program>Telvaro</program></information><commSystem>"
    "<device><id>L1</id><name>line one</name>"
    "<variables><variable><id>LV</id><name>line &amp; &lt;state&gt;</name></variable></variables>"
    "<childDevices>"
    "  <device><id>C1</id><name>converter</name><childDevices>"
    "    <device><id>M1</id><name>meter</name><variables order=\"2\" kind='a&quot;b'>\n"
    "      <variable><id>V1</id><name>Wh \xc3\xa9t\xc3\xa9</name><registers>2</registers></variable>\n"
    "      <variable><id>V2</id><name>W</name><scale factor=\"10\"/><note></note></variable>\n"
    "    </variables></device>"
    "  </childDevices></device>"
    "  <device><id>E1</id><name>empty</name><variables></variables></device>"
    "</childDevices></device>"
    "<device><id>L2</id><name>line two</name><childDevices>"
    "<childDevice><id>D2</id><name>meter two</name><variables>"
    "<variable><id>R0</id><varCode>1</varCode></variable><variable><id>R1</id><varCode>2</varCode></variable>"
    "</variables></childDevice></childDevices></device>"
    "</commSystem><preferences><authentication>F</authentication></preferences></main>\n";

std::string documentText(const XmlDocument& document) {
    XCString text;
    document.toString(text, true);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

class DefaultXCFGPackedLists : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(m_root.path());
        m_root.write("cfg/default.xcfg", kPackedApplication);
        ASSERT_TRUE(m_plain.loadFile(L"/cfg/default.xcfg"));
        ASSERT_TRUE(m_packed.loadFile(L"/cfg/default.xcfg"));
        m_packed.packDeviceLists();
    }
    void TearDown() override { XCHostPath::resetRoot(); }

    ScratchFolder m_root;
    DefaultXCFG m_plain;
    DefaultXCFG m_packed;
};

} // namespace

// The lists with children are out of the tree (the empty one stays as it
// is), and every copy a request or the load makes holds them again.
TEST_F(DefaultXCFGPackedLists, CopiesHoldTheWholeTree) {
    EXPECT_EQ(3u, m_packed.packedListCount());
    EXPECT_FALSE(m_packed.findDeviceNode(XCWString(L"M1"))->findNode(L"variables")->hasChildren());

    const struct {
        const wchar_t* path;
        int index; // -1: copyNode
    } cases[] = {{L"", -1},          {L"commSystem", -1},  {L"commSystem", 0},
                 {L"commSystem", 1}, {L"preferences", -1}, {L"commSystem/device/childDevices", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.path) + L" " + std::to_wstring(c.index));
        XmlDocument fromPlain, fromPacked;
        if (c.index < 0) {
            ASSERT_TRUE(m_plain.copyNode(c.path, fromPlain));
            ASSERT_TRUE(m_packed.copyNode(c.path, fromPacked));
        } else {
            ASSERT_TRUE(m_plain.copyChildNode(c.path, static_cast<size_t>(c.index), fromPlain));
            ASSERT_TRUE(m_packed.copyChildNode(c.path, static_cast<size_t>(c.index), fromPacked));
        }
        EXPECT_EQ(documentText(fromPlain), documentText(fromPacked));
    }

    // A device copied on its own, as the settings and views copy one.
    for (const wchar_t* id : {L"L1", L"M1", L"D2", L"E1"}) {
        SCOPED_TRACE(id);
        const XmlNode* plain = m_plain.findDeviceNode(XCWString(id));
        const XmlNode* packed = m_packed.findDeviceNode(XCWString(id));
        ASSERT_NE(nullptr, packed);
        XmlDocument a, b;
        a.createRoot(L"device")->copyFrom(*plain);
        XmlNode* copy = b.createRoot(L"device");
        copy->copyFrom(*packed);
        m_packed.restorePackedLists(*packed, *copy);
        EXPECT_EQ(documentText(a), documentText(b));
    }
}

// A save writes the file the unpacked document writes, and a driver's edit
// of a device (inside its list too) is saved with the lists whole; the
// document stays packed afterwards.
TEST_F(DefaultXCFGPackedLists, SavesWriteTheWholeTree) {
    m_plain.setPath(L"/cfg/plain.xcfg");
    ASSERT_TRUE(m_plain.save());
    m_packed.setModified(true);
    ASSERT_TRUE(m_packed.save());
    EXPECT_FALSE(m_packed.isModified());
    EXPECT_SAME_TEXT(m_root.read("cfg/plain.xcfg"), m_root.read("cfg/default.xcfg"));

    for (const auto& edit :
         {std::make_pair(L"modeOP", L"Master"), std::make_pair(L"variables/variable/registers", L"4")}) {
        SCOPED_TRACE(edit.first);
        EXPECT_TRUE(m_plain.setDeviceChildText(XCWString(L"M1"), edit.first, edit.second));
        EXPECT_TRUE(m_packed.setDeviceChildText(XCWString(L"M1"), edit.first, edit.second));
        EXPECT_SAME_TEXT(m_root.read("cfg/plain.xcfg"), m_root.read("cfg/default.xcfg"));
        EXPECT_EQ(3u, m_packed.packedListCount());
    }
    EXPECT_NE(std::string::npos, m_root.read("cfg/default.xcfg").find("<registers>4</registers>"));

    // Reloaded, the file is the document that was saved.
    DefaultXCFG again;
    ASSERT_TRUE(again.loadFile(L"/cfg/default.xcfg"));
    XmlDocument whole;
    ASSERT_TRUE(m_packed.copyNode(L"", whole));
    EXPECT_EQ(documentText(again), documentText(whole));
}

// A reload or a new root forgets the packed lists with the tree they were
// taken from.
TEST_F(DefaultXCFGPackedLists, ClearingForgetsThem) {
    ASSERT_TRUE(m_packed.loadFile(L"/cfg/default.xcfg"));
    EXPECT_EQ(0u, m_packed.packedListCount());
    EXPECT_TRUE(m_packed.findDeviceNode(XCWString(L"M1"))->findNode(L"variables")->hasChildren());
    m_packed.packDeviceLists();
    m_packed.createRoot(L"main");
    EXPECT_EQ(0u, m_packed.packedListCount());
    XmlDocument whole, bare;
    ASSERT_TRUE(m_packed.copyNode(L"", whole));
    bare.createRoot(L"main");
    EXPECT_EQ(documentText(bare), documentText(whole));
}

// A copy without the variables is the same from a packed document and from
// one whose lists were never packed: the whole tree with every "variables"
// element (its attributes and text kept) left without children.
TEST_F(DefaultXCFGPackedLists, ACopyWithoutVariablesLeavesEveryListEmptyPackedOrNot) {
    XmlDocument whole, fromPlain, fromPacked;
    ASSERT_TRUE(m_plain.copyNode(L"commSystem", whole));
    ASSERT_TRUE(m_plain.copyNodeWithoutVariables(L"commSystem", fromPlain));
    ASSERT_TRUE(m_packed.copyNodeWithoutVariables(L"commSystem", fromPacked));
    EXPECT_EQ(documentText(fromPlain), documentText(fromPacked));
    // What the whole copy holds, its variables' children taken out.
    std::vector<XmlNode*> pending{whole.getRoot()};
    while (!pending.empty()) {
        XmlNode* element = pending.back();
        pending.pop_back();
        if (element->getName().equals(L"variables")) {
            element->removeChildren(L"variable");
            continue;
        }
        for (auto child = element->childrenBegin(); child != element->childrenEnd(); ++child)
            pending.push_back(*child);
    }
    EXPECT_EQ(documentText(whole), documentText(fromPlain));
    const std::string text = documentText(fromPacked);
    EXPECT_EQ(std::string::npos, text.find("<variable>")) << text;
    EXPECT_NE(std::string::npos, text.find(" order=\"2\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<name>meter two</name>")) << text;
    EXPECT_EQ(3u, m_packed.packedListCount());
}
