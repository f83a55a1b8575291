#include "foundation/sys/XCDeflateStream.h"

#include <zlib.h>

XCDeflateStream::XCDeflateStream() {
    if (m_stream)
        m_ready = deflateInit(m_stream, Z_DEFAULT_COMPRESSION) == Z_OK;
}

XCDeflateStream::~XCDeflateStream() {
    if (m_ready)
        deflateEnd(m_stream);
}

int XCDeflateStream::deflateStep() {
    return run(&deflate, Z_NO_FLUSH);
}

int XCDeflateStream::deflateFinish() {
    return run(&deflate, Z_FINISH);
}
