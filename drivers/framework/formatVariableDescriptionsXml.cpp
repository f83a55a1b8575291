#include "drivers/framework/formatVariableDescriptionsXml.h"

#include <cwchar>
#include <string>

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"

namespace {

void appendDescriptionTextStr(XCString& out, const XCString& text) {
    XCString escaped;
    escapeXmlUtf8(escaped, text);
    out += "<textStr>";
    out += escaped;
    out += "</textStr>";
}

// Every child a text item ("textStr", "textId", "textParams", ...), none of
// them a nested "text".
bool descriptionItemsOnly(const XmlNode& root) {
    for (auto it = root.childrenBegin(); it != root.childrenEnd(); ++it) {
        const XCWString& name = (*it)->getName();
        if (name.length() <= 4 || std::wcsncmp(name.data(), L"text", 4) != 0)
            return false;
    }
    return true;
}

// The items of one description: the children of a "text" element, a run of
// text items as it is, or the whole text escaped when it is not well-formed
// markup of that kind.
void appendDescriptionItems(XCString& out, const char* description) {
    const std::string text = description ? description : "";
    std::string inner;
    if (text.compare(0, 6, "<text>") == 0 && text.size() >= 13 &&
        text.compare(text.size() - 7, 7, "</text>") == 0)
        inner = text.substr(6, text.size() - 13);
    else if (text.compare(0, 5, "<text") == 0)
        inner = text;
    if (!inner.empty() || text == "<text></text>") {
        // Written again from the parsed tree, so that only the items of one
        // well-formed element reach the list.
        XmlDocument parsed;
        const std::string wrapped = "<text>" + inner + "</text>";
        if (parsed.parse(wrapped.c_str()) && parsed.getRoot() && descriptionItemsOnly(*parsed.getRoot())) {
            XCString written;
            parsed.toString(written, false);
            const std::string again(written.data(), static_cast<size_t>(written.length()));
            if (again.size() >= 13 && again.compare(0, 6, "<text>") == 0 &&
                again.compare(again.size() - 7, 7, "</text>") == 0)
                out += again.substr(6, again.size() - 13).c_str();
            return;
        }
    }
    appendDescriptionTextStr(out, XCString(text.c_str()));
}

} // namespace

void formatVariableDescriptionsXml(XCString& out, const std::vector<XCWString>& references, int perLine,
                                   const XCString& separator) {
    out = "<text>";
    int listed = 0;
    XCDriverVariable variable;
    for (const XCWString& reference : references) {
        variable.setReference(reference);
        if (!variable.bind())
            continue;
        VariableInfo info;
        if (!variable.getDescription(info)) {
            variable.unbind();
            continue;
        }
        if (listed > 0) {
            if (perLine > 0 && listed % perLine == 0)
                out += "<textStr>&lt;BR&gt;</textStr>";
            else
                appendDescriptionTextStr(out, separator);
        }
        appendDescriptionItems(out, info.description);
        variable.unbind();
        ++listed;
    }
    out += "</text>";
}
