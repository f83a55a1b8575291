// The views of the virtual devices: the calculated-variables list, the
// zone's sheets, the events view and the discriminator's tables, built over
// small drivers (the discriminator's own driver from its definition), and
// the charging-users callbacks. Documents are read back by xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "formulas/virtual/XCDriverVirtual.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/io/IoViews.h"
#include "views/io/XCViewXmlCreatorDiscriminator.h"
#include "views/io/XCViewXmlCreatorEvents.h"
#include "views/io/XCViewXmlCreatorVIRTUAL.h"
#include "views/io/XCViewXmlCreatorZone.h"

namespace {

// A virtual device over a table the test fills: each variable enabled,
// offered for SCADA unless told otherwise. Of the standard variables it
// keeps STATUS and VDTTM (offered for SCADA, as on every driver).
class ListDriver : public XCDriverVirtual {
public:
    ListDriver(const wchar_t* name, const wchar_t* type) : XCDriverVirtual(new XCDriverVars()), m_type(type) {
        for (const wchar_t* standard : {L"NAME", L"DESCRIPTION"})
            if (XCVSVariable* variable = findVariable(standard))
                variable->setEnabled(false);
        setName(name);
        setId(name);
        registerName();
        setStatus(1);
    }
    XCVSVariable* add(const wchar_t* name, const char* description, int32_t unit = 0, bool scada = true) {
        XCVSVariable* variable = variables->addVariable(m_next++, name, description, XCVSValue::TypeDOUBLE, 0,
                                                        unit, 0, 2, XCDriverVars::kNotStored, -1);
        if (variable && scada)
            variable->setFlagBits(2, 4, -1);
        return variable;
    }
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
    bool matchesDeviceName(const wchar_t* name) const override { return nameIsOwn(m_type, name); }

private:
    const wchar_t* m_type;
    uint32_t m_next = 100;
};

std::string documentText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

int count(const std::string& xml, const std::string& path) {
    return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
}

// The sizes of the items of the element at path: "name:size" each. At the
// fixture's metrics the standard gap is written as -3 (shown "S0") and the
// line height as -4 ("S1"), down the page.
std::string sizedItems(const std::string& xml, const std::string& path) {
    std::string out = viewItems(xml, path) + " ";
    for (const auto& symbol : {std::make_pair(":-3 ", ":S0 "), std::make_pair(":-4 ", ":S1 ")})
        for (size_t at = out.find(symbol.first); at != std::string::npos; at = out.find(symbol.first, at))
            out.replace(at, 4, symbol.second);
    out.pop_back();
    return out;
}

// The variables of the value widgets, in document order.
std::string valueIds(const std::string& xml) {
    std::string ids;
    const int n = count(xml, "//value[variable]");
    for (int i = 1; i <= n; ++i)
        ids += (ids.empty() ? "" : " ") +
               viewXpath(xml, "string((//value[variable])[" + std::to_string(i) + "]/variable/id)");
    return ids;
}

int probeCalls = 0;
int probeSelection(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*) {
    ++probeCalls;
    return 1;
}

class VirtualDeviceViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        registerViewsIo();
        for (const char* prefix : {"EVENTSVARIABLES", "DISCRIMINATORVARIABLES"})
            for (const char* state : {"grayed", "red", "green"})
                engine.root.write(std::string("usr/share/telvaro/resources/") + prefix + "-status_" + state +
                                      ".png",
                                  std::string("PNG:") + state);
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }

    ListDriver* driver(const wchar_t* name, const wchar_t* type) {
        drivers.emplace_back(new ListDriver(name, type));
        return static_cast<ListDriver*>(drivers.back().get());
    }
    XCDriverVirtualDiscriminator* discriminator(const std::string& definition) {
        XmlDocument document;
        EXPECT_TRUE(document.parse(definition.c_str())) << definition;
        std::unique_ptr<XCDriverVirtualDiscriminator> d(new XCDriverVirtualDiscriminator());
        EXPECT_EQ(1, d->LoadCfg(document.getRoot())) << definition;
        d->registerName();
        d->setStatus(1);
        drivers.emplace_back(d.release());
        return static_cast<XCDriverVirtualDiscriminator*>(drivers.back().get());
    }
    template <class Creator> std::string view(XCDriver* d, const wchar_t* type = L"") {
        Creator creator(d, &metrics);
        XmlDocument out;
        EXPECT_EQ(1, creator.createXml(out, XCWString(type)));
        return documentText(out);
    }

    AnalyserViewEngine engine;
    XCTelvaroFlags flags;
    AnalyserViewSetupText setups;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// ------------------------------------------------------ calculated variables

TEST_F(VirtualDeviceViews, CalculatedVariablesAreListedByCaptionInCharacterCodeOrder) {
    ListDriver* d = driver(L"R$CAL_Plant", L"R$CAL");
    d->add(L"B1", "beta");
    d->add(L"B2", "Beta", unitCodeFromToken(XCWString(L"V")));
    d->add(L"A1", "<textStr>alpha</textStr>");
    d->add(L"A2", "Alpha");
    d->add(L"HIDDEN", "Aaa", 0, false);
    d->add(L"OFF", "Aac")->setEnabled(false);
    const std::string xml = view<XCViewXmlCreatorVIRTUAL>(d, L"ANALOG");
    ASSERT_NE("<not well-formed>", viewCanonical(xml));
    EXPECT_EQ("Plant", viewXpath(xml, "string(/varsViewer/device)"));
    EXPECT_EQ("TEXT", viewXpath(xml, "string(/varsViewer/type)"));
    // Upper case before lower case; the one texts are resolved for the
    // order, the caption keeps the description as it is.
    EXPECT_EQ("R$CAL_Plant.A2 R$CAL_Plant.B2 R$CAL_Plant.A1 R$CAL_Plant.B1", valueIds(xml));
    // The unit follows the caption in brackets; none without a unit.
    EXPECT_EQ("Beta (V)",
              viewXpath(xml, "concat((//horizontal[value/variable/id='R$CAL_Plant.B2']/label/text/"
                             "textStr)[1],(//horizontal[value/variable/id='R$CAL_Plant.B2']/label/"
                             "text/textStr)[2],(//horizontal[value/variable/id='R$CAL_Plant.B2']/"
                             "label/text/textStr)[3],(//horizontal[value/variable/id='R$CAL_Plant."
                             "B2']/label/text/textStr)[4])"));
    EXPECT_EQ(1, count(xml, "//horizontal[value/variable/id='R$CAL_Plant.B1']/label/text"));
}

TEST_F(VirtualDeviceViews, CalculatedRowsShareThePageEvenly) {
    // n rows: n + 1 equal gaps c = 100 / (n + 1), the remainder split
    // before and after.
    const struct {
        int rows;
        const char* page;
    } cases[] = {
        {1, "gap:S0 horizontal:S1 gap:50 gap:S0 horizontal:S1 gap:50 gap:S0"},
        {3, "gap:S0 horizontal:S1 gap:25 gap:S0 horizontal:S1 gap:25 gap:S0 horizontal:S1 gap:25 gap:S0 "
            "horizontal:S1 gap:25 gap:S0"},
        {6,
         "gap:S0 horizontal:S1 gap:1 gap:14 gap:S0 horizontal:S1 gap:14 gap:S0 horizontal:S1 gap:14 gap:S0 "
         "horizontal:S1 gap:14 gap:S0 horizontal:S1 gap:14 gap:S0 horizontal:S1 gap:14 gap:S0 horizontal:S1 "
         "gap:14 gap:1 gap:S0"},
    };
    for (const auto& c : cases) {
        const std::wstring name = L"R$CAL_Rows" + std::to_wstring(c.rows);
        ListDriver* d = driver(name.c_str(), L"R$CAL");
        for (int i = 0; i < c.rows; ++i)
            d->add((L"V" + std::to_wstring(i)).c_str(), ("v" + std::to_string(i)).c_str());
        const std::string xml = view<XCViewXmlCreatorVIRTUAL>(d);
        EXPECT_EQ(c.page, sizedItems(xml, "/varsViewer/vertical")) << c.rows;
        EXPECT_EQ("gap:20 label:40 gap:S0 value:20 gap:20",
                  sizedItems(xml, "/varsViewer/vertical/horizontal[2]"))
            << c.rows;
    }
}

TEST_F(VirtualDeviceViews, CalculatedDeviceWithoutListedVariablesOrNotComputed) {
    ListDriver* empty = driver(L"R$CAL_Empty", L"R$CAL");
    empty->add(L"HIDDEN", "hidden", 0, false);
    const std::string notice = view<XCViewXmlCreatorVIRTUAL>(empty);
    EXPECT_EQ("gap:S0 horizontal:S1 valueCondition:100 gap:S0", sizedItems(notice, "/varsViewer/vertical"));
    EXPECT_EQ("IDS_34502 IDS_34502 IDS_34502  ",
              viewXpath(notice, "concat(//condition/text[1]/textId, ' ', //condition/text[2]/textId, ' ', "
                                "//condition/text[3]/textId, ' ', //condition/text[4]/textStr)"));

    ListDriver* fresh = driver(L"R$CAL_Fresh", L"R$CAL");
    fresh->add(L"X", "x");
    fresh->setStatus(4);
    const std::string status = view<XCViewXmlCreatorVIRTUAL>(fresh);
    EXPECT_EQ(0, count(status, "//value[variable]"));
    EXPECT_EQ(1, count(status, "//status"));
    EXPECT_EQ(0, count(status, "//label"));
}

// ------------------------------------------------------------------ events

// The events view over a device whose description and state caption hold
// markup: both are shown as text. Without its event the notified state is
// "no" and the conditions are "-".
TEST_F(VirtualDeviceViews, EventsViewShowsTheStateAndEscapesDescriptions) {
    ListDriver* d = driver(L"R$EVE_Door", L"R$EVE");
    d->setDescription(L"Door <b>open</b> & shut");
    d->add(L"ST", "State <i>now</i>");
    d->add(L"TACT", "<textId>IDS_37009</textId>");
    const std::string xml = view<XCViewXmlCreatorEvents>(d, L"ANALOG");
    ASSERT_NE("<not well-formed>", viewCanonical(xml));
    EXPECT_EQ("Door TEXT 3", viewXpath(xml, "concat(/varsViewer/device,' ',/varsViewer/type,' ',"
                                            "count(/varsViewer/image))"));
    // The label's texts as the client gets them, after XML decoding.
    EXPECT_EQ("<html><b>IDS_00284</b> : Door &lt;b&gt;open&lt;/b&gt; &amp; shut</html>",
              viewXpath(xml, "string((//label)[1]/text)"));
    EXPECT_EQ("-", viewXpath(xml, "string((//label)[4]/text/textStr[3])"));
    EXPECT_EQ("<html><p align=\"center\"> State &lt;i&gt;now&lt;/i&gt;",
              viewXpath(xml, "string((//label)[5]/text)"));
    // ST 1: the green image with tooltip 32180; ST 0: the grey one with
    // 32179; the red image is written but not used.
    const std::string green = viewXpath(xml, "string(/varsViewer/image[3]/imageId)");
    const std::string grey = viewXpath(xml, "string(/varsViewer/image[1]/imageId)");
    ASSERT_NE("", green);
    EXPECT_EQ("R$EVE_Door.ST 1.00 " + green + " IDS_32180 0.00 " + grey + " IDS_32179",
              viewXpath(xml,
                        "concat(//valueCondition/condition[1]/variable/id,' ',"
                        "//valueCondition/condition[1]/begin,' ',//valueCondition/condition[1]/image/imageId,"
                        "' ',//valueCondition/condition[1]/tooltip/text/textId,' ',"
                        "//valueCondition/condition[2]/begin,' ',//valueCondition/condition[2]/image/imageId,"
                        "' ',//valueCondition/condition[2]/tooltip/text/textId)"));
    EXPECT_EQ("R$EVE_Door.TACT HH:MM:SS", viewXpath(xml, "concat(//value[variable]/variable/id,' ',"
                                                         "//value[variable]/pattern)"));

    d->setStatus(4);
    const std::string fresh = view<XCViewXmlCreatorEvents>(d);
    EXPECT_EQ(0, count(fresh, "/varsViewer/image"));
    EXPECT_EQ(0, count(fresh, "//label"));
}

// ----------------------------------------------------------- discriminator

TEST_F(VirtualDeviceViews, DiscriminatorColumnsFollowItsKind) {
    const std::string byHours =
        "<discriminator><id>DI1</id><name>Tariffs</name><type>SLOTS</type><hourTypes>"
        "<hour><id>1</id><name>Peak</name><color>FF8000</color></hour>"
        "<hour><id>2</id><name>Valley</name><color>0x00ff00</color></hour></hourTypes>"
        "<dayTypes><day><id>W</id><name>Workday</name><color>0000FF</color></day></dayTypes></discriminator>";
    const std::string byConditions =
        "<discriminator><id>DI2</id><name>Rules</name><type>CONDITIONS</type><conditions>"
        "<condition><id>1</id><name>High</name><exp>1</exp></condition></conditions></discriminator>";
    const std::string daysOnly =
        "<discriminator><id>DI3</id><name>Days</name><type>SLOTS</type><hourTypes/>"
        "<dayTypes><day><id>W</id><name>Workday</name><color>0000FF</color></day></dayTypes></discriminator>";
    const struct {
        const std::string* definition;
        const char* device;
        int tables;
        const char* row;
        const char* header;
        const char* swatch;
    } cases[] = {
        // Five columns of 19, the swatch 5; both tables at 50.
        {&byHours, "Tariffs", 2,
         "gap:S0 label:5 gap:S0 value:19 gap:S0 valueCondition:19 gap:S0 value:19 gap:S0 value:19 gap:S0 "
         "value:19 gap:S0",
         "gap:S0 label:5 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 "
         "gap:S0",
         "FF8000"},
        // Three columns of 32, the swatch 4; only the conditions table, at
        // 100; a condition has no colour of its own.
        {&byConditions, "Rules", 1,
         "gap:S0 label:4 gap:S0 value:32 gap:S0 valueCondition:32 gap:S0 value:32 gap:S0",
         "gap:S0 label:4 gap:S0 label:32 gap:S0 label:32 gap:S0 label:32 gap:S0", "000000"},
        // Day types only: their table alone, at 100.
        {&daysOnly, "Days", 1,
         "gap:S0 label:5 gap:S0 value:19 gap:S0 valueCondition:19 gap:S0 value:19 gap:S0 value:19 gap:S0 "
         "value:19 gap:S0",
         "gap:S0 label:5 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 gap:S0 label:19 "
         "gap:S0",
         "0000FF"},
    };
    for (const auto& c : cases) {
        XCDriverVirtualDiscriminator* d = discriminator(*c.definition);
        const std::string xml = view<XCViewXmlCreatorDiscriminator>(d);
        ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
        EXPECT_EQ(c.device, viewXpath(xml, "string(/varsViewer/device)"));
        const std::string table = "(//box)[" + std::to_string(c.tables) + "]/vertical";
        EXPECT_EQ(c.row, sizedItems(xml, table + "/horizontal[2]")) << c.device;
        EXPECT_EQ(c.header, sizedItems(xml, table + "/horizontal[1]")) << c.device;
        EXPECT_EQ(c.swatch, viewXpath(xml, "string(" + table + "/horizontal[2]/label/background/color)"));
        EXPECT_EQ(c.tables == 2 ? "50 50" : "100 ",
                  viewXpath(xml, "concat(/varsViewer/vertical/horizontal[2]/size,' ',"
                                 "/varsViewer/vertical/horizontal[3]/size)"));
    }
}

// The discriminator's STATE: 1 the green image, 0 the grey one; not read
// yet, the status line alone.
TEST_F(VirtualDeviceViews, DiscriminatorStateImagesAndStatusOnlyPage) {
    XCDriverVirtualDiscriminator* d = discriminator(
        "<discriminator><id>DI4</id><name>One</name><type>CONDITIONS</type><conditions>"
        "<condition><id>1</id><name>On</name><exp>1</exp></condition></conditions></discriminator>");
    const std::string xml = view<XCViewXmlCreatorDiscriminator>(d);
    const std::string green = viewXpath(xml, "string(/varsViewer/image[3]/imageId)");
    const std::string grey = viewXpath(xml, "string(/varsViewer/image[1]/imageId)");
    ASSERT_NE("", green);
    EXPECT_EQ("R$DISC_One.COND.On.STATE 1.00 " + green + " 0.00 " + grey,
              viewXpath(xml,
                        "concat(//valueCondition/condition[1]/variable/id,' ',"
                        "//valueCondition/condition[1]/begin,' ',//valueCondition/condition[1]/image/imageId,"
                        "' ',//valueCondition/condition[2]/begin,' ',"
                        "//valueCondition/condition[2]/image/imageId)"));
    d->setStatus(4);
    const std::string fresh = view<XCViewXmlCreatorDiscriminator>(d);
    EXPECT_EQ("0 0 1", viewXpath(fresh, "concat(count(//image),' ',count(//box),' ',count(//status))"));
}

TEST_F(VirtualDeviceViews, DiscriminatorColoursAreLeadingHexadecimalDigits) {
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"FF8000", 0xFF8000}, {L"0x00ff00", 0x00FF00}, {L"12g4", 0x12}, {L"", 0}, {L"zz", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, XCViewXmlCreatorDiscriminator::parseHex(XCWString(c.text)));
}

// -------------------------------------------------------------------- zone

// A zone with energies per tariff: a tariff lacking a magnitude keeps that
// column's place, so each value stays under its heading.
TEST_F(VirtualDeviceViews, ZoneTariffValuesStayUnderTheirHeadings) {
    ListDriver* d = driver(L"R$ZONE_North", L"R$ZONE");
    for (const wchar_t* code :
         {L"VI1", L"VI2", L"VI3", L"VI", L"AE", L"IE", L"NAE", L"AET1", L"NAET1", L"AET2", L"IET2"})
        d->add(code, "x");
    const std::string xml = view<XCViewXmlCreatorZone>(d, L"TEXT");
    ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    EXPECT_EQ("North TEXT", viewXpath(xml, "concat(/varsViewer/device,' ',/varsViewer/type)"));
    // The instantaneous, maximum (none: the zone has no maxima) and energy
    // sheets.
    EXPECT_EQ("IDS_00138 IDS_00181", viewXpath(xml, "concat(//tab/sheet[1]/text/textId,' ',"
                                                    "//tab/sheet[2]/text/textId)"));
    const std::string energy = "//tab/sheet[2]/horizontal/vertical";
    // Three magnitudes have totals (AE, IE, NAE): columns of 30. Across, at
    // the fixture's metrics, the line is written -2 and the narrow gap -1.
    const std::string header = sizedItems(xml, energy + "/horizontal[1]");
    EXPECT_EQ("gap:-2 gap:0 gap:10 gap:-1 label:30 gap:-1 label:30 gap:-1 label:30 gap:0 gap:-2", header);
    // T1 (no IE), T2 (no NAE) and the total: the same places as the header,
    // a gap where the tariff lacks the magnitude.
    const std::string rows = energy + "/vertical";
    EXPECT_EQ("gap:-2 gap:0 label:10 gap:-1 value:30 gap:-1 gap:30 gap:-1 value:30 gap:0 gap:-2",
              sizedItems(xml, rows + "/horizontal[1]"));
    EXPECT_EQ("gap:-2 gap:0 label:10 gap:-1 value:30 gap:-1 value:30 gap:-1 gap:30 gap:0 gap:-2",
              sizedItems(xml, rows + "/horizontal[2]"));
    EXPECT_EQ("gap:-2 gap:0 label:10 gap:-1 value:30 gap:-1 value:30 gap:-1 value:30 gap:0 gap:-2",
              sizedItems(xml, rows + "/horizontal[3]"));
    EXPECT_EQ("T1 T2 IDS_32312", viewXpath(xml, "concat(" + rows + "/horizontal[1]/label/text/textStr,' '," +
                                                    rows + "/horizontal[2]/label/text/textStr,' '," + rows +
                                                    "/horizontal[3]/label/text/textId)"));
    EXPECT_EQ("R$ZONE_North.IET2", viewXpath(xml, "string(" + rows + "/horizontal[2]/value[2]/variable/id)"));
    // Voltages only on the measure sheet: the left column alone.
    EXPECT_EQ("gap:S0 vertical:100 gap:S0", sizedItems(xml, "//tab/sheet[1]/horizontal"));

    d->setStatus(4);
    const std::string fresh = view<XCViewXmlCreatorZone>(d, L"ANALOG");
    EXPECT_EQ("ANALOG 0 1",
              viewXpath(fresh, "concat(/varsViewer/type,' ',count(//tab),' ',count(//status))"));
}

// The form: the request's type, else the view set-up's representation.
TEST_F(VirtualDeviceViews, ZoneFormFollowsTheRequestThenTheViewSetUp) {
    ListDriver* d = driver(L"R$ZONE_South", L"R$ZONE");
    for (const wchar_t* code : {L"VI1", L"AE", L"NAE"})
        d->add(code, "x");
    const struct {
        const wchar_t* type;
        const char* representation;
        const char* form;
    } cases[] = {{L"ANALOG", "", "ANALOG"},
                 {L"", "Analog", "ANALOG"},
                 {L"TEXT", "Analog", "TEXT"},
                 {L"", "analog", "TEXT"},
                 {L"", "", "TEXT"}};
    for (const auto& c : cases) {
        setups.text = *c.representation ? std::string("<viewSetup><representation>") + c.representation +
                                              "</representation>"
                                              "</viewSetup>"
                                        : std::string();
        const std::string xml = view<XCViewXmlCreatorZone>(d, c.type);
        ASSERT_NE("<not well-formed>", viewCanonical(xml)) << xml;
        EXPECT_EQ(c.form, viewXpath(xml, "string(/varsViewer/type)")) << c.representation;
        // The analog form has the energy boxes and the reset button.
        EXPECT_EQ(std::string(c.form) == "ANALOG" ? "1" : "0", viewXpath(xml, "count(//resetMaxMin)"))
            << c.representation;
    }
}

// ---------------------------------------------------------- charging users

TEST_F(VirtualDeviceViews, ChargingUsersHaveNoViewAnEmptyStateAndTheirOwnSelectionGate) {
    XCDriverVirtualGUSERS users;
    users.setName(L"R$GUSERS_GU");
    XmlDocument out;
    EXPECT_EQ(0,
              GUSERSViewXmlCallback(&users, out, XCWString(L"TEXT"), &metrics, XCWString(), XmlDocument()));
    XCString state("left over");
    EXPECT_EQ(1, callDeviceStateCallback(&users, state));
    EXPECT_TRUE(state.isEmpty());
    ListDriver* other = driver(L"R$CAL_Other", L"R$CAL");
    XCString untouched("kept");
    EXPECT_EQ(0, GUSERSDeviceStateCallback(other, untouched));
    EXPECT_EQ(std::string("kept"), untouched.data());

    // FORCED must meet the graph-and-table kinds (bit 7 is one); EVENT,
    // SCADA and REPORT pass without that test.
    other->setSelectionFlags(XCVSFlagSet(0x3Cull | (1ull << 7)));
    IoViewModel row = *findIoViewModel(L"GUSERS");
    row.createSelection = &probeSelection;
    const struct {
        std::vector<unsigned> bits;
        int result;
    } cases[] = {{{3}, 0}, {{3, 7}, 1}, {{2}, 1}, {{4}, 1}, {{5}, 1}};
    for (const auto& c : cases) {
        SelectionTypeSet request;
        for (unsigned bit : c.bits)
            request.set(bit);
        probeCalls = 0;
        EXPECT_EQ(c.result, runIoSelection(row, other, out, request, &metrics)) << request.lowWord();
        EXPECT_EQ(c.result, probeCalls);
    }
}

} // namespace
