/*
 * Reads HTTP authentication values and computes Digest answers, for both ends of a connection.
 * parse clears the fields, picks the scheme and fills them from the text. A server then calls
 * verifyResponse; a client calls computeResponse and after it formatHeader, which only writes out
 * what the fields hold. Both directions go through computeDigest, so they hash the same fields in
 * the same order. The method is part of that hash and must be set before either call.
 */
#include "http/wire/XCHttpAuthorization.h"

#include "foundation/codec/Base64.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/NumericTextConversions.h"
#include "http/wire/XCMd5.h"

#include <cstdio>
#include <cstring>

namespace {

// Bounds the decoded credentials; the encoded text gets twice as much. Base64 writes 4 characters
// for 3 bytes, so 512 bytes take 684 characters and fit in the 1024.
const int kBasicBufferSize = 512;

bool isHeaderBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p) {
    while (isHeaderBlank(*p))
        ++p;
    return p;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One "name=value" item of a parameter list. The value is either quoted
// (the text up to the next double quote) or a token (up to a comma or a
// blank). `end` points behind the item's value.
struct Item {
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
    bool quoted;
    bool unterminated; // an opening quote without its closing one
    const char* end;
};

// Splits without copying: name and value point into the caller's text and are not NUL-terminated,
// so their lengths must be used. For realm="a, b", nc=1 the first item has a name of 5 characters,
// the value a, b and an end behind the closing quote. A name without "=" gets an empty value.
Item readItem(const char* p) {
    Item item = {p, 0, p, 0, false, false, p};
    while (*p && *p != '=' && *p != ',')
        ++p;
    item.nameLength = static_cast<size_t>(p - item.name);
    if (*p != '=') {
        item.value = p;
        item.end = p;
        return item;
    }
    ++p;
    if (*p == '"') {
        item.quoted = true;
        const char* close = std::strchr(p + 1, '"');
        item.value = p + 1;
        if (!close) {
            item.unterminated = true;
            item.valueLength = 0;
            item.end = p + std::strlen(p);
            return item;
        }
        item.valueLength = static_cast<size_t>(close - item.value);
        item.end = close + 1;
        return item;
    }
    item.value = p;
    while (*p && *p != ',' && !isHeaderBlank(*p))
        ++p;
    item.valueLength = static_cast<size_t>(p - item.value);
    item.end = p;
    return item;
}

bool nameIs(const Item& item, const char* name) {
    return item.nameLength == std::strlen(name) && std::strncmp(item.name, name, item.nameLength) == 0;
}

// Walks a comma-separated parameter list, calling handle for every item;
// handle returns false to end the list.
template <class Handler> void walkParameters(const char* p, Handler handle) {
    while (p && *p) {
        p = skipBlanks(p);
        const Item item = readItem(p);
        // The handler sees an unterminated item before the walk ends, so that it can empty the
        // field. Nothing can follow such an item, as its end is the end of the text.
        if (!handle(item) || item.unterminated)
            return;
        // Searching from the item's end keeps a comma inside quotes from being taken for a
        // separator.
        p = std::strchr(item.end, ',');
        if (!p)
            return;
        ++p;
    }
}

void assignValue(XCString& field, const Item& item) {
    if (item.unterminated) {
        field = "";
        return;
    }
    field.assignChars(item.value, static_cast<int32_t>(item.valueLength));
}

const char* methodText(int method) {
    switch (method) {
    case XCHttpAuthorization::MethodHead:
        return "HEAD";
    case XCHttpAuthorization::MethodGet:
        return "GET";
    case XCHttpAuthorization::MethodPut:
        return "PUT";
    case XCHttpAuthorization::MethodPost:
        return "POST";
    default:
        return "";
    }
}

void feed(XCMd5& md5, const char* text) {
    md5.update(text, std::strlen(text));
}
void feed(XCMd5& md5, const XCString& text) {
    md5.update(text.data(), static_cast<size_t>(text.length()));
}

// Compares two NUL-terminated texts in a time that does not depend on where
// they first differ.
bool equalTexts(const char* a, const char* b) {
    const size_t la = std::strlen(a);
    const size_t lb = std::strlen(b);
    // Starts at 1 for unequal lengths, because the loop covers only the shorter text: "ab" and
    // "abc" agree in every byte compared but must still differ. Differences are gathered with OR,
    // so a later equal byte cannot hide one.
    unsigned char difference = la == lb ? 0 : 1;
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Mixes two parts of a random GUID that lie outside the version and variant bits, which are fixed
// in a random GUID and would add nothing.
uint32_t randomWord() {
    const XCGuid guid = XCGuid::makeRandom();
    const uint8_t* tail = guid.data4();
    return guid.data1() ^ (static_cast<uint32_t>(tail[4]) << 24 | static_cast<uint32_t>(tail[5]) << 16 |
                           static_cast<uint32_t>(tail[6]) << 8 | tail[7]);
}

} // namespace

XCHttpAuthorization::XCHttpAuthorization() : m_nc(0), m_scheme(0), m_qop(0), m_algorithm(0), m_method(0) {}

XCHttpAuthorization::~XCHttpAuthorization() = default;

// Leaves m_method alone, so a method set before parse still holds after it.
void XCHttpAuthorization::clear() {
    m_uri = "";
    m_username = "";
    m_realm = "";
    m_nonce = "";
    m_cnonce = "";
    m_response = "";
    m_opaque = "";
    m_error = "";
    m_nc = 0;
    m_scheme = SchemeNone;
    m_qop = QopNone;
    m_algorithm = 0;
}

void XCHttpAuthorization::parse(const char* value) {
    // Fields that the new text does not name must not keep values from the header parsed before.
    clear();
    if (!value)
        value = "";
    if (startsWith(value, "Basic ")) {
        m_scheme = SchemeBasic;
        parseBasic(value + 6);
    } else if (startsWith(value, "Digest ")) {
        m_scheme = SchemeDigest;
        parseDigestParameters(value + 7);
    } else if (startsWith(value, "Bearer ")) {
        m_scheme = SchemeBearer;
        parseBearerParameters(value + 7);
    } else {
        m_scheme = SchemeOther;
    }
}

void XCHttpAuthorization::parseBasic(const char* text) {
    char decoded[kBasicBufferSize];
    // The credentials end at the first blank (nothing may follow them).
    char encoded[kBasicBufferSize * 2];
    const char* p = skipBlanks(text);
    size_t n = 0;
    while (p[n] && !isHeaderBlank(p[n]))
        ++n;
    // Text too long for the buffer is refused whole and not cut, which leaves the name and
    // password empty.
    if (n >= sizeof encoded)
        return;
    std::memcpy(encoded, p, n);
    encoded[n] = 0;
    if (!base64Decode(decoded, encoded, kBasicBufferSize))
        return;
    // The first colon divides, so the password may hold colons itself: user:a:b gives the name
    // user and the password a:b.
    const char* colon = std::strchr(decoded, ':');
    if (!colon)
        return;
    m_username.assignChars(decoded, static_cast<int32_t>(colon - decoded));
    // For the Basic scheme m_nonce holds the password, and verifyResponse reads it from there.
    m_nonce = colon + 1;
}

void XCHttpAuthorization::parseDigestParameters(const char* text) {
    m_nc = 0;
    m_qop = QopNone;
    m_algorithm = AlgorithmMd5;
    walkParameters(text, [this](const Item& item) {
        static const struct {
            const char* name;
            XCString XCHttpAuthorization::*field;
        } kQuoted[] = {
            {"username", &XCHttpAuthorization::m_username}, {"realm", &XCHttpAuthorization::m_realm},
            {"nonce", &XCHttpAuthorization::m_nonce},       {"uri", &XCHttpAuthorization::m_uri},
            {"cnonce", &XCHttpAuthorization::m_cnonce},     {"response", &XCHttpAuthorization::m_response},
            {"opaque", &XCHttpAuthorization::m_opaque}};
        // The table ties each parameter name to its field. Quoted and plain values are both taken,
        // and of a repeated parameter the last one wins.
        for (const auto& quoted : kQuoted) {
            if (nameIs(item, quoted.name)) {
                assignValue(this->*quoted.field, item);
                return true;
            }
        }
        if (nameIs(item, "nc")) {
            uint32_t nc = 0;
            // Eight hex digits fill the 32 bits, so the shift cannot push a digit out. 0000001f
            // gives 1, then 1 * 16 + 15 = 31; a character that is no hex digit ends the number.
            for (size_t i = 0; i < item.valueLength && i < 8; ++i) {
                const int v = hexDigitValue(item.value[i]);
                if (v < 0)
                    break;
                nc = nc << 4 | static_cast<uint32_t>(v);
            }
            m_nc = nc;
        } else if (nameIs(item, "qop")) {
            // The first token of the value decides.
            size_t n = 0;
            // For a list such as auth,auth-int n stops at 4 and the result is QopAuth. An unknown
            // first token leaves QopNone.
            while (n < item.valueLength && item.value[n] != ',' && !isHeaderBlank(item.value[n]))
                ++n;
            if (n == 8 && std::strncmp(item.value, "auth-int", 8) == 0)
                m_qop = QopAuthInt;
            else if (n == 4 && std::strncmp(item.value, "auth", 4) == 0)
                m_qop = QopAuth;
        }
        return true;
    });
}

void XCHttpAuthorization::parseBearerParameters(const char* text) {
    walkParameters(text, [this](const Item& item) {
        // Only quoted values are taken here, so a bare token after the scheme name is passed over.
        if (item.quoted || item.unterminated) {
            if (nameIs(item, "error"))
                assignValue(m_error, item);
            else if (nameIs(item, "realm"))
                assignValue(m_realm, item);
        }
        return true;
    });
}

// Builds the answer from three MD5 hashes: ha1 for name, realm and password, ha2 for method and
// URI, and a last one that joins both with the nonce. It reads the fields as they stand, so they
// must be filled first. out receives 32 hex digits and a NUL.
void XCHttpAuthorization::computeDigest(const char* password, const char* entityHash, char out[33]) const {
    XCMd5 md5;
    uint8_t binary[16];
    char ha1[33];
    feed(md5, m_username);
    feed(md5, ":");
    feed(md5, m_realm);
    feed(md5, ":");
    feed(md5, password ? password : "");
    md5.finish(binary);
    if (m_algorithm == AlgorithmMd5Sess) {
        md5.reset();
        md5.update(binary, sizeof binary);
        feed(md5, ":");
        feed(md5, m_nonce);
        feed(md5, ":");
        feed(md5, m_cnonce);
        md5.finish(binary);
    }
    XCMd5::toHex(binary, ha1);

    char emptyHash[33];
    // A missing entity hash counts as that of an empty body; it has an effect only with auth-int.
    if (!entityHash) {
        md5Hex("", 0, emptyHash);
        entityHash = emptyHash;
    }
    char ha2[33];
    // The same object is used for each hash, so without this reset the bytes fed before would be
    // counted again.
    md5.reset();
    feed(md5, methodText(m_method));
    feed(md5, ":");
    feed(md5, m_uri);
    if (m_qop == QopAuthInt) {
        feed(md5, ":");
        feed(md5, entityHash);
    }
    md5.finish(binary);
    XCMd5::toHex(binary, ha2);

    md5.reset();
    feed(md5, ha1);
    feed(md5, ":");
    feed(md5, m_nonce);
    feed(md5, ":");
    // Without a qop the hash is just ha1:nonce:ha2; with one, the count, client nonce and qop text
    // stand between the nonce and ha2.
    if (m_qop != QopNone) {
        char nc[9];
        // Must give the same eight digits as formatHeader, since the other side hashes the text it
        // receives: a count of 1 is 00000001 in both places.
        std::snprintf(nc, sizeof nc, "%08x", m_nc);
        feed(md5, nc);
        feed(md5, ":");
        feed(md5, m_cnonce);
        feed(md5, ":");
        feed(md5, m_qop == QopAuthInt ? "auth-int" : "auth");
        feed(md5, ":");
    }
    feed(md5, ha2);
    md5.finish(binary);
    XCMd5::toHex(binary, out);
}

bool XCHttpAuthorization::verifyResponse(const char* password, const char* entityHash,
                                         int allowedSchemes) const {
    switch (m_scheme) {
    case SchemeBasic:
        // Basic passes only with AllowBasicAndDigest; Digest is accepted with either that flag or
        // AllowDigest.
        return (allowedSchemes & AllowBasicAndDigest) != 0 &&
               equalTexts(m_nonce.data(), password ? password : "");
    case SchemeDigest: {
        if ((allowedSchemes & (AllowDigest | AllowBasicAndDigest)) == 0)
            return false;
        char expected[33];
        // Repeats the client's calculation with the known password and the fields the client sent.
        // The method comes from m_method, so a value that does not match the request makes a right
        // password fail.
        computeDigest(password, entityHash, expected);
        return equalTexts(expected, m_response.data());
    }
    case SchemeBearer:
        return (allowedSchemes & AllowBearer) != 0;
    default:
        return false;
    }
}

void XCHttpAuthorization::computeResponse(const char* uri, const char* entityHash, const char* username,
                                          const char* password) {
    // The fields are set before computeDigest runs, because it hashes them and not the arguments.
    // Realm, nonce and opaque stay as parse left them.
    m_uri = uri ? uri : "";
    m_username = username ? username : "";
    // The client nonce is random, so that it cannot be foreseen by the
    // server or anyone listening.
    char cnonce[9];
    std::snprintf(cnonce, sizeof cnonce, "%x", randomWord());
    m_cnonce = cnonce;
    // Counts the answers given to one nonce: parse sets it to 0, so the first answer to a fresh
    // challenge carries 1 and a second one 2.
    ++m_nc;
    // The caller's entity hash alone decides the qop and replaces the one parsed: a hash gives
    // auth-int, null gives auth.
    m_qop = entityHash ? QopAuthInt : QopAuth;
    char response[33];
    computeDigest(password, entityHash, response);
    m_response = response;
}

// Writes one header line without a line break, which the caller adds. It computes nothing, so
// computeResponse must have run for the current request.
void XCHttpAuthorization::formatHeader(XCString& out) const {
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", m_nc);
    out = "Authorization: Digest username=\"";
    out += m_username;
    out += "\", realm=\"";
    out += m_realm;
    out += "\", nonce=\"";
    out += m_nonce;
    out += "\", uri=\"";
    out += m_uri;
    // Each piece of text begins with the quote that closes the value before it; nc and its digits
    // stand without quotes.
    out += m_qop == QopAuthInt ? "\", qop=\"auth-int\", nc=" : "\", qop=\"auth\", nc=";
    out += nc;
    out += ", cnonce=\"";
    out += m_cnonce;
    out += "\", response=\"";
    out += m_response;
    out += "\", opaque=\"";
    out += m_opaque;
    out += "\"";
}
