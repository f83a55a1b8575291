/*
 * Builds the TEXT and ANALOG pages as trees of layouts, controls and gaps, then writes each tree
 * under the given XML root. One table of four magnitudes feeds both pages: a single SVariableData
 * is refilled for each entry and passed to a row builder or a box builder. Those builders return
 * null when the variable gives no widget, and the page builders then leave the item out or put a
 * gap in its place. Layouts are made with new and handed to their parent, while the outermost page
 * lives on the stack and must be written before its method returns.
 */
#include "views/meters/XCViewXmlCreatorLG.h"

#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The groups of instantaneous and maximum values: caption text id (TEXT),
// caption text id (ANALOG), magnitude, limit code and flags.
struct LgGroup {
    int textCaptionId;
    int analogCaptionId;
    int magnitude;
    // Copied into the group's limits by lgSetGroup, which also accepts null for a group without a
    // code.
    const wchar_t* limitCode;
    // Besides travelling with the limits, the flags pick the bar type in buildBarBox, where only a
    // value of exactly 0x20 makes a difference.
    int limitFlags;
};

// The order matters: TEXT lists the rows in this order, and ANALOG pairs entries by position, 0
// with 1 in its first row and 2 with 3 in its second.
const LgGroup kLgGroups[4] = {{157, 342, 0, L"VPN", 6},
                              {135, 135, 4, L"HZ", 6},
                              {24510, 24510, 5, L"A", 2},
                              {24535, 24535, 9, L"AP", 2}};

// The index of a group's mnemonic: the frequency has none ("HZI").
int lgIndex(int magnitude) {
    // Magnitude 4 gives -1 and any other gives 0. Instantaneous and maximum lookups must both use
    // this index, or the frequency's names would not match.
    return magnitude == 4 ? -1 : 0;
}

// Overwrites the caption, magnitude, kind, indexes and limits, so that one group object can be
// reused in a loop. The texts are cleared first because addCaptionId adds to them, and the
// previous entry's caption would otherwise stay. A null limit code becomes an empty string.
void lgSetGroup(XCXmlCreatorView::SVariableData& group, int captionId, int magnitude,
                const wchar_t* limitCode, int limitFlags) {
    group.clearTexts();
    group.addCaptionId(captionId);
    group.magnitude = magnitude;
    group.kind = 0;
    group.firstIndex = lgIndex(magnitude);
    group.lastIndex = group.firstIndex;
    group.limits.code = limitCode ? limitCode : L"";
    group.limits.flags = limitFlags;
    group.limits.threePhaseTotal = false;
}

} // namespace

XCViewXmlCreatorLG::XCViewXmlCreatorLG(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

int XCViewXmlCreatorLG::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// ------------------------------------------------------------------- TEXT

void XCViewXmlCreatorLG::buildTextView(XmlNode* root) {
    // The tree is built from the inside out. The shares of this row add up to 15 + 70 + 15 = 100,
    // which centres the content.
    XCDriverLayout* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addGap(15);
    middle->addOwnedLayout(buildTextContent(), 70);
    middle->addGap(15);
    middle->addGap(kSizeSymbol0);
    XCDriverLayout* reset = new XCDriverLayoutHorizontal(metrics);
    reset->addGap(kSizeSymbol0);
    reset->addGap(15);
    // Here the shares are 15 + 35 + 50 = 100: the same 15 on the left as the content above, so the
    // button sits near its left edge instead of in the middle.
    reset->addGap(kSizeSymbol0);
    reset->addControl(newResetButton(), 35, true);
    reset->addGap(50);
    reset->addGap(kSizeSymbol0);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addGap(15);
    column->addOwnedLayout(middle, 70);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(reset, kSizeSymbol0);
    column->addGap(15);
    column->addGap(kSizeSymbol0);
    // The page is a local object and takes over the whole column, so writeXml has to run before
    // the method ends.
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

// Stacks the column captions above whichever of the two boxes exist. A missing box is dropped
// together with its weight, so the remaining one shares the height with nothing.
XCDriverLayout* XCViewXmlCreatorLG::buildTextContent() {
    XCDriverControl* values = buildValuesBox();
    XCDriverControl* output = buildDigitalOutputBox();
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    // The gaps and the shares 40, 30, 30 repeat those of buildInstantMaxRow, which keeps the two
    // captions above their value columns. Change both places together.
    header->addGap(40);
    for (int id : {138, 136}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(id).data());
        setHeaderFont(*label);
        header->addGap(kSizeSymbol1);
        header->addControl(label, 30, true);
    }
    header->addGap(kSizeSymbol0);
    XCDriverControlBox* headerBox = new XCDriverControlBox();
    headerBox->hide = true;
    headerBox->layout = header;
    // The two vectors run in parallel: a box and its weight are pushed together, so equal
    // positions belong together. With both present the split is 3 to 1.
    std::vector<XCDriverControl*> boxes;
    std::vector<int> weights;
    if (values) {
        boxes.push_back(values);
        weights.push_back(3);
    }
    if (output) {
        boxes.push_back(output);
        weights.push_back(1);
    }
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addControl(headerBox, kSizeSymbol1, true);
    content->addOwnedLayout(buildWeightedColumn(boxes, weights, kSizeSymbol0), 100);
    return content;
}

// Collects up to four instantaneous and maximum rows and two energy rows, and returns null instead
// of an empty box when none could be built.
XCDriverControl* XCViewXmlCreatorLG::buildValuesBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (const LgGroup& g : kLgGroups) {
        lgSetGroup(group, g.textCaptionId, g.magnitude, g.limitCode, g.limitFlags);
        if (XCDriverLayout* row = buildInstantMaxRow(group))
            rows.push_back(row);
    }
    // Pairs of caption text id and magnitude. These rows have no limits, hence the null code and
    // the flags of -1 below.
    const int energies[2][2] = {{129, 34}, {32247, 36}};
    for (const auto& energy : energies) {
        lgSetGroup(group, energy[0], energy[1], nullptr, -1);
        if (XCDriverLayout* row = buildEnergyRow(group))
            rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    return buildLayoutsBox(textId(3329).data(), rows, false, -1, true);
}

// Makes one row with the kinds 0 and 1 of a magnitude side by side. One existing value is enough
// to keep the row; it is dropped only when both are missing.
XCDriverLayout* XCViewXmlCreatorLG::buildInstantMaxRow(SVariableData& group) {
    std::vector<XCDriverControl*> values;
    XCWString unit;
    for (int kind = 0; kind <= 1; ++kind) {
        XCWString own;
        XCDriverControl* value =
            newValueWidget(variableId(mnemonic(group.magnitude, kind, lgIndex(group.magnitude))), 0, &own);
        // The first unit that is not empty wins, so the caption still gets a unit when only the
        // maximum exists.
        if (value && unit.isEmpty())
            unit = own;
        values.push_back(value);
    }
    if (!values[0] && !values[1])
        return nullptr;
    // The vector may still hold one null here, as its positions stand for the two columns.
    applyVariableLimits(values, group.limits, XCWString());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit, UnitJoined), 40, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol1);
        // A gap of the same share replaces a missing value, otherwise the other one would slide
        // under the wrong caption.
        if (value)
            row->addControl(value, 30, true);
        else
            row->addGap(30);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// The mnemonic is asked for with -1 as kind and index, so the index that lgSetGroup stored is not
// used for the lookup.
XCDriverLayout* XCViewXmlCreatorLG::buildEnergyRow(SVariableData& group) {
    XCWString unit;
    XCDriverControl* value = newRawValueWidget(variableId(mnemonic(group.magnitude, -1, -1)), 3, &unit);
    if (!value)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit, UnitJoined), 40, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 30, true);
    row->addGap(kSizeSymbol0);
    // Fills the share of the maximum column, which an energy does not have: 40 + 30 + 30 = 100 as
    // in the rows above it.
    row->addGap(30);
    row->addGap(kSizeSymbol0);
    return row;
}

// Wraps the one output row in a vector because buildLayoutsBox takes a list, and returns null if
// the output has no widget.
XCDriverControl* XCViewXmlCreatorLG::buildDigitalOutputBox() {
    SVariableData group;
    group.addCaptionId(573, 1);
    group.magnitude = 55;
    std::vector<XCDriverLayout*> rows;
    if (XCDriverLayout* row = buildOutputRow(group))
        rows.push_back(row);
    if (rows.empty())
        return nullptr;
    return buildLayoutsBox(textId(571).data(), rows, false, -1, true);
}

XCDriverLayout* XCViewXmlCreatorLG::buildOutputRow(SVariableData& group) {
    // Index 1 agrees with the number given to the caption, and buildOutputValueBox reads the same
    // variable for ANALOG.
    XCDriverControl* value = newRawValueWidget(variableId(mnemonic(group.magnitude, -1, 1)), 3, nullptr);
    if (!value)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, XCWString()), 36, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 64, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// ----------------------------------------------------------------- ANALOG

void XCViewXmlCreatorLG::buildAnalogView(XmlNode* root) {
    // Filled in table order. An entry may be null, which buildRowOfPresent has to cope with.
    XCDriverControl* bars[4];
    SVariableData group;
    for (int i = 0; i < 4; ++i) {
        const LgGroup& g = kLgGroups[i];
        lgSetGroup(group, g.analogCaptionId, g.magnitude, g.limitCode, g.limitFlags);
        bars[i] = buildBarBox(group);
    }
    XCDriverControl* active = buildEnergyValueBox(34);
    XCDriverControl* partial = buildEnergyValueBox(36);
    // The group still carries the caption of the last bar, so its texts are cleared before the
    // output's caption is added.
    group.clearTexts();
    group.addCaptionId(573, 1);
    group.magnitude = 55;
    XCDriverControl* output = buildOutputValueBox(group);
    XCDriverLayout* rows[4] = {
        buildRowOfPresent({bars[0], bars[1]}, false), buildRowOfPresent({bars[2], bars[3]}, false),
        buildRowOfPresent({active, partial}, false), buildRowOfPresent({output}, false)};
    XCDriverLayout* reset = new XCDriverLayoutHorizontal(metrics);
    reset->addGap(kSizeSymbol0);
    reset->addControl(newResetButton(), 50, true);
    reset->addGap(50);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    // Four rows of 25 fill the page. A missing row leaves a gap of 25, so the others keep their
    // height and place.
    for (XCDriverLayout* row : rows) {
        if (row) {
            page.addGap(kSizeSymbol0);
            page.addOwnedLayout(row, 25);
        } else {
            page.addGap(25);
        }
    }
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(reset, kSizeSymbol0);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

// Shows the instantaneous value (kind 0) as a bar and adds the maximum (kind 1) as a mark on it.
// Without the instantaneous value there is no box, even if a maximum exists.
XCDriverControl* XCViewXmlCreatorLG::buildBarBox(SVariableData& group) {
    const int index = lgIndex(group.magnitude);
    const XCWString instantId = variableId(mnemonic(group.magnitude, 0, index));
    XCWString unit;
    XCDriverControl* widget = newBarWidget(instantId, group.limits.flags == 0x20 ? 32 : 0, &unit);
    if (!widget)
        return nullptr;
    // The cast is not checked at run time: it relies on newBarWidget returning an
    // XCDriverControlBar.
    auto* bar = static_cast<XCDriverControlBar*>(widget);
    bar->orientation = 2;
    bar->addText(L"  ");
    addBarMark(bar, variableId(mnemonic(group.magnitude, 1, index)), instantId, XCDriverControlFont::Right);
    // applyVariableLimits works on a list, so the single bar is wrapped in one.
    std::vector<XCDriverControl*> bars{bar};
    applyVariableLimits(bars, group.limits, XCWString());
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // Equal gaps above and below centre the bar in the height of the box.
    layout->addGap(50);
    layout->addControl(bar, kSizeSymbol7, true);
    layout->addGap(50);
    return newCaptionedBox(group, unit, layout);
}

// Magnitude 34 gets caption 24502 and any other gets 32247, so a further energy would need its own
// case here.
XCDriverControl* XCViewXmlCreatorLG::buildEnergyValueBox(int magnitude) {
    return buildSingleValueBox(magnitude == 34 ? 24502 : 32247, magnitude, 3, true, UnitJoined);
}

// Reads the same variable as buildOutputRow but centres the value, between two gaps of 50, in a
// box captioned from the group.
XCDriverControl* XCViewXmlCreatorLG::buildOutputValueBox(SVariableData& group) {
    XCDriverControl* value = newRawValueWidget(variableId(mnemonic(group.magnitude, -1, 1)), 3, nullptr);
    if (!value)
        return nullptr;
    setCentredValueFont(*value);
    XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    line->addControl(value, 100, true);
    line->addGap(kSizeSymbol0);
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(50);
    layout->addOwnedLayout(line, kSizeSymbol1);
    layout->addGap(50);
    return newCaptionedBox(group, XCWString(), layout);
}
