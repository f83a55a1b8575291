#include "views/io/XCViewXmlCreatorFOLEN.h"

#include "model/tables/VariableMnemonics.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The groups in page order: their magnitude (the mnemonic's prefix: "TC",
// "TF", "RH", "AH", "DPC", "DPF") and caption.
struct FolenGroup {
    int magnitude;
    int captionId;
};
const FolenGroup kFolenGroups[] = {{293, 32750}, {294, 32750}, {297, 35625},
                                   {298, 35626}, {295, 35631}, {296, 35631}};
const int kFolenGroupCount = sizeof(kFolenGroups) / sizeof(kFolenGroups[0]);
// No phase suffix.
const int kFolenPhase = 3;
// Maximum and minimum limits.
const int kFolenLimitFlags = 6;

} // namespace

XCViewXmlCreatorFOLEN::XCViewXmlCreatorFOLEN(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCXmlCreatorView(driver, metrics) {}

XCViewXmlCreatorFOLEN::~XCViewXmlCreatorFOLEN() = default;

int XCViewXmlCreatorFOLEN::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorFOLEN::fillGroup(int k, SVariableData& group) {
    group.clearTexts();
    group.magnitude = kFolenGroups[k].magnitude;
    group.kind = 0;
    group.firstIndex = group.lastIndex = kFolenPhase;
    group.addCaptionId(kFolenGroups[k].captionId);
    group.limits.flags = kFolenLimitFlags;
    XCWString prefix;
    buildVariableMnemonic(prefix, static_cast<uint32_t>(group.magnitude), -1, kFolenPhase, false,
                          XCWString());
    group.limits.code = prefix;
    group.limits.threePhaseTotal = false;
}

XCDriverLayout* XCViewXmlCreatorFOLEN::buildStatusRow() {
    return newStatusRow();
}

XCDriverLayout* XCViewXmlCreatorFOLEN::buildResetRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 25, true);
    for (int i = 0; i < 3; ++i) {
        row->addGap(kSizeSymbol0);
        row->addGap(25);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorFOLEN::buildGroupRow(SVariableData& group) {
    XCDriverControl* values[3] = {nullptr, nullptr, nullptr};
    std::vector<XCDriverControl*> bound;
    XCWString unit;
    const int displayType = group.limits.flags == 0x20 ? 32 : 0;
    for (int kind = 0; kind < 3; ++kind) {
        XCWString valueUnit;
        values[kind] = newValueWidget(variableId(mnemonic(group.magnitude, kind, group.firstIndex)),
                                      displayType, &valueUnit);
        if (!values[kind])
            continue;
        bound.push_back(values[kind]);
        if (unit.isEmpty())
            unit = valueUnit;
    }
    if (bound.empty())
        return nullptr;
    applyVariableLimits(bound, group.limits, XCWString());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit), 40, true);
    row->addGap(kSizeSymbol0);
    for (XCDriverControl* value : values) {
        if (value)
            row->addControl(value, 20, true);
        else
            row->addGap(20);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

XCDriverLayout* XCViewXmlCreatorFOLEN::buildHeaderRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(40);
    row->addGap(kSizeSymbol0);
    // Over the instantaneous, maximum and minimum columns.
    for (int id : {138, 136, 137}) {
        XCDriverControlLabel* title = new XCDriverControlLabel();
        title->addText(textId(id).data());
        setHeaderFont(*title);
        row->addControl(title, 20, true);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

std::vector<XCDriverLayout*> XCViewXmlCreatorFOLEN::buildGroupRows(int first) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int k = first; k < first + 2; ++k) {
        fillGroup(k, group);
        if (XCDriverLayout* row = buildGroupRow(group))
            rows.push_back(row);
    }
    return rows;
}

std::vector<XCDriverLayout*> XCViewXmlCreatorFOLEN::buildTemperatureRows() {
    return buildGroupRows(0);
}

std::vector<XCDriverLayout*> XCViewXmlCreatorFOLEN::buildHumidityRows() {
    return buildGroupRows(2);
}

std::vector<XCDriverLayout*> XCViewXmlCreatorFOLEN::buildDewPointRows() {
    return buildGroupRows(4);
}

XCDriverControl* XCViewXmlCreatorFOLEN::buildValuesBox() {
    std::vector<XCDriverLayout*> rows{buildHeaderRow()};
    for (const std::vector<XCDriverLayout*>& part :
         {buildTemperatureRows(), buildHumidityRows(), buildDewPointRows()})
        rows.insert(rows.end(), part.begin(), part.end());
    return buildLayoutsBox(textId(10056).data(), rows, false, 0, true);
}

int XCViewXmlCreatorFOLEN::buildTextPage(XmlNode* root) {
    XCDriverLayout* values = new XCDriverLayoutHorizontal(metrics);
    values->addGap(20);
    values->addControl(buildValuesBox(), 60, true);
    values->addGap(20);
    XCDriverLayout* reset = new XCDriverLayoutHorizontal(metrics);
    reset->addGap(20);
    reset->addOwnedLayout(buildResetRow(), 80);

    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    page.addGap(20);
    page.addOwnedLayout(values, 60);
    page.addGap(20);
    page.addOwnedLayout(reset, kSizeSymbol0);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}

XCDriverControl* XCViewXmlCreatorFOLEN::buildGroupBarBox(SVariableData& group) {
    XCWString unit;
    XCDriverControl* bar = newGroupBar(group, group.firstIndex, unit);
    if (!bar)
        return nullptr;
    std::vector<XCDriverControl*> bars{bar};
    applyVariableLimits(bars, group.limits, XCWString());
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(bar, kSizeSymbol7, true);
    column->addGap(kSizeSymbol0);
    return newCaptionedBox(group, unit, column);
}

int XCViewXmlCreatorFOLEN::buildAnalogPage(XmlNode* root) {
    // Two font-relative heights of three and a half font heights each.
    const int rowHeight = 2 * threeAndHalfFontHeightMm();
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    page.addGap(kSizeSymbol0);
    SVariableData group;
    for (int pair = 0; pair < kFolenGroupCount / 2; ++pair) {
        XCDriverControl* boxes[2];
        for (int i = 0; i < 2; ++i) {
            fillGroup(2 * pair + i, group);
            boxes[i] = buildGroupBarBox(group);
        }
        if (!boxes[0] && !boxes[1])
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControl* box : boxes)
            if (box) {
                row->addControl(box, 50, true);
                row->addGap(kSizeSymbol0);
            }
        if (!boxes[0] || !boxes[1]) {
            row->addGap(50);
            row->addGap(kSizeSymbol0);
        }
        page.addOwnedLayout(row, rowHeight);
        page.addGap(kSizeSymbol0);
    }
    page.addOwnedLayout(buildResetRow(), kSizeSymbol0);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
