/*
 * Exercises an XCDriverDeviceZADIX in memory, with XML trees built in code as its input. Each test
 * makes its own driver, so no state passes from one test to the next. The usual path is to set the
 * driver up through loadConfig, applyUnits or applyTariffCount and then read the result back from
 * its variables, from a header layout or from XML that it writes. Order matters within a test:
 * variables are switched off before the header is built, and the selection bit is set only after a
 * description without it has been written.
 */
#include <gtest/gtest.h>

#include <map>

#include "datafiles/StdFileLayout.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

// The ZADIX driver's own tables without a device: the unit set-up of its
// variable families, the header of its STD files, the tariff count and the
// configuration keys.

namespace {

// A gtest ASSERT needs a void function, so a missing name is recorded with EXPECT and null is
// still returned; a caller that must stop on it has to check again.
XCVSVariable* variable(XCDriverDeviceZADIX& d, const wchar_t* name) {
    XCVSVariable* v = d.findVariable(name);
    EXPECT_NE(nullptr, v) << "no variable";
    return v;
}

// A null factor or decimals leaves that child out altogether, which lets a test tell an absent
// setting from a given one.
void addUnit(XmlNode* units, const wchar_t* name, const wchar_t* factor, const wchar_t* decimals) {
    XmlNode* unit = units->addChild(L"unit");
    unit->setChildText(L"name", name);
    if (factor)
        unit->setChildText(L"factor", factor);
    if (decimals)
        unit->setChildText(L"decimals", decimals);
}

TEST(ZadixDriver, UnitEntriesSetTheirFamiliesAndMissingChannelsShowThreeDecimals) {
    XCDriverDeviceZADIX d;
    // Five decimals serve as a marker: a variable that still shows 5 after applyUnits was left
    // alone, while 3 or 6 proves that it was written.
    for (const wchar_t* name : {L"AII3", L"AII4", L"C5", L"C5B", L"C5E", L"AI1", L"AMX1"})
        variable(d, name)->setDisplayFormat(0, 5);
    XmlDocument doc;
    XmlNode* units = doc.createRoot(L"units");
    // Reaches phase, maximum, minimum, neutral and voltage harmonic variables alike, as the first
    // five rows below show.
    addUnit(units, L"V", L"3", L"2");
    addUnit(units, L"D", L"6", L"0");      // decimals only
    addUnit(units, L"AI3", L"1", nullptr); // 500: as its value (6 decimals)
    addUnit(units, L"C7", nullptr, L"4");
    d.applyUnits(units);

    // A missing entry has two outcomes: AII4 and the C5 group fall back to 3 decimals, while AI1
    // and AMX1 keep their 5. C7E shows that the entry of a counter also covers its end reading.
    const struct {
        const wchar_t* name;
        int factor;
        int decimals;
    } rows[] = {
        {L"VI1", 3, 2},  {L"VMX1", 3, 2},  {L"VMN123", 3, 2}, {L"VNMX", 3, 2}, {L"ARM1VN", 3, 2},
        {L"DVI1", 0, 0}, {L"DANMN", 0, 0}, {L"AII3", 0, 6},   {L"AII4", 0, 3}, {L"C5", 0, 3},
        {L"C5B", 0, 3},  {L"C5E", 0, 3},   {L"C7E", 0, 4},    {L"AI1", 0, 5},  {L"AMX1", 0, 5},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = variable(d, r.name);
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(r.factor, v->getDisplayUnitsFactor()) << "factor";
        EXPECT_EQ(r.decimals, v->getDisplayDecimals()) << "decimals";
    }
}

// Builds the header and keys it by the low 12 bits of the item key, so a key of 4412 (0x1000 +
// 316) would be found under 316. Keys that differ only above those bits would share one slot, the
// last one winning.
std::map<int, double> headerItems(XCDriverDeviceZADIX& d) {
    StdFileLayout layout("DrvZADIX", "Alpha", true);
    d.buildStdLayout(layout);
    std::map<int, double> out;
    for (const auto& item : layout.headerVariables)
        out[item.first & 0x0FFF] = item.second.getDouble();
    return out;
}

TEST(ZadixDriver, TheStdHeaderFollowsDistortionCountersAndAnalogInputs) {
    XCDriverDeviceZADIX d;
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"name", L"Z");
    e->setChildText(L"savePeriod", L"900");
    e->setChildText(L"distortion", L"thd"); // only "THD" is the THD
    ASSERT_EQ(1, d.loadConfig(e));
    EXPECT_FALSE(d.isDistortionThd());
    XmlDocument saved;
    // Saving shows what the driver made of the unmatched spelling: it writes its own D, not the
    // text it was given.
    ASSERT_EQ(1, d.saveConfig(saved.createRoot(L"driver")));
    XCWString text;
    saved.getRoot()->getChildText(text, L"distortion", L"");
    EXPECT_TRUE(text.equals(L"D"));

    // Must come before headerItems, since the header is built from the variables enabled at that
    // moment.
    variable(d, L"C5")->setEnabled(false);
    variable(d, L"AII2")->setEnabled(false);
    std::map<int, double> items = headerItems(d);
    // Reading with [] yields 0 for an absent id and inserts it, so a missing item fails here; the
    // checks for absence use count on ids not read this way before.
    EXPECT_EQ(900.0, items[310]);
    EXPECT_EQ(1.0, items[307]);
    for (int id : {320, 321, 392, 393, 495})
        EXPECT_EQ(1u, items.count(id)) << id;
    EXPECT_EQ(-6.0, items[394]);     // C1: six decimals kept
    EXPECT_EQ(0u, items.count(398)); // C5 disabled
    EXPECT_EQ(-6.0, items[418]);     // AII1
    EXPECT_EQ(0u, items.count(419)); // AII2 disabled
    // The analog inputs do not run on from 418: AII9 starts a second range, in which AII24 lies at
    // 4023 + (24 - 9) = 4038.
    EXPECT_EQ(-6.0, items[4023]);    // AII9
    EXPECT_EQ(-6.0, items[4038]);    // AII24
}

TEST(ZadixDriver, TheTariffCountEnablesTariffsAndKeepsTheirReadings) {
    const struct {
        // A count above the nine tariffs is cut to nine, so 12 enables the same ones as 9 would.
        int count;
        int lastEnabled; // highest tariff in use, 0 none
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {12, 9}};
    for (const auto& c : cases) {
        XCDriverDeviceZADIX d;
        // Enabling all nine first means the second call has to switch the surplus off again; a
        // fresh driver alone would not show that.
        d.applyTariffCount(9);
        d.applyTariffCount(c.count);
        for (int t = 1; t <= 9; ++t) {
            const bool used = t <= c.lastEnabled;
            for (const char* stem : {"AET", "NVAET", "MDAPIT", "NMDVAIT", "MDAMX3T", "NMDVAMXT"}) {
                XCWString name;
                name.assignFromXCString(XCString((std::string(stem) + std::to_string(t)).c_str()));
                EXPECT_EQ(used, variable(d, name.data())->getEnabled()) << c.count << " " << stem << t;
            }
            // The beginning and end readings, such as AET4B and NCET4E, stay enabled even when the
            // count is 3 and tariff 4 itself is off.
            XCWString first, last;
            first.assignFromXCString(XCString(("AET" + std::to_string(t) + "B").c_str()));
            last.assignFromXCString(XCString(("NCET" + std::to_string(t) + "E").c_str()));
            EXPECT_TRUE(variable(d, first.data())->getEnabled()) << c.count;
            EXPECT_TRUE(variable(d, last.data())->getEnabled()) << c.count;
        }
    }
}

// The event table is offered as a direct variable only when the request
// asks for it and the driver's own selection set holds it, which start
// never gives; the quality-event counters have their history in files of
// their own and no record period.
TEST(ZadixDriver, EventTableDescriptionAndQualityEventCounters) {
    XCDriverDeviceZADIX d;
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"name", L"Z");
    ASSERT_EQ(1, d.loadConfig(e));
    d.start();
    // The request is a bit mask in two 32-bit words; bit 12 of the first is the same number that
    // setSelectionFlagBits takes below.
    const uint32_t teve[2] = {1u << 12, 0};
    XmlDocument plain;
    d.writeClientDescription(plain.createRoot(L"device"), nullptr, teve);
    EXPECT_EQ(nullptr, plain.getRoot()->findNode(L"directVars"));
    d.setSelectionFlagBits(12, -1);
    const uint32_t other[2] = {1u << 6, 0};
    // A new document for each description keeps nodes written by one call from being found after
    // another.
    XmlDocument notAsked;
    d.writeClientDescription(notAsked.createRoot(L"device"), nullptr, other);
    EXPECT_EQ(nullptr, notAsked.getRoot()->findNode(L"directVars"));
    XmlDocument asked;
    d.writeClientDescription(asked.createRoot(L"device"), nullptr, teve);
    XCWString text;
    asked.getRoot()->getChildText(text, L"directVars/TEVE", L"");
    EXPECT_TRUE(text.equals(L"Z.TEVE"));
    asked.getRoot()->getChildText(text, L"directVarsFlags/TEVE", L"");
    EXPECT_TRUE(text.equals(L"T"));

    // The codes sit on both sides of each change: 662 and 663, 668 and 669, 1197 and 1198.
    const struct {
        uint32_t code;
        int historyFlags;
        bool recordPeriod;
    } rows[] = {{0, 1, true},   {662, 1, true},  {663, 2, false}, {668, 2, false},
                {669, 1, true}, {1197, 1, true}, {1198, 0, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.historyFlags, d.getVariableHistoryFlags(XCDriver::makeHandle(r.code))) << r.code;
        VariableInfo info;
        // Code 1198 has no history, so its description is not looked up and its recordPeriod entry
        // goes unused.
        if (r.historyFlags != 0) {
            ASSERT_TRUE(d.getVariableInfoByHandle(XCDriver::makeHandle(r.code), info)) << r.code;
            // The configuration above gives no savePeriod, so 900 is the period the driver has
            // without one.
            EXPECT_EQ(r.recordPeriod ? 900 : 0, info.storePeriodSeconds) << r.code;
        }
    }
}

} // namespace
