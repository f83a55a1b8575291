// The files the project ships (the demo's, the examples', the packaging's
// first configuration and the tests' own fixtures) read as the reader
// before expat read them: each gives the same tree, and a save writes it
// byte for byte as the save of that tree always did. The earlier reader is
// kept here, as it was, only to give the tree it made; it took none of
// comments, CDATA, document types and references other than the five
// named entities, so the few files that hold them are no part of this
// control (the parser's own tests cover them).
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

#include "foundation/text/TextEncoding.h"
#include "support/SameText.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The reader as it was (names, tags, texts, attributes), building the tree
// through the model's public calls.

struct StartTag {
    const char* name;
    size_t nameLength;
    const char* attributes;
    size_t attributesLength;
    bool selfClosing;
};

bool readStartTag(const char*& cursor, StartTag& tag) {
    const char* begin = cursor + 1;
    const char* close = std::strchr(begin, '>');
    if (!close)
        return false;
    size_t length = static_cast<size_t>(close - begin);
    tag.selfClosing = length > 0 && begin[length - 1] == '/';
    if (tag.selfClosing)
        --length;
    const char* space = static_cast<const char*>(std::memchr(begin, ' ', length));
    tag.name = begin;
    if (space) {
        tag.nameLength = static_cast<size_t>(space - begin);
        tag.attributes = space + 1;
        tag.attributesLength = length - tag.nameLength - 1;
    } else {
        tag.nameLength = length;
        tag.attributes = begin + length;
        tag.attributesLength = 0;
    }
    if (tag.nameLength == 0 || std::memchr(tag.name, '/', tag.nameLength) != nullptr)
        return false;
    cursor = close + 1;
    return true;
}

XCWString decoded(const wchar_t* begin, const wchar_t* end) {
    XCWString out;
    unescapeXmlUnits(out, begin, static_cast<size_t>(end - begin));
    return out;
}

const wchar_t* findQuote(const wchar_t* begin, const wchar_t* end) {
    const wchar_t* quote = std::find(begin, end, L'"');
    return quote != end ? quote : std::find(begin, end, L'\'');
}

void readAttributes(XmlNode* node, const XCWString& text) {
    const wchar_t* p = text.data();
    const wchar_t* end = p + text.length();
    for (;;) {
        while (p < end && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        while (end > p && std::iswspace(static_cast<wint_t>(end[-1])))
            --end;
        const wchar_t* equals = std::find(p, end, L'=');
        if (equals == end)
            return;
        const XCWString name = decoded(p, equals);
        p = equals + 1;
        const wchar_t* open = findQuote(p, end);
        if (open == end || open != p)
            return;
        p = open + 1;
        const wchar_t* close = findQuote(p, end);
        if (close == end)
            return;
        const XCWString value = decoded(p, close);
        p = close + 1;
        node->setAttribute(name.data(), value.data());
    }
}

XCWString tagName(const StartTag& tag) {
    XCWString raw;
    utf8ToWideN(raw, tag.name, static_cast<int32_t>(tag.nameLength));
    return decoded(raw.data(), raw.data() + raw.length());
}

void tagAttributes(XmlNode* node, const StartTag& tag) {
    if (tag.attributesLength == 0)
        return;
    XCWString attributes;
    utf8ToWideN(attributes, tag.attributes, static_cast<int32_t>(tag.attributesLength));
    readAttributes(node, attributes);
}

// The tree the earlier reader made of text, in doc; false where it refused
// the text.
bool readAsBefore(const char* text, XmlDocument& doc) {
    const char* cursor = text;
    if (std::strncmp(cursor, "\xEF\xBB\xBF", 3) == 0)
        cursor += 3;
    if (cursor[0] == '<' && cursor[1] == '?') {
        const char* mark = std::strchr(cursor + 2, '?');
        if (!mark || mark[1] != '>')
            return false;
        cursor = mark + 2;
    }
    cursor = std::strchr(cursor, '<');
    StartTag tag;
    if (!cursor || !readStartTag(cursor, tag))
        return false;
    XmlNode* root = doc.createRoot(tagName(tag).data());
    tagAttributes(root, tag);
    if (tag.selfClosing)
        return true;
    struct Open {
        XmlNode* node;
        const char* name;
        size_t nameLength;
        std::wstring text;
    };
    std::vector<Open> open{Open{root, tag.name, tag.nameLength, std::wstring()}};
    while (!open.empty()) {
        Open& current = open.back();
        if (*cursor == '\0')
            return false;
        if (cursor[0] == '<' && cursor[1] == '/') {
            if (std::strncmp(cursor + 2, current.name, current.nameLength) != 0 ||
                cursor[2 + current.nameLength] != '>')
                return false;
            cursor += 3 + current.nameLength;
            current.node->setText(decoded(current.text.data(), current.text.data() + current.text.size()));
            open.pop_back();
        } else if (cursor[0] == '<') {
            if (!readStartTag(cursor, tag))
                return false;
            XmlNode* child = current.node->addChild(tagName(tag).data());
            tagAttributes(child, tag);
            if (!tag.selfClosing)
                open.push_back(Open{child, tag.name, tag.nameLength, std::wstring()});
        } else {
            const char* next = std::strchr(cursor, '<');
            if (!next)
                return false;
            XCWString run;
            utf8ToWideN(run, cursor, static_cast<int32_t>(next - cursor));
            current.text.append(run.data(), static_cast<size_t>(run.length()));
            cursor = next;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool isShippedXml(const fs::path& path) {
    static const char* const kExtensions[] = {".xml",  ".xcfg", ".xeve", ".xdct", ".xcal",
                                              ".xaux", ".xscn", ".xrpt", ".xgid"};
    const std::string extension = path.extension().string();
    return std::find_if(std::begin(kExtensions), std::end(kExtensions),
                        [&](const char* e) { return extension == e; }) != std::end(kExtensions);
}

TEST(ShippedFiles, ReadToTheSameTreeAndSaveByteForByteAsBefore) {
    const fs::path source(TELVARO_SOURCE_DIR);
    std::vector<std::string> compared;
    for (const char* top : {"demo", "docs", "packaging", "tests"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / top)) {
            if (!entry.is_regular_file() || !isShippedXml(entry.path()))
                continue;
            const std::string text = readFile(entry.path());
            const std::string name = fs::relative(entry.path(), source).string();
            // What the earlier reader refused or misread is no control.
            if (text.find("<!") != std::string::npos || text.find("&#") != std::string::npos)
                continue;
            XmlDocument before;
            if (!readAsBefore(text.c_str(), before))
                continue;
            SCOPED_TRACE(name);
            XmlDocument now;
            ASSERT_TRUE(now.load(wide(entry.path().string()).c_str())) << n(now.parseFailure());
            XCString savedBefore;
            before.toString(savedBefore, true);
            XCString savedNow;
            now.toFileText(savedNow);
            EXPECT_SAME_TEXT(n(savedBefore), n(savedNow));
            compared.push_back(name);
        }
    }
    // The files a box starts from are among them.
    for (const char* file :
         {"demo/mnt/f1/engine.xml", "demo/mnt/f1/Cfg/default.xcfg", "demo/mnt/f1/Cfg/users.xcfg",
          "demo/mnt/f1/Cfg/security.xcfg", "docs/examples/site/TF.Hours.xdct",
          "packaging/first-config/mnt/f1/engine.xml", "tests/engine/upgrade/app31/Cfg/default.xeve"})
        EXPECT_NE(compared.end(), std::find(compared.begin(), compared.end(), file)) << file;
}

} // namespace
