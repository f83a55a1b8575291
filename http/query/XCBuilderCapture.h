#pragma once

#include <string>

#include "http/wire/XCHttpResponse.h"

// Keeps what a document builder writes (its status and its text), so that
// a handler can give the JSON form of the document or answer the builder's
// status itself.
class XCBuilderCapture : public XCHttpResponse {
public:
    bool writeHeader(int status, int, ...) override {
        m_capturedStatus = status;
        m_captured = true;
        return true;
    }
    bool write(const void* bytes, int length) override {
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    int getStatus() const { return m_capturedStatus; }
    bool hasHeader() const { return m_captured; }
    std::string body;

private:
    int m_capturedStatus = 0;
    bool m_captured = false;
};
