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
