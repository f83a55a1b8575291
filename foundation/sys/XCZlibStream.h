#pragma once

#include <cstdint>

struct z_stream_s;

// What the deflate and inflate streams share: one zlib stream record, owned
// for the object's lifetime, and the fields through which the caller feeds
// input (nextIn, availIn) and drains output (nextOut, availOut). A step
// hands the fields to zlib and takes them back moved past what was consumed
// and produced.
class XCZlibStream {
public:
    virtual ~XCZlibStream();
    XCZlibStream(const XCZlibStream&) = delete;
    XCZlibStream& operator=(const XCZlibStream&) = delete;

    const uint8_t* nextIn;
    uint32_t availIn;
    uint8_t* nextOut;
    uint32_t availOut;

protected:
    // Allocates the record with default allocation functions and empty
    // input and output; m_stream stays null when that fails.
    XCZlibStream();

    // One call of operation with the flush mode on the caller's fields;
    // zlib's result, or -2 (stream error) when the set-up failed.
    int run(int (*operation)(z_stream_s*, int), int flush);

    z_stream_s* m_stream;
    bool m_ready;
};
