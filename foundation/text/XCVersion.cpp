/*
 * Splits version texts into three numbers and a suffix, and orders or classifies pairs of them. A
 * comparison uses the object itself as working space: it parses the first text, saves the result
 * in a local, parses the second text over the members and compares the two. Afterwards the object
 * holds the second text's fields, which explainCompatibility relies on. Because even the
 * comparisons write members, threads must not share one object without a lock.
 */
#include "foundation/text/XCVersion.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/StdRuntimeException.h"

namespace {

// The narrow form of a version text. The C locale, which the system never
// changes, has no multibyte form for characters beyond ASCII.
std::string toNarrow(const wchar_t* text) {
    std::string narrow;
    if (text == nullptr)
        return narrow;
    for (const wchar_t* p = text; *p != 0; ++p) {
        // The cast to unsigned also rejects negative values where wchar_t is signed.
        if (static_cast<uint32_t>(*p) > 0x7F)
            throw StdRuntimeException("Unexpected problem while converting wide char to multibyte!");
        narrow.push_back(static_cast<char>(*p));
    }
    return narrow;
}

// The leading decimal number of a token (blanks and a sign allowed before
// the digits), 0 without digits, saturated to the 32-bit range.
int32_t leadingDecimal(const char* token) {
    // strtoll itself saturates at the 64-bit limits, so even a very long run of digits ends at the
    // 32-bit limit below.
    const long long value = std::strtoll(token, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

const char* verdictText(int verdict) {
    switch (verdict) {
    case 1:
        return "Versiones iguales puede importarse/exportarse";
    case 2:
        return "Difiere solo en Revision, puede importarse/exportarse";
    case 3:
        return "Minor_engine < Minor_editor -> se puede importar";
    case 4:
        return "Minor_editor < Minor_engine -> se puede exportar";
    default:
        return "Mayor_editor != Mayor_engine -> NO se puede importar/exportar";
    }
}

} // namespace

XCVersion::XCVersion() : m_major(0), m_minor(0), m_revision(0), m_hasSuffix(false) {}

XCVersion::XCVersion(const XCVersion& other)
    : m_major(other.m_major), m_minor(other.m_minor), m_revision(other.m_revision), m_suffix(other.m_suffix),
      m_hasSuffix(other.m_hasSuffix) {}

XCVersion& XCVersion::operator=(const XCVersion& other) {
    m_major = other.m_major;
    m_minor = other.m_minor;
    m_revision = other.m_revision;
    m_suffix = other.m_suffix;
    m_hasSuffix = other.m_hasSuffix;
    return *this;
}

XCVersion::~XCVersion() {}

void XCVersion::parse(const wchar_t* text) {
    std::string narrow = toNarrow(text);
    int field = 0;
    char* state = nullptr;
    // strtok_r overwrites separators inside the buffer, which is why it works on the local copy.
    // "4.29.0-beta" gives 4, 29, 0 and "beta". As "-" separates too, no minus sign reaches
    // leadingDecimal.
    for (char* token = strtok_r(&narrow[0], ".-", &state); token != nullptr && field < 4;
         token = strtok_r(nullptr, ".-", &state), ++field) {
        switch (field) {
        case 0:
            m_major = leadingDecimal(token);
            break;
        case 1:
            m_minor = leadingDecimal(token);
            break;
        case 2:
            m_revision = leadingDecimal(token);
            break;
        default:
            m_suffix.assign(token);
            m_hasSuffix = true;
            break;
        }
    }
}

bool XCVersion::isOlder(const wchar_t* a, const wchar_t* b) {
    parse(a);
    // Saved before the second parse overwrites the members; from there on the members stand for b.
    const XCVersion first(*this);
    parse(b);
    if (first.m_major != m_major)
        return first.m_major < m_major;
    if (first.m_minor != m_minor)
        return first.m_minor < m_minor;
    return first.m_revision < m_revision;
}

bool XCVersion::isSameMajor(const wchar_t* a, const wchar_t* b) {
    parse(a);
    const int32_t firstMajor = m_major;
    parse(b);
    return firstMajor == m_major;
}

int XCVersion::compareVersions(const wchar_t* engine, const wchar_t* editor) {
    parse(engine);
    const XCVersion engineVersion(*this);
    parse(editor);
    // The order of the tests matters: minors are compared only between equal majors, revisions
    // only between equal minors. Engine 4.29.0 with editor 4.30.1 gives 3, and the revisions are
    // not looked at.
    if (engineVersion.m_major != m_major)
        return 5;
    if (engineVersion.m_minor < m_minor)
        return 3;
    if (engineVersion.m_minor > m_minor)
        return 4;
    return engineVersion.m_revision == m_revision ? 1 : 2;
}

void XCVersion::explainCompatibility(const wchar_t* engine, const wchar_t* editor) {
    const int verdict = compareVersions(engine, editor);
    // The engine text needs its own object, since after compareVersions the members hold the
    // editor's version, printed below.
    XCVersion engineVersion;
    engineVersion.parse(engine);
    warn("Version del motor:%d.%d.%d\n", engineVersion.m_major, engineVersion.m_minor,
         engineVersion.m_revision);
    warn("Version del editor:%d.%d.%d\n", m_major, m_minor, m_revision);
    warn("%s", verdictText(verdict));
}

void XCVersion::print(const wchar_t* text) {
    parse(text);
    std::printf("Mayor:%d ", m_major);
    std::printf("Minor:%d ", m_minor);
    std::printf("Revision:%d\n", m_revision);
    std::fflush(stdout);
}
