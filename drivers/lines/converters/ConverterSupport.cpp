#include "drivers/lines/converters/ConverterSupport.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/json/JsonValue.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/arpEntries.h"

std::string converterUtf8(const wchar_t* text) {
    if (text == nullptr)
        return std::string();
    XCString out;
    wideToUtf8(out, XCWString(text));
    return out.data() != nullptr ? std::string(out.data(), static_cast<size_t>(out.length())) : std::string();
}

std::string converterDotted(uint32_t address) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

namespace {

int converterClampedInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

int converterTruncatedInt(const char* text) {
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text)
        return 0;
    return converterClampedInt(value);
}

int converterChildNumber(const XmlNode* node, const wchar_t* path, const char* defaultText) {
    return converterTruncatedInt(converterChildText(node, path, defaultText).c_str());
}

std::string converterChildText(const XmlNode* node, const wchar_t* path, const char* defaultText) {
    if (node == nullptr)
        return defaultText != nullptr ? defaultText : "";
    XCString text;
    node->getChildTextUtf8(text, path, defaultText);
    return text.data() != nullptr ? std::string(text.data(), static_cast<size_t>(text.length()))
                                  : std::string();
}

XmlNode* converterChild(XmlNode* parent, const wchar_t* name) {
    XmlNode* child = parent->findNode(name);
    return child != nullptr ? child : parent->addChild(name);
}

bool converterJsonInt(const JsonValue* value, int& out) {
    if (value == nullptr)
        return false;
    if (value->getKind() == JsonValue::KindInt) {
        out = value->getInt();
        return true;
    }
    if (value->getKind() == JsonValue::KindDouble) {
        out = converterClampedInt(value->getDouble());
        return true;
    }
    return false;
}

bool converterJsonText(const JsonValue* value, std::string& out) {
    if (value == nullptr || value->getKind() != JsonValue::KindString)
        return false;
    out = converterUtf8(value->getString().data());
    return true;
}

int converterHttp(const ConverterHttpRequest& request, std::string* bodyOut) {
    if (request.host == nullptr)
        return -1;
    XCHttpClient client(1);
    const char* host = request.host->c_str();
    int status;
    if (request.token != nullptr) {
        const XCString token(request.token->c_str());
        if (request.method == ConverterHttpRequest::Get)
            status = client.getWithToken(host, request.port, request.path, token);
        else if (request.method == ConverterHttpRequest::Put)
            status = client.putWithToken(host, request.port, request.path, request.body, request.bodyLength,
                                         token);
        else
            status = client.postWithToken(host, request.port, request.path, request.body, request.bodyLength,
                                          token);
    } else {
        const char* user = request.user != nullptr ? request.user->c_str() : "";
        const char* password = request.password != nullptr ? request.password->c_str() : "";
        if (request.method == ConverterHttpRequest::Get)
            status = client.get(host, request.port, request.path, user, password);
        else if (request.method == ConverterHttpRequest::Put)
            status = client.put(host, request.port, request.path, request.body, request.bodyLength, user,
                                password);
        else
            status = client.post(host, request.port, request.path, request.body, request.bodyLength, user,
                                 password);
    }
    if (status < 0)
        return status;
    std::string body;
    const int read = client.readBody(body, ConverterHttpRequest::kMaxAnswerBytes);
    if (status == 200 && bodyOut != nullptr) {
        if (read != 0)
            return -2;
        *bodyOut = body;
    }
    return status;
}

bool converterCanonicalAddress(const std::string& text, std::string& out) {
    if (!isDottedIpv4(text.c_str()))
        return false;
    unsigned a, b, c, d;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    char formatted[20];
    std::snprintf(formatted, sizeof formatted, "%u.%u.%u.%u", a, b, c, d);
    out = formatted;
    return true;
}

bool converterCanonicalMac(const std::string& text, std::string& out) {
    char normalised[18];
    if (!normaliseMacText(text.c_str(), normalised))
        return false;
    out.assign(normalised, 17);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
}
