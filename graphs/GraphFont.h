#pragma once

#include "foundation/text/XCStringT.h"

class XCHttpResponse;

// A font of a graph document: a style code, a face, a size in points and an
// RGB colour.
struct GraphFont {
    int style = 0;
    XCWString name;
    double size = 0.0;
    int color = 0xFFFFFF;
};

// "<font>", the name (escaped) when not empty, "<size>%.2f</size>" when the
// size is above 0, "<style>" + styleName + "</style>", "<color>%06X</color>",
// "</font>". The callers name the style by their own table of codes.
void writeGraphFont(XCHttpResponse& out, const GraphFont& font, const char* styleName);
