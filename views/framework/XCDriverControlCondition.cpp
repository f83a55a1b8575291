/*
 * Collects value ranges, each with displays, forced values and a request message, and writes them
 * as a "valueCondition" element. Callers first get a condition, from addCondition or the built-in
 * default, then pass it to the adders, which allocate parts the condition owns. Displays returned
 * by those adders can in turn be given tooltips. Nothing here evaluates a variable: describe
 * writes the ranges in the order they were added and the default after them.
 */
#include "views/framework/XCDriverControlCondition.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlCondition::SDisplay::SDisplay()
    : imageFile(nullptr), horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true),
      maintainRealSize(true) {}

// Texts and tooltip are raw pointers owned by this display, which is why the adders store copies
// of texts they are handed.
XCDriverControlCondition::SDisplay::~SDisplay() {
    deleteTextList(texts);
    deleteTextList(tooltip);
}

XCDriverControlCondition::SCondition::SCondition() : begin(0.0), end(0.0) {}

// Deleting a condition takes its displays and forced values along, so pointers returned by the
// adders live no longer than the condition.
XCDriverControlCondition::SCondition::~SCondition() {
    for (SDisplay* display : displays)
        delete display;
    for (SForceValue* forceValue : forceValues)
        delete forceValue;
    deleteTextList(requestMsg);
}

XCDriverControlCondition::XCDriverControlCondition() = default;

XCDriverControlCondition::~XCDriverControlCondition() {
    // Only added conditions are on the heap; the default is a member and cleans up through its own
    // destructor.
    for (SCondition* condition : m_conditions)
        delete condition;
}

XCDriverControlCondition::SCondition* XCDriverControlCondition::addCondition(const wchar_t* reference,
                                                                             double begin, double end) {
    // Equal bounds pass, so 5 to 5 describes a single value, while 5 to 4 is refused. Callers must
    // be ready for null, which the adders taking a condition accept and answer with null.
    if (!reference || !*reference || end < begin)
        return nullptr;
    SCondition* condition = new SCondition();
    condition->reference = XCWString(reference);
    condition->begin = begin;
    condition->end = end;
    m_conditions.push_back(condition);
    return condition;
}

XCDriverControlCondition::SDisplay*
XCDriverControlCondition::addConditionImage(SCondition* condition, const wchar_t* imageId,
                                            const wchar_t* imageFile, int horizontalAlign, int verticalAlign,
                                            bool maintainAspectRatio, bool maintainRealSize) {
    if (!condition)
        return nullptr;
    SDisplay* display = new SDisplay();
    display->imageId = XCWString(imageId ? imageId : L"");
    // Only the pointer is stored, so the file name has to stay valid until the last describe call;
    // the image id, by contrast, is copied.
    display->imageFile = imageFile;
    display->horizontalAlign = horizontalAlign;
    display->verticalAlign = verticalAlign;
    display->maintainAspectRatio = maintainAspectRatio;
    display->maintainRealSize = maintainRealSize;
    condition->displays.push_back(display);
    return display;
}

XCDriverControlCondition::SDisplay*
XCDriverControlCondition::addTextDisplay(SCondition* condition, const wchar_t* fontName, double size,
                                         int style, int horizontalAlign, int verticalAlign, int color,
                                         int fontMask) {
    // Uses condition unchecked: the public text adders test for null before calling. The display
    // comes back without texts, and the caller fills them in, since describe tells text from image
    // displays by that list.
    SDisplay* display = new SDisplay();
    display->font.name = XCWString(fontName ? fontName : L"");
    display->font.size = size;
    display->font.style = style;
    display->font.horizontalAlign = horizontalAlign;
    display->font.verticalAlign = verticalAlign;
    display->font.color = color;
    // Only the low 16 bits survive, so 0x10004 would be stored as 0x0004.
    display->font.mask = static_cast<uint16_t>(fontMask);
    condition->displays.push_back(display);
    return display;
}

XCDriverControlCondition::SDisplay* XCDriverControlCondition::addConditionTextFromTexts(
    SCondition* condition, const std::vector<XCText*>& texts, const wchar_t* fontName, double size, int style,
    int horizontalAlign, int verticalAlign, int color, int fontMask) {
    if (!condition)
        return nullptr;
    SDisplay* display =
        addTextDisplay(condition, fontName, size, style, horizontalAlign, verticalAlign, color, fontMask);
    // Each text is duplicated because the display deletes its own; the caller keeps ownership of
    // the originals. Null entries are skipped.
    for (const XCText* text : texts) {
        if (text)
            display->texts.push_back(new XCText(*text));
    }
    return display;
}

XCDriverControlCondition::SDisplay* XCDriverControlCondition::addConditionTextFromText(
    SCondition* condition, const XCText& text, const wchar_t* fontName, double size, int style,
    int horizontalAlign, int verticalAlign, int color, int fontMask) {
    if (!condition)
        return nullptr;
    SDisplay* display =
        addTextDisplay(condition, fontName, size, style, horizontalAlign, verticalAlign, color, fontMask);
    display->texts.push_back(new XCText(text));
    return display;
}

XCDriverControlCondition::SDisplay* XCDriverControlCondition::addConditionTextFromStrings(
    SCondition* condition, const std::vector<XCWString>& strings, const wchar_t* fontName, double size,
    int style, int horizontalAlign, int verticalAlign, int color, int fontMask) {
    // Tested before anything is allocated, so a refused call leaves the condition unchanged.
    if (!condition || strings.empty())
        return nullptr;
    SDisplay* display =
        addTextDisplay(condition, fontName, size, style, horizontalAlign, verticalAlign, color, fontMask);
    for (const XCWString& string : strings)
        display->texts.push_back(new XCText(string.data()));
    return display;
}

XCDriverControl::XCText* XCDriverControlCondition::addDisplayTooltip(SDisplay* display, const wchar_t* text) {
    if (!display)
        return nullptr;
    // Repeated calls append, and all the texts end up in one tooltip element in call order.
    display->tooltip.push_back(new XCText(text));
    return display->tooltip.back();
}

XCDriverControl::XCText* XCDriverControlCondition::addDisplayTooltipCopy(SDisplay* display,
                                                                         const XCText& text) {
    if (!display)
        return nullptr;
    display->tooltip.push_back(new XCText(text));
    return display->tooltip.back();
}

XCDriverControl::XCText* XCDriverControlCondition::addDisplayTooltipDateText(SDisplay* display,
                                                                             const XCDateTime& date) {
    if (!display)
        return nullptr;
    display->tooltip.push_back(new XCText(date));
    return display->tooltip.back();
}

XCDriverControl::XCText* XCDriverControlCondition::addDisplayTooltipNumberText(SDisplay* display,
                                                                               double value, int decimals,
                                                                               bool thousandSeparator,
                                                                               int leftPadding,
                                                                               int rightPadding) {
    if (!display)
        return nullptr;
    display->tooltip.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return display->tooltip.back();
}

XCDriverControlCondition::SForceValue*
XCDriverControlCondition::addConditionForceValue(SCondition* condition, const wchar_t* reference,
                                                 double value) {
    if (!condition)
        return nullptr;
    // A null reference is stored as an empty one, and the entry is still added and written.
    condition->forceValues.push_back(new SForceValue{XCWString(reference ? reference : L""), value});
    return condition->forceValues.back();
}

XCDriverControl::XCText* XCDriverControlCondition::addConditionRequestMsgText(SCondition* condition,
                                                                              const wchar_t* text) {
    if (!condition)
        return nullptr;
    condition->requestMsg.push_back(new XCText(text));
    return condition->requestMsg.back();
}

// Shared by the ranged conditions and the default; withRange is false for the default, whose
// reference and bounds carry no meaning and are left out.
void XCDriverControlCondition::describeCondition(XCViewSink& sink, const SCondition& condition,
                                                 bool withRange) const {
    sink.open(L"condition");
    if (withRange) {
        sink.open(L"variable");
        sink.leaf(L"id", condition.reference);
        sink.close();
        // Bounds are written with two decimals, so a begin of 1.234 reaches the output as 1.23.
        sink.leafDouble(L"begin", "%.2f", condition.begin);
        sink.leafDouble(L"end", "%.2f", condition.end);
    }
    for (const SDisplay* display : condition.displays) {
        // The text list alone selects the form: with one text or more the image fields are ignored
        // and the display's own font follows the texts.
        if (display->texts.empty()) {
            describeImage(sink, display->imageId.isEmpty() ? nullptr : display->imageId.data(),
                          display->imageFile, display->horizontalAlign, display->verticalAlign,
                          display->maintainAspectRatio, display->maintainRealSize, L"image");
        } else {
            describeTextList(sink, display->texts);
            display->font.describe(sink);
        }
        // Written right after the content of its display and still inside the condition, since
        // displays have no enclosing element; the order is what ties a tooltip to its display.
        if (!display->tooltip.empty()) {
            sink.open(L"tooltip");
            describeTextList(sink, display->tooltip);
            sink.close();
        }
    }
    if (!condition.forceValues.empty()) {
        sink.open(L"forceValues");
        for (const SForceValue* forceValue : condition.forceValues) {
            sink.open(L"variable");
            sink.leaf(L"id", forceValue->reference);
            sink.leafDouble(L"value", "%.2f", forceValue->value);
            sink.close();
        }
        // The request message is nested inside forceValues, so it is written only for a condition
        // with at least one forced value.
        if (!condition.requestMsg.empty()) {
            sink.open(L"requestMsg");
            describeTextList(sink, condition.requestMsg);
            sink.close();
        }
        sink.close();
    }
    sink.close();
}

void XCDriverControlCondition::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"valueCondition");
    describeCommon(sink, size, false);
    for (const SCondition* condition : m_conditions) {
        // A condition without displays is left out entirely, including its forced values and
        // message.
        if (!condition->displays.empty())
            describeCondition(sink, *condition, true);
    }
    // The default follows the same rule: until a display is added to it, no rangeless condition
    // appears.
    if (!m_default.displays.empty())
        describeCondition(sink, m_default, false);
    sink.close();
}
