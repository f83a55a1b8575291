#pragma once

#include <cstdint>

struct z_stream_s;

// Decompresses raw deflate data (no zlib or gzip header and trailer, 32 KiB
// window), as request bodies that clients send deflated.
//
// Driven like XCDeflateStream: the caller sets nextIn, availIn, nextOut and
// availOut and calls the step. Results are zlib's own codes: 0 progress,
// 1 end of the compressed data, -2 stream error (also when the set-up
// failed), -3 data error, -4 memory error, -5 no progress possible.
class XCInflateStream {
public:
    XCInflateStream();
    virtual ~XCInflateStream();
    XCInflateStream(const XCInflateStream&) = delete;
    XCInflateStream& operator=(const XCInflateStream&) = delete;

    // One decompression call without flushing.
    int inflateStep();

    const uint8_t* nextIn;
    uint32_t availIn;
    uint8_t* nextOut;
    uint32_t availOut;

private:
    z_stream_s* m_stream;
    bool m_ready;
};
