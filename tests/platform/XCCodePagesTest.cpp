// Dropping the resident pages of the code mappings.

#include <gtest/gtest.h>

#include <string>

#include "platform/XCCodePages.h"

namespace {

int codePagesTwice(int value) {
    return value * 2;
}

} // namespace

// Only private, file-backed code is dropped: never data, relocated tables,
// shared or anonymous mappings, nor the kernel's own.
TEST(XCCodePages, NamesOnlyPrivateFileCode) {
    const struct {
        const char* line;
        bool code;
        unsigned long start, end;
    } cases[] = {
        // Addresses that an unsigned long holds on 32-bit hosts too.
        {"d2a00000-d2f00000 r-xp 00010000 08:01 1234 /usr/bin/telvaro\n", true, 0xd2a00000ul, 0xd2f00000ul},
        {"b6c28000-b6dbd000 r-xp 00028000 fd:00 917 /usr/lib/arm-linux-gnueabihf/libc.so.6", true,
         0xb6c28000ul, 0xb6dbd000ul},
        {"5581d2f00000-5581d3000000 r--p 00510000 08:01 1234 /usr/bin/telvaro\n", false, 0, 0},
        {"5581d3000000-5581d3100000 rw-p 00610000 08:01 1234 /usr/bin/telvaro\n", false, 0, 0},
        {"7f10c0400000-7f10c0500000 r-xs 00000000 08:01 99 /dev/shm/shared\n", false, 0, 0},
        {"7f10c0600000-7f10c0700000 rwxp 00000000 00:00 0 \n", false, 0, 0},
        {"7ffd5b7e4000-7ffd5b7e6000 r-xp 00000000 00:00 0                          [vdso]\n", false, 0, 0},
        {"not a line of the map\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        unsigned long start = 0, end = 0;
        EXPECT_EQ(c.code, XCCodePages::isCodeMapping(c.line, start, end));
        if (c.code) {
            EXPECT_EQ(c.start, start);
            EXPECT_EQ(c.end, end);
        }
    }
    unsigned long start = 0, end = 0;
    EXPECT_FALSE(XCCodePages::isCodeMapping(nullptr, start, end));
}

// The process's own code is dropped and keeps running: what runs afterwards
// comes back from the file.
TEST(XCCodePages, TheProcessRunsOnAfterItsCodeIsDropped) {
    EXPECT_GT(XCCodePages::releaseResidentCode(), 0u);
    EXPECT_EQ(42, codePagesTwice(21));
    EXPECT_EQ(std::string("code"), std::string("co") + "de");
}
