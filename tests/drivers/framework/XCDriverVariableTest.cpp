/*
 * Checks how a textual variable reference is parsed, bound to a driver's variable and released
 * again, against two drivers registered by name and a configuration folder on disk. setReference()
 * comes first and settles the remote and go-back flags; bind() then looks up scope, device and
 * variable, and reading, forcing and formatting work through that binding. The test drivers count
 * their releases, which lets the tests match releases to successful binds. The host root, the
 * setup object and the driver names are not passed to a reference but found by it, so the fixture
 * must have them in place before a bind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameworkTestDrivers.h"
#include "drivers/framework/XCDriverVariable.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/text/RegionalSettings.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/ShippedDescription.h"

namespace {

// The one hour here is Peak, so a scope that asks for Night finds the discriminator but no
// matching hour.
const char kTariffs[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<discriminator><type>SLOTS</type><hourTypes>"
                        "<hour><id>1</id><name>Peak</name></hour>"
                        "</hourTypes></discriminator>";

class References : public ::testing::Test {
protected:
    // The setup object, whose configuration folder holds the discriminator,
    // under a host root of the test's own.
    void SetUp() override {
        // The middle part of the file name is what the references below put before "#0001".
        scratch.write("cfg/Plant.Tariffs.xdct", kTariffs);
        scratch.write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                      "{\"allowedDrivers\": [\"BABA\"]}");
        scratch.write("usr/share/telvaro/driverJson/LINENOTU.json", shippedDriverDescription("LINENOTU"));
        // Set before the setup object gets "/cfg/", so that this path leads into the scratch
        // folder and not to the machine's own.
        XCHostPath::setRoot(scratch.path());
        setup.reset(new XCTelvaroSetup());
        setup->setCfgPath(XCWString(L"/cfg/"));
        boiler.registerName();
        pump.registerName();
        // 1234.5 has a thousands group and a single decimal digit, so its formatted text shows
        // both separators and the padding to two decimals.
        setValue(boiler, kCodeV1, 1234.5);
    }
    void TearDown() override {
        // The setup object goes while the scratch root still stands. A test may have reset it
        // already; a second reset does nothing.
        setup.reset();
        XCHostPath::resetRoot();
    }

    // Members are destroyed in reverse order, so the folder outlives the drivers and the setup
    // object.
    ScratchFolder scratch;
    std::unique_ptr<XCTelvaroSetup> setup;
    TestDriver boiler{L"BOILER", L"B1"};
    TestDriver pump{L"PUMP", L"P1"};
};

} // namespace

TEST_F(References, FormsThatBindAndFormsThatDoNot) {
    // Flags and binding are separate outcomes: a row can be remote, as with Night, and still not
    // bind.
    const struct {
        const wchar_t* text;
        XCDriver* driver; // nullptr: does not bind
        bool remote, goBack;
    } cases[] = {
        {L"BOILER.V1", &boiler, false, false},
        {L"B1.V1", &boiler, false, false}, // by id
        {L"PUMP.V2", &pump, false, false},
        {L"boiler.V1", nullptr, false, false}, // names are case-sensitive
        {L"BOILER.v1", nullptr, false, false},
        {L"V1", nullptr, false, false}, // no device part
        {L"BOILER.NOPE", nullptr, false, false},
        {L"BOILER.DISABLED", nullptr, false, false}, // disabled variable
        {L"NOBODY.V1", nullptr, false, false},
        {L"GOBACK@3:BOILER.V1", &boiler, false, true},
        {L"GOBACK@0:BOILER.V1", &boiler, false, false}, // binds, no go-back flag
        {L"GOBACK@x:BOILER.V1", nullptr, false, false},
        {L"GOBACK@:BOILER.V1", nullptr, false, false},
        {L"GOBACK@-1:BOILER.V1", nullptr, false, false},
        {L"BACK@3:BOILER.V1", nullptr, true, false}, // a scope no discriminator holds
        {L"Tariffs#0001@Peak:BOILER.V1", &boiler, true, false},
        {L"Tariffs#0001@Night:BOILER.V1", nullptr, true, false},
        {L"Tar@Peak:BOILER.V1", nullptr, true, false}, // scope shorter than five characters
        {L"Tariffs#0001@Peak:GOBACK@2:BOILER.V1", &boiler, true, true},
        {L"Tariffs#0001@Peak:X:BOILER.V1", nullptr, true, false}, // go-back word "Empty"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XCDriverVariable reference;
        reference.setReference(XCWString(c.text));
        EXPECT_EQ(c.remote, reference.isRemoteReference());
        EXPECT_EQ(c.goBack, reference.isGoBack());
        // The counts are summed because a row may bind either driver. One successful bind must add
        // exactly one release, even with unbind() called twice.
        const int releasesBefore = boiler.releases + pump.releases;
        EXPECT_EQ(c.driver != nullptr, reference.bind());
        EXPECT_EQ(c.driver, reference.getDriver());
        if (!c.driver) {
            // A failed bind holds nothing: every driver it found went back.
            EXPECT_FALSE(reference.isBound());
            // The release count is not compared here, since a driver that was found and given back
            // may have raised it.
            continue;
        }
        reference.unbind();
        reference.unbind(); // harmless
        EXPECT_EQ(releasesBefore + 1, boiler.releases + pump.releases);
    }

    // The flags follow the current text.
    XCDriverVariable reused;
    reused.setReference(XCWString(L"Tariffs#0001@Peak:GOBACK@2:BOILER.V1"));
    reused.setReference(XCWString(L"BOILER.V1"));
    EXPECT_FALSE(reused.isRemoteReference());
    EXPECT_FALSE(reused.isGoBack());
    // Without the application's configuration no scope can be checked.
    setup.reset();
    // The same text binds in the table above; the only difference is that the setup object is
    // gone.
    reused.setReference(XCWString(L"Tariffs#0001@Peak:BOILER.V1"));
    EXPECT_FALSE(reused.bind());
}

TEST_F(References, ReadingForcingAndReleasing) {
    XCDriverVariable unbound;
    XCValue value;
    // Given a type and a value beforehand, so that the failed read can be seen to clear it to type
    // 0.
    value.setDouble(5);
    EXPECT_FALSE(unbound.getValue(value));
    EXPECT_EQ(0, value.getType());
    EXPECT_EQ(0, unbound.getStatus());
    VariableInfo info;
    EXPECT_FALSE(unbound.getInfo(info));
    EXPECT_FALSE(unbound.getDescription(info));
    EXPECT_EQ(0, unbound.getHistoryFlags());
    EXPECT_FALSE(unbound.force(value));
    XCWString text;
    unbound.getValueText(text);
    EXPECT_STREQ(L"#", text.data());

    {
        // The inner scope ends the lives of v1, copy and forceable, so the releases made by their
        // destructors can be counted after it.
        XCDriverVariable v1;
        v1.setReference(XCWString(L"BOILER.V1"));
        ASSERT_TRUE(v1.bind());
        ASSERT_TRUE(v1.getValue(value));
        EXPECT_EQ(1234.5, value.getDouble());
        EXPECT_NE(0, v1.getStatus());
        ASSERT_TRUE(v1.getInfo(info));
        EXPECT_STREQ(L"V1", info.name);
        EXPECT_EQ(1, v1.getHistoryFlags());
        RegionalSettingsHalf<XCWString>& regional = getRegionalSettings();
        // The settings are shared and held by reference, so both separators are copied first and
        // put back right after the one call that depends on them.
        const XCWString thousands = regional.thousandsSeparator, decimal = regional.decimalSeparator;
        regional.thousandsSeparator = L",";
        regional.decimalSeparator = L".";
        v1.getValueText(text);
        regional.thousandsSeparator = thousands;
        regional.decimalSeparator = decimal;
        EXPECT_STREQ(L"1,234.50", text.data());
        EXPECT_EQ(XCWString::GrowthNone, text.growthPolicy());
        EXPECT_FALSE(v1.force(value)); // not forceable

        // A copy has the text, not the binding.
        XCDriverVariable copy(v1);
        EXPECT_FALSE(copy.isBound());
        EXPECT_STREQ(L"BOILER.V1", copy.getReference().data());

        XCDriverVariable forceable;
        forceable.setReference(XCWString(L"BOILER.FORCEABLE"));
        ASSERT_TRUE(forceable.bind());
        // The value is the one read through v1. An accepted force leaves a write pending on the
        // driver.
        EXPECT_TRUE(forceable.force(value));
        EXPECT_TRUE(boiler.isWritePending());
        // A new text unbinds.
        forceable.setReference(XCWString(L"PUMP.V1"));
        EXPECT_FALSE(forceable.isBound());
        // Two references held this driver; only the hold of forceable has gone back, while v1 is
        // still bound.
        EXPECT_EQ(1, boiler.releases);
    }
    // Destruction released the remaining binding, and only that one.
    EXPECT_EQ(2, boiler.releases);
    EXPECT_EQ(0, pump.releases); // the new text was never bound
}
