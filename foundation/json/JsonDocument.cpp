#include "foundation/json/JsonDocument.h"

#include "foundation/json/JsonValue.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/UnusableFileError.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/text/TextEncoding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace {

// Texts of at least this many units are taken over by their value.
const int32_t kTakenTextUnits = 4096;

wchar_t* copyJsonPath(const wchar_t* path) {
    if (!path)
        path = L"";
    const size_t n = std::wcslen(path) + 1;
    wchar_t* copy = new wchar_t[n];
    std::wmemcpy(copy, path, n);
    return copy;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* const kUnexpectedCharacter = "a character that cannot stand there";

} // namespace

JsonDocument::JsonDocument() : m_root(nullptr), m_path(copyJsonPath(L"")), m_modified(false) {}

JsonDocument::~JsonDocument() {
    clear();
    delete[] m_path;
}

void JsonDocument::clear() {
    JsonValue* old = m_root;
    m_root = nullptr;
    m_modified = false;
    delete old;
}

void JsonDocument::reset(int32_t kind) {
    if (kind != JsonValue::KindArray && kind != JsonValue::KindObject)
        return;
    clear();
    m_root = new JsonValue(kind);
}

void JsonDocument::setPath(const wchar_t* path) {
    wchar_t* copy = copyJsonPath(path);
    delete[] m_path;
    m_path = copy;
}

void JsonDocument::toString(XCString& out) const {
    if (m_root)
        m_root->writeTo(out);
}

bool JsonDocument::parse(const char* text) {
    if (parseRoot(text) != nullptr)
        return true;
    placeFailure(text);
    return false;
}

const char* JsonDocument::parseRoot(const char* text) {
    clear();
    m_failPlace = nullptr;
    m_failWhy = nullptr;
    m_failure.clear();
    if (!text)
        return nullptr;
    JsonValue* root = new JsonValue(JsonValue::KindObject);
    const char* end = parseValue(root, text, 0);
    if (!end) {
        delete root;
        return nullptr;
    }
    m_root = root;
    return end;
}

const char* JsonDocument::failAt(const char* at, const char* why) {
    if (m_failPlace == nullptr) {
        m_failPlace = at;
        m_failWhy = why;
    }
    return nullptr;
}

void JsonDocument::placeFailure(const char* text) {
    if (m_failPlace == nullptr || m_failPlace < text)
        return;
    // Columns count characters as an editor shows them: the bytes that do
    // not continue a UTF-8 sequence, but for a byte-order mark.
    unsigned long line = 1;
    unsigned long column = 1;
    for (const char* p = text; p < m_failPlace; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else if (m_failPlace - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            p += 2;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++column;
        }
    }
    const char* why = m_failWhy;
    if (*m_failPlace == '\0' && why == kUnexpectedCharacter)
        why = "the document ends too soon";
    m_failure = "at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why;
    m_failPlace = nullptr;
}

const char* JsonDocument::skipSpaces(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    return p;
}

const char* JsonDocument::parseValue(JsonValue* value, const char* p, int32_t depth) {
    p = skipSpaces(p);
    if (std::strncmp(p, "null", 4) == 0) {
        value->setKind(JsonValue::KindNull);
        return p + 4;
    }
    if (std::strncmp(p, "false", 5) == 0) {
        value->setKind(JsonValue::KindBool);
        value->setBool(0);
        return p + 5;
    }
    if (std::strncmp(p, "true", 4) == 0) {
        value->setKind(JsonValue::KindBool);
        value->setBool(1);
        return p + 4;
    }
    switch (*p) {
    case '"':
        return parseString(value, p);
    case '[':
        return parseArray(value, p, depth);
    case '{':
        return parseObject(value, p, depth);
    default:
        if (*p == '-' || isDigit(*p))
            return parseNumber(value, p);
        return failAt(p, kUnexpectedCharacter);
    }
}

const char* JsonDocument::parseString(JsonValue* value, const char* p) {
    p = skipSpaces(p);
    if (*p != '"')
        return failAt(p, kUnexpectedCharacter);
    const char* open = p;
    ++p;
    // The text takes at most the bytes up to the closing quote: it is
    // held in one buffer of that size, not grown by doubling.
    const char* close = p;
    while (*close != '\0' && *close != '"')
        close += close[0] == '\\' && close[1] != '\0' ? 2 : 1;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(close - p));
    for (;;) {
        const char c = *p++;
        if (c == '\0')
            return failAt(open, "a string that is not closed");
        if (c == '"')
            break;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        const char e = *p++;
        switch (e) {
        case '\0':
            return failAt(open, "a string that is not closed");
        case 'b':
            bytes += '\b';
            break;
        case 'f':
            bytes += '\f';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'u': {
            unsigned code = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = hexDigitValue(p[i]);
                if (d < 0)
                    return failAt(p + i, "a \\u escape without four hexadecimal digits");
                code = code * 16 + static_cast<unsigned>(d);
            }
            p += 4;
            // Each escape on its own: the two halves of a surrogate pair
            // become two units, which the wide string keeps as a pair.
            if (code == 0) {
            } else if (code < 0x80) {
                bytes += static_cast<char>(code);
            } else if (code < 0x800) {
                bytes += static_cast<char>(0xC0 | (code >> 6));
                bytes += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                bytes += static_cast<char>(0xE0 | (code >> 12));
                bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (code & 0x3F));
            }
            break;
        }
        default:
            // A quote, a backslash, a slash and any other escaped character
            // stand for themselves.
            bytes += e;
            break;
        }
    }
    XCWString text;
    utf8ToWideN(text, bytes.data(), static_cast<int32_t>(bytes.size()));
    std::string().swap(bytes);
    value->setKind(JsonValue::KindString);
    // A long text is taken over, not copied once more; a short one is
    // copied into a buffer of its own length, without the spare room of
    // the decoding (a kibibyte a string, which a body of many short strings
    // would hold for each).
    if (text.length() >= kTakenTextUnits)
        value->setString(std::move(text));
    else
        value->setString(text.data());
    return skipSpaces(p);
}

const char* JsonDocument::parseNumber(JsonValue* value, const char* p) {
    p = skipSpaces(p);
    const char* start = p;
    if (*p == '-')
        ++p;
    while (isDigit(*p))
        ++p;
    bool fraction = false;
    if (*p == '.') {
        fraction = true;
        ++p;
        while (isDigit(*p))
            ++p;
    }
    bool exponent = false;
    if (*p == 'e' || *p == 'E') {
        exponent = true;
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (isDigit(*p))
            ++p;
    }
    // The C library's parser over exactly the scanned text rounds correctly,
    // so every double written with seventeen digits reads back unchanged. A
    // text without digits ("-", "-.") converts nothing and reads as 0.
    const std::string number(start, static_cast<size_t>(p - start));
    const double parsed = std::strtod(number.c_str(), nullptr);
    // Without a decimal point the number is an int, saturated at the 32-bit
    // bounds. An exponent that makes it fractional or larger than an int
    // (as other writers put 1e-300 or 1e+300) keeps it a double instead of
    // losing it.
    const bool whole = parsed == std::trunc(parsed) && parsed >= -2147483648.0 && parsed <= 2147483647.0;
    if (fraction || (exponent && !whole)) {
        value->setKind(JsonValue::KindDouble);
        value->setDouble(parsed);
    } else {
        JsonValue converted(JsonValue::KindInt, parsed);
        value->setKind(JsonValue::KindInt);
        value->setInt(converted.getInt());
    }
    return skipSpaces(p);
}

const char* JsonDocument::parseArray(JsonValue* value, const char* p, int32_t depth) {
    return parseContainer(value, p, depth, false);
}

const char* JsonDocument::parseObject(JsonValue* value, const char* p, int32_t depth) {
    return parseContainer(value, p, depth, true);
}

// The frame shared by arrays and objects: an optional comma before each
// element or member, a comma between them, none before the closing bracket.
// Each new child is attached before it is read, so a failure deletes it with
// the tree.
const char* JsonDocument::parseContainer(JsonValue* value, const char* p, int32_t depth, bool object) {
    const char open = object ? '{' : '[';
    const char close = object ? '}' : ']';
    p = skipSpaces(p);
    if (*p != open)
        return failAt(p, kUnexpectedCharacter);
    if (depth >= MaxDepth)
        return failAt(p, "arrays and objects nested too deeply");
    p = skipSpaces(p + 1);
    value->setKind(object ? JsonValue::KindObject : JsonValue::KindArray);
    if (*p == close)
        return p + 1;
    for (;;) {
        if (*p == ',')
            ++p;
        JsonValue* child = new JsonValue(JsonValue::KindObject);
        value->appendChild(child);
        if (object) {
            // The member name is read as a string value, then moved.
            p = parseString(child, p);
            if (!p)
                return nullptr;
            child->setName(child->getString().data());
            child->setString(L"");
            p = skipSpaces(p);
            if (*p != ':')
                return failAt(p, kUnexpectedCharacter);
            ++p;
        }
        p = parseValue(child, p, depth + 1);
        if (!p)
            return nullptr;
        p = skipSpaces(p);
        if (*p == close)
            return p + 1;
        if (*p != ',')
            return failAt(p, kUnexpectedCharacter);
    }
}

bool JsonDocument::load(const wchar_t* path) {
    clear();
    setPath(path);
    return readFile();
}

bool JsonDocument::loadWhole(const wchar_t* path) {
    try {
        return load(path) && m_root != nullptr;
    } catch (const StdRuntimeException&) {
        clear();
        return false;
    }
}

bool JsonDocument::readFile() {
    m_failure.clear();
    std::FILE* file = fopenW(XCWString(m_path), XCWString(L"r"));
    if (!file)
        return false;
    // Only a regular file has a size to read; a folder or a device does not.
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    char* buffer = new (std::nothrow) char[size + 1];
    if (!buffer) {
        std::fclose(file);
        throw StdRuntimeException("Unexpected situation!");
    }
    const size_t got = std::fread(buffer, 1, size, file);
    std::fclose(file);
    buffer[got] = '\0';
    // Leading bytes below 32 and a byte-order mark are skipped.
    size_t start = 0;
    for (;;) {
        if (start < got && static_cast<unsigned char>(buffer[start]) < 32)
            ++start;
        else if (got - start >= 3 && std::memcmp(buffer + start, "\xEF\xBB\xBF", 3) == 0)
            start += 3;
        else
            break;
    }
    // A file holds one document of UTF-8 text, as the XML files do: a byte
    // that is not (a Latin-1 edit, a cut character) is refused at its place
    // rather than read as something the technician did not write. Text
    // after the document (a second copy's tail, a pasted fragment) is not
    // JSON either, and taking the first value alone would hide the edit.
    const long invalid = firstInvalidUtf8(buffer + start, got - start);
    bool ok = false;
    if (invalid >= 0) {
        clear();
        m_failPlace = nullptr;
        failAt(buffer + start + invalid, "a byte that is not UTF-8 text");
    } else {
        const char* end = parseRoot(buffer + start);
        ok = end != nullptr && skipSpaces(end) == buffer + got;
        if (end != nullptr && !ok) {
            const char* rest = skipSpaces(end);
            failAt(rest, *rest == '\0' ? "a NUL byte in the text" : "text after the document");
        }
    }
    if (!ok)
        placeFailure(buffer);
    delete[] buffer;
    if (!ok)
        clear();
    return ok;
}

bool JsonDocument::save() {
    if (!m_root)
        return false;
    const XCWString path(m_path);
    std::string host;
    if (!widePathToHost(path, host))
        return false;
    XCString text;
    m_root->writeTo(text);
    XCAtomicFile file;
    if (!file.open(host, 0644) && !(createParentDirectories(path) && file.open(host, 0644)))
        return false;
    if (!file.write(text.data(), static_cast<size_t>(text.length())) || !file.commit())
        return false;
    m_modified = false;
    return true;
}

bool JsonDocument::saveAs(const wchar_t* path) {
    setPath(path);
    return save();
}

std::string JsonDocument::fileRefusal(const std::string& file) {
    JsonDocument document;
    XCWString path;
    utf8ToWide(path, XCString(file.c_str()));
    if (document.loadWhole(path.data()))
        return std::string();
    const std::string why = UnusableFileError::fileReason(file, "not a well-formed JSON document");
    if (why != "not a well-formed JSON document" || document.failure().empty())
        return why;
    return why + " " + document.failure();
}
