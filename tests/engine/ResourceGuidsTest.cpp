// The resource GUID stamps of "default.xgid", read back with xmllint.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <unistd.h>

#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCGuid.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

// Path inside the scratch root; root().at turns it into a host path for xmllint and unlink, while
// read, write and exists take it as it is.
const char* const kGuidFile = "mnt/f1/Cfg/default.xgid";
// Indexed by kind: kNames[kind] must be the element name of that XCTelvaroGuids enumerator, so the
// order follows the enumeration and not the alphabet. There are 23 entries, indexes 0 to 22, and
// KindCount must not exceed that. The spellings go into the XPath queries and are compared with
// getKindName, so they have to match letter by letter.
const char* const kNames[] = {"application",  "authoritation",   "calculatedVariables",
                              "commsystem",   "devices",         "devicesTree",
                              "devicesUnits", "devicesViews",    "discriminators",
                              "events",       "eventsCalendars", "images",
                              "parking",      "preferences",     "reports",
                              "scadas",       "styles",          "reportsTree",
                              "scadasTree",   "imagesTree",      "usersDataBase",
                              "zones",        "qRXCalendars"};
const std::string kNullText = "00000000-0000-0000-0000-000000000000";

class ResourceGuidsTest : public EngineRootFixture {
protected:
    // The text of the root's child, read by xmllint; "(none)" without it.
    std::string fileChild(const std::string& name) const {
        // string() gives an empty text both for a missing child and for an empty one, so the count
        // asked for below tells the two apart.
        const ProgramResult r =
            runProgram({"/usr/bin/xmllint", "--xpath", "string(/guids/" + name + ")", root().at(kGuidFile)});
        const ProgramResult count =
            runProgram({"/usr/bin/xmllint", "--xpath", "count(/guids/" + name + ")", root().at(kGuidFile)});
        std::string value = r.output;
        // xmllint ends its output with a line break, which would make each comparison with a
        // formatted GUID fail.
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        // Looking at the first character is enough: a count of one or more never starts with "0".
        return count.output.compare(0, 1, "0") == 0 ? "(none)" : value;
    }
    // One snapshot of the whole file by name, so that two engine runs can be compared with a
    // single EXPECT_EQ; missing children are in it as "(none)".
    std::map<std::string, std::string> fileChildren() const {
        std::map<std::string, std::string> out;
        for (const char* name : kNames)
            out[name] = fileChild(name);
        return out;
    }
    static std::string text(const XCGuid& guid) { return formatGuidStdA(guid); }
};

} // namespace

// Both the configuration and the stamp file are removed, so the first engine has to make the
// stamps itself. Each engine lives in its own block: the first is destroyed before the second is
// built, which makes the second a restart on the same folder.
TEST_F(ResourceGuidsTest, FreshFolderGetsStampsThatARestartKeeps) {
    ::unlink(root().at("mnt/f1/Cfg/default.xcfg").c_str());
    ::unlink(root().at(kGuidFile).c_str());
    std::map<std::string, std::string> first;
    {
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        ASSERT_TRUE(root().exists(kGuidFile));
        first = fileChildren();
        XCTelvaroGuids& guids = *XCTelvaroGuids::getInstance();
        for (int kind = 0; kind < XCTelvaroGuids::KindCount; ++kind) {
            const std::string name = kNames[kind];
            if (kind == XCTelvaroGuids::Application) {
                // The application kind has no stamp in memory, yet its child is written, with the
                // null GUID as text. That differs from parking, whose child is absent.
                EXPECT_TRUE(guids.getGuid(kind).isNull());
                EXPECT_EQ(first[name], kNullText);
            } else if (kind == XCTelvaroGuids::Parking) {
                EXPECT_TRUE(guids.getGuid(kind).isNull());
                EXPECT_TRUE(guids.getKindName(kind).isEmpty());
                EXPECT_EQ(first[name], "(none)") << "no parking stamp outside the parking variant";
            } else {
                EXPECT_FALSE(guids.getGuid(kind).isNull()) << name;
                EXPECT_EQ(first[name], text(guids.getGuid(kind))) << name;
                // Widening character by character works because the names are plain ASCII.
                EXPECT_EQ(std::wstring(guids.getKindName(kind).data()),
                          std::wstring(name.begin(), name.end()));
            }
        }
        // Kinds outside 0 to 22 are answered with a null GUID or an empty name; 23 is the first
        // one past the end.
        EXPECT_TRUE(guids.getGuid(23).isNull());
        EXPECT_TRUE(guids.getKindName(-1).isEmpty());
    }
    // Read after the first engine is gone, so it is the text the restart really finds.
    const std::string before = root().read(kGuidFile);
    {
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
        EXPECT_EQ(fileChildren(), first);
        EXPECT_EQ(text(XCTelvaroGuids::getInstance()->getGuid(XCTelvaroGuids::Events)), first["events"]);
        EXPECT_SAME_TEXT(root().read(kGuidFile), before) << "a complete file is not rewritten";
    }
}

TEST_F(ResourceGuidsTest, MalformedStampIsRenewedAndSaved) {
    {
        // This engine only produces a complete file. It is gone before the file is edited, so the
        // damaged stamp is first seen by the load of the next one.
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();
    }
    std::string file = root().read(kGuidFile);
    const std::string events = fileChild("events");
    const std::string devices = fileChild("devices");
    // The stamp is located by its value, which works because the stamps are distinct; the first
    // hit is then the text of the events child.
    const size_t at = file.find(events);
    // Must stop the test here, as replace with npos would throw.
    ASSERT_NE(at, std::string::npos);
    file.replace(at, events.size(), "not-a-guid");
    root().write(kGuidFile, file);

    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    const std::string renewed = fileChild("events");
    EXPECT_NE(renewed, "not-a-guid");
    // The new stamp is a fresh one, not the value from before the damage, which the file no longer
    // holds.
    EXPECT_NE(renewed, events);
    EXPECT_EQ(renewed, text(XCTelvaroGuids::getInstance()->getGuid(XCTelvaroGuids::Events)));
    EXPECT_EQ(fileChild("devices"), devices);
}

TEST_F(ResourceGuidsTest, RenewRewritesOnlyItsOwnChild) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XCTelvaroGuids& guids = *XCTelvaroGuids::getInstance();

    // The file holds a stamp that differs from memory: renewing another kind
    // keeps it as it is in the file.
    std::string file = root().read(kGuidFile);
    const std::string reports = fileChild("reports");
    // A well-formed GUID, so a difference from memory is all that sets it apart from the stamp it
    // replaces.
    const std::string planted = "11111111-2222-3333-4444-555555555555";
    file.replace(file.find(reports), reports.size(), planted);
    root().write(kGuidFile, file);

    // A copy taken before the renewal, to compare with the new value.
    const XCGuid tree = guids.getGuid(XCTelvaroGuids::DevicesTree);
    guids.renewGuid(XCTelvaroGuids::DevicesTree, true);
    EXPECT_NE(guids.getGuid(XCTelvaroGuids::DevicesTree), tree);
    EXPECT_EQ(fileChild("devicesTree"), text(guids.getGuid(XCTelvaroGuids::DevicesTree)));
    // Writing all of memory at this point would have put the old reports stamp back over the
    // planted one.
    EXPECT_EQ(fileChild("reports"), planted);

    // Without save the file keeps the old stamp; saveAll writes memory.
    const std::string zones = fileChild("zones");
    guids.renewGuid(XCTelvaroGuids::Zones, false);
    EXPECT_EQ(fileChild("zones"), zones);
    // Without the parking variant the kind takes no value, even when one is set with saving asked
    // for, and saveGuid reports false for it.
    guids.setGuid(XCTelvaroGuids::Parking, XCGuid::makeRandom(), true);
    EXPECT_TRUE(guids.getGuid(XCTelvaroGuids::Parking).isNull());
    EXPECT_FALSE(guids.saveGuid(XCTelvaroGuids::Parking));
    EXPECT_TRUE(guids.saveAll());
    EXPECT_EQ(fileChild("zones"), text(guids.getGuid(XCTelvaroGuids::Zones)));
    // The planted stamp is overwritten now: saveAll takes each kind from memory, unlike the single
    // save above.
    EXPECT_EQ(fileChild("reports"), text(guids.getGuid(XCTelvaroGuids::Reports)));
    EXPECT_EQ(fileChild("parking"), "(none)");
}

TEST_F(ResourceGuidsTest, ParkingVariantHasItsStamp) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    // Set before loadApplication, so that the variant is already known when the stamps are loaded
    // and made.
    XCTelvaroSetup::getInstance()->setProgramCode(XCTelvaroSetup::kParkingVariantBit);
    engine.loadApplication();
    XCTelvaroGuids& guids = *XCTelvaroGuids::getInstance();
    EXPECT_FALSE(guids.getGuid(XCTelvaroGuids::Parking).isNull());
    EXPECT_EQ(fileChild("parking"), text(guids.getGuid(XCTelvaroGuids::Parking)));
}
