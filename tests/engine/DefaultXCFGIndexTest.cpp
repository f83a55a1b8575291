#include <gtest/gtest.h>

#include <string>

#include "engine/DefaultXCFG.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// A line L1 holding a gateway G1 that holds a device D1; a second line L2
// with a device D2 whose name repeats G1's; a line named like D1's id.
const char kApplication[] = "<main><commSystem>"
                            "<device><id>L1</id><name>Line one</name><childDevices>"
                            "<childDevice><id>G1</id><name>Gate</name><childDevices>"
                            "<childDevice><id>D1</id><name>Deep</name></childDevice>"
                            "</childDevices></childDevice>"
                            "</childDevices></device>"
                            "<device><id>L2</id><name>Line two</name><childDevices>"
                            "<childDevice><id>D2</id><name>Gate</name></childDevice>"
                            "</childDevices></device>"
                            "<device><id>L3</id><name>D1</name></device>"
                            "</commSystem></main>";

std::wstring textOf(const XmlNode* element, const wchar_t* name) {
    if (element == nullptr)
        return L"<null>";
    XCWString text;
    element->getChildText(text, name, L"");
    return text.data();
}

TEST(DefaultXCFGIndexes, DevicesByIdOrNameWithTheirHolder) {
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    root.write("cfg/default.xcfg", kApplication);
    DefaultXCFG doc;
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));

    const struct {
        const wchar_t* key;
        const wchar_t* device;
        const wchar_t* holder;
    } cases[] = {
        {L"L1", L"L1", L"<null>"}, {L"Line one", L"L1", L"<null>"},
        {L"G1", L"G1", L"L1"},     {L"D1", L"D1", L"G1"},   // the id wins over L3's name
        {L"Deep", L"D1", L"G1"},   {L"Gate", L"D2", L"L2"}, // the later of two equal names
        {L"D2", L"D2", L"L2"},
    };
    for (const auto& c : cases) {
        XmlNode* device = nullptr;
        XmlNode* holder = nullptr;
        EXPECT_TRUE(doc.findDeviceAndConnection(c.key, device, holder)) << c.key;
        EXPECT_EQ(std::wstring(c.device), textOf(device, L"id")) << c.key;
        EXPECT_EQ(std::wstring(c.holder), textOf(holder, L"id")) << c.key;
        EXPECT_EQ(device, doc.findDeviceNode(c.key)) << c.key;
    }
    XmlNode* device = reinterpret_cast<XmlNode*>(1);
    XmlNode* holder = reinterpret_cast<XmlNode*>(1);
    EXPECT_FALSE(doc.findDeviceAndConnection(L"nobody", device, holder));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(nullptr, holder);

    // A file that does not load leaves an empty document, its path and no
    // index.
    EXPECT_FALSE(doc.loadFile(L"/cfg/missing.xcfg"));
    EXPECT_EQ(nullptr, doc.findDeviceNode(L"L1"));
    EXPECT_FALSE(doc.findDeviceAndConnection(L"L1", device, holder));
    ASSERT_TRUE(doc.loadFile(L"/cfg/default.xcfg"));
    EXPECT_NE(nullptr, doc.findDeviceNode(L"L1"));
    doc.clearAll();
    EXPECT_EQ(nullptr, doc.findDeviceNode(L"L1"));
    XCHostPath::resetRoot();
}

} // namespace
