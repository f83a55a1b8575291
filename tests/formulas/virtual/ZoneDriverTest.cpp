/*
 * Tests zones from their XML to live values. Small model tables, registered under ZT_ type names,
 * decide which quantities a member offers; buildGroupDocument matches them with the zone's
 * standard variables and writes a formula and a stdCode for each, and a loaded zone evaluates
 * those formulas over the fixture's member drivers. The codes persist in a file named after the
 * zone's id, so builds with the same id in one test share state. A scratch folder serves as host
 * root and must be in place before a zone is loaded. The last test forks a writer and kills it to
 * check that file.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/VirtualDriverMakers.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "formulas/virtual/XCDriverVirtualZone.h"
#include "foundation/sys/CoreException.h"
#include "formulas/virtual/ZoneStandardVariables.h"
#include "formulas/virtual/installVirtualDrivers.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/createDriverVars.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// Fixed answers for the zone code. The paths are public members, so that a test can point the
// configuration folder elsewhere after SetUp, before it loads a zone.
class ZoneTestSettings : public DriverSettings {
public:
    XCWString getCfgPath() const override { return m_cfg; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

    XCWString m_cfg{L"/cfg/"};
    XCWString m_data{L"/data/"};
    ParkingSettings m_parking;
};

// Model tables the members' "driver" texts name. ZT_PLAIN publishes its
// quantities under their codes, ZT_QUALIFIED only under "BUHEK." + code,
// ZT_BOTH under both (with other units, so that the first contributor can
// be told apart), ZT_THROWS cannot be built.
struct ZoneTableRow {
    // Only the pointer is kept, so the text must outlive the table: a literal, or the static list
    // in makeFirstTable.
    const wchar_t* name;
    const char* description;
    int32_t aggregation;
    int32_t unit;
    // Power of ten of the unit: 3 is kilo, so AE with unit 10 and factor 3 is in kWh.
    int32_t unitsFactor;
    int32_t decimals;
};

// A model table whose content is given by rows, so that a test can decide exactly which names a
// member's model defines.
class ZoneModelTable : public XCDriverVars {
public:
    explicit ZoneModelTable(std::vector<ZoneTableRow> rows) : m_rows(std::move(rows)) {}
    bool createVariables() override {
        // The base class sets up its part first; the rows are then added to it.
        XCDriverVars::createVariables();
        // Codes follow the row order from 1000: in ZT_PLAIN, VI1 gets 1000, AE 1001, VAE 1002 and
        // PFI 1003. The code advances even when addVariable returns null, so later rows keep their
        // numbers.
        uint32_t code = 1000;
        for (const ZoneTableRow& row : m_rows) {
            // Each variable is stored under its own code.
            const uint32_t variableCode = code++;
            XCVSVariable* variable =
                addVariable(variableCode, row.name, row.description, XCVSValue::TypeDOUBLE, row.aggregation,
                            row.unit, row.unitsFactor, row.decimals, 0, static_cast<int32_t>(variableCode));
            if (variable != nullptr)
                variable->setFlagBits(2, 4, 5, 6, -1);
        }
        return true;
    }

private:
    std::vector<ZoneTableRow> m_rows;
};

// Aggregation 1 maximum, 3 average, 132 pfAverage; unit 1 volt, 10 watt-hour.
XCDriverVars* makePlainTable(const wchar_t*) {
    // PFI comes last here but second in the generated group, which shows that the order comes from
    // the zone's own table and not from the model.
    return new ZoneModelTable({{L"VI1", "<textStr>Voltage L1</textStr>", 3, 1, 0, 1},
                               {L"AE", "<textStr>Active energy</textStr>", 3, 10, 3, 2},
                               {L"VAE", "<textStr>Apparent energy</textStr>", 3, 15, 3, 2},
                               {L"PFI", "<textStr>Power factor</textStr>", 132, 0, 0, 2}});
}
// VAE is listed under a qualified name as well, although the zone does not look for it there: a
// member of this type then adds VI1 and AE but no VAE.
XCDriverVars* makeQualifiedTable(const wchar_t*) {
    return new ZoneModelTable({{L"BUHEK.VI1", "<textStr>Qualified voltage</textStr>", 3, 1, -3, 4},
                               {L"BUHEK.AE", "<textStr>Qualified energy</textStr>", 3, 10, 0, 0},
                               {L"BUHEK.VAE", "<textStr>Qualified apparent</textStr>", 3, 15, 0, 0}});
}
// The two voltages differ in title, aggregation, factor and decimals, so the generated variable
// reveals which one was taken. There is no AE, which lets a case leave this member out of a sum.
XCDriverVars* makeBothTable(const wchar_t*) {
    return new ZoneModelTable({{L"VI1", "<textStr>Plain voltage</textStr>", 1, 1, 3, 0},
                               {L"BUHEK.VI1", "<textStr>Qualified voltage</textStr>", 3, 1, -3, 4}});
}
// A model whose quantities have names of its own, none of the zone's.
XCDriverVars* makeForeignTable(const wchar_t*) {
    return new ZoneModelTable({{L"EA", "<textStr>Active energy</textStr>", 3, 10, 0, 0},
                               {L"VL1", "<textStr>Voltage L1</textStr>", 3, 1, 0, 1}});
}
// Stands for a model whose table cannot be made. A zone has to pass over such a member and still
// use the others.
XCDriverVars* makeThrowingTable(const wchar_t*) {
    throw Domain::CoreExceptionNS::CoreException(3, "no description");
}

// Tables of the first n zone-table entries ("ZT_FIRST<n>"): each step of
// the code-stability tests offers one quantity more.
XCDriverVars* makeFirstTable(const wchar_t* type) {
    // The prefix "ZT_FIRST" has 8 characters, so "ZT_FIRST12" gives 12. The number must not exceed
    // the entries of zoneStandardVariables, since the loop below indexes the names without a
    // check.
    const int n = std::stoi(std::wstring(type).substr(8));
    std::vector<ZoneTableRow> rows;
    // The rows hold bare pointers into these strings, so the list is static and filled completely
    // before the first pointer is taken. It is not changed afterwards, because growth could move
    // the strings.
    static std::vector<std::wstring> names;
    if (names.empty())
        for (const ZoneStandardVariable& entry : zoneStandardVariables)
            names.push_back(std::wstring(XCWString(entry.code).data()));
    for (int i = 0; i < n; ++i)
        rows.push_back({names[static_cast<size_t>(i)].c_str(), "<textStr>x</textStr>", 3, 0, 0, 0});
    return new ZoneModelTable(rows);
}

// Makes the type names known that the member elements use. ZT_FIRST1 to ZT_FIRST40 share one
// maker, which reads the count from the type name it receives; 40 is also the highest step of the
// kill test.
void registerZoneModels() {
    registerDriverVarsMaker(L"ZT_PLAIN", &makePlainTable);
    registerDriverVarsMaker(L"ZT_QUALIFIED", &makeQualifiedTable);
    registerDriverVarsMaker(L"ZT_BOTH", &makeBothTable);
    registerDriverVarsMaker(L"ZT_THROWS", &makeThrowingTable);
    registerDriverVarsMaker(L"ZT_FOREIGN", &makeForeignTable);
    for (int n = 1; n <= 40; ++n)
        registerDriverVarsMaker((L"ZT_FIRST" + std::to_wstring(n)).c_str(), &makeFirstTable);
}

// The texts go in unescaped, so an id or type must not contain markup characters.
std::string member(const std::string& id, const std::string& type) {
    return "<device><id>" + id + "</id><driver>" + type + "</driver></device>";
}

// The members argument is a run of device elements, and their order matters: it sets the order of
// the terms in a formula and which member counts as the first contributor.
std::string zoneXml(const std::string& id, const std::string& name, const std::string& members) {
    return "<zone><id>" + id + "</id><name>" + name + "</name><description>Floor</description><devices>" +
           members + "</devices></zone>";
}

std::string text(const XmlNode* node, const wchar_t* path) {
    XCWString out;
    node->getChildText(out, path, L"<none>");
    return XCString(out.data()).data();
}

// The "variable" element of the code in a generated group; null when none.
const XmlNode* groupVariable(const XmlDocument& group, const std::string& code) {
    const XmlNode* list = group.findNode(L"variables");
    if (list == nullptr)
        return nullptr;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it)
        if (text(*it, L"name") == code)
            return *it;
    return nullptr;
}

// The search moves on by one character after each hit, so overlapping hits count as well: "aa"
// occurs twice in "aaa".
size_t zoneLogCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The names come in document order, so comparing the list checks the order of the elements as well
// as their presence.
std::vector<std::string> childNames(const XmlNode* node) {
    std::vector<std::string> out;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
        out.push_back(XCString((*it)->getName().data()).data());
    return out;
}

// A scratch host root with the configuration folder "/cfg/", and the
// member devices M1, M2, M3 (registered by name) and the device named Dev
// with the id D-7, all over the plain model table.
class ZoneDriverTest : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        // From here on a path such as "/cfg/Z.xaux" leads into the scratch folder, so this has to
        // come before any zone is built, which may write its codes file.
        XCHostPath::setRoot(scratch.path());
        scratch.makeDirs("cfg");
        settings.reset(new ZoneTestSettings());
        // The tables of the registered driver types ("R$CAL", ...).
        modelRegistry();
        registerZoneModels();
        // These three have the same text as name and id. Dev differs in the two, so that lookups
        // by name and by id can be told apart.
        for (const wchar_t* name : {L"M1", L"M2", L"M3"})
            addMember(name, name, L"ZT_PLAIN");
        addMember(L"Dev", L"D-7", L"ZT_PLAIN");
    }
    void TearDown() override {
        // Zones go before the members their formulas read, and the settings and host root are
        // reset only when no driver of the fixture is left.
        zones.clear();
        members.clear();
        settings.reset();
        XCHostPath::resetRoot();
        DriverEventsFixture::TearDown();
    }

    // The driver stays owned by the members list; the returned pointer is good until TearDown.
    // Name and id are set before registerName, so that the driver is complete when others can find
    // it.
    TestDriver* addMember(const wchar_t* name, const wchar_t* id, const wchar_t* type) {
        members.emplace_back(new TestDriver(GivenTable{createDriverVars(type)}));
        TestDriver* driver = members.back().get();
        driver->setName(name);
        driver->setId(id);
        driver->registerName();
        return driver;
    }

    // Each document sits behind its own pointer, so the returned reference and its nodes stay
    // valid when the list grows. A parse error is reported with EXPECT, because ASSERT needs a
    // function that returns void.
    XmlDocument& parse(const std::string& xml) {
        documents.emplace_back(new XmlDocument());
        EXPECT_TRUE(documents.back()->parse(xml.c_str())) << xml;
        return *documents.back();
    }

    // The group document of a zone element (codes are handed out as a load
    // would).
    bool build(const std::string& xml, XmlDocument& group) {
        return XCDriverVirtualZone::buildGroupDocument(*parse(xml).getRoot(), group);
    }

    // Returns null when LoadCfg answers 0; the zone is then destroyed without having been
    // registered. A loaded zone is registered only afterwards, as its name comes from the XML, and
    // stays owned by the zones list.
    XCDriverVirtualZone* load(const std::string& xml) {
        std::unique_ptr<XCDriverVirtualZone> zone(new XCDriverVirtualZone());
        if (zone->LoadCfg(parse(xml).getRoot()) == 0)
            return nullptr;
        zone->registerName();
        zones.push_back(std::move(zone));
        return zones.back().get();
    }

    // Reads a variable as others would. A missing variable, a status of 0 and a failed read all
    // give -1e300, a number no test expects as a reading, so a polling condition simply stays
    // false until a value exists.
    static double number(XCDriver& driver, const wchar_t* name) {
        XCVSVariable* variable = driver.findVariable(name);
        XCValue value;
        if (variable == nullptr || driver.getVariableStatus(variable) == 0 ||
            !driver.getVariableValue(variable, value))
            return -1e300;
        return value.getDouble();
    }

    // Declared first and therefore destroyed last, after the zones, documents, members and
    // settings.
    ScratchFolder scratch;
    std::unique_ptr<ZoneTestSettings> settings;
    std::vector<std::unique_ptr<TestDriver>> members;
    std::vector<std::unique_ptr<XmlDocument>> documents;
    std::vector<std::unique_ptr<XCDriverVirtualZone>> zones;
};

// Energies are added with normalize(x,0), so a member without a value counts 0. Voltages and power
// factors are added and divided by the number of contributors, not of listed members: ZT_BOTH,
// ZT_THROWS and ZT_PLAIN as M1, M2 and M3 give ([M1.VI1]+[M3.VI1])/2. With one contributor there
// is no divisor.
TEST_F(ZoneDriverTest, FormulasForOneTwoAndThreeContributors) {
    const std::string plain1 = member("M1", "ZT_PLAIN"), plain2 = member("M2", "ZT_PLAIN"),
                      plain3 = member("M3", "ZT_PLAIN");
    const struct Case {
        std::string members;
        const char* code;
        const char* formula; // "" when the zone has no such variable
    } cases[] = {
        {plain1, "AE", "(normalize([M1.AE],0))"},
        {plain1, "VI1", "([M1.VI1])"},
        {plain1 + plain2, "AE", "(normalize([M1.AE],0)+normalize([M2.AE],0))"},
        {plain1 + plain2, "VI1", "([M1.VI1]+[M2.VI1])/2"},
        {plain1 + plain2 + plain3, "AE", "(normalize([M1.AE],0)+normalize([M2.AE],0)+normalize([M3.AE],0))"},
        {plain1 + plain2 + plain3, "VI1", "([M1.VI1]+[M2.VI1]+[M3.VI1])/3"},
        {plain1 + plain2 + plain3, "PFI", "([M1.PFI]+[M2.PFI]+[M3.PFI])/3"},
        // A member offering only the model-qualified names.
        {plain1 + member("M2", "ZT_QUALIFIED") + plain3, "VI1", "([M1.VI1]+[M2.BUHEK.VI1]+[M3.VI1])/3"},
        {plain1 + member("M2", "ZT_QUALIFIED") + plain3, "AE",
         "(normalize([M1.AE],0)+normalize([M2.BUHEK.AE],0)+normalize([M3.AE],0))"},
        {member("M1", "ZT_QUALIFIED"), "VI1", "([M1.BUHEK.VI1])"},
        // VAE takes no qualified name.
        {plain1 + member("M2", "ZT_QUALIFIED") + plain3, "VAE",
         "(normalize([M1.VAE],0)+normalize([M3.VAE],0))"},
        {member("M1", "ZT_QUALIFIED"), "VAE", ""},
        // The code itself comes first.
        {member("M1", "ZT_BOTH"), "VI1", "([M1.VI1])"},
        // An averaged quantity offered by one or two of three members.
        {member("M1", "ZT_QUALIFIED") + member("M2", "ZT_BOTH") + member("M3", "ZT_QUALIFIED"), "AE",
         "(normalize([M1.BUHEK.AE],0)+normalize([M3.BUHEK.AE],0))"},
        {member("M1", "ZT_BOTH") + member("M2", "ZT_THROWS") + plain3, "VI1", "([M1.VI1]+[M3.VI1])/2"},
        {member("M1", "ZT_THROWS") + plain2 + member("M3", "NOSUCHTYPE"), "VI1", "([M2.VI1])"},
        // A member listed twice counts twice.
        {plain1 + plain1, "VI1", "([M1.VI1]+[M1.VI1])/2"},
        // Members that no driver answers to, or whose type is virtual.
        {member("Ghost", "ZT_PLAIN") + member("M2", "R$CAL") + member("M3", "R$ZONE"), "VI1", ""},
        // The type the element names is consulted, not the live driver's:
        // Dev is found by its id and matched against the plain model.
        {member("D-7", "ZT_PLAIN"), "AE", "(normalize([D-7.AE],0))"},
        {member("Dev", "ZT_QUALIFIED"), "AE", "(normalize([Dev.BUHEK.AE],0))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members + " " + c.code);
        XmlDocument group;
        // The cases share the id "Z" and so one codes file. This does not disturb them, as
        // formulas do not depend on the codes.
        ASSERT_TRUE(build(zoneXml("Z", "North", c.members), group));
        const XmlNode* variable = groupVariable(group, c.code);
        if (c.formula[0] == '\0') {
            EXPECT_EQ(nullptr, variable);
            continue;
        }
        ASSERT_NE(nullptr, variable);
        EXPECT_EQ(c.formula, text(variable, L"value"));
    }
}

TEST_F(ZoneDriverTest, GroupDocumentTakesItsDescriptionsFromTheFirstContributor) {
    XmlDocument group;
    // M1 offers only VI1, so the other three quantities have M2 as their first contributor. First
    // is thus decided for each variable separately, not once for the zone.
    ASSERT_TRUE(build(zoneXml("Z", "North", member("M1", "ZT_BOTH") + member("M2", "ZT_PLAIN")), group));
    const XmlNode* root = group.getRoot();
    EXPECT_EQ((std::vector<std::string>{"id", "name", "description", "save", "variables"}), childNames(root));
    EXPECT_EQ("Z", text(root, L"id"));
    EXPECT_EQ("North", text(root, L"name"));
    EXPECT_EQ("Floor", text(root, L"description"));
    EXPECT_EQ("F", text(root, L"save"));

    // Variables in table order: VI1 (entry 0), AE, VAE, then PFI (43)
    // before AE (73): PFI, AE, VAE.
    std::vector<std::string> codes;
    for (auto it = root->findNode(L"variables")->childrenBegin();
         it != root->findNode(L"variables")->childrenEnd(); ++it)
        codes.push_back(text(*it, L"name"));
    EXPECT_EQ((std::vector<std::string>{"VI1", "PFI", "AE", "VAE"}), codes);

    const XmlNode* vi1 = groupVariable(group, "VI1");
    ASSERT_NE(nullptr, vi1);
    EXPECT_EQ((std::vector<std::string>{"name", "title", "description", "units", "unitsFactor", "sampleMode",
                                        "userDecimals", "value", "isForced", "rememberLastValue",
                                        "isIncremental", "stdCode"}),
              childNames(vi1));
    // M1's plain VI1: maximum, kilo, no decimals, although M2 differs.
    EXPECT_EQ("Plain voltage", text(vi1, L"title"));
    // The zone's own description, "Floor", stays at the root and is not passed down to the
    // variables.
    EXPECT_EQ("", text(vi1, L"description"));
    EXPECT_EQ("#V", text(vi1, L"units"));
    EXPECT_EQ("3", text(vi1, L"unitsFactor"));
    EXPECT_EQ("MAX", text(vi1, L"sampleMode"));
    EXPECT_EQ("0", text(vi1, L"userDecimals"));
    EXPECT_EQ("F", text(vi1, L"isForced"));
    EXPECT_EQ("F", text(vi1, L"rememberLastValue"));
    EXPECT_EQ("F", text(vi1, L"isIncremental"));

    // M2 supplies PFI and AE. Its numbers turn into texts on the way: aggregation 132 becomes
    // PFAVERAGE and 3 becomes AVERAGE, and unit 10 becomes #WH.
    const XmlNode* pfi = groupVariable(group, "PFI");
    ASSERT_NE(nullptr, pfi);
    EXPECT_EQ("Power factor", text(pfi, L"title"));
    EXPECT_EQ("PFAVERAGE", text(pfi, L"sampleMode"));
    const XmlNode* ae = groupVariable(group, "AE");
    ASSERT_NE(nullptr, ae);
    EXPECT_EQ("#WH", text(ae, L"units"));
    EXPECT_EQ("AVERAGE", text(ae, L"sampleMode"));
    EXPECT_EQ("2", text(ae, L"userDecimals"));
}

TEST_F(ZoneDriverTest, LoadedZoneSumsAndAveragesItsMembers) {
    TestDriver* m1 = members[0].get();
    TestDriver* m2 = members[1].get();
    TestDriver* m3 = members[2].get();
    // The expected results are 10.5 + 4.0 + 0 = 14.5 for AE and (230 + 240 + 235) / 3 = 235 for
    // VI1. Both are exact as doubles, so the wait below can compare with ==.
    m1->findVariable(L"AE")->setValueDouble(10.5);
    m2->findVariable(L"AE")->setValueDouble(4.0);
    m1->findVariable(L"VI1")->setValueDouble(230.0);
    m2->findVariable(L"VI1")->setValueDouble(240.0);
    // M3 has no AE value: it counts 0 in the sum.
    m3->findVariable(L"VI1")->setValueDouble(235.0);

    XCDriverVirtualZone* zone = load(zoneXml(
        "Z1", "North", member("M1", "ZT_PLAIN") + member("M2", "ZT_PLAIN") + member("M3", "ZT_PLAIN")));
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(XCWString(L"R$ZONE_North"), zone->getName());
    EXPECT_EQ(XCWString(L"Z1"), zone->getId());
    // The XML says "Floor", but the driver itself reports no description.
    EXPECT_EQ(XCWString(L""), zone->getDescription());
    EXPECT_EQ(std::wstring(L"R$ZONE"), zone->getType());
    // The whole name has to match: neither a longer name with the same beginning nor the same zone
    // name under another type prefix is accepted.
    EXPECT_TRUE(zone->matchesDeviceName(L"R$ZONE_North"));
    EXPECT_FALSE(zone->matchesDeviceName(L"R$ZONE_North2"));
    EXPECT_FALSE(zone->matchesDeviceName(L"R$CAL_North"));
    XmlDocument saved;
    // A zone reports success but adds nothing to the node it is given.
    EXPECT_EQ(0, zone->saveConfig(saved.createRoot(L"zone")));
    EXPECT_FALSE(saved.getRoot()->hasChildren());
    // VI1, PFI, AE and VAE; standard variables such as NAME and STATUS are not counted.
    EXPECT_EQ(4, zone->getCalculatedVariableCount());
    EXPECT_EQ(XCDriverVirtual::displayName(zone->getName()), XCWString(L"North"));

    // The results need not be there when runStart returns, so the test polls for both values up to
    // a ceiling and prints what it last read on failure.
    ASSERT_EQ(1, zone->runStart());
    EXPECT_TRUE(
        waitUntil([&] { return number(*zone, L"AE") == 14.5 && number(*zone, L"VI1") == 235.0; }, 30000))
        << number(*zone, L"AE") << " " << number(*zone, L"VI1");
    // Other formulas reach the zone's variables by its name.
    XCDriver* found = findDriver(L"R$ZONE_North.AE");
    EXPECT_EQ(zone, found);
    releaseDriver(found);
    zone->stop();
}

// The sum is 3.0 + 2.0 = 5.0. The second term is [Q1.BUHEK.AE], where the variable name itself
// contains a dot, so this checks that such a reference is resolved when evaluated, not only
// written.
TEST_F(ZoneDriverTest, QualifiedMemberVariablesAreEvaluated) {
    TestDriver* qualified = addMember(L"Q1", L"Q1", L"ZT_QUALIFIED");
    qualified->findVariable(L"BUHEK.AE")->setValueDouble(2.0);
    members[0]->findVariable(L"AE")->setValueDouble(3.0);
    XCDriverVirtualZone* zone =
        load(zoneXml("Z2", "Mixed", member("M1", "ZT_PLAIN") + member("Q1", "ZT_QUALIFIED")));
    ASSERT_NE(nullptr, zone);
    ASSERT_EQ(1, zone->runStart());
    EXPECT_TRUE(waitUntil([&] { return number(*zone, L"AE") == 5.0; }, 30000)) << number(*zone, L"AE");
    zone->stop();
}

// The id becomes part of a file name, so separators, ".." and control characters are refused, and
// a separator in the name is refused too. An element without devices is also turned down, but
// without a log line.
TEST_F(ZoneDriverTest, ZonesThatAreRefused) {
    const struct Case {
        std::string xml;
        bool logged;
    } cases[] = {
        {"<zone><id>Z</id><name>North</name></zone>", false},
        {zoneXml("../up", "North", member("M1", "ZT_PLAIN")), true},
        {zoneXml("a/b", "North", member("M1", "ZT_PLAIN")), true},
        {zoneXml("a\\b", "North", member("M1", "ZT_PLAIN")), true},
        {zoneXml("..", "North", member("M1", "ZT_PLAIN")), true},
        {zoneXml("x\ty", "North", member("M1", "ZT_PLAIN")), true},
        {zoneXml("Z", "a/b", member("M1", "ZT_PLAIN")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The capture covers a single load, so a message from one case cannot satisfy the next.
        startCapture();
        EXPECT_EQ(nullptr, load(c.xml));
        const std::string log = captured();
        EXPECT_EQ(c.logged, log.find("refused") != std::string::npos) << log;
    }
    // Nothing was written, inside the folder or beside it.
    EXPECT_EQ(std::set<std::string>{}, folderEntries(scratch.at("cfg")));
    // With the id "../up" the codes file would be cfg/../up.xaux, which is up.xaux in this folder;
    // the listing shows that only cfg is there.
    EXPECT_EQ((std::set<std::string>{"cfg"}), folderEntries(scratch.path()));
}

// Members that cannot be resolved do not make the load fail. The three here are an unknown id, an
// unknown model and an element without an id.
TEST_F(ZoneDriverTest, ZoneWithoutResolvableMembersHasOnlyTheStandardVariables) {
    startCapture();
    XCDriverVirtualZone* zone =
        load(zoneXml("Z", "Empty", member("Ghost", "ZT_PLAIN") + member("M1", "NOSUCHTYPE") + "<device/>"));
    // Ends the capture; its text is not needed here.
    captured();
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(0, zone->getCalculatedVariableCount());
    for (const wchar_t* name : {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"})
        EXPECT_NE(nullptr, zone->findVariable(name)) << name;
    // With no quantity there is no code to hand out, so no codes file is written.
    EXPECT_FALSE(scratch.exists("cfg/Z.xaux"));
}

// Every member that adds no variable is named in one line with the reason;
// a member that adds one is not.
TEST_F(ZoneDriverTest, AMemberThatAddsNoVariableIsNamedWithWhy) {
    // Its name and id differ, and the messages are expected to show the id that the zone element
    // uses.
    addMember(L"Meter", L"DemoMeter", L"GMODBUS");
    addMember(L"F1", L"F1", L"ZT_FOREIGN");
    const struct {
        std::string member;
        std::string line; // empty: the member adds variables, no line
    } cases[] = {
        {member("Ghost", "ZT_PLAIN"), "Zone 'North': member 'Ghost' adds no variable: no device has that id"},
        {"<device/>", "Zone 'North': member '' adds no variable: no device has that id"},
        {member("M1", "NOSUCHTYPE"), "Zone 'North': member 'M1' adds no variable: its model 'NOSUCHTYPE'"},
        {member("M1", ""), "Zone 'North': member 'M1' adds no variable: its model ''"},
        {member("F1", "ZT_FOREIGN"),
         "Zone 'North': member 'F1' adds no variable: its model 'ZT_FOREIGN' has none of the zone's standard "
         "variables"},
        {member("DemoMeter", "GMODBUS"),
         "Zone 'North': member 'DemoMeter' adds no variable: its model 'GMODBUS' has none of the zone's "
         "standard variables (AE, VI1, API, ...); a zone takes only what a model defines, not the variables "
         "a "
         "device's configuration adds (a Generic Modbus device's)"},
        {member("D-7", "ZT_PLAIN"), ""},
        {member("Dev", "ZT_PLAIN"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        startCapture();
        // M2 contributes in every case, so the zone loads with variables and the log must not
        // mention M2. The member under test comes second.
        XCDriverVirtualZone* zone = load(zoneXml("ZN", "North", member("M2", "ZT_PLAIN") + c.member));
        const std::string log = captured();
        ASSERT_NE(nullptr, zone);
        // Exactly one line for a member that adds nothing, although it fails to supply several
        // quantities, and none for D-7 and Dev, which are found by id and by name.
        EXPECT_EQ(c.line.empty() ? 0u : 1u, zoneLogCount(log, "adds no variable")) << log;
        if (!c.line.empty()) {
            EXPECT_NE(std::string::npos, log.find(c.line)) << log;
        }
        EXPECT_EQ(std::string::npos, log.find("member 'M2'")) << log;
    }

    // A zone of the Generic Modbus meter alone: no variable, and the line.
    startCapture();
    XCDriverVirtualZone* zone = load(zoneXml("ZM", "Site", member("DemoMeter", "GMODBUS")));
    const std::string log = captured();
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(0, zone->getCalculatedVariableCount());
    EXPECT_NE(std::string::npos, log.find("Zone 'Site': member 'DemoMeter' adds no variable")) << log;
}

// Gives 0 when the file cannot be examined. An unchanged number means that the file was not
// replaced by a newly written one.
ino_t inodeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A member whose <driver> names a model the device is not of gives the zone
// formulas over variables the device lacks: each is named once with the
// zones file, the zone and variable, and has no value.
TEST_F(ZoneDriverTest, AZoneFormulaThatCannotWorkIsNamedOnce) {
    // The live driver offers only EA and VL1, while the zone element claims ZT_PLAIN. The formulas
    // are generated from the claimed model, so each of them refers to a variable that Odd does not
    // have.
    addMember(L"Odd", L"Odd", L"ZT_FOREIGN");
    XmlDocument& document = parse("<zones>" + zoneXml("ZO", "North", member("Odd", "ZT_PLAIN")) + "</zones>");
    // The document was parsed from a string and has no file of its own; the path set here is the
    // one the message has to quote.
    document.setPath(L"/cfg/zones.xcfg");
    XCDriverVirtualZone zone;
    ASSERT_EQ(1, zone.LoadCfg(document.getRoot()->findNode(L"zone")));
    ASSERT_GT(zone.getCalculatedVariableCount(), 0);
    startCapture();
    // The zone is started and stopped, then cycled by hand three times. However often the formulas
    // are tried, each may be logged only once.
    ASSERT_EQ(1, zone.runStart());
    zone.stop();
    for (int i = 0; i < 3; ++i)
        zone.runCycle();
    const std::string log = captured();
    EXPECT_EQ(1, zoneLogCount(log, "/cfg/zones.xcfg: zone 'R$ZONE_North', variable 'AE': formula "
                                   "'(normalize([Odd.AE],0))' cannot work: no device has the variable "
                                   "'Odd.AE'; the variable has no value\n"))
        << log;
    // No formula of this zone can work, so there is one line for each calculated variable: VI1,
    // PFI, AE and VAE.
    EXPECT_EQ(static_cast<size_t>(zone.getCalculatedVariableCount()), zoneLogCount(log, "cannot work"))
        << log;
    EXPECT_EQ(-1e300, number(zone, L"AE"));
}

TEST_F(ZoneDriverTest, StandardCodesStayTheSameAcrossLoads) {
    // Five quantities take the codes 0 to 4, and lastStdCode becomes 5, the next free code rather
    // than the last one used.
    const std::string firstXml = zoneXml("Z", "North", member("M1", "ZT_FIRST5"));
    XmlDocument first;
    ASSERT_TRUE(build(firstXml, first));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::to_string(i), text(groupVariable(first, zoneStandardVariables[i].code), L"stdCode"));
    const std::string file = scratch.read("cfg/Z.xaux");
    EXPECT_NE(std::string::npos, file.find("<lastStdCode>5</lastStdCode>")) << file;
    EXPECT_NE(std::string::npos, file.find("<variable><name>VI3</name><stdCode>2</stdCode></variable>"))
        << file;

    // Same members: same codes, the file is left alone (the same inode,
    // since a save replaces the file).
    const ino_t inode = inodeOf(scratch.at("cfg/Z.xaux"));
    XmlDocument again;
    ASSERT_TRUE(build(firstXml, again));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::to_string(i), text(groupVariable(again, zoneStandardVariables[i].code), L"stdCode"));
    EXPECT_EQ(inode, inodeOf(scratch.at("cfg/Z.xaux")));
    EXPECT_SAME_TEXT(file, scratch.read("cfg/Z.xaux"));

    // A member that offers less keeps the codes of what it still offers;
    // one that offers more gets the next codes for what is new.
    XmlDocument fewer, more;
    // Two quantities, both with codes already: nothing new is handed out, so the file is not saved
    // again. It still lists the codes of the three that are no longer offered.
    ASSERT_TRUE(build(zoneXml("Z", "North", member("M1", "ZT_FIRST2")), fewer));
    EXPECT_EQ(inode, inodeOf(scratch.at("cfg/Z.xaux")));
    // Entries 0 to 4 find their old codes, including those the previous build did not use. Entries
    // 5 and 6 are new and take 5 and 6, which moves lastStdCode to 7.
    ASSERT_TRUE(build(zoneXml("Z", "North", member("M1", "ZT_FIRST7")), more));
    EXPECT_EQ("1", text(groupVariable(fewer, zoneStandardVariables[1].code), L"stdCode"));
    EXPECT_EQ("4", text(groupVariable(more, zoneStandardVariables[4].code), L"stdCode"));
    EXPECT_EQ("5", text(groupVariable(more, zoneStandardVariables[5].code), L"stdCode"));
    EXPECT_EQ("6", text(groupVariable(more, zoneStandardVariables[6].code), L"stdCode"));
    EXPECT_NE(std::string::npos, scratch.read("cfg/Z.xaux").find("<lastStdCode>7</lastStdCode>"));

    // A file written earlier: its codes are kept, new ones follow its
    // lastStdCode; a second zone with the same id shares it.
    scratch.write("cfg/Old.xaux",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><lastStdCode>40</lastStdCode>"
                  "<variables><variable><name>VI2</name><stdCode>17</stdCode></variable>"
                  "</variables></main>");
    XmlDocument old, shared;
    ASSERT_TRUE(build(zoneXml("Old", "A", member("M1", "ZT_FIRST3")), old));
    // VI2 keeps the 17 from the file. VI1 is not listed and takes 40, VI3 takes 41, and 42 is left
    // for the VI that the second zone adds. The gap below 40 is not filled.
    EXPECT_EQ("40", text(groupVariable(old, "VI1"), L"stdCode"));
    EXPECT_EQ("17", text(groupVariable(old, "VI2"), L"stdCode"));
    EXPECT_EQ("41", text(groupVariable(old, "VI3"), L"stdCode"));
    ASSERT_TRUE(build(zoneXml("Old", "B", member("M1", "ZT_FIRST4")), shared));
    EXPECT_EQ("41", text(groupVariable(shared, "VI3"), L"stdCode"));
    EXPECT_EQ("42", text(groupVariable(shared, "VI"), L"stdCode"));

    // An unreadable file starts again from 0.
    scratch.write("cfg/Bad.xaux", "<main><lastStdCode>9");
    // The text breaks off inside an element, so it does not parse; its 9 is ignored, VI1 gets 0
    // and the file is written anew.
    XmlDocument bad;
    ASSERT_TRUE(build(zoneXml("Bad", "C", member("M1", "ZT_FIRST1")), bad));
    EXPECT_EQ("0", text(groupVariable(bad, "VI1"), L"stdCode"));
    EXPECT_NE(std::string::npos, scratch.read("cfg/Bad.xaux").find("<lastStdCode>1</lastStdCode>"));
}

TEST_F(ZoneDriverTest, IdsOfAnyLengthNameTheirFile) {
    // A configuration folder and an id that together run well past 256
    // characters; the file name is still one the file system takes.
    const std::string folder(80, 'f');
    // The test does not create this subfolder, so saving the codes has to. The full path has 5 +
    // 80 + 1 + 200 + 5 = 291 characters, while the file name alone has 205, within the usual limit
    // of 255 bytes.
    settings->m_cfg = XCWString(("/cfg/" + folder + "/").c_str());
    const std::string longId(200, 'z');
    XCDriverVirtualZone* zone = load(zoneXml(longId, "Long", member("M1", "ZT_FIRST2")));
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(2, zone->getCalculatedVariableCount());
    EXPECT_NE(std::string::npos,
              scratch.read("cfg/" + folder + "/" + longId + ".xaux").find("<lastStdCode>2</lastStdCode>"));

    // A name longer than the file system allows: the zone still loads, the
    // failed save is logged.
    const std::string tooLong(400, 'y');
    startCapture();
    zone = load(zoneXml(tooLong, "TooLong", member("M1", "ZT_FIRST2")));
    const std::string log = captured();
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(2, zone->getCalculatedVariableCount());
    EXPECT_NE(std::string::npos, log.find("Couldn't save '/cfg/" + folder + "/" + tooLong + ".xaux'")) << log;
}

TEST_F(ZoneDriverTest, CommunicationSystemLoadsTheZonesOfItsFile) {
    // Has to come before loadZones, which needs the virtual driver makers; the log is checked
    // below for the message about a driver that is not available.
    installVirtualDrivers();
    // Of the four children only the first becomes a driver: the second has no devices, the third
    // has an id that leads out of the folder, and the last is not a zone element.
    scratch.write("cfg/zones.xcfg",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zones>" +
                      zoneXml("Z1", "North", member("M1", "ZT_PLAIN") + member("M2", "ZT_PLAIN")) +
                      "<zone><id>Z2</id><name>NoDevices</name></zone>" +
                      zoneXml("../Z3", "Escape", member("M1", "ZT_PLAIN")) + "<other/></zones>");
    XCCommSystem comm;
    startCapture();
    comm.loadZones();
    const std::string log = captured();
    EXPECT_EQ(std::string::npos, log.find("not part of this build")) << log;
    EXPECT_NE(std::string::npos, log.find("Zone 'Escape' refused")) << log;
    std::vector<std::wstring> names;
    for (auto it = comm.virtualDriversBegin(); it != comm.virtualDriversEnd(); ++it)
        names.push_back((*it)->getName().data());
    EXPECT_EQ(std::vector<std::wstring>{L"R$ZONE_North"}, names);
    // The name and the id must lead to the same driver, the one the communication system holds. An
    // empty list is compared as null, so that the iterator is not dereferenced at its end.
    for (const wchar_t* key : {L"R$ZONE_North", L"Z1"}) {
        XCDriver* zone = findDriver(key);
        EXPECT_NE(nullptr, zone) << key;
        EXPECT_EQ(names.empty() ? nullptr : *comm.virtualDriversBegin(), zone);
        releaseDriver(zone);
    }
    // These drivers belong to comm and not to the fixture's zones list, so they are cleared here,
    // while the members still exist.
    comm.clear(true);
}

// Reads one line from the pipe within the ceiling; false at its end.
bool readAck(int fd, std::string& line) {
    line.clear();
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return false;
        char c;
        // A pipe reports its end only when every write end is closed; that is why the parent
        // closes its own copy after the fork.
        if (::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

// A forked copy of this process loads a zone again and again, each time
// with one quantity more, and reports each load on a pipe; it is killed
// after a random number of loads. Whatever moment it died at, the codes
// file reads, and its codes are those of consecutive table entries,
// numbered from 0, with the next free code after them.
TEST_F(ZoneDriverTest, CodesFileStaysWholeWhenTheWriterIsKilled) {
    const char* configured = std::getenv("TELVARO_CRASH_KILLS");
    // The configured number is divided by 5 but kept at 1 or more: 100 gives 20 rounds, while 3 or
    // a text that is no number gives one. Without the variable there are 20.
    const int kills = configured != nullptr ? std::max(1, std::atoi(configured) / 5) : 20;
    // Seeded anew on each run, so the moments of the kills differ between runs.
    std::mt19937 random(std::random_device{}());
    // Every round removes the codes file first, so its codes start at 0 again and can be compared
    // with the table index.
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        ::unlink(scratch.at("cfg/K.xaux").c_str());
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        // The child inherits the registered models, the settings and the host root, so it can
        // build zones at once. It leaves through _exit, which runs neither destructors nor the
        // fixture's teardown; those belong to the parent.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // Each step offers one entry more than the last, so each build has a new code to hand
            // out and must save the file again.
            for (int n = 1; n <= 40; ++n) {
                XmlDocument zone;
                const std::string xml = zoneXml("K", "Kill", member("M1", "ZT_FIRST" + std::to_string(n)));
                XmlDocument group;
                const bool built = zone.parse(xml.c_str()) &&
                                   XCDriverVirtualZone::buildGroupDocument(*zone.getRoot(), group);
                // A failed build sends "-7" in place of "7", which the parent's comparison
                // rejects. The line is sent only after the build has returned, so a line received
                // means that this step's save was done.
                const std::string line = (built ? "" : "-") + std::to_string(n) + "\n";
                if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // From 0 to 39, so the kill is sent before the last step is acknowledged. With 0 the child
        // may die before its first save.
        const int steps = static_cast<int>(random() % 40);
        int acknowledged = 0;
        std::string line;
        while (acknowledged < steps && readAck(fds[0], line)) {
            EXPECT_EQ(std::to_string(acknowledged + 1), line);
            ++acknowledged;
        }
        ::kill(pid, SIGKILL);
        // A signal sent is not yet a process ended. Only after waitpid is it certain that nobody
        // is still writing, so the file is examined after this point.
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        // A smaller number means that the pipe ended early or a wait timed out.
        EXPECT_EQ(steps, acknowledged);

        // A missing file is right only if no step was acknowledged, that is, if the child died
        // before its first save.
        if (!scratch.exists("cfg/K.xaux")) {
            EXPECT_EQ(0, acknowledged);
            continue;
        }
        XmlDocument codes;
        ASSERT_TRUE(codes.parse(scratch.read("cfg/K.xaux").c_str())) << scratch.read("cfg/K.xaux");
        const int last = codes.getRoot()->getChildInt(L"lastStdCode", -1);
        // The child does not wait for the parent and can be ahead: after 7 acknowledged steps the
        // file may already hold 8 or more, but not fewer than 7.
        EXPECT_GE(last, acknowledged);
        const XmlNode* list = codes.findNode(L"variables");
        ASSERT_NE(nullptr, list);
        // Counts the entries and is also the expected code of each one: entry 3 must have the name
        // of table entry 3 and the code 3, so a gap, a duplicate or a changed order shows.
        int index = 0;
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it, ++index) {
            EXPECT_EQ(zoneStandardVariables[index].code, text(*it, L"name"));
            EXPECT_EQ(std::to_string(index), text(*it, L"stdCode"));
        }
        // Eight entries carry the codes 0 to 7, and the next free code must then be 8. The list
        // and the counter thus come from the same save.
        EXPECT_EQ(last, index);
        // The next load goes on from what was left.
        if (index >= 40)
            continue;
        XmlDocument next;
        // Offers all 40 quantities over the file the killed child left. The first entry not yet
        // listed must take the next free code: after 8 saved entries, entry 8 gets 8.
        ASSERT_TRUE(build(zoneXml("K", "Kill", member("M1", "ZT_FIRST40")), next));
        const XmlNode* fresh = groupVariable(next, zoneStandardVariables[index].code);
        ASSERT_NE(nullptr, fresh);
        EXPECT_EQ(std::to_string(index), text(fresh, L"stdCode"));
    }
}

} // namespace
