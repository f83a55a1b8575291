#include "views/framework/XCDriverControlFont.h"

#include "http/wire/XCHttpResponse.h"
#include "views/framework/XCViewSink.h"

namespace {

struct FontNamedEntry {
    const wchar_t* face;
    double size;
};

// The named fonts of the view documents, one table.
const FontNamedEntry kFontNamedTable[] = {
    {L"Arial", 100.0},       // Widget
    {L"Arial", 10.0},        // TabSheet
    {L"MS Sans serif", 8.0}, // View
};

} // namespace

XCDriverControlFont XCDriverControlFont::named(Named which) {
    XCDriverControlFont font;
    const FontNamedEntry& entry = kFontNamedTable[which];
    font.name = entry.face;
    font.size = entry.size;
    return font;
}

XCDriverControlFont XCDriverControlFont::viewFont(int style, int horizontalAlign, int verticalAlign) {
    XCDriverControlFont font = named(View);
    font.style = style;
    font.horizontalAlign = horizontalAlign;
    font.verticalAlign = verticalAlign;
    return font;
}

XCDriverControlFont::XCDriverControlFont()
    : style(Normal), name(L"Arial"), size(100.0), horizontalAlign(Center), verticalAlign(Center), color(0),
      mask(MaskDefault) {}

void XCDriverControlFont::describe(XCViewSink& sink) const {
    if (!sink.isOpen())
        return;
    sink.open(L"font");
    if (mask & MaskName)
        sink.leaf(L"name", name);
    if (mask & MaskSize)
        sink.leafDouble(L"size", "%.2f", size);
    if (mask & MaskStyle)
        sink.leaf(L"style", fontStyleWord(style));
    if (mask & MaskHorizontalAlign)
        sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    if (mask & MaskVerticalAlign)
        sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    if (mask & MaskColor)
        sink.leafHex6(L"color", color);
    sink.close();
}

void writeFontXml(XmlNode* parent, const XCDriverControlFont& font) {
    XCViewDomSink sink(parent);
    font.describe(sink);
}

void writeFontText(XCHttpResponse& out, const XCDriverControlFont& font) {
    XCViewTextSink sink(&out);
    font.describe(sink);
}

const wchar_t* fontStyleWord(int style) {
    switch (style) {
    case XCDriverControlFont::Normal:
        return L"NORMAL";
    case XCDriverControlFont::Bold:
        return L"BOLD";
    case XCDriverControlFont::Italic:
        return L"ITALIC";
    case XCDriverControlFont::ItalicBold:
        return L"ITALICBOLD";
    default:
        return L"";
    }
}

const char* fontStyleWordA(int style) {
    switch (style) {
    case XCDriverControlFont::Normal:
        return "NORMAL";
    case XCDriverControlFont::Bold:
        return "BOLD";
    case XCDriverControlFont::Italic:
        return "ITALIC";
    case XCDriverControlFont::ItalicBold:
        return "ITALICBOLD";
    default:
        return "";
    }
}

const wchar_t* alignmentWord(int alignment) {
    switch (alignment) {
    case XCDriverControlFont::Left:
        return L"LEFT";
    case XCDriverControlFont::Right:
        return L"RIGHT";
    case XCDriverControlFont::Top:
        return L"TOP";
    case XCDriverControlFont::Bottom:
        return L"BOTTOM";
    case XCDriverControlFont::Center:
        return L"CENTER";
    default:
        return L"";
    }
}

const char* alignmentWordA(int alignment) {
    switch (alignment) {
    case XCDriverControlFont::Left:
        return "LEFT";
    case XCDriverControlFont::Right:
        return "RIGHT";
    case XCDriverControlFont::Top:
        return "TOP";
    case XCDriverControlFont::Bottom:
        return "BOTTOM";
    case XCDriverControlFont::Center:
        return "CENTER";
    default:
        return "";
    }
}
