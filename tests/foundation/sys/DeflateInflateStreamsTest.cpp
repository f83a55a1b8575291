// The zlib stream wrappers, driven as the HTTP answer writer (2048-byte
// output area) and the request body reader (16 KiB receive buffer) drive
// them, and checked against python3's zlib module.
#include "foundation/sys/XCDeflateStream.h"
#include "foundation/sys/XCInflateStream.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kDeflatePython = "/usr/bin/python3";

// Bytes are read as unsigned char, so 0x80 and above cannot become a negative index into digits.
// The high half goes first: 0x9c gives "9c".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Sample payloads: empty, short text, long repetitive text, bytes that do
// not compress (zero bytes included), and a mix larger than the window.
std::vector<std::string> payloads() {
    std::vector<std::string> all;
    all.push_back("");
    all.push_back("hello");
    std::string text;
    // Each line is 32 bytes, so the loop stops at exactly 200000 bytes after 6250 lines.
    while (text.size() < 200000)
        text += "<value name=\"VI1\">230.4</value>\n";
    all.push_back(text);
    std::string noise;
    // The seed is fixed, so every run and every call gets the same bytes. The product wraps modulo
    // 2^32, which is defined for unsigned values.
    uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 23 to 30 of the state. The low bits of such a generator repeat after short
        // periods, and a repeating pattern would compress.
        noise += static_cast<char>(x >> 23);
    }
    all.push_back(noise);
    // 40000 bytes of noise, 70000 of text, 5000 zeros and the other 60000 of noise: 175000 bytes
    // in all.
    all.push_back(noise.substr(0, 40000) + text.substr(0, 70000) + std::string(5000, '\0') +
                  noise.substr(40000));
    return all;
}

// Compresses data fed in pieces of inputPiece bytes into an output area of
// areaSize bytes, sent on whenever it is full, then finishes.
std::string deflateAll(const std::string& data, size_t inputPiece, size_t areaSize) {
    XCDeflateStream stream;
    std::vector<uint8_t> area(areaSize);
    std::string out;
    // What the area holds is its size minus the room left. The pointer and the room must be reset
    // together, or the next step would write past the area or count old bytes again.
    auto drain = [&] {
        out.append(reinterpret_cast<const char*>(area.data()), areaSize - stream.availOut);
        stream.nextOut = area.data();
        stream.availOut = static_cast<uint32_t>(areaSize);
    };
    stream.nextOut = area.data();
    stream.availOut = static_cast<uint32_t>(areaSize);
    // Empty data skips this loop, so the whole stream then comes from the finish steps.
    for (size_t pos = 0; pos < data.size(); pos += inputPiece) {
        const size_t n = std::min(inputPiece, data.size() - pos);
        stream.nextIn = reinterpret_cast<const uint8_t*>(data.data() + pos);
        stream.availIn = static_cast<uint32_t>(n);
        // One step may stop with input left because the area is full, so the piece is offered
        // until it is used up. A partly filled area is not sent on here; its bytes stay until a
        // later drain.
        while (stream.availIn > 0) {
            EXPECT_EQ(stream.deflateStep(), 0);
            if (stream.availOut == 0)
                drain();
        }
    }
    // Result 0 means that more output is waiting, 1 that the stream is complete. The drain comes
    // before the check because the last step also leaves bytes in the area. The round limit turns
    // a finish that never completes into a test failure.
    for (int rounds = 0;; ++rounds) {
        const int result = stream.deflateFinish();
        drain();
        if (result == 1)
            break;
        if (result != 0 || rounds > 100000) {
            ADD_FAILURE() << "finish step gave " << result;
            break;
        }
    }
    return out;
}

struct Inflated {
    std::string data;
    // The code of the last step: 1 at the end of the stream, -5 for no progress, another negative
    // value for an error.
    int result;
};

// Decompresses data that arrives in pieces of inputPiece bytes into a
// receive buffer of areaSize bytes, emptied after every step, until the end
// of the stream, an error, or no progress with all input given.
Inflated inflateAll(const std::string& compressed, size_t inputPiece, size_t areaSize) {
    XCInflateStream stream;
    std::vector<uint8_t> area(areaSize);
    Inflated out{std::string(), 0};
    size_t pos = 0;
    for (int rounds = 0; rounds < 1000000; ++rounds) {
        // New input is given only when the last piece is used up; replacing it earlier would drop
        // bytes.
        if (stream.availIn == 0 && pos < compressed.size()) {
            const size_t n = std::min(inputPiece, compressed.size() - pos);
            stream.nextIn = reinterpret_cast<const uint8_t*>(compressed.data() + pos);
            stream.availIn = static_cast<uint32_t>(n);
            pos += n;
        }
        stream.nextOut = area.data();
        stream.availOut = static_cast<uint32_t>(areaSize);
        out.result = stream.inflateStep();
        out.data.append(reinterpret_cast<const char*>(area.data()), areaSize - stream.availOut);
        // A -5 ends the loop only once all input was handed over; before that it just asks for the
        // next piece. A result of 0 goes on even without new input, since output may still be
        // pending.
        if (out.result == 1 || (out.result < 0 && !(out.result == -5 && pos < compressed.size())))
            return out;
    }
    ADD_FAILURE() << "inflate never ended";
    return out;
}

TEST(DeflateStream, EmptyStreamIsTheEightByteZlibStream) {
    EXPECT_EQ(hex(deflateAll("", 1, 2048)), "789c030000000001");
    // Finishing into no room makes no progress; with room it completes.
    XCDeflateStream stream;
    uint8_t area[16];
    stream.nextOut = area;
    stream.availOut = 0;
    EXPECT_EQ(stream.deflateFinish(), -5);
    // The refused call wrote nothing, so nextOut still points at the start of the area and the
    // same stream can go on.
    stream.availOut = sizeof area;
    EXPECT_EQ(stream.deflateFinish(), 1);
    EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(area), 16 - stream.availOut)), "789c030000000001");
}

TEST(DeflateStream, OutputInflatesWithPythonZlibWhateverTheDrain) {
    for (const std::string& data : payloads()) {
        SCOPED_TRACE(data.size());
        const std::string drained = deflateAll(data, 4096, 2048);
        // The same data through one large area gives the same bytes.
        EXPECT_EQ(drained, deflateAll(data, data.size() + 1, 4 * data.size() + 64));
        EXPECT_EQ(drained, deflateAll(data, 777, 2048));
        const ProgramResult python = runProgram(
            {kDeflatePython, "-c",
             "import sys, zlib\nsys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\n"},
            drained);
        ASSERT_EQ(python.exitCode, 0);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 200000 bytes; the size
        // is shown instead.
        EXPECT_TRUE(python.output == data) << python.output.size() << " bytes back";
    }
}

TEST(InflateStream, RawDeflateFromPythonInflatesAcrossBufferBoundaries) {
    // Level 0 stores the data uncompressed, 1 is the fastest and 9 the tightest, so the reader
    // meets differently built blocks.
    const char* const levels[] = {"0", "1", "9"};
    for (const std::string& data : payloads()) {
        for (const char* level : levels) {
            SCOPED_TRACE(std::to_string(data.size()) + " bytes at level " + level);
            // The negative window size makes zlib write raw deflate, without header and checksum,
            // with a 32 KiB window.
            const ProgramResult python =
                runProgram({kDeflatePython, "-c",
                            "import sys, zlib\n"
                            "c = zlib.compressobj(int(sys.argv[1]), zlib.DEFLATED, -15)\n"
                            "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read()) + c.flush())\n",
                            level},
                           data);
            ASSERT_EQ(python.exitCode, 0);
            const std::string& raw = python.output;
            // The last size is larger than the stream, so everything arrives as one piece.
            const size_t pieces[] = {1, 1000, 16384, raw.size() + 1};
            const size_t areas[] = {2048, 16384};
            for (size_t piece : pieces) {
                for (size_t area : areas) {
                    // Single-byte input runs only for the empty and the "hello" payload; the
                    // others would need a step for nearly every compressed byte.
                    if (piece == 1 && data.size() > 10000)
                        continue;
                    const Inflated back = inflateAll(raw, piece, area);
                    EXPECT_EQ(back.result, 1) << piece << "/" << area;
                    EXPECT_TRUE(back.data == data)
                        << piece << "/" << area << ": " << back.data.size() << " bytes";
                }
            }
        }
    }
}

TEST(InflateStream, ForeignAndBrokenInputIsRefused) {
    const std::string text = "a text that is compressed in the zlib format rather than as raw deflate data";
    const ProgramResult zlibFormat =
        runProgram({kDeflatePython, "-c",
                    "import sys, zlib\nsys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))\n"},
                   text);
    ASSERT_EQ(zlibFormat.exitCode, 0);
    // Makes sure that the input of the "zlib header" case really starts with that header.
    ASSERT_EQ(hex(zlibFormat.output.substr(0, 2)), "789c");
    const ProgramResult raw =
        runProgram({kDeflatePython, "-c",
                    "import sys, zlib\nc = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                    "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read()) + c.flush())\n"},
                   text);
    ASSERT_EQ(raw.exitCode, 0);

    // Inputs holding a zero byte are built with an explicit length, as a plain literal would end
    // at it. For "trailing bytes" the result is 1 and the extra bytes must not show up in the
    // data.
    struct Case {
        const char* name;
        std::string input;
        int result;
        std::string data;
    } cases[] = {
        {"zlib header", zlibFormat.output, -3, ""},
        {"reserved block type", std::string("\x07\x00", 2), -3, ""},
        {"truncated", raw.output.substr(0, raw.output.size() / 2), -5, ""},
        {"nothing", "", -5, ""},
        {"empty raw stream", std::string("\x03\x00", 2), 1, ""},
        {"trailing bytes", raw.output + "after", 1, text},
    };
    for (const auto& c : cases) {
        const Inflated back = inflateAll(c.input, 16384, 16384);
        EXPECT_EQ(back.result, c.result) << c.name;
        // How much text comes out before a cut is not fixed, so for -5 the output need only be a
        // beginning of the text; no output at all passes too.
        if (c.result != -5)
            EXPECT_EQ(back.data, c.data) << c.name;
        else
            EXPECT_TRUE(text.compare(0, back.data.size(), back.data) == 0) << c.name;
    }
}

} // namespace
