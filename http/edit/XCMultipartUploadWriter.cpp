/*
 * Extracts the content of the first part of a multipart body that arrives in chunks of any size,
 * and streams it to the sink. feed collects bytes in m_pending, learns the delimiter from the
 * head, then passes content on until that delimiter appears.
 */
#include "http/edit/XCMultipartUploadWriter.h"

XCMultipartUploadWriter::XCMultipartUploadWriter(Sink& sink)
    : m_sink(sink), m_state(ReadingHead), m_written(0) {}

bool XCMultipartUploadWriter::emit(const char* bytes, size_t length) {
    if (length == 0)
        return true;
    if (!m_sink.write(bytes, length)) {
        m_state = SinkFailed;
        return false;
    }
    m_written += length;
    return true;
}

bool XCMultipartUploadWriter::feed(const char* bytes, size_t length) {
    if (m_state == Done)
        return true;
    // Malformed and SinkFailed are final: later calls fail too.
    if (m_state != ReadingHead && m_state != ReadingContent)
        return false;
    m_pending.append(bytes, length);
    if (m_state == ReadingHead) {
        const size_t lineEnd = m_pending.find("\r\n");
        const size_t headEnd = m_pending.find("\r\n\r\n");
        if (lineEnd == std::string::npos || headEnd == std::string::npos) {
            if (m_pending.size() > kMaxHeadLength)
                m_state = Malformed;
            return m_state != Malformed;
        }
        // The first line is the delimiter: "--" and the boundary.
        if (lineEnd < 3 || m_pending.compare(0, 2, "--") != 0 || lineEnd > 200 || headEnd < lineEnd) {
            m_state = Malformed;
            return false;
        }
        // The leading line break belongs to the delimiter, so it is not written as content.
        m_delimiter = "\r\n" + m_pending.substr(0, lineEnd);
        m_pending.erase(0, headEnd + 4);
        m_state = ReadingContent;
    }
    const size_t found = m_pending.find(m_delimiter);
    if (found != std::string::npos) {
        if (!emit(m_pending.data(), found))
            return false;
        m_pending.clear();
        m_state = Done;
        return true;
    }
    // Everything but a tail that could begin a delimiter goes out.
    const size_t keep = m_delimiter.size() - 1;
    if (m_pending.size() > keep) {
        const size_t out = m_pending.size() - keep;
        if (!emit(m_pending.data(), out))
            return false;
        m_pending.erase(0, out);
    }
    return true;
}
