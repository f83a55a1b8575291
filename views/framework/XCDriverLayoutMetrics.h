#pragma once

#include <cstdint>

// Sizes of layout items. One signed 32-bit value encodes every size a
// builder gives a layout:
//   > 0                      percent of the parent along its axis;
//   0                        no size (a sub-layout added with 0 takes its
//                            natural size);
//   -1 .. -16777215          minus a length in millimetres;
//   kSizeSymbol0 .. 9        font- or step-relative sizes (see the table in
//                            XCDriverLayoutMetrics.cpp); written elsewhere as
//                            0xff000000 (kSizeSymbol0), 0xfeffffff
//                            (kSizeSymbol1), ..., 0xfefffff7 (kSizeSymbol9);
//   below kSizeSymbol9       a gap of the small step, or millimetres for a
//                            widget size.
// The documents carry only percents, 0 and negative millimetres.
enum : int32_t {
    kSizeSymbol0 = -16777216,
    kSizeSymbol1 = kSizeSymbol0 - 1,
    kSizeSymbol2 = kSizeSymbol0 - 2,
    kSizeSymbol3 = kSizeSymbol0 - 3,
    kSizeSymbol4 = kSizeSymbol0 - 4,
    kSizeSymbol5 = kSizeSymbol0 - 5,
    kSizeSymbol6 = kSizeSymbol0 - 6,
    kSizeSymbol7 = kSizeSymbol0 - 7,
    kSizeSymbol8 = kSizeSymbol0 - 8,
    kSizeSymbol9 = kSizeSymbol0 - 9,
};
static_assert(kSizeSymbol0 == static_cast<int32_t>(0xff000000u), "kSizeSymbol0 is 0xff000000");
static_assert(kSizeSymbol1 == static_cast<int32_t>(0xfeffffffu), "kSizeSymbol1 is 0xfeffffff");

// kSizeSymbolK for K from 0 to 9.
constexpr int32_t kSizeSymbol(int k) {
    return kSizeSymbol0 - k;
}

// The symbol number (0..9) of a size, -1 for any other size.
int sizeSymbolIndex(int32_t size);
// "kSizeSymbol0" .. "kSizeSymbol9"; null for any other size.
const char* sizeSymbolName(int32_t size);

// The screen of one request: the client's resolution and font height turned
// into dots per millimetre and pixel steps, and the conversions between the
// builders' size encoding and the negative millimetres of the documents.
// One object per request, used by one thread.
class XCDriverLayoutMetrics {
public:
    struct SizePair {
        int cx;
        int cy;
    };

    // Every field 0: set up before use. Conversions on an object that is
    // not set up give 0 millimetres rather than dividing by zero.
    XCDriverLayoutMetrics();
    virtual ~XCDriverLayoutMetrics();

    // 0 when cxDpi, cyDpi or fontHeight is 0 (nothing changes); otherwise
    // every field is computed from the steps (in millimetres) and 1 is
    // returned.
    int setup(int cxDpi, int cyDpi, int fontHeight, float thinXmm, float thinYmm, float smallMm,
              float mediumMm, float largeMm);
    // setup with the steps 0.0, 0.3, 2.0, 4.0 and 10.0 mm.
    int setupDefault(int cxDpi, int cyDpi, int fontHeight);

    // {-mm along x, -mm along y} of a pixel length, rounded so that the
    // magnitude never shrinks.
    SizePair pixelsToMillimetres(int pixels) const;
    // Pixels of a widget or sub-layout size that is not a percent.
    SizePair resolveItemSize(int size) const;
    // Pixels of a gap size that is not a percent.
    SizePair resolveGapSize(int size) const;

    SizePair thin{0, 0};
    SizePair small{0, 0};
    SizePair halfSmall{0, 0};
    SizePair medium{0, 0};
    SizePair halfMedium{0, 0};
    SizePair large{0, 0};
    SizePair halfLarge{0, 0};
    SizePair quarterSmall{0, 0};
    SizePair eighthSmall{0, 0};
    float dotsPerMmX = 0.0f;
    float dotsPerMmY = 0.0f;
    int fontHeight = 0;
    int cxDpi = 0;
    int cyDpi = 0;
    int fontHeightCopy = 0;
};
