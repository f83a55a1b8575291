#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Checks a reader and writer pair on fuzzed input. rewrite(text, out) reads
// text and writes the tree back into out, false when the text is refused.
// What the writer produced must read again, and from the second round on
// reading and writing must change nothing; otherwise the process aborts.
template <typename Rewrite> int checkRoundTrip(const uint8_t* data, size_t size, Rewrite rewrite) {
    if (size > (1u << 20))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string first;
    if (!rewrite(input, first))
        return 0;
    std::string second;
    std::string third;
    if (!rewrite(first, second) || !rewrite(second, third) || second != third)
        std::abort();
    return 0;
}
