#pragma once

// A GEPED set-up image "STD-PROG.SET" built for the tests: valid check
// bytes, the header fields a test chooses, the optional blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The check byte of a region: the complement of the sum of the others.
inline void gepedSetupCheck(std::vector<uint8_t>& image, size_t first, size_t length) {
    uint8_t sum = 0;
    for (size_t i = first; i + 1 < first + length; ++i)
        sum = static_cast<uint8_t>(sum + image[i]);
    image[first + length - 1] = static_cast<uint8_t>(~sum);
}

// A valid image: header (version, capacity, voltage selector, store period
// 600 s), the record list, and the optional blocks asked for.
struct GepedImageSpec {
    unsigned capacity = 40;
    const char* version = "000022";
    unsigned selector = 1;
    int blocks = 0; // 0 none, 1 A, 2 A+B, 3 A+B+C, 5 A to E
    int inputs = 0; // the DI count of block C
    size_t tailBytes = 0;
    int evqWord = -1;           // header bytes 60-61 (-1: the fill pattern)
    bool standardMarks = false; // header bytes 144-147 all 1
    unsigned storePeriod = 600; // header bytes 142-143
};

inline std::vector<uint8_t> gepedImage(const GepedImageSpec& s) {
    std::vector<uint8_t> image(154 + (s.capacity + 2) * 2, 0);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memcpy(&image[16], s.version, 6);
    image[28] = static_cast<uint8_t>(s.capacity >> 8);
    image[29] = static_cast<uint8_t>(s.capacity);
    image[64] = static_cast<uint8_t>(s.selector >> 8);
    image[65] = static_cast<uint8_t>(s.selector);
    image[142] = static_cast<uint8_t>(s.storePeriod >> 8);
    image[143] = static_cast<uint8_t>(s.storePeriod);
    if (s.evqWord >= 0) {
        image[60] = static_cast<uint8_t>(s.evqWord >> 8);
        image[61] = static_cast<uint8_t>(s.evqWord);
    }
    if (s.standardMarks)
        std::fill(&image[144], &image[148], 1);
    for (size_t r : {0, 1, 2, 3}) {
        const size_t regions[4][2] = {{0, 26}, {32, 36}, {68, 38}, {106, 48}};
        gepedSetupCheck(image, regions[r][0], regions[r][1]);
    }
    gepedSetupCheck(image, 154, (s.capacity + 2) * 2);
    const size_t lengths[] = {200, 4, 2, 2, 14};
    for (int b = 0; b < s.blocks; ++b) {
        const size_t at = image.size();
        image.resize(at + lengths[b], static_cast<uint8_t>(0x40 + b));
        if (b == 2 || b == 3) {
            image[at] = static_cast<uint8_t>(b == 2 ? s.inputs : 5);
            image[at + 1] = static_cast<uint8_t>(~image[at]);
        } else {
            gepedSetupCheck(image, at, lengths[b]);
        }
    }
    image.resize(image.size() + s.tailBytes, 0x55);
    return image;
}
