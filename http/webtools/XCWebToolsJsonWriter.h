#pragma once

#include <string>

class XCProcessHttpRequest;

// Writes JSON text straight into the answer of one request, for the JSON
// answer formatters: members without white space, separated only where the
// caller asks for a comma.
//
// Quoted keys and values are escaped as JSON strings (double quote,
// backslash and every control character), so the output is always valid
// JSON. Callers that put free text into a value escape it for XML first
// (escapeXmlUtf8), as every JSON answer of the formatters does: the
// clients read "&quot;", "&amp;", "&apos;", "&lt;" and "&gt;" back, and
// such text holds no character that JSON escaping changes.
class XCWebToolsJsonWriter {
public:
    // Not owned; null makes an unbound writer that writes nothing.
    explicit XCWebToolsJsonWriter(XCProcessHttpRequest* request);

    bool isBound() const;
    // The answer head: status 200, deflated when the client accepts it,
    // else chunked.
    bool beginAnswer();
    // Ends the answer; 1 when the connection can carry a further request.
    int finish();

    void writeRaw(const char* text);
    // "," when comma is 1, then the quoted key, ":" and the value: as it
    // stands when raw is non-zero, else quoted.
    void writeMember(const char* key, const char* value, int comma, int raw);
    void writeStringMember(const char* key, const char* value);
    void writeIntMember(const char* key, int value, int comma);
    void writeIntMember(const char* key, int value);
    // "%f" (six decimals); a value that is not finite is written as null.
    void writeDoubleMember(const char* key, double value, int comma);
    void writeDoubleMember(const char* key, double value);
    void writeWideMember(const char* key, const wchar_t* value, int comma);
    void writeWideMember(const char* key, const wchar_t* value);

    // The text as the inside of a JSON string.
    static void escapeJson(std::string& out, const char* text);

private:
    void writeQuoted(const char* text);

    XCProcessHttpRequest* m_request;
};
