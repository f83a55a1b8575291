#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCHttpResponse;
class XCViewSink;
class XmlNode;

// The font of a widget, tab sheet, option or condition display, and the
// "font" element written from it. The mask picks the children: 0x01 name,
// 0x02 size, 0x04 horizontalAlign, 0x08 verticalAlign, 0x10 color, 0x20
// style; they are written in the order name, size, style, horizontalAlign,
// verticalAlign, color.
class XCDriverControlFont {
public:
    enum Mask : uint16_t {
        MaskName = 0x01,
        MaskSize = 0x02,
        MaskHorizontalAlign = 0x04,
        MaskVerticalAlign = 0x08,
        MaskColor = 0x10,
        MaskStyle = 0x20,
        MaskDefault = 0x3C,
    };
    enum Style : int32_t { Normal = 0, Bold = 1, Italic = 2, ItalicBold = 3 };
    enum Align : int32_t { Left = 1, Right = 2, Top = 4, Bottom = 8, Center = 16 };

    // The fonts the view builders name. Widget: "Arial" 100.0, the default
    // of every widget. TabSheet: "Arial" 10.0, the default of a tab sheet.
    // View: "MS Sans serif" 8.0, the font of view and selection texts.
    // All of them colour 0, mask 60, centred, normal style.
    enum Named { Widget, TabSheet, View };
    static XCDriverControlFont named(Named which);
    // The view font with the style and alignments a builder names.
    static XCDriverControlFont viewFont(int style, int horizontalAlign, int verticalAlign);

    // The widget font.
    XCDriverControlFont();

    // Describes the "font" element (always written, empty for mask 0).
    void describe(XCViewSink& sink) const;

    int32_t style;
    XCWString name;
    double size;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    int32_t color;
    uint16_t mask;
};

// The "font" element under parent (nothing for a null parent), and its text
// form.
void writeFontXml(XmlNode* parent, const XCDriverControlFont& font);
void writeFontText(XCHttpResponse& out, const XCDriverControlFont& font);

// 0 "NORMAL", 1 "BOLD", 2 "ITALIC", 3 "ITALICBOLD"; any other code "".
const wchar_t* fontStyleWord(int style);
const char* fontStyleWordA(int style);
// 1 "LEFT", 2 "RIGHT", 4 "TOP", 8 "BOTTOM", 16 "CENTER"; any other code "".
const wchar_t* alignmentWord(int alignment);
const char* alignmentWordA(int alignment);
