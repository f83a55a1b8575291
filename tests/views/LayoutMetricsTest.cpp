/*
 * Checks the size arithmetic that layouts rest on: a dpi and a font height become fixed pixel
 * steps, size codes resolve to pixels, and pixels go back to millimetres. Sizes share one signed
 * integer, in which negative values are millimetres except for a small block of reserved symbols
 * far below zero. Objects start empty and need setupDefault before they give real sizes, which
 * metricsAt does for the table-driven tests.
 */
#include <gtest/gtest.h>

#include <climits>

#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

XCDriverLayoutMetrics metricsAt(int dpi, int fontHeight) {
    XCDriverLayoutMetrics metrics;
    // EXPECT is needed here because the ASSERT macros return without a value, which does not
    // compile in a function that returns one.
    EXPECT_EQ(1, metrics.setupDefault(dpi, dpi, fontHeight));
    return metrics;
}

void expectPair(const XCDriverLayoutMetrics::SizePair& pair, int cx, int cy, const char* what) {
    EXPECT_EQ(cx, pair.cx) << what;
    EXPECT_EQ(cy, pair.cy) << what;
}

} // namespace

TEST(LayoutMetrics, StepsAt76And96Dpi) {
    struct Case {
        int dpi;
        int thin[2], small[2], halfSmall[2], medium[2], large[2], halfLarge[2], quarter[2], eighth[2];
    };
    // The derived steps are truncated: at 76 dpi small is 6, so its quarter is 1 and its eighth 0,
    // while at 96 dpi 8 gives 2 and 1.
    const Case cases[] = {
        {76, {0, 1}, {6, 6}, {3, 3}, {12, 12}, {30, 30}, {15, 15}, {1, 1}, {0, 0}},
        {96, {0, 2}, {8, 8}, {4, 4}, {16, 16}, {38, 38}, {19, 19}, {2, 2}, {1, 1}},
    };
    for (const Case& c : cases) {
        XCDriverLayoutMetrics m = metricsAt(c.dpi, 10);
        SCOPED_TRACE(c.dpi);
        expectPair(m.thin, c.thin[0], c.thin[1], "thin");
        expectPair(m.small, c.small[0], c.small[1], "small");
        expectPair(m.halfSmall, c.halfSmall[0], c.halfSmall[1], "halfSmall");
        expectPair(m.medium, c.medium[0], c.medium[1], "medium");
        expectPair(m.large, c.large[0], c.large[1], "large");
        expectPair(m.halfLarge, c.halfLarge[0], c.halfLarge[1], "halfLarge");
        expectPair(m.quarterSmall, c.quarter[0], c.quarter[1], "quarterSmall");
        expectPair(m.eighthSmall, c.eighth[0], c.eighth[1], "eighthSmall");
    }
}

TEST(LayoutMetrics, ZeroInputLeavesTheObjectUnchanged) {
    XCDriverLayoutMetrics m = metricsAt(76, 10);
    // The refused calls carry 96 and 12 where the object holds 76 and 10, so a set-up that stored
    // anything before finding the zero would show in the checks below.
    EXPECT_EQ(0, m.setupDefault(0, 96, 12));
    EXPECT_EQ(0, m.setupDefault(96, 0, 12));
    EXPECT_EQ(0, m.setupDefault(96, 96, 0));
    EXPECT_EQ(76, m.cxDpi);
    EXPECT_EQ(10, m.fontHeight);
    expectPair(m.small, 6, 6, "small after refused set-ups");
}

TEST(LayoutMetrics, ItemAndGapSizesByCase) {
    struct Case {
        int fontHeight;
        int size;
        bool gap;
        int cx, cy;
    };
    // The same code can differ between the two resolvers: kSizeSymbol0 is 14 high as an item but 6
    // by 6 as a gap. A gap code below kSizeSymbol9 falls back to 6 by 6, whereas -4 means 4 mm in
    // both: 4 * 76 / 25.4 = 11.97, so 12 pixels.
    const Case cases[] = {
        {10, kSizeSymbol0, false, 0, 14},
        {10, kSizeSymbol1, false, 0, 10},
        {10, kSizeSymbol2, false, 0, 29},
        {10, kSizeSymbol3, false, 0, 20},
        {10, kSizeSymbol4, false, 0, 18},
        {10, kSizeSymbol5, false, 0, 14},
        {10, kSizeSymbol6, false, 0, 16},
        {11, kSizeSymbol7, false, 0, 38},
        {10, kSizeSymbol8, false, 0, 28},
        {10, -4, false, 12, 12},
        {10, kSizeSymbol0, true, 6, 6},
        {10, kSizeSymbol1, true, 3, 3},
        {10, kSizeSymbol2, true, 12, 12},
        {10, kSizeSymbol3, true, 6, 6},
        {10, kSizeSymbol4, true, 30, 30},
        {10, kSizeSymbol5, true, 15, 15},
        {10, kSizeSymbol6, true, 0, 1},
        {10, kSizeSymbol7, true, 0, 11},
        {10, kSizeSymbol8, true, 1, 1},
        {10, kSizeSymbol9, true, 0, 0},
        {10, kSizeSymbol9 - 1, true, 6, 6},
        {10, INT_MIN, true, 6, 6},
        {10, -4, true, 12, 12},
    };
    for (const Case& c : cases) {
        XCDriverLayoutMetrics m = metricsAt(76, c.fontHeight);
        const XCDriverLayoutMetrics::SizePair got =
            c.gap ? m.resolveGapSize(c.size) : m.resolveItemSize(c.size);
        EXPECT_EQ(c.cx, got.cx) << "size " << c.size << (c.gap ? " gap" : " item");
        EXPECT_EQ(c.cy, got.cy) << "size " << c.size << (c.gap ? " gap" : " item");
    }
}

TEST(LayoutMetrics, PixelsToMillimetresRoundsAwayFromZero) {
    XCDriverLayoutMetrics m = metricsAt(76, 10);
    const int pixels[] = {0, 6, 10, 12, 14, 28};
    // Results are negative because that sign marks millimetres. 6 pixels are 6 * 25.4 / 76 = 2.005
    // mm, which already becomes -3.
    const int mm[] = {0, -3, -4, -5, -5, -10};
    for (size_t i = 0; i < sizeof pixels / sizeof pixels[0]; ++i) {
        expectPair(m.pixelsToMillimetres(pixels[i]), mm[i], mm[i], "pixels");
    }
}

TEST(LayoutMetrics, ExtremeSizesAndUnsetMetricsStayDefined) {
    XCDriverLayoutMetrics m = metricsAt(76, 10);
    // Below the symbols a widget size counts as millimetres; INT_MIN must not
    // overflow on negation and gives the largest pixel size.
    const XCDriverLayoutMetrics::SizePair huge = m.resolveItemSize(INT_MIN);
    EXPECT_EQ(INT_MAX, huge.cx);
    EXPECT_EQ(INT_MAX, huge.cy);
    // The largest pixel count must still convert to a negative number; a wrapped product could
    // turn it into a percentage.
    EXPECT_LT(m.pixelsToMillimetres(huge.cy).cy, 0);
    // As an item, kSizeSymbol9 has no meaning of its own and is read as 16777225 mm, about 50.2
    // million pixels; as a gap it gives 0.
    EXPECT_GT(m.resolveItemSize(kSizeSymbol9).cy, 50000000);

    XCDriverLayoutMetrics hugeFont;
    ASSERT_EQ(1, hugeFont.setupDefault(76, 76, INT_MAX));
    EXPECT_EQ(INT_MAX, hugeFont.resolveItemSize(kSizeSymbol7).cy);
    EXPECT_EQ(INT_MAX, hugeFont.resolveItemSize(kSizeSymbol8).cy);

    // Without setupDefault there is no dpi to scale by, and the answers are zero pairs.
    XCDriverLayoutMetrics unset;
    expectPair(unset.pixelsToMillimetres(12), 0, 0, "unset metrics");
    expectPair(unset.resolveItemSize(-4), 0, 0, "unset metrics item");
    expectPair(unset.resolveGapSize(kSizeSymbol0), 0, 0, "unset metrics gap");
}

TEST(LayoutMetrics, SymbolDecoding) {
    EXPECT_EQ(static_cast<int32_t>(0xff000000u), kSizeSymbol0);
    EXPECT_EQ(static_cast<int32_t>(0xfefffff7u), kSizeSymbol9);
    // The symbols count downwards from kSizeSymbol0, so index k lies k below it: 0xff000000 - 9 is
    // 0xfefffff7. The neighbours just outside that run decode to -1.
    for (int k = 0; k <= 9; ++k) {
        EXPECT_EQ(k, sizeSymbolIndex(kSizeSymbol(k)));
        EXPECT_EQ("kSizeSymbol" + std::to_string(k), sizeSymbolName(kSizeSymbol(k)));
    }
    EXPECT_EQ(-1, sizeSymbolIndex(kSizeSymbol0 + 1));
    EXPECT_EQ(-1, sizeSymbolIndex(kSizeSymbol9 - 1));
    EXPECT_EQ(nullptr, sizeSymbolName(-4));
}
