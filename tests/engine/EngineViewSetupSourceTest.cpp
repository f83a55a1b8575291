// The view set-ups the engine hands to the view creators: a copy of the
// device's own element, taken whole even while a reload replaces the
// application document.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "engine/DefaultXCFG.h"
#include "engine/EngineViewSetupSource.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

std::string viewSetupsApplication(int checks) {
    std::string text =
        "<main><viewSetups>"
        "<viewSetup><driverId>D1?x</driverId><representation>Analog</representation></viewSetup>"
        "<viewSetup><driverId>D1</driverId><representation>Text</representation>";
    for (int i = 0; i < checks; ++i)
        text += "<check><var>V" + std::to_string(i) + "</var><nominal>230</nominal></check>";
    return text + "</viewSetup></viewSetups></main>";
}

} // namespace

TEST(EngineViewSetupSource, CopiesTheDeviceElementChosenByItsWholeId) {
    DefaultXCFG application;
    ASSERT_TRUE(application.parse(viewSetupsApplication(2).c_str()));
    EngineViewSetupSource source(application);
    const struct {
        const wchar_t* id;
        const char* representation; // null: no copy
    } cases[] = {
        {L"D1", "Text"}, {L"D1?x", "Analog"}, {L"D", nullptr}, {L"D1?", nullptr}, {L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.id).size());
        XmlDocument copy;
        EXPECT_EQ(c.representation != nullptr, source.copyViewSetup(XCWString(c.id), copy));
        if (!c.representation) {
            EXPECT_EQ(nullptr, copy.getRoot());
            continue;
        }
        XCString representation;
        copy.getRoot()->getChildTextUtf8(representation, L"representation", "");
        EXPECT_STREQ(c.representation, representation.data());
    }
}

TEST(EngineViewSetupSource, ACopyDuringReloadsIsAlwaysWhole) {
    DefaultXCFG application;
    ASSERT_TRUE(application.parse(viewSetupsApplication(200).c_str()));
    EngineViewSetupSource source(application);
    std::atomic<bool> running{true};
    std::atomic<int> copies{0};
    std::atomic<int> partial{0};
    // The reload's part: the tree is cleared and read again under the
    // exclusive lock, as the engine's loadDefaultCfg does.
    std::thread reloader([&] {
        const std::string text = viewSetupsApplication(200);
        for (int i = 0; i < 300; ++i) {
            std::unique_lock<std::shared_mutex> lock(application.treeMutex());
            application.clearAll();
            application.parse(text.c_str());
        }
        running.store(false);
    });
    while (running.load()) {
        XmlDocument copy;
        if (!source.copyViewSetup(XCWString(L"D1"), copy))
            continue;
        ++copies;
        if (copy.getRoot()->childCount() != 202)
            ++partial;
    }
    reloader.join();
    EXPECT_EQ(0, partial.load()) << "of " << copies.load();
}

// A named child of a device element, found by the device's id or else its
// name: copied whole, also while reloads replace the document; nothing for a
// missing device or child.
TEST(EngineViewSetupSource, CopiesADeviceChildByTheDevicesIdOrName) {
    std::string downloads = "<downloadCfg>";
    for (int i = 0; i < 100; ++i)
        downloads += "<bill><enabled>T</enabled></bill>";
    downloads += "</downloadCfg>";
    const std::string text =
        "<main><commSystem><device><id>L1</id><name>Line</name><childDevices><childDevice>"
        "<id>M1</id><name>Meter</name>" +
        downloads + "</childDevice></childDevices></device></commSystem></main>";
    // The document is read by its system path, under a host root of its own.
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    root.write("application.xcfg", text);
    DefaultXCFG application;
    ASSERT_TRUE(application.loadFile(L"/application.xcfg"));
    EngineViewSetupSource source(application);
    const struct {
        const wchar_t* device;
        const wchar_t* child;
        bool copied;
    } cases[] = {{L"M1", L"downloadCfg", true},    {L"Meter", L"downloadCfg", true},
                 {L"Line", L"downloadCfg", false}, {L"M2", L"downloadCfg", false},
                 {L"M1", L"channels", false},      {L"", L"downloadCfg", false}};
    for (const auto& c : cases) {
        XmlDocument copy;
        EXPECT_EQ(c.copied, source.copyDeviceChild(XCWString(c.device), c.child, copy))
            << std::wstring(c.device).size() << " " << std::wstring(c.child).size();
        EXPECT_EQ(c.copied, copy.getRoot() != nullptr);
        if (c.copied) {
            EXPECT_EQ(100, copy.getRoot()->childCount());
        }
    }

    std::atomic<bool> running{true};
    std::atomic<int> partial{0};
    std::thread reloader([&] {
        for (int i = 0; i < 300; ++i) {
            std::unique_lock<std::shared_mutex> lock(application.treeMutex());
            application.loadFile(L"/application.xcfg");
        }
        running.store(false);
    });
    while (running.load()) {
        XmlDocument copy;
        if (source.copyDeviceChild(XCWString(L"M1"), L"downloadCfg", copy) &&
            copy.getRoot()->childCount() != 100)
            ++partial;
    }
    reloader.join();
    XCHostPath::resetRoot();
    EXPECT_EQ(0, partial.load());
}
