// The selections of the panel indicators (TAHIK, TAHIKCPP) and their
// maximum/minimum answers, on fixture devices of the codes each case needs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/tables/XCDriverVarsDevice.h"
#include "selections/SelectionLayoutShape.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorMaxMinFABIXP.h"
#include "selections/XCSelectionXmlCreatorMaxMinTAHIK.h"
#include "selections/XCSelectionXmlCreatorTAHIK.h"
#include "selections/XCSelectionXmlCreatorTAHIKCPP.h"

namespace {

enum : int { kIndEvent = 2, kIndScada = 4, kIndStd = 6 };

// name and property flags of one fixture variable.
typedef std::vector<std::pair<const wchar_t*, std::vector<int>>> IndicatorVariables;

void addIndicatorVariables(SelectionFixtureDriver& device, const IndicatorVariables& variables) {
    uint32_t code = 0;
    for (const auto& v : variables) {
        XCVSVariable* added = device.add(code++, v.first, {});
        XCVSFlagSet flags;
        for (int bit : v.second)
            flags.set(static_cast<size_t>(bit));
        added->setFlags(flags);
    }
}

const std::vector<int> kGraphAndScada = {kIndScada, kIndStd};

IndicatorVariables everyTahikVariable() {
    IndicatorVariables all;
    for (const wchar_t* name : {L"ME", L"PK", L"VL", L"VI", L"VMX", L"VMN", L"AI", L"AMX", L"AMN", L"API",
                                L"APMX", L"APMN", L"AE", L"C1", L"F1"})
        all.push_back({name, kGraphAndScada});
    return all;
}

class SelectionIndicators : public SelectionSuite {
protected:
    std::string tahik(const IndicatorVariables& variables, std::initializer_list<unsigned> request,
                      XmlDocument& out) {
        SelectionFixtureDriver device(L"TAHIK", L"T1", new XCDriverVarsDevice());
        addIndicatorVariables(device, variables);
        EXPECT_EQ(XCSelectionXmlCreatorTAHIK(&device, &metrics).build(out, selectionKinds(request)), 1);
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
};

TEST_F(SelectionIndicators, TahikIsACentredListWithoutTabOrImages) {
    struct Case {
        const char* what;
        std::initializer_list<unsigned> request;
        const char* captions;
        const char* golden;
    };
    const Case cases[] = {
        {"SCADA: the flow follows the counter",
         {kIndScada},
         "IDS_00183 IDS_00796 IDS_00797 IDS_00798 IDS_00800 IDS_24560 IDS_00160 IDS_24535 IDS_00566 "
         "IDS_00668 "
         "IDS_00669",
         "tahik-scada"},
        {"graph: no flow row although F1 is selectable",
         {kIndStd},
         "IDS_00183 IDS_00796 IDS_00797 IDS_00798 IDS_00800 IDS_24560 IDS_00160 IDS_24535 IDS_00566 "
         "IDS_00668",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument out;
        const std::string xml = tahik(everyTahikVariable(), c.request, out);
        EXPECT_EQ(selectionXpath(xml, "count(//tab) + count(//image)"), "0");
        EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/device)"), "T1");
        std::string captions;
        for (int i = 1;; ++i) {
            const std::string id =
                selectionXpath(xml, "string((//multiCheck/text/textId)[" + std::to_string(i) + "])");
            if (id.empty() || id == "<no result>")
                break;
            captions += (captions.empty() ? "" : " ") + id;
        }
        EXPECT_EQ(captions, c.captions);
        if (c.golden != nullptr)
            expectSelectionGolden(xml, c.golden);
    }
}

TEST_F(SelectionIndicators, TahikRowsByTheVariablesTheDeviceOffers) {
    const std::vector<int> none;
    struct Case {
        const char* what;
        IndicatorVariables variables;
        const char* shape;
    };
    const std::string head = "H[15, V@70[50, G, H@-5[G, 25, G, *IDS_00183@75, G], G, ";
    const Case cases[] = {
        {"only AE: both headers, empty column checks, the AE row",
         {{L"AE", {kIndStd}}},
         "H[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_00798@25, G], G, "
         "H@-5[G, *IDS_00566@25, G, T1.AE@25, G, 25, G, 25, G], 50], 15]"},
        {"maximum and minimum without present value: no V row, nothing listed",
         {{L"VI", none}, {L"VMX", {kIndStd}}, {L"VMN", {kIndStd}}, {L"AE", {kIndStd}}},
         "H[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_00798@25, G], G, "
         "H@-5[G, *IDS_00566@25, G, T1.AE@25, G, 25, G, 25, G], 50], 15]"},
        {"ME and VL without PK: the measure row closes up",
         {{L"ME", {kIndStd}}, {L"PK", none}, {L"VL", {kIndStd}}},
         "H[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_00798@25, G], G, "
         "H@-5[G, *IDS_00800@25, G, 1, T1.ME@37, G, T1.VL@37, G], 50], 15]"},
        {"AI and AMN without AMX: the A row keeps its maximum's place",
         {{L"AI", {kIndStd}}, {L"AMN", {kIndStd}}},
         "H[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_00798@25, G], G, "
         "H@-5[G, *IDS_00160@25, G, T1.AI@25, G, 25, G, T1.AMN@25, G], 50], 15]"},
        {"ME alone: one check over three columns",
         {{L"ME", {kIndStd}}, {L"PK", none}},
         "H[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_00798@25, G], G, "
         "H@-5[G, *IDS_00800@25, G, T1.ME@75, G], 50], 15]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument out;
        const std::string xml = tahik(c.variables, {kIndStd}, out);
        std::string shape = selectionDocumentShape(out);
        // The column row sits at the line height too.
        EXPECT_EQ(shape, head + "H@-5[" + std::string(c.shape).substr(2)) << xml;
    }
    // Column 3 lists VL, and a name the device does not offer is listed nowhere.
    XmlDocument out;
    const std::string xml =
        tahik({{L"ME", {kIndStd}}, {L"VL", {kIndStd}}, {L"VMX", {kIndStd}}}, {kIndStd}, out);
    EXPECT_EQ(selectionXpath(xml, "string(//multiCheck[text/textId='IDS_00798']/check)"), "T1.VL");
    EXPECT_EQ(selectionXpath(xml, "count(//multiCheck[text/textId='IDS_00183']/check)"), "2");
    EXPECT_EQ(selectionXpath(xml, "count(//*[id='T1.VMX' or check='T1.VMX'])"), "0");
}

TEST_F(SelectionIndicators, NothingOfferedLeavesTheEmptyList) {
    XmlDocument out;
    const std::string xml = tahik({{L"VI", {kIndEvent}}}, {kIndStd}, out);
    EXPECT_EQ(selectionDocumentShape(out), "H[15, V@70[50, 50], 15]");
    EXPECT_EQ(selectionXpath(xml, "string(/varsSelection/id)").size(), 36u);
}

TEST_F(SelectionIndicators, TahikCppAverageInTheThirdColumn) {
    SelectionFixtureDriver device(L"TAHIKCPP", L"C1", new XCDriverVarsDevice());
    addIndicatorVariables(device, {{L"API", {kIndStd}},
                                   {L"APMX", {kIndStd}},
                                   {L"APMN", {kIndStd}},
                                   {L"APAVG", {kIndStd}},
                                   {L"AE", {kIndStd}},
                                   {L"ME", {kIndStd}},
                                   {L"C1", {kIndStd}}});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorTAHIKCPP(&device, &metrics).build(out, selectionKinds({kIndStd})), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionDocumentShape(out),
              "H[15, V@70[50, G, H@-5[G, 25, G, *IDS_00183@75, G], G, "
              "H@-5[G, 25, G, *IDS_00796@25, G, *IDS_00797@25, G, *IDS_35011@25, G], G, "
              "H@-5[G, *IDS_24535@25, G, C1.API@25, G, C1.APMX@25, G, C1.APAVG@25, G], G, "
              "H@-5[G, *IDS_00566@25, G, C1.AE@25, G, 25, G, 25, G], 50], 15]");
}

TEST_F(SelectionIndicators, MaxMinOffersEveryBindingVariable) {
    struct Case {
        const char* what;
        IndicatorVariables variables;
        int status;
        const char* shape;
    };
    const std::vector<int> none;
    const Case cases[] = {
        {"flags are not looked at; a maximum alone stands at 60 %",
         {{L"PK", none}, {L"VL", none}, {L"VMX", none}, {L"AMX", {kIndEvent}}},
         XCDriver::STATUS_OK,
         "H[15, V@70[50, G, H@-5[G, 40, G, *IDS_00183@60, G], G, "
         "H@-5[G, 40, G, *IDS_00797@30, G, *IDS_00798@30, G], G, "
         "H@-5[G, *IDS_00800@40, G, T1.PK@30, G, T1.VL@30, G], G, H@-5[G, *IDS_24560@40, G, T1.VMX@60, G], "
         "G, "
         "H@-5[G, *IDS_00160@40, G, T1.AMX@60, G], 50], 15]"},
        {"maxima only: the column row holds the maximum check alone",
         {{L"VMX", none}},
         XCDriver::STATUS_OK,
         "H[15, V@70[50, G, H@-5[G, 40, G, *IDS_00183@60, G], G, H@-5[G, 40, G, *IDS_00797@60, G], G, "
         "H@-5[G, *IDS_24560@40, G, T1.VMX@60, G], 50], 15]"},
        {"not yet read: root, id and device only", {{L"VMX", none}}, XCDriver::STATUS_NOINIT, "device[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionFixtureDriver device(L"TAHIK", L"T1", new XCDriverVarsDevice());
        addIndicatorVariables(device, c.variables);
        device.setStatus(c.status);
        XmlDocument out;
        ASSERT_EQ(XCSelectionXmlCreatorMaxMinTAHIK(&device, &metrics).build(out), 1);
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        EXPECT_EQ(selectionDocumentShape(out), c.shape);
        if (c.status == XCDriver::STATUS_NOINIT) {
            EXPECT_EQ(selectionXpath(xml, "count(/varsSelection/*)"), "2");
        }
    }
}

TEST_F(SelectionIndicators, FabixPMaxMinSkipsRowsThatDoNotBind) {
    SelectionFixtureDriver device(L"FABIXP", L"P1", new XCDriverVarsDevice());
    addIndicatorVariables(device,
                          {{L"VMX", {}}, {L"VMN", {}}, {L"HZMN", {}}, {L"DSPI", {kIndStd}}, {L"TANMX", {}}});
    XmlDocument out;
    ASSERT_EQ(XCSelectionXmlCreatorMaxMinFABIXP(&device, &metrics).build(out), 1);
    const std::string xml = selectionText(out);
    ASSERT_TRUE(selectionWellFormed(xml)) << xml;
    EXPECT_EQ(selectionDocumentShape(out), "H[15, V@70[50, G, H@-5[G, 40, G, *IDS_00183@60, G], G, "
                                           "H@-5[G, 40, G, *IDS_00184@30, G, *IDS_00185@30, G], G, "
                                           "H@-5[G, *IDS_00157@40, G, P1.VMX@30, G, P1.VMN@30, G], G, "
                                           "H@-5[G, *IDS_39324@40, G, P1.TANMX@60, G], G, "
                                           "H@-5[G, *IDS_00135@40, G, P1.HZMN@60, G], 50], 15]");
    // The select-all check: the maxima, then the minima.
    EXPECT_EQ(selectionXpath(xml, "string((//multiCheck[text/textId='IDS_00183']/check)[3])"), "P1.VMN");
}

} // namespace
