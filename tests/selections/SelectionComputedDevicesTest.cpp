// The selections of the devices without a fixed variable list or with
// computed variables: the calculated-variables device (its variables in
// name order, a select-all line for graphs and tables, a notice without
// any), a remote charge-point engine (its mirrored variables by
// description, in pages) and a zone (grids of the sums over its members,
// with disabled cells for variables that may not be selected, and tariff
// columns ending with the total).

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariableRemote.h"
#include "selections/SelectionTestSupport.h"
#include "selections/XCSelectionXmlCreatorFUHUS.h"
#include "selections/XCSelectionXmlCreatorVIRTUAL.h"
#include "selections/XCSelectionXmlCreatorZone.h"
#include "selections/XCTelvaroFlags.h"

namespace {

enum : unsigned { kEventBit = 2, kScadaBit = 4, kGraphBit = 6 };

class SelectionComputedDevices : public SelectionSuite {
protected:
    static void SetUpTestSuite() {
        SelectionSuite::SetUpTestSuite();
        flags = new XCTelvaroFlags();
    }
    static void TearDownTestSuite() {
        delete flags;
        flags = nullptr;
        SelectionSuite::TearDownTestSuite();
    }
    template <class Creator> std::string document(XCDriver& d, std::initializer_list<unsigned> bits) {
        Creator creator(&d, &metrics);
        XmlDocument out;
        EXPECT_EQ(1, creator.build(out, selectionKinds(bits)));
        const std::string xml = selectionText(out);
        EXPECT_TRUE(selectionWellFormed(xml)) << xml;
        return xml;
    }
    static inline XCTelvaroFlags* flags = nullptr;
};

std::string description(const std::string& text) {
    return "<text><textStr>" + text + "</textStr></text>";
}

// The references held by the multi-check at the path, blank-separated.
std::string heldIds(const std::string& xml, const std::string& path) {
    const int n = std::atoi(selectionXpath(xml, "count(" + path + "/check)").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? " " : "") +
               selectionXpath(xml, "string((" + path + "/check)[" + std::to_string(i) + "])");
    return out;
}

// The references of the checks under the path, blank-separated.
std::string checkIds(const std::string& xml, const std::string& path) {
    const int n = std::atoi(selectionXpath(xml, "count(" + path + ")").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out +=
            (i > 1 ? " " : "") + selectionXpath(xml, "string((" + path + ")[" + std::to_string(i) + "]/id)");
    return out;
}

// A remote variable of the engine with the flags and description.
void addRemote(SelectionFixtureDriver& d, uint32_t code, const std::wstring& name, const std::string& text,
               std::initializer_list<int> bits) {
    XCVSVariableRemote* v = new XCVSVariableRemote(name.c_str(), code, nullptr);
    v->createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, 2, XCVSFlagSet());
    v->setUseInfo(description(text).c_str(), XCVSFlagSet(), -500, 500);
    XCVSFlagSet set;
    for (int bit : bits)
        set.set(static_cast<size_t>(bit));
    v->setFlags(set);
    ASSERT_TRUE(d.getVariables()->insertVariable(v));
}

std::string twoDigits(int i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

} // namespace

TEST_F(SelectionComputedDevices, CalculatedVariablesInNameOrder) {
    SelectionFixtureDriver d(L"R$CAL", L"Plant & Co", new XCDriverVars());
    // Upper case sorts before lower case; the device's own state never
    // shows, and a variable without the request's kinds neither.
    d.add(10, L"zeta", {kGraphBit, kEventBit}, description("last").c_str());
    d.add(11, L"Alpha", {kGraphBit, kEventBit}, description("first &amp; &lt;one&gt;").c_str());
    d.add(12, L"beta", {kGraphBit}, description("second").c_str());
    d.add(13, L"STATUS", {kGraphBit, kEventBit});
    d.add(14, L"VDTTM", {kGraphBit, kEventBit});
    d.add(15, L"Quiet", {kScadaBit});

    const std::string graph = document<XCSelectionXmlCreatorVIRTUAL>(d, {kGraphBit});
    EXPECT_EQ("Plant & Co", selectionXpath(graph, "string(/varsSelection/device)"));
    const std::string rows = "/varsSelection/horizontal/horizontal/vertical/horizontal";
    EXPECT_EQ("Plant & Co.Alpha Plant & Co.beta Plant & Co.zeta", checkIds(graph, rows + "/check"));
    EXPECT_EQ("first & <one>", selectionXpath(graph, "string((" + rows + "/multiCheck)[2]/text/textStr)"));
    // The select-all line first, holding every row in order.
    EXPECT_EQ("IDS_00183 3",
              selectionXpath(graph, "concat((" + rows + "/multiCheck)[1]/text/textId, ' ', count((" + rows +
                                        "/multiCheck)[1]/check))"));
    expectSelectionGolden(graph, "calculated-variables-graph");

    // EVENT is no graph or table kind: no select-all line. The device's
    // name and description are its variables too.
    const std::string event = document<XCSelectionXmlCreatorVIRTUAL>(d, {kEventBit});
    EXPECT_EQ("Plant & Co.Alpha Plant & Co.DESCRIPTION Plant & Co.NAME Plant & Co.zeta",
              checkIds(event, rows + "/check"));
    EXPECT_EQ("0", selectionXpath(event, "count(//multiCheck[text/textId='IDS_00183'])"));

    // Nothing qualifies: the notice.
    const std::string none = document<XCSelectionXmlCreatorVIRTUAL>(d, {30});
    EXPECT_EQ("IDS_34295", selectionXpath(none, "string(/varsSelection/horizontal/label/text/textId)"));
    EXPECT_EQ("0", selectionXpath(none, "count(//check)"));
}

TEST_F(SelectionComputedDevices, RemoteEngineVariablesInPagesByDescription) {
    const struct {
        int variables;
        int rows;
        const char* pages; // "" for one page (no inner tab)
        const char* lastTitle;
    } cases[] = {
        {15, 15, "", ""},
        {16, 8, "2", "var 09 - var 16"},
        {31, 15, "3", "var 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variables);
        SelectionFixtureDriver d(L"FUHUSWB", L"ENG1", new XCDriverVars());
        // Codes run against the description order, so the sort shows; a
        // variable of the engine's own is never offered.
        uint32_t code = 1000;
        for (int i = c.variables; i >= 1; --i)
            addRemote(d, code++, L"DEV.V" + std::to_wstring(i), "var " + twoDigits(i), {kGraphBit});
        d.add(code++, L"OWN", {kGraphBit});
        XCSelectionXmlCreatorFUHUS creator(&d, &metrics);
        XmlDocument out;
        ASSERT_EQ(1, creator.build(out, selectionKinds({kGraphBit})));
        EXPECT_EQ(c.rows, creator.getRowsPerPage());
        const std::string xml = selectionText(out);
        ASSERT_TRUE(selectionWellFormed(xml)) << xml;
        const std::string sheet = "/varsSelection/horizontal/vertical/horizontal/tab/sheet";
        EXPECT_EQ("1 IDS_03329",
                  selectionXpath(xml, "concat(count(" + sheet + "), ' ', " + sheet + "/text/textId)"));
        EXPECT_EQ(c.pages, std::string(selectionXpath(xml, "count(" + sheet + "//tab/sheet)") == "0"
                                           ? ""
                                           : selectionXpath(xml, "count(" + sheet + "//tab/sheet)")));
        EXPECT_EQ(std::to_string(c.variables), selectionXpath(xml, "count(//horizontal/check)"));
        EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='ENG1.OWN'])"));
        EXPECT_EQ("ENG1.DEV.V1", selectionXpath(xml, "string((//horizontal/check)[1]/id)"));
        if (c.pages[0] != '\0') {
            EXPECT_EQ(c.lastTitle,
                      selectionXpath(xml, "string((" + sheet + "//tab/sheet)[last()]/text/textStr)"));
        }
        if (c.variables == 16)
            expectSelectionGolden(xml, "remote-engine-16");
    }
    // Nothing the request may select: the frame alone, no tab.
    SelectionFixtureDriver d(L"FUHUSWB", L"ENG2", new XCDriverVars());
    addRemote(d, 1000, L"DEV.V1", "var", {kScadaBit});
    EXPECT_EQ("0", selectionXpath(document<XCSelectionXmlCreatorFUHUS>(d, {kGraphBit}), "count(//tab)"));
}

// A driver whose table is rebuilt as a remote engine's mirror rebuilds
// its own: under all use permits. As in the mirror, each look-up by name or
// by handle holds a permit of its own.
class RebuiltEngineDriver : public SelectionFixtureDriver {
public:
    using SelectionFixtureDriver::SelectionFixtureDriver;
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override {
        return underUse([&] { return SelectionFixtureDriver::getVariableHandle(name, handle); });
    }
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override {
        return underUse([&] { return SelectionFixtureDriver::getVariableInfoByHandle(handle, out); });
    }

private:
    template <typename Body> bool underUse(Body body) {
        if (!acquireUse(static_cast<int>(kLockWaitMs)))
            return false;
        const bool done = body();
        releaseUse();
        return done;
    }
};

TEST_F(SelectionComputedDevices, RemoteEngineRebuiltWhileSelected) {
    // The engine's table is rebuilt (under all use permits) while
    // selections run: the walks copy the names under a permit and look
    // each up on its own through the driver, so neither side reads a table
    // being changed.
    RebuiltEngineDriver d(L"FUHUSWB", L"ENG3", new XCDriverVars());
    for (int i = 1; i <= 20; ++i)
        addRemote(d, 1000 + i, L"DEV.V" + std::to_wstring(i), "var " + twoDigits(i), {kGraphBit});
    std::thread rebuild([&] {
        for (int round = 0; round < 20; ++round) {
            d.acquireAllUses();
            d.getDriverMutex().lock(XCDriver::kLockWaitMs);
            const uint32_t code = 2000 + static_cast<uint32_t>(round);
            d.getVariables()->removeVariable(code - 1);
            XCVSVariableRemote* v =
                new XCVSVariableRemote((L"DEV.R" + std::to_wstring(round)).c_str(), code, nullptr);
            v->createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, 2, XCVSFlagSet());
            d.getVariables()->insertVariable(v);
            d.getDriverMutex().unlock();
            d.releaseAllUses();
        }
    });
    for (int i = 0; i < 20; ++i) {
        XCSelectionXmlCreatorFUHUS creator(&d, &metrics);
        XmlDocument out;
        EXPECT_EQ(1, creator.build(out, selectionKinds({kGraphBit})));
    }
    rebuild.join();
}

TEST_F(SelectionComputedDevices, ZoneGridsAndTariffs) {
    SelectionFixtureDriver d(L"R$ZONE", L"R$ZONE_North", new XCDriverVars());
    uint32_t code = 100;
    // Voltages: the instant block whole, VMX1 existing without the
    // request's kinds (shown disabled, its block's line made by VMX2).
    for (const wchar_t* name : {L"VI1", L"VI2", L"VI3", L"VI", L"VMX2"})
        d.add(code++, name, {kGraphBit});
    d.add(code++, L"VMX1", {kScadaBit});
    // Currents: the phases without III; frequency: the instant only, and
    // its minimum existing without the kinds; no other measure.
    for (const wchar_t* name : {L"AI1", L"AI2", L"AI3", L"HZI"})
        d.add(code++, name, {kGraphBit});
    d.add(code++, L"HZMN", {kScadaBit});
    // Powers: a maximum only, every other block empty.
    d.add(code++, L"APMX", {kGraphBit});
    // Energies: AE with T1, T2 (T3 missing ends the row), CE with T1 only
    // existing without the kinds.
    for (const wchar_t* name : {L"AE", L"AET1", L"AET2", L"CE"})
        d.add(code++, name, {kGraphBit});
    d.add(code++, L"CET1", {kScadaBit});
    d.add(code++, L"AET4", {kGraphBit});

    const std::string xml = document<XCSelectionXmlCreatorZone>(d, {kGraphBit});
    expectSelectionGolden(xml, "zone-grids");
    EXPECT_EQ("2", selectionXpath(xml, "count(/varsSelection/image)"));
    const std::string sheets = "/varsSelection/horizontal/vertical/tab/sheet";
    EXPECT_EQ("IDS_00825 IDS_24534 IDS_00181",
              selectionXpath(xml, "concat(" + sheets + "[1]/text/textId, ' ', " + sheets +
                                      "[2]/text/textId, ' ', " + sheets + "[3]/text/textId)"));
    const std::string measures = sheets + "[1]";
    // The labels: V, A and HZ rows.
    EXPECT_EQ("3", selectionXpath(xml, "count(" + measures + "//box[text='X']//multiCheck)"));
    // VMX1 shows disabled with its reference; it is in no label.
    EXPECT_EQ("F", selectionXpath(xml, "string(" + measures + "//check[id='R$ZONE_North.VMX1']/enabled)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(" + measures + "//multiCheck/check[id='R$ZONE_North.VMX1'])"));
    // The frequency's instant sits under L1 and its header selects it, in
    // row order; the minimum block's frequency line is there, disabled.
    EXPECT_EQ("R$ZONE_North.VI1 R$ZONE_North.HZI R$ZONE_North.AI1",
              heldIds(xml, "(" + measures + "//box)[2]//multiCheck[text/textStr='L1']"));
    EXPECT_EQ("F", selectionXpath(xml, "string(" + measures + "//check[id='R$ZONE_North.HZMN']/enabled)"));
    // The minimum block has no selectable variable: its checks disabled.
    EXPECT_EQ("F", selectionXpath(xml, "string((" + measures +
                                           "//box)[4]//multiCheck[text/textId='IDS_00183']/enabled)"));
    // Powers: only the maximum block has a line.
    EXPECT_EQ("R$ZONE_North.APMX", checkIds(xml, sheets + "[2]//check[not(ancestor::multiCheck)]"));
    // Energies: the tariffs reached, the total last; CET1 exists without
    // the kinds: its column shows, its cell disabled and empty.
    const std::string energies = sheets + "[3]";
    EXPECT_EQ("T1 T2 IDS_32312",
              selectionXpath(xml, "concat((" + energies + "//multiCheck)[1]/text/textStr, ' ', (" + energies +
                                      "//multiCheck)[2]/text/textStr, ' ', (" + energies +
                                      "//multiCheck)[3]/text/textId)"));
    EXPECT_EQ("0", selectionXpath(xml, "count(//check[id='R$ZONE_North.AET4'])"));
}
