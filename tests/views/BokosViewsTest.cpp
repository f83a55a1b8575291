// The BOKOS regulator's view on the model's own driver, with an alarm set-up
// given to the creator: the layout arithmetic of the step strip, the
// harmonic and step-current boxes and the special alarms' channels, the
// limit bars' zones, the pages left out for missing variables, and the
// posted step set-up as the writer reads it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/filters/FilterViews.h"
#include "views/filters/XCViewXmlCreatorBOKOS.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCPostedSetupVariables.h"

namespace {

// The creator with the alarm set-up the test gives it.
class BokosTestCreator : public XCViewXmlCreatorBOKOS {
public:
    BokosTestCreator(XCDriver* device, const XCDriverLayoutMetrics* metrics,
                     const std::vector<SAlarmRecord>& records)
        : XCViewXmlCreatorBOKOS(device, metrics), given(records) {
        readAlarmSetup();
    }
    void loadAlarmTable(SAlarmRecord (&out)[kAlarmCount]) override {
        for (size_t i = 0; i < given.size() && i < static_cast<size_t>(kAlarmCount); ++i)
            out[i] = given[i];
    }
    std::vector<SAlarmRecord> given;
};

XCViewXmlCreatorBOKOS::SAlarmRecord bokosRecord(double max, double min, int output, int relay) {
    XCViewXmlCreatorBOKOS::SAlarmRecord r;
    r.valid = true;
    r.max = max;
    r.min = min;
    r.output = output;
    r.relay = relay;
    return r;
}

std::string bokosText(XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

// A widget written alone under a "doc" root (the widget is deleted).
std::string bokosWidgetXml(XCDriverControl* widget) {
    std::unique_ptr<XCDriverControl> owned(widget);
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    if (widget)
        widget->writeXml(root, 100, true);
    return bokosText(document);
}

// A layout written alone under a "doc" root (the layout is deleted).
std::string bokosLayoutXml(XCDriverLayout* layout) {
    std::unique_ptr<XCDriverLayout> owned(layout);
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    if (layout)
        layout->writeXml(root);
    return bokosText(document);
}

// The percent gaps of a layout, in order.
std::vector<int> bokosPercentGaps(const XCDriverLayout& layout) {
    std::vector<int> out;
    for (const XCDriverLayoutItem& item : layout.getItems())
        if (item.kind == XCDriverLayoutItem::GapPercent)
            out.push_back(item.size);
    return out;
}

class BokosViews : public ::testing::Test {
protected:
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsFilters();
        const DriverTypeRegistration* registration = modelRegistry().byName("BOKOS");
        ASSERT_TRUE(registration && registration->device.create);
        driver.reset(registration->device.create(registration->device.variant));
        driver->setName(L"REG1");
        driver->setId(L"REG1");
        driver->registerName();
        driver->setStatus(1);
    }
    void TearDown() override {
        driver.reset();
        clearDriverTable();
    }
    void enable(const std::wstring& name, bool on) {
        XCVSVariable* v = driver->findVariable(name.c_str());
        ASSERT_NE(nullptr, v) << std::string(name.begin(), name.end());
        v->setEnabled(on);
    }
    // Steps 1..16: the first count with their state variable.
    void stepStates(int count) {
        for (int n = 1; n <= 16; ++n)
            enable(L"C" + std::to_wstring(n) + L"ST", n <= count);
    }
    std::string view(const wchar_t* type, const std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord>& records) {
        BokosTestCreator creator(driver.get(), &metrics, records);
        XmlDocument out;
        EXPECT_EQ(1, creator.createXml(out, XCWString(type)));
        return bokosText(out);
    }
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    std::unique_ptr<XCDriver> driver;
};

} // namespace

// The energy rows and the harmonic rows carry the unit after the caption as
// the one text " (unit)", the same as the other families' rows.
TEST_F(BokosViews, EnergyRowsCarryTheUnitAsOneText) {
    const std::string text = view(L"TEXT", {});
    const struct {
        const char* caption; // the text element of the caption
        const char* unit;
    } cases[] = {
        {"(//box[text/textId='IDS_00181']//label/text[textId='IDS_00129'])[1]", " (kWh)"},
        {"(//label/text[textId='IDS_00816'])[1]", " (V)"},
        {"(//label/text[textParams/paramInteger='17'])[1]", " (%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ("2", viewXpath(text, std::string("count(") + c.caption + "/*)")) << text;
        EXPECT_EQ(c.unit, viewXpath(text, std::string("string(") + c.caption + "/textStr)"));
    }
}

// The step strip shares its width among k lamps and k + 1 gaps of b %, the
// rest split around them.
TEST_F(BokosViews, StepStripSharesTheWidthAmongItsLamps) {
    const struct {
        int lamps;
        std::vector<int> gaps; // c, then b k + 1 times, then e (percent gaps)
    } cases[] = {
        // Shares of 0 are left out.
        {3, {25, 25, 25, 25}},
        {7, {2, 12, 12, 12, 12, 12, 12, 12, 12, 2}},
        {16, {7, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lamps);
        stepStates(c.lamps);
        BokosTestCreator creator(driver.get(), &metrics, {});
        std::unique_ptr<XCDriverControl> strip(creator.buildStepStrip(0));
        ASSERT_NE(nullptr, strip);
        const XCDriverLayout* content = static_cast<XCDriverControlBox*>(strip.get())->layout;
        ASSERT_EQ(3u, content->getItems().size());
        const auto* row = static_cast<const XCDriverLayout*>(content->getItems()[1].target);
        EXPECT_EQ(c.gaps, bokosPercentGaps(*row));
        // The lamps all at the indicator's width (a length, not a share),
        // each a column of number and lamp.
        std::vector<int> widths;
        for (const XCDriverLayoutItem& item : row->getItems())
            if (item.type() == XCDriverLayoutItem::Layout)
                widths.push_back(item.size);
        ASSERT_EQ(static_cast<size_t>(c.lamps), widths.size());
        EXPECT_LT(widths[0], 0);
        EXPECT_EQ(std::vector<int>(widths.size(), widths[0]), widths);
        // Only the instantaneous page has a strip.
        EXPECT_EQ(nullptr, creator.buildStepStrip(1));
    }
    stepStates(0);
    BokosTestCreator creator(driver.get(), &metrics, {});
    EXPECT_EQ(nullptr, creator.buildStepStrip(0));
}

// Without step currents (C1AI1) there is no strip, no steps page and no set-up
// button; the instantaneous page then closes both columns with a margin.
TEST_F(BokosViews, WithoutStepCurrentsNoStripStepsPageOrSetupButton) {
    const std::string with = view(L"TEXT", {});
    EXPECT_EQ("1", viewXpath(with, "count(//sheet[text/textId='IDS_34470'])")) << with;
    EXPECT_EQ("1", viewXpath(with, "count(//setupDialog[id='REG1'])"));
    EXPECT_EQ("IDS_35114", viewXpath(with, "string(//setupDialog/text/textId)"));

    enable(L"C1AI1", false);
    const std::string without = view(L"TEXT", {});
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, without).exitCode) << without;
    EXPECT_EQ("0", viewXpath(without, "count(//sheet[text/textId='IDS_34470'])"));
    EXPECT_EQ("0", viewXpath(without, "count(//setupDialog)"));
    EXPECT_EQ("0", viewXpath(without, "count(//box[text/textId='IDS_35136'])"));
    // Instantaneous, maximum and minimum values are always there.
    for (const char* id : {"IDS_00138", "IDS_00136", "IDS_00137"})
        EXPECT_EQ("1", viewXpath(without, std::string("count(//sheet[text/textId='") + id + "'])")) << id;

    BokosTestCreator creator(driver.get(), &metrics, {});
    std::unique_ptr<XCDriverLayout> page(creator.buildMagnitudePage(0));
    // [margin, left 50, margin, right 50, margin], each column ending with a
    // margin after its boxes.
    EXPECT_EQ((std::vector<int>{50, 50}), [&] {
        std::vector<int> shares;
        for (const XCDriverLayoutItem& item : page->getItems())
            if (item.kind == XCDriverLayoutItem::LayoutPercent)
                shares.push_back(item.size);
        return shares;
    }());
    const auto* left = static_cast<const XCDriverLayout*>(page->getItems()[1].target);
    EXPECT_EQ(XCDriverLayoutItem::Gap, left->getItems().back().kind);
}

// The minimum page has one column whose power box holds only the power
// factors, captioned 24534.
TEST_F(BokosViews, MinimumPageShowsOnlyThePowerFactors) {
    BokosTestCreator creator(driver.get(), &metrics, {});
    const std::string page = bokosLayoutXml(creator.buildMagnitudePage(2));
    EXPECT_EQ("1", viewXpath(page, "count(//box[text/textId='IDS_24534'])")) << page;
    EXPECT_EQ("0", viewXpath(page, "count(//box[text/textId='IDS_24560'])"));
    EXPECT_EQ("1", viewXpath(page, "count(//value[variable/id='REG1.PFMN1'])"));
    EXPECT_EQ("1", viewXpath(page, "count(//value[variable/id='REG1.COSMN1'])"));
    EXPECT_EQ("0", viewXpath(page, "count(//value[variable/id='REG1.APMN1'])"));
}

// Harmonic orders 1 to 16 go left and 17 to 32 right; a device without the
// upper orders gets one column over the whole width, one without a kind no
// page.
TEST_F(BokosViews, HarmonicPagesSplitTheOrders) {
    BokosTestCreator creator(driver.get(), &metrics, {});
    std::unique_ptr<XCDriverLayout> full(creator.buildHarmonicPage(0));
    ASSERT_NE(nullptr, full);
    std::vector<int> shares;
    for (const XCDriverLayoutItem& item : full->getItems())
        if (item.kind == XCDriverLayoutItem::LayoutPercent)
            shares.push_back(item.size);
    EXPECT_EQ((std::vector<int>{50, 50}), shares);
    const std::string xml = bokosLayoutXml(full.release());
    EXPECT_EQ("1", viewXpath(xml, "count(//value[variable/id='REG1.ARM32V3'])")) << xml;
    EXPECT_EQ("2", viewXpath(xml, "count(//box[text/textId='IDS_00808'])"));

    for (int n = 17; n <= 32; ++n)
        for (int p = 1; p <= 3; ++p)
            enable(L"ARM" + std::to_wstring(n) + L"AC" + std::to_wstring(p), false);
    std::unique_ptr<XCDriverLayout> lower(creator.buildHarmonicPage(2));
    ASSERT_NE(nullptr, lower);
    EXPECT_EQ(100, lower->getItems()[1].size);
    const std::string lowerXml = bokosLayoutXml(lower.release());
    // The step current's own limits: "ARM%dAC".
    EXPECT_EQ("1", viewXpath(lowerXml, "count(//value[variable/id='REG1.ARM5AC2'])")) << lowerXml;
    for (int n = 1; n <= 16; ++n)
        for (int p = 1; p <= 3; ++p)
            enable(L"ARM" + std::to_wstring(n) + L"AC" + std::to_wstring(p), false);
    EXPECT_EQ(nullptr, std::unique_ptr<XCDriverLayout>(creator.buildHarmonicPage(2)));
}

// 32 rows of harmonic bars: u = 3 and the first 4 rows take 4 %; 14 steps of
// currents: u = 7 and the first 2 rows take 8 %.
TEST_F(BokosViews, BarBoxesShareTheHeightAmongTheirRows) {
    BokosTestCreator creator(driver.get(), &metrics, {});
    const struct {
        std::unique_ptr<XCDriverControl> box;
        std::vector<int> rows;
    } cases[] = {
        {std::unique_ptr<XCDriverControl>(creator.buildHarmonicBarBox(1)),
         [] {
             std::vector<int> r(32, 3);
             for (int i = 0; i < 4; ++i)
                 r[static_cast<size_t>(i)] = 4;
             return r;
         }()},
        {std::unique_ptr<XCDriverControl>(creator.buildStepCurrentsBox()),
         [] {
             std::vector<int> r(14, 7);
             r[0] = r[1] = 8;
             return r;
         }()},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, c.box);
        const XCDriverLayout* layout = static_cast<XCDriverControlBox*>(c.box.get())->layout;
        std::vector<int> rows;
        for (const XCDriverLayoutItem& item : layout->getItems())
            if (item.kind == XCDriverLayoutItem::LayoutPercent)
                rows.push_back(item.size);
        EXPECT_EQ(c.rows, rows);
    }
    const std::string steps = bokosWidgetXml(creator.buildStepCurrentsBox());
    // Every step's bars take the limits of C1AI1 and the text of the step.
    EXPECT_EQ("REG1.C14AI3", viewXpath(steps, "string((//bar)[last()]/variable/id)")) << steps;
    EXPECT_EQ("14", viewXpath(steps, "string((//bar)[last()]/text/textStr)"));
}

// The limit bar of an alarm: zones below, within and above [min, max] scaled
// by the alarm's factor, the contact "NC" for output 2 and "NO" otherwise,
// the value 1000 blanking the captions.
TEST_F(BokosViews, RegulatorAlarmBoxShowsTheLimitsAndTheContact) {
    for (const wchar_t* alarm : {L"TEMP", L"THDV", L"COS"})
        for (const wchar_t* part : {L"_VALUE", L"_OUT", L"_RELAY"})
            enable(std::wstring(L"ALARM_") + alarm + part, true);
    const struct {
        int alarm;
        XCViewXmlCreatorBOKOS::SAlarmRecord record;
        const char* zones; // begin-end of the three zones
        const char* contact;
    } cases[] = {
        {7, bokosRecord(95, 80, 1, 1), "0.650-0.800 0.800-0.950 0.950-1.100", "NO"},
        {2, bokosRecord(50, 10, 2, 0), "-3.000-1.000 1.000-5.000 5.000-9.000", "NC"},
        // min above max: low is max, the outer zones are empty.
        {0, bokosRecord(40, 60, 1, 0), "40.000-40.000 40.000-40.000 40.000-40.000", "NO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alarm);
        std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> records(11);
        records[static_cast<size_t>(c.alarm)] = c.record;
        BokosTestCreator creator(driver.get(), &metrics, records);
        const std::string box = bokosWidgetXml(creator.buildRegulatorAlarmBox(c.alarm));
        std::string zones;
        for (int z = 1; z <= 3; ++z)
            zones += (z > 1 ? " " : "") +
                     viewXpath(box, "string((//bar/zone)[" + std::to_string(z) + "]/begin)") + "-" +
                     viewXpath(box, "string((//bar/zone)[" + std::to_string(z) + "]/end)");
        EXPECT_EQ(c.zones, zones) << box;
        EXPECT_EQ("00FF00", viewXpath(box, "string((//bar/zone)[2]/barColor)"));
        EXPECT_EQ("VERTICAL", viewXpath(box, "string(//bar/orientation)"));
        EXPECT_EQ(c.contact, viewXpath(box, "string(//label/text/textStr[.='NC' or .='NO'])"));
    }
}

// The creator reads the records the test hands it; see the fixture.
TEST_F(BokosViews, ValueOfAThousandBlanksTheCaptions) {
    enable(L"ALARM_COS_VALUE", true);
    std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> records(11);
    records[7] = bokosRecord(95, 80, 1, 1);
    BokosTestCreator creator(driver.get(), &metrics, records);
    const std::string box = bokosWidgetXml(creator.buildRegulatorAlarmBox(7));
    // Both captions: an empty text at 1000, their text id otherwise.
    for (const char* caption : {"IDS_34759", "IDS_34760"}) {
        const std::string at =
            std::string("//valueCondition[condition[not(variable)]//textId='") + caption + "']";
        EXPECT_EQ("1", viewXpath(box, "count(" + at + ")")) << caption << box;
        EXPECT_EQ("1000.00", viewXpath(box, "string(" + at + "/condition[variable]/begin)"));
        EXPECT_EQ("1000.00", viewXpath(box, "string(" + at + "/condition[variable]/end)"));
        EXPECT_EQ("", viewXpath(box, "string(" + at + "/condition[variable]//textStr)"));
    }
    // The date as text, bound to the alarm's date.
    EXPECT_EQ("1", viewXpath(box, "count(//value[variable/id='REG1.ALARM_COS_DT'])"));
    // A regulator alarm without its value variable has no box.
    enable(L"ALARM_THDIXI_VALUE", false);
    EXPECT_EQ(nullptr, std::unique_ptr<XCDriverControl>(creator.buildRegulatorAlarmBox(3)));
}

// The special alarms' channels: as many columns as channels exist from C1
// on, v = 100 / k each, the rest split before and after.
TEST_F(BokosViews, SpecialAlarmChannelsShareTheRow) {
    const struct {
        int channels;
        int share;
        std::vector<int> gaps;
    } cases[] = {{4, 25, {}}, {3, 33, {1}}, {16, 6, {2, 2}}, {0, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        for (int n = 1; n <= 16; ++n)
            enable(L"ALARM_LEAKAGE_C" + std::to_wstring(n) + L"_VALUE", n <= c.channels);
        std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> records(11);
        records[9] = bokosRecord(300, 30, 2, 1);
        BokosTestCreator creator(driver.get(), &metrics, records);
        std::unique_ptr<XCDriverControl> box(creator.buildSpecialAlarmBox(9));
        if (c.channels == 0) {
            EXPECT_EQ(nullptr, box);
            continue;
        }
        ASSERT_NE(nullptr, box);
        // [margin, bar 10, margin, relay 10, margin, part 80, margin]; the
        // part's first row holds the channels.
        const XCDriverLayout* content = static_cast<XCDriverControlBox*>(box.get())->layout;
        const auto* part = static_cast<const XCDriverLayout*>(content->getItems()[5].target);
        const auto* row = static_cast<const XCDriverLayout*>(part->getItems()[1].target);
        EXPECT_EQ(85, part->getItems()[1].size);
        EXPECT_EQ(c.gaps, bokosPercentGaps(*row));
        int columns = 0;
        for (const XCDriverLayoutItem& item : row->getItems())
            if (item.kind == XCDriverLayoutItem::LayoutPercent) {
                ++columns;
                EXPECT_EQ(c.share, item.size);
            }
        EXPECT_EQ(c.channels, columns);
        const std::string xml = bokosWidgetXml(box.release());
        EXPECT_EQ("mA", viewXpath(xml, "string((//bar)[1]/text/textStr)")) << xml;
        EXPECT_EQ("NC", viewXpath(xml, "string(//label/text/textStr[.='NC' or .='NO'])"));
    }
}

// The alarm sheet needs a regulator alarm and a special alarm read; a box not
// built keeps its share as a gap.
TEST_F(BokosViews, AlarmPageNeedsBothKindsOfAlarms) {
    enable(L"ALARM_TEMP_VALUE", true);
    std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> onlyRegulator(11);
    for (int i = 0; i <= 8; ++i)
        onlyRegulator[static_cast<size_t>(i)] = bokosRecord(10, 1, 0, 0);
    {
        BokosTestCreator creator(driver.get(), &metrics, onlyRegulator);
        EXPECT_EQ(nullptr, std::unique_ptr<XCDriverLayout>(creator.buildAlarmPage()));
    }
    std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> records(11);
    records[0] = bokosRecord(60, 10, 1, 1); // a full box
    records[2] = bokosRecord(50, 5, 0, 0);  // a notice
    records[10] = bokosRecord(50, 5, 0, 0);
    BokosTestCreator creator(driver.get(), &metrics, records);
    std::unique_ptr<XCDriverLayout> page(creator.buildAlarmPage());
    ASSERT_NE(nullptr, page);
    const std::string xml = bokosLayoutXml(page.release());
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    EXPECT_EQ("2", viewXpath(xml, "count(//tab/sheet)")) << xml;
    // Alarm 1 was not read: the first row keeps its 34 % as a gap.
    EXPECT_EQ("34", viewXpath(xml, "string((//tab/sheet)[1]/vertical/horizontal[1]/gap[size=34]/size)"));
    // The notices of alarms 2 and 10.
    EXPECT_EQ("2", viewXpath(xml, "count(//valueCondition[condition//textId='IDS_32053'])"));
    // The device-alarm row: the relay box always, the special-state boxes
    // as the variables exist.
    EXPECT_EQ("2", viewXpath(xml, "count(//valueCondition[condition/variable/id='REG1.ALARM_RELAY'])"));
}

// Every condition of the regulator's views reads a variable the device
// has: a condition on a name it lacks never holds and shows "-" for ever
// (the special leakage box once read a name the regulator does not have).
TEST_F(BokosViews, EveryConditionReadsAVariableTheDeviceHas) {
    std::vector<XCViewXmlCreatorBOKOS::SAlarmRecord> records(11);
    for (int i = 0; i <= 10; ++i)
        records[static_cast<size_t>(i)] = bokosRecord(60, 10, 1, 1);
    for (const wchar_t* type : {L"TEXT", L"ANALOG"}) {
        const std::string xml = view(type, records);
        const int conditions = std::stoi(viewXpath(xml, "count(//condition/variable/id)"));
        ASSERT_GT(conditions, 0) << xml;
        // The special leakage box is there, on its own variable.
        EXPECT_EQ("2", viewXpath(xml, "count(//condition/variable[id='REG1.ALARM_SPECIAL_LEAKAGE'])"));
        for (int i = 1; i <= conditions; ++i) {
            const std::string id =
                viewXpath(xml, "string((//condition/variable/id)[" + std::to_string(i) + "])");
            ASSERT_EQ(0u, id.rfind("REG1.", 0)) << id;
            const std::wstring name(id.begin() + 5, id.end());
            EXPECT_NE(nullptr, driver->findVariable(name.c_str())) << id;
        }
    }
}

TEST_F(BokosViews, DeviceNotReadShowsTheStatusAlone) {
    driver->setStatus(4);
    const std::string xml = view(L"", {});
    EXPECT_EQ("TEXT", viewXpath(xml, "string(/varsViewer/type)")) << xml;
    EXPECT_EQ("REG1", viewXpath(xml, "string(/varsViewer/device)"));
    EXPECT_EQ("0", viewXpath(xml, "count(//image | //tab | //variable)"));
    EXPECT_EQ("1", viewXpath(xml, "count(//status)"));
}

// The ANALOG form: one vertical page, the reset text 32252.
TEST_F(BokosViews, AnalogIsOneVerticalPage) {
    const std::string xml = view(L"ANALOG", {});
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode) << xml;
    EXPECT_EQ("ANALOG", viewXpath(xml, "string(/varsViewer/type)"));
    EXPECT_EQ("1", viewXpath(xml, "count(/varsViewer/vertical)"));
    EXPECT_EQ("0", viewXpath(xml, "count(//tab)"));
    EXPECT_EQ("IDS_32252", viewXpath(xml, "string(//resetMaxMin/text/textId)"));
    EXPECT_EQ("1", viewXpath(xml, "count(//setupDialog)"));
    EXPECT_EQ("3", viewXpath(xml, "count(//box[text/textId='IDS_00808' or text/textId='IDS_00809' or "
                                  "text/textId='IDS_34727'])"));
}

// A driver of another class under the regulator's code: no view, no set-up.
TEST_F(BokosViews, OtherDriversGetNothing) {
    class Other : public XCDriver {
    public:
        Other() : XCDriver(new XCDriverVars(), KIND_ORDINARY) { setName(L"OTHER"); }
        const wchar_t* getType() const override { return L"BOKOS"; }
        int start() override { return 1; }
        int runStart() override { return 1; }
        bool isStarted() const override { return true; }
        void stop() override {}
        bool isStopped() override { return true; }
    } other;
    XmlDocument out;
    EXPECT_EQ(0, viewXmlCallbackBOKOS(&other, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    XmlDocument posted;
    posted.parse("<setup><variable><id>capacitor3:OTHER.status</id><value>1</value></variable></setup>");
    EXPECT_EQ(0, writeSetupCallbackBOKOS(&other, {}, posted, XCWString(L"OTHER")));
    EXPECT_EQ(1, registerBOKOSXmlCreators());
    EXPECT_NE(nullptr, driverTable[70].writeSetup);
}

// The posted set-up as every writer reads it.
TEST(PostedSetupVariables, ReadsTheElementsOfTheDevice) {
    const struct {
        const char* body;
        XCPostedSetupResult result;
        std::vector<std::pair<int, int>> entries; // index, value
    } cases[] = {
        {"<v><variable><id>capacitor3:REG1.status</id><value>1</value></variable></v>",
         PostedSetupOk,
         {{3, 1}}},
        {"<v><variable><id>capacitor2@q:REG1.status</id><value>1.9</value></variable>"
         "<variable><id>capacitor:REG1.status</id><value>-2.5</value></variable></v>",
         PostedSetupOk,
         {{2, 1}, {0, -2}}},
        {"<v><variable><id>capacitor16:REG1.status</id><value>0</value></variable>"
         "<variable><id>capacitor-1:REG1.status</id><value>0</value></variable></v>",
         PostedSetupOk,
         {{16, 0}, {-1, 0}}},
        // Another device, another word, a capital letter, no id: skipped.
        {"<v><variable><id>capacitor3:REG2.status</id><value>1</value></variable>"
         "<variable><id>Capacitor3:REG1.status</id><value>1</value></variable>"
         "<variable><id>channel3:REG1.status</id><value>1</value></variable>"
         "<variable><value>1</value></variable><other/></v>",
         PostedSetupNothingForDevice,
         {}},
        {"<v/>", PostedSetupNothingForDevice, {}},
        {"<v><variable><id>capacitor3:REG1.status</id><value>on</value></variable></v>",
         PostedSetupBadValue,
         {}},
        {"<v><variable><id>capacitor3:REG1.status</id><value>inf</value></variable></v>",
         PostedSetupBadValue,
         {}},
        {"<v><variable><id>capacitor3:REG1.status</id><value>nan</value></variable></v>",
         PostedSetupBadValue,
         {}},
        {"<v><variable><id>capacitor3:REG1.status</id><value>1e12</value></variable></v>",
         PostedSetupBadValue,
         {}},
        {"<v><variable><id>capacitor3:REG1.status</id></variable></v>", PostedSetupBadValue, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        XmlDocument posted;
        ASSERT_TRUE(posted.parse(c.body));
        std::vector<XCPostedSetupVariable> out;
        EXPECT_EQ(c.result, readPostedSetupVariables(posted, L"capacitor", XCWString(L"REG1"), out));
        std::vector<std::pair<int, int>> entries;
        for (const XCPostedSetupVariable& v : out) {
            entries.emplace_back(v.index, v.value);
            EXPECT_TRUE(v.field.equals(L"status"));
        }
        EXPECT_EQ(c.entries, entries);
    }
}
