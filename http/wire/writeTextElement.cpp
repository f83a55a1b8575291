/*
 * Writes one text as markup into the response. The first bytes of the text choose between raw
 * output and an escaped element, and withWrapper brackets either form.
 */
#include "http/wire/writeTextElement.h"

#include <cstring>

#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpResponse.h"

bool writeTextElement(XCHttpResponse& response, const XCString& text, bool withWrapper) {
    if (withWrapper)
        response.writeText("<text>");
    if (std::strncmp(text.data(), "<text", 5) == 0) {
        response.writeString(text);
    } else {
        XCString escaped;
        escapeXmlUtf8(escaped, text);
        // The prefix is tested on the unescaped text; "IDS_12" becomes <textId>IDS_12</textId>.
        const bool isId = std::strncmp(text.data(), "IDS_", 4) == 0;
        response.writeText(isId ? "<textId>" : "<textStr>");
        response.writeString(escaped);
        response.writeText(isId ? "</textId>" : "</textStr>");
    }
    if (withWrapper)
        response.writeText("</text>");
    return true;
}
