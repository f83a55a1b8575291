/*
 * Writes a font as one XML element, leaving out an empty name and a size not above 0.
 */
#include "graphs/GraphFont.h"

#include <cstdio>

#include "graphs/GraphText.h"
#include "http/wire/XCHttpResponse.h"

void writeGraphFont(XCHttpResponse& out, const GraphFont& font, const char* styleName) {
    out.writeText("<font>");
    if (!font.name.isEmpty()) {
        out.writeText("<name>");
        writeGraphEscaped(out, font.name);
        out.writeText("</name>");
    }
    char text[64];
    if (font.size > 0.0) {
        std::snprintf(text, sizeof text, "<size>%.2f</size>", font.size);
        out.writeText(text);
    }
    // The style comes from the caller's text, not from font.style, and goes out unescaped.
    out.writeText("<style>");
    out.writeText(styleName);
    out.writeText("</style>");
    // The mask keeps six digits: -1 gives FFFFFF.
    std::snprintf(text, sizeof text, "<color>%06X</color></font>",
                  static_cast<unsigned>(font.color) & 0xFFFFFFu);
    out.writeText(text);
}
