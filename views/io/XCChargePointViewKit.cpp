/*
 * Builds the widgets and rows that charge-point views share and hands them to the caller for
 * placing. References are put together from the device name and a code; a builder that needs a
 * variable tries to bind it first and returns null before allocating anything. buildValueRow reads
 * the variable's description to choose unit, factor and decimals, and addValueRows runs it over a
 * list and counts the rows that came out. The state-text methods add to a condition widget the
 * caller already has, all through one helper that fixes the font.
 */
#include "views/io/XCChargePointViewKit.h"

#include <cwchar>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// The display type of a text value.
enum : int { ChargeKit_kDisplayText = 64, ChargeKit_kTextUnit = 13 };

// The code of a reference: the part after its first ".".
std::wstring chargeKitCode(const XCWString& reference) {
    // A null text counts as empty. "CP1.TIME2" gives "TIME2"; a reference without a dot comes back
    // whole, so the prefix tests in buildValueRow also work on a bare code.
    const std::wstring whole(reference.data() != nullptr ? reference.data() : L"");
    const size_t dot = whole.find(L'.');
    return dot == std::wstring::npos ? whole : whole.substr(dot + 1);
}

void chargeKitStateFont(std::vector<XCDriverControl::XCText*>& texts, XCDriverControlCondition& condition,
                        XCDriverControlCondition::SCondition* when, bool rightAligned,
                        const XCWString& tooltip) {
    XCDriverControlCondition::SDisplay* display = condition.addConditionTextFromTexts(
        when, texts, L"MS sans serif", 8.0, XCDriverControlFont::Bold,
        rightAligned ? XCDriverControlFont::Right : XCDriverControlFont::Center, XCDriverControlFont::Center,
        0, 60);
    // The tooltip hangs on the display just created, so it needs that call to have given one. An
    // empty tooltip is how the literal and default texts ask for none.
    if (display != nullptr && !tooltip.isEmpty())
        condition.addDisplayTooltip(display, tooltip.data());
}

} // namespace

XCChargePointViewKit::XCChargePointViewKit(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

XCChargePointViewKit::~XCChargePointViewKit() = default;

XCWString XCChargePointViewKit::reference(const wchar_t* code) const {
    XCWString out = device->getName();
    out += L".";
    out += code;
    return out;
}

// The plug number follows the code with no separator: device "CP1", code "STATE" and plug 2 give
// "CP1.STATE2".
XCWString XCChargePointViewKit::plugReference(const wchar_t* code, int plug) const {
    XCWString out = reference(code);
    out += XCWString(std::to_wstring(plug).c_str());
    return out;
}

bool XCChargePointViewKit::exists(const XCWString& id) const {
    // Binds a local variable object that ends with the call. The builders then hand the widgets
    // the reference text, not this binding.
    XCDriverVariable variable;
    variable.setReference(id);
    return variable.bind();
}

XCDriverControl* XCChargePointViewKit::buildImageIndicator(const XCWString& id, double begin, double end,
                                                           const wchar_t* onImage, const wchar_t* offImage,
                                                           const wchar_t* zeroImage) {
    if (!exists(id))
        return nullptr;
    XCDriverControlCondition* indicator = new XCDriverControlCondition();
    auto show = [&](XCDriverControlCondition::SCondition* when, const wchar_t* image) {
        indicator->addConditionImage(when, L"", image, XCDriverControlFont::Center,
                                     XCDriverControlFont::Center, true, true);
    };
    show(indicator->addCondition(id.data(), begin, end), onImage);
    // Zero gets a condition of its own. With begin 1, end 1 and a zeroImage, the value 1 shows
    // onImage, 0 shows zeroImage and 2 falls to the default.
    if (zeroImage != nullptr)
        show(indicator->addCondition(id.data(), 0, 0), zeroImage);
    // The default condition takes what no range matched, which includes 0 when no zeroImage was
    // given and [begin, end] leaves it out.
    show(indicator->getDefaultCondition(), offImage);
    return indicator;
}

XCDriverLayout* XCChargePointViewKit::buildValueRow(const XCWString& id, const XCWString& caption,
                                                    const ValueRowStyle& style) {
    XCDriverVariable variable;
    variable.setReference(id);
    VariableInfo info;
    // Binding alone is not enough: the unit, flags, factors and decimals used below all come from
    // info.
    if (!variable.bind() || !variable.getInfo(info))
        return nullptr;
    const std::wstring code = chargeKitCode(id);
    // Both tests look at the start of the code alone, so "TAG1" and "TIME2" count as well as the
    // bare words; a code shorter than the prefix compares unequal.
    const bool tag = style.hexTag && code.compare(0, 3, L"TAG") == 0;
    const bool time = code.compare(0, 4, L"TIME") == 0;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->displayType = info.unit == ChargeKit_kTextUnit || tag ? ChargeKit_kDisplayText : 0;
    const SelectionTypeSet mask = XCSelectionOffer::typesOf(info.flags);
    // The factor passed is the stored one less the displayed one: unitsFactor 0 with
    // displayUnitsFactor 3 passes -3. The plain style skips this and shows the value unscaled.
    if (style.plain)
        value->setVariable(id.data(), mask, 0, 0, false);
    else
        value->setVariable(id.data(), mask, info.unitsFactor - info.displayUnitsFactor,
                           style.storedDecimals ? info.decimals : info.displayDecimals, false);
    if (tag)
        value->setBase(16);
    if (time)
        value->setPattern(L"HH:MM:SS");
    setValueFont(*value);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    setCaptionFont(*label);
    label->addText(caption.data());
    XCWString unit;
    formatUnitText(unit, info.unit, info.displayUnitsFactor);
    // The unit goes in as separate texts after the caption; joined to it, a caption given as a
    // text id would no longer be a valid id.
    if (!unit.isEmpty() && !(time && style.timeWithoutUnit)) {
        label->addText(L" (");
        label->addText(unit.data());
        label->addText(L")");
    }
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    if (style.leadingGap)
        row->addGap(kSizeSymbol0);
    row->addControl(label, style.labelShare, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, style.valueShare, true);
    if (tag)
        row->addGap(kSizeSymbol0);
    return row;
}

int XCChargePointViewKit::addValueRows(XCDriverLayout& column,
                                       std::initializer_list<std::pair<XCWString, int>> rows,
                                       const ValueRowStyle& style) {
    // Counts the rows really added, so a height worked out from the result reserves no space for
    // variables that did not bind.
    int lines = 0;
    for (const auto& entry : rows) {
        XCDriverLayout* row = buildValueRow(entry.first, captionOf(entry.second), style);
        if (row == nullptr)
            continue;
        column.addOwnedLayout(row, kSizeSymbol0);
        column.addGap(kSizeSymbol0);
        ++lines;
    }
    return lines;
}

XCDriverControl* XCChargePointViewKit::buildForceButton(const XCWString& id, const XCWString& caption,
                                                        double value, bool direct,
                                                        std::initializer_list<EnableRange> ranges) {
    if (!exists(id))
        return nullptr;
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    setValueFont(*button);
    button->addText(caption.data());
    button->addVariable(id.data(), value, direct);
    // A null reference in a range means the button's own variable, so a button can be enabled by
    // the very value it forces. An empty list adds no enabling condition.
    for (const EnableRange& range : ranges)
        button->addEnableCondition(range.reference != nullptr ? range.reference : id.data(), range.begin,
                                   range.end);
    return button;
}

void XCChargePointViewKit::addStateText(XCDriverControlCondition& condition, const XCWString& id, double v,
                                        int textId, bool rightAligned, bool trailingEmpty) {
    const XCWString text = captionOf(textId);
    // Both texts live in this call's frame and the vector merely points at them, so the pointers
    // are good until the method returns.
    XCDriverControl::XCText shown(text.data());
    XCDriverControl::XCText empty(L"");
    std::vector<XCDriverControl::XCText*> texts{&shown};
    if (trailingEmpty)
        texts.push_back(&empty);
    // The range [v, v] makes the condition match one value.
    chargeKitStateFont(texts, condition, condition.addCondition(id.data(), v, v), rightAligned, text);
}

void XCChargePointViewKit::addStateLiteral(XCDriverControlCondition& condition, const XCWString& id, double v,
                                           const wchar_t* text) {
    XCDriverControl::XCText shown(text);
    std::vector<XCDriverControl::XCText*> texts{&shown};
    // Literal texts are right aligned without a choice, unlike the other two state-text methods.
    chargeKitStateFont(texts, condition, condition.addCondition(id.data(), v, v), true, XCWString());
}

void XCChargePointViewKit::addDefaultStateText(XCDriverControlCondition& condition, const XCWString& text,
                                               bool rightAligned) {
    XCDriverControl::XCText shown(text.data());
    std::vector<XCDriverControl::XCText*> texts{&shown};
    // Works on the widget's existing default condition instead of adding one, so the text stands
    // for the values that no added condition covers.
    chargeKitStateFont(texts, condition, condition.getDefaultCondition(), rightAligned, XCWString());
}

XCDriverLayout* XCChargePointViewKit::buildRelayRow(const XCWString& id, int captionId) {
    // With the range [1, 1] and no zero image, 0 and any value other than 1 show the open relay.
    XCDriverControl* indicator =
        buildImageIndicator(id, 1, 1, L"SYSTEM-relay_close.png", L"SYSTEM-relay_open.png");
    if (indicator == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(newLabel(captionOf(captionId)), 90, true);
    row->addGap(kSizeSymbol0);
    row->addControl(indicator, 10, true);
    return row;
}

XCDriverControl* XCChargePointViewKit::buildTwoColumnBox(XCDriverLayout* left, XCDriverLayout* right) {
    XCDriverLayoutHorizontal* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    // Both columns are handed over here in equal shares; the caller must not free them or place
    // them elsewhere afterwards.
    columns->addOwnedLayout(left, 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(right, 50);
    columns->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = columns;
    box->hide = false;
    setCaptionFont(*box);
    return box;
}

// The row comes in with its leading part already built and is finished before it goes to the
// column. The fixed result 1 can be added to the count from addValueRows.
int XCChargePointViewKit::addButtonPairRow(XCDriverLayout& column, XCDriverLayout* row, XCDriverControl* on,
                                           XCDriverControl* off) {
    row->addGap(kSizeSymbol0);
    row->addControl(on, 20, true);
    row->addGap(kSizeSymbol0);
    row->addControl(off, 20, true);
    row->addGap(kSizeSymbol0);
    column.addOwnedLayout(row, kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    return 1;
}

XCDriverControl* XCChargePointViewKit::newLabel(const XCWString& text) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    setCaptionFont(*label);
    label->addText(text.data());
    return label;
}

// Without metrics this and the two methods below give 0 instead of dereferencing null.
int XCChargePointViewKit::pixelsHigh(int pixels) const {
    return metrics != nullptr ? metrics->pixelsToMillimetres(pixels).cy : 0;
}

// Two steps: the symbolic size resolves to pixels, then those pixels are converted as in
// pixelsHigh. Only the vertical part (cy) is used in both.
int XCChargePointViewKit::gapHigh(int size) const {
    return metrics != nullptr ? metrics->pixelsToMillimetres(metrics->resolveGapSize(size).cy).cy : 0;
}

// Items resolve through resolveItemSize, so this and gapHigh are not interchangeable for the same
// symbol.
int XCChargePointViewKit::itemHigh(int size) const {
    return metrics != nullptr ? metrics->pixelsToMillimetres(metrics->resolveItemSize(size).cy).cy : 0;
}
