// The views of the TAHIK indicator, the TAHIKCPP demand controller and the
// NIFIR panel meters on the models' own drivers and variable tables, the
// variables of a case enabled as the driver's identification would, under a
// temporary host root. Documents are read back by xmllint (well-formed,
// XPath) and compared with golden files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "IndicatorViewFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/indicators/XCDriverDeviceTAHIK.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIR.h"
#include "foundation/codec/Crc16Modbus.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"
#include "views/meters/XCViewXmlCreatorNIFIR.h"

namespace {

// A NIFIR meter whose relay words can be given as the poll would read them.
class NifirWithRelayWords : public XCDriverDeviceNIFIR {
public:
    explicit NifirWithRelayWords(int variant) : XCDriverDeviceNIFIR(variant) {}
    // The answer of the relay block (registers 2080-2091, function 4) with
    // the pulse and item words of relays 1 and 2.
    void readRelayWords(int pulse1, int item1, int pulse2, int item2) {
        // The request has to be built before any bytes are fed, because the answer is checked in
        // as the reply to it: unit 1, 12 words from register 2080, function 4. The first frame
        // bytes repeat this, with 24 as the byte count of 12 words of two bytes each. A change to
        // the block needs the request, the byte count and the array size changed together.
        XCModBusTransaction answer;
        answer.buildReadRegisters(1, 2080, 12, 4);
        std::vector<uint8_t> frame = {1, 4, 24};
        // An index here is the register number less 2080, so the pulse words sit in registers 2081
        // and 2087 and the item words in 2082 and 2088. The words not set stay 0.
        int words[12] = {0};
        words[1] = pulse1;
        words[2] = item1;
        words[7] = pulse2;
        words[8] = item2;
        for (int word : words) {
            // Modbus sends the high byte of a register first, so an item of 12 goes out as 0x00
            // 0x0C. The casts keep the low 16 bits of each int and drop the rest.
            frame.push_back(static_cast<uint8_t>(word >> 8));
            frame.push_back(static_cast<uint8_t>(word));
        }
        // The sum covers the 27 bytes of address, function, count and data, so it is taken before
        // its own two bytes are appended. Unlike the registers it goes low byte first, which is
        // the RTU order, and makes the frame 29 bytes long.
        const uint16_t crc = crc16Modbus(frame.data(), frame.size());
        frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
        answer.feedSerialAnswer(frame.data(), static_cast<int>(frame.size()));
        // Decoding follows the feeding because the relay words are taken from the fed transaction.
        // The frame thus passes through the same transaction class and meter decoder, and nothing
        // is written into the meter's fields directly.
        decodeRelayWords(answer);
    }
};

// Gives these cases a suite name of their own on the shared fixture. gtest builds a new fixture
// object for each case, so drivers, metrics and setup text start afresh, while the static
// selection record lives on between cases.
class IndicatorViews : public IndicatorViewFixture {};

// These sets go to device(), which switches off each table variable not named in them. A name the
// table doesn't have is passed over without an error, and an empty set leaves the table untouched.
const std::set<std::wstring> kTahikMeasure = {L"ME", L"PK", L"VL"};
const std::set<std::wstring> kTahikZur = {L"VI",  L"AI",  L"API", L"AE",  L"AEB",  L"AEE",
                                          L"VMX", L"VMN", L"AMX", L"AMN", L"APMX", L"APMN"};
// F1 is left out on purpose of the checks below: the flow box then appears only where a case adds
// F1 or the flow configuration turns it on.
const std::set<std::wstring> kTahikCounter = {L"C1", L"C1B", L"C1E"};

// The page's column under the status row.
const char kColumn[] = "/varsViewer/horizontal/vertical";

// Finds a box by the text id in its first text child. The result starts with // and ends after the
// predicate, so callers append further steps to it directly. A box captioned with literal text has
// no such id and needs another way of being found.
std::string boxWith(const std::string& captionId) {
    return "//box[text[1]/textId='IDS_" + captionId + "']";
}

} // namespace

TEST_F(IndicatorViews, EachTypeCodeGetsItsViewAndSelectionSlots) {
    // The four models of codes 118, 119, 121 and 122 share one view and one selection callback and
    // differ only in their registration function; code 120 has callbacks of its own.
    const struct {
        unsigned code;
        ViewXmlCallback view;
        VarsSelectionCallback selection;
        int (*registration)();
    } cases[] = {{112, &TAHIKViewXmlCallback, &TAHIKVarsSelectionCallback, &registerTAHIKViews},
                 {113, &TAHIKCPPViewXmlCallback, &TAHIKCPPVarsSelectionCallback, &registerTAHIKCPPViews},
                 {114, &FABIXHViewXmlCallback, &FABIXHVarsSelectionCallback, &registerFABIXHViews},
                 {115, &FABIXOViewXmlCallback, &FABIXOVarsSelectionCallback, &registerFABIXOViews},
                 {116, &FABIXPViewXmlCallback, &FABIXPVarsSelectionCallback, &registerFABIXPViews},
                 {117, &FABIXUViewXmlCallback, &FABIXUVarsSelectionCallback, &registerFABIXUViews},
                 {118, &NIFIRViewXmlCallback, &NIFIRVarsSelectionCallback, &registerNIFIRAACViews},
                 {119, &NIFIRViewXmlCallback, &NIFIRVarsSelectionCallback, &registerNIFIRADCViews},
                 {120, &NIFIRCPMViewXmlCallback, &NIFIRCPMVarsSelectionCallback, &registerNIFIRCPMViews},
                 {121, &NIFIRViewXmlCallback, &NIFIRVarsSelectionCallback, &registerNIFIRVACViews},
                 {122, &NIFIRViewXmlCallback, &NIFIRVarsSelectionCallback, &registerNIFIRVDCViews}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The row is compared before this pass calls its registration function, so it is the state
        // left by SetUp that is checked. The call further down then repeats a registration, which
        // must still report 1.
        EXPECT_EQ(c.view, driverTable[c.code].view);
        EXPECT_EQ(c.selection, driverTable[c.code].varsSelection);
        EXPECT_FALSE(driverTable[c.code].deviceState);
        EXPECT_EQ(1, c.registration());
    }
}

// ------------------------------------------------------------------ TAHIK

TEST_F(IndicatorViews, TahikMeasureModelMatchesItsGoldenForms) {
    // Only the measure and its two extremes are enabled, so the page comes down to one box and the
    // reset row.
    XCDriver* tahik = device("TAHIK", L"T1", kTahikMeasure);
    ASSERT_NE(nullptr, tahik);
    const std::string analog = view(tahik, L"ANALOG");
    // One row of 50 between gaps of 25, the reset row under it.
    EXPECT_EQ("gap:- horizontal:- gap:- gap:25 horizontal:50 gap:- horizontal:- gap:- gap:25",
              viewItemSizes(analog, kColumn))
        << analog;
    // The measure with its peak and valley as marks of one bar, the row at
    // the bar's height.
    EXPECT_EQ(3, count(analog, boxWith("00822") + "//bar/variable"));
    EXPECT_EQ("T1.PK", viewXpath(analog, "string(" + boxWith("00822") +
                                             "//bar/variable[position='BOTTOM' and "
                                             "align='RIGHT']/id)"));
    // The reset row is found by the button it holds and not by its position in the column. Its
    // sized items fill the width: 25 + 30 + 45 = 100.
    EXPECT_EQ("gap:- gap:25 resetMaxMin:30 gap:45 gap:-",
              viewItemSizes(analog, std::string(kColumn) + "/horizontal[resetMaxMin]"));
    EXPECT_EQ("IDS_00801", viewXpath(analog, "string(//resetMaxMin/text/textId)"));
    // The whole document is compared after the single checks, so that a changed size or mark is
    // first reported by the check that names it.
    expectViewGolden("TahikMeasureAnalog.xml", analog);

    // TEXT: three rows, one share of 25 before each and after the last.
    const std::string text = view(tahik, L"TEXT");
    EXPECT_EQ("gap:25 horizontal:- gap:25 horizontal:- gap:25 horizontal:- gap:25",
              viewItemSizes(text, boxWith("00822") + "/vertical"))
        << text;
    expectViewGolden("TahikMeasureText.xml", text);
}

// Which boxes each model shows, by the variables its identification enables.
TEST_F(IndicatorViews, TahikBoxesFollowTheEnabledVariables) {
    // Each string in rows stands for one row of the page, with the captions of its boxes from left
    // to right and a space between them. "24560 24510" is a row of two boxes, and {"00668",
    // "00669"} are two rows of one box each.
    const struct {
        const char* name;
        std::set<std::wstring> enabled;
        const char* type;
        std::vector<std::string> rows; // caption ids of the boxes of each row
        bool reset;
    } cases[] = {
        {"zur", kTahikZur, "ANALOG", {"24560 24510", "24501 24500"}, true},
        {"zur text", kTahikZur, "TEXT", {"24560 24510", "24501 24500"}, true},
        {"counter", kTahikCounter, "ANALOG", {"00668"}, false},
        {"counter and flow", {L"C1", L"C1B", L"C1E", L"F1"}, "TEXT", {"00668", "00669"}, false},
        {"measure without extremes", {L"ME"}, "TEXT", {"00822"}, false},
        {"voltage without extremes, energy", {L"VI", L"AE"}, "TEXT", {"24560", "24500"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver of the last pass is dropped before another one with the same name T3 is made
        // and registered.
        drivers.clear();
        XCDriver* tahik = device("TAHIK", L"T3", c.enabled);
        ASSERT_NE(nullptr, tahik);
        // Copies character by character, which is enough for the plain ASCII type names. The wide
        // string is a named variable because view() is given a pointer into it.
        const std::wstring type(c.type, c.type + std::strlen(c.type));
        const std::string xml = view(tahik, type.c_str());
        const std::string rows = std::string(kColumn) + "/horizontal[box]";
        // The loop below takes its row numbers from the expected list, so the counts must agree
        // first. The assertion leaves the whole test, so the remaining cases are not run after a
        // mismatch.
        ASSERT_EQ(static_cast<int>(c.rows.size()), count(xml, rows)) << xml;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The parentheses number the rows over the whole result in document order; without
            // them the position would be counted anew within each parent. XPath counts from 1,
            // hence i + 1.
            const std::string row = "(" + rows + ")[" + std::to_string(i + 1) + "]";
            const int n = count(xml, row + "/box");
            std::string captions;
            // Rebuilds the expected form from the page: for the first row of "zur", IDS_24560
            // gives "24560" and IDS_24510 then adds " 24510". An extra, missing or exchanged box
            // changes the string.
            for (int b = 1; b <= n; ++b)
                captions +=
                    (b > 1 ? " " : "") + viewXpath(xml, "substring-after(" + row + "/box[" +
                                                            std::to_string(b) + "]/text[1]/textId,'IDS_')");
            EXPECT_EQ(c.rows[i], captions) << xml;
        }
        EXPECT_EQ(c.reset ? 1 : 0, count(xml, "//resetMaxMin"));
    }
}

TEST_F(IndicatorViews, TahikLimitsByBox) {
    // The engine was started in SetUp with a pointer to source, so a text given here still reaches
    // the view as long as it is set before the page is built. There are checks for A and V only,
    // which is why the energy value is expected without zones.
    source.text = "<viewSetup><check><var>A</var><nominal>5</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "<minW>10</minW><minD>20</minD></check><check><var>V</var><nominal>230</nominal>"
                  "<maxW>10</maxW><maxD>20</maxD><minW>10</minW><minD>20</minD></check></viewSetup>";
    XCDriver* tahik = device("TAHIK", L"T3", kTahikZur);
    ASSERT_NE(nullptr, tahik);
    const std::string text = view(tahik, L"TEXT");
    // The current carries only its maximum limits, the voltage both.
    const int currentZones = count(text, "//value[variable/id='T3.AI']/zone");
    const int voltageZones = count(text, "//value[variable/id='T3.VI']/zone");
    EXPECT_GT(currentZones, 0) << text;
    EXPECT_GT(voltageZones, currentZones) << text;
    EXPECT_EQ(0, count(text, "//value[variable/id='T3.AE']/zone"));
}

// The counter and flow rows are labelled by their configured descriptions
// (the text ids 668 and 669 without one); the counter box caption carries
// no unit.
TEST_F(IndicatorViews, TahikCounterAndFlowTakeTheirConfiguredDescriptions) {
    // device() must come before the configuration is read. It switches off F1, which is not in the
    // list, and would undo the flow's "enabled" entry if it ran afterwards.
    XCDriver* driver = device("TAHIK", L"T5", kTahikCounter);
    ASSERT_NE(nullptr, driver);
    // The cast is unchecked and rests on the registry making this class for the type name TAHIK.
    auto* tahik = static_cast<XCDriverDeviceTAHIK*>(driver);
    XmlDocument config;
    ASSERT_TRUE(config.parse("<c><counter><description>Water</description><unit>m3</unit></counter>"
                             "<flow><description>Rate</description><enabled>T</enabled></flow></c>"));
    tahik->readCounterConfig(config.getRoot()->findNode(L"counter"));
    tahik->readFlowConfig(config.getRoot()->findNode(L"flow"));
    const std::string text = view(driver, L"TEXT");
    // The row label joins description and unit as "Water (m3)". The next check wants a single text
    // child in the box, so the unit has not been added to the caption as a second text.
    EXPECT_EQ("Water (m3)", viewXpath(text, "string(" + boxWith("00668") + "//label/text)")) << text;
    EXPECT_EQ(1, count(text, boxWith("00668") + "/text"));
    // With F1 off in the list given to device(), this box is there only because the flow
    // configuration enabled it.
    EXPECT_EQ("Rate", viewXpath(text, "string(" + boxWith("00669") + "//label/text)")) << text;
    const std::string analog = view(driver, L"ANALOG");
    // In ANALOG the description itself is the box caption, so there is no text id to search by and
    // the box is found through the variable of its bar.
    EXPECT_EQ("Rate", viewXpath(analog, "string(//box[.//bar/variable/id='T5.F1']/text)")) << analog;
}

TEST_F(IndicatorViews, DeviceNotReadShowsTheStatusAlone) {
    for (const char* type :
         {"TAHIK", "TAHIKCPP", "NIFIRAAC", "NIFIRCPM", "HIKIS-124", "HIKIS-224", "HIKIS-324", "HIKIS-424"}) {
        SCOPED_TRACE(type);
        drivers.clear();
        XCDriver* driver = device(type, L"S1");
        ASSERT_NE(nullptr, driver);
        // device() hands over a driver that has been read once, so the status has to be changed
        // after it and before the page is built.
        driver->setStatus(4);
        const std::string xml = view(driver, L"ANALOG");
        EXPECT_EQ(1, count(xml, "//status"));
        EXPECT_EQ(0, count(xml, "//box"));
        EXPECT_EQ(0, count(xml, "/varsViewer/image")) << xml;
        // Even without a reading the page must still say which device and which view type it
        // belongs to, and carry its id.
        EXPECT_EQ("S1|ANALOG", viewXpath(xml, "concat(/varsViewer/device,'|',/varsViewer/type)"));
        EXPECT_EQ(1, count(xml, "/varsViewer/id"));
    }
}

// --------------------------------------------------------------- TAHIKCPP

TEST_F(IndicatorViews, TahikCppMasterAndSlaveMatchTheirGoldenForms) {
    XCDriver* master = device("TAHIKCPP", L"C1");
    ASSERT_NE(nullptr, master);
    // IS_SLAVE decides what the relay box holds: 0 gives states and captions, 1 adds the command
    // buttons. It is set before the page is built because the layout itself depends on it.
    setValue(master, L"IS_SLAVE", 0.0);
    const std::string analog = view(master, L"ANALOG");
    EXPECT_EQ(1, count(analog, "/varsViewer/image"));
    // The relay box is recognised by its state widgets, which works for master and slave and does
    // not depend on the caption. The two gaps of 33 and the last of 34 share out 100, the last one
    // taking the remainder.
    const std::string relays = "//box[.//valueCondition]/vertical";
    // State images and captions only.
    EXPECT_EQ("gap:33 horizontal:- gap:33 horizontal:- gap:34", viewItemSizes(analog, relays)) << analog;
    // Counted over the whole page. A slave adds two for each of its four relays, one to switch on
    // and one to switch off, so a relay button on the master page would raise this number.
    EXPECT_EQ(2, count(analog, "//forceValues"));
    EXPECT_EQ(4, count(analog, relays + "/horizontal[1]/valueCondition"));
    // Both boxes: rows of 50, each followed by a small gap.
    EXPECT_EQ("gap:- horizontal:- gap:- horizontal:50 gap:- horizontal:50 gap:-",
              viewItemSizes(analog, kColumn));
    expectViewGolden("TahikCppMasterAnalog.xml", analog);

    // The master is still held in the list, so the slave gets a different name. With four rows
    // instead of two, the relay box has five gaps of 20.
    XCDriver* slave = device("TAHIKCPP", L"C2");
    ASSERT_NE(nullptr, slave);
    setValue(slave, L"IS_SLAVE", 1.0);
    const std::string text = view(slave, L"TEXT");
    EXPECT_EQ("gap:20 horizontal:- gap:20 horizontal:- gap:20 horizontal:- gap:20 horizontal:- gap:20",
              viewItemSizes(text, relays))
        << text;
    for (int n = 1; n <= 4; ++n) {
        const std::string relay = "C2.DO" + std::to_string(n);
        // concat takes the first matching button and shows value, type and caption in one string,
        // so a failure tells which part differs. The check after it wants exactly one button for
        // switching the same relay off.
        EXPECT_EQ(
            "1.00 DIRECT IDS_32182",
            viewXpath(text, "concat(//forceValues[variable/id='" + relay +
                                "' and variable/value='1.00']/"
                                "variable/value,' ',//forceValues[variable/id='" +
                                relay +
                                "' and variable/value='1.00']/variable/type,' ',//forceValues[variable/id='" +
                                relay + "' and variable/value='1.00']/text/textId)"))
            << text;
        EXPECT_EQ(1, count(text, "//forceValues[variable/id='" + relay +
                                     "' and variable/value='0.00' and variable/type='DIRECT' and "
                                     "text/textId='IDS_32181']"));
    }
    expectViewGolden("TahikCppSlaveText.xml", text);
}

TEST_F(IndicatorViews, TahikCppWithoutTheOffImageTakesTheNaturalHeight) {
    // SetUp has written the image, so the removal must succeed; otherwise the case would run on
    // the wrong file state. It comes before the page is built because the image is looked up then.
    ASSERT_EQ(0, ::unlink(engine.root.at("usr/share/telvaro/resources/TAHIKCPP-status_off.png").c_str()));
    XCDriver* master = device("TAHIKCPP", L"C1");
    ASSERT_NE(nullptr, master);
    setValue(master, L"IS_SLAVE", 0.0);
    const std::string xml = view(master, L"ANALOG");
    // The image for a relay that is on still exists, yet nothing is embedded at page level: the
    // embedded image is the one for off, and the height of the state row comes from it too.
    EXPECT_EQ(0, count(xml, "/varsViewer/image"));
    const std::string state = "//box[.//valueCondition]/vertical/horizontal[1]";
    // A size of "0" is expected as written text. A missing size element would give an empty string
    // and fail.
    EXPECT_EQ("0", viewXpath(xml, "string(" + state + "/size)")) << xml;
    // The state widgets still show the image of a relay that is on.
    EXPECT_EQ(4, count(xml, state + "/valueCondition[condition[begin='1.00']/image]")) << xml;
    EXPECT_EQ(0, count(xml, state + "/valueCondition[condition[begin='0.00']/image]")) << xml;
}

// Only what is placed is built: a missing variable removes its box or row
// and nothing is left behind (the program runs under LeakSanitizer).
TEST_F(IndicatorViews, TahikCppBuildsOnlyThePlacedWidgets) {
    // The check is a complete XPath count, since each case looks for something different. It tells
    // whether the right part went, where the box counts tell only how many boxes are left.
    const struct {
        const char* name;
        const wchar_t* missing;
        const wchar_t* type;
        int powerBoxes;
        int relayBoxes;
        const char* check; // an XPath count that must be 1
    } cases[] = {
        {"no API", L"API", L"ANALOG", 0, 1, "count(//box[.//valueCondition])"},
        {"no AE", L"AE", L"TEXT", 0, 1, "count(//box[.//valueCondition])"},
        {"no IS_SLAVE", L"IS_SLAVE", L"ANALOG", 1, 0, "count(//bar[variable/id='C1.API'])"},
        // Bar 2 holds the average alone.
        {"no APMX, ANALOG", L"APMX", L"ANALOG", 1, 1,
         "count(//bar[count(variable)=1 and variable/id='C1.APAVG' and variable/position='BOTTOM'])"},
        // The peak reset stands with the average, the last power row.
        {"no APMX, TEXT", L"APMX", L"TEXT", 1, 1,
         "count(//horizontal[value/variable/id='C1.APAVG' and forceValues/variable/id='C1.RST_PK_AVG'])"},
        {"no APAVG, TEXT", L"APAVG", L"TEXT", 1, 1,
         "count(//horizontal[value/variable/id='C1.APMX' and forceValues/variable/id='C1.RST_PK_AVG'])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drivers.clear();
        XCDriver* cpp = device("TAHIKCPP", L"C1");
        ASSERT_NE(nullptr, cpp);
        // The value is set first and the variable switched off afterwards, so the case "no
        // IS_SLAVE" shows that a value alone does not bring the relay box: the variable must be
        // enabled too.
        setValue(cpp, L"IS_SLAVE", 1.0);
        cpp->getVariables()->findVariableByName(c.missing)->setEnabled(false);
        const std::string xml = view(cpp, c.type);
        // The power box is recognised by API. In the case "no AE" API is still enabled, so a count
        // of 0 there means the whole box has gone and not just the energy row.
        EXPECT_EQ(c.powerBoxes, count(xml, "//box[.//variable/id='C1.API']")) << xml;
        EXPECT_EQ(c.relayBoxes, count(xml, "//box[.//valueCondition]")) << xml;
        EXPECT_EQ("1", viewXpath(xml, c.check)) << xml;
    }
    // TEXT without APMX: the rows API, APAVG and the energy at shares of 25.
    drivers.clear();
    XCDriver* cpp = device("TAHIKCPP", L"C1");
    setValue(cpp, L"IS_SLAVE", 0.0);
    cpp->getVariables()->findVariableByName(L"APMX")->setEnabled(false);
    const std::string text = view(cpp, L"TEXT");
    EXPECT_EQ("gap:25 horizontal:- gap:25 horizontal:- gap:25 horizontal:- gap:25",
              viewItemSizes(text, "//box[.//variable/id='C1.API']/vertical"))
        << text;
}

// The relay captions are language text 35006 filled with the relay number
// by the safe formatter; a text with conversions it cannot fill is shown as
// it stands.
TEST_F(IndicatorViews, TahikCppRelayCaptionsAreFilledSafely) {
    const struct {
        const char* text;
        const char* first;
        const char* fourth;
    } cases[] = {{"Relay %d", "Relay 1", "Relay 4"}, {"%s%n%d", "%s%n%d", "%s%n%d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is put between the JSON quotes as it is, so a new case must not hold a quote or
        // a backslash. The table is loaded before the page is built, as the captions are filled
        // then.
        language(std::string("{\"id\": 35006, \"text\": \"") + c.text + "\"}");
        drivers.clear();
        XCDriver* cpp = device("TAHIKCPP", L"C1");
        ASSERT_NE(nullptr, cpp);
        setValue(cpp, L"IS_SLAVE", 0.0);
        const std::string xml = view(cpp, L"TEXT");
        // The captions are the last row of the relay box. They are read from textStr and not
        // textId because a filled caption is literal text. Checking the first and the fourth shows
        // that the number runs from 1 to 4.
        const std::string labels = "//box[.//valueCondition]/vertical/horizontal[last()]/label";
        EXPECT_EQ(c.first, viewXpath(xml, "string((" + labels + ")[1]/text/textStr)")) << xml;
        EXPECT_EQ(c.fourth, viewXpath(xml, "string((" + labels + ")[4]/text/textStr)")) << xml;
    }
}

TEST_F(IndicatorViews, SelectionRulesOfTheIndicators) {
    XCDriver* tahik = device("TAHIK", L"T1", kTahikMeasure);
    XCDriver* counter = device("TAHIK", L"T5", kTahikCounter);
    XCDriver* cpp = device("TAHIKCPP", L"C1");
    ASSERT_TRUE(tahik && counter && cpp);
    // The bits are the same ones the requests below use, 0 for MAXMIN and 2 for EVENT, and -1 ends
    // the list.
    tahik->setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    // A counter model does not list MAXMIN once identified.
    counter->setSelectionFlagBits(2, 4, 5, 6, -1);
    cpp->setSelectionFlagBits(2, 4, 5, 6, -1);
    // These are copies of the registered rows, so the recording creators put into them do not
    // touch the registry. The last check of this test goes through the registered row and relies
    // on that.
    MeterViewModel tahikRow = *findMeterViewModel(L"TAHIK");
    MeterViewModel cppRow = *findMeterViewModel(L"TAHIKCPP");
    for (MeterViewModel* row : {&tahikRow, &cppRow}) {
        row->createSelection = &indicatorPlainCreator;
        // A row is given the recording creator only if it has a maximum and minimum creator
        // already. Filling an empty slot would change the choice under test.
        if (row->createMaxMinSelection)
            row->createMaxMinSelection = &indicatorMaxMinCreator;
    }
    // With bits 0 and 2 asked of TAHIKCPP, which lists 2 but not 0, the request still passes on
    // EVENT and reaches the plain creator. With bit 0 alone nothing it lists is left, so no
    // creator runs and the result is 0.
    const struct {
        const char* name;
        const MeterViewModel* row;
        XCDriver* driver;
        std::vector<unsigned> bits;
        const char* creator; // "" for none (404)
    } cases[] = {
        {"TAHIK MAXMIN", &tahikRow, tahik, {0}, "maxmin"},
        {"TAHIK counter MAXMIN alone", &tahikRow, counter, {0}, ""},
        {"TAHIK EVENT", &tahikRow, tahik, {2}, "plain"},
        {"TAHIKCPP MAXMIN and EVENT", &cppRow, cpp, {0, 2}, "plain"},
        {"TAHIKCPP MAXMIN alone", &cppRow, cpp, {0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is static and outlives a pass. Without this reset the second case, which
        // expects no creator, would still see "maxmin" from the first.
        indicatorSelectionRecord() = IndicatorSelectionRecord();
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        XmlDocument out;
        // An empty creator name starts with the terminating zero and so stands for an expected
        // result of 0; both recording creators return 1.
        EXPECT_EQ(*c.creator ? 1 : 0, runMeterSelection(*c.row, c.driver, out, request, &metrics));
        EXPECT_EQ(c.creator, indicatorSelectionRecord().creator);
    }
    // Through the registered row, a request that passes every gate gets the
    // model's own selection document.
    SelectionTypeSet event;
    event.set(2);
    XmlDocument out;
    EXPECT_EQ(1, callVarsSelectionCallback(cpp, out, event, &metrics, nullptr));
    EXPECT_NE(nullptr, out.getRoot());
}

// ------------------------------------------------------------------ NIFIR

TEST_F(IndicatorViews, NifirMeasuresFollowTheSubModel) {
    // The caption of the first row changes between the A and V models, and only NIFIRAAC and
    // NIFIRVAC have a second row. The box around them keeps the caption 00796 for all four.
    const struct {
        const char* type;
        std::vector<std::string> captions;
    } cases[] = {{"NIFIRAAC", {"IDS_00160", "IDS_00135"}},
                 {"NIFIRADC", {"IDS_00160"}},
                 {"NIFIRVAC", {"IDS_00157", "IDS_00135"}},
                 {"NIFIRVDC", {"IDS_00157"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        drivers.clear();
        XCDriver* nifir = device(c.type, L"N1");
        ASSERT_NE(nullptr, nifir);
        const std::string xml = view(nifir, L"TEXT");
        const std::string rows = boxWith("00796") + "/vertical/horizontal";
        ASSERT_EQ(static_cast<int>(c.captions.size()), count(xml, rows)) << xml;
        for (size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(c.captions[i], viewXpath(xml, "string((" + rows + ")[" + std::to_string(i + 1) +
                                                        "]/label/text[1]/textId)"));
    }
}

TEST_F(IndicatorViews, NifirPageMatchesItsGoldenForm) {
    // The registry cannot make this derived class, so the steps device() would take are done by
    // hand: the list takes ownership at once, then the meter is named, registered and given a
    // status under which the page shows its boxes.
    auto* nifir = new NifirWithRelayWords(0);
    drivers.emplace_back(nifir);
    nifir->setName(L"N1");
    nifir->setId(L"N1");
    nifir->registerName();
    nifir->setStatus(1);
    // Output 1 gets pulse 5 and alarm type 12, output 2 pulse 7 and type 5. One of the types has a
    // text and the other has none, so a single page covers both forms of the mode text.
    nifir->readRelayWords(5, 12, 7, 5);
    const std::string xml = view(nifir, L"ANALOG");
    EXPECT_EQ(5, count(xml, "/varsViewer/image"));
    // The mode of output 1 in mode 1 names its alarm type 12; output 2's
    // type 5 has no text.
    const std::string mode1 = "//valueCondition[condition/variable/id='N1.DO1MODE']/condition[begin='1.00']";
    // The bars separate the three parts of the text: the mode's own id, the literal ": " and the
    // id of the alarm type, which is 37255 for type 12.
    EXPECT_EQ("IDS_32053|: |IDS_37255", viewXpath(xml, "concat(" + mode1 + "/text/textId[1],'|'," + mode1 +
                                                           "/text/textStr,'|'," + mode1 + "/text/textId[2])"))
        << xml;
    const std::string mode2 = "//valueCondition[condition/variable/id='N1.DO2MODE']/condition[begin='1.00']";
    // For type 5 the alarm type's id is left out and nothing takes its place, so two parts remain
    // where output 1 has three.
    EXPECT_EQ(2, count(xml, mode2 + "/text/*")) << xml;
    // The buttons of each output: enabled in mode 0, each with the
    // condition on the output's state it changes.
    for (int n = 1; n <= 2; ++n) {
        const std::string out = "N1.DO" + std::to_string(n);
        const std::string buttons = "//forceValues[variable/id='" + out + "']";
        // Both buttons carry the condition on the mode; begin and end are both 0.00, so it holds
        // for mode 0 alone. The condition on the output's own state sits inside the variable
        // element and differs between the two.
        EXPECT_EQ(2, count(xml, buttons + "[condition/variable/id='" + out +
                                    "MODE' and condition/begin='0.00' and condition/end='0.00']"))
            << xml;
        EXPECT_EQ(1,
                  count(xml, buttons + "[variable/value='1.00' and variable/type='DIRECT' and "
                                       "variable/condition/begin='0.00' and variable/condition/end='0.00']"))
            << xml;
        EXPECT_EQ(1, count(xml, buttons + "[variable/value='0.00' and variable/condition/begin='1.00']"))
            << xml;
    }
    // Two alarm rows: gaps of 33 before, between and after, 1 below.
    EXPECT_EQ("gap:33 horizontal:- gap:33 horizontal:- gap:33 gap:1",
              viewItemSizes(xml, boxWith("36754") + "/vertical/vertical"))
        << xml;
    expectViewGolden("NifirAacView.xml", xml);
}

TEST_F(IndicatorViews, NifirAlarmTypeTexts) {
    // The text ids do not follow the order of the codes (11 gives 37251, 12 gives 37255), so they
    // cannot be computed by an offset. A result of 0 means no text, as for 5 and -1, while code 0
    // is a type with a text of its own.
    const struct {
        int code;
        int textId;
    } cases[] = {{0, 37249},  {3, 37250},  {11, 37251}, {12, 37255}, {13, 37256}, {16, 37254},
                 {19, 37253}, {27, 37252}, {28, 37257}, {29, 37258}, {5, 0},      {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.textId, XCViewXmlCreatorNIFIR::alarmTypeTextId(c.code)) << c.code;
}

// The frequency of a panel meter is a single value: its zones are those of
// the configured nominal, never of three times it.
TEST_F(IndicatorViews, NifirFrequencyZonesUseTheNominal) {
    source.text = "<viewSetup><check><var>HZ</var><nominal>50</nominal><maxW>10</maxW><maxD>20</maxD>"
                  "</check></viewSetup>";
    XCDriver* nifir = device("NIFIRAAC", L"N1");
    ASSERT_NE(nullptr, nifir);
    const std::string xml = view(nifir, L"TEXT");
    const std::string zones = "//value[contains(variable/id,'HZ')]/zone";
    // This must hold before the next check: without a zone the XPath gives an empty string, atof
    // turns it into 0, and the comparison with 100 would pass on nothing.
    ASSERT_GT(count(xml, zones), 0) << xml;
    // The bound of 100 lies between the nominal of 50 and three times it, 150, so it tells the two
    // apart without fixing the exact start of the zone.
    EXPECT_LT(std::atof(viewXpath(xml, "string((" + zones + ")[1]/begin)").c_str()), 100.0) << xml;
}

// Without a measures variable and without inputs the alarm row stands alone,
// centred between gaps of 25.
TEST_F(IndicatorViews, NifirWithoutMeasuresOrInputsCentresTheAlarms) {
    // The list holds output, mode and pulse width for both outputs, which is what an alarm row
    // needs, and neither measures nor inputs. The alarm box therefore keeps both of its rows while
    // the other boxes drop out.
    XCDriver* nifir =
        device("NIFIRVDC", L"N1", {L"DO1", L"DO2", L"DO1MODE", L"DO2MODE", L"PULSEW1", L"PULSEW2"});
    ASSERT_NE(nullptr, nifir);
    const std::string xml = view(nifir, L"TEXT");
    EXPECT_EQ("gap:- horizontal:- gap:- gap:25 horizontal:50 gap:- gap:25", viewItemSizes(xml, kColumn))
        << xml;
    EXPECT_EQ(2, count(xml, boxWith("36754") + "/vertical/vertical/horizontal"));
}

// A row needs its variable enabled and bound: disabled inputs, a disabled
// output or mode remove only their rows; the alarm box stays with its
// header.
TEST_F(IndicatorViews, NifirRowsNeedTheirVariables) {
    XCDriver* nifir = device("NIFIRAAC", L"N1");
    ASSERT_NE(nullptr, nifir);
    // Each name strikes a different row: output 1 loses its row through PULSEW1 and output 2
    // through DO2MODE, so no alarm row is left although DO1, DO2 and DO1MODE are still enabled. Of
    // the inputs only the second remains, hence the label " 2".
    for (const wchar_t* name : {L"DI1", L"DO2MODE", L"PULSEW1"})
        nifir->getVariables()->findVariableByName(name)->setEnabled(false);
    const std::string xml = view(nifir, L"TEXT");
    EXPECT_EQ(1, count(xml, boxWith("00570") + "/vertical/horizontal")) << xml;
    EXPECT_EQ(" 2", viewXpath(xml, "string(" + boxWith("00570") + "//label/text/textStr)"));
    EXPECT_EQ(0, count(xml, boxWith("36754") + "/vertical/vertical/horizontal")) << xml;
    // The path has one vertical less than the one for the rows, so it counts only the five labels
    // of the header.
    EXPECT_EQ(5, count(xml, boxWith("36754") + "/vertical/horizontal/label"));
}

// ---------------------------------------------------------------- NIFIRCPM

TEST_F(IndicatorViews, NifirCpmPageMatchesItsGoldenForm) {
    // No list is given, so the variables stay as the driver made them and the page shows its full
    // set of boxes.
    XCDriver* cpm = device("NIFIRCPM", L"P1");
    ASSERT_NE(nullptr, cpm);
    const std::string xml = view(cpm, L"TEXT");
    // No reading yet: pulse widths of 0.0 (s).
    EXPECT_EQ(2, count(xml, boxWith("36754") + "//label[text/textStr='0.0 (s)']")) << xml;
    EXPECT_EQ(3, count(xml, boxWith("00796") + "/vertical/horizontal[value]")) << xml;
    EXPECT_EQ(1, count(xml, boxWith("00181"))) << xml;
    EXPECT_EQ(1, count(xml, boxWith("38680"))) << xml;
    expectViewGolden("NifirCpmView.xml", xml);
}

TEST_F(IndicatorViews, NifirCpmKeepsItsHeaderAndResetButtons) {
    // One name has to be given, as an empty list would leave the whole table enabled. DO1 brings
    // no measure and, without its mode and pulse width, no alarm row either.
    XCDriver* cpm = device("NIFIRCPM", L"P1", {L"DO1"});
    ASSERT_NE(nullptr, cpm);
    const std::string xml = view(cpm, L"TEXT");
    // The measures box alone, with its header, centred.
    EXPECT_EQ(1, count(xml, boxWith("00796") + "/vertical/horizontal"));
    // The labels are taken in document order, so this fixes the order of the header columns as
    // well as their text ids.
    EXPECT_EQ("IDS_00138 IDS_00136 IDS_00137",
              viewXpath(xml, "concat((" + boxWith("00796") + "//label)[1]/text/textId,' ',(" +
                                 boxWith("00796") + "//label)[2]/text/textId,' ',(" + boxWith("00796") +
                                 "//label)[3]/text/textId)"));
    EXPECT_EQ(0, count(xml, boxWith("00181")));
    EXPECT_EQ(0, count(xml, boxWith("00570")));
    EXPECT_EQ("gap:- gap:25 vertical:50 gap:25 gap:-",
              viewItemSizes(xml, std::string(kColumn) + "/horizontal[2]"))
        << xml;
    // The three resets are written although the meter's commands are off.
    for (const char* command : {"P1.RSTMAXMIN", "P1.RSTENERGY", "P1.RSTCAPACITY"})
        EXPECT_EQ(1, count(xml, std::string("//forceValues[variable/id='") + command +
                                    "' and variable/value='0.00' and variable/type='DIRECT']"))
            << command;
}

TEST_F(IndicatorViews, NifirCpmMeasureRowKeepsAnEmptyInstantColumn) {
    // Only the maximum and minimum are enabled. The second row is read because the first is the
    // header. A gap of 25 stands where the instant value would be, which keeps both values under
    // their own headings: 25 + 25 + 25 + 25 = 100.
    XCDriver* cpm = device("NIFIRCPM", L"P1", {L"VMX", L"VMN"});
    ASSERT_NE(nullptr, cpm);
    const std::string xml = view(cpm, L"TEXT");
    EXPECT_EQ("gap:- label:25 gap:- gap:25 value:25 value:25 gap:-",
              viewItemSizes(xml, "(" + boxWith("00796") + "/vertical/horizontal)[2]"))
        << xml;
}
