#include "views/framework/XCDriverLayoutMetrics.h"

#include <climits>
#include <cmath>

namespace {

// A double rounded away from zero and held in the int range (a NaN gives 0),
// so that no size, however wild, overflows.
int layoutRoundAwayClamped(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = value < 0.0 ? std::floor(value) : std::ceil(value);
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

// The same, truncated toward zero.
int layoutTruncateClamped(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A step of mm millimetres in pixels: the float product, widened and rounded
// away from zero.
int layoutStepPixels(double mm, float dotsPerMm) {
    const float product = static_cast<float>(mm) * dotsPerMm;
    return layoutRoundAwayClamped(static_cast<double>(product));
}

// The one decoding table of the symbolic sizes. As a widget or sub-layout
// size a symbol gives a height of fontFactor * fh + add (+ thin.cy),
// truncated; kSizeSymbol9 has no height rule and counts as millimetres. As a
// gap size it gives one of the metrics' steps.
enum class LayoutGapStep {
    Small,
    HalfSmall,
    Medium,
    HalfMedium,
    Large,
    HalfLarge,
    Thin,
    FontPlusOne,
    Quarter,
    Eighth
};

struct LayoutSizeSymbolRule {
    const char* name;
    bool hasItemRule;
    double fontFactor;
    double add;
    bool plusThin;
    LayoutGapStep gap;
};

const LayoutSizeSymbolRule kLayoutSizeSymbolRules[10] = {
    {"kSizeSymbol0", true, 1.0, 4.0, false, LayoutGapStep::Small},
    {"kSizeSymbol1", true, 1.0, 0.0, false, LayoutGapStep::HalfSmall},
    {"kSizeSymbol2", true, 2.0, 8.0, true, LayoutGapStep::Medium},
    {"kSizeSymbol3", true, 2.0, 0.0, false, LayoutGapStep::HalfMedium},
    {"kSizeSymbol4", true, 1.0, 8.0, false, LayoutGapStep::Large},
    {"kSizeSymbol5", true, 1.0, 4.0, false, LayoutGapStep::HalfLarge},
    {"kSizeSymbol6", true, 1.0, 6.0, false, LayoutGapStep::Thin},
    {"kSizeSymbol7", true, 3.5, 0.0, false, LayoutGapStep::FontPlusOne},
    {"kSizeSymbol8", true, 2.0, 8.0, false, LayoutGapStep::Quarter},
    {"kSizeSymbol9", false, 0.0, 0.0, false, LayoutGapStep::Eighth},
};

} // namespace

int sizeSymbolIndex(int32_t size) {
    if (size > kSizeSymbol0 || size < kSizeSymbol9)
        return -1;
    return kSizeSymbol0 - size;
}

const char* sizeSymbolName(int32_t size) {
    const int index = sizeSymbolIndex(size);
    return index < 0 ? nullptr : kLayoutSizeSymbolRules[index].name;
}

XCDriverLayoutMetrics::XCDriverLayoutMetrics() = default;

XCDriverLayoutMetrics::~XCDriverLayoutMetrics() = default;

int XCDriverLayoutMetrics::setup(int cxDpiIn, int cyDpiIn, int fontHeightIn, float thinXmm, float thinYmm,
                                 float smallMm, float mediumMm, float largeMm) {
    if (cxDpiIn == 0 || cyDpiIn == 0 || fontHeightIn == 0)
        return 0;
    fontHeight = fontHeightIn;
    fontHeightCopy = fontHeightIn;
    cxDpi = cxDpiIn;
    cyDpi = cyDpiIn;
    dotsPerMmX = static_cast<float>(static_cast<double>(static_cast<float>(cxDpiIn)) / 25.4);
    dotsPerMmY = static_cast<float>(static_cast<double>(static_cast<float>(cyDpiIn)) / 25.4);

    thin = {layoutStepPixels(thinXmm, dotsPerMmX), layoutStepPixels(thinYmm, dotsPerMmY)};
    small = {layoutStepPixels(smallMm, dotsPerMmX), layoutStepPixels(smallMm, dotsPerMmY)};
    medium = {layoutStepPixels(mediumMm, dotsPerMmX), layoutStepPixels(mediumMm, dotsPerMmY)};
    large = {layoutStepPixels(largeMm, dotsPerMmX), layoutStepPixels(largeMm, dotsPerMmY)};
    halfSmall = {small.cx / 2, small.cy / 2};
    halfMedium = {medium.cx / 2, medium.cy / 2};
    halfLarge = {large.cx / 2, large.cy / 2};
    quarterSmall = {small.cx / 4, small.cy / 4};
    eighthSmall = {quarterSmall.cx / 2, quarterSmall.cy / 2};
    return 1;
}

int XCDriverLayoutMetrics::setupDefault(int cxDpiIn, int cyDpiIn, int fontHeightIn) {
    return setup(cxDpiIn, cyDpiIn, fontHeightIn, 0.0f, 0.3f, 2.0f, 4.0f, 10.0f);
}

XCDriverLayoutMetrics::SizePair XCDriverLayoutMetrics::pixelsToMillimetres(int pixels) const {
    // Metrics that were never set up have no dots per millimetre: nothing
    // can be converted, and 0 is the size that draws nothing.
    SizePair out{0, 0};
    const float negative = -static_cast<float>(pixels);
    if (dotsPerMmX > 0.0f && std::isfinite(dotsPerMmX))
        out.cx = layoutRoundAwayClamped(static_cast<double>(negative / dotsPerMmX));
    if (dotsPerMmY > 0.0f && std::isfinite(dotsPerMmY))
        out.cy = layoutRoundAwayClamped(static_cast<double>(negative / dotsPerMmY));
    return out;
}

XCDriverLayoutMetrics::SizePair XCDriverLayoutMetrics::resolveItemSize(int size) const {
    const int index = sizeSymbolIndex(size);
    if (index >= 0 && kLayoutSizeSymbolRules[index].hasItemRule) {
        const LayoutSizeSymbolRule& rule = kLayoutSizeSymbolRules[index];
        double height = rule.fontFactor * static_cast<double>(fontHeight) + rule.add;
        if (rule.plusThin)
            height += static_cast<double>(thin.cy);
        return {0, layoutTruncateClamped(height)};
    }
    // Millimetres; the negation is done in double, so INT_MIN cannot
    // overflow.
    const double mm = -static_cast<double>(size);
    return {layoutStepPixels(mm, dotsPerMmX), layoutStepPixels(mm, dotsPerMmY)};
}

XCDriverLayoutMetrics::SizePair XCDriverLayoutMetrics::resolveGapSize(int size) const {
    if (size > kSizeSymbol0) {
        const double mm = -static_cast<double>(size);
        return {layoutStepPixels(mm, dotsPerMmX), layoutStepPixels(mm, dotsPerMmY)};
    }
    const int index = sizeSymbolIndex(size);
    if (index < 0)
        return small;
    switch (kLayoutSizeSymbolRules[index].gap) {
    case LayoutGapStep::Small:
        return small;
    case LayoutGapStep::HalfSmall:
        return halfSmall;
    case LayoutGapStep::Medium:
        return medium;
    case LayoutGapStep::HalfMedium:
        return halfMedium;
    case LayoutGapStep::Large:
        return large;
    case LayoutGapStep::HalfLarge:
        return halfLarge;
    case LayoutGapStep::Thin:
        return thin;
    case LayoutGapStep::FontPlusOne:
        return {0, layoutTruncateClamped(static_cast<double>(fontHeight) + 1.0)};
    case LayoutGapStep::Quarter:
        return quarterSmall;
    case LayoutGapStep::Eighth:
        return eighthSmall;
    }
    return small;
}
