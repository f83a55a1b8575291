/*
 * Builds the single-page XML view of the regulator as a tree of layouts and controls, then writes
 * that tree under the document's root. createXml hands control to the base class, and the
 * overridden hooks bring it back here: writeModelPrelude stores the images and sizes the image
 * cell, while the text and analog hooks both end in buildView. buildView asks a builder for each
 * captioned box and arranges the boxes by shares that add up to 100. The builders read images,
 * cellWidth and cellHeight, so the prelude has to run before them.
 */
#include "views/filters/XCViewXmlCreatorGASOL.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlNode.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The order must follow the Image enum: writeModelPrelude stores the id of file i in images[i],
// and the builders pick by enumerator, so images[EnergyNone] is the sixth name here. Swapping
// entries in one place alone still compiles but shows the wrong picture, and a list shorter than
// kImages would be read past its end.
const wchar_t* const kGasolImageFiles[] = {
    L"GASOL-status_grayed.png",     L"GASOL-status_on.png",        L"GASOL-status_disabled.png",
    L"GASOL-energy_capacitive.png", L"GASOL-energy_inductive.png", L"GASOL-energy_none.png",
};

// The measurement rows: magnitude, caption, limit code and flags; all of
// the instantaneous three-phase value.
const struct {
    // Combined with kind 0 and index 3 in buildMeasureRow to form the variable's mnemonic.
    int magnitude;
    int captionId;
    const wchar_t* limitCode;
    int limitFlags;
} kGasolMeasures[] = {
    {5, 24510, L"A", 2},
    {8, 127, L"DA", 2},
    {19, 32961, L"COS", 32},
};

// The condition texts' font; its face is written "MS sans serif".
void addConditionText(XCDriverControlCondition& condition, XCDriverControlCondition::SCondition* when,
                      const XCWString& text) {
    // The call takes a list of strings, so the one text is wrapped in a vector.
    condition.addConditionTextFromStrings(when, std::vector<XCWString>{text}, L"MS sans serif", 8.0,
                                          XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                          XCDriverControlFont::Center, 0, 60);
}

void addConditionImage(XCDriverControlCondition& condition, XCDriverControlCondition::SCondition* when,
                       const XCWString& image) {
    // The image is named by the id that writeDocumentImage returned, not by its file name, and an
    // empty id is passed on unchecked.
    condition.addConditionImage(when, image.data(), nullptr, XCDriverControlFont::Center,
                                XCDriverControlFont::Center, true, true);
}

} // namespace

// These starting sizes stay in force when there are no metrics or no image could be written,
// because writeModelPrelude then leaves the cell alone.
XCViewXmlCreatorGASOL::XCViewXmlCreatorGASOL(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn), cellWidth(fontHeightMm()), cellHeight(fontHeightMm()) {}

XCViewXmlCreatorGASOL::~XCViewXmlCreatorGASOL() = default;

int XCViewXmlCreatorGASOL::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorGASOL::writeModelPrelude(XmlNode* root) {
    for (int i = 0; i < kImages; ++i) {
        // The returned id is kept even when it is empty; an empty one merely skips the sizing
        // below.
        images[i] = writeDocumentImage(root, kGasolImageFiles[i]);
        if (images[i].isEmpty() || !metrics)
            continue;
        // The images are 40 by 40 pixels, shown in a cell 2 pixels larger;
        // a more negative size is a larger one.
        const XCDriverLayoutMetrics::SizePair cell = metrics->pixelsToMillimetres(40 + 2);
        // Keeping the smaller number keeps the larger cell: starting from -4, a measured -11
        // replaces it and a measured -3 does not. Each image is measured with the same 42 pixels,
        // so further rounds change nothing.
        if (cell.cx < cellWidth)
            cellWidth = cell.cx;
        if (cell.cy < cellHeight)
            cellHeight = cell.cy;
    }
}

XCDriverControl* XCViewXmlCreatorGASOL::newBox(int captionId, XCDriverLayout* layout) const {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = layout;
    return box;
}

// cellHeight is read when the column is built, so a later change to it would not reach columns
// that already exist.
XCDriverLayout* XCViewXmlCreatorGASOL::cellColumn(XCDriverControl* image) const {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(image, cellHeight, true);
    column->addGap(50);
    return column;
}

XCDriverControl* XCViewXmlCreatorGASOL::newStatusCondition(const XCWString& id) const {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    // The value 1 is passed twice, as both ends of the matching range. The default below also
    // covers 0.
    addConditionImage(*condition, condition->addCondition(id.data(), 1, 1), images[StatusOn]);
    addConditionImage(*condition, condition->getDefaultCondition(), images[StatusGrayed]);
    return condition;
}

XCDriverLayout* XCViewXmlCreatorGASOL::buildMeasureRow(const SVariableData& group, bool analog) {
    // The fixed index 3 agrees with the firstIndex and lastIndex that buildMeasuresBox sets in the
    // group.
    const XCWString id = variableId(mnemonic(group.magnitude, group.kind, 3));
    SelectionTypeSet mask;
    VariableDisplay display;
    // The mask is filled through this pointer, so it has to be declared first, and
    // readVariableDisplay must run before the mask, factor, decimals or unit are used below.
    display.mask = &mask;
    readVariableDisplay(id, display);
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    for (const XCDriverControl::XCText* text : group.captions)
        caption->addTextCopy(*text);
    setCaptionFont(*caption);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    XCDriverControl* widget = nullptr;
    row->addGap(kSizeSymbol0);
    if (analog) {
        XCDriverControlBar* bar = new XCDriverControlBar();
        bar->orientation = 2;
        bar->barType = 0;
        setValueFont(*bar);
        // The bar gets one text in either case: the unit, or a single blank when the variable has
        // none.
        bar->addText(display.unit.isEmpty() ? L" " : display.unit.data());
        bar->addVariable(id.data(), mask, display.factor, display.decimals, XCDriverControlFont::Top,
                         XCDriverControlFont::Center);
        widget = bar;
        row->addControl(caption, 50, true);
        row->addGap(kSizeSymbol1);
        row->addControl(bar, 50, true);
    } else {
        if (!display.unit.isEmpty()) {
            // In the text form the unit joins the caption instead of the value: a unit of V
            // appends " (V )". The test above keeps empty brackets away from captions without a
            // unit.
            XCWString unitCaption(L" (");
            unitCaption += display.unit;
            unitCaption += L" )";
            caption->addText(unitCaption.data());
        }
        XCDriverControlValue* value = new XCDriverControlValue();
        value->displayType = 0;
        setValueFont(*value);
        value->setVariable(id.data(), mask, display.factor, display.decimals, false);
        widget = value;
        // Equal gaps above and below centre the value vertically at a height of kSizeSymbol1.
        XCDriverLayout* centred = new XCDriverLayoutVertical(metrics);
        centred->addGap(50);
        centred->addControl(value, kSizeSymbol1, true);
        centred->addGap(50);
        row->addControl(caption, 75, true);
        row->addGap(kSizeSymbol1);
        row->addOwnedLayout(centred, 25);
    }
    row->addGap(kSizeSymbol0);
    // Both branches leave their control in widget, so the limits are applied in one place for bars
    // and values alike.
    std::vector<XCDriverControl*> widgets{widget};
    applyVariableLimits(widgets, group.limits, XCWString());
    return row;
}

XCDriverControl* XCViewXmlCreatorGASOL::buildMeasuresBox(bool analog) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (const auto& measure : kGasolMeasures) {
        // The group is reused for each row. Without clearing, addCaptionId would add to the
        // captions of the rows before it, and buildMeasureRow copies every caption it finds.
        group.clearTexts();
        group.magnitude = measure.magnitude;
        group.kind = 0;
        group.firstIndex = 3;
        group.lastIndex = 3;
        group.addCaptionId(measure.captionId);
        group.limits.code = XCWString(measure.limitCode);
        group.limits.flags = measure.limitFlags;
        group.limits.threePhaseTotal = false;
        rows.push_back(buildMeasureRow(group, analog));
    }
    const int n = static_cast<int>(rows.size());
    // Integer division leaves a remainder, which is split between top and bottom. With the three
    // rows, step is 33 and rest is 1, so lead is 0 and trail is 1: 3 * 33 + 1 = 100. The table
    // must not be empty, as n is the divisor.
    const int step = 100 / n;
    const int rest = 100 - n * step;
    const int lead = rest / 2;
    const int trail = rest - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead > 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows) {
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(row, step);
    }
    column->addGap(kSizeSymbol1);
    if (trail > 0)
        column->addGap(trail);
    return newBox(3329, column);
}

XCDriverControl* XCViewXmlCreatorGASOL::buildQuadrantBox() {
    const XCWString id = variableId(XCWString(L"QUADRANT"));
    XCDriverControlCondition* image = new XCDriverControlCondition();
    // Images and texts group the values differently: 1 and 5 share an image but not a text. Values
    // 0 and 4 have a text of their own and fall back to the EnergyNone image.
    for (int value : {1, 5})
        addConditionImage(*image, image->addCondition(id.data(), value, value), images[EnergyCapacitive]);
    for (int value : {2, 6})
        addConditionImage(*image, image->addCondition(id.data(), value, value), images[EnergyInductive]);
    addConditionImage(*image, image->getDefaultCondition(), images[EnergyNone]);
    XCDriverControlCondition* text = new XCDriverControlCondition();
    // 0 to 2 consumed, 4 to 6 generated.
    for (int value : {0, 1, 2, 4, 5, 6})
        addConditionText(*text, text->addCondition(id.data(), value, value),
                         textId(value < 4 ? 32271 : 32270));
    // Reached by 3, which has no entry in the list above, and by values beyond 6.
    addConditionText(*text, text->getDefaultCondition(), XCWString(L"?"));
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    // The column is as wide as the cell that the prelude measured, while the text takes the whole
    // remaining share.
    layout->addOwnedLayout(cellColumn(image), cellWidth);
    layout->addGap(kSizeSymbol0);
    layout->addControl(text, 100, true);
    layout->addGap(kSizeSymbol0);
    return newBox(32980, layout);
}

XCDriverControl* XCViewXmlCreatorGASOL::buildAlarmBox() {
    const XCWString output = variableId(XCWString(L"DO0"));
    // The same output drives two controls, this text and the status image placed to its left, so
    // both switch on the value 1.
    XCDriverControlCondition* outputText = new XCDriverControlCondition();
    addConditionText(*outputText, outputText->addCondition(output.data(), 1, 1), textId(32179));
    addConditionText(*outputText, outputText->getDefaultCondition(), textId(32180));
    const XCWString alarm = variableId(XCWString(L"ALARM"));
    XCDriverControlCondition* alarmText = new XCDriverControlCondition();
    // Value 0 needs its own blank entry; otherwise it would show the default text 190.
    addConditionText(*alarmText, alarmText->addCondition(alarm.data(), 0, 0), XCWString(L" "));
    // The captions are consecutive: value 1 gives 32974 and value 6 gives 32979.
    for (int value = 1; value <= 6; ++value)
        addConditionText(*alarmText, alarmText->addCondition(alarm.data(), value, value),
                         textId(32973 + value));
    addConditionText(*alarmText, alarmText->getDefaultCondition(), textId(190));
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(cellColumn(newStatusCondition(output)), cellWidth);
    layout->addGap(kSizeSymbol0);
    layout->addControl(outputText, 25, true);
    layout->addGap(kSizeSymbol0);
    layout->addControl(alarmText, 75, true);
    layout->addGap(kSizeSymbol0);
    return newBox(32053, layout);
}

XCDriverControl* XCViewXmlCreatorGASOL::buildStepsBox() {
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    // The shares close at 100: a gap of 1, fourteen columns of 7, which make 98, and a last gap of
    // 1. Changing the number of steps means recomputing the 7 and these gaps.
    layout->addGap(1);
    layout->addGap(kSizeSymbol0);
    for (int k = 1; k <= 14; ++k) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(std::to_wstring(k).c_str());
        setCentredFont(*label);
        // Steps start at DO1; DO0 is the output shown in the alarm box.
        const XCWString code(std::wstring(L"DO" + std::to_wstring(k)).c_str());
        XCDriverControl* indicator = nullptr;
        // variableExists takes the bare code, whereas the condition needs the full id from
        // variableId.
        if (variableExists(code)) {
            indicator = newStatusCondition(variableId(code));
        } else {
            // A step the regulator does not have: the disabled image and a
            // disabled number.
            XCDriverControlImage* image = new XCDriverControlImage();
            image->imageId = images[StatusDisabled];
            image->horizontalAlign = XCDriverControlFont::Center;
            image->verticalAlign = XCDriverControlFont::Center;
            image->maintainAspectRatio = true;
            image->maintainRealSize = true;
            indicator = image;
            label->enabled = false;
        }
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        column->addGap(50);
        column->addControl(indicator, cellHeight, true);
        column->addGap(kSizeSymbol0);
        column->addControl(label, kSizeSymbol1, true);
        column->addGap(50);
        layout->addOwnedLayout(column, 7);
    }
    layout->addGap(kSizeSymbol0);
    layout->addGap(1);
    return newBox(571, layout);
}

// Both forms share this page; the analog flag affects only the measures box.
void XCViewXmlCreatorGASOL::buildView(XmlNode* root, bool analog) {
    XCDriverLayout* right = new XCDriverLayoutVertical(metrics);
    right->addControl(buildQuadrantBox(), 50, true);
    right->addGap(kSizeSymbol0);
    right->addControl(buildAlarmBox(), 50, true);
    XCDriverLayout* top = new XCDriverLayoutHorizontal(metrics);
    top->addGap(kSizeSymbol0);
    top->addControl(buildMeasuresBox(analog), 50, true);
    top->addGap(kSizeSymbol0);
    top->addOwnedLayout(right, 50);
    top->addGap(kSizeSymbol0);
    XCDriverLayout* steps = new XCDriverLayoutHorizontal(metrics);
    steps->addGap(kSizeSymbol0);
    steps->addControl(buildStepsBox(), 100, true);
    steps->addGap(kSizeSymbol0);
    // The page itself lives on the stack and has to stay alive until writeXml, its last use, has
    // walked the finished tree.
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(top, 75);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(steps, 25);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}
