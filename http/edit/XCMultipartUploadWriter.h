#pragma once

#include <cstddef>
#include <string>

// Takes a form upload (multipart/form-data) piece by piece as it arrives and
// keeps the content of its first part: the first line of the body is the
// delimiter, the part's head runs to the first blank line, and the content
// ends right before the next delimiter (CR LF, then that line). Delimiters
// and the blank line are found wherever the pieces are cut. The content goes
// to a sink as it is found; at most the delimiter's length is held back.
class XCMultipartUploadWriter {
public:
    // Receives content bytes; false stops the upload (a failed write).
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual bool write(const char* bytes, size_t length) = 0;
    };

    enum State { ReadingHead, ReadingContent, Done, Malformed, SinkFailed };

    // The longest first line and part head taken.
    static const size_t kMaxHeadLength = 16384;

    explicit XCMultipartUploadWriter(Sink& sink);

    // Takes the next piece of the body. False once the upload is malformed
    // or the sink failed; bytes after the content's end are ignored.
    bool feed(const char* bytes, size_t length);
    // Whether the whole first part, up to its closing delimiter, was found.
    bool isComplete() const { return m_state == Done; }
    State getState() const { return m_state; }
    // Content bytes given to the sink.
    size_t getContentLength() const { return m_written; }

private:
    bool emit(const char* bytes, size_t length);

    Sink& m_sink;
    State m_state;
    std::string m_pending;
    std::string m_delimiter; // CR LF and the first line
    size_t m_written;
};
