#pragma once

#include "foundation/sys/XCZlibStream.h"

// Decompresses raw deflate data (no zlib or gzip header and trailer, 32 KiB
// window), as request bodies that clients send deflated.
//
// Driven like XCDeflateStream. Results are zlib's own codes: 0 progress,
// 1 end of the compressed data, -2 stream error (also when the set-up
// failed), -3 data error, -4 memory error, -5 no progress possible.
class XCInflateStream : public XCZlibStream {
public:
    XCInflateStream();
    ~XCInflateStream() override;

    // One decompression call without flushing.
    int inflateStep();
};
