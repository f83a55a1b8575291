/*
 * Scans JSON text in one pass by recursive descent, without building a tree. value chooses by the
 * first character, object holds the set of keys seen at its own level, and both move the shared
 * position m_at. A key found twice or a broken text makes atEnd true, which ends the loops of all
 * open levels. The scan is no validator: numbers and words are skipped unchecked.
 */
#include "support/JsonKeyCheck.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// A reader of one JSON value that records the first repeated key. Every
// step stops at the end of the text.
class RepeatedKeyScan {
public:
    // Only a reference is kept, so the text must outlive the scan.
    explicit RepeatedKeyScan(const std::string& text) : m_text(text) {}

    std::string run() {
        skipSpace();
        if (m_at < m_text.size() && (m_text[m_at] == '{' || m_text[m_at] == '['))
            value("$", 0);
        return m_found;
    }

private:
    // Bounds the recursion between value and object; deeper text sets m_broken and ends the scan
    // with no key reported.
    static const int kMaxDepth = 200;

    bool atEnd() const { return m_at >= m_text.size() || !m_found.empty() || m_broken; }

    void skipSpace() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }

    // A string from its opening quote; its text as written, escapes kept.
    std::string string() {
        std::string out;
        ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            // The backslash takes the next character along, so an escaped quote does not end the
            // string.
            if (m_text[m_at] == '\\' && m_at + 1 < m_text.size())
                out += m_text[m_at++];
            out += m_text[m_at++];
        }
        // In a text that breaks off inside a string this leaves m_at one past the size, so bounds
        // are tested with < or >=, not with equality.
        ++m_at;
        return out;
    }

    void value(const std::string& path, int depth) {
        skipSpace();
        if (atEnd())
            return;
        if (depth > kMaxDepth) {
            m_broken = true;
            return;
        }
        const char c = m_text[m_at];
        if (c == '{') {
            object(path, depth);
        } else if (c == '[') {
            ++m_at;
            for (int index = 0; !atEnd(); ++index) {
                skipSpace();
                if (m_at < m_text.size() && m_text[m_at] == ']') {
                    ++m_at;
                    return;
                }
                value(path + "[" + std::to_string(index) + "]", depth + 1);
                skipSpace();
                // A stray character here must break the scan: on a '}' value moves nothing, and
                // the loop would otherwise never end.
                if (m_at < m_text.size() && m_text[m_at] == ',')
                    ++m_at;
                else if (m_at < m_text.size() && m_text[m_at] != ']')
                    m_broken = true;
            }
        } else if (c == '"') {
            string();
        } else {
            while (m_at < m_text.size() && std::string(",]} \t\r\n").find(m_text[m_at]) == std::string::npos)
                ++m_at;
        }
    }

    void object(const std::string& path, int depth) {
        ++m_at;
        std::set<std::string> keys;
        while (!atEnd()) {
            skipSpace();
            if (m_at >= m_text.size())
                return;
            if (m_text[m_at] == '}') {
                ++m_at;
                return;
            }
            if (m_text[m_at] != '"') {
                m_broken = true;
                return;
            }
            const std::string key = string();
            if (!keys.insert(key).second) {
                // The path is that of the object, not of the key: {"a":{"b":1,"b":2}} gives "b" in
                // $.a.
                m_found = "\"" + key + "\" in " + path;
                return;
            }
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ':')
                ++m_at;
            value(path + "." + key, depth + 1);
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',')
                ++m_at;
        }
    }

    const std::string& m_text;
    size_t m_at = 0;
    bool m_broken = false;
    std::string m_found;
};

} // namespace

std::string firstRepeatedJsonKey(const std::string& text) {
    return RepeatedKeyScan(text).run();
}

void expectNoRepeatedJsonKey(const std::string& text, const std::string& what) {
    const std::string repeated = firstRepeatedJsonKey(text);
    if (!repeated.empty())
        ADD_FAILURE() << what << " repeats the key " << repeated
                      << " within one object: " << text.substr(0, 2000);
}
