// The arithmetic of the leakage relays' pages: the NURIL view's row
// spacing, the spacing of the short selection lists and the parts of a
// reconnection sequence's text on the LIJIS set-up page.

#include <gtest/gtest.h>

#include "selections/XCReadChannelSetupXmlCreatorLIJIS.h"
#include "selections/XCSelectionXmlCreatorLIJIS.h"
#include "support/TestText.h"
#include "views/relays/XCViewXmlCreatorNURIL.h"

TEST(LeakageRelayLists, NurilRowSpacing) {
    struct Case {
        int rows;
        bool lamp;
        int k, g, r, h;
    };
    const Case cases[] = {
        {4, true, 6, 16, 4, 2},   // every variable: 2 first, 2 after the lamp
        {0, false, 1, 100, 0, 0}, // none: one gap of 100
        {1, true, 3, 33, 1, 0},   // the state alone: 1 before the buttons
        {3, false, 4, 25, 0, 0},
    };
    for (const Case& c : cases) {
        const XCViewXmlCreatorNURIL::Spacing s = XCViewXmlCreatorNURIL::spacing(c.rows, c.lamp);
        EXPECT_EQ(c.k, s.k) << c.rows;
        EXPECT_EQ(c.g, s.g) << c.rows;
        EXPECT_EQ(c.r, s.r) << c.rows;
        EXPECT_EQ(c.h, s.h) << c.rows;
        // The column's percentages add up to 100.
        EXPECT_EQ(100, s.k * s.g + s.r) << c.rows;
    }
}

TEST(LeakageRelayLists, SelectionListSpacing) {
    struct Case {
        int rows;
        int m, c, d, e;
    };
    const Case cases[] = {
        {4, 5, 10, 0, 0}, // LIJIS with every row
        {1, 2, 25, 0, 0}, // only AELD
        {3, 4, 12, 1, 1}, {0, 1, 50, 0, 0}, {6, 7, 7, 0, 1},
    };
    for (const Case& c : cases) {
        const XCSelectionListSpacing s = selectionListSpacing(c.rows);
        EXPECT_EQ(c.m, s.m) << c.rows;
        EXPECT_EQ(c.c, s.c) << c.rows;
        EXPECT_EQ(c.d, s.d) << c.rows;
        EXPECT_EQ(c.e, s.e) << c.rows;
        EXPECT_EQ(50, s.m * s.c + s.d + s.e) << c.rows;
    }
}

TEST(LeakageRelayLists, SequenceTextParts) {
    struct Case {
        const wchar_t* text;
        const char* count;
        const char* steps;
        const char* reset;
    };
    const Case cases[] = {
        {L"2 - 30\" (1), 1' (2) - 10'", "2 ", "30\" (1), 1' (2) ", "10'"},
        {L"3 - 45\" (3) -", "3 ", "45\" (3) ", "?"},
        {L"no dash", "?", "?", "?"},
    };
    for (const Case& c : cases) {
        XCWString count, steps, reset;
        XCReadChannelSetupXmlCreatorLIJIS::splitSequenceText(XCWString(c.text), count, steps, reset);
        EXPECT_EQ(wide(c.count), w(count)) << c.count;
        EXPECT_EQ(wide(c.steps), w(steps)) << c.count;
        EXPECT_EQ(wide(c.reset), w(reset)) << c.count;
    }
}
