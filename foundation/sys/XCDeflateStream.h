#pragma once

#include <cstdint>

struct z_stream_s;

// Compresses a byte stream into the zlib format (two-byte header, deflate
// data, Adler-32 trailer) at zlib's default level, as HTTP answers sent with
// "Content-Encoding: deflate".
//
// The caller sets the input (nextIn, availIn) and the output area (nextOut,
// availOut), calls a step, and finds the fields moved past what the step
// consumed and produced. Results are zlib's own codes: 0 progress, 1 end of
// stream, -2 stream error (also when the set-up failed), -5 no progress
// possible.
class XCDeflateStream {
public:
    XCDeflateStream();
    virtual ~XCDeflateStream();
    XCDeflateStream(const XCDeflateStream&) = delete;
    XCDeflateStream& operator=(const XCDeflateStream&) = delete;

    // One compression call without flushing.
    int deflateStep();
    // One compression call that finishes the stream; repeated, draining the
    // output, until it gives 1.
    int deflateFinish();

    const uint8_t* nextIn;
    uint32_t availIn;
    uint8_t* nextOut;
    uint32_t availOut;

private:
    int step(int flush);

    z_stream_s* m_stream;
    bool m_ready;
};
