// The Generic Modbus families file, the application service over it and the
// layout service: a small families file in a scratch folder, and variables
// made in the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/generic/modbus_model/VariableModbus.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "support/ScratchFolder.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusProperties.h"

using Application::GenericModbus::ApplicationGenericModbus;
using Application::GenericModbus::ApplicationGenericModbusLayout;
using Application::GenericModbus::ApplicationGenericModbusLayoutPropertiesFixed;
using Application::GenericModbus::FamilyPhaseVariables;
using Domain::CoreExceptionNS::CoreException;
using Domain::GenericModbus::VariableModbus;
using Domain::GenericModbus::VariableModbusFamily;
using Domain::GenericModbus::VariableModbusFamilyGroup;
using Domain::GenericModbus::VariableModBusMetaData;
using Domain::GenericModbus::VariableModbusText;
using Domain::GenericModbus::VariableModbusType;
using Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile;

namespace {

// Each wide character is cast to a plain char, so the result is faithful for ASCII only. That is
// enough here, because the names and text ids compared are all ASCII.
std::string narrowOf(const XCWString& text) {
    std::string out;
    for (size_t i = 0; i < static_cast<size_t>(text.length()); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

// Widens character by character, with no decoding of multi-byte text, so names and scratch paths
// are expected to be ASCII. Because it passes through c_str(), the text ends at the first null
// character.
XCWString wideOf(const std::string& text) {
    return XCWString(std::wstring(text.begin(), text.end()).c_str());
}

// Two groups (G1 priority 5, ARMV priority 1), three families of which DIN
// is digital, two types; plus entries that are skipped.
const char* const kGmodbusFamiliesFile = R"({"definitions": {
  "types": [
    {"type": "INSTANTANEOUS", "priority": 2, "text": {"textId": 101}},
    {"type": "", "text": {"textId": 1}},
    {"priority": 3},
    {"type": "MAXIMUM", "priority": 1, "text": {"textId": 102}},
    {"type": "MAXIMUM", "priority": 9, "text": {"textId": 109}}
  ],
  "familyGroups": [
    {"type": "G1", "priority": 5, "text": {"textId": 201}},
    {"type": "ARMV", "priority": 1, "text": {"textId": 202}},
    {"type": "G2", "priority": -2147483648, "text": {"textId": 203}}
  ],
  "families": [
    {"family": "VPN", "familyGroup": "G1", "priority": 1, "units": "V", "text": {"textId": 301}},
    {"family": "F2", "familyGroup": "G1", "priority": 2, "digital": 2, "showFamilyTextName": 0,
     "text": {"textId": 302}},
    {"family": "DIN", "familyGroup": "G1", "digital": true, "showFamilyTextName": true,
     "text": {"textId": 303}},
    {"family": "D1", "familyGroup": "G1", "digital": 1, "text": {"textId": 304}}
  ]
}})";

// Googletest builds a new fixture object for each test, so the folder and the variables are not
// shared between tests. The log set-up is not a member, which is why it is reset on both sides of
// a test.
class GenericModbusServices : public ::testing::Test {
protected:
    void SetUp() override { initLogSystem(L"NONE", L"", nullptr); }
    // MissingFileIsLoggedOnceAndGivesNothing switches the log to the console. Without this reset
    // that setting would outlive the test and add output to the ones after it.
    void TearDown() override { initLogSystem(L"NONE", L"", nullptr); }

    XCWString writeFile(const std::string& text) const {
        // The name is fixed, so a second call within one test replaces the earlier file. A test
        // that needs two files at once needs another name.
        folder.write("gmodbus_families.json", text);
        return wideOf(folder.at("gmodbus_families.json"));
    }

    // A variable owned by the test.
    VariableModbus* variable(const std::string& name, bool digital, const std::string& family,
                             const std::string& type = "", const std::string& phase = "", int order = 1) {
        // Type and phase default to empty and the order to 1. That suits digital variables, whose
        // metadata is judged by the family alone.
        VariableModBusMetaData meta;
        meta.setFamily(wideOf(family));
        meta.setType(wideOf(type));
        meta.setPhase(wideOf(phase));
        meta.setOrder(order);
        // The vector holds pointers, so when it grows only the unique_ptrs move. The raw pointers
        // handed out earlier stay valid until the fixture is destroyed, and tests must not delete
        // them.
        owned.emplace_back(new VariableModbus(wideOf(name), meta, digital));
        return owned.back().get();
    }

    ScratchFolder folder;
    std::vector<std::unique_ptr<VariableModbus>> owned;
};

// The message of the CoreException a call throws, with its code; "none"
// when it does not throw.
template <typename Call> std::string gmodbusThrown(Call call) {
    // Code and message are joined by a colon, and a null message counts as empty: "0:" means code
    // 0 without a message. An exception of another type is not caught here and fails the test.
    try {
        call();
    } catch (const CoreException& e) {
        return std::to_string(e.getCode()) + ":" + (e.getMessage() != nullptr ? e.getMessage() : "");
    }
    return "none";
}

TEST_F(GenericModbusServices, FamiliesFileReadsEntriesAndDefaults) {
    // The file also holds an entry with an empty type and one with neither type nor text. A named
    // type without a text makes the lookup throw (see FamiliesFileFailures), so the good results
    // here also show that nameless entries are passed over before their text is required.
    InfrastructureGenericModbusPropertiesFromJsonFile properties(writeFile(kGmodbusFamiliesFile));
    const VariableModbusType maximum = properties.getType(XCWString(L"MAXIMUM"));
    // The first entry of a name, with its text id and priority.
    EXPECT_EQ(narrowOf(maximum.getText()), "IDS_00102");
    // MAXIMUM stands twice in the file, with priority 1 and text 102, then with priority 9 and
    // text 109. Getting 1 shows that the later entry does not overwrite the earlier one.
    EXPECT_EQ(maximum.getPriority(), 1);
    // Unknown names get the defaults.
    const VariableModbusType none = properties.getType(XCWString(L"NONE"));
    // The default type does not keep the name asked for: a lookup of NONE comes back as UNKNOWN.
    // The "NONE" and "UNKNOWN" expectations of GroupsTypesAndDigitalFamilies rest on this.
    EXPECT_EQ(narrowOf(none.getName()), "UNKNOWN");
    EXPECT_EQ(narrowOf(none.getText()), "IDS_33896");
    const VariableModbusFamilyGroup unknownGroup = properties.getFamilyGroup(XCWString(L"ZZ"));
    EXPECT_EQ(narrowOf(unknownGroup.getName()), "UNKNOWN");
    // Groups are listed by rising priority, so 1000 puts the default group behind those of the
    // file, such as G1 with 5.
    EXPECT_EQ(unknownGroup.getPriority(), 1000);
    EXPECT_EQ(narrowOf(unknownGroup.getText()), "IDS_33896");
    const VariableModbusFamily unknownFamily = properties.getFamily(XCWString(L"XF"));
    EXPECT_EQ(narrowOf(unknownFamily.getFamilyGroup()), "UNKNOWN");
    // Unlike types and groups, an unknown family uses the name asked for as its caption; only its
    // group becomes UNKNOWN. This is also why an empty name is a special case, as the end of this
    // test shows.
    EXPECT_EQ(narrowOf(unknownFamily.getText()), "XF");
    EXPECT_FALSE(unknownFamily.isDigital());
    EXPECT_TRUE(unknownFamily.getShowFamilyTextName());
    // The reader's "not found" mark counts as a missing priority.
    EXPECT_EQ(properties.getFamilyGroup(XCWString(L"G2")).getPriority(), 0);

    struct FamilyCase {
        const char* name;
        bool digital;
        bool showName;
        const char* units;
        const char* group;
    };
    const FamilyCase families[] = {
        {"VPN", false, true, "V", "G1"},
        {"F2", false, false, "", "G1"}, // "digital": 2 is not digital; 0 hides the name
        {"DIN", true, true, "", "G1"},  // true counts, as 1 does
        {"D1", true, true, "", "G1"},   // showFamilyTextName missing: shown
    };
    // The four families differ in how "digital" and "showFamilyTextName" are written: as a number,
    // as a boolean or not at all. VPN has neither key, which gives not digital and name shown.
    for (const FamilyCase& c : families) {
        SCOPED_TRACE(c.name);
        const VariableModbusFamily f = properties.getFamily(wideOf(c.name));
        EXPECT_EQ(f.isDigital(), c.digital);
        EXPECT_EQ(f.getShowFamilyTextName(), c.showName);
        EXPECT_EQ(narrowOf(f.getUnits()), c.units);
        EXPECT_EQ(narrowOf(f.getFamilyGroup()), c.group);
    }
    // An empty family name has no default caption.
    EXPECT_EQ(gmodbusThrown([&] { properties.getFamily(XCWString()); }), "0:");
}

TEST_F(GenericModbusServices, FamiliesFileFailures) {
    // In the expected text '@' stands for the path of the file, which is known only at run time.
    // Trouble with the file or its main properties carries code 3 and a message, a bad entry code
    // 0 and none.
    struct Case {
        const char* what;
        const char* text; // null: no file
        const char* expected;
    };
    // The cases fix the order of the checks: definitions, types, familyGroups, families. When both
    // groups and families are absent, the groups are the ones reported. A syntax error gives the
    // same message as an absent file.
    const Case cases[] = {
        {"missing file", nullptr, "3:File '@' is missing!"},
        {"syntax error", "{\"definitions\": {\"types\": [", "3:File '@' is missing!"},
        {"no definitions", "{\"x\": 1}", "3:Property 'definitions' not found in JSON"},
        {"no types", "{\"definitions\": {\"familyGroups\": [], \"families\": []}}",
         "3:Property 'types' not found in JSON"},
        {"groups before families", "{\"definitions\": {\"types\": []}}",
         "3:Property 'familyGroups' not found in JSON"},
        {"no families", "{\"definitions\": {\"types\": [], \"familyGroups\": []}}",
         "3:Property 'families' not found in JSON"},
        {"type without text",
         "{\"definitions\": {\"types\": [{\"type\": \"A\"}], \"familyGroups\": [], \"families\": []}}", "0:"},
        {"text id 0",
         "{\"definitions\": {\"types\": [], \"familyGroups\": [{\"type\": \"G\", \"text\": {\"textId\": "
         "0}}], "
         "\"families\": []}}",
         "0:"},
        {"family without text id",
         "{\"definitions\": {\"types\": [], \"familyGroups\": [], \"families\": [{\"family\": \"F\", "
         "\"text\": {}}]}}",
         "0:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing writes absent.json, so a case without text keeps a path to a file that does not
        // exist.
        XCWString path = wideOf(folder.at("absent.json"));
        if (c.text != nullptr)
            path = writeFile(c.text);
        // The constructor stands outside gmodbusThrown, so it has to succeed even for a bad path.
        // The failure must come from the first lookup.
        InfrastructureGenericModbusPropertiesFromJsonFile properties(path);
        std::string expected = c.expected;
        const size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, narrowOf(path));
        // A lookup of a type already reports a missing "families" list or a bad family entry, so
        // the first lookup checks the whole file and not just the part it needs.
        EXPECT_EQ(gmodbusThrown([&] { properties.getType(XCWString(L"A")); }), expected);
        // The failure stays a failure: the next lookup reads again.
        EXPECT_EQ(gmodbusThrown([&] { properties.getFamilyGroup(XCWString(L"G")); }), expected);
    }
}

TEST_F(GenericModbusServices, MetadataValidity) {
    InfrastructureGenericModbusPropertiesFromJsonFile properties(writeFile(kGmodbusFamiliesFile));
    // The service gets the address of the reader. The reader is declared first, so it is destroyed
    // last and outlives the service.
    ApplicationGenericModbus application(&properties);
    // Each row gives one set of metadata and the answer of isValid for a numerical and for a
    // digital variable.
    struct Case {
        const char* family;
        const char* type;
        const char* phase;
        bool numerical;
        bool digital;
    };
    // A numerical variable needs a valid family, type and phase, a digital one only the family.
    // NONE is accepted as a type or a phase but refused as a family, while UNKNOWN and empty are
    // refused as type and as family. MINIMUM is valid although the families file has no such type,
    // so the check does not depend on the types listed there.
    const Case cases[] = {
        {"VPN", "INSTANTANEOUS", "L1", true, true},
        {"VPN", "NONE", "NONE", true, true},
        {"VPN", "UNKNOWN", "L1", false, true},
        {"VPN", "", "L1", false, true},
        {"VPN", "MAXIMUM", "", false, true},
        {"VPN", "MAXIMUM", "L4", false, true},
        {"VPN", "maximum", "L1", false, true}, // case counts
        {"VPN", "MINIMUM", "L31", true, true},
        {"NONE", "INSTANTANEOUS", "L1", false, false},
        {"UNKNOWN", "INSTANTANEOUS", "L1", false, false},
        {"", "INSTANTANEOUS", "L1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.type + "/" + c.phase);
        VariableModBusMetaData meta;
        meta.setFamily(wideOf(c.family));
        meta.setType(wideOf(c.type));
        meta.setPhase(wideOf(c.phase));
        EXPECT_EQ(application.isValid(false, meta), c.numerical);
        EXPECT_EQ(application.isValid(true, meta), c.digital);
    }
    // An empty text and the word NONE both mean that there are no units.
    EXPECT_FALSE(application.hasUnits(XCWString()));
    EXPECT_FALSE(application.hasUnits(XCWString(L"NONE")));
    EXPECT_TRUE(application.hasUnits(XCWString(L"V")));

    // The selections keep the given order and never read the file.
    InfrastructureGenericModbusPropertiesFromJsonFile missing(wideOf(folder.at("absent.json")));
    ApplicationGenericModbus offline(&missing);
    // The five variables cover the four selections: a and e have full metadata, b has NONE as
    // family, c is digital with a family but no type or phase, and d is digital without a family.
    VariableModbus* a = variable("a", false, "VPN", "INSTANTANEOUS", "L1");
    VariableModbus* b = variable("b", false, "NONE", "INSTANTANEOUS", "L1");
    VariableModbus* c = variable("c", true, "DIN");
    VariableModbus* d = variable("d", true, "");
    VariableModbus* e = variable("e", false, "VPN", "MAXIMUM", "L2");
    const std::vector<VariableModbus*> all = {a, b, c, d, e};
    // Each variable turns up in exactly one of the four lists, and a still comes before e.
    EXPECT_EQ(offline.getNumericalVariablesWithMetadata(all), (std::vector<VariableModbus*>{a, e}));
    EXPECT_EQ(offline.getNumericalVariablesWithoutMetadata(all), (std::vector<VariableModbus*>{b}));
    EXPECT_EQ(offline.getDigitalVariablesWithMetadata(all), (std::vector<VariableModbus*>{c}));
    EXPECT_EQ(offline.getDigitalVariablesWithoutMetadata(all), (std::vector<VariableModbus*>{d}));
}

// Writes each group as name(priority)[families|types], for example
// "G1(5)[VPN,|MAXIMUM,INSTANTANEOUS,]". Every name is followed by a comma, so order, repeats and
// empty lists can all be seen in one string comparison.
std::string gmodbusGroupsText(const std::vector<VariableModbusFamilyGroup>& groups) {
    std::string out;
    for (const VariableModbusFamilyGroup& g : groups) {
        out +=
            (out.empty() ? "" : " ") + narrowOf(g.getName()) + "(" + std::to_string(g.getPriority()) + ")[";
        for (const VariableModbusFamily& f : g.getFamilies())
            out += narrowOf(f.getName()) + ",";
        out += "|";
        for (const XCWString& t : g.getTypes())
            out += narrowOf(t) + ",";
        out += "]";
    }
    return out;
}

TEST_F(GenericModbusServices, GroupsTypesAndDigitalFamilies) {
    InfrastructureGenericModbusPropertiesFromJsonFile properties(writeFile(kGmodbusFamiliesFile));
    ApplicationGenericModbus application(&properties);
    // One set of variables with the expected result of four calls: numerical groups, digital
    // groups, types and digital families.
    struct Case {
        const char* what;
        std::vector<VariableModbus*> variables;
        const char* numerical;
        const char* digital;
        const char* types;
        const char* digitalFamilies;
    };
    // The groups carry the type names as the variables give them, while getTypes returns entries
    // looked up in the file. So NONE stays "NONE" inside a group but becomes UNKNOWN among the
    // types. In the last case F2 is still listed in its digital group and only getDigitalFamilies
    // drops it; the empty family of d3 becomes UNKNOWN there, although the reader itself throws
    // for an empty name.
    const Case cases[] = {
        {"one family, two types in first-seen order",
         {variable("m", false, "VPN", "MAXIMUM", "L1"), variable("i", false, "VPN", "INSTANTANEOUS", "L1")},
         "G1(5)[VPN,|MAXIMUM,INSTANTANEOUS,]",
         "",
         "MAXIMUM INSTANTANEOUS",
         ""},
        {"a family missing from the file goes last, in UNKNOWN of priority 1000",
         {variable("x", false, "XF", "NONE", "L1"), variable("v", false, "VPN", "NONE", "L1")},
         "G1(5)[VPN,|NONE,] UNKNOWN(1000)[XF,|NONE,]",
         "",
         "UNKNOWN",
         ""},
        {"types the file lacks each add an UNKNOWN; NONE joins one already there",
         {variable("p", false, "VPN", "P"), variable("q", false, "VPN", "Q"),
          variable("r", false, "VPN", "NONE")},
         "G1(5)[VPN,|P,Q,NONE,]",
         "",
         "UNKNOWN UNKNOWN",
         ""},
        {"digital: marked, unknown and empty families kept once, not-digital F2 left out",
         {variable("d1", true, "DIN"), variable("d2", true, "F2"), variable("d3", true, ""),
          variable("d4", true, "DIN"), variable("d5", true, "ZZ")},
         "",
         "G1(5)[DIN,F2,|] UNKNOWN(1000)[UNKNOWN,ZZ,|]",
         "",
         "DIN UNKNOWN ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four calls get the same list, so the numerical and digital calls must each leave out
        // variables of the other kind. The digital case therefore expects an empty numerical text.
        EXPECT_EQ(gmodbusGroupsText(application.getNumericalFamilyGroups(c.variables)), c.numerical);
        EXPECT_EQ(gmodbusGroupsText(application.getDigitalFamilyGroups(c.variables)), c.digital);
        // Names are joined without removing repeats, so "UNKNOWN UNKNOWN" means that two separate
        // entries came back.
        std::string types;
        for (const VariableModbusType& t : application.getTypes(c.variables))
            types += (types.empty() ? "" : " ") + narrowOf(t.getName());
        EXPECT_EQ(types, c.types);
        std::string families;
        for (const VariableModbusFamily& f : application.getDigitalFamilies(c.variables))
            families += (families.empty() ? "" : " ") + narrowOf(f.getName());
        EXPECT_EQ(families, c.digitalFamilies);
    }
}

TEST_F(GenericModbusServices, MissingFileIsLoggedOnceAndGivesNothing) {
    InfrastructureGenericModbusPropertiesFromJsonFile properties(wideOf(folder.at("absent.json")));
    ApplicationGenericModbus application(&properties);
    const std::vector<VariableModbus*> variables = {variable("a", false, "VPN", "MAXIMUM", "L1"),
                                                    variable("b", false, "VPN", "MINIMUM", "L1"),
                                                    variable("c", true, "DIN")};
    // The fixture starts with logging set to NONE, so the console log has to be switched on before
    // the calls whose messages are counted.
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The sizes are stored first and compared once both captures have ended. A failed expectation
    // in between would print into the captured text.
    const size_t types = application.getTypes(variables).size();
    const size_t groups = application.getNumericalFamilyGroups(variables).size();
    const size_t digital = application.getDigitalFamilies(variables).size();
    // Both streams are joined, so the test does not depend on which of them the console log writes
    // to. Fetching the text also ends the capture.
    std::string log = ::testing::internal::GetCapturedStdout();
    log += ::testing::internal::GetCapturedStderr();
    // Sizes cannot be negative, so a sum of zero means that all three results are empty.
    EXPECT_EQ(types + groups + digital, 0u);
    // Counts the places where the text occurs. The search goes on one character after each hit, so
    // it also ends when the text stands at the very end of the log.
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    // Three variables are passed, two of them numerical, yet each message appears once: the
    // failure is logged per call and not per variable. The opening bracket in the search text
    // keeps "(variables)" from matching the numerical and digital messages.
    EXPECT_EQ(count("ApplicationGenericModbus (variables) no families data found!"), 1u) << log;
    EXPECT_EQ(count("ApplicationGenericModbus (numerical variables) no families data found!"), 1u) << log;
    EXPECT_EQ(count("ApplicationGenericModbus (digital variables) no families data found!"), 1u) << log;
    // getType passes the failure on.
    EXPECT_NE(gmodbusThrown([&] { application.getType(XCWString(L"MAXIMUM")); }), "none");
}

// Writes each tab as type[groups], for example "MAXIMUM[G1,]", with tabs parted by a space so that
// their order is compared too.
std::string gmodbusTabsText(const std::vector<Application::GenericModbus::TypeTabDescription>& tabs) {
    std::string out;
    for (const auto& tab : tabs) {
        out += (out.empty() ? "" : " ") + narrowOf(tab.getTypeName()) + "[";
        for (const XCWString& g : tab.getFamilyGroups())
            out += narrowOf(g) + ",";
        out += "]";
    }
    return out;
}

TEST_F(GenericModbusServices, LayoutTabs) {
    ApplicationGenericModbusLayoutPropertiesFixed fixed;
    ApplicationGenericModbusLayout layout(&fixed);
    // The types and groups below take this text by address, or null for none. It shows up as
    // "IDS_00011", the id padded to five digits.
    const VariableModbusText t1(static_cast<int32_t>(11));
    VariableModbusType instantaneous(XCWString(L"INSTANTANEOUS"), &t1);
    instantaneous.setPriority(2);
    VariableModbusType unknown(XCWString(L"UNKNOWN"), &t1);
    VariableModbusType maximum(XCWString(L"MAXIMUM"), &t1);
    maximum.setPriority(1);
    VariableModbusType minimum(XCWString(L"MINIMUM"), nullptr);
    minimum.setPriority(2);
    VariableModbusFamilyGroup armv(XCWString(L"ARMV"), &t1);
    armv.setPriority(7);
    VariableModbusFamilyGroup g1(XCWString(L"G1"), nullptr);
    VariableModbusFamilyGroup pulses(XCWString(L"PULSE_COUNTER"), nullptr);
    pulses.setPriority(3);

    // Tabs are sorted by rising priority, so MAXIMUM (1) comes before INSTANTANEOUS (2) although
    // it was passed last. The UNKNOWN type gets no tab, and ARMV is missing from the groups
    // because it has a tab of its own, tested below.
    EXPECT_EQ(gmodbusTabsText(layout.getTypeTabs({instantaneous, unknown, maximum}, {armv, g1})),
              "MAXIMUM[G1,] INSTANTANEOUS[G1,]");
    // Equal priorities keep the order of the types.
    EXPECT_EQ(gmodbusTabsText(layout.getTypeTabs({minimum, instantaneous}, {g1})),
              "MINIMUM[G1,] INSTANTANEOUS[G1,]");
    const auto maxTab = layout.getTypeTab(maximum);
    EXPECT_STREQ(maxTab.getIcon(), L"SYSTEM-var_maxim.png");
    // A type without an icon gives a null pointer and not an empty text, so a caller has to test
    // for null.
    EXPECT_EQ(layout.getTypeTab(unknown).getIcon(), nullptr);
    EXPECT_EQ(narrowOf(layout.getTypeTab(minimum).getText()), "");

    // This is the counterpart of the type tabs: G1, shown there, is left out here, while
    // PULSE_COUNTER (3) and ARMV (7) each get a tab, again by rising priority.
    const auto groupTabs = layout.getFamilyGroupTabs({armv, g1, pulses});
    // An ASSERT, because the lines below index both elements and must not run on a shorter list.
    ASSERT_EQ(groupTabs.size(), 2u);
    EXPECT_EQ(narrowOf(groupTabs[0].getFamilyGroups().front()), "PULSE_COUNTER");
    EXPECT_EQ(narrowOf(groupTabs[1].getFamilyGroups().front()), "ARMV");
    EXPECT_EQ(narrowOf(groupTabs[1].getText()), "IDS_00011");
    EXPECT_EQ(groupTabs[1].getTypes().size(), 4u);
    EXPECT_EQ(narrowOf(groupTabs[1].getKind()), "FAMILY_GROUP");

    EXPECT_EQ(narrowOf(layout.getNumericalVariablesTab().getText()), "IDS_34206");
    // With 1000 and 1001 the numerical tab sorts before the digital one, and both come after the
    // priorities used for the types and groups above.
    EXPECT_EQ(layout.getNumericalVariablesTab().getPriority(), 1000);
    EXPECT_EQ(narrowOf(layout.getDigitalVariablesTab().getKind()), "DIGITAL_VARIABLES");
    EXPECT_EQ(layout.getDigitalVariablesTab().getPriority(), 1001);
    EXPECT_EQ(layout.getMaxRowsPerBox(g1, XCWString(L"NONE")), 25);
}

TEST_F(GenericModbusServices, LayoutRowsFillPhaseSlots) {
    ApplicationGenericModbusLayoutPropertiesFixed fixed;
    ApplicationGenericModbusLayout layout(&fixed);
    const VariableModbusFamily armv(XCWString(L"ARMV"), XCWString(L"ARMV"), nullptr);
    // Several phases share a slot: L12 and L1 both go to the first, L23 and L2 to the second, and
    // N goes to the III slot. NONE has a slot of its own.
    VariableModbus* l12 = variable("l12", false, "ARMV", "INSTANTANEOUS", "L12");
    VariableModbus* l1 = variable("l1", false, "ARMV", "INSTANTANEOUS", "L1");
    VariableModbus* l23 = variable("l23", false, "ARMV", "INSTANTANEOUS", "L23");
    VariableModbus* l3 = variable("l3", false, "ARMV", "INSTANTANEOUS", "L3");
    VariableModbus* n = variable("n", false, "ARMV", "INSTANTANEOUS", "N");
    VariableModbus* none = variable("none", false, "ARMV", "INSTANTANEOUS", "NONE");
    VariableModbus* l4 = variable("l4", false, "ARMV", "INSTANTANEOUS", "L4");
    VariableModbus* empty = variable("empty", false, "ARMV", "INSTANTANEOUS", "");
    VariableModbus* maximum = variable("max", false, "ARMV", "MAXIMUM", "L2");
    VariableModbus* order2 = variable("o2", false, "ARMV", "INSTANTANEOUS", "L2", 2);
    // The order of this list decides the results. The variables that must be passed over stand
    // first, so they would take a slot if they were not filtered: max has phase L2 and comes
    // before o2, but its type is MAXIMUM. Likewise l12 stands before l1, and o2 before l23.
    const std::vector<VariableModbus*> all = {l4, empty, maximum, order2, l12, l1, l23, l3, n, none};

    // This call selects by family and type and ignores the order number, so o2, with order 2,
    // takes the L2 slot ahead of l23.
    const FamilyPhaseVariables row = layout.getFamilyRowByType(armv, XCWString(L"INSTANTANEOUS"), all);
    EXPECT_EQ(row.getVariableL1(), l12); // the first of the slot stays
    EXPECT_EQ(row.getVariableL2(), order2);
    EXPECT_EQ(row.getVariableL3(), l3);
    EXPECT_EQ(row.getVariableIII(), n);
    EXPECT_EQ(row.getVariableNone(), none);
    EXPECT_TRUE(row.hasVariableWithoutPhase());
    // A row chosen by type alone has no caption of its own; the rows by order and type below do
    // have one.
    EXPECT_EQ(narrowOf(row.getCustomInformation().getText()), "");

    const FamilyPhaseVariables first =
        layout.getFamilyRowByOrderAndType(armv, XCWString(L"INSTANTANEOUS"), 1, all);
    // With order 1 asked for, o2 no longer counts and l23 is the first variable left for the
    // second slot.
    EXPECT_EQ(first.getVariableL2(), l23);
    EXPECT_EQ(narrowOf(first.getCustomInformation().getText()), "IDS_00818");
    EXPECT_EQ(narrowOf(first.getUnits()), "V");
    const FamilyPhaseVariables second =
        layout.getFamilyRowByOrderAndType(armv, XCWString(L"INSTANTANEOUS"), 2, all);
    EXPECT_EQ(second.getVariableL2(), order2);
    // Only o2 has order 2, so the other slots stay null.
    EXPECT_EQ(second.getVariableL1(), nullptr);
    // Order 1 has its own caption and units in the fixed properties. For order 2 the caption falls
    // back to the family's name and the units are empty.
    EXPECT_EQ(narrowOf(second.getCustomInformation().getText()), "ARMV");
    EXPECT_EQ(narrowOf(second.getUnits()), "");

    // L4 and an empty phase fill nothing.
    const FamilyPhaseVariables stray =
        layout.getFamilyRowByType(armv, XCWString(L"INSTANTANEOUS"), {l4, empty});
    EXPECT_FALSE(stray.hasVariables());
    // A default-made family has no name. Asking for its row by order and type throws instead of
    // returning an empty row.
    const VariableModbusFamily unnamed;
    EXPECT_NE(gmodbusThrown([&] { layout.getFamilyRowByOrderAndType(unnamed, XCWString(L"X"), 1, all); }),
              "none");
}

} // namespace
