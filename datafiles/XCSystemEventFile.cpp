/*
 * Stores system events as a code with an annotation and turns such a pair into markup made of text
 * keys and escaped text. Setting and reading the code work directly on the bytes of the current
 * record. getRecordText hands code and annotation to recordText, which picks a sentence pattern by
 * code and uses no file, so it also serves callers without an open record. createSystemEventFile
 * writes the header that the layout constant describes to the base class, so the two must agree.
 */
#include "datafiles/XCSystemEventFile.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/StdValueCodes.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlEscape.h"
#include "model/values/XCValue.h"

namespace {

// The -1 says that the header has no checksum mode field, which open takes as mode 0, the sum
// byte. The year base lies at byte 20, right behind the 20-byte text, and the zero widths leave
// version and device empty.
const XCTimedRecordFile::HeaderLayout kSystemEventHeaderLayout = {
    XCSystemEventFile::kHeaderLength, -1, 20, 20, 0, 0, 0, 0};

// Builds the markup piece by piece.
class SystemEventMarkup {
public:
    SystemEventMarkup& id(int number) {
        XCString key;
        makeStringId(number, key);
        m_out += "<textId>";
        m_out.append(key);
        m_out += "</textId>";
        return *this;
    }
    // The text goes in unescaped, so it must be a fixed string without markup characters; text
    // from outside goes through escaped or paramStr.
    SystemEventMarkup& literal(const char* text) {
        m_out += "<textStr>";
        m_out += text;
        m_out += "</textStr>";
        return *this;
    }
    SystemEventMarkup& escaped(const XCString& text) {
        XCString safe;
        escapeXmlUtf8(safe, text);
        m_out += "<textStr>";
        m_out.append(safe);
        m_out += "</textStr>";
        return *this;
    }
    // The text escaped, or "?" for an empty one.
    SystemEventMarkup& orQuestion(const XCString& text) {
        return text.isEmpty() ? literal("?") : escaped(text);
    }
    SystemEventMarkup& raw(const char* text) {
        m_out += text;
        return *this;
    }
    SystemEventMarkup& paramStr(const XCString& text) {
        XCString safe;
        escapeXmlUtf8(safe, text);
        m_out += "<paramStr>";
        m_out.append(safe);
        m_out += "</paramStr>";
        return *this;
    }
    SystemEventMarkup& paramId(int number) {
        XCString key;
        makeStringId(number, key);
        m_out += "<paramId>";
        m_out.append(key);
        m_out += "</paramId>";
        return *this;
    }
    const XCString& text() const { return m_out; }

private:
    XCString m_out;
};

// The key of the codes rendered as one key and, when there is one, the text.
int plainKeyOf(int code) {
    // Codes 0 to 16 map onto consecutive keys, so code 5 gives 34256. A result of 0 tells
    // recordText that the code has no plain key.
    if (code >= 0 && code <= 16)
        return 34251 + code;
    switch (code) {
    case 42:
        return 39857;
    case 44:
        return 37534;
    case 45:
        return 37535;
    case 8193:
        return 35017;
    case 8194:
        return 35018;
    case 8196:
        return 35020;
    case 8197:
        return 35021;
    default:
        return 0;
    }
}

// The second key of an HTTP access pair (4098 to 4113).
int accessResourceKey(int code) {
    // Two neighbouring codes share an entry: 4098 and 4099 give index 0, 4113 gives 15 / 2 = 7,
    // the last one. The caller must check the range first, since 4114 would give index 8, behind
    // the table.
    static const int keys[] = {34288, 34291, 34289, 34290, 34292, 34293, 34294, 34448};
    return keys[(code - 4098) / 2];
}

} // namespace

// A text of 20 or more characters fills the field without a terminating zero, so the field must be
// read by its width. A null text leaves it all zero.
SystemEventFileHeader::SystemEventFileHeader(const char* headerText, int base) : yearBase(base) {
    if (headerText != nullptr)
        std::memcpy(text, headerText, strnlen(headerText, sizeof text));
}

XCSystemEventFile::XCSystemEventFile()
    : XCAnnotatedRecordFile(kSystemEventHeaderLayout, kRecordLength, 6,
                            XCAnnotationFile::SystemEventsVariant) {}

XCSystemEventFile::~XCSystemEventFile() {
    close();
}

// The code sits in bytes 4 and 5, behind the time stamp; 65537 is stored as 1. Without a current
// record nothing happens.
void XCSystemEventFile::setCode(int code) {
    uint8_t* record = recordBytes();
    if (record == nullptr)
        return;
    writeBe16(record + 4, static_cast<uint16_t>(code & 0xFFFF));
    markRecordChanged();
}

// A result of 0 means either that there is no record or that the stored code is 0.
int XCSystemEventFile::getCode() const {
    const uint8_t* record = recordBytes();
    return record == nullptr ? 0 : readBe16(record + 4);
}

void XCSystemEventFile::getRecordText(XCValue& value) {
    value.setString(recordText(getCode(), getAnnotation()).data());
}

XCString XCSystemEventFile::recordText(int code, const XCString& annotation) {
    const XCString& a = annotation;
    // The annotation split at its first ";" (one that is not its first
    // character): the resource or event before it, the user after it.
    XCString p1;
    XCString p2;
    const char* semicolon = a.isEmpty() ? nullptr : std::strchr(a.data(), ';');
    if (semicolon != nullptr && semicolon != a.data()) {
        // In "disk;admin" the semicolon is at index 4, so p1 is "disk" and p2 starts at index 5. A
        // semicolon at the very end leaves p2 empty, which the access branches below treat
        // differently from "?".
        p1.assignLeft(a, static_cast<int32_t>(semicolon - a.data()));
        p2.assignTail(a, static_cast<int32_t>(semicolon - a.data()) + 1);
    } else {
        // Without a usable semicolon, as in ";admin", the whole annotation counts as p1 and the
        // user is unknown.
        p1 = a.isEmpty() ? XCString("?") : a;
        p2 = XCString("?");
    }

    SystemEventMarkup m;
    if (const int key = plainKeyOf(code)) {
        m.id(key);
        if (!a.isEmpty()) {
            // For code 45 the text of 37579 is put in as words, not as a key, and is escaped
            // together with the annotation behind it.
            if (code == 45) {
                XCString literal(" ");
                XCString language;
                literal.append(getLanguageStringUtf8(37579, language));
                literal += ": ";
                literal.append(a);
                m.escaped(literal);
            } else {
                m.escaped(a);
            }
        }
    } else if ((code >= 17 && code <= 23 && code != 20)) {
        // Code 20 lies within this range but shows both parts of its annotation, so the next
        // branch takes it.
        m.id(34251 + code).literal(": ").orQuestion(a);
    } else if (code == 20 || code == 24) {
        m.id(34251 + code)
            .literal(": ")
            .escaped(p1)
            .literal(" (")
            .id(34276)
            .literal(": ")
            .escaped(p2)
            .literal(")");
    } else if (code == 25 || code == 26 || code == 27 || code == 29 || code == 48) {
        m.id(code == 25 ? 34525 : code == 26 ? 34527 : code == 27 ? 34528 : code == 29 ? 34529 : 37551);
    } else if ((code >= 30 && code <= 41) || code == 47) {
        // These codes have no key of their own: the annotation is the whole message.
        m.orQuestion(a);
    } else if (code == 46) {
        m.id(37538).orQuestion(a);
    } else if (code == 4096 || code == 4097) {
        // Key 910 takes the place of an empty annotation as the parameter.
        m.raw("<textParams>").id(code == 4096 ? 34284 : 34285);
        if (a.isEmpty())
            m.paramId(910);
        else
            m.paramStr(a);
        m.raw("</textParams>").literal(": ").id(34286).literal(".");
    } else if (code >= 4098 && code <= 4113) {
        // Even codes take 34284 and odd ones 34285, so the two codes of a pair differ only here.
        // Code 4100 with "a;b" gives 34284 with parameter b, then 34291 with parameter a.
        m.raw("<textParams>").id(code % 2 == 0 ? 34284 : 34285);
        if (p2.isEmpty())
            m.paramId(910);
        else
            m.paramStr(p2);
        m.raw("</textParams>").literal(": ");
        m.raw("<textParams>").id(accessResourceKey(code)).paramStr(p1).raw("</textParams>").literal(".");
    } else if (code == 4114 || code == 4115) {
        m.raw("<textParams>").id(code == 4114 ? 39860 : 39866).paramStr(p1);
        // The name "anonymous", in upper or lower case, is shown by key 910 just like an empty
        // user; the branch for 4098 to 4113 replaces only the empty one.
        if (p2.isEmpty() || strcasecmp(p2.data(), "anonymous") == 0)
            m.paramId(910);
        else
            m.paramStr(p2);
        m.raw("</textParams>").literal(".");
    } else {
        // A code that no branch knows ends as this one key, and its annotation is not shown.
        m.id(34287);
    }
    return m.text();
}

int createSystemEventFile(const XCWString& path, const SystemEventFileHeader& header) {
    uint8_t bytes[XCSystemEventFile::kHeaderLength] = {};
    std::memcpy(bytes, header.text, sizeof header.text);
    writeBe16(bytes + 20, static_cast<uint16_t>(header.yearBase));
    // The sum byte comes last because it covers the text and year base written before it.
    writeSumByte(bytes, sizeof bytes, 0);
    return createDataFileWithHeader(path, bytes, sizeof bytes, XCSystemEventFile::kHeaderLength) ? 1 : 0;
}
