#pragma once

#include <string>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverLayout.h"

// A written layout tree as one line, so that a test states a whole layout
// as the reader would draw it: "H[...]" and "V[...]" are layouts, a gap is
// its size ("G" for the small font-relative gap), a check is its variable
// id and a multi-check "*" and its caption's text id; every item but a gap
// is followed by "@size" when it carries one.
inline std::string selectionShapeText(const XCWString& text) {
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

inline std::string selectionShapeOf(const XmlNode& node) {
    const std::string name = selectionShapeText(node.getName());
    auto child = [&node](const char* wanted) -> const XmlNode* {
        for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it)
            if (selectionShapeText((*it)->getName()) == wanted)
                return *it;
        return nullptr;
    };
    const XmlNode* size = child("size");
    const std::string at = size != nullptr ? "@" + selectionShapeText(size->getText()) : "";
    if (name == "gap") {
        const std::string s = size != nullptr ? selectionShapeText(size->getText()) : "?";
        return s == "-3" ? "G" : s;
    }
    if (name == "check") {
        const XmlNode* id = child("id");
        return (id != nullptr ? selectionShapeText(id->getText()) : std::string("-")) + at;
    }
    if (name == "multiCheck") {
        const XmlNode* text = child("text");
        std::string caption;
        if (text != nullptr)
            for (auto it = text->childrenBegin(); it != text->childrenEnd(); ++it)
                caption += selectionShapeText((*it)->getText());
        return "*" + caption + at;
    }
    std::string out = name == "horizontal" ? "H" : name == "vertical" ? "V" : name;
    out += at + "[";
    bool first = true;
    for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it) {
        const std::string item = selectionShapeText((*it)->getName());
        if (item == "size" || item == "enabled" || item == "font" || item == "text")
            continue;
        out += (first ? "" : ", ") + selectionShapeOf(**it);
        first = false;
    }
    return out + "]";
}

// The layout written under a scratch root, then deleted, as one line.
inline std::string selectionLayoutShape(XCDriverLayout* layout) {
    if (layout == nullptr)
        return "null";
    XmlDocument document;
    XmlNode* root = document.createRoot(L"root");
    layout->writeXml(root);
    delete layout;
    return root->childrenBegin() == root->childrenEnd() ? "empty" : selectionShapeOf(**root->childrenBegin());
}
