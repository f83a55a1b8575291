#pragma once

#include <string>
#include <vector>

#include "http/wire/XCHttpResponse.h"

// A body written into memory, to be sent on once whatever it was built
// from has been let go (a request's holds on drivers must not last as long
// as a slow client takes to read the answer). The runs announced while it
// was written are announced again where they stood when it is sent.
class XCResponseBuffer : public XCHttpResponse {
public:
    XCResponseBuffer() = default;
    bool writeHeader(int, int, ...) override { return true; }
    bool write(const void* bytes, int length) override {
        if (length > 0)
            m_body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    void beginRun(const char* name, int items = -1) override {
        if (name != nullptr)
            m_runs.push_back(Run{m_body.size(), name, items});
    }
    // Sends the body on the response; false when a write failed.
    bool sendTo(XCHttpResponse& response) const {
        size_t sent = 0;
        for (const Run& run : m_runs) {
            if (!sendPart(response, sent, run.at))
                return false;
            response.beginRun(run.name.c_str(), run.items);
        }
        return sendPart(response, sent, m_body.size());
    }

private:
    struct Run {
        size_t at;
        std::string name;
        int items;
    };
    bool sendPart(XCHttpResponse& response, size_t& sent, size_t end) const {
        const size_t from = sent;
        sent = end;
        return end == from || response.write(m_body.data() + from, static_cast<int>(end - from));
    }
    std::string m_body;
    std::vector<Run> m_runs;
};
