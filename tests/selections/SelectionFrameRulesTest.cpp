// The selection frame's shared rules: the even and spread splits, the cell
// rules over the offer test's three outcomes, and the maximum/minimum form
// with the total and tariff rows of the ZADIX table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/XCEngineHttpHooks.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorMaxMinZADIX.h"
#include "support/ScratchFolder.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "selections/SelectionTestSupport.h"

namespace {

std::string frameRulesSplitText(const XCSelectionDocument::Split& split) {
    std::string out = std::to_string(split.leadingGap) + " |";
    for (int share : split.shares)
        out += " " + std::to_string(share);
    return out + " | " + std::to_string(split.trailingGap);
}

class SelectionFrameRules : public SelectionSuite {};

} // namespace

TEST(SelectionFrameSplits, EvenAndSpreadShares) {
    const struct {
        int n;
        bool even;
        const char* expected;
    } cases[] = {
        {3, true, "0 | 33 33 33 | 1"},  {7, true, "1 | 14 14 14 14 14 14 14 | 1"},  {1, true, "0 | 100 | 0"},
        {3, false, "0 | 34 33 33 | 0"}, {7, false, "0 | 15 15 14 14 14 14 14 | 0"}, {0, true, "0 | | 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.even ? " even" : " spread"));
        EXPECT_EQ(c.expected, frameRulesSplitText(c.even ? XCSelectionDocument::evenSplit(c.n)
                                                         : XCSelectionDocument::spreadSplit(c.n)));
    }
}

// The three rules over the offer test: a missing variable never has a
// cell; one that is not selectable has none by rule (a), a disabled empty
// one by (b) and a disabled one with its reference by (c).
TEST_F(SelectionFrameRules, CellRulesFollowTheOfferOutcome) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX1", new XCDriverVarsDevice());
    ASSERT_NE(nullptr, d.add(8001, L"VI1", {6}));
    ASSERT_NE(nullptr, d.add(8002, L"VI2", {2}));
    SelectionTypeSet graph;
    graph.set(6);
    XCSelectionOffer offer(&d, graph);
    const struct {
        const wchar_t* mnemonic;
        XCSelectionChecks::CellRule rule;
        const char* expected; // "none", or enabled and the variables
    } cases[] = {
        {L"VI1", XCSelectionChecks::OnlySelectable, "1 ZX1.VI1"},
        {L"VI2", XCSelectionChecks::OnlySelectable, "none"},
        {L"VI3", XCSelectionChecks::OnlySelectable, "none"},
        {L"VI1", XCSelectionChecks::DisabledWithout, "1 ZX1.VI1"},
        {L"VI2", XCSelectionChecks::DisabledWithout, "0"},
        {L"VI3", XCSelectionChecks::DisabledWithout, "none"},
        {L"VI1", XCSelectionChecks::DisabledWith, "1 ZX1.VI1"},
        {L"VI2", XCSelectionChecks::DisabledWith, "0 ZX1.VI2"},
        {L"VI3", XCSelectionChecks::DisabledWith, "none"},
    };
    for (const auto& c : cases) {
        const XCWString reference = offer.referenceOf(XCWString(c.mnemonic));
        const int outcome = offer.test(reference);
        std::unique_ptr<XCDriverControlCheck> check(
            XCSelectionChecks::cellByRule(c.rule, reference, outcome));
        std::string got = "none";
        if (check) {
            got = check->enabled ? "1" : "0";
            for (const XCWString& v : check->getVariables())
                got += " " + std::string(v.data(), v.data() + v.length());
        }
        EXPECT_EQ(c.expected, got) << "rule " << c.rule;
    }
    // Flags in the second word meet a request of that word only.
    SelectionTypeSet second;
    second.set(33);
    ASSERT_NE(nullptr, d.add(8003, L"VI3", {33}));
    offer.setRequest(second);
    EXPECT_EQ(XCSelectionOffer::Selectable, offer.test(offer.referenceOf(XCWString(L"VI3"))));
    EXPECT_EQ(XCSelectionOffer::NotSelectable, offer.test(offer.referenceOf(XCWString(L"VI1"))));
}

// The ZADIX table: a tariff row's cell is the first tariff's variable with
// each further tariff that exists once after it; the temperature total
// sits under III with its toggle; every binding variable is offered.
TEST_F(SelectionFrameRules, ZadixMaxMinTariffAndTotalRows) {
    SelectionFixtureDriver d(L"ZADIX", L"ZX2", new XCDriverVarsDevice());
    uint32_t code = 8100;
    for (const wchar_t* name : {L"MDAPMX1T1", L"MDAPMX1T2", L"MDAPMX1T5", L"MDAPMXT1", L"MDAPMN2T1", L"TMX",
                                L"TMN", L"VNMX1", L"KFAMX3"})
        ASSERT_NE(nullptr, d.add(code++, name, {9}));
    XmlDocument out;
    ASSERT_EQ(1, XCSelectionXmlCreatorMaxMinZADIX(&d, &metrics).build(out));
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    const std::string labels = "/varsSelection/horizontal/vertical[1]//multiCheck";
    EXPECT_EQ("4 IDS_32929 IDS_33929 IDS_34327 IDS_32750",
              selectionXpath(xml, "concat(count(" + labels + "),' '," + labels + "[1]/text[1]/textId,' '," +
                                      labels + "[2]/text[1]/textId,' '," + labels +
                                      "[3]/text[1]/textId,' '," + labels + "[4]/text[1]/textId)"));
    const std::string cell = "//check[id='ZX2.MDAPMX1T1']";
    EXPECT_EQ("1 2 ZX2.MDAPMX1T2 ZX2.MDAPMX1T5",
              selectionXpath(xml, "concat(count(" + cell + "),' ',count(" + cell + "/variable),' '," + cell +
                                      "/variable[1]/id,' '," + cell + "/variable[2]/id)"));
    // The row's label and the MX toggle hold the first tariff's names only.
    EXPECT_EQ("ZX2.MDAPMX1T1 ZX2.MDAPMXT1 ZX2.MDAPMN2T1 3",
              selectionXpath(xml, "concat(" + labels + "[2]/check[1],' '," + labels + "[2]/check[2],' '," +
                                      labels + "[2]/check[3],' ',count(" + labels + "[2]/check))"));
    // TMX under III with its toggle holding it.
    const std::string total = "//box[text/textId='IDS_00184']/vertical/horizontal[check/id='ZX2.TMX']";
    EXPECT_EQ("ZX2.TMX 3", selectionXpath(xml, "concat(" + total + "/multiCheck/check,' ',count(" + total +
                                                   "/gap[size=25]))"));
}
