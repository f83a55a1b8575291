#include "foundation/sys/XCInflateStream.h"

#include <new>
#include <zlib.h>

XCInflateStream::XCInflateStream()
    : nextIn(nullptr), availIn(0), nextOut(nullptr), availOut(0), m_stream(new (std::nothrow) z_stream()),
      m_ready(false) {
    if (!m_stream)
        return;
    m_stream->zalloc = Z_NULL;
    m_stream->zfree = Z_NULL;
    m_stream->opaque = Z_NULL;
    m_stream->next_in = Z_NULL;
    m_stream->avail_in = 0;
    // Negative window bits: raw deflate data with a 32 KiB window.
    m_ready = inflateInit2(m_stream, -15) == Z_OK;
}

XCInflateStream::~XCInflateStream() {
    if (m_ready)
        inflateEnd(m_stream);
    delete m_stream;
}

int XCInflateStream::inflateStep() {
    if (!m_ready)
        return Z_STREAM_ERROR;
    m_stream->next_in = const_cast<Bytef*>(nextIn);
    m_stream->avail_in = availIn;
    m_stream->next_out = nextOut;
    m_stream->avail_out = availOut;
    const int result = inflate(m_stream, Z_NO_FLUSH);
    nextIn = m_stream->next_in;
    availIn = m_stream->avail_in;
    nextOut = m_stream->next_out;
    availOut = m_stream->avail_out;
    return result;
}
