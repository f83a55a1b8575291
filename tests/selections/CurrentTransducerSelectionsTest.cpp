// The selections of the devices of numbered measuring units (PEKUN sensors,
// ZEFOK and DOMOD transducer units): which variables each model shows, in
// which sheet, and the captions of units and pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ModuleSelectionFixtures.h"
#include "SelectionTestSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionXmlCreatorCurrentTransducer.h"

namespace {

const int kUnitGraph = 6;

int unitCount(const std::string& xml, const std::string& path) {
    return std::atoi(selectionXpath(xml, "count(" + path + ")").c_str());
}

std::string unitText(const std::string& xml, const std::string& path) {
    return selectionXpath(xml, "string(" + path + ")");
}

// The outer tab's sheet k.
std::string unitSheet(int k) {
    return "/varsSelection/horizontal/vertical/horizontal/tab/sheet[" + std::to_string(k) + "]";
}

// The ids of the plain boxes under path, blank-separated.
std::string unitBoxes(const std::string& xml, const std::string& path) {
    std::string out;
    for (int i = 1; i <= unitCount(xml, path + "//check[id]"); ++i)
        out += (i > 1 ? " " : "") + unitText(xml, "(" + path + "//check[id])[" + std::to_string(i) + "]/id");
    return out;
}

// A caption of a text id with parameters: "IDS_n p1 p2".
std::string unitCaption(const std::string& xml, const std::string& sheet) {
    const std::string text = sheet + "/text/textParams";
    std::string out = unitText(xml, text + "/textId");
    for (int i = 1; i <= unitCount(xml, text + "/paramInteger"); ++i)
        out += " " + unitText(xml, text + "/paramInteger[" + std::to_string(i) + "]");
    return out;
}

class CurrentTransducerSelections : public SelectionSuite {
protected:
    template <class Creator> std::string documentOf(XCDriver* driver) {
        Creator creator(driver, &metrics);
        XmlDocument document;
        EXPECT_EQ(1, creator.build(document, selectionKinds({kUnitGraph})));
        const std::string xml = selectionText(document);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    void addUnitVariables(SelectionFixtureDriver& driver, std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names)
            driver.add(++code, name, {kUnitGraph});
    }
    uint32_t code = 100;
};

// Which names each model shows, and where.
TEST_F(CurrentTransducerSelections, NamesGoToTheirGroupOrAreNotShown) {
    SelectionFixtureDriver zefok(L"ZEFOK", L"Z", new XCDriverVars());
    addUnitVariables(zefok, {L"VI", L"VIA", L"AI1", L"AI12", L"AI17", L"AII3", L"DI9", L"DI10", L"DI17X",
                             L"M05I", L"M15I", L"M20I", L"M00I"});
    zefok.add(1, L"STATUS", {kUnitGraph});
    const std::string z = documentOf<XCSelectionXmlCreatorZEFOK>(&zefok);
    EXPECT_EQ("IDS_34866", unitText(z, unitSheet(1) + "/text/textId")) << z;
    // The general sheet in walk (code) order; no tab inside it.
    EXPECT_EQ("Z.VI Z.AI1 Z.AI12 Z.AII3 Z.DI9 Z.DI10", unitBoxes(z, unitSheet(1)));
    EXPECT_EQ(0, unitCount(z, unitSheet(1) + "//tab"));
    // Units 5 and 15 on one page; unit 20 is beyond the module's 15.
    EXPECT_EQ(2, unitCount(z, "/varsSelection/horizontal/vertical/horizontal/tab/sheet"));
    EXPECT_EQ("Z.M05I Z.M15I", unitBoxes(z, unitSheet(2)));
    EXPECT_EQ(0, unitCount(z, "//check[id='Z.M20I' or id='Z.STATUS' or id='Z.VIA']"));

    SelectionFixtureDriver pekun(L"PEKUN", L"P", new XCDriverVars());
    addUnitVariables(pekun, {L"S2I", L"S9I", L"LOW", L"ALX", L"X1"});
    const std::string p = documentOf<XCSelectionXmlCreatorPEKUN>(&pekun);
    EXPECT_EQ("P.LOW P.ALX", unitBoxes(p, unitSheet(1))) << p;
    EXPECT_EQ("P.S2I", unitBoxes(p, unitSheet(2)));
    EXPECT_EQ("IDS_37240 2", unitCaption(p, unitSheet(2)));
    EXPECT_EQ(2, unitCount(p, "/varsSelection/horizontal/vertical/horizontal/tab/sheet"));

    // DOMOD walks by name.
    SelectionFixtureDriver domod(L"DOMOD", L"D", new XCDriverVars());
    addUnitVariables(domod, {L"VI", L"DI8", L"AI10", L"AI9", L"M31I", L"M32I"});
    const std::string d = documentOf<XCSelectionXmlCreatorDOMOD>(&domod);
    EXPECT_EQ("D.AI10 D.DI8 D.VI", unitBoxes(d, unitSheet(1))) << d;
    EXPECT_EQ("D.M31I", unitBoxes(d, unitSheet(2)));
}

// Pages of up to eight units, captioned with their first (and last) unit;
// each unit a sheet captioned from its M<nn>NPER variable.
TEST_F(CurrentTransducerSelections, DomodPagesOfEightUnits) {
    SelectionFixtureDriver domod(L"DOMOD", L"D", new XCDriverVars());
    for (int unit = 1; unit <= 10; ++unit) {
        wchar_t name[16];
        std::swprintf(name, 16, L"M%02dI", unit);
        domod.add(static_cast<uint32_t>(unit), name, {kUnitGraph});
    }
    // Unit 5's count is known, unit 6's is not read yet, unit 7 has none.
    domod.add(50, L"M05NPER", {})->setValueDouble(12.7);
    domod.add(60, L"M06NPER", {});
    const std::string xml = documentOf<XCSelectionXmlCreatorDOMOD>(&domod);
    ASSERT_EQ(2, unitCount(xml, "/varsSelection/horizontal/vertical/horizontal/tab/sheet")) << xml;
    const struct {
        int page;
        const char* caption;
        int units;
    } pages[] = {{1, "IDS_34867 1 8", 8}, {2, "IDS_34867 9 10", 2}};
    for (const auto& p : pages) {
        const std::string sheet = unitSheet(p.page);
        EXPECT_EQ(p.caption, unitCaption(xml, sheet));
        EXPECT_EQ(p.units, unitCount(xml, sheet + "/vertical/horizontal/tab/sheet"));
    }
    const std::string inner = unitSheet(1) + "/vertical/horizontal/tab/sheet";
    EXPECT_EQ("IDS_34869 12", unitCaption(xml, inner + "[5]"));
    EXPECT_EQ("IDS_34868 6", unitCaption(xml, inner + "[6]"));
    EXPECT_EQ("???", unitText(xml, inner + "[7]/text"));
    EXPECT_EQ("D.M05I", unitBoxes(xml, inner + "[5]"));

    // A page of one unit is captioned with that unit.
    SelectionFixtureDriver single(L"DOMOD", L"S", new XCDriverVars());
    single.add(1, L"M05I", {kUnitGraph});
    const std::string one = documentOf<XCSelectionXmlCreatorDOMOD>(&single);
    EXPECT_EQ("IDS_34868 5", unitCaption(one, unitSheet(1)));
}

// A row whose description names its unit is captioned without it.
TEST_F(CurrentTransducerSelections, RowCaptionsDropTheirUnitsName) {
    std::string error;
    ScratchFolder& root = SelectionHost::enter(error)->root;
    ASSERT_EQ("", loadFixtureLanguage(root, "{\"id\": 160, \"text\": \"Current\"}, "
                                            "{\"id\": 37240, \"text\": \"Sensor %d\"}"));
    SelectionFixtureDriver pekun(L"PEKUN", L"P", new XCDriverVars());
    pekun.add(1, L"S2I", {kUnitGraph}, "<text><textStr>Current 3 Sensor 2</textStr></text>");
    pekun.add(2, L"S2X", {kUnitGraph}, "<text><textStr>Current 3 Sensor 3</textStr></text>");
    pekun.add(3, L"S2Y", {kUnitGraph}, "<text><textStr>Voltage &amp; Sensor 2</textStr></text>");
    const std::string xml = documentOf<XCSelectionXmlCreatorPEKUN>(&pekun);
    loadFixtureLanguage(root, "");
    const std::string rows = unitSheet(1) + "/vertical/horizontal/multiCheck";
    ASSERT_EQ(3, unitCount(xml, rows)) << xml;
    EXPECT_EQ("Current 3", unitText(xml, "(" + rows + ")[1]/text"));
    EXPECT_EQ("Current 3 Sensor 3", unitText(xml, "(" + rows + ")[2]/text"));
    EXPECT_EQ("Voltage & Sensor 2", unitText(xml, "(" + rows + ")[3]/text"));
    EXPECT_EQ("P.S2I", unitText(xml, "(" + rows + ")[1]/check"));
}

TEST_F(CurrentTransducerSelections, NothingOfferedKeepsTheFrame) {
    SelectionFixtureDriver pekun(L"PEKUN", L"P", new XCDriverVars());
    pekun.add(1, L"S1I", {4});
    EXPECT_EQ(1, unitCount(documentOf<XCSelectionXmlCreatorPEKUN>(&pekun), "//tab"));
    SelectionFixtureDriver zefok(L"ZEFOK", L"Z", new XCDriverVars());
    zefok.add(1, L"M01I", {4});
    const std::string xml = documentOf<XCSelectionXmlCreatorZEFOK>(&zefok);
    EXPECT_EQ(0, unitCount(xml, "//tab"));
    EXPECT_EQ(1, unitCount(xml, "/varsSelection/horizontal/vertical/horizontal"));
}

} // namespace
