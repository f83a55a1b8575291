#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlFont.h"

// A display that shows one of several images or texts by the value of a
// variable (kind 9), and may force values from there. Every condition is
// written, the default condition last; the client picks the one to show.
class XCDriverControlCondition : public XCDriverControl {
public:
    enum { kKind = 9 };
    struct SDisplay {
        SDisplay();
        ~SDisplay();
        SDisplay(const SDisplay&) = delete;
        SDisplay& operator=(const SDisplay&) = delete;
        // The file name pointer is kept, not copied.
        const wchar_t* imageFile;
        XCWString imageId;
        int32_t horizontalAlign;
        int32_t verticalAlign;
        bool maintainAspectRatio;
        bool maintainRealSize;
        // Empty for an image display.
        TextList texts;
        TextList tooltip;
        XCDriverControlFont font;
    };
    struct SForceValue {
        XCWString reference;
        double value;
    };
    struct SCondition {
        SCondition();
        ~SCondition();
        SCondition(const SCondition&) = delete;
        SCondition& operator=(const SCondition&) = delete;
        XCWString reference;
        double begin;
        double end;
        std::vector<SDisplay*> displays;
        std::vector<SForceValue*> forceValues;
        TextList requestMsg;
    };

    XCDriverControlCondition();
    ~XCDriverControlCondition() override;

    int getControlType() const override { return kKind; }
    // The widget's own font is never written; text displays carry theirs.
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    // Null, adding nothing, for an empty reference or an end below begin.
    SCondition* addCondition(const wchar_t* reference, double begin, double end);
    SCondition* getDefaultCondition() { return &m_default; }

    // Display adders: null, adding nothing, for a null condition.
    SDisplay* addConditionImage(SCondition* condition, const wchar_t* imageId, const wchar_t* imageFile,
                                int horizontalAlign, int verticalAlign, bool maintainAspectRatio,
                                bool maintainRealSize);
    SDisplay* addConditionTextFromTexts(SCondition* condition, const std::vector<XCText*>& texts,
                                        const wchar_t* fontName, double size, int style, int horizontalAlign,
                                        int verticalAlign, int color, int fontMask);
    SDisplay* addConditionTextFromText(SCondition* condition, const XCText& text, const wchar_t* fontName,
                                       double size, int style, int horizontalAlign, int verticalAlign,
                                       int color, int fontMask);
    // Also null for an empty list of strings.
    SDisplay* addConditionTextFromStrings(SCondition* condition, const std::vector<XCWString>& strings,
                                          const wchar_t* fontName, double size, int style,
                                          int horizontalAlign, int verticalAlign, int color, int fontMask);
    XCText* addDisplayTooltip(SDisplay* display, const wchar_t* text);
    XCText* addDisplayTooltipCopy(SDisplay* display, const XCText& text);
    XCText* addDisplayTooltipDateText(SDisplay* display, const XCDateTime& date);
    XCText* addDisplayTooltipNumberText(SDisplay* display, double value, int decimals, bool thousandSeparator,
                                        int leftPadding, int rightPadding);
    SForceValue* addConditionForceValue(SCondition* condition, const wchar_t* reference, double value);
    XCText* addConditionRequestMsgText(SCondition* condition, const wchar_t* text);

    const std::vector<SCondition*>& getConditions() const { return m_conditions; }

private:
    SDisplay* addTextDisplay(SCondition* condition, const wchar_t* fontName, double size, int style,
                             int horizontalAlign, int verticalAlign, int color, int fontMask);
    void describeCondition(XCViewSink& sink, const SCondition& condition, bool withRange) const;

    std::vector<SCondition*> m_conditions;
    SCondition m_default;
};
