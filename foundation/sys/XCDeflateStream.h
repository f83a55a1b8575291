#pragma once

#include "foundation/sys/XCZlibStream.h"

// Compresses a byte stream into the zlib format (two-byte header, deflate
// data, Adler-32 trailer) at zlib's default level, as HTTP answers sent with
// "Content-Encoding: deflate".
//
// The caller sets the input and the output area, calls a step, and finds
// the fields moved past what the step consumed and produced. Results are
// zlib's own codes: 0 progress, 1 end of stream, -2 stream error (also when
// the set-up failed), -5 no progress possible.
class XCDeflateStream : public XCZlibStream {
public:
    XCDeflateStream();
    ~XCDeflateStream() override;

    // One compression call without flushing.
    int deflateStep();
    // One compression call that finishes the stream; repeated, draining the
    // output, until it gives 1.
    int deflateFinish();
};
