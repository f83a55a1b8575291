// MD5 against the vectors of RFC 1321 and against python3's hashlib.
#include "http/wire/XCMd5.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Hashes the text in a single call, as the reference for the piecewise hashing below. The 33 chars
// hold 32 hex digits and the closing zero that the conversion to std::string stops at.
std::string hexOf(const std::string& bytes) {
    char out[33];
    md5Hex(bytes.data(), bytes.size(), out);
    return out;
}

TEST(Md5, Rfc1321Vectors) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(c.input), c.digest) << '"' << c.input << '"';
}

// Lengths around the padding limits (55, 56, 63, 64 bytes in the last block)
// and data fed in uneven pieces must agree with an independent MD5.
TEST(Md5, AgreesWithPythonAcrossBlockBoundariesAndPieces) {
    // The fixed seed gives the same bytes on every run, so a failing length can be repeated.
    std::mt19937 random(7);
    // Python reads all the data once and cuts it by the lengths in its arguments, so those must
    // stand in the order in which the pieces are joined.
    std::string script = "import hashlib,sys\ndata=sys.stdin.buffer.read()\npos=0\n"
                         "for n in [int(x) for x in sys.argv[1:]]:\n"
                         "    print(hashlib.md5(data[pos:pos+n]).hexdigest()); pos+=n\n";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    std::string all;
    std::vector<std::string> pieces;
    // 55 bytes are the most that share one 64-byte block with the padding byte and the 8-byte
    // length; 56 need a second block. 119 and 120 repeat that limit one block later (64 + 55 and
    // 64 + 56).
    for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4099}) {
        std::string data(n, '\0');
        for (auto& c : data)
            c = static_cast<char>(random());
        pieces.push_back(data);
        all += data;
        argv.push_back(std::to_string(n));
    }
    const ProgramResult python = runProgram(argv, all);
    ASSERT_EQ(python.exitCode, 0);

    std::string ours;
    for (const std::string& data : pieces) {
        // Fed in pieces of 1, 2, 3 ... bytes.
        XCMd5 md5;
        size_t pos = 0;
        // 55 bytes go in as ten updates (1 + 2 + ... + 10), 56 need an eleventh of one byte. For
        // length 0 the loop does not run, so finish must work without an update.
        for (size_t step = 1; pos < data.size(); ++step) {
            const size_t take = std::min(step, data.size() - pos);
            md5.update(data.data() + pos, take);
            pos += take;
        }
        uint8_t digest[16];
        md5.finish(digest);
        char hex[33];
        XCMd5::toHex(digest, hex);
        EXPECT_EQ(hex, hexOf(data));
        ours += hex;
        // Python's print ends each digest with a newline, so the joined texts can be compared
        // whole.
        ours += '\n';
    }
    EXPECT_EQ(ours, python.output);
}

} // namespace
