// The grouped Generic Modbus text view over a fixture device whose Modbus
// variables carry family, phase, type and order, and a small families file:
// the tab order, the rows and their columns, the boxes of at most 25 rows,
// the phase header, the family-group tabs, the digital tabs, the choice of
// the view and a failure raised half way. Documents are read with xmllint;
// one golden file holds the whole layout.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "engine/XCEngineHttpHooks.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableModBusBinary.h"
#include "model/variables/XCVSVariableModBusNumeric.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/generic/GenericModbusTextViewBoxes.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusProperties.h"
#include "views/generic/GenericModbusSelection.h"
#include "views/generic/GenericModbusTextViewInterfaces.h"
#include "views/generic/TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases.h"

using Application::GenericModbus::ApplicationGenericModbus;
using Application::GenericModbus::ApplicationGenericModbusLayout;
using Application::GenericModbus::ApplicationGenericModbusLayoutPropertiesFixed;
using Domain::GenericModbus::VariableModbusFamilyCustomInformation;
using Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile;
using XCUsrGMODBUS::TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases;

namespace {

// Types, groups with and without a tab of their own, and families; PC names
// its rows by its variables' texts.
const char* const kGroupedFamiliesFile = R"({"definitions": {
  "types": [
    {"type": "INSTANTANEOUS", "priority": 1, "text": {"textId": 101}},
    {"type": "MAXIMUM", "priority": 2, "text": {"textId": 102}},
    {"type": "MINIMUM", "priority": 3, "text": {"textId": 103}}
  ],
  "familyGroups": [
    {"type": "VOLTAGES", "priority": 1, "text": {"textId": 201}},
    {"type": "POWERS", "priority": 2, "text": {"textId": 202}},
    {"type": "ARMV", "priority": 3, "text": {"textId": 203}},
    {"type": "PULSE_COUNTER", "priority": 4, "text": {"textId": 204}},
    {"type": "ZDIG", "priority": 5, "text": {"textId": 205}},
    {"type": "ADIG", "priority": 6, "text": {"textId": 206}}
  ],
  "families": [
    {"family": "VPN", "familyGroup": "VOLTAGES", "units": "V", "text": {"textId": 301}},
    {"family": "PT", "familyGroup": "POWERS", "units": "W", "text": {"textId": 302}},
    {"family": "ARMV", "familyGroup": "ARMV", "text": {"textId": 303}},
    {"family": "PC", "familyGroup": "PULSE_COUNTER", "showFamilyTextName": false, "text": {"textId": 304}},
    {"family": "ALM", "familyGroup": "ZDIG", "digital": true, "text": {"textId": 305}},
    {"family": "DOOR", "familyGroup": "ADIG", "digital": true, "text": {"textId": 306}}
  ]
}})";

// Fails like a family without a name, for the rows of order 2.
class GroupedThrowingLayoutProperties : public ApplicationGenericModbusLayoutPropertiesFixed {
public:
    VariableModbusFamilyCustomInformation getFamilyCustomInformation(const XCWString& name,
                                                                     int order) override {
        if (order == 2)
            throw Domain::CoreExceptionNS::CoreException(0);
        return ApplicationGenericModbusLayoutPropertiesFixed::getFamilyCustomInformation(name, order);
    }
};

const char* const kGroupedIcon = "usr/share/telvaro/resources/SYSTEM-var_instant.png";

struct GroupedVariable {
    const wchar_t* name;
    bool numeric;
    const char* text;
    const wchar_t* family;
    const wchar_t* phase;
    const wchar_t* type;
    int order;
    std::initializer_list<int> bits;
    const wchar_t* unit;
    int displayUnitsFactor;
};

class GenericModbusTextView : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        // The icon of the instantaneous type tab (its bytes are not looked
        // at), for this suite only: other suites share the host root.
        shared->root.write(kGroupedIcon, "icon");
        hooks = new XCEngineHttpHooks();
        flags = new XCTelvaroFlags();
    }
    static void TearDownTestSuite() {
        delete flags;
        delete hooks;
        flags = nullptr;
        hooks = nullptr;
        std::string error;
        if (SelectionHost* shared = SelectionHost::enter(error))
            ::unlink(shared->root.at(kGroupedIcon).c_str());
        SelectionHost::leave();
    }
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        initLogSystem(L"NONE", L"", nullptr);
        // Files are opened under the host root: the path is the system's.
        std::string error;
        SelectionHost::enter(error)->root.write("gmodbus-test/gmodbus_families.json", kGroupedFamiliesFile);
        familiesPath = XCWString(L"/gmodbus-test/gmodbus_families.json");
    }

    static void addGroupedVariable(SelectionFixtureDriver& d, uint32_t code, const GroupedVariable& g) {
        XCVSVariableModBus* v =
            g.numeric ? static_cast<XCVSVariableModBus*>(new XCVSVariableModBusNumeric(g.name, code, nullptr))
                      : new XCVSVariableModBusBinary(g.name, code, nullptr);
        const int32_t unit = g.unit ? unitCodeFromToken(XCWString(g.unit)) : 0;
        v->createValueInfo(g.numeric ? XCVSValue::TypeDOUBLE : XCVSValue::TypeBYTE, 0, unit, 0, 2,
                           XCVSFlagSet());
        v->setUseInfo((std::string("<text><textStr>") + g.text + "</textStr></text>").c_str(), XCVSFlagSet(),
                      -500, 500);
        v->setDisplayFormat(g.displayUnitsFactor, 2);
        XCVSFlagSet set;
        for (int bit : g.bits)
            set.set(static_cast<size_t>(bit));
        v->setFlags(set);
        Domain::GenericModbus::VariableModBusMetaData metadata;
        metadata.setFamily(XCWString(g.family));
        metadata.setPhase(XCWString(g.phase));
        metadata.setType(XCWString(g.type));
        metadata.setOrder(g.order);
        v->setMetadata(metadata);
        ASSERT_TRUE(d.getVariables()->insertVariable(v));
    }

protected:
    // The grouped view of the device (the type given), with the layout
    // properties given (the fixed ones by default).
    std::string view(SelectionFixtureDriver& d, const wchar_t* type = L"TEXT",
                     ApplicationGenericModbusLayoutPropertiesFixed* layoutProperties = nullptr) {
        InfrastructureGenericModbusPropertiesFromJsonFile properties(familiesPath);
        ApplicationGenericModbus application(&properties);
        ApplicationGenericModbusLayoutPropertiesFixed fixed;
        ApplicationGenericModbusLayout layout(layoutProperties ? layoutProperties : &fixed);
        TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases creator(&d, &metrics, application, application,
                                                                    layout);
        XmlDocument out;
        EXPECT_EQ(creator.createXml(out, XCWString(type)), 1);
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }

    static XCEngineHttpHooks* hooks;
    static XCTelvaroFlags* flags;
    XCDriverLayoutMetrics metrics;
    XCWString familiesPath;
};

XCEngineHttpHooks* GenericModbusTextView::hooks = nullptr;
XCTelvaroFlags* GenericModbusTextView::flags = nullptr;

const wchar_t kGroupedVolts[] = L"#V";

// Every kind of tab: two type tabs (the voltages with phases, the power
// without, forceable), the ARMV tab (a nested tab of its one type), the
// pulse counters (type NONE, shown directly, rows named by their variables),
// a numeric variable without metadata, digital families in two groups and
// one unknown, a binary variable without metadata.
void addGroupedFixture(SelectionFixtureDriver& d) {
    const GroupedVariable variables[] = {
        {L"VL1", true, "Voltage L1", L"VPN", L"L1", L"INSTANTANEOUS", 1, {4}, kGroupedVolts, 0},
        {L"VL2", true, "Voltage L2", L"VPN", L"L2", L"INSTANTANEOUS", 1, {4}, kGroupedVolts, 0},
        {L"VL3", true, "Voltage L3", L"VPN", L"L3", L"INSTANTANEOUS", 1, {4}, kGroupedVolts, 3},
        {L"VMAX", true, "Voltage max", L"VPN", L"III", L"MAXIMUM", 1, {4}, kGroupedVolts, 3},
        {L"PSET", true, "Power set point", L"PT", L"NONE", L"INSTANTANEOUS", 1, {3, 4}, nullptr, 0},
        {L"H1A", true, "Harmonic 1 L1", L"ARMV", L"L1", L"INSTANTANEOUS", 1, {4}, kGroupedVolts, 0},
        {L"H1B", true, "Harmonic 1 L2", L"ARMV", L"L2", L"INSTANTANEOUS", 1, {4}, kGroupedVolts, 0},
        {L"H2A", true, "Harmonic 2 L1", L"ARMV", L"L1", L"INSTANTANEOUS", 2, {4}, nullptr, 0},
        {L"PC1", true, "Pulses one", L"PC", L"NONE", L"NONE", 1, {4}, nullptr, 0},
        {L"PC2", true, "Pulses two", L"PC", L"NONE", L"NONE", 2, {3, 4}, nullptr, 0},
        {L"RAW", true, "Raw register", L"", L"", L"", 1, {4}, nullptr, 0},
        {L"ALM", false, "Alarm", L"ALM", L"", L"", 1, {4}, nullptr, 0},
        {L"DOOR", false, "Door", L"DOOR", L"", L"", 1, {4}, nullptr, 0},
        {L"XF", false, "Loose family", L"XFAM", L"", L"", 1, {4}, nullptr, 0},
        {L"LOOSE", false, "Loose bit", L"", L"", L"", 1, {4}, nullptr, 0},
    };
    uint32_t code = 100;
    for (const GroupedVariable& v : variables)
        GenericModbusTextView::addGroupedVariable(d, code++, v);
}

const std::string kGroupedTopTab = "/varsViewer/horizontal/vertical/horizontal/vertical/horizontal/tab";

TEST_F(GenericModbusTextView, TabsRowsAndBoxesOfEveryKind) {
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addGroupedFixture(d);
    const std::string xml = view(d);
    expectSelectionGolden(xml, "GmodbusGroupedText");
    EXPECT_EQ(selectionXpath(xml, "string(/varsViewer/type)"), "TEXT");

    // Type tabs, family-group tabs, numerical, digital (groups by name).
    const char* const sheets[] = {"IDS_00101", "IDS_00102", "IDS_00203", "IDS_00204",
                                  "IDS_34206", "IDS_00206", "IDS_00205", "IDS_32260"};
    EXPECT_EQ(selectionXpath(xml, "count(" + kGroupedTopTab + "/sheet)"), "8") << xml;
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(selectionXpath(xml, "string(" + kGroupedTopTab + "/sheet[" + std::to_string(k + 1) +
                                          "]/text/textId)"),
                  sheets[k])
            << "sheet " << k + 1;
    EXPECT_EQ(selectionXpath(xml, "string(" + kGroupedTopTab + "/sheet[1]/image/image64)"), "aWNvbg==");

    // A row: name 36 %, four columns of 16 % (no III here: an empty gap);
    // the unit text is the first variable's, the factor each variable's.
    const std::string voltRow = "(//box[text/textId='IDS_00201'])[1]//horizontal[label][1]";
    EXPECT_EQ(selectionXpath(xml, "string(" + voltRow + "/label/size)"), "36");
    EXPECT_EQ(selectionXpath(xml, "count(" + voltRow + "/value[size=16])"), "3");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltRow + "/gap[last()-1]/size)"), "16")
        << "no III instantaneous";
    EXPECT_EQ(selectionXpath(xml, "string(" + voltRow + "/label/text/textStr)"), " (V)");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltRow + "/value[3]/variable/factor)"), "-3");
    EXPECT_EQ(selectionXpath(xml, "string(" + voltRow + "/value[3]/variable/decimals)"), "2");
    // The maximum of volts shown in kilovolts.
    EXPECT_EQ(selectionXpath(xml, "string(" + kGroupedTopTab +
                                      "/sheet[2]//box[text/textId='IDS_00201']//label/text/textStr)"),
              " (kV)");
    // The force button beside the forceable value only.
    EXPECT_EQ(selectionXpath(xml, "count(//forceValues)"), "2");
    EXPECT_EQ(selectionXpath(xml, "string((//forceValues)[1]/variable/id)"), "G.PSET") << xml;
    EXPECT_EQ(selectionXpath(xml, "string((//forceValues)[1]/../value/size)"), "50");
    // The phase header over the type with phases; the two boxes of the
    // instantaneous type in two columns of 50 %.
    const std::string instant = kGroupedTopTab + "/sheet[1]";
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "//box[hide='T'])"), "2");
    EXPECT_EQ(
        selectionXpath(xml, "string((" + instant + "//box[hide='T'])[1]/horizontal/label[4]/text/textStr)"),
        "III");
    EXPECT_EQ(selectionXpath(xml, "count(" + instant + "/vertical/horizontal/vertical[size=50])"), "2");
    // ARMV: a nested tab of its one type; order 1 has the custom text and
    // the volts, order 2 the family's text and its order.
    EXPECT_EQ(selectionXpath(xml, "count(" + kGroupedTopTab + "/sheet[3]//tab/sheet)"), "1");
    const std::string armv = kGroupedTopTab + "/sheet[3]//box[text/textId='IDS_00203']";
    EXPECT_EQ(selectionXpath(xml, "string((" + armv + "//label)[1]/text/textId)"), "IDS_00818");
    EXPECT_EQ(selectionXpath(xml, "string((" + armv + "//label)[1]/text/textStr)"), " (V)");
    EXPECT_EQ(selectionXpath(xml, "string((" + armv + "//label)[2]/text/textId)"), "IDS_00303");
    EXPECT_EQ(selectionXpath(xml, "string((" + armv + "//label)[2]/text/textStr)"), " 2");
    // Pulse counters: type NONE shown without nested tab or phase header,
    // each row named by its variable.
    const std::string pulses = kGroupedTopTab + "/sheet[4]";
    EXPECT_EQ(selectionXpath(xml, "count(" + pulses + "//tab)"), "0");
    EXPECT_EQ(selectionXpath(xml, "count(" + pulses + "//box[hide='T'])"), "0");
    EXPECT_EQ(selectionXpath(xml, "string((" + pulses + "//label)[2]/text/textStr)"), "Pulses two");
    // The general digital tab: the unknown family first, then the box of the
    // variables without metadata.
    const std::string general = kGroupedTopTab + "/sheet[8]";
    EXPECT_EQ(selectionXpath(xml, "string((" + general + "//box)[1]/text/textStr)"), "XFAM");
    EXPECT_EQ(selectionXpath(xml, "string((" + general + "//box)[2]/text/textId)"), "IDS_32260");
    // The same request gives the same document.
    EXPECT_EQ(view(d), xml);
}

TEST_F(GenericModbusTextView, BoxesHoldAtMost25Rows) {
    struct Case {
        int rows;
        const char* boxes;
        const char* full;   // boxes of 25 rows
        const char* single; // boxes of 1 row
    };
    const Case cases[] = {{25, "1", "1", "0"}, {26, "2", "1", "1"}, {51, "3", "2", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        std::vector<std::wstring> names;
        for (int i = 0; i < c.rows; ++i)
            names.push_back(L"F" + std::to_wstring(100 + i));
        for (int i = 0; i < c.rows; ++i)
            addGroupedVariable(d, static_cast<uint32_t>(i + 1),
                               {names[static_cast<size_t>(i)].c_str(),
                                true,
                                "v",
                                names[static_cast<size_t>(i)].c_str(),
                                L"NONE",
                                L"INSTANTANEOUS",
                                1,
                                {4},
                                nullptr,
                                0});
        const std::string xml = view(d);
        // Families missing from the file: the group "UNKNOWN" (text 33896).
        const std::string box = "//box[text/textId='IDS_33896']";
        EXPECT_EQ(selectionXpath(xml, "count(" + box + ")"), c.boxes);
        EXPECT_EQ(selectionXpath(xml, "count(" + box + "[count(.//horizontal[label])=25])"), c.full);
        EXPECT_EQ(selectionXpath(xml, "count(" + box + "[count(.//horizontal[label])=1])"), c.single);
        // Boxes are dealt alternately into two columns: the first and the
        // third on the left.
        if (c.rows == 51) {
            EXPECT_EQ(selectionXpath(xml, "count(//vertical[size=50][1]//box)"), "2");
        }
        EXPECT_EQ(selectionXpath(xml, "count(//box[hide='T'])"), "0") << "no phase in any row";
    }
}

TEST_F(GenericModbusTextView, StatusFrameAloneBeforeTheFirstReading) {
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addGroupedFixture(d);
    d.setStatus(XCDriver::STATUS_NOINIT);
    const std::string xml = view(d, L"");
    EXPECT_EQ(selectionXpath(xml, "string(/varsViewer/type)"), "TEXT");
    EXPECT_EQ(selectionXpath(xml, "count(//status)"), "1");
    EXPECT_EQ(selectionXpath(xml, "count(//tab)+count(//label)"), "0") << xml;
}

TEST_F(GenericModbusTextView, AnalogIsNotThisView) {
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addGroupedFixture(d);
    InfrastructureGenericModbusPropertiesFromJsonFile properties(familiesPath);
    ApplicationGenericModbus application(&properties);
    ApplicationGenericModbusLayoutPropertiesFixed fixed;
    ApplicationGenericModbusLayout layout(&fixed);
    TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases creator(&d, &metrics, application, application,
                                                                layout);
    XmlDocument out;
    EXPECT_EQ(creator.createXml(out, XCWString(L"ANALOG")), 0);
    EXPECT_FALSE(out.hasRoot());
}

TEST_F(GenericModbusTextView, FailureHalfWayEscapesAndFreesWhatWasBuilt) {
    SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addGroupedFixture(d);
    InfrastructureGenericModbusPropertiesFromJsonFile properties(familiesPath);
    ApplicationGenericModbus application(&properties);
    GroupedThrowingLayoutProperties throwing;
    ApplicationGenericModbusLayout layout(&throwing);
    TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases creator(&d, &metrics, application, application,
                                                                layout);
    XmlDocument out;
    // The rows of ARMV order 1 and the type tabs are built when the row of
    // order 2 fails; the sanitizer build checks that nothing leaks.
    EXPECT_THROW(creator.createXml(out, XCWString(L"TEXT")), Domain::CoreExceptionNS::CoreException);
}

TEST_F(GenericModbusTextView, ChoiceOfTheView) {
    struct Case {
        const char* viewSetup; // null: none
        const wchar_t* type;
        bool text;
    };
    const Case cases[] = {
        {nullptr, L"TEXT", true},
        {nullptr, L"", true},
        {nullptr, L"ANALOG", false},
        {"<viewSetup><representation>Analog</representation></viewSetup>", L"", false},
        {"<viewSetup><representation>Analog</representation></viewSetup>", L"TEXT", true},
        {"<viewSetup><representation>analog</representation></viewSetup>", L"", true},
        {"<viewSetup/>", L"other", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewSetup ? c.viewSetup : "no view set-up"));
        XmlDocument setup;
        if (c.viewSetup) {
            ASSERT_TRUE(setup.parse(c.viewSetup));
        }
        EXPECT_EQ(
            XCUsrGMODBUS::isTextViewRequested(c.viewSetup ? setup.getRoot() : nullptr, XCWString(c.type)),
            c.text);
    }

    InfrastructureGenericModbusPropertiesFromJsonFile properties(familiesPath);
    ApplicationGenericModbus application(&properties);
    {
        SCOPED_TRACE("metadata only on a variable without the SCADA flag");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        addGroupedVariable(d, 1, {L"HIDDEN", true, "h", L"VPN", L"L1", L"INSTANTANEOUS", 1, {5}, nullptr, 0});
        addGroupedVariable(d, 2, {L"PLAIN", true, "p", L"", L"", L"", 1, {0, 4, 33}, nullptr, 0});
        EXPECT_TRUE(XCUsrGMODBUS::hasValidatedGenericModbusMetadata(application, &d));
        XCUsrGMODBUS::GenericModbusVariableCollection collection;
        XCUsrGMODBUS::collectGenericModbusVariables(application, &d, collection);
        EXPECT_TRUE(collection.lacksScadaFlag);
        EXPECT_FALSE(collection.hasValidatedMetadata);
        ASSERT_EQ(collection.variables.size(), 1u);
        EXPECT_EQ(std::string(collection.variables[0]->getFlags().data()),
                  "1" + std::string(28, '0') + "1" + "000" + "1");
        EXPECT_EQ(collection.numericRecords.size(), 1u);
    }
    {
        SCOPED_TRACE("no accepted metadata: a bad phase, an unknown family, digital without family");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        addGroupedVariable(d, 1, {L"A", true, "a", L"VPN", L"L4", L"INSTANTANEOUS", 1, {4}, nullptr, 0});
        addGroupedVariable(d, 2, {L"B", true, "b", L"UNKNOWN", L"L1", L"INSTANTANEOUS", 1, {4}, nullptr, 0});
        addGroupedVariable(d, 3, {L"C", false, "c", L"", L"", L"", 1, {4}, nullptr, 0});
        EXPECT_FALSE(XCUsrGMODBUS::hasValidatedGenericModbusMetadata(application, &d));
        addGroupedVariable(d, 4, {L"D", false, "d", L"DOOR", L"", L"", 1, {4}, nullptr, 0});
        EXPECT_TRUE(XCUsrGMODBUS::hasValidatedGenericModbusMetadata(application, &d));
    }
    {
        SCOPED_TRACE("no Modbus variable: the empty frame");
        SelectionFixtureDriver d(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
        d.add(1, L"PLAIN", {4});
        const std::string xml = view(d);
        EXPECT_EQ(selectionXpath(xml, "count(//tab)+count(//label)"), "0") << xml;
        EXPECT_EQ(selectionXpath(xml, "count(//status)"), "1");
    }
}

// The registered view of the Generic Modbus types: a device with metadata
// asks for the families file (the test's share folder has none), so the
// request fails with a log line; the same device in the analog form and a
// device without metadata are built.
TEST_F(GenericModbusTextView, RegisteredViewFailsWithoutFamiliesFile) {
    registerViewsGeneric();
    SelectionFixtureDriver grouped(L"GMODBUS", L"G", new XCDriverVarsDeviceGMODBUS());
    addGroupedFixture(grouped);
    SelectionFixtureDriver plain(L"GMODBUS", L"P", new XCDriverVarsDeviceGMODBUS());
    addGroupedVariable(plain, 1, {L"RAW", true, "Raw register", L"", L"", L"", 1, {4}, nullptr, 0});
    const XmlDocument params;
    initLogSystem(L"ERR", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    XmlDocument failed;
    const int result =
        callViewCallback(&grouped, failed, XCWString(L"TEXT"), &metrics, XCWString(L"G"), params);
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_EQ(result, kViewCallbackFailed);
    EXPECT_NE(
        log.find("of device 'G' failed (code 3): File '/usr/share/telvaro/driverJson/gmodbus_families.json' "
                 "is missing!"),
        std::string::npos)
        << log;
    struct Case {
        SelectionFixtureDriver* device;
        const wchar_t* type;
        const char* form;
    };
    const Case cases[] = {{&grouped, L"ANALOG", "ANALOG"}, {&plain, L"TEXT", "TEXT"}};
    for (const Case& c : cases) {
        XmlDocument out;
        EXPECT_EQ(callViewCallback(c.device, out, XCWString(c.type), &metrics, XCWString(L"G"), params), 1);
        EXPECT_EQ(selectionXpath(selectionText(out), "string(/varsViewer/type)"), c.form);
    }
}

// Records handed to the binary pages, by name.
class GroupedRecordingDigitalCreator : public XCUsrGMODBUS::ITextViewXmlDigitalVariablesCreator {
public:
    XCDriverLayout* buildDigitalVariables(XCUsrGMODBUS::VariableRecordList& records) override {
        names.clear();
        for (const XCUsrGMODBUS::VariableRecord& record : records)
            names += std::string(record.name.data(), record.name.data() + record.name.length()) + " ";
        return records.empty() ? nullptr : new XCDriverLayoutVertical(nullptr);
    }
    std::string names;
};

TEST(GenericModbusTextViewParts, TranslationSelectionTypesAndDigitalFamilies) {
    XCUsrGMODBUS::FamilyToVariableDataTranslator translator;
    struct TranslateCase {
        const wchar_t* name;
        const wchar_t* group;
        int order;
        bool valid;
        size_t texts;
        const wchar_t* second;
    };
    const TranslateCase translations[] = {
        {L"VPN", L"G", -1, true, 1, nullptr}, {L"VPN", L"G", 0, true, 2, L" 0"},
        {L"VPN", L"G", 12, true, 2, L" 12"},  {L"", L"G", 3, true, 2, L" 3"},
        {L"", L"", 3, false, 0, nullptr},
    };
    for (const TranslateCase& c : translations) {
        const Domain::GenericModbus::VariableModbusText text(static_cast<int32_t>(301));
        const Domain::GenericModbus::VariableModbusFamily family(XCWString(c.name), XCWString(c.group),
                                                                 &text);
        const XCUsrGMODBUS::FamilyVariableData data = translator.translate(family, c.order);
        EXPECT_EQ(data.valid, c.valid) << c.order;
        ASSERT_EQ(data.texts.size(), c.texts);
        if (c.valid) {
            EXPECT_EQ(data.firstKind, 0);
            EXPECT_EQ(data.lastKind, 3);
            EXPECT_TRUE(data.texts[0].text.equals(L"IDS_00301"));
        }
        if (c.second) {
            EXPECT_TRUE(data.texts[1].text.equals(c.second));
        }
    }

    // Selection types: the first character is the highest bit of the text;
    // only "0" and "1" are read.
    EXPECT_TRUE(XCUsrGMODBUS::selectionTypesFromText(XCString("1000")).test(3));
    EXPECT_FALSE(XCUsrGMODBUS::selectionTypesFromText(XCString("0111")).test(3));
    EXPECT_TRUE(
        XCUsrGMODBUS::selectionTypesFromText(XCString(("1" + std::string(33, '0')).c_str())).test(33));
    EXPECT_THROW(XCUsrGMODBUS::selectionTypesFromText(XCString("10x1")), std::invalid_argument);

    // A digital family box takes the variables of its family exactly; a
    // family whose name is a prefix of another takes none of the other's.
    GroupedRecordingDigitalCreator digital;
    XCUsrGMODBUS::TextViewDigitalVariablesBoxCreator boxes(digital);
    XCUsrGMODBUS::DigitalRowEntryList entries(3);
    const wchar_t* const families[] = {L"DOOR", L"DOORS", L"DOOR"};
    const wchar_t* const names[] = {L"D1", L"D2", L"D3"};
    for (size_t i = 0; i < 3; ++i) {
        entries[i].family = XCWString(families[i]);
        entries[i].record.name = XCWString(names[i]);
    }
    const Domain::GenericModbus::VariableModbusText doorText(XCWString(L"Doors"));
    const Domain::GenericModbus::VariableModbusFamily door(XCWString(L"DOOR"), XCWString(L"G"), &doorText);
    std::unique_ptr<XCDriverControl> box(boxes.createFamilyBox(XCWString(L"IDS_00306"), door, entries));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(digital.names, "D1 D3 ");
    ASSERT_EQ(box->getTexts().size(), 1u);
    EXPECT_TRUE(box->getTexts()[0]->text.equals(L"IDS_00306"));
    const Domain::GenericModbus::VariableModbusFamily other(XCWString(L"DOO"), XCWString(L"G"), &doorText);
    EXPECT_EQ(boxes.createFamilyBox(XCWString(L"x"), other, entries), nullptr);
    std::unique_ptr<XCDriverControl> all(boxes.createBox(XCWString(L"IDS_32260"), entries));
    EXPECT_EQ(digital.names, "D1 D2 D3 ");
    EXPECT_EQ(boxes.createBox(XCWString(L"IDS_32260"), XCUsrGMODBUS::DigitalRowEntryList()), nullptr);
}

} // namespace
