#include "drivers/framework/formatVariableDescriptionsHtml.h"

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlEscape.h"
#include "model/tables/VariableInfo.h"

namespace {

// A "textStr" part holding the text, XML-escaped.
void appendTextPart(XCString& out, const XCString& text) {
    XCString escaped;
    escapeXmlUtf8(escaped, text);
    out.appendChars("<textStr>");
    out.append(escaped);
    out.appendChars("</textStr>");
}

} // namespace

XCString formatVariableDescriptionsHtml(const std::vector<XCWString>& references, int32_t perLine,
                                        const XCString& separator) {
    if (perLine < 1)
        perLine = 1;
    XCString out;
    out.appendChars("<text>");
    appendTextPart(out, XCString("<html>"));
    XCString separatorText(separator);
    separatorText.appendChars(" ");
    XCDriverVariable reference;
    const size_t count = references.size();
    for (size_t i = 0; i < count; ++i) {
        reference.setReference(references[i]);
        VariableInfo info;
        if (!reference.bind() || !reference.getDescription(info))
            continue;
        if (info.description)
            out.appendChars(info.description);
        if (static_cast<int64_t>(i % static_cast<size_t>(perLine)) == perLine - 1)
            appendTextPart(out, XCString("<BR>"));
        else if (i + 1 < count)
            appendTextPart(out, separatorText);
    }
    reference.unbind();
    appendTextPart(out, XCString("</html>"));
    out.appendChars("</text>");
    return out;
}
