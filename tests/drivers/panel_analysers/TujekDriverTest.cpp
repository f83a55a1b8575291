/*
 * Checks a panel analyser driver in memory, in its two variants, through what callers can see:
 * variable lookups, flags, names and return values. Most tests build a fresh driver, feed it flags
 * or a small XML tree, call the method that applies them, then read the variables back by code.
 * The codes follow a fixed layout that the expectations rely on: four channels of 216 codes each,
 * so channel n starts at (n - 1) * 216, with shared codes from 864 on. The history test replaces
 * the file reader with a recorder, so only the choice of month files is exercised.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The TUJEK driver without a device: its state when new, the sub-channel
// names of its configuration, the channel modes and the unit set-up.

namespace {

// An unknown code is recorded as a failure here and then reads as disabled. An EXPECT_FALSE on a
// mistyped code therefore can't pass unnoticed.
bool tujekEnabled(XCDriverDeviceTUJEK& d, uint32_t code) {
    XCVSVariable* v = d.findVariableByCode(code);
    EXPECT_NE(nullptr, v) << code;
    return v && v->getEnabled();
}

// Keeps only the low byte of each character, so it is faithful for plain ASCII names such as the
// ones used here.
std::string tujekNarrow(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

TEST(TujekDriver, ANewDriverStartsDefined) {
    for (int variant : {0, 1}) {
        std::unique_ptr<XCDriverDevice> made(createDriverDeviceTUJEK(variant));
        // The cast must succeed for both variants: variant 1 is a REZI that is also a TUJEK, which
        // the next check tells apart.
        auto* d = dynamic_cast<XCDriverDeviceTUJEK*>(made.get());
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(variant == 1, dynamic_cast<XCDriverDeviceREZI*>(d) != nullptr);
        EXPECT_EQ(std::wstring(variant ? L"REZI" : L"TUJEK"), d->getType());
        EXPECT_EQ(variant, d->getModelVariant());
        EXPECT_EQ(2111, d->getChannelResetCoil());
        EXPECT_FALSE(d->isResetMaxMinPending());
        EXPECT_FALSE(d->isChannelResetPending());
        EXPECT_EQ(0, d->getDigitalOutputCount());
        EXPECT_EQ(1142u, d->getVariables()->variableCount());
        for (int c = 1; c <= 4; ++c)
            EXPECT_FALSE(d->isMonoPhase(c)) << c;
        // Twelve sub-channels are three for each of the four channels, numbered straight through:
        // number = (channel - 1) * 3 + sub-channel.
        for (int s = 1; s <= 12; ++s)
            EXPECT_TRUE(d->getSubChannelName(s).isEmpty()) << s;
        // Out-of-range numbers reach no array.
        EXPECT_FALSE(d->isMonoPhase(0));
        EXPECT_FALSE(d->isMonoPhase(5));
        EXPECT_TRUE(d->getSubChannelName(13).isEmpty());
        // The setter must ignore channel 5 as well, since the getter alone returning false would
        // not show a stray write.
        d->setMonoPhase(5, true);
        EXPECT_FALSE(d->isMonoPhase(5));
    }
}

// The names are read channel by channel and stop at the first gap.
TEST(TujekDriver, SubChannelNamesStopAtTheFirstGap) {
    XCDriverDeviceTUJEK d(0);
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"id", L"T1");
    e->setChildText(L"name", L"Panel");
    e->setChildText(L"stNum", L"3");
    XmlNode* names = e->addChild(L"channelNames");
    XmlNode* first = names->addChild(L"channel");
    first->setChildInt(L"num", 1);
    for (int s = 1; s <= 3; ++s) {
        XmlNode* sub = first->addChild(L"subChannel");
        sub->setChildInt(L"num", s);
        // Sub-channel 2 has its number but no name. That is an empty name and not a gap, so the
        // walk goes on to "Pumps"; only a missing element ends it.
        if (s != 2)
            sub->setChildText(L"name", s == 1 ? L"Lights" : L"Pumps");
    }
    XmlNode* second = names->addChild(L"channel");
    second->setChildInt(L"num", 2);
    XmlNode* only = second->addChild(L"subChannel");
    only->setChildInt(L"num", 1);
    only->setChildText(L"name", L"Lift");
    // Channel 2 lacks its sub-channel 2: channel 3 is never reached.
    XmlNode* third = names->addChild(L"channel");
    third->setChildInt(L"num", 3);
    XmlNode* unreached = third->addChild(L"subChannel");
    unreached->setChildInt(L"num", 1);
    unreached->setChildText(L"name", L"Never");
    ASSERT_EQ(1, d.loadConfig(e));
    EXPECT_EQ("Lights", tujekNarrow(d.getSubChannelName(1)));
    EXPECT_EQ("", tujekNarrow(d.getSubChannelName(2)));
    EXPECT_EQ("Pumps", tujekNarrow(d.getSubChannelName(3)));
    // Channel 2, sub-channel 1 lands at (2 - 1) * 3 + 1 = 4.
    EXPECT_EQ("Lift", tujekNarrow(d.getSubChannelName(4)));
    for (int s = 5; s <= 12; ++s)
        EXPECT_TRUE(d.getSubChannelName(s).isEmpty()) << s;

    // Without the block the configuration still loads.
    XCDriverDeviceTUJEK plain(0);
    // The tree is changed only after the first driver has loaded it, and a second driver is used
    // so that no earlier names can hide the result.
    e->removeChildren(L"channelNames");
    EXPECT_EQ(1, plain.loadConfig(e));
}

TEST(TujekDriver, ChannelModesSwitchTotalsAndEnergies) {
    XCDriverDeviceTUJEK d(1);
    d.setMonoPhase(3, true);
    // Flags and variables are updated in two steps here: set the flag, then apply the modes. The
    // test repeats both after each change.
    d.applyChannelModes();
    // Channel 3 single-phase: totals, three-phase demands and channel
    // energies off, sub-channel energies on.
    for (uint32_t code : {438u, 432u + 48 + 22, 432u + 96 + 44, 432u + 147, 432u + 163, 600u, 623u})
        EXPECT_FALSE(tujekEnabled(d, code)) << code;
    // Channel 3 starts at 432, so 624 and 647 are offsets 192 and 215, the ends of the sub-channel
    // energies. The channel energies, offsets 168 to 191, are 600 to 623.
    for (uint32_t code : {624u, 647u, 432u + 3, 432u + 144})
        EXPECT_TRUE(tujekEnabled(d, code)) << code;
    // Channel 1 three-phase: the other way round.
    for (uint32_t code : {6u, 168u, 191u, 147u})
        EXPECT_TRUE(tujekEnabled(d, code)) << code;
    for (uint32_t code : {192u, 215u})
        EXPECT_FALSE(tujekEnabled(d, code)) << code;
    // Going back to three-phase must undo both halves: the total at 438 returns and the
    // sub-channel energy at 624 goes off again.
    d.setMonoPhase(3, false);
    d.applyChannelModes();
    EXPECT_TRUE(tujekEnabled(d, 438));
    EXPECT_FALSE(tujekEnabled(d, 624));
}

TEST(TujekDriver, UnitSetupReachesEveryChannelAndTheVoltageKinds) {
    XCDriverDeviceTUJEK d(0);
    XmlDocument units;
    XmlNode* root = units.createRoot(L"units");
    // A null argument leaves the child element out altogether, which differs from giving it the
    // value 0.
    auto entry = [&](const wchar_t* name, const wchar_t* factor, const wchar_t* decimals) {
        XmlNode* unit = root->addChild(L"unit");
        unit->setChildText(L"name", name);
        if (factor)
            unit->setChildText(L"factor", factor);
        if (decimals)
            unit->setChildText(L"decimals", decimals);
    };
    entry(L"V", L"3", L"2");
    entry(L"AP-VA", L"6", L"3");
    entry(L"ARM", L"4", L"0");
    entry(L"A", nullptr, L"3"); // no factor: 500, shown as factor 0
    d.applyUnits(root);
    const struct {
        uint32_t code;
        int factor;
        int decimals;
    } cases[] = {
        {864, 3, 2},          {879, 3, 2},           {889, 3, 2},
        {894, 3, 2},                                                    // VI1, VMX31, VMN31, ARM1V1
        {870, 0, 1},                                                    // HZI: its own entry is absent
        {648 + 3, 6, 3},      {648 + 96 + 39, 6, 3}, {648 + 167, 6, 3}, // APC4I1, NVAC4MN, NMDVAC4MX
        {897, 0, 0},          {1118, 0, 0},          {1076, 0, 3},      // ARM2V1, ARMC415A3; ARMC41A3 is "A"
        {216 + 96 + 2, 0, 3}, {216 + 159, 0, 3},                        // AC2MN3, NMDC2MX
        {19, 0, 2},           {176, 3, 3},           {1123, 0, 2},      // PFC1I1, AEC1B, ARMV1 keep theirs
    };
    // One unit entry has to reach variables in several places. "AP-VA", for example, is checked at
    // 651, 783 and 815, all in channel 4, which starts at 648.
    for (const auto& c : cases) {
        XCVSVariable* v = d.findVariableByCode(c.code);
        ASSERT_NE(nullptr, v) << c.code;
        EXPECT_EQ(c.factor, v->getDisplayUnitsFactor()) << c.code;
        EXPECT_EQ(c.decimals, v->getDisplayDecimals()) << c.code;
    }
}

TEST(TujekDriver, ResetOfAnUnknownVariableAsksForNothing) {
    XCDriverDeviceTUJEK d(0);
    d.start();
    EXPECT_FALSE(d.resetVariable(XCDriver::makeHandle(5000)));
    EXPECT_FALSE(d.isResetMaxMinPending());
    EXPECT_FALSE(d.isChannelResetPending());
    // Code 815 is 648 + 167, so it belongs to channel 4, and the coil expected below is 2111 + 3 =
    // 2114. The request is for that channel only; the max/min reset stays unasked.
    EXPECT_TRUE(d.resetVariable(XCDriver::makeHandle(815)));
    EXPECT_TRUE(d.isChannelResetPending());
    EXPECT_EQ(2114, d.getChannelResetCoil());
    EXPECT_FALSE(d.isResetMaxMinPending());
    // Starting again drops a reset that was still pending.
    d.start();
    EXPECT_FALSE(d.isChannelResetPending());
}

TEST(TujekDriver, SpeedCodesUpTo57600) {
    XCDriverDeviceTUJEK d(0);
    for (int code : {13, 14, 15, 4097})
        EXPECT_TRUE(d.isBaudRateSupported(code)) << code;
    // The accepted codes are not one range: 16 is refused although 4097 is accepted, so a plain
    // upper limit would not do.
    for (int code : {0, 9, 12, 16, 4098})
        EXPECT_FALSE(d.isBaudRateSupported(code)) << code;
    EXPECT_TRUE(d.canSetBaudRate());
}

// The month walk hands each month's file of the model's kind to the
// reader, up to one store period past the end.
template <class Model> class TujekMonthRecorder : public Model {
public:
    explicit TujekMonthRecorder(int variant) : Model(variant) {}
    bool readHistoryFile(HistoryRecordSet&, const XCDateTime&, const XCDateTime&,
                         const wchar_t* path) override {
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        paths.push_back(narrow.data());
        // False for the first file and true for the second. The query must still return true, so a
        // month that yields nothing neither stops the walk nor settles the result.
        return paths.size() == 2;
    }
    std::vector<std::string> paths;
};

// Requests no variables and hands out no rows, which suffices because the recorder never touches
// the set. Its period starts at 86400 seconds, so the 3600 seen after the query must come from the
// driver's savePeriod.
class TujekEmptyRecordSet : public HistoryRecordSet {
public:
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return {}; }
    Row* findOrInsertRecord(const XCDateTime&) override { return nullptr; }
    XCTimeSpan period = XCTimeSpan(0, 0, 0, 86400, 0, 0);
};

TEST(TujekDriver, MonthWalkVisitsEveryMonthOfItsKind) {
    DataFolder data;
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"id", L"T1");
    e->setChildText(L"name", L"Feeder");
    e->setChildText(L"stNum", L"1");
    e->setChildText(L"savePeriod", L"3600");
    TujekMonthRecorder<XCDriverDeviceTUJEK> tujek(0);
    TujekMonthRecorder<XCDriverDeviceREZI> rezi(1);
    ASSERT_EQ(1, tujek.loadConfig(e));
    ASSERT_EQ(1, rezi.loadConfig(e));
    TujekEmptyRecordSet set;
    // The end plus one store period of an hour is still 10 January, so exactly two months are due:
    // December and January.
    const XCDateTime from(2025, 12, 20, 0, 0, 0, 0, 0), to(2026, 1, 10, 0, 0, 0, 0, 0);
    EXPECT_TRUE(tujek.queryHistory(set, from, to));
    EXPECT_EQ(3600, set.getRecordPeriod().getTotalSeconds());
    EXPECT_TRUE(rezi.queryHistory(set, from, to));
    // Stops the test before the paths are indexed if a month was not visited.
    ASSERT_EQ(2u, tujek.paths.size());
    ASSERT_EQ(2u, rezi.paths.size());
    EXPECT_NE(std::string::npos, tujek.paths[0].find("2025/12/Feeder 12-2025.tvf")) << tujek.paths[0];
    EXPECT_NE(std::string::npos, tujek.paths[1].find("2026/01/Feeder 01-2026.tvf")) << tujek.paths[1];
    EXPECT_NE(std::string::npos, rezi.paths[0].find("2025/12/Feeder 12-2025.tvv")) << rezi.paths[0];
    EXPECT_NE(std::string::npos, rezi.paths[1].find("2026/01/Feeder 01-2026.tvv")) << rezi.paths[1];
}

TEST(TujekDriver, CounterCodesAreTheChannelEnergiesWithTheirReadings) {
    // Counter codes are offsets 168 to 191 within a channel: 407 is 216 + 191 and 824 is 648 +
    // 176. Both edges are tried, as are 864, the first code past the four channels, and 2168, far
    // beyond them.
    for (uint32_t code : {168u, 600u, 191u, 407u, 623u, 839u, 648u + 176})
        EXPECT_TRUE(XCDriverDeviceTUJEK::isCounterCode(code)) << code;
    for (uint32_t code : {167u, 192u, 215u, 216u, 863u, 864u, 1137u, 2000u + 168})
        EXPECT_FALSE(XCDriverDeviceTUJEK::isCounterCode(code)) << code;
}

} // namespace
