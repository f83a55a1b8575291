#pragma once

#include <string>
#include <vector>

#include "foundation/sys/XCAnswerMemory.h"
#include "http/wire/XCHttpResponse.h"

// A body written into memory, to be sent on once whatever it was built
// from has been let go (a request's holds on drivers must not last as long
// as a slow client takes to read the answer). The runs announced while it
// was written are announced again where they stood when it is sent. What
// it holds counts for the answer its thread serves (XCAnswerMemory) while
// it stands.
class XCResponseBuffer : public XCHttpResponse {
public:
    XCResponseBuffer() = default;
    bool writeHeader(int, int, ...) override { return true; }
    bool write(const void* bytes, int length) override {
        if (length > 0) {
            m_body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
            countHeld();
        }
        return true;
    }
    // Room for a body of that many bytes, taken at once (a body whose
    // length is known about grows without copies of itself).
    void reserve(size_t bytes) {
        m_body.reserve(bytes);
        countHeld();
    }
    size_t size() const { return m_body.size(); }
    size_t heldBytes() const { return m_held.bytes(); }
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
    void countHeld() {
        if (m_body.capacity() != m_held.bytes())
            m_held.set(m_body.capacity());
    }
    std::string m_body;
    std::vector<Run> m_runs;
    XCAnswerMemory::Hold m_held;
};
