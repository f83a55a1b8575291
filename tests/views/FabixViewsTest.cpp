// The views of the FABIX H, O, P and U panel indicators on the models' own
// drivers and variable tables under a temporary host root. Documents are read
// back by xmllint (well-formed, XPath) and compared with golden files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "IndicatorViewFixture.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/codec/Base64.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"
#include "support/SameText.h"

namespace {

// The order is the order of the image elements in the page, and the tests rely on it. XPath counts
// from 1, so kFabixImages[0] (grey) is image[1], kFabixImages[2] (red) is image[3], and the open
// and closed relays are image[4] and image[5].
const char* const kFabixImages[] = {"SYSTEM-status_grey.png", "SYSTEM-status_green.png",
                                    "SYSTEM-status_red.png", "SYSTEM-relay_open.png",
                                    "SYSTEM-relay_close.png"};

// Gives the form in which a page carries an image's bytes. The buffer gets its full encoded length
// first, because the encoder writes through a raw pointer and does not grow the string. The page
// test passes file names here, so it expects the image files under the temporary root to hold
// their own names as content.
std::string fabixBase64(const std::string& bytes) {
    std::string out(static_cast<size_t>(base64EncodedLength(static_cast<int32_t>(bytes.size()))), '\0');
    base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()), &out[0]);
    return out;
}

class FabixViews : public IndicatorViewFixture {
protected:
    // Names are compared whole and without the device prefix, so "AUX" is right and "O1.AUX" would
    // match nothing. Calls on one driver add up: a later call does not bring back what an earlier
    // one switched off, which two tests below build on.
    static void disable(XCDriver* driver, const std::set<std::wstring>& names) {
        viewDisableVariables(driver, [&](const std::wstring& name) { return names.count(name) != 0; });
    }
    // The assertion makes a missing file a failure instead of a silent no-op. ASSERT_EQ needs a
    // void function and leaves this helper alone, so the calling test runs on, marked as failed.
    void removeImage(const char* name) {
        ASSERT_EQ(0, ::unlink(engine.root.at(std::string("usr/share/telvaro/resources/") + name).c_str()));
    }
    static std::string xpath(const std::string& xml, const std::string& expression) {
        return viewXpath(xml, expression);
    }
};

// The page's main column under the root.
const char kFabixMain[] = "/varsViewer/horizontal/vertical";

// Finds a box by the language id of its first text, wherever it stands. The leading "//" lets the
// result be appended to another path: "(//tab/sheet)[1]" + fabixBox("35495") searches the first
// sheet alone, while the bare form searches the whole page.
std::string fabixBox(const std::string& captionId) {
    return "//box[text[1]/textId='IDS_" + captionId + "']";
}

// The rows of a spread box: "gap:c horizontal:- ..." as the items read.
std::string fabixSpread(int rows) {
    // Rows have one gap more than their number, and the gaps share 100 in whole numbers. For 12
    // rows k = 13, c = 7 and r = 100 - 91 = 9 is left over. For 3 rows c = 25 and r = 0. For no
    // rows the result is the single "gap:100".
    const int k = rows + 1;
    const int c = 100 / k;
    const int r = 100 - c * k;
    std::string out;
    // The smaller half of the remainder goes above the rows. It is left out when it is 0, which
    // also happens with r = 1: two rows give c = 33 and no extra gap on top.
    if (r / 2)
        out += "gap:" + std::to_string(r / 2) + " ";
    for (int i = 0; i < rows; ++i)
        out += "gap:" + std::to_string(c) + " horizontal:- ";
    out += "gap:" + std::to_string(c);
    // The larger half goes below, so an odd remainder is not lost: r = 9 splits into 4 and 5, r =
    // 1 into 0 and 1. All gaps together then make exactly 100.
    if (r - r / 2)
        out += " gap:" + std::to_string(r - r / 2);
    return out;
}

} // namespace

// ------------------------------------------------------------------ FABIXO

TEST_F(FabixViews, FabixOPageMatchesItsGoldenForm) {
    XCDriver* fabix = device("HIKIS-124", L"O1");
    ASSERT_NE(nullptr, fabix);
    const std::string xml = view(fabix, L"ANALOG");
    // The five images in their order, before the layout.
    ASSERT_EQ(5, count(xml, "/varsViewer/image")) << xml;
    // The index is raised by one for XPath. Comparing contents one by one checks the order of the
    // images, which a count alone would not.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fabixBase64(kFabixImages[i]),
                  xpath(xml, "string(/varsViewer/image[" + std::to_string(i + 1) + "]/image64)"));
    EXPECT_EQ(5, count(xml, "/varsViewer/horizontal/preceding-sibling::image"));
    // Below the heading row the three main rows share the height as 55 + 35 + 10 = 100. The last
    // share is what the H and U pages lack.
    EXPECT_EQ("gap:- horizontal:- gap:- horizontal:55 gap:- horizontal:35 gap:- horizontal:10 gap:-",
              viewItemSizes(xml, kFabixMain));
    EXPECT_EQ("box:50 gap:- box:50", viewItemSizes(xml, std::string(kFabixMain) + "/horizontal[2]/vertical"));
    // Twelve status bits: c = 7, 4 above and 5 below.
    EXPECT_EQ(fabixSpread(12), viewItemSizes(xml, fabixBox("24557") + "/vertical"));
    // Reads the size as a literal, independent of the arithmetic in fabixSpread.
    EXPECT_EQ("4", xpath(xml, "string(" + fabixBox("24557") + "/vertical/gap[1]/size)"));
    EXPECT_EQ(fabixSpread(3), viewItemSizes(xml, fabixBox("00303") + "/vertical"));
    expectViewGolden("FabixOView.xml", xml);

    // TEXT is the same page.
    const std::string text = view(fabix, L"TEXT");
    EXPECT_EQ("TEXT", xpath(text, "string(/varsViewer/type)"));
    // The golden form is compared instead of the raw text because image ids differ between two
    // requests, so two raw documents would not match. 19 is the length of "<type>ANALOG</type>" (6
    // + 6 + 7), which makes the type element the one permitted difference.
    std::string analogForm = viewGoldenForm(xml);
    analogForm.replace(analogForm.find("<type>ANALOG</type>"), 19, "<type>TEXT</type>");
    EXPECT_SAME_TEXT(analogForm, viewGoldenForm(text));
}

TEST_F(FabixViews, ImageIdsAreFreshForEveryRequest) {
    XCDriver* fabix = device("HIKIS-124", L"O1");
    ASSERT_NE(nullptr, fabix);
    // A set drops duplicates, so two requests of five images reach 10 entries only if no id
    // repeats, neither within a page nor between the two pages.
    std::set<std::string> ids;
    for (int request = 0; request < 2; ++request) {
        const std::string xml = view(fabix, L"ANALOG");
        for (int i = 1; i <= 5; ++i)
            ids.insert(xpath(xml, "string(/varsViewer/image[" + std::to_string(i) + "]/imageId)"));
    }
    EXPECT_EQ(10u, ids.size());
    // An image without an id would be read as an empty string and could still count as one
    // distinct entry, so that case is excluded separately.
    EXPECT_EQ(0u, ids.count(""));
}

// Each alarm row: the relay of ALARMSTATEn, its type buttons forcing 4.0
// (closed relay) and 5.0 (open relay), its LED grey at 0 and red at 1, and
// the LED-off button forcing 1.0 while CANLEDOFFn is 1.
TEST_F(FabixViews, FabixOAlarmRowsForceTypesAndTheLed) {
    XCDriver* fabix = device("HIKIS-124", L"O1");
    ASSERT_NE(nullptr, fabix);
    const std::string xml = view(fabix, L"ANALOG");
    // Ids change with each request, so they have to be taken from the same document in which the
    // widgets are checked.
    auto imageId = [&](int i) {
        return xpath(xml, "string(/varsViewer/image[" + std::to_string(i) + "]/imageId)");
    };
    const std::string grey = imageId(1), red = imageId(3), open = imageId(4), closed = imageId(5);
    const std::string rows = fabixBox("00303") + "/vertical/horizontal";
    ASSERT_EQ(3, count(xml, rows));
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The parentheses apply the index to the whole list of rows. Without them [n] would count
        // among the siblings under one parent.
        const std::string row = "(" + rows + ")[" + std::to_string(n) + "]";
        const std::string N = std::to_string(n);
        const std::string type = "O1.ALARMTYPE" + N;
        // In order: alarm caption, relay, the two type buttons in their own horizontal, LED
        // caption, LED, and the LED-off button. The expressions below address the widgets by this
        // order, so valueCondition[1] is the relay and valueCondition[2] the LED.
        EXPECT_EQ("gap:- label:30 gap:- valueCondition:5 gap:- horizontal:15 gap:10 label:30 gap:- "
                  "valueCondition:- gap:- forceValues:10 gap:-",
                  viewItemSizes(xml, row));
        // Button B (5.0, open relay) stands before button A (4.0, closed).
        EXPECT_EQ("5.00 DIRECT " + open + " IDS_39058|4.00 DIRECT " + closed + " IDS_39054",
                  xpath(xml, "concat(" + row + "/horizontal/forceValues[1]/variable/value,' '," + row +
                                 "/horizontal/forceValues[1]/variable/type,' '," + row +
                                 "/horizontal/forceValues[1]/image/imageId,' '," + row +
                                 "/horizontal/forceValues[1]/tooltip/text/textId,'|'," + row +
                                 "/horizontal/forceValues[2]/variable/value,' '," + row +
                                 "/horizontal/forceValues[2]/variable/type,' '," + row +
                                 "/horizontal/forceValues[2]/image/imageId,' '," + row +
                                 "/horizontal/forceValues[2]/tooltip/text/textId)"))
            << xml;
        // Both buttons write the same variable. They differ in the forced value and the picture,
        // as checked above.
        EXPECT_EQ(2, count(xml, row + "/horizontal/forceValues[variable/id='" + type + "' and button='T']"));
        // The relay: open at 0, closed otherwise.
        const std::string relay = row + "/valueCondition[1]";
        // The first condition matches the value 0 and the last one stands for the remaining
        // values, so a state such as 1 or 2 shows the closed relay.
        EXPECT_EQ("O1.ALARMSTATE" + N + " 0.00 " + open + "|" + closed,
                  xpath(xml, "concat(" + relay + "/condition[1]/variable/id,' '," + relay +
                                 "/condition[1]/begin,' '," + relay + "/condition[1]/image/imageId,'|'," +
                                 relay + "/condition[last()]/image/imageId)"));
        // The LED: grey at 0, red at 1, nothing otherwise.
        const std::string led = row + "/valueCondition[2]";
        EXPECT_EQ(2, count(xml, led + "/condition"));
        // Equal begin and end narrow a condition to a single value, so grey belongs to exactly 0
        // and red to exactly 1.
        EXPECT_EQ(grey + " " + red,
                  xpath(xml, "concat(" + led + "/condition[begin='0.00' and end='0.00']/image/imageId,' '," +
                                 led + "/condition[begin='1.00' and end='1.00']/image/imageId)"));
        // LED off: ALARMLEDn to 1.0, enabled by CANLEDOFFn at 1.
        EXPECT_EQ(1, count(xml, row + "/forceValues[variable/id='O1.ALARMLED" + N +
                                    "' and variable/value='1.00' and variable/type='DIRECT' and "
                                    "condition/variable/id='O1.CANLEDOFF" +
                                    N +
                                    "' and condition/begin='1.00' and condition/end='1.00' and "
                                    "text/textId='IDS_39059']"))
            << xml;
    }
    EXPECT_EQ(2, count(xml, fabixBox("33882") + "/horizontal/horizontal/valueCondition[count(condition)=2]"));
}

// A missing variable removes its row; the boxes stay, captioned, with a
// gap of 100 where nothing is left.
TEST_F(FabixViews, FabixOBoxesStayWithoutTheirVariables) {
    // Gives the alarm captions a known text with the number in it, so that the labels read below
    // tell which alarms are left.
    language("{\"id\": 35006, \"text\": \"Alarm %d\"}");
    XCDriver* fabix = device("HIKIS-124", L"O1");
    ASSERT_NE(nullptr, fabix);
    // The list empties the boxes 35495 and 33882 completely and takes the second of the three
    // alarms out of box 00303.
    disable(fabix, {L"AUX", L"CONTROL", L"CNT1", L"CNT2", L"ALARMSTATE2", L"RESET", L"STARTSTOP"});
    const std::string xml = view(fabix, L"ANALOG");
    EXPECT_EQ("gap:100", viewItemSizes(xml, fabixBox("35495") + "/vertical"));
    EXPECT_EQ("gap:- gap:100 gap:-", viewItemSizes(xml, fabixBox("33882") + "/horizontal"));
    // Spacing is worked out again for the rows that are left: two rows give gaps of 33 with the
    // remaining 1 at the bottom.
    EXPECT_EQ(fabixSpread(2), viewItemSizes(xml, fabixBox("00303") + "/vertical"));
    // A row has two labels, the alarm's and the LED's, so the third label in the box opens the
    // second remaining row. It reads "Alarm 3", which shows that rows keep their own alarm number
    // and are not renumbered after a removal.
    EXPECT_EQ("Alarm 1|Alarm 3",
              xpath(xml, "concat((" + fabixBox("00303") + "//label)[1]/text/textStr,'|',(" +
                             fabixBox("00303") + "//label)[3]/text/textStr)"));
    // ALARMSTATEn alone decides the row: alarm 1 without its type, LED and
    // LED-off variables keeps all of its row.
    disable(fabix, {L"ALARMTYPE1", L"ALARMLED1", L"CANLEDOFF1"});
    // The page is requested again because the variables have changed since the last one. The count
    // stays at 2, for alarms 1 and 3.
    EXPECT_EQ(2, count(view(fabix, L"ANALOG"), fabixBox("00303") + "/vertical/horizontal"));
}

TEST_F(FabixViews, MissingImagesLeaveTheirWidgetsBare) {
    // Index 3 is left out, so the open relay's picture is the one image that remains.
    for (const char* image : {kFabixImages[0], kFabixImages[1], kFabixImages[2], kFabixImages[4]})
        removeImage(image);
    XCDriver* fabix = device("HIKIS-124", L"O1");
    ASSERT_NE(nullptr, fabix);
    const std::string xml = view(fabix, L"ANALOG");
    EXPECT_EQ(1, count(xml, "/varsViewer/image"));
    // No lamp width without a status image.
    EXPECT_EQ(
        "0", xpath(xml, "string((" + fabixBox("00303") + "/vertical/horizontal)[1]/valueCondition[2]/size)"));
    // The 5.00 buttons use the open relay and keep their picture, one for each of the three
    // alarms.
    EXPECT_EQ(3, count(xml, "//forceValues[variable/value='5.00' and image/imageId]"));
    // Without its file a picture's element is absent altogether, and the button itself stays.
    EXPECT_EQ(0, count(xml, "//forceValues[variable/value='4.00' and image]"));
    EXPECT_EQ(0, count(xml, "//condition[variable/id='O1.ALARMLED1']/image"));
}

// DSPMX and DSPMN take the limits of DSPI; a measurement row its own; CNT1
// none although configured.
TEST_F(FabixViews, LimitsOfTheDisplayAndMeasurementRows) {
    // Builds the same limits for five variables. DSPMN is not among them, so the zones it shows
    // below can come only from DSPI. CNT1 is among them to show that its entry has no effect.
    std::string checks;
    for (const char* code : {"DSPI", "DSPMX", "CNT1", "AUX", "TIME"})
        checks += std::string("<check><var>") + code +
                  "</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD><minW>10</minW><minD>20</minD>"
                  "</check>";
    // The setup is put in place before the devices are made and their pages requested.
    source.text = "<viewSetup>" + checks + "</viewSetup>";
    XCDriver* o = device("HIKIS-124", L"O1");
    XCDriver* h = device("HIKIS-224", L"H1");
    ASSERT_TRUE(o && h);
    const std::string xml = view(o, L"ANALOG");
    const std::string dspi = xpath(xml, "string(//value[variable/id='O1.DSPI']/zone[1]/begin)");
    // Guards the comparisons that follow: if DSPI had no zone, its value would be empty and would
    // equal the equally empty values of DSPMX and DSPMN.
    EXPECT_FALSE(dspi.empty()) << xml;
    for (const char* name : {"DSPMX", "DSPMN"})
        EXPECT_EQ(dspi,
                  xpath(xml, std::string("string(//value[variable/id='O1.") + name + "']/zone[1]/begin)"));
    EXPECT_GT(count(xml, "//value[variable/id='O1.AUX']/zone"), 0);
    EXPECT_EQ(0, count(xml, "//value[variable/id='O1.CNT1']/zone"));
    EXPECT_EQ(0, count(xml, "//value[variable/id='O1.CONTROL']/zone"));
    EXPECT_EQ(0, count(xml, "//value[starts-with(variable/id,'O1.ST1_')]/zone"));
    // TIME is checked on the H device, whose page shows it as a measurement row.
    EXPECT_GT(count(view(h, L"ANALOG"), "//value[variable/id='H1.TIME']/zone"), 0);
}

// ------------------------------------------------------------ FABIXH, FABIXU

TEST_F(FabixViews, FabixHAndUPagesByTheirTables) {
    // One line per model. A null golden ends the round after the common checks, and the counts
    // feed fabixSpread: 7 measurements give gaps of 12 with 2 extra above and below, 10 status
    // bits give gaps of 9 with 1 extra below.
    const struct {
        const char* type;
        const char* golden;
        const char* left;
        int measurements;
        int statusBits;
    } cases[] = {{"HIKIS-124", nullptr, "box:50 gap:- box:50", 4, 12},
                 {"HIKIS-224", "FabixHView.xml", "box:50 gap:- box:50", 3, 10},
                 {"HIKIS-424", "FabixUView.xml", "box:35 gap:- box:65", 7, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The rounds share the name F1, so the device of the previous round is removed before the
        // next is made.
        drivers.clear();
        XCDriver* fabix = device(c.type, L"F1");
        ASSERT_NE(nullptr, fabix);
        const std::string xml = view(fabix, L"TEXT");
        EXPECT_EQ(c.left, viewItemSizes(xml, std::string(kFabixMain) + "/horizontal[2]/vertical"));
        EXPECT_EQ(fabixSpread(c.measurements), viewItemSizes(xml, fabixBox("35495") + "/vertical")) << xml;
        EXPECT_EQ(fabixSpread(c.statusBits), viewItemSizes(xml, fabixBox("24557") + "/vertical"));
        // The 124 model leaves here. What follows holds for the two pages with four alarms.
        if (!c.golden)
            continue;
        // Four alarms, no reset box, two main rows of 50.
        EXPECT_EQ(fabixSpread(4), viewItemSizes(xml, fabixBox("00303") + "/vertical"));
        EXPECT_EQ(1, count(xml, "//forceValues[variable/id='F1.ALARMTYPE4' and variable/value='4.00']"));
        EXPECT_EQ(
            1, count(xml,
                     "//forceValues[variable/id='F1.ALARMLED4' and condition/variable/id='F1.CANLEDOFF4']"));
        // Without this box the third main row falls away, and the other two take 50 each instead
        // of 55, 35 and 10.
        EXPECT_EQ(0, count(xml, fabixBox("33882")));
        EXPECT_EQ("gap:- horizontal:- gap:- horizontal:50 gap:- horizontal:50 gap:-",
                  viewItemSizes(xml, kFabixMain));
        expectViewGolden(c.golden, xml);
    }
}

// The alarm and LED captions are language texts filled with the alarm
// number by the safe formatter; a text with conversions it cannot fill is
// shown as it stands.
TEST_F(FabixViews, AlarmCaptionsAreFilledSafely) {
    // The first case has one %d for the alarm number. In the second, %s and %n would make printf
    // treat that number as an address, so the caption has to come back unchanged, its %d included.
    const struct {
        const char* alarm;
        const char* led;
        const char* fourthAlarm;
        const char* fourthLed;
    } cases[] = {{"Alarm %d", "LED %d", "Alarm 4", "LED 4"}, {"%s%n%d", "%s%n%d", "%s%n%d", "%s%n%d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alarm);
        // Text 35006 captions the alarm and 39184 the LED.
        language(std::string("{\"id\": 35006, \"text\": \"") + c.alarm + "\"}, {\"id\": 39184, \"text\": \"" +
                 c.led + "\"}");
        // The device is made anew after the texts are set, so the page of one round cannot reuse
        // anything kept by the device of the round before.
        drivers.clear();
        XCDriver* fabix = device("HIKIS-224", L"H1");
        ASSERT_NE(nullptr, fabix);
        const std::string xml = view(fabix, L"ANALOG");
        // The fourth row is used because its number differs from the 1 that a fixed or uncounted
        // caption might show.
        const std::string row = "(" + fabixBox("00303") + "/vertical/horizontal)[4]";
        EXPECT_EQ(
            std::string(c.fourthAlarm) + "|" + c.fourthLed,
            xpath(xml, "concat(" + row + "/label[1]/text/textStr,'|'," + row + "/label[2]/text/textStr)"))
            << xml;
    }
}

// A description that is not XML is shown as plain text, escaped in the
// document.
TEST_F(FabixViews, DescriptionsWithMarkupAreEscaped) {
    XCDriver* fabix = device("HIKIS-224", L"H1");
    ASSERT_NE(nullptr, fabix);
    fabix->getVariables()->findVariableByName(L"CONTROL")->setDescriptionText("Set <point> & \"limit\"");
    // The closing tag lacks its ">", so the text looks like markup but does not parse as XML.
    fabix->getVariables()->findVariableByName(L"ST1_0")->setDescriptionText("<b>bold</b");
    const std::string xml = view(fabix, L"TEXT");
    // XPath returns the decoded text. Getting the original characters back proves that they were
    // escaped exactly once: without escaping the document would not be well-formed, and with
    // double escaping "&lt;" would appear here.
    EXPECT_EQ("Set <point> & \"limit\"",
              xpath(xml, "string(" + fabixBox("35495") + "//label[1]/text[1]/textStr)"))
        << xml;
    EXPECT_EQ(1, count(xml, fabixBox("24557") + "//label[text/textStr='<b>bold</b']"));
    // Had the description been inserted as markup, it would have left a b element in the document.
    EXPECT_EQ(0, count(xml, "//b"));
}

// ------------------------------------------------------------------ FABIXP

TEST_F(FabixViews, FabixPTextPageMatchesItsGoldenForm) {
    XCDriver* fabix = device("HIKIS-324", L"P1");
    ASSERT_NE(nullptr, fabix);
    const std::string xml = view(fabix, L"TEXT");
    EXPECT_EQ(5, count(xml, "/varsViewer/image"));
    // Used below as "(//tab/sheet)[n]", where the parentheses number the sheets over the whole
    // page.
    const std::string sheets = "//tab/sheet";
    ASSERT_EQ(3, count(xml, sheets)) << xml;
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137",
              xpath(xml, "concat((" + sheets + ")[1]/text/textId,' ',(" + sheets + ")[2]/text/textId,' ',(" +
                             sheets + ")[3]/text/textId)"));
    const std::string first = "(" + sheets + ")[1]/horizontal/vertical";
    // The three shares add up to 100: 28 + 47 + 25.
    EXPECT_EQ("gap:- horizontal:28 gap:- horizontal:47 gap:- horizontal:25 gap:-", viewItemSizes(xml, first));
    EXPECT_EQ("gap:- horizontal:50 gap:- horizontal:50 gap:-",
              viewItemSizes(xml, "(" + sheets + ")[2]/horizontal/vertical"));
    // The measurement box: four rows on the first sheet, DSPMX and FSMX on
    // the second, alone in its column.
    const std::string measurement = "(" + sheets + ")[1]" + fabixBox("35495");
    // The concatenation fixes the order of the four rows as well as their presence.
    EXPECT_EQ("P1.DSPI P1.FSI P1.CONTROL P1.TIME",
              xpath(xml, "concat((" + measurement + "//value)[1]/variable/id,' ',(" + measurement +
                             "//value)[2]/variable/id,' ',(" + measurement + "//value)[3]/variable/id,' ',(" +
                             measurement + "//value)[4]/variable/id)"));
    // The gaps of 25 on both sides keep the single column of 50 in the middle of the row.
    EXPECT_EQ("gap:25 vertical:50 gap:25",
              viewItemSizes(xml, "(" + sheets + ")[2]/horizontal/vertical/horizontal[2]"));
    EXPECT_EQ(2, count(xml, "(" + sheets + ")[2]" + fabixBox("35495") + "//value"));
    // Six power rows: shares of 14, 1 above and below.
    EXPECT_EQ(fabixSpread(6), viewItemSizes(xml, "(" + sheets + ")[1]" + fabixBox("24534") + "/vertical"));
    EXPECT_EQ("1", xpath(xml, "string((" + sheets + ")[1]" + fabixBox("24534") + "/vertical/gap[1]/size)"));
    // The analog output's four modes, no default.
    EXPECT_EQ("4 0",
              xpath(xml, "concat(count(//valueCondition[condition/variable/id='P1.AO']/condition),' ',"
                         "count(//valueCondition[condition/variable/id='P1.AO']/condition[not(variable)]))"));
    // Alarm rows: four, the type buttons 5.0 and 4.0.
    EXPECT_EQ(fabixSpread(4), viewItemSizes(xml, fabixBox("00303") + "/vertical"));
    // This row ends with the type buttons and has neither LED nor LED-off button, so the shares 40
    // + 25 + 35 fill it.
    EXPECT_EQ("gap:- label:40 gap:- valueCondition:25 gap:- horizontal:35 gap:-",
              viewItemSizes(xml, "(" + fabixBox("00303") + "/vertical/horizontal)[4]"));
    EXPECT_EQ(1, count(xml, "//forceValues[variable/id='P1.ALARMTYPE4' and variable/value='4.00']"));
    EXPECT_EQ(1, count(xml, "//forceValues[variable/id='P1.ALARMTYPE4' and variable/value='5.00']"));
    // The reset row.
    EXPECT_EQ("gap:- resetMaxMin:50 gap:- gap:10 forceValues:15 gap:- forceValues:15 gap:10 gap:-",
              viewItemSizes(xml, "/varsViewer/horizontal/vertical/horizontal[resetMaxMin]"));
    EXPECT_EQ(1, count(xml, "//forceValues[variable/id='P1.RST_AE' and variable/value='1.00' and "
                            "variable/type='DIRECT' and text/textId='IDS_39368']"));
    EXPECT_EQ(1, count(xml, "//forceValues[variable/id='P1.RST_RE' and text/textId='IDS_39369']"));
    expectViewGolden("FabixPText.xml", xml);
}

TEST_F(FabixViews, FabixPAnalogRowsHaveFixedHeights) {
    // The limits are entered under AP, while the bar that shows them has the variable API. The
    // lower limits are left out here.
    source.text = "<viewSetup><check><var>AP</var><nominal>100</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    XCDriver* fabix = device("HIKIS-324", L"P1");
    ASSERT_NE(nullptr, fabix);
    const std::string xml = view(fabix, L"ANALOG");
    // Heights from the metrics: w the small gap, f the font height, g three
    // and a half font heights, h a font height and 4 pixels.
    auto mm = [&](int pixels) { return metrics.pixelsToMillimetres(pixels).cy; };
    const int w = mm(metrics.resolveGapSize(kSizeSymbol1).cy);
    const int f = mm(metrics.resolveItemSize(kSizeSymbol1).cy);
    const int g = mm(metrics.resolveItemSize(kSizeSymbol7).cy);
    const int h = mm(metrics.resolveItemSize(kSizeSymbol0).cy);
    // As the layout writes a size: resolved to pixels, back to millimetres.
    auto written = [&](int size) { return std::to_string(mm(metrics.resolveItemSize(size).cy)); };
    std::string expected;
    // The five bar rows R1 to R5 have equal heights. They are horizontal[2] to horizontal[6],
    // since the status row comes first.
    for (int row = 1; row <= 5; ++row)
        expected += written(g + 4 * w) + " ";
    // R6 and R7 have heights of their own. The whole sum is passed through written() once, because
    // rounding the parts separately could give another number of millimetres.
    expected += written(10 * f + 12 * w) + " " + written(4 * h + 6 * w);
    std::string heights;
    // Reads R1 to R7 with a blank between the values, in the same form as the expected string.
    for (int row = 2; row <= 8; ++row)
        heights += (row > 2 ? " " : "") +
                   xpath(xml, "string(/varsViewer/vertical/horizontal[" + std::to_string(row) + "]/size)");
    EXPECT_EQ(expected, heights) << xml;
    EXPECT_EQ(
        "gap:- horizontal:- gap:- horizontal:- gap:- horizontal:- gap:- horizontal:- gap:- horizontal:- "
        "gap:- horizontal:- gap:- horizontal:- gap:- horizontal:- gap:- horizontal:- gap:-",
        viewItemSizes(xml, "/varsViewer/vertical"));
    EXPECT_EQ(1, count(xml, "/varsViewer/vertical/horizontal[9]/resetMaxMin"));
    // These are the 13 variables that the next test disables in two steps, 3 averages and then 10
    // others, to arrive at a page without bars.
    EXPECT_EQ(13, count(xml, "//bar"));
    EXPECT_EQ(2, count(xml, "//bar[type='PF']"));
    // Power bars: zones of three times the nominal.
    const double apZone =
        std::atof(xpath(xml, "string(//bar[variable/id='P1.API']/zone[last()]/end)").c_str());
    // With a nominal of 100, three times the nominal is 300. A missing bar or zone would be read
    // as 0 and fail here too.
    EXPECT_GT(apZone, 200.0) << xml;
    // R5: power factor, tangent, average active power.
    EXPECT_EQ("P1.PFI P1.TANI P1.APAVGI",
              xpath(xml, "concat((/varsViewer/vertical/horizontal[6]/box)[1]//variable[1]/id,' ',"
                         "(/varsViewer/vertical/horizontal[6]/box)[2]//variable[1]/id,' ',"
                         "(/varsViewer/vertical/horizontal[6]/box)[3]//variable[1]/id)"));
    expectViewGolden("FabixPAnalog.xml", xml);
}

TEST_F(FabixViews, FabixPAnalogRowsFollowTheBarsThatExist) {
    XCDriver* fabix = device("HIKIS-324", L"P1");
    ASSERT_NE(nullptr, fabix);
    // Without the averages: R1 and R2 with one box each, centred.
    disable(fabix, {L"VAVGI", L"HZAVGI", L"APAVGI"});
    std::string xml = view(fabix, L"ANALOG");
    // The two gaps of 33 stand where the neighbouring boxes would be, so the lone box of 34 stays
    // in the centre: 33 + 34 + 33 = 100.
    EXPECT_EQ("gap:- gap:33 gap:- box:34 gap:- gap:33 gap:-",
              viewItemSizes(xml, "/varsViewer/vertical/horizontal[2]"));
    EXPECT_EQ("gap:- gap:33 gap:- box:34 gap:- gap:33 gap:-",
              viewItemSizes(xml, "/varsViewer/vertical/horizontal[3]"));
    // R5 normally has three boxes. Its average is disabled, the power factor and the tangent
    // remain.
    EXPECT_EQ(2, count(xml, "/varsViewer/vertical/horizontal[6]/box"));
    // No bar at all: the status row, R6, R7 and the reset row.
    disable(fabix, {L"VI", L"AI", L"DSPI", L"FSI", L"HZI", L"API", L"RPI", L"VAI", L"PFI", L"TANI"});
    // Both lists of disabled names are in force now, so the page is requested again.
    xml = view(fabix, L"ANALOG");
    EXPECT_EQ(0, count(xml, "//bar"));
    EXPECT_EQ(4, count(xml, "/varsViewer/vertical/horizontal")) << xml;
    // Rows without bars are dropped entirely and later rows move up, so horizontal[2] is R6 here
    // and no longer R1.
    EXPECT_EQ(2, count(xml, "/varsViewer/vertical/horizontal[2]/box"));
}

// ------------------------------------------------------------- selections

TEST_F(FabixViews, SelectionGates) {
    XCDriver* o = device("HIKIS-124", L"O1");
    XCDriver* p = device("HIKIS-324", L"P1");
    ASSERT_TRUE(o && p);
    // The list of bits ends with -1. O offers 2, 4, 5 and 6, and P offers 0 in addition, which is
    // the max/min selection.
    o->setSelectionFlagBits(2, 4, 5, 6, -1);
    p->setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    // These are copies, so the recording creators set below do not reach the registered rows. The
    // last part of the test depends on that, as it goes through the registered row.
    MeterViewModel oRow = *findMeterViewModel(L"FABIXO");
    MeterViewModel pRow = *findMeterViewModel(L"FABIXP");
    for (MeterViewModel* row : {&oRow, &pRow}) {
        row->createSelection = &indicatorPlainCreator;
        // Replaced only where the model has one. Filling it in for O would open the very gate that
        // the MAXMIN cases test.
        if (row->createMaxMinSelection)
            row->createMaxMinSelection = &indicatorMaxMinCreator;
    }
    EXPECT_EQ(nullptr, oRow.createMaxMinSelection);
    const struct {
        const char* name;
        const MeterViewModel* row;
        XCDriver* driver;
        std::vector<unsigned> bits;
        const char* creator; // "" for none (404)
        // The limit the creator received: 50 for a graph alone, 1 as soon as a report is asked for
        // with it. It stays 0 when no creator runs. A MAXMIN bit that O does not offer is ignored
        // beside a graph, but leaves nothing to answer when it stands alone.
        int limit;
    } cases[] = {
        {"O EVENT", &oRow, o, {2}, "plain", 1},
        {"O SCADA", &oRow, o, {4}, "plain", 1},
        {"O REPORT and a graph", &oRow, o, {5, 6}, "plain", 1},
        {"O graph", &oRow, o, {6}, "plain", 50},
        {"O MAXMIN alone", &oRow, o, {0}, "", 0},
        {"O MAXMIN and a graph", &oRow, o, {0, 6}, "plain", 50},
        {"O a kind it does not offer", &oRow, o, {7}, "", 0},
        {"P MAXMIN", &pRow, p, {0}, "maxmin", 0},
        {"P EVENT", &pRow, p, {2}, "plain", 1},
        {"P graph", &pRow, p, {6}, "plain", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases. Without the reset, a case that calls no creator would
        // still see the name and limit left by the one before.
        indicatorSelectionRecord() = IndicatorSelectionRecord();
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        XmlDocument out;
        // An empty creator name starts with the terminating zero, so the expected result is 0 for
        // it and 1 for the others.
        EXPECT_EQ(*c.creator ? 1 : 0, runMeterSelection(*c.row, c.driver, out, request, &metrics));
        EXPECT_EQ(c.creator, indicatorSelectionRecord().creator);
        EXPECT_EQ(c.limit, indicatorSelectionRecord().limit);
    }
    // Through the registered row, a request that passes every gate gets the
    // model's own selection document.
    SelectionTypeSet event;
    // Bit 2 is among the flags set for O above, so this request is one the device offers.
    event.set(2);
    XmlDocument out;
    EXPECT_EQ(1, callVarsSelectionCallback(o, out, event, &metrics, nullptr));
    EXPECT_NE(nullptr, out.getRoot());
}
