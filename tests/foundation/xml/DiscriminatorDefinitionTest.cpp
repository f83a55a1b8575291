#include "foundation/xml/DiscriminatorDefinition.h"

#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>

// The reader of the discriminator documents: slots of day types by
// calendar date, and conditions, with the rules that drop broken entries.

namespace {

// Day type W (id 1) has Peak 08:00-14:00, an overlapping Flat 12:00-16:00
// and Night 20:00 to 00:00 (the midnight ending the day); day type H (id 2)
// is all Flat (to 24:00). 2024-03-04 is W,
// 2024-03-05 is H, 2024-03-06 names no day type, other days have none.
const char kSlotTariffs[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tariffs><type>SLOTS</type>"
    "<hourTypes><hour><id>P</id><name>Peak</name><color>F00</color></hour>"
    "<hour><id>F</id><name>Flat</name></hour><hour><id>N</id><name>Night</name></hour></hourTypes>"
    "<dayTypes>"
    "<day><name>W</name><id>1</id><color>0F0</color>"
    "<slot><id>P</id><from>08:00</from><to>14:00</to></slot>"
    "<slot><id>F</id><from>12:00</from><to>16:00</to></slot>"
    "<slot><id>X</id><from>00:00</from><to>08:00</to></slot>"
    "<slot><id>N</id><from>20:00</from><to>00:00</to></slot>"
    "<slot><id>F</id><from>7:00</from><to>08:00</to></slot></day>"
    "<holiday><name>H</name><id>2</id><slot><id>F</id><from>00:00</from><to>24:00</to></slot></holiday>"
    "<day><name></name><id>3</id></day><day><name>NoId</name></day>"
    "</dayTypes><calendar>"
    "<y><year>2024</year><month3><day4>1</day4><day5>2</day5><day6>9</day6></month3></y>"
    "<y><year>2024</year><month3><day7>1</day7></month3></y>"
    "<y><year>1998</year><month3><day4>1</day4></month3></y>"
    "</calendar></tariffs>";

XCDateTime slotLocal(int y, int mo, int d, int h, int mi) {
    return XCDateTime(y, mo, d, h, mi, 0, 0, 0);
}

} // namespace

TEST(DiscriminatorDefinition, SlotsFollowTheCalendarAndTheFirstMatchingSlot) {
    ScratchFolder dir;
    dir.write("Site.Tariffs.xdct", kSlotTariffs);
    DiscriminatorDefinition d;
    ASSERT_TRUE(d.load(xw(dir.path() + "/"), XCWString(L"Tariffs.xdct")));
    EXPECT_EQ(DiscriminatorDefinition::Slots, d.type);
    EXPECT_TRUE(d.setZeroOutsideSlot);
    // The day types without name or id are dropped, and so are the slots
    // naming no hour type or written in another shape.
    ASSERT_EQ(2u, d.dayTypes.size());
    EXPECT_EQ(3u, d.dayTypes[0].slots.size());
    EXPECT_EQ(L"0F0", std::wstring(d.dayTypes[0].color.data()));
    ASSERT_EQ(2u, d.calendars.size()); // the year 1998 is dropped

    const struct {
        XCDateTime at;
        const wchar_t* qualifier;
        bool in;
        XCDateTime from, to; // the slot's interval; the empty one without slot
    } cases[] = {
        {slotLocal(2024, 3, 4, 8, 0), L"Peak", true, slotLocal(2024, 3, 4, 8, 0),
         slotLocal(2024, 3, 4, 14, 0)},
        {slotLocal(2024, 3, 4, 13, 59), L"Peak", true, slotLocal(2024, 3, 4, 8, 0),
         slotLocal(2024, 3, 4, 14, 0)},
        // The overlapping Flat slot loses to the first one.
        {slotLocal(2024, 3, 4, 13, 0), L"Flat", false, slotLocal(2024, 3, 4, 8, 0),
         slotLocal(2024, 3, 4, 14, 0)},
        {slotLocal(2024, 3, 4, 14, 0), L"Peak", false, slotLocal(2024, 3, 4, 12, 0),
         slotLocal(2024, 3, 4, 16, 0)},
        {slotLocal(2024, 3, 4, 14, 0), L"Flat", true, slotLocal(2024, 3, 4, 12, 0),
         slotLocal(2024, 3, 4, 16, 0)},
        // A slot to 00:00 reaches the next midnight, as one to 24:00 does.
        {slotLocal(2024, 3, 4, 23, 59), L"Night", true, slotLocal(2024, 3, 4, 20, 0),
         slotLocal(2024, 3, 5, 0, 0)},
        {slotLocal(2024, 3, 5, 0, 0), L"Night", false, slotLocal(2024, 3, 5, 0, 0),
         slotLocal(2024, 3, 6, 0, 0)},
        {slotLocal(2024, 3, 5, 10, 0), L"Flat", true, slotLocal(2024, 3, 5, 0, 0),
         slotLocal(2024, 3, 6, 0, 0)},
        // No slot, no day type, an unknown day type id, a year without calendar.
        {slotLocal(2024, 3, 4, 7, 30), L"Flat", false, slotLocal(1999, 1, 1, 0, 0),
         slotLocal(1999, 1, 1, 0, 0)},
        {slotLocal(2024, 3, 8, 10, 0), L"Peak", false, slotLocal(1999, 1, 1, 0, 0),
         slotLocal(1999, 1, 1, 0, 0)},
        {slotLocal(2024, 3, 6, 10, 0), L"Peak", false, slotLocal(1999, 1, 1, 0, 0),
         slotLocal(1999, 1, 1, 0, 0)},
        {slotLocal(2025, 3, 4, 10, 0), L"Peak", false, slotLocal(1999, 1, 1, 0, 0),
         slotLocal(1999, 1, 1, 0, 0)},
        // The first calendar of a year is the one read.
        {slotLocal(2024, 3, 7, 10, 0), L"Peak", false, slotLocal(1999, 1, 1, 0, 0),
         slotLocal(1999, 1, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        XCDateTime from, to;
        EXPECT_EQ(c.in, d.matchSlot(XCWString(c.qualifier), c.at, from, to))
            << c.at.getDay() << " " << c.at.getHour() << ":" << c.at.getMinute();
        EXPECT_EQ(c.from, from) << c.at.getHour() << ":" << c.at.getMinute();
        EXPECT_EQ(c.to, to) << c.at.getHour() << ":" << c.at.getMinute();
    }
}

TEST(DiscriminatorDefinition, SlotsWrittenWithoutColonReadAsThoseWithOne) {
    // The same day written both ways, and mixed within one slot.
    const char* forms[][4] = {{"08:30", "12:00", "12:00", "17:30"},
                              {"0830", "1200", "1200", "1730"},
                              {"0830", "12:00", "1200", "17:30"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(std::string(f[0]) + " " + f[1] + " " + f[2] + " " + f[3]);
        const std::string xml = std::string("<d><hourTypes><hour><id>P</id><name>Peak</name></hour>"
                                            "<hour><id>F</id><name>Flat</name></hour></hourTypes><dayTypes>"
                                            "<day><name>W</name><id>1</id><slot><id>P</id><from>") +
                                f[0] + "</from><to>" + f[1] + "</to></slot><slot><id>F</id><from>" + f[2] +
                                "</from><to>" + f[3] +
                                "</to></slot></day></dayTypes><calendar><y><year>2024</year><month3>"
                                "<day4>1</day4></month3></y></calendar></d>";
        ScratchFolder dir;
        dir.write("a.Day.xdct", xml);
        DiscriminatorDefinition d;
        ASSERT_TRUE(d.loadFile(xw(dir.at("a.Day.xdct"))));
        ASSERT_EQ(1u, d.dayTypes.size());
        ASSERT_EQ(2u, d.dayTypes[0].slots.size());
        EXPECT_EQ(510, d.dayTypes[0].slots[0].from);
        EXPECT_EQ(720, d.dayTypes[0].slots[0].to);
        EXPECT_EQ(720, d.dayTypes[0].slots[1].from);
        EXPECT_EQ(1050, d.dayTypes[0].slots[1].to);
        XCDateTime from, to;
        EXPECT_FALSE(d.matchSlot(XCWString(L"Peak"), slotLocal(2024, 3, 4, 8, 29), from, to));
        EXPECT_TRUE(d.matchSlot(XCWString(L"Peak"), slotLocal(2024, 3, 4, 8, 30), from, to));
        EXPECT_EQ(slotLocal(2024, 3, 4, 12, 0), to);
        EXPECT_TRUE(d.matchSlot(XCWString(L"Flat"), slotLocal(2024, 3, 4, 17, 29), from, to));
        EXPECT_FALSE(d.matchSlot(XCWString(L"Flat"), slotLocal(2024, 3, 4, 17, 30), from, to));
    }
}

TEST(DiscriminatorDefinition, ConditionsNeedANameAndAFormulaButNoId) {
    ScratchFolder dir;
    dir.write("a.Weather.xdct",
              "<w><type>CONDITIONS</type><setZeroOutsideSlot>F</setZeroOutsideSlot><conditions>"
              "<condition><id>1</id><name>Hot</name><exp>M.T &gt; 30</exp></condition>"
              "<condition><id>2</id><name>Cold</name><exp></exp></condition>"
              "<condition><name>Wet</name><exp>M.H &gt; 90</exp></condition>"
              "<other><id>4</id><name>Dry</name><exp>1</exp></other>"
              "<condition><id>5</id><name>Hot</name><exp>0</exp></condition>"
              "</conditions></w>");
    DiscriminatorDefinition d;
    ASSERT_TRUE(d.loadFile(xw(dir.at("a.Weather.xdct"))));
    EXPECT_EQ(DiscriminatorDefinition::Conditions, d.type);
    EXPECT_FALSE(d.setZeroOutsideSlot);
    // Kept in file order: Hot, Wet (without id) and the second Hot.
    ASSERT_EQ(3u, d.conditions.size());
    ASSERT_NE(nullptr, d.findCondition(XCWString(L"Hot")));
    EXPECT_EQ(L"M.T > 30", std::wstring(d.findCondition(XCWString(L"Hot"))->expression.data()));
    EXPECT_EQ(nullptr, d.findCondition(XCWString(L"Cold")));
    ASSERT_NE(nullptr, d.findCondition(XCWString(L"Wet")));
    EXPECT_EQ(L"M.H > 90", std::wstring(d.findCondition(XCWString(L"Wet"))->expression.data()));
    EXPECT_TRUE(d.conditions[1].id.isEmpty());
    // The one without a formula is kept apart, for the driver to name.
    ASSERT_EQ(1u, d.conditionsWithoutFormula.size());
    EXPECT_EQ(L"Cold", std::wstring(d.conditionsWithoutFormula[0].name.data()));
}

TEST(DiscriminatorDefinition, NamesThatCouldWidenTheSearchFindNoDocument) {
    ScratchFolder dir;
    dir.makeDirs("cfg");
    dir.write("cfg/Site.Tariffs.xdct", kSlotTariffs);
    dir.write("cfg/Site.a..b.xdct", kSlotTariffs);
    dir.write("Site.Outside.xdct", kSlotTariffs);
    const XCWString folder = xw(dir.path() + "/cfg/");
    DiscriminatorDefinition d;
    EXPECT_TRUE(d.load(folder, XCWString(L"Tariffs.xdct")));
    // The last five characters are cut whatever they are.
    EXPECT_TRUE(d.load(folder, XCWString(L"Tariffs12345")));
    for (const wchar_t* name :
         {L"Tar*.xdct", L"Tar?ffs.xdct", L"[T]ariffs.xdct", L"../Site.Outside.xdct", L"a..b.xdct",
          L"x/Tariffs.xdct", L"Ta\\riffs.xdct", L".xdct", L"xdct", L"Missing.xdct"}) {
        EXPECT_FALSE(d.load(folder, XCWString(name))) << std::wstring(name);
        EXPECT_FALSE(d.isLoaded());
        EXPECT_TRUE(d.dayTypes.empty());
        EXPECT_EQ(std::wstring(name), std::wstring(d.name.data()));
    }
    // A document that is not XML reads as nothing.
    dir.write("cfg/Site.Broken.xdct", "<d><type>SLOTS</type>");
    EXPECT_FALSE(d.load(folder, XCWString(L"Broken.xdct")));
}

TEST(DiscriminatorDefinition, TimesOfDayAreHoursAndMinutesWithOrWithoutColonUpTo2400) {
    const struct {
        const wchar_t* text;
        int minutes;
    } cases[] = {{L"00:00", 0},  {L"08:30", 510}, {L"24:00", 1440}, {L"24:01", -1},  {L"8:30", -1},
                 {L"08:60", -1}, {L"0830", 510},  {L"0000", 0},     {L"2400", 1440}, {L"2401", -1},
                 {L"0860", -1},  {L"830", -1},    {L"08300", -1},   {L"08.30", -1},  {L"08 30", -1},
                 {L"ab:cd", -1}, {L"abcd", -1},   {L"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.minutes, DiscriminatorDefinition::parseTimeOfDay(XCWString(c.text)))
            << std::wstring(c.text);
}
