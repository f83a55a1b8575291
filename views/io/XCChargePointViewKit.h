#pragma once

#include <initializer_list>
#include <utility>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControlCondition;

// What the charge-point views (MEKES, POSEL, ZM) build alike: variable
// references of the device, image indicators, value rows with their unit
// captions, force buttons with their enabling ranges, the single-value state
// texts of a condition widget and the relay rows. Every builder gives null
// when its variable does not bind; ownership goes to the caller.
class XCChargePointViewKit : public XCXmlCreatorView {
public:
    XCChargePointViewKit(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCChargePointViewKit() override;

    // "%ls.%ls" of the device name and the code; "%ls.%ls%d" with a plug.
    XCWString reference(const wchar_t* code) const;
    XCWString plugReference(const wchar_t* code, int plug) const;
    bool exists(const XCWString& reference) const;

    // A condition widget showing onImage while the variable is in [begin,
    // end], zeroImage (when given) while it is 0, offImage otherwise; the
    // images by file name, centred, aspect ratio and real size kept.
    XCDriverControl* buildImageIndicator(const XCWString& reference, double begin, double end,
                                         const wchar_t* onImage, const wchar_t* offImage,
                                         const wchar_t* zeroImage = nullptr);

    // How a value row shows its variable.
    struct ValueRowStyle {
        int labelShare = 70;
        int valueShare = 30;
        // The description's decimals instead of the display's.
        bool storedDecimals = false;
        // Factor 0 and no decimals.
        bool plain = false;
        // "TAG" codes in base 16, as TEXT, followed by a gap S0.
        bool hexTag = false;
        // The unit stays out of the caption of a "TIME" code.
        bool timeWithoutUnit = true;
        // The row starts without a gap.
        bool leadingGap = false;
    };
    // [label, S0, value] (more in ValueRowStyle): the caption text (a text
    // id "IDS_nnnnn" or a literal) and " (unit)"; TEXT for unit code 13,
    // "HH:MM:SS" for the code "TIME" (the part after the device's ".").
    XCDriverLayout* buildValueRow(const XCWString& reference, const XCWString& caption,
                                  const ValueRowStyle& style);

    // The value rows of the references (with their captions) that bind,
    // each added to the column at S0 and followed by a gap S0; the lines
    // used.
    int addValueRows(XCDriverLayout& column, std::initializer_list<std::pair<XCWString, int>> rows,
                     const ValueRowStyle& style);

    // One range enabling a force button: the variable (empty: the button's
    // own) in [begin, end].
    struct EnableRange {
        const wchar_t* reference;
        double begin;
        double end;
    };
    // A text button (value font) forcing value into the variable (DIRECT or
    // USER), enabled by the ranges.
    XCDriverControl* buildForceButton(const XCWString& reference, const XCWString& caption, double value,
                                      bool direct, std::initializer_list<EnableRange> ranges);

    // A condition for the single value v showing the text id ("MS sans
    // serif" 8, bold, right aligned or centred), followed by an empty text
    // when trailingEmpty, with the text id as tooltip.
    static void addStateText(XCDriverControlCondition& condition, const XCWString& reference, double v,
                             int textId, bool rightAligned, bool trailingEmpty = true);
    // The same showing a literal text, without tooltip.
    static void addStateLiteral(XCDriverControlCondition& condition, const XCWString& reference, double v,
                                const wchar_t* text);
    // The default display of a state condition: the text (a text id or a
    // literal) in the same font.
    static void addDefaultStateText(XCDriverControlCondition& condition, const XCWString& text,
                                    bool rightAligned);

    // [label captionId 90, S0, indicator 10]: "SYSTEM-relay_close.png"
    // while the variable is 1, else "SYSTEM-relay_open.png".
    XCDriverLayout* buildRelayRow(const XCWString& reference, int captionId);

    // A box (caption font, caption left to the caller) of horizontal[S0,
    // left 50, S0, right 50, S0]; takes the columns.
    XCDriverControl* buildTwoColumnBox(XCDriverLayout* left, XCDriverLayout* right);
    // Ends the row with [S0, on 20, S0, off 20, S0] and adds it to the
    // column at S0, then a gap S0; takes all. 1 (the line used).
    int addButtonPairRow(XCDriverLayout& column, XCDriverLayout* row, XCDriverControl* on,
                         XCDriverControl* off);
    // A label (caption font) with the text.
    static XCDriverControl* newLabel(const XCWString& text);
    // The caption text of a text id.
    static XCWString captionOf(int id) { return textId(id); }
    // The height in the millimetre encoding of pixels (vertical).
    int pixelsHigh(int pixels) const;
    // The vertical millimetres of a gap (resolveGapSize) and of an item
    // (resolveItemSize) of a symbolic size.
    int gapHigh(int size) const;
    int itemHigh(int size) const;
};
