// The module selection factory: which creator a module type code gets, and
// how an unknown code and a second registration are refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModuleSelectionFixtures.h"
#include "foundation/sys/StdRuntimeException.h"
#include "selections/XCSelectionXmlCreatorRSLINEGIMAN.h"
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"
#include "selections/XCSelectionXmlCreatorRSLINEPUNUD.h"
#include "selections/XCSelectionXmlCreatorRSLINETEZUX.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

enum class ModuleKind { Giman, Punud, Tezux };

// The answer comes from the run-time type, so a creator of a class derived from the expected one
// also counts. A null creator gives false for each kind, because dynamic_cast of a null pointer is
// null.
bool isKind(XCSelectionXmlCreatorRSLINEModule* creator, ModuleKind kind) {
    switch (kind) {
    case ModuleKind::Giman:
        return dynamic_cast<XCSelectionXmlCreatorRSLINEGIMAN*>(creator) != nullptr;
    case ModuleKind::Punud:
        return dynamic_cast<XCSelectionXmlCreatorRSLINEPUNUD*>(creator) != nullptr;
    case ModuleKind::Tezux:
        return dynamic_cast<XCSelectionXmlCreatorRSLINETEZUX*>(creator) != nullptr;
    }
    return false;
}

// The text of what the call throws as StdRuntimeException, empty when it
// throws nothing.
template <class Call> std::string refusalOf(Call call) {
    // Only StdRuntimeException is turned into text; an exception of another type leaves this
    // function and fails the calling test.
    try {
        call();
    } catch (const StdRuntimeException& e) {
        // A std::string must not be built from a null pointer, hence the check. A refusal without
        // a message reads the same as no refusal at all.
        return e.what() != nullptr ? e.what() : "";
    }
    return "";
}

// Returns null so that it can be told from a real registration: if it replaced the creator of 561,
// isKind would give false.
XCSelectionXmlCreatorRSLINEModule* otherGiman(XCDriver*, XCDriverRSLineModule*,
                                              const XCDriverLayoutMetrics*) {
    return nullptr;
}

class ModuleSelectionFactory : public ::testing::Test {
protected:
    void SetUp() override { metrics.setupDefault(96, 96, 13); }

    // GoogleTest builds a new fixture object for each test, so codes registered here do not carry
    // over to the next test or reach the process-wide instance.
    XCSelectionXmlCreatorRSLINEModuleFactory factory;
    SelectionFixtureGateway gateway{L"FGW"};
    XCDriverLayoutMetrics metrics;
};

TEST_F(ModuleSelectionFactory, EachRegisteredCodeGetsItsModelsCreator) {
    registerRSLineModuleSelections(factory);
    const struct {
        int code;
        ModuleKind kind;
    } cases[] = {{561, ModuleKind::Giman}, {556, ModuleKind::Punud}, {557, ModuleKind::Punud},
                 {558, ModuleKind::Punud}, {559, ModuleKind::Punud}, {563, ModuleKind::Tezux}};
    for (const auto& c : cases) {
        SelectionFixtureModule module(2, c.code, L"FGW_Module2");
        // The caller owns what create returns. The creator keeps a pointer to the module, so it is
        // declared after the module and destroyed before it.
        std::unique_ptr<XCSelectionXmlCreatorRSLINEModule> creator(
            factory.create(&gateway, &module, &metrics));
        // An assertion that ends the test here, since the checks below dereference the creator.
        ASSERT_NE(nullptr, creator) << c.code;
        EXPECT_TRUE(isKind(creator.get(), c.kind)) << c.code;
        EXPECT_EQ(&module, creator->getModule());
        EXPECT_EQ(std::wstring(L"FGW"), std::wstring(creator->getGatewayName().data()));
    }
    // The modular analyser subscribes its own code.
    EXPECT_FALSE(factory.has(554));
}

TEST_F(ModuleSelectionFactory, UnknownCodeThrowsAndLeavesTheFactoryAlone) {
    registerRSLineModuleSelections(factory);
    SelectionFixtureModule module(2, 555, L"FGW_Module2");
    // The delete matters only if create returns instead of throwing: nothing leaks, the text stays
    // empty and the prefix check below fails.
    const std::string text = refusalOf([&] { delete factory.create(&gateway, &module, &metrics); });
    // Position 0 means the message starts with this text; whatever follows the colon is left open.
    EXPECT_EQ(0u, text.find("Unknown module 555. XCSelectionXmlCreatorRSLINEModuleFactory:")) << text;
    EXPECT_FALSE(factory.has(555));
    // An empty factory refuses every code.
    XCSelectionXmlCreatorRSLINEModuleFactory empty;
    // 561 is registered in the fixture's factory but not in this one, so the refusal shows that
    // registrations belong to the single object.
    SelectionFixtureModule giman(3, 561, L"FGW_Module3");
    EXPECT_NE("", refusalOf([&] { delete empty.create(&gateway, &giman, &metrics); }));
}

TEST_F(ModuleSelectionFactory, SecondRegistrationIsRefusedAndTheFirstKept) {
    registerRSLineModuleSelections(factory);
    const std::string text = refusalOf([&] { factory.subscribe(561, &otherGiman); });
    EXPECT_EQ(0u, text.find("Module 561 already subscribed. XCSelectionXmlCreatorRSLINEModuleFactory:"))
        << text;
    // The start-up form logs instead of throwing, and the first stays.
    EXPECT_EQ(0, subscribeModuleSelection(factory, 561, &otherGiman));
    // 554 is still free after the standard registration, so the same call succeeds; the 0 above
    // therefore comes from the duplicate code.
    EXPECT_EQ(1, subscribeModuleSelection(factory, 554, &otherGiman));
    SelectionFixtureModule module(2, 561, L"FGW_Module2");
    std::unique_ptr<XCSelectionXmlCreatorRSLINEModule> creator(factory.create(&gateway, &module, &metrics));
    EXPECT_TRUE(isKind(creator.get(), ModuleKind::Giman));
    // Registering the whole set again refuses each code and changes none.
    registerRSLineModuleSelections(factory);
    // Asks the factory again, because the creator already held would not show a changed
    // registration.
    creator.reset(factory.create(&gateway, &module, &metrics));
    EXPECT_TRUE(isKind(creator.get(), ModuleKind::Giman));
}

TEST_F(ModuleSelectionFactory, StartUpRegistrationFillsTheProcessFactory) {
    XCSelectionXmlCreatorRSLINEModuleFactory& process = XCSelectionXmlCreatorRSLINEModuleFactory::instance();
    EXPECT_EQ(&process, &XCSelectionXmlCreatorRSLINEModuleFactory::instance());
    // These registrations outlive the test, unlike those in the fixture's own factory.
    registerSelectionsRSLineModules();
    for (int code : {556, 557, 558, 559, 561, 563})
        EXPECT_TRUE(process.has(code)) << code;
}

} // namespace
