#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "engine/XCEngineHttpHooks.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "platform/XCHostPath.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/text/TextEncoding.h"
#include "selections/XCTelvaroFlags.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "views/ViewTestSupport.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlDynamicImage.h"
#include "views/framework/XCDriverControlFasorGraph.h"
#include "views/framework/XCDriverControlFilterDialog.h"
#include "views/framework/XCDriverControlFireSensor.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlGraph.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlParkingDisplay.h"
#include "views/framework/XCDriverControlParkingNPVMS.h"
#include "views/framework/XCDriverControlParkingREJES.h"
#include "views/framework/XCDriverControlParkingRIzuviza.h"
#include "views/framework/XCDriverControlParkingSensor.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverControlResetMaximeter.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlShowDevice.h"
#include "views/framework/XCDriverControlShowDeviceEvents.h"
#include "views/framework/XCDriverControlShowLogger.h"
#include "views/framework/XCDriverControlStatus.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverControlXML.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCMatrix.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// A widget of every kind of the vocabulary, filled so that each writes its
// particular children. textKindsOnly keeps the kinds that have a streamed
// form.
void addEveryWidgetKind(XCDriverLayout& layout, const XCDriverLayoutMetrics& metrics, bool textKindsOnly) {
    const SelectionTypeSet graphTypes = XCTelvaroFlags::instance().getMask(2);
    auto label = new XCDriverControlLabel();
    label->id = L"caption&1";
    label->addText(L"IDS_00100");
    layout.addControl(label, 5, true);

    auto value = new XCDriverControlValue();
    value->displayType = 32;
    value->setVariable(L"Meter.VI1", graphTypes, -1, 2, false);
    value->addConditionBegin(L"Meter.AI1", 1.5);
    layout.addControl(value, 5, true);

    auto bar = new XCDriverControlBar();
    bar->addVariable(L"Meter.AI1", SelectionTypeSet(), 0, 1, 4, 16);
    bar->applyLimitZones(0x0E, 230.0, 5, 10, 5, 10);
    bar->addAnnotationWithText(230.0, 230.0, 8, 1);
    layout.addControl(bar, 5, true);

    auto resetMaxMin = new XCDriverControlResetMaxMin();
    resetMaxMin->setDeviceAndImage(L"Meter", L"missing.png");
    resetMaxMin->addText(L"Reset");
    layout.addControl(resetMaxMin, 5, true);

    auto box = new XCDriverControlBox();
    box->addText(L"Box");
    box->layout = new XCDriverLayoutVertical(&metrics);
    box->layout->addControl(new XCDriverControlLabel(), 50, true);
    layout.addControl(box, 5, true);

    auto tab = new XCDriverControlTab();
    XCDriverControlTab::Sheet* sheet = tab->addSheet(new XCDriverLayoutVertical(&metrics), L"");
    tab->addSheetText(sheet, L"First");
    layout.addControl(tab, 5, true);

    layout.addControl(new XCDriverControlStatus(), 5, true);

    // One variable: further ones are written differently in the two forms.
    auto check = new XCDriverControlCheck();
    check->state = 1;
    check->addVariable(L"Meter.VI1");
    check->checkedImageId = L"IMG-CHECKED";
    check->uncheckedImageId = L"IMG-UNCHECKED";
    layout.addControl(check, 5, true);

    auto condition = new XCDriverControlCondition();
    XCDriverControlCondition::SCondition* range = condition->addCondition(L"Meter.DI1", 0.0, 0.5);
    condition->addConditionImage(range, L"IMG-OFF", nullptr, 16, 16, true, true);
    condition->addConditionForceValue(range, L"Meter.DO1", 1.0);
    condition->addConditionRequestMsgText(range, L"IDS_00200");
    XCDriverControlCondition::SDisplay* fallback = condition->addConditionTextFromStrings(
        condition->getDefaultCondition(), {XCWString(L"Unknown")}, L"Arial", 8.0, 1, 16, 16, 0xFF, 60);
    condition->addDisplayTooltip(fallback, L"tip");
    layout.addControl(condition, 5, true);

    auto force = new XCDriverControlForceValues();
    force->setImage(L"IMG-FORCE", true);
    XCDriverControlForceValues::SVariable* forced = force->addVariable(L"Meter.DO1", 1.0, true);
    force->addVariableCondition(forced, L"Meter.DI1", 0.0, 0.0);
    force->addEnableCondition(L"Meter.DI2", 1.0, 1.0);
    force->addRequestMsgText(L"IDS_00300");
    layout.addControl(force, 5, true);

    if (!textKindsOnly) {
        auto logger = new XCDriverControlShowLogger();
        logger->addVariable(L"Meter.VI1");
        logger->period = 7;
        logger->grouping = 3;
        layout.addControl(logger, 5, true);
        auto events = new XCDriverControlShowDeviceEvents();
        events->devices.emplace_back(L"Meter");
        events->grouping = 0;
        layout.addControl(events, 5, true);
    }

    auto image = new XCDriverControlImage();
    image->imageId = L"IMG-STATIC";
    layout.addControl(image, 5, true);

    if (!textKindsOnly) {
        auto maximeter = new XCDriverControlResetMaximeter();
        maximeter->setIdDeviceAndImage(L"reset1", L"Meter", L"");
        layout.addControl(maximeter, 5, true);
    }

    auto setup = new XCDriverControlSetupDialog();
    setup->setIdAndImage(L"setup1", L"");
    setup->addParameter(L"page", L"a<b>&\"c'");
    layout.addControl(setup, 5, true);

    if (!textKindsOnly) {
        auto fasors = new XCDriverControlFasorGraph();
        XCDriverControlFasorGraph::SScale* scale = fasors->addScale(1, L"V", 250.0);
        XCDriverControlFasorGraph::XCFasor* measured = fasors->addFasor(2, 0xFF0000);
        measured->scale = scale;
        measured->moduleVariable = L"Meter.V1";
        measured->degreesVariable = L"Meter.PHV1";
        measured->label.emplace_back(L"V1");
        XCDriverControlFasorGraph::XCFasor* fixed = fasors->addFixedFasor(1, 0x00FF00);
        fixed->moduleValue = 100.0;
        fixed->degreesValue = 120.0;
        fasors->addCircle(1, 0x808080, 230.0);
        fasors->addLegend(2, {XCWString(L"Q2")});
        layout.addControl(fasors, 5, true);

        auto sensor = new XCDriverControlParkingSensor();
        sensor->sensorName = L"S1";
        sensor->type = L"BAY";
        sensor->horizontalAlign = 0;
        layout.addControl(sensor, 5, true);
        auto display = new XCDriverControlParkingDisplay();
        display->displayName = L"D1";
        display->arrowType = 3;
        display->digitColor = 0xFF;
        layout.addControl(display, 5, true);
        auto multi = new XCDriverControlParkingRIzuviza();
        multi->displayName = L"M1";
        multi->matrixColor = 0x1234;
        multi->counter = 42;
        layout.addControl(multi, 5, true);
        auto dynamic = new XCDriverControlDynamicImage();
        dynamic->variable = L"Meter.DI1";
        layout.addControl(dynamic, 5, true);
        auto sign = new XCDriverControlParkingNPVMS();
        sign->displayName = L"N1";
        layout.addControl(sign, 5, true);
        auto filter = new XCDriverControlFilterDialog();
        filter->setIdAndImage(L"filter1", L"");
        filter->addParameter(L"from", nullptr);
        layout.addControl(filter, 5, true);
        auto controller = new XCDriverControlParkingREJES();
        controller->controllerName = L"R1";
        layout.addControl(controller, 5, true);
        auto fire = new XCDriverControlFireSensor();
        fire->sensorName = L"F1";
        layout.addControl(fire, 5, true);
    }

    auto showDevice = new XCDriverControlShowDevice();
    showDevice->setDeviceAndImage(L"Other", L"");
    layout.addControl(showDevice, 5, true);

    if (!textKindsOnly) {
        auto graph = new XCDriverControlGraph();
        graph->setup(1, 100, true, XCWString(L"SOLID"), 0xFFFFFF);
        graph->addVariable(L"NoSuchDevice.VI1", 0xFF, 1, 0, 4, 2);
        layout.addControl(graph, 5, true);
    }

    auto xml = new XCDriverControlXML();
    xml->fragment = "<custom a=\"1\"><part>x &amp; y</part></custom>";
    layout.addControl(xml, 5, true);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string thisFolder() {
    std::string path = __FILE__;
    return path.substr(0, path.find_last_of('/'));
}

std::string formatted(const std::string& xml) {
    ProgramResult result = runProgram({"/usr/bin/xmllint", "--format", "-"}, xml);
    return result.exitCode == 0 ? result.output : "<not well-formed>";
}

ViewBothForms writeLayoutBothForms(XCDriverLayout& layout) {
    return viewBothForms([&](XmlNode* root) { layout.writeXml(root); },
                         [&](XCHttpResponse& out) { layout.writeText(&out); });
}

class WidgetVocabulary : public ::testing::Test {
protected:
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
};

TEST_F(WidgetVocabulary, EveryKindInOneLayoutMatchesItsGoldenDocumentAndTheStreamMatchesTheTextKinds) {
    XCDriverLayoutVertical all(&metrics);
    addEveryWidgetKind(all, metrics, false);
    std::vector<int> kinds;
    for (const XCDriverLayoutItem& item : all.getItems())
        kinds.push_back(static_cast<XCDriverControl*>(item.target)->getControlType());
    EXPECT_EQ(kinds.size(), 27u) << "every kind outside the input widgets";

    const ViewBothForms both = writeLayoutBothForms(all);
    const std::string document = formatted(both.dom);
    ASSERT_NE(document, "<not well-formed>");
    // TELVARO_WRITE_GOLDEN=<file> writes the document for review after an
    // intended change of the vocabulary.
    if (const char* out = std::getenv("TELVARO_WRITE_GOLDEN"))
        std::ofstream(out, std::ios::binary) << document;
    EXPECT_SAME_TEXT(document, readWholeFile(thisFolder() + "/AllWidgetKinds.golden.xml"));

    XCDriverLayoutVertical textKinds(&metrics);
    addEveryWidgetKind(textKinds, metrics, true);
    EXPECT_EQ(textKinds.getItems().size(), 14u);
    const std::string textDocument = writeLayoutBothForms(textKinds).dom;
    const std::string streamed = viewCanonical(both.text);
    ASSERT_NE(streamed, "<not well-formed>");
    EXPECT_EQ(streamed, viewCanonical(textDocument));
}

struct LimitZoneCase {
    const char* name;
    bool bar;
    int flags;
    double nominal;
    double limits[4];
    std::vector<std::vector<double>> zones; // begin, end, colour of the zone
};

TEST_F(WidgetVocabulary, LimitZonesFollowTheLimitsOnBothScales) {
    const std::vector<LimitZoneCase> cases = {
        {"value percent",
         false,
         0x0E,
         230.0,
         {5, 10, 5, 10},
         {{155.25, 207, 255},
          {207, 218.5, 65535},
          {241.5, 253, 65535},
          {253, 316.25, 255},
          {218.5, 241.5, 65280}}},
        {"bar percent",
         true,
         0x0E,
         230.0,
         {5, 10, 5, 10},
         {{201.25, 207, 255},
          {207, 218.5, 3595775},
          {241.5, 253, 3595775},
          {253, 258.75, 255},
          {218.5, 241.5, 5828967}}},
        {"equal limits leave the warning out, maximum only",
         false,
         0x02,
         100.0,
         {120, 120, 0, 0},
         {{120, 150, 255}, {90, 120, 65280}}},
        {"power factor both sides",
         false,
         0x26,
         1.0,
         {-0.95, -0.9, 0.95, 0.9},
         {{0.0, 0.9, 255}, {0.9, 0.95, 65535}, {1.05, 1.1, 65535}, {1.1, 2.0, 255}, {0.95, 1.05, 65280}}},
        {"nominal zero", false, 0x0E, 0.0, {5, 10, 5, 10}, {}},
    };
    for (const LimitZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> got;
        if (c.bar) {
            XCDriverControlBar bar;
            bar.addVariable(L"M.AI1", SelectionTypeSet(), 0, 1, 4, 16);
            bar.applyLimitZones(c.flags, c.nominal, c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
            for (const XCDriverControlBar::Zone* zone : bar.getZones())
                got.push_back({zone->begin, zone->end, static_cast<double>(zone->barColor)});
        } else {
            XCDriverControlValue value;
            value.applyLimitZones(c.flags, c.nominal, c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
            for (const XCDriverControlValue::Zone* zone : value.getZones())
                got.push_back({zone->begin, zone->end, static_cast<double>(zone->backColor)});
        }
        ASSERT_EQ(got.size(), c.zones.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i][0], c.zones[i][0], 1e-9) << "zone " << i;
            EXPECT_NEAR(got[i][1], c.zones[i][1], 1e-9) << "zone " << i;
            EXPECT_EQ(got[i][2], c.zones[i][2]) << "zone " << i;
        }
    }
}

TEST_F(WidgetVocabulary, LimitsScaleByTheValueFactorAndABarWithoutVariablesGetsNoZones) {
    XCDriverControlValue value;
    value.setVariable(L"M.VI1", SelectionTypeSet(), 1, 2, false);
    value.applyLimitZones(0x0E, 230.0, 5, 10, 5, 10);
    ASSERT_EQ(value.getZones().size(), 5u);
    EXPECT_NEAR(value.getZones()[0]->begin, 1552.5, 1e-9);

    XCDriverControlBar bar;
    bar.applyLimitZones(0x0E, 230.0, 5, 10, 5, 10);
    bar.applyLimitZones(0x26, 1.0, -0.95, -0.9, 0.95, 0.9);
    EXPECT_TRUE(bar.getZones().empty());
}

TEST_F(WidgetVocabulary, ValueZonesHaveNineDecimalsInADocumentAndThreeInAStream) {
    XCDriverControlValue value;
    value.setVariable(L"M.VI1", SelectionTypeSet(), 0, 2, false);
    value.addZone(0x03, 1.5, 2.25, 0, 0);
    const ViewBothForms both = viewBothForms([&](XmlNode* root) { value.writeXml(root, 10, false); },
                                             [&](XCHttpResponse& out) { value.writeText(out, 10, false); });
    EXPECT_EQ(viewXpath(both.dom, "string(//zone)"), "1.5000000002.250000000");
    EXPECT_EQ(viewXpath(both.text, "string(//zone)"), "1.5002.250");
}

TEST_F(WidgetVocabulary, DigitalRuleReadsTheCodeAndTheDevice) {
    const struct {
        const wchar_t* name;
        bool neverDigital;
        bool digital;
    } cases[] = {
        {L"Meter.DI3", false, true},  {L"Meter.DI", false, true},          {L"Meter.DO12", false, true},
        {L"Meter.DIX", false, false}, {L"Meter.VI1", false, false},        {L"R$Remote.DI3", false, false},
        {L"Meter.DI3", true, false},  {L"scope@q:Meter.DO1", false, true},
    };
    for (const auto& c : cases) {
        XCDriverControlValue value;
        value.setVariable(c.name, SelectionTypeSet(), 1, 3, c.neverDigital);
        EXPECT_EQ(value.isDigital, c.digital) << XCString(c.name).data();
    }
    XCDriverControlValue digital;
    digital.setVariable(L"Meter.DI3", SelectionTypeSet(), 1, 3, false);
    digital.addZone(0x1F, 0, 1, 0, 0);
    XmlDocument document;
    digital.writeXml(document.createRoot(L"doc"), 10, false);
    XCString text;
    document.toString(text, false);
    EXPECT_EQ(viewXpath(text.data(), "count(/doc/digitalValue/zone) + count(//factor)"), "0");
    EXPECT_EQ(viewXpath(text.data(), "string(/doc/digitalValue/type)"), "NORMAL");
}

TEST_F(WidgetVocabulary, ResetButtonEmbedsItsImageFileAndLeavesOutAMissingOne) {
    ScratchFolder root;
    // The host root is read once per process: set it directly, so that an
    // earlier test of this program that mapped a path does not hide it.
    XCHostPath::setRoot(root.path());
    std::string picture;
    for (int i = 0; i < 700; ++i)
        picture.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    root.write("usr/share/telvaro/resources/reset.png", picture);
    // The setup reads the shipped driver tables of the share folder.
    ASSERT_EQ(::symlink((thisFolder() + "/../../share/driverJson").c_str(),
                        root.at("usr/share/telvaro/driverJson").c_str()),
              0);
    {
        XCTelvaroSetup setup;
        XCEngineHttpHooks hooks;
        XCDriverControlResetMaxMin found;
        found.setDeviceAndImage(L"Meter", L"reset.png");
        XCDriverControlResetMaxMin missing;
        missing.setDeviceAndImage(L"Meter", L"absent.png");
        const ViewBothForms both = viewBothForms(
            [&](XmlNode* root) {
                found.writeXml(root, 10, false);
                missing.writeXml(root, 10, false);
            },
            [&](XCHttpResponse& out) {
                found.writeText(out, 10, false);
                missing.writeText(out, 10, false);
            });
        for (const std::string& form : {both.dom, both.text}) {
            const std::string encoded = viewXpath(form, "string(/doc/resetMaxMin[1]/image/image64)");
            ProgramResult decoded = runProgram({"/usr/bin/base64", "-d"}, encoded);
            ASSERT_EQ(decoded.exitCode, 0);
            root.write("decoded.png", decoded.output);
            ProgramResult same = runProgram(
                {"/usr/bin/cmp", root.at("decoded.png"), root.at("usr/share/telvaro/resources/reset.png")});
            EXPECT_EQ(same.exitCode, 0) << same.output;
            EXPECT_EQ(viewXpath(form, "count(/doc/resetMaxMin[2]/image)"), "0");
            EXPECT_EQ(viewXpath(form, "string(/doc/resetMaxMin[2]/device)"), "Meter");
        }
    }
    XCHostPath::resetRoot();
}

TEST_F(WidgetVocabulary, UnparsedFragmentsAddNothingAndReferencesAreEscapedAlikeInBothForms) {
    XCDriverControlXML broken;
    broken.fragment = "<open><b>unclosed</open>";
    XCDriverControlXML script;
    script.fragment = "</doc><injected/>";
    XCDriverControlForceValues force;
    force.addVariable(L"Dev\"<&>'.DO1", 1.0, false);
    XCDriverControlSetupDialog setup;
    setup.setIdAndImage(L"id&<", L"");
    setup.addParameter(L"p\"", L"a<b>&c'");
    XCDriverControlGraph graph;
    graph.addVariable(L"No<Device>.VI1", 0, 0, 0, 0, 1);
    const ViewBothForms both = viewBothForms(
        [&](XmlNode* root) {
            broken.writeXml(root, 10, true);
            script.writeXml(root, 10, true);
            force.writeXml(root, 10, false);
            setup.writeXml(root, 10, false);
        },
        [&](XCHttpResponse& out) {
            broken.writeText(out, 10, true);
            script.writeText(out, 10, true);
            force.writeText(out, 10, false);
            setup.writeText(out, 10, false);
        });
    const std::string canonical = viewCanonical(both.text);
    ASSERT_NE(canonical, "<not well-formed>");
    EXPECT_EQ(canonical, viewCanonical(both.dom));
    EXPECT_EQ(viewXpath(both.text, "count(/doc/*)"), "2");
    EXPECT_EQ(viewXpath(both.text, "string(/doc/forceValues/variable/id)"), "Dev\"<&>'.DO1");
    EXPECT_EQ(viewXpath(both.text, "string(/doc/setupDialog/parameter/value)"), "a<b>&c'");

    // A graph whose variables do not bind keeps its subsets and has no axis
    // pair.
    XmlDocument document;
    graph.writeXml(document.createRoot(L"doc"), 10, false);
    XCString text;
    document.toString(text, false);
    EXPECT_EQ(viewXpath(text.data(), "count(//axis/*)"), "1");
    EXPECT_EQ(viewXpath(text.data(), "string(//subset/id)"), "No<Device>.VI1");
    EXPECT_EQ(viewXpath(text.data(), "count(//subset/title)"), "0");
}

TEST_F(WidgetVocabulary, StatusWritesItsElevenStatesInTheFixedOrder) {
    XCDriverControlStatus status;
    XmlDocument document;
    status.writeXml(document.createRoot(L"doc"), 10, false);
    XCString text;
    document.toString(text, false);
    EXPECT_EQ(viewXpath(text.data(), "count(//state)"), "11");
    std::string values;
    for (int i = 1; i <= 11; ++i) {
        values += viewXpath(text.data(), "concat(//state[" + std::to_string(i) + "]/value, ':', //state[" +
                                             std::to_string(i) + "]/text/textId, ':', count(//state[" +
                                             std::to_string(i) + "]/backgroundColor), ' ')");
    }
    EXPECT_EQ(values, "17:IDS_33066:0 129:IDS_34440:0 4:IDS_33067:0 2:IDS_00190:1 18:IDS_00186:1 "
                      "34:IDS_24511:1 66:IDS_00188:1 130:IDS_00189:1 258:IDS_33068:1 514:IDS_34658:1 "
                      "513:IDS_36138:0 ");
}

TEST_F(WidgetVocabulary, FactoryMakesKindsOneToEightAndNothingElse) {
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        XCDriverLayoutVertical layout(&metrics);
        XCDriverControl* made = layout.addNewControl(kind, 100);
        if (kind < 1 || kind > 8) {
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(layout.getOwnedControls().empty());
            EXPECT_TRUE(layout.getItems().empty());
            EXPECT_EQ(layout.createControlByType(kind), nullptr);
            EXPECT_TRUE(layout.getOwnedControls().empty());
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getControlType(), kind);
        ASSERT_EQ(layout.getOwnedControls().size(), 1u);
        ASSERT_EQ(layout.getItems().size(), 1u);
        EXPECT_EQ(layout.getItems()[0].target, made);
        EXPECT_EQ(layout.getItems()[0].size, 100);
        // The layout deletes it once (ASan reports a second deletion).
    }
}

TEST_F(WidgetVocabulary, CheckWritesPicturesOnlyWhenItHasThemInTheDocument) {
    XCDriverControlCheck check;
    check.addVariable(L"M.VI1");
    check.addVariable(L"M.VI2");
    XCWString out(L"kept");
    EXPECT_EQ(check.getVariable(out, -1), 0);
    EXPECT_EQ(check.getVariable(out, 2), 0);
    EXPECT_TRUE(out.equals(L"kept"));
    const ViewBothForms both = viewBothForms([&](XmlNode* root) { check.writeXml(root, 10, true); },
                                             [&](XCHttpResponse& out) { check.writeText(out, 10, true); });
    EXPECT_EQ(viewXpath(both.dom, "count(//checked) + count(//unchecked) + count(//font) + count(//state)"),
              "0");
    EXPECT_EQ(viewXpath(both.text, "count(//checked/*) + count(//unchecked/*)"), "0");
    EXPECT_EQ(viewXpath(both.text, "count(//checked) + count(//unchecked)"), "2");
    EXPECT_EQ(viewXpath(both.dom, "string(/doc/check/variable/id)"), "M.VI2");
    EXPECT_EQ(viewXpath(both.text, "string(/doc/check/variable)"), "M.VI2");
}

// Two powers in kW and a voltage in V; the voltage's description does not
// parse.
class GraphWidgetVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(900, L"P1", "<text><textStr>Power 1</textStr></text>", XCVSValue::TypeDOUBLE, 0, 4, 3, 2,
                    0, 1);
        addVariable(901, L"P2", "<text><textStr>Power 2</textStr></text>", XCVSValue::TypeDOUBLE, 0, 4, 3, 1,
                    0, 2);
        addVariable(902, L"U1", "<text><textStr>Volt</b></text>", XCVSValue::TypeDOUBLE, 0, 1, 0, 1, 0, 3);
        return true;
    }
};

class GraphWidgetDriver : public XCDriver {
public:
    GraphWidgetDriver() : XCDriver(new GraphWidgetVars(), KIND_ORDINARY) { setName(L"PLANT"); }
    const wchar_t* getType() const override { return L"TESTDRV"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
};

TEST_F(WidgetVocabulary, GraphHasOneAxisPairPerUnitAndOneSubsetPerVariable) {
    GraphWidgetDriver plant;
    plant.registerName();
    XCDriverControlGraph graph;
    graph.setup(0, 50, false, XCWString(L"SOLID"), 0xFFFFFF);
    graph.addVariable(L"PLANT.P1", 0xFF0000, 2, 0, 1, 2);
    graph.addVariable(L"PLANT.P2", 0x00FF00, 9, 1, 0, 1);
    graph.addVariable(L"PLANT.U1", 0x0000FF, 0, 0, 9, 1);
    XmlDocument document;
    graph.writeXml(document.createRoot(L"doc"), 10, false);
    XCString serialised;
    document.toString(serialised, false);
    const std::string text = serialised.data();
    EXPECT_EQ(viewXpath(text, "count(//axis/*)"), "7");
    EXPECT_EQ(
        viewXpath(text, "concat(name(//axis/*[1]), name(//axis/*[2]), name(//axis/*[3]), name(//axis/*[4]))"),
        "xInfoyInfoxInfoyInfo");
    EXPECT_EQ(
        viewXpath(text,
                  "concat(//axis/yInfo[1]/title/text/textStr, '|', //axis/yInfo[2]/title/text/textStr)"),
        "kW|V");
    EXPECT_EQ(viewXpath(text, "string(//axis/xInfo[1]/title/text/textId)"), "IDS_32430");
    EXPECT_EQ(viewXpath(text, "count(//subset)"), "3");
    EXPECT_EQ(viewXpath(text, "string(//subset[1]/title/text/text/textStr)"), "Power 1");
    EXPECT_EQ(viewXpath(text, "concat(//subset[1]/graphInfo/style, '|', //subset[1]/legend/type, '|', "
                              "//subset[1]/yDecimals, '|', //subset[1]/unitsFactor)"),
              "DASH|MAX|2|3");
    EXPECT_EQ(viewXpath(text, "concat(//subset[2]/graphInfo/type, '|', //subset[2]/graphInfo/style, '|', "
                              "count(//subset[2]/legend/type))"),
              "BAR|POINT|0");
    // The voltage's description does not parse: no title and no legend
    // text, the rest of its subset stays.
    EXPECT_EQ(viewXpath(text, "concat(count(//subset[3]/title), count(//subset[3]/legend/text), "
                              "count(//subset[3]/graphInfo/style), //subset[3]/period)"),
              "00010");
    EXPECT_EQ(viewXpath(text, "string(/doc/scadaGraph/windowType)"), "VALUES");
}

// Kind 5 on every phase, selectable for graphs; kind 6 selectable on
// phase 1, present but not selectable on phase 2, absent on phase 3.
class MatrixWidgetVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        const wchar_t* names[] = {L"K5P1", L"K5P2", L"K5P3"};
        for (int phase = 1; phase <= 3; ++phase) {
            addVariable(packVariableCodeAlt(5, 1, phase, 0, 0, 0), names[phase - 1], "k5",
                        XCVSValue::TypeDOUBLE, 0, 0, 0, 0, 0, phase)
                ->setFlagBits(10, -1);
        }
        addVariable(packVariableCodeAlt(6, 1, 1, 0, 0, 0), L"K6P1", "k6", XCVSValue::TypeDOUBLE, 0, 0, 0, 0,
                    0, 4)
            ->setFlagBits(10, -1);
        addVariable(packVariableCodeAlt(6, 1, 2, 0, 0, 0), L"K6P2", "k6", XCVSValue::TypeDOUBLE, 0, 0, 0, 0,
                    0, 5)
            ->setFlagBits(20, -1);
        return true;
    }
};

class MatrixWidgetDriver : public XCDriver {
public:
    MatrixWidgetDriver() : XCDriver(new MatrixWidgetVars(), KIND_ORDINARY) { setName(L"GRID"); }
    const wchar_t* getType() const override { return L"TESTDRV"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
};

TEST_F(WidgetVocabulary, CheckGridPlacesKindsByRowAndPhasesByColumn) {
    MatrixWidgetDriver grid;
    XCCheckSelectionContext context;
    context.checkedImageId = L"ON";
    context.uncheckedImageId = L"OFF";
    context.selectionTypes = SelectionTypeSet(1u << 10, 0);
    XCCheckMatrix matrix(grid, context, {{5, 0}, {6, 0}}, 1, true, 30, 0);
    ASSERT_EQ(matrix.rowCount, 3);
    ASSERT_EQ(matrix.columnCount, 4);
    EXPECT_EQ(matrix.at(0, 0), nullptr);
    for (int column = 1; column <= 3; ++column) {
        ASSERT_NE(matrix.at(0, column), nullptr);
        EXPECT_TRUE(matrix.at(0, column)->isMulti);
    }
    EXPECT_EQ(matrix.at(0, 1)->getVariables().size(), 2u); // K5P1 and K6P1
    XCWString name;
    ASSERT_EQ(matrix.at(1, 2)->getVariable(name, 0), 1);
    EXPECT_TRUE(name.equals(L"K5P2"));
    ASSERT_NE(matrix.at(2, 2), nullptr);
    EXPECT_FALSE(matrix.at(2, 2)->enabled);
    EXPECT_TRUE(matrix.at(2, 2)->getVariables().empty());
    EXPECT_EQ(matrix.at(2, 3), nullptr);
    EXPECT_TRUE(matrix.at(1, 0)->enabled);
    EXPECT_EQ(matrix.at(1, 0)->getVariables().size(), 3u);
    EXPECT_TRUE(matrix.at(1, 0)->checkedImageId.equals(L"ON"));
    EXPECT_FALSE(matrix.at(2, 0)->enabled) << "a total of one variable";
    EXPECT_EQ(matrix.at(2, 0)->getVariables().size(), 1u);
    matrix.deleteCells();
}

TEST_F(WidgetVocabulary, ContainersAndPlacementWidgetsKeepTheirEdgeCases) {
    XCDriverControlBox emptyBox;
    emptyBox.hide = true;
    EXPECT_EQ(emptyBox.getLayoutSize(), std::make_pair(0, 0));
    XCDriverControlTab tab;
    XCDriverControlTab::Sheet* plain =
        tab.addSheet(new XCDriverLayoutVertical(&metrics), L"no-such-icon.png");
    XCDriverControlTab::Sheet* captioned = tab.addSheet(nullptr, L"");
    tab.addSheetText(captioned, L"Second");
    captioned->font.color = 0xABCDEF;
    EXPECT_EQ(tab.addSheetText(nullptr, L"lost"), nullptr);
    EXPECT_TRUE(plain->texts.empty());
    XCDriverControlCheck multi;
    multi.isMulti = true;
    multi.state = 0;
    XCDriverControlParkingDisplay display;
    display.arrowType = 7;
    XCDriverControlParkingRIzuviza counter;
    counter.digitColor = 0xA;
    counter.counter = -5;
    const ViewBothForms both = viewBothForms(
        [&](XmlNode* root) {
            emptyBox.writeXml(root, 10, true);
            tab.writeXml(root, 10, true);
            multi.writeXml(root, 10, true);
            display.writeXml(root, 10, true);
            counter.writeXml(root, 10, true);
        },
        [&](XCHttpResponse& out) {
            emptyBox.writeText(out, 10, true);
            tab.writeText(out, 10, true);
            multi.writeText(out, 10, true);
            display.writeText(out, 10, true);
            counter.writeText(out, 10, true);
        });
    EXPECT_EQ(viewXpath(both.dom,
                        "concat(count(/doc/box/*), /doc/box/hide, count(//tab/font), //tab/defaultSheet)"),
              "4T00");
    EXPECT_EQ(viewXpath(both.dom, "concat(count(//sheet[1]/*), name(//sheet[1]/*), count(//sheet[2]/text), "
                                  "//sheet[2]/font/color)"),
              "1vertical1ABCDEF");
    EXPECT_EQ(viewXpath(both.dom, "concat(count(//multiCheck/font), //multiCheck/state)"), "1UNCHECKED");
    EXPECT_EQ(viewXpath(both.dom,
                        "concat(//parkingDisplay/arrowType, '|', //parkingDazidIveruru/digitColor, '|', "
                        "//parkingDazidIveruru/counter, '|', count(//parkingDisplay/font))"),
              "NONE|00000A|-5|0");
    // The parking widgets have no streamed form.
    EXPECT_EQ(viewXpath(both.text, "concat(count(/doc/*), count(/doc/parkingDisplay))"), "30");
}

TEST_F(WidgetVocabulary, PhasorDiagramWritesItsPartsInOrder) {
    XCDriverControlFasorGraph fasors;
    fasors.horizontalAlign = 3;
    fasors.addScale(2, L"A", 5.0);
    fasors.addScale(0, L"V", 250.0);
    fasors.addFasor(1, 0);
    fasors.addFixedFasor(1, 0);
    fasors.addCircle(1, 0, 1.0);
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        fasors.addLegendWithFont(quadrant, {}, L"Arial", 8.0, 0, 16, 16, 0, 60);
    XmlDocument document;
    fasors.writeXml(document.createRoot(L"doc"), 10, false);
    XCString serialised;
    document.toString(serialised, false);
    std::string names;
    const XmlNode* element = *document.getRoot()->childrenBegin();
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it) {
        XCString name;
        wideToUtf8(name, (*it)->getName());
        names += std::string(name.data()) + " ";
    }
    EXPECT_EQ(names,
              "size enabled verticalAlign hasXAxis hasYAxis scale scale fasor fixedFasor circle legendQ1 "
              "legendQ2 legendQ3 legendQ4 ");
    EXPECT_EQ(viewXpath(serialised.data(), "concat(//scale[1]/type, '|', //scale[2]/type, '|', "
                                           "count(//legendQ1/text), count(//legendQ1/font))"),
              "TOTAL_MAX|ACTUAL_MAX|01");
}

TEST_F(WidgetVocabulary, CommandWidgetsRefuseWhatTheyCannotHold) {
    XCDriverControlCondition condition;
    EXPECT_EQ(condition.addCondition(L"M.DI1", 1.0, 0.0), nullptr);
    EXPECT_EQ(condition.addCondition(L"", 0.0, 1.0), nullptr);
    EXPECT_NE(condition.addCondition(L"M.DI1", 0.0, 0.0), nullptr);
    EXPECT_EQ(condition.addConditionImage(nullptr, L"id", nullptr, 16, 16, true, true), nullptr);
    EXPECT_EQ(condition.addConditionTextFromStrings(condition.getDefaultCondition(), {}, L"Arial", 8, 0, 16,
                                                    16, 0, 60),
              nullptr);
    XCDriverControlForceValues force;
    EXPECT_EQ(force.addVariable(L"", 1.0, true), nullptr);
    EXPECT_EQ(force.addVariableCondition(nullptr, L"M.DI1", 0, 1), 0);
    EXPECT_EQ(force.addEnableCondition(L"", 0, 1), 0);

    // The condition without displays is not written; the logger writes its
    // range only when it is in order.
    XCDriverControlShowLogger logger;
    logger.table = true;
    logger.begin.set(2024, 5, 2, 0, 0, 0, 0, 0);
    logger.end.set(2024, 5, 1, 0, 0, 0, 0, 0);
    XCDriverControlShowDeviceEvents events;
    events.begin.set(2024, 5, 1, 8, 30, 5, 0, 0);
    events.end.set(2024, 5, 2, 0, 0, 0, 0, 0);
    const ViewBothForms both = viewBothForms(
        [&](XmlNode* root) {
            condition.writeXml(root, 10, true);
            logger.writeXml(root, 10, false);
            events.writeXml(root, 10, false);
        },
        [&](XCHttpResponse& out) {
            condition.writeText(out, 10, true);
            logger.writeText(out, 10, false);
            events.writeText(out, 10, false);
        });
    EXPECT_EQ(viewXpath(both.dom, "concat(count(//valueCondition/*), count(//font), count(/doc/showTable), "
                                  "count(//showTable/begin), count(//period), count(//groupBy))"),
              "201000");
    EXPECT_EQ(viewXpath(both.dom, "concat(//showDeviceEvents/begin, '-', //showDeviceEvents/end)"),
              "01052024083005-02052024000000");
    EXPECT_EQ(viewXpath(both.text, "concat(count(/doc/*), name(/doc/*))"), "1valueCondition");
}

} // namespace
