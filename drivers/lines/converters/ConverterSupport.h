#pragma once

#include <cstdint>
#include <string>

class JsonValue;
class XmlNode;

// Small pieces shared by the converter set-up clients: texts of addresses
// and numbers, values of JSON answers and one HTTP request on a client made
// for it.

// The UTF-8 form of a wide text (null gives the empty text).
std::string converterUtf8(const wchar_t* text);

// "%d.%d.%d.%d" of an IPv4 address in network byte order (first octet
// first).
std::string converterDotted(uint32_t address);

// A decimal number text truncated toward zero to an int; texts that do not
// begin with a number give 0, values beyond the int range are held at its
// ends.
int converterTruncatedInt(const char* text);

// The text of the child at the path below the node as a truncated decimal
// number; the default text when the child is absent.
int converterChildNumber(const XmlNode* node, const wchar_t* path, const char* defaultText);
// The UTF-8 text of the child at the path, the default when absent.
std::string converterChildText(const XmlNode* node, const wchar_t* path, const char* defaultText);

// Finds the child element or creates it (one level).
XmlNode* converterChild(XmlNode* parent, const wchar_t* name);

// Values of a parsed JSON answer. A number (integer or not) gives its
// truncated value; a string its UTF-8 text. False when the value is absent
// or of another kind.
bool converterJsonInt(const JsonValue* value, int& out);
bool converterJsonText(const JsonValue* value, std::string& out);

// One HTTP request to a converter's set-up interface on a client made for
// it: GET without a body, or POST/PUT with one; with a token the request goes
// without credentials and answers a Bearer challenge with the token.
// Digest challenges are answered with the user and password. The status of
// the answer, or a negative number when no answer came. When bodyOut is
// given and the status is 200, the answer body (at most kMaxAnswerBytes)
// is read into it; a body that breaks off or is longer gives -2. Every
// other body is read and dropped.
struct ConverterHttpRequest {
    enum Method { Get, Post, Put };
    static const int kMaxAnswerBytes = 1024 * 1024;

    Method method = Get;
    const std::string* host = nullptr;
    int port = 80;
    const char* path = "/";
    const void* body = nullptr;
    int bodyLength = 0;
    const std::string* user = nullptr;
    const std::string* password = nullptr;
    const std::string* token = nullptr;
};
int converterHttp(const ConverterHttpRequest& request, std::string* bodyOut);

// Reformats a dotted IPv4 address text ("a.b.c.d", four decimal numbers of
// 0 to 255); false for any other text.
bool converterCanonicalAddress(const std::string& text, std::string& out);
// Reformats a MAC text of six hexadecimal pairs separated by ":" or "-" as
// lower-case pairs separated by ":"; false for any other text.
bool converterCanonicalMac(const std::string& text, std::string& out);
