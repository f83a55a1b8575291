#include <gtest/gtest.h>

#include <string>

#include "events/XCEventsGroup.h"
#include "events/XCTimeTable.h"
#include "events/XCTimeTableDay.h"
#include "foundation/text/LanguageTable.h"
#include "EventTestSupport.h"

namespace {

class EventDefinitionTest : public EventFixture {};

TEST_F(EventDefinitionTest, LoadRefusesBadEventsAndReadsFlagsGroupsAndStopRule) {
    const std::string group = "<eventsGroup><id>AAAAAAAA-0000-0000-0000-000000000001</id><name>Plant</name>"
                              "</eventsGroup>";
    loadEvents(eventsDocument(
        "<event><id>00000000-0000-0000-0000-000000000000</id><name>NullId</name><condition>1&gt;0</condition>"
        "</event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96601</id><name>NoCondition</name></event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96602</id><name>Numeric</name><condition>[D.X]</condition>"
        "</event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96603</id><name></name><condition>1&gt;0</condition></"
        "event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96604</id><name>../../etc/x</name>"
        "<condition>1&gt;0</condition></event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96605</id><name>a/b</name><condition>1&gt;0</condition>"
        "</event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96606</id><name>Good</name><notify>t</notify>"
        "<record>T</record><condition>1&gt;0</condition><conditionStop>[D.X]+1</conditionStop>"
        "<eventsGroups><g>AAAAAAAA-0000-0000-0000-000000000001</g><g>AAAAAAAA-0000-0000-0000-000000000001</g>"
        "<g>BBBBBBBB-0000-0000-0000-000000000009</g></eventsGroups>"
        "<actions><acknowledge><beep/></acknowledge></actions></event>",
        group));
    ASSERT_EQ(1u, system->events().size());
    XCEventDriver* good = event(L"Good");
    ASSERT_NE(nullptr, good);
    EXPECT_FALSE(good->notify()); // only "T" is true
    EXPECT_TRUE(good->record());
    EXPECT_FALSE(good->hasConditionStop());
    EXPECT_EQ(L"[D.X]+1", w(good->conditionStopText()));
    EXPECT_TRUE(good->actions(0, 3).empty()); // acknowledge ignored without notify
    ASSERT_EQ(3, good->groupCount());
    EXPECT_EQ(L"Plant", w((*good->groupsBegin())->name));
    EXPECT_TRUE(good->isInGroup(XCWString(L"Plant")));
    XCGuid plant;
    plant.parse(L"AAAAAAAA-0000-0000-0000-000000000001");
    EXPECT_EQ(2, system->findGroupByGuid(plant)->eventCount);
    XCGuid fallback;
    fallback.parse(XCEventsGroup::kDefaultGroupId);
    EXPECT_EQ(system->findGroupByGuid(fallback), *(good->groupsBegin() + 2));
    EXPECT_EQ(8u, system->groups().size()); // seven built in and one configured

    wchar_t path[1024];
    good->eventFileName(path, 1024, XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(std::wstring(L"/data/2024/03/Good 03-2024.suc"), path);
    good->eventFileName(path, 1024, XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(std::wstring(L"/data/2024/03/Good 03-2024.suc"), path);
    good->eventFileName(path, 1024, XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(std::wstring(L"/data/2024/03/Good 03-2024.dat"), path);
}

TEST_F(EventDefinitionTest, TextExpansionCodes) {
    loadTimeTables("<main><days><day><id>t1</id><name>Night</name></day></days></main>");
    loadEvents(eventsDocument(
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96610</id><name>Exp</name><description>Desc</description>"
        "<timeTable>t1</timeTable><condition>[D.X]&gt;3</condition><conditionStop>[D.X]&lt;1</conditionStop>"
        "<delayToDeactivate>7</delayToDeactivate>"
        "<eventsGroups><g>AAAAAAAA-0000-0000-0000-000000000002</g></eventsGroups><arguments>"
        "<a><value>[D.X]</value><format>2.2</format><thousandSeparator>F</thousandSeparator></a>"
        "<a><value>[D.X]&gt;3</value></a><a><value>[D.LABEL]</value></a><a><value>[D.NOPE]</value></a>"
        "<a><value></value></a></arguments></event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96611</id><name>Bare</name><condition>1&gt;0</condition>"
        "</event>",
        "<eventsGroup><id>AAAAAAAA-0000-0000-0000-000000000002</id><name>Boilers</name></eventsGroup>"));
    XCEventDriver* e = event(L"Exp");
    ASSERT_NE(nullptr, e);
    setX(12.25);
    device.findVariableByCode(kEventCodeLabel)->setValueWChars(L"hot");
    struct ExpansionCase {
        const wchar_t* text;
        std::wstring expected;
    } cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"100%", L"100"},
        {L"50%%", L"50%"},
        {L"%x", L"%x"},
        {L"%n/%t/%c/%s", L"Exp/Desc/[D.X]>3/[D.X]<1"},
        {L"%d", L"Night"},
        {L"%b s", L"0 s"},
        {L"%g1 %g2 %g", L"Boilers %g2 %g"},
        {L"%a1", L"12.25"},
        {L"%a2", L"[D.X]>3"},
        {L"%a3!", L"hot!"},
        {L"[%a4]", L"[[D.NOPE]]"},
        {L"%a5 %a", L"%a5 %a"},
        {L"%a12", L"%a12"},
        {L"%a0", L"%a0"},
    };
    for (const ExpansionCase& c : cases) {
        XCWString out;
        EXPECT_TRUE(e->expandText(out, XCWString(c.text)));
        EXPECT_EQ(c.expected, w(out)) << w(XCWString(c.text));
    }
    XCWString out;
    event(L"Bare")->expandText(out, XCWString(L"%d"));
    EXPECT_EQ(w(getLanguageString(32830)), w(out));
}

TEST_F(EventDefinitionTest, DaySlotsAnswerByTheMinute) {
    struct MinuteCase {
        const wchar_t* text;
        int minute;
    } times[] = {{L"24:00", 1440}, {L"24:30", -1}, {L"12:60", -1}, {L"8:30", 510},
                 {L"12", 732},     {L"1", -1},     {L"00:00", 0},  {L"", -1}};
    for (const MinuteCase& c : times)
        EXPECT_EQ(c.minute, XCTimeTableDay::parseMinuteOfDay(XCWString(c.text))) << w(XCWString(c.text));

    loadTimeTables(
        "<main><days><day><id>d</id><name>Day</name>"
        "<slot><from>13:00</from><to>14:00</to></slot><slot><from>08:00</from><to>17:00</to></slot>"
        "<slot><from>18:00</from><to>17:30</to></slot><slot><from>20:00</from><to>20:00</to></slot>"
        "</day><day><id>e</id><name>Empty</name></day></days></main>");
    XCTimeTable* day = system->findTimeTable(XCWString(L"Day"));
    ASSERT_NE(nullptr, day);
    struct AtCase {
        int hour, minute;
        bool enabled;
    } at[] = {{7, 59, true}, {8, 0, false}, {13, 30, false}, {16, 59, false}, {17, 0, true}, {20, 0, true}};
    for (const AtCase& c : at)
        EXPECT_EQ(c.enabled, day->isEnabledAt(XCDateTime(2024, 3, 15, c.hour, c.minute, 30, 0, 0))) << c.hour;
    EXPECT_TRUE(system->findTimeTable(XCWString(L"e"))->isEnabledAt(XCDateTime(2024, 3, 15, 12, 0, 0, 0, 0)));
}

TEST_F(EventDefinitionTest, WeekAndCalendarTablesDelegateAndCyclesAreRefused) {
    // 2024-03-15 is a Friday (day6).
    loadTimeTables("<main><days><day><id>allday</id><name>Closed</name><slot><from>00:00</from><to>24:00</"
                   "to></slot></day>"
                   "</days><weeks>"
                   "<week><id>w1</id><name>Work</name><day6>Closed</day6></week>"
                   "<week><id>self</id><name>Self</name><day6>self</day6></week>"
                   "<week><id>ca</id><name>A</name><day2>B</day2></week>"
                   "<week><id>cb</id><name>B</name><day3>cc</day3></week>"
                   "<week><id>cc</id><name>C</name><day1>A</day1></week>"
                   "<week><id>usesA</id><name>UsesA</name><day6>A</day6></week>"
                   "</weeks><calendars><calendar><id>cal</id><name>Cal</name><year><year>2024</year><month3>"
                   "<day15>Work</day15></month3></year></calendar></calendars></main>");
    for (const wchar_t* refused : {L"Self", L"A", L"B", L"C"})
        EXPECT_EQ(nullptr, system->findTimeTable(XCWString(refused))) << refused;
    const XCDateTime friday(2024, 3, 15, 12, 0, 0, 0, 0);
    const XCDateTime saturday(2024, 3, 16, 12, 0, 0, 0, 0);
    EXPECT_FALSE(system->findTimeTable(XCWString(L"Work"))->isEnabledAt(friday));
    EXPECT_TRUE(system->findTimeTable(XCWString(L"Work"))->isEnabledAt(saturday));
    EXPECT_FALSE(system->findTimeTable(XCWString(L"cal"))->isEnabledAt(friday));
    EXPECT_TRUE(system->findTimeTable(XCWString(L"cal"))->isEnabledAt(saturday));
    EXPECT_TRUE(system->findTimeTable(XCWString(L"UsesA"))->isEnabledAt(friday));
}

} // namespace
