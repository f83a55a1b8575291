/*
 * Builds, reads and writes small documents whose direct children or rows follow fixed tables or
 * text lines. Each builder or parser first makes a new root in the caller's document, which drops
 * the former tree, then adds children in input order. The configuration parser and writer are a
 * pair sharing one key test: the parser skips a line it cannot use, while the writer gives up on
 * the whole document.
 */
#include "foundation/xml/SmallDocuments.h"

#include <cwctype>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

struct UserParameter {
    const wchar_t* type;
    int textId;
    int maxElements;
    bool visible;
};

// Row order is the order of the param elements in the result.
const UserParameter kUserParameters[] = {
    {L"NAME", 901, 1, true},      {L"DESCRIPTION", 284, 1, true},    {L"MAIL", 36227, 2, true},
    {L"PHONE", 36228, 2, true},   {L"PHONEGSM", 36229, 2, true},     {L"NIF", 36230, 1, true},
    {L"ADDRESS", 36231, 1, true}, {L"ORGANIZATION", 36232, 1, true}, {L"POSITION", 36233, 1, true},
    {L"TAGID", 35194, 10, false}, {L"TAGNAME", 36234, 10, false},
};

// Indexed by line number, so the order here is the line order; the bound 4 in parseExportHeader
// must match the number of names.
const wchar_t* const kHeaderChildren[] = {L"device", L"company", L"version", L"datetime"};

} // namespace

int buildUsersParametersXml(XmlDocument& document) {
    XmlNode* parameters = document.createRoot(L"users")->addChild(L"parameters");
    for (const UserParameter& row : kUserParameters) {
        XmlNode* param = parameters->addChild(L"param");
        param->addChild(L"type")->setText(row.type);
        param->addChild(L"textId")->setTextInt(row.textId);
        param->addChild(L"maxElements")->setTextInt(row.maxElements);
        param->addChild(L"visible")->setTextBool(row.visible);
    }
    return 1;
}

bool parseExportHeader(XmlDocument& document, const XCString& text) {
    XmlNode* root = document.createRoot(L"deviceId");
    if (text.isEmpty())
        return false;
    const char* p = text.data();
    const int32_t length = text.length();
    int32_t lineStart = 0;
    int lineNumber = 0;
    for (int32_t i = 0; i < length; ++i) {
        // A child is added only at a line feed: "A\nB\nC" gives device A and company B, and C is
        // dropped.
        if (p[i] != '\n')
            continue;
        XCWString line;
        utf8ToWideN(line, p + lineStart, i - lineStart);
        const wchar_t* name = lineNumber < 4 ? kHeaderChildren[lineNumber] : line.data();
        root->addChild(name)->setText(line);
        ++lineNumber;
        lineStart = i + 1;
    }
    return true;
}

namespace {

// Plain ASCII ranges, so the locale cannot widen what counts as a key.
bool systemConfKeyChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

} // namespace

bool parseSystemConfText(XmlDocument& document, const XCString& text) {
    XmlNode* root = document.createRoot(L"system");
    if (text.isEmpty())
        return false;
    const char* p = text.data();
    const int32_t length = text.length();
    int32_t start = 0;
    while (start < length) {
        int32_t end = start;
        // The end of the text also ends a line, so unlike in parseExportHeader a last line without
        // line feed is read.
        while (end < length && p[end] != '\n')
            ++end;
        XCWString line;
        utf8ToWideN(line, p + start, end - start);
        start = end + 1;
        int32_t used = line.length();
        if (used > 0 && line.data()[used - 1] == L'\r')
            --used;
        const wchar_t* s = line.data();
        int32_t equals = 0;
        while (equals < used && systemConfKeyChar(s[equals]))
            ++equals;
        if (equals == 0 || equals >= used || s[equals] != L'=')
            continue;
        int32_t last = used - 1;
        // The two quotes must be different characters: A="" has equals 1 and last 3 and gives an
        // empty value, while A=" has last 2 and is skipped.
        if (equals + 1 >= last || s[equals + 1] != L'"' || s[last] != L'"')
            continue;
        XCWString key, value;
        for (int32_t i = 0; i < equals; ++i)
            key.appendChar(static_cast<wchar_t>(std::towlower(s[i])));
        // Only the outer quotes are dropped; a quote between them stays in the value, and
        // formatSystemConfText would then refuse it.
        for (int32_t i = equals + 2; i < last; ++i)
            value.appendChar(s[i]);
        root->addChild(key.data())->setText(value);
    }
    return true;
}

bool formatSystemConfText(XCString& out, const XmlDocument& document) {
    const XmlNode* root = document.getRoot();
    if (root == nullptr)
        return false;
    // Collected apart from out, which therefore keeps its old content when a later child is
    // refused.
    XCString text;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XCWString& name = (*it)->getName();
        if (name.isEmpty())
            return false;
        XCWString line;
        for (int32_t i = 0; i < name.length(); ++i) {
            if (!systemConfKeyChar(name.data()[i]))
                return false;
            line.appendChar(static_cast<wchar_t>(std::towupper(name.data()[i])));
        }
        const XCWString& value = (*it)->getText();
        for (int32_t i = 0; i < value.length(); ++i) {
            const wchar_t c = value.data()[i];
            if (c < 0x20 || c == 0x7F || c == L'"' || c == L'\\' || c == L'$' || c == L'`')
                return false;
        }
        line += L"=\"";
        line += value;
        line += L"\"\n";
        XCString utf8;
        wideToUtf8(utf8, line);
        text.appendChars(utf8.data());
    }
    out = text;
    return true;
}
