#pragma once

#include <string>

#include "http/wire/XCHttpResponse.h"

// A body written into memory, to be sent on once whatever it was built
// from has been let go (a request's holds on drivers must not last as long
// as a slow client takes to read the answer).
class XCResponseBuffer : public XCHttpResponse {
public:
    XCResponseBuffer() = default;
    bool writeHeader(int, int, ...) override { return true; }
    bool write(const void* bytes, int length) override {
        if (length > 0)
            m_body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    // Sends the body on the response; false when that write failed.
    bool sendTo(XCHttpResponse& response) const {
        return m_body.empty() || response.write(m_body.data(), static_cast<int>(m_body.size()));
    }

private:
    std::string m_body;
};
