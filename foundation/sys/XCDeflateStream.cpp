#include "foundation/sys/XCDeflateStream.h"

#include <new>
#include <zlib.h>

XCDeflateStream::XCDeflateStream()
    : nextIn(nullptr), availIn(0), nextOut(nullptr), availOut(0), m_stream(new (std::nothrow) z_stream()),
      m_ready(false) {
    if (!m_stream)
        return;
    m_stream->zalloc = Z_NULL;
    m_stream->zfree = Z_NULL;
    m_stream->opaque = Z_NULL;
    m_ready = deflateInit(m_stream, Z_DEFAULT_COMPRESSION) == Z_OK;
}

XCDeflateStream::~XCDeflateStream() {
    if (m_ready)
        deflateEnd(m_stream);
    delete m_stream;
}

int XCDeflateStream::step(int flush) {
    if (!m_ready)
        return Z_STREAM_ERROR;
    m_stream->next_in = const_cast<Bytef*>(nextIn);
    m_stream->avail_in = availIn;
    m_stream->next_out = nextOut;
    m_stream->avail_out = availOut;
    const int result = deflate(m_stream, flush);
    nextIn = m_stream->next_in;
    availIn = m_stream->avail_in;
    nextOut = m_stream->next_out;
    availOut = m_stream->avail_out;
    return result;
}

int XCDeflateStream::deflateStep() { return step(Z_NO_FLUSH); }

int XCDeflateStream::deflateFinish() { return step(Z_FINISH); }
