#pragma once

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlNode.h"

// Small look-ups of the remote engine drivers in the documents of their
// remote server. Texts are compared whole: a name or id from the remote
// server is never read as a path or a pattern.

// The text of a child, "" when the node or the child is missing.
inline XCWString remoteChildText(const XmlNode* node, const wchar_t* name) {
    XCWString out;
    if (node != nullptr)
        node->getChildText(out, name, L"");
    return out;
}

// The first child of that name whose child key holds exactly the text.
inline XmlNode* remoteChildWith(XmlNode* parent, const wchar_t* name, const wchar_t* key,
                                const XCWString& value) {
    if (parent == nullptr)
        return nullptr;
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(name))
            continue;
        const XmlNode* child = (*it)->findNode(key);
        if (child != nullptr && child->getText() == value)
            return *it;
    }
    return nullptr;
}

// head "." tail: the local form of a remote id or name.
inline XCWString remoteJoin(const XCWString& head, const XCWString& tail) {
    XCWString out = head;
    out += L".";
    out += tail;
    return out;
}

// Splits a composed text at its last "."; false when it holds none.
inline bool remoteSplitLast(const XCWString& key, XCWString& prefix, XCWString& tail) {
    const int32_t dot = key.reverseFind(L'.');
    if (dot < 0)
        return false;
    prefix.assignLeft(key, dot);
    tail.assignTail(key, dot + 1);
    return true;
}

inline bool remoteListed(const std::vector<XCWString>& list, const XCWString& text) {
    for (const XCWString& have : list)
        if (have == text)
            return true;
    return false;
}

// A whole decimal number of the text (blanks around it allowed); false for
// any other text, which the remote server would not have sent as a number.
inline bool remoteNumber(const XCWString& text, double& out) {
    if (text.data() == nullptr || text.isEmpty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    out = std::wcstod(text.data(), &end);
    if (end == text.data() || errno == ERANGE || !std::isfinite(out))
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == 0;
}
