/*
 * Runs zlib steps on the caller's own buffer fields. The constructor leaves m_ready false, and run
 * refuses to work until a deriving class has set it.
 */
#include "foundation/sys/XCZlibStream.h"

#include <new>
#include <zlib.h>

XCZlibStream::XCZlibStream()
    : nextIn(nullptr), availIn(0), nextOut(nullptr), availOut(0), m_stream(new (std::nothrow) z_stream()),
      m_ready(false) {
    if (!m_stream)
        return;
    m_stream->zalloc = Z_NULL;
    m_stream->zfree = Z_NULL;
    m_stream->opaque = Z_NULL;
    m_stream->next_in = Z_NULL;
    m_stream->avail_in = 0;
    m_stream->next_out = Z_NULL;
    m_stream->avail_out = 0;
}

// Frees the record alone; nothing here calls zlib's end functions.
XCZlibStream::~XCZlibStream() {
    delete m_stream;
}

int XCZlibStream::run(int (*operation)(z_stream_s*, int), int flush) {
    if (!m_ready)
        return Z_STREAM_ERROR;
    m_stream->next_in = const_cast<Bytef*>(nextIn);
    m_stream->avail_in = availIn;
    m_stream->next_out = nextOut;
    m_stream->avail_out = availOut;
    const int result = operation(m_stream, flush);
    // Taken back whatever the result, so the caller can go on from the new positions.
    nextIn = m_stream->next_in;
    availIn = m_stream->avail_in;
    nextOut = m_stream->next_out;
    availOut = m_stream->avail_out;
    return result;
}
