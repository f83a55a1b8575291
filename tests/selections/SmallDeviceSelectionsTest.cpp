// The selections of the small devices (Bevux, RFManager, NURIL, SOSUALARM),
// the ZM charge point, the GIEC meter, the charging-users list and the
// busy-places search form, built from fixture drivers and read back with
// xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorBevux.h"
#include "selections/XCSelectionXmlCreatorBillingMeter.h"
#include "selections/XCSelectionXmlCreatorGUSERS.h"
#include "selections/XCSelectionXmlCreatorNURIL.h"
#include "selections/XCSelectionXmlCreatorRFManager.h"
#include "selections/XCSelectionXmlCreatorSOSUALARM.h"
#include "selections/XCSelectionXmlCreatorSearchBusyPlaces.h"
#include "selections/XCSelectionXmlCreatorZM.h"
#include "support/FakeWallClock.h"

namespace {

enum : unsigned { kSmallEvent = 2, kSmallScada = 4, kSmallStd = 6 };

class SmallDeviceSelections : public SelectionSuite {};

// The sizes of the items of the element at path ("-" for the symbolic and
// millimetre sizes), joined by commas.
std::string smallItemSizes(const std::string& xml, const std::string& path) {
    const int n = std::atoi(selectionXpath(xml, "count(" + path + "/*[name()!='size'])").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string size =
            selectionXpath(xml, "string((" + path + "/*[name()!='size'])[" + std::to_string(i) + "]/size)");
        out += (i > 1 ? "," : "") + (size.empty() || size[0] == '-' ? std::string("-") : size);
    }
    return out;
}

std::string smallBuilt(XmlDocument& out) {
    const std::string xml = selectionText(out);
    EXPECT_TRUE(selectionWellFormed(xml)) << xml;
    return xml;
}

} // namespace

// ---- SOSUALARM ----

TEST_F(SmallDeviceSelections, AlarmInputsFillRowsOfTenOnlyForScada) {
    struct Case {
        const char* what;
        int inputs;
        SelectionTypeSet request;
        const char* rowCounts; // check boxes per grid row
        const char* lastRowSizes;
    };
    const Case cases[] = {
        {"23 inputs: 10, 10 and 3, the last padded", 23, selectionKinds({kSmallScada}), "10,10,3",
         "-,10,-,10,-,10,-,10,-,10,-,10,-,10,-,10,-,10,-,10,-"},
        {"4 inputs: one row of quarters", 4, selectionKinds({kSmallScada}), "4", "-,25,-,25,-,25,-,25,-"},
        {"3 inputs: the rest of the division around the row", 3, selectionKinds({kSmallScada}), "3",
         "-,33,-,33,-,33,-,1"},
        {"graph and event kinds without SCADA: no box", 23, selectionKinds({kSmallEvent, kSmallStd}), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver alarm(L"SOSUALARM", L"AL1", new XCDriverVarsDevice());
        for (int n = 1; n <= c.inputs; ++n)
            alarm.add(static_cast<uint32_t>(n - 1), (L"DI" + std::to_wstring(n)).c_str(),
                      {kSmallEvent, kSmallScada, kSmallStd});
        // An input that exists but is not offered is left out.
        alarm.add(60, L"DI40", {kSmallEvent});
        XmlDocument out;
        ASSERT_EQ(1, XCSelectionXmlCreatorSOSUALARM(&alarm, &metrics).build(out, c.request));
        const std::string xml = smallBuilt(out);
        const int rows = std::atoi(selectionXpath(xml, "count(//box/vertical/horizontal)").c_str());
        std::string counts;
        for (int r = 1; r <= rows; ++r)
            counts += (r > 1 ? "," : "") + selectionXpath(xml, "count(//box/vertical/horizontal[" +
                                                                   std::to_string(r) + "]/check)");
        EXPECT_EQ(c.rowCounts, counts);
        if (rows == 0) {
            EXPECT_EQ("0", selectionXpath(xml, "count(//box)"));
            EXPECT_EQ("50,-,50", smallItemSizes(xml, "/varsSelection/horizontal/vertical"));
            continue;
        }
        EXPECT_EQ(c.lastRowSizes, smallItemSizes(xml, "//box/vertical/horizontal[last()]"));
        EXPECT_EQ("IDS_00570", selectionXpath(xml, "string(//box/text/textId)"));
        EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='AL1.DI40'])"));
        if (c.inputs == 23) {
            EXPECT_EQ("23",
                      selectionXpath(xml, "string(//box/vertical/horizontal[3]/check[3]/text/textStr)"));
            expectSelectionGolden(xml, "sosualarm-23-inputs");
        }
    }
}

// ---- NURIL ----

TEST_F(SmallDeviceSelections, RelayRowsShareTheMiddleHalf) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> offered;
        const char* columnSizes;
    };
    const Case cases[] = {
        {"RT alone: k 2, c 25", {L"RT"}, "25,25,-,25,25"},
        {"all four: k 5, c 10", {L"RC", L"RN", L"RT", L"ST"}, "25,10,-,10,-,10,-,10,-,10,25"},
        {"three: k 4, c 12, 1 above and below", {L"RC", L"RN", L"ST"}, "25,1,12,-,12,-,12,-,12,1,25"},
        {"none", {}, "25,50,25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver relay(L"NURIL", L"R1", new XCDriverVarsDevice());
        uint32_t code = 1;
        for (const wchar_t* name : {L"RC", L"RN", L"RT", L"ST"}) {
            bool on = false;
            for (const wchar_t* o : c.offered)
                on = on || std::wstring(o) == name;
            relay.add(code++, name,
                      on ? std::initializer_list<int>{kSmallScada} : std::initializer_list<int>{3});
        }
        XmlDocument out;
        ASSERT_EQ(1, XCSelectionXmlCreatorNURIL(&relay, &metrics).build(out, selectionKinds({kSmallScada})));
        const std::string xml = smallBuilt(out);
        EXPECT_EQ("25,50,25", smallItemSizes(xml, "/varsSelection/horizontal"));
        EXPECT_EQ(c.columnSizes, smallItemSizes(xml, "/varsSelection/horizontal/vertical"));
        EXPECT_EQ(std::to_string(c.offered.size()), selectionXpath(xml, "count(//multiCheck)"));
        if (c.offered.size() == 1) {
            EXPECT_EQ("IDS_32237", selectionXpath(xml, "string(//multiCheck/text/textId)"));
            EXPECT_EQ("R1.RT", selectionXpath(xml, "string(//multiCheck/check)"));
            EXPECT_EQ("-,70,-,30,-", smallItemSizes(xml, "/varsSelection/horizontal/vertical/horizontal"));
        }
    }
}

// ---- Bevux ----

TEST_F(SmallDeviceSelections, BevuxColumnsOfCaptionsAndChecks) {
    SelectionFixtureDriver meter(L"Bevux", L"B1", new XCDriverVarsDevice());
    meter.add(1, L"CT1", {kSmallStd}, "<text><textStr>Water &amp; gas</textStr></text>");
    meter.add(2, L"CT1INC", {kSmallStd}, "<text><textStr>Increment</textStr></text>");
    meter.add(3, L"CT2", {kSmallStd}, "Heat &amp; cold");
    XmlDocument out;
    ASSERT_EQ(1, XCSelectionXmlCreatorBevux(&meter, &metrics).build(out, selectionKinds({kSmallStd})));
    const std::string xml = smallBuilt(out);
    // a = 5, b = 20, rest 0: 20, row, 20, then each row and 20.
    const std::string captions = "/varsSelection/horizontal/vertical/horizontal/vertical[1]/box/vertical";
    EXPECT_EQ("20,-,20,-,20,-,20,-,20", smallItemSizes(xml, captions));
    // Both forms of a description show a plain ampersand.
    EXPECT_EQ("Water & gas", selectionXpath(xml, "string(" + captions + "/multiCheck[1]/text/textStr)"));
    EXPECT_EQ("Heat & cold", selectionXpath(xml, "string(" + captions + "/multiCheck[3]/text/textStr)"));
    const std::string all = "//multiCheck[text/textId='IDS_00183']";
    EXPECT_EQ("B1.CT1 B1.CT1INC B1.CT2", selectionXpath(xml, "concat(" + all + "/check[1],' '," + all +
                                                                 "/check[2],' '," + all + "/check[3])"));
    expectSelectionGolden(xml, "bevux-three");

    // Nothing offered: the root and an empty frame.
    XmlDocument none;
    ASSERT_EQ(1, XCSelectionXmlCreatorBevux(&meter, &metrics).build(none, selectionKinds({kSmallEvent})));
    const std::string empty = smallBuilt(none);
    EXPECT_EQ("0", selectionXpath(empty, "count(//check|//multiCheck|//box)"));
    EXPECT_EQ("B1", selectionXpath(empty, "string(/varsSelection/device)"));
}

// ---- RFManager ----

TEST_F(SmallDeviceSelections, RadioManagerRowPerConfiguredSensor) {
    struct Case {
        const char* what;
        std::string sensors;
        const char* rowLabels;
    };
    const Case cases[] = {
        {"two sensors, in configuration order",
         "<sensor><id>a</id><name>Roof</name><serial>1A</serial><type>1</type></sensor>"
         "<sensor><id>b</id><name>Cellar</name><serial>2B</serial><type>1</type></sensor>",
         "Roof,Cellar"},
        {"no sensor", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument config;
        ASSERT_TRUE(config.parse(("<device><id>M1</id><name>RF</name><driver>RF-MANAGER</driver><sensors>" +
                                  c.sensors + "</sensors></device>")
                                     .c_str()));
        XCDriverDeviceRFManager manager;
        ASSERT_EQ(1, manager.loadConfig(config.getRoot()));
        manager.registerName();
        XmlDocument out;
        ASSERT_EQ(1,
                  XCSelectionXmlCreatorRFManager(&manager, &metrics).build(out, selectionKinds({kSmallStd})));
        const std::string xml = smallBuilt(out);
        EXPECT_EQ("2", selectionXpath(xml, "count(/varsSelection/image)"));
        const int rows = std::atoi(selectionXpath(xml, "count(/varsSelection/vertical/horizontal)").c_str());
        if (c.sensors.empty()) {
            EXPECT_EQ(0, rows);
            EXPECT_EQ("50,-,50", smallItemSizes(xml, "/varsSelection/vertical"));
            continue;
        }
        ASSERT_EQ(3, rows);
        std::string labels;
        for (int r = 2; r <= rows; ++r)
            labels +=
                (r > 2 ? "," : "") + selectionXpath(xml, "string(/varsSelection/vertical/horizontal[" +
                                                             std::to_string(r) + "]/label/text/textStr)");
        EXPECT_EQ(c.rowLabels, labels);
        EXPECT_EQ("RF.Cellar.RSSI RF.Cellar.HUM",
                  selectionXpath(xml, "concat(/varsSelection/vertical/horizontal[3]/check[1]/id,' ',"
                                      "/varsSelection/vertical/horizontal[3]/check[4]/id)"));
        // The header names the readings with their units; the battery is in
        // percent.
        EXPECT_EQ("5", selectionXpath(xml, "count(/varsSelection/vertical/horizontal[1]/label)"));
        expectSelectionGolden(xml, "rfmanager-two-sensors");
        EXPECT_NE(
            std::string::npos,
            selectionXpath(xml, "string(/varsSelection/vertical/horizontal[1]/label[3]/text)").find(" (%)"));
    }
}

// ---- ZM ----

TEST_F(SmallDeviceSelections, ZmTableKeepsTheRowOrderAndBothPlugHeaders) {
    SelectionFixtureDriver charger(L"ZM", L"Charger1", new XCDriverVarsDevice());
    uint32_t code = 1;
    // Every row on plug 1 only; RST on both plugs but for SCADA only.
    for (const XCSelectionXmlCreatorZM::Row* row = XCSelectionXmlCreatorZM::zmSelectionRows; row->prefix;
         ++row) {
        const std::wstring prefix = row->prefix;
        if (prefix == L"RST") {
            charger.add(code++, L"RST1", {kSmallScada});
            charger.add(code++, L"RST2", {kSmallScada});
            continue;
        }
        charger.add(code++, (prefix + L"1").c_str(), {kSmallStd});
    }
    charger.add(code++, L"TAG2", {kSmallStd});

    initLogSystem(L"DEBUG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    XmlDocument out;
    const int built = XCSelectionXmlCreatorZM(&charger, &metrics).build(out, selectionKinds({kSmallStd}));
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"NONE", L"", nullptr);
    ASSERT_EQ(1, built);
    const std::string xml = smallBuilt(out);
    const std::string table = "/varsSelection/horizontal/vertical/horizontal/vertical";
    // The header and 13 rows (RST is not offered), in table order.
    ASSERT_EQ("14", selectionXpath(xml, "count(" + table + "/horizontal)"));
    std::string order;
    for (int r = 2; r <= 14; ++r)
        order += selectionXpath(xml, "string(" + table + "/horizontal[" + std::to_string(r) +
                                         "]/multiCheck/text/textId)") +
                 " ";
    EXPECT_EQ("IDS_24500 IDS_24525 IDS_24501 IDS_24505 IDS_35187 IDS_24556 IDS_24516 IDS_35193 IDS_24544 "
              "IDS_24536 IDS_24537 IDS_24539 IDS_35212 ",
              order);
    // A row without plug 2 keeps a gap of 33 % in its place; TAG has both.
    EXPECT_EQ("-,34,-,33,-,33,-", smallItemSizes(xml, table + "/horizontal[2]"));
    EXPECT_EQ("1", selectionXpath(xml, "count(" + table + "/horizontal[2]/check)"));
    EXPECT_EQ("gap", selectionXpath(xml, "name((" + table + "/horizontal[2]/*[not(self::size)])[6])"));
    EXPECT_EQ("2", selectionXpath(xml, "count(" + table + "/horizontal[8]/check)"));
    // Both plug headers, plug 2's holding TAG2 alone.
    EXPECT_EQ("-,34,-,33,-,33,-", smallItemSizes(xml, table + "/horizontal[1]"));
    EXPECT_EQ("2", selectionXpath(xml, "count(" + table + "/horizontal[1]/multiCheck)"));
    EXPECT_EQ("Charger1.TAG2",
              selectionXpath(xml, "string(" + table + "/horizontal[1]/multiCheck[2]/check)"));
    EXPECT_EQ("13", selectionXpath(xml, "count(" + table + "/horizontal[1]/multiCheck[1]/check)"));
    // The row box holds plug 1 before plug 2.
    EXPECT_EQ("Charger1.TAG1 Charger1.TAG2",
              selectionXpath(xml, "concat(" + table + "/horizontal[8]/multiCheck/check[1],' '," + table +
                                      "/horizontal[8]/multiCheck/check[2])"));
    // Progress is debugging output; the row left out is an error line.
    EXPECT_NE(std::string::npos, log.find("CREATING VAR SELECTION XCSelectionXmlCreatorZM")) << log;
    expectSelectionGolden(xml, "zm-plug-1-and-tag-2");

    // No row at all: the frame around nothing, still answered.
    XmlDocument none;
    ASSERT_EQ(1, XCSelectionXmlCreatorZM(&charger, &metrics).build(none, selectionKinds({kSmallEvent})));
    const std::string empty = smallBuilt(none);
    EXPECT_EQ("0", selectionXpath(empty, "count(//check|//multiCheck)"));
    EXPECT_EQ("Charger1", selectionXpath(empty, "string(/varsSelection/device)"));
}

// ---- GIEC ----

TEST_F(SmallDeviceSelections, GiecShowsTheGeneralSheetAndItsShownContracts) {
    XmlDocument config;
    ASSERT_TRUE(config.parse("<device><id>M1</id><name>Meter</name><driver>GIEC</driver><addressLink>1"
                             "</addressLink><measure>1</measure><showContract>2</showContract></device>"));
    std::unique_ptr<XCDriverDeviceGIEC> meter(XCDriverDeviceGIEC::create());
    meter->loadConfig(config.getRoot());
    meter->registerName();
    meter->start();
    XCVSVariable* tariff5 = meter->getVariables()->findVariableByName(L"AEINCC2T5");
    ASSERT_NE(tariff5, nullptr);
    tariff5->setEnabled(false);
    XmlDocument out;
    ASSERT_EQ(1,
              XCSelectionXmlCreatorGIEC(meter.get(), &metrics).createXml(out, selectionKinds({kSmallStd})));
    const std::string xml = smallBuilt(out);
    // The general sheet and the sheet of contract 2, above the note.
    EXPECT_EQ("2", selectionXpath(xml, "count(//tab/sheet)"));
    EXPECT_EQ("IDS_03329", selectionXpath(xml, "string(//tab/sheet[1]/text/textId)"));
    EXPECT_EQ("IDS_32308 2", selectionXpath(xml, "concat(//tab/sheet[2]/text/textParams/textId,' ',"
                                                 "//tab/sheet[2]/text/textParams/paramInteger)"));
    EXPECT_EQ("IDS_34362", selectionXpath(xml, "string(//label/text/textId)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[contains(id,'C1T') or contains(id,'C3T')])"));
    // The general sheet: one column of totals, label 40 beside the box 60.
    const std::string general = "//tab/sheet[1]/vertical";
    EXPECT_EQ("-,40,-,-,-,60,-", smallItemSizes(xml, "(" + general + "/horizontal)[2]"));
    EXPECT_EQ("-,40,-,60,-", smallItemSizes(xml, "(" + general + "/horizontal)[1]"));
    EXPECT_EQ("Meter.AE", selectionXpath(xml, "string((" + general + "/horizontal)[2]/check/id)"));
    // Contract 2's first row: the missing tariff 5 leaves a gap of 10 %, and
    // the T5 header does not hold it.
    const std::string contract = "//tab/sheet[2]/vertical";
    const std::string cells = "(" + contract + "/horizontal)[3]/horizontal";
    EXPECT_EQ("10,-,10,-,10,-,10,-,10,-,10,-,10,-,10,-,10,-,10", smallItemSizes(xml, cells));
    EXPECT_EQ("0", selectionXpath(xml, "count(" + cells + "/*[not(self::size)][9]/id)"));
    EXPECT_EQ("gap", selectionXpath(xml, "name(" + cells + "/*[not(self::size)][9])"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//multiCheck[text/textStr='T5']/check[.='Meter.AEINCC2T5'])"));
    EXPECT_EQ("1", selectionXpath(xml, "count(//multiCheck[text/textStr='T4']/check[.='Meter.AEINCC2T4'])"));
    // Caption of kind 223: 24500, a blank and 34457; the total's header by
    // its text id.
    EXPECT_EQ("IDS_24500 IDS_34457",
              selectionXpath(xml, "string((" + contract + "/horizontal)[3]/multiCheck/text)"));
    EXPECT_EQ("1", selectionXpath(xml, "count(//multiCheck[text/textId='IDS_32312'])"));
    expectSelectionGolden(xml, "giec-contract-2");
    // SCADA adds no contract energy sheet to the GIEC.
    XmlDocument scada;
    ASSERT_EQ(1, XCSelectionXmlCreatorGIEC(meter.get(), &metrics)
                     .createXml(scada, selectionKinds({kSmallStd, kSmallScada})));
    EXPECT_EQ("2", selectionXpath(smallBuilt(scada), "count(//tab/sheet)"));
    meter->stop();
}

// ---- GUSERS ----

namespace {

const wchar_t* const kSmallAnn = L"11111111-1111-1111-1111-111111111111";
const wchar_t* const kSmallBob = L"22222222-2222-2222-2222-222222222222";
const wchar_t* const kSmallGone = L"33333333-3333-3333-3333-333333333333";

bool smallHasUser(const XCWString& id) {
    return id == XCWString(kSmallAnn) || id == XCWString(kSmallBob) || id == XCWString(kSmallGone);
}

// Ann has a NAME parameter, Bob only his name; the third user has gone
// from the users configuration since the driver was loaded.
bool smallUserCaption(const XCWString& id, XCWString& caption) {
    if (id == XCWString(kSmallAnn))
        caption = L"Ann Smith";
    else if (id == XCWString(kSmallBob))
        caption = L"bob";
    else
        return false;
    return true;
}

} // namespace

TEST_F(SmallDeviceSelections, ChargingUsersListOneOptionPerKnownUser) {
    XCDriverVirtualGUSERS::SystemUsers users;
    users.hasUser = &smallHasUser;
    users.userCaption = &smallUserCaption;
    XCDriverVirtualGUSERS::installSystemUsers(users);
    std::string xml;
    {
        XmlDocument config;
        ASSERT_TRUE(config.parse(
            "<device><id>GU1</id><driver>GUSERS</driver><name>EV1</name><users>"
            "<user><id>11111111-1111-1111-1111-111111111111</id></user><user><id>guest</id></user>"
            "<user><id>33333333-3333-3333-3333-333333333333</id></user>"
            "<user><id>22222222-2222-2222-2222-222222222222</id></user></users></device>"));
        XCDriverVirtualGUSERS device;
        device.loadConfig(config.getRoot());
        XmlDocument out;
        ASSERT_EQ(1, XCSelectionXmlCreatorGUSERS(&device, &metrics).build(out, selectionKinds({22})));
        xml = smallBuilt(out);
        SelectionFixtureDriver other(L"MEKES", L"E1", new XCDriverVarsDevice());
        XmlDocument refused;
        EXPECT_EQ(0, XCSelectionXmlCreatorGUSERS(&other, &metrics).build(refused, selectionKinds({22})));
    }
    XCDriverVirtualGUSERS::installSystemUsers(XCDriverVirtualGUSERS::SystemUsers());
    EXPECT_EQ("1", selectionXpath(xml, "count(//comboBox)"));
    EXPECT_EQ("EV1.RECHARGE", selectionXpath(xml, "string(//comboBox/id)"));
    EXPECT_EQ("3", selectionXpath(xml, "count(//comboBox/option)"));
    EXPECT_EQ("11111111-1111-1111-1111-111111111111 Ann Smith|"
              "00000000-0000-0000-0000-000000000000 IDS_00910|22222222-2222-2222-2222-222222222222 bob",
              selectionXpath(xml, "concat(//option[1]/value,' ',//option[1]/text,'|',//option[2]/value,' ',"
                                  "//option[2]/text,'|',//option[3]/value,' ',//option[3]/text)"));
    EXPECT_EQ("IDS_35525 IDS_00880",
              selectionXpath(xml, "concat(/varsSelection/vertical/label/text/textId,' ',"
                                  "/varsSelection/vertical/horizontal/label/text/textId)"));
    EXPECT_EQ("10,20,-,60,10", smallItemSizes(xml, "/varsSelection/vertical/horizontal"));
}

// ---- Busy-places search ----

TEST_F(SmallDeviceSelections, SearchFormHoldsTwoPickersForBeginAndEnd) {
    // The request's day is the test's own, whatever the hour.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    XCDateTime before;
    before.setToNowUtc();
    XmlDocument out;
    ASSERT_EQ(1, createSearchBusyPlacesSelection(out, &metrics));
    const std::string xml = smallBuilt(out);
    EXPECT_EQ("0",
              selectionXpath(xml, "count(/varsSelection/id|/varsSelection/device|/varsSelection/image)"));
    EXPECT_EQ("IDS_36186", selectionXpath(xml, "string(//box/text/textId)"));
    EXPECT_EQ("2", selectionXpath(xml, "count(//box//dateSelectionControl)"));
    EXPECT_EQ("begin end", selectionXpath(xml, "concat((//dateSelectionControl)[1]/variable/id,' ',"
                                               "(//dateSelectionControl)[2]/variable/id)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//dateSelectionControl/id)"));
    EXPECT_EQ("IDS_32531 IDS_32532", selectionXpath(xml, "concat((//box//label)[1]/text/textId,' ',"
                                                         "(//box//label)[2]/text/textId)"));
    EXPECT_EQ("01012000000000", selectionXpath(xml, "string((//dateSelectionControl)[1]/fromDate)"));
    // The period ends one day after the date of the request.
    const std::string date = selectionXpath(xml, "string((//dateSelectionControl)[1]/date)");
    const std::string to = selectionXpath(xml, "string((//dateSelectionControl)[1]/toDate)");
    ASSERT_EQ(14u, date.size());
    const XCDateTime shown(std::stoi(date.substr(4, 4)), std::stoi(date.substr(2, 2)),
                           std::stoi(date.substr(0, 2)), std::stoi(date.substr(8, 2)),
                           std::stoi(date.substr(10, 2)), std::stoi(date.substr(12, 2)), 0, 0);
    const XCDateTime next = shown + XCTimeSpan(1, 0, 0, 0, 0, 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d%02d%04d%02d%02d%02d", next.getDay(), next.getMonth(),
                  next.getYear(), next.getHour(), next.getMinute(), next.getSecond());
    EXPECT_EQ(expected, to);
    EXPECT_EQ(before.getYear(), shown.getYear());
}
