/*
 * Builds the shared parts of the active filters' pages, while a derived class puts them together
 * in buildPages. A row starts as six variable ids from sideCodes or harmonicCodes, ordered N
 * phases 1 to 3 and then L. buildSideRow turns them into widgets and records these in the same
 * SideRow, so limits can be applied only after the row is built. The wide rows and the two headers
 * use the same column shares, and framePage stacks the headers over the content on that basis.
 */
#include "views/filters/XCViewXmlCreatorFilter.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlShowLogger.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The order is relied on by buildSideRow, which counts the first three as N and the rest as L.
const wchar_t* const kFilterSideSuffixes[6] = {L"I1N", L"I2N", L"I3N", L"I1L", L"I2L", L"I3L"};
// The conditions' face is spelled with a small "s".
const wchar_t* const kFilterConditionFace = L"MS sans serif";
const wchar_t* const kFilterFace = L"MS Sans serif";

} // namespace

XCViewXmlCreatorFilter::XCViewXmlCreatorFilter(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorFilter::~XCViewXmlCreatorFilter() = default;

int XCViewXmlCreatorFilter::createXml(XmlDocument& document, const XCWString&) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, XCWString(L"TEXT"), analog);
    if (!writeStatusOnlyIfNotRead(root))
        buildPages(root);
    return 1;
}

XCViewXmlCreatorFilter::SideRow XCViewXmlCreatorFilter::sideCodes(const wchar_t* prefix,
                                                                  bool frequency) const {
    SideRow side;
    for (int i = 0; i < 6; ++i) {
        XCWString code(prefix);
        // The whole test i == 0 && frequency selects the suffix. With prefix "HZ" and frequency
        // set, the codes run HZIN, HZI2N, HZI3N, HZI1L and so on.
        code += i == 0 && frequency ? L"IN" : kFilterSideSuffixes[i];
        side.ids.push_back(variableId(code));
    }
    return side;
}

XCViewXmlCreatorFilter::SideRow XCViewXmlCreatorFilter::harmonicCodes(int order) const {
    SideRow side;
    for (int i = 0; i < 6; ++i) {
        // The index gives both phase and side: for order 5, i = 4 has phase 4 % 3 + 1 = 2 and side
        // L, hence "ARM5A2L".
        const std::wstring code =
            L"ARM" + std::to_wstring(order) + L"A" + std::to_wstring(i % 3 + 1) + (i < 3 ? L"N" : L"L");
        side.ids.push_back(variableId(XCWString(code.c_str())));
    }
    return side;
}

// Besides returning the row, it appends the widgets it made to the lists in side. Use a fresh
// SideRow for each call, since a second call would add to the same lists.
XCDriverLayout* XCViewXmlCreatorFilter::buildSideRow(SideRow& side, const SVariableData& caption,
                                                     RowForm form, bool withUnit) {
    const bool summary = form == SummaryRow;
    const int share = summary ? 11 : 12;
    XCWString unit;
    std::vector<XCDriverControl*> values;
    // The button is created and placed even when none of the variables exists; it then holds no
    // references.
    XCDriverControlShowLogger* logger = new XCDriverControlShowLogger();
    for (size_t i = 0; i < side.ids.size(); ++i) {
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(side.ids[i], 0, &valueUnit);
        if (value) {
            setCentredValueFont(*value);
            // Only the first variable can supply the unit. If it is missing, the caption has none,
            // even when other phases have values.
            if (i == 0 && withUnit)
                unit = valueUnit;
            side.widgets.push_back(value);
            (i < 3 ? side.nWidgets : side.lWidgets).push_back(value);
            logger->addVariable(side.ids[i].data());
        }
        // Missing values are stored as null to keep the index equal to the column; dropping them
        // would shift the later phases and misplace the gap between the sides.
        values.push_back(value);
    }
    logger->addText(textId(217).data());
    setCentredFont(*logger);
    XCDriverControl* label = newCaptionLabel(caption, unit);
    if (summary)
        setCaptionFont(*label);
    else
        setCentredFont(*label);
    // Both forms fill 100: the summary row is 18 + 6 x 11 + 4 + 12, the wide row 12 + 6 x 12 + 2 +
    // 12 + 2.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (summary)
        row->addGap(kSizeSymbol0);
    row->addControl(label, summary ? 18 : 12, true);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i == 3)
            row->addGap(summary ? 4 : 2);
        if (values[i])
            row->addControl(values[i], share, true);
        else
            row->addGap(share);
    }
    row->addControl(logger, 12, true);
    row->addGap(summary ? kSizeSymbol0 : 2);
    return row;
}

// Takes any of the lists in a SideRow, so N and L can be given different limits. An empty list, as
// when no variable of a side exists, is left alone.
void XCViewXmlCreatorFilter::applyLimits(std::vector<XCDriverControl*>& widgets, const wchar_t* code,
                                         int flags) {
    if (widgets.empty())
        return;
    SVariableLimitData limits;
    limits.code = code;
    limits.flags = flags;
    applyVariableLimits(widgets, limits, XCWString());
}

XCDriverControl* XCViewXmlCreatorFilter::newLabel(const XCWString& text, FontSet font) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    switch (font) {
    case CaptionFont:
        setCaptionFont(*label);
        break;
    case HeaderFont:
        setCentredFont(*label);
        break;
    case BoldCaptionFont:
        // The one font set here directly, not by a helper of the base class.
        label->setFont(kFilterFace, 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Left,
                       XCDriverControlFont::Center, 0, 60);
        break;
    case RightValueFont:
        setValueFont(*label);
        break;
    }
    return label;
}

XCDriverControl* XCViewXmlCreatorFilter::newCondition(const XCWString& id, const FilterConditionText* texts,
                                                      size_t count, const wchar_t* defaultText,
                                                      int horizontalAlign) const {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    auto show = [&](XCDriverControlCondition::SCondition* when, const XCWString& text) {
        condition->addConditionTextFromStrings(when, {text}, kFilterConditionFace, 8.0,
                                               XCDriverControlFont::Bold, horizontalAlign,
                                               XCDriverControlFont::Center, 0, 60);
    };
    for (size_t i = 0; i < count; ++i) {
        const double value = texts[i].value;
        // The value is passed twice, as both ends of the range, so the text applies to that number
        // alone.
        show(condition->addCondition(id.data(), value, value), textId(texts[i].textId));
    }
    // The default is given as finished text, unlike the entries above, whose texts are looked up
    // by id.
    show(condition->getDefaultCondition(), XCWString(defaultText));
    return condition;
}

XCDriverControl* XCViewXmlCreatorFilter::newBitsLabel(unsigned value, bool filters) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    bool any = false;
    // Must be called before each entry's text: it writes the separator except the first time, and
    // remembers that an entry has begun.
    auto separate = [&] {
        if (any)
            label->addText(L" | ");
        any = true;
    };
    if (filters) {
        if (value == 0)
            label->addText(textId(32180).data());
        // Bit 0 is the third order and bit k the order 2k + 3, up to 25 for bit 11. A value of 5
        // has bits 0 and 2 set and reads "3h | 7h".
        if (value & 1u) {
            separate();
            label->addText(L"3h");
        }
        for (int k = 1; k <= 11; ++k)
            if (value & (1u << k)) {
                separate();
                label->addNumberText(2 * k + 3, 0, false, 0, 0);
                label->addText(L"h");
            }
    } else if ((value & 0xFFu) == 0) {
        label->addText(textId(32180).data());
    } else {
        // Text ids follow the bit numbers, so a value of 3 shows texts 35744 and 35745.
        for (int bit = 0; bit < 4; ++bit)
            if (value & (1u << bit)) {
                separate();
                label->addText(textId(35744 + bit).data());
            }
    }
    setValueFont(*label);
    return label;
}

unsigned XCViewXmlCreatorFilter::currentUnsigned(const XCWString& id) const {
    XCDriverVariable variable;
    variable.setReference(id);
    XCValue value;
    if (!variable.bind() || !variable.getValue(value))
        return 0;
    // A fraction is cut off, so 5.9 gives 5. Converting a negative double to unsigned is undefined
    // in C++, so negative numbers, and NaN, which fails the comparison, become 0. A caller cannot
    // tell a real 0 from a missing value.
    const double number = value.getDouble();
    return number > 0 ? static_cast<unsigned>(number) : 0u;
}

// Each side caption spans 36, the width of three wide values. With the 12 for the row caption, the
// 12 for the logger and two gaps of 2 this makes 100, as in a WideRow.
XCDriverLayout* XCViewXmlCreatorFilter::wideSideHeader() const {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(12);
    header->addControl(newLabel(textId(35652), HeaderFont), 36, true);
    header->addGap(2);
    // Text 35652 stands over the N columns and 35651 over the L columns, following the order of
    // the values.
    header->addControl(newLabel(textId(35651), HeaderFont), 36, true);
    header->addGap(2);
    header->addGap(12);
    return header;
}

XCDriverLayout* XCViewXmlCreatorFilter::widePhaseHeader() const {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(12);
    // Each pass adds three phases of 12 and a gap of 2, so both sides take 76, and the gaps of 12
    // at the ends complete 100.
    for (int side = 0; side < 2; ++side) {
        for (int id : {153, 154, 155})
            header->addControl(newLabel(textId(id), HeaderFont), 12, true);
        header->addGap(2);
    }
    header->addGap(12);
    return header;
}

XCDriverControl* XCViewXmlCreatorFilter::hiddenBox(XCDriverLayout* layout) const {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = true;
    box->layout = layout;
    return box;
}

// Puts both headers into hidden boxes of one row's height and gives the content the whole
// remaining share. All three lie in the same column, so the headings match the values only if the
// content's rows use the wide shares.
XCDriverLayout* XCViewXmlCreatorFilter::framePage(XCDriverLayout* sides, XCDriverLayout* phases,
                                                  XCDriverLayout* content) const {
    XCDriverControlBox* contentBox = new XCDriverControlBox();
    contentBox->layout = content;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(hiddenBox(sides), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(hiddenBox(phases), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(contentBox, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}
