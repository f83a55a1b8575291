#include "http/webtools/XCWebToolsJsonWriter.h"

#include <cmath>
#include <cstdio>

#include "foundation/text/TextEncoding.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

XCWebToolsJsonWriter::XCWebToolsJsonWriter(XCProcessHttpRequest* request) : m_request(request) {}

bool XCWebToolsJsonWriter::isBound() const {
    return m_request != nullptr && m_request->getResponse() != nullptr;
}

bool XCWebToolsJsonWriter::beginAnswer() {
    if (!isBound())
        return false;
    const XCHttpRequestHeader* head = m_request->getRequestHeader();
    const bool deflate = head != nullptr && head->acceptsDeflate();
    return m_request->getResponse()->writeHeader(200, deflate ? XCHttpResponse::FlagDeflate
                                                              : XCHttpResponse::FlagChunked);
}

int XCWebToolsJsonWriter::finish() {
    return isBound() ? m_request->getResponse()->finish() : 0;
}

void XCWebToolsJsonWriter::escapeJson(std::string& out, const char* text) {
    out.clear();
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

void XCWebToolsJsonWriter::writeRaw(const char* text) {
    if (isBound() && text)
        m_request->getResponse()->writeText(text, -1);
}

void XCWebToolsJsonWriter::writeQuoted(const char* text) {
    std::string quoted("\"");
    std::string escaped;
    escapeJson(escaped, text);
    quoted += escaped;
    quoted += '"';
    writeRaw(quoted.c_str());
}

void XCWebToolsJsonWriter::writeMember(const char* key, const char* value, int comma, int raw) {
    if (comma == 1)
        writeRaw(",");
    writeQuoted(key);
    writeRaw(":");
    if (raw)
        writeRaw(value && *value ? value : "null");
    else
        writeQuoted(value);
}

void XCWebToolsJsonWriter::writeStringMember(const char* key, const char* value) {
    writeMember(key, value, 1, 0);
}

void XCWebToolsJsonWriter::writeIntMember(const char* key, int value, int comma) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    writeMember(key, text, comma, 1);
}

void XCWebToolsJsonWriter::writeIntMember(const char* key, int value) {
    writeIntMember(key, value, 1);
}

void XCWebToolsJsonWriter::writeDoubleMember(const char* key, double value, int comma) {
    if (!std::isfinite(value)) {
        writeMember(key, "null", comma, 1);
        return;
    }
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    writeMember(key, text, comma, 1);
}

void XCWebToolsJsonWriter::writeDoubleMember(const char* key, double value) {
    writeDoubleMember(key, value, 1);
}

void XCWebToolsJsonWriter::writeWideMember(const char* key, const wchar_t* value, int comma) {
    XCString utf8;
    wideToUtf8(utf8, XCWString(value ? value : L""));
    writeMember(key, utf8.data(), comma, 0);
}

void XCWebToolsJsonWriter::writeWideMember(const char* key, const wchar_t* value) {
    writeWideMember(key, value, 1);
}
