#include "foundation/sys/XCInflateStream.h"

#include <zlib.h>

XCInflateStream::XCInflateStream() {
    // Negative window bits: raw deflate data with a 32 KiB window.
    if (m_stream)
        m_ready = inflateInit2(m_stream, -15) == Z_OK;
}

XCInflateStream::~XCInflateStream() {
    if (m_ready)
        inflateEnd(m_stream);
}

int XCInflateStream::inflateStep() {
    return run(&inflate, Z_NO_FLUSH);
}
