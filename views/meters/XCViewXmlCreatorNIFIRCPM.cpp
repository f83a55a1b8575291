/*
 * Builds the NIFIRCPM page from tables of variable families: table rows become layouts, layouts
 * become boxes, and buildBody sets the boxes in two columns above the alarms and the reset
 * buttons. Measures and digital inputs pass through buildMultiValueRow, while the energy and
 * capacity counters pass through buildCounterBox with a group number of their own. A part the
 * meter lacks comes back as null, and the code that places it then widens or centres what is left.
 * Controls and layouts are created with new and handed to the parent that shows them.
 */
#include "views/meters/XCViewXmlCreatorNIFIRCPM.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"
#include "model/tables/packVariableCode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// walkTable receives the start of a table and no length, so the row with family -1 has to stay
// last. Index 0 makes buildMultiValueRow produce three columns for each of these rows.
const XCViewXmlCreatorNIFIR::SRowData XCViewXmlCreatorNIFIRCPM::kCpmMeasureRows[] = {
    {1, 0, 157, nullptr, L"VPN", 6, false},
    {4, 0, 160, nullptr, L"A", 2, false},
    {7, 0, 799, nullptr, L"W", 2, false},
    {-1, 0, 0, nullptr, nullptr, 0, false}};

// Both rows share family 20 and caption 181; the index, 0 or 1, is what separates the (+) counter
// from the (-) one in the variable code.
const XCViewXmlCreatorNIFIR::SRowData XCViewXmlCreatorNIFIRCPM::kEnergyRows[] = {
    {20, 0, 181, L" (+)", L"Wh", 6, false},
    {20, 1, 181, L" (-)", L"Wh", 6, false},
    {-1, 0, 0, nullptr, nullptr, 0, false}};

const XCViewXmlCreatorNIFIR::SRowData XCViewXmlCreatorNIFIRCPM::kCapacityRows[] = {
    {102, 0, 38680, L" (+)", L"Wh", 6, false},
    {102, 1, 38680, L" (-)", L"Wh", 6, false},
    {-1, 0, 0, nullptr, nullptr, 0, false}};

namespace {

// The reset commands under the page: caption text id and variable, each
// forced to 0 (DIRECT) and written whether or not the meter has it.
const XCViewXmlCreatorMeter::ForceButton kCpmResets[3] = {{182, L"RSTMAXMIN", 0.0, true, 0, false, 24},
                                                          {37339, L"RSTENERGY", 0.0, true, 0, false, 24},
                                                          {37350, L"RSTCAPACITY", 0.0, true, 0, false, 24}};

// A column of one box, or of two at 60 and 40; null for none. Takes them.
XCDriverLayout* cpmColumn(const XCDriverLayoutMetrics* metrics, XCDriverControl* top,
                          XCDriverControl* bottom) {
    // The null result lets buildBody tell an empty column from a filled one.
    if (!top && !bottom)
        return nullptr;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (top && bottom) {
        column->addControl(top, 60, true);
        column->addControl(bottom, 40, true);
    } else {
        column->addControl(top ? top : bottom, 100, true);
    }
    return column;
}

} // namespace

XCViewXmlCreatorNIFIRCPM::XCViewXmlCreatorNIFIRCPM(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorNIFIR(d, m) {}

// Families 1, 4, 7, 20 and 102 are those of this class's own three tables. Their rows are admitted
// only while the device type is exactly NIFIRCPM; a null type refuses them too. Other families
// pass without a check, so a new family in those tables needs a case here to be tied to the type.
bool XCViewXmlCreatorNIFIRCPM::admitsRow(const SRowData& row) const {
    switch (row.family) {
    case 1:
    case 4:
    case 7:
    case 20:
    case 102: {
        const wchar_t* type = device->getType();
        return type && std::wcscmp(type, L"NIFIRCPM") == 0;
    }
    default:
        return true;
    }
}

XCDriverControl* XCViewXmlCreatorNIFIRCPM::newPulseWidthCell(int n) {
    wchar_t text[64];
    // The reading becomes a signed 32-bit integer before it is scaled, so a raw 25 shows as "2.5
    // (s)". swprintf takes its limit in wide characters, not bytes, hence the division.
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1f (s)",
                  static_cast<double>(static_cast<int32_t>(meter->getRelayPulse(n))) * 0.1);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text);
    setCaptionFont(*label);
    return label;
}

XCDriverLayout* XCViewXmlCreatorNIFIRCPM::buildMultiValueRow(const SRowData& row) {
    // The two cases pack their codes differently: three columns use kinds 1 to 3 of the family in
    // group 4, while a single column is addressed by its index and family alone.
    const bool three = row.index <= 0;
    std::vector<XCDriverControl*> columns;
    XCWString unit;
    for (int kind = 1; kind <= (three ? 3 : 1); ++kind) {
        const uint32_t code = three ? packVariableCodeAlt(row.family, kind, 4, 0, 0, 0)
                                    : packVariableCode(1, 0, 0, 0, 0, 0, 0, row.index, row.family);
        XCWString own;
        // Null columns are kept, because the position in the vector is what tells the kind later
        // on.
        columns.push_back(newCodeValue(code, !three, row.limitFlags, own));
        // The first unit found serves the whole row, so the label still gets one when the
        // instantaneous value is missing.
        if (unit.isEmpty())
            unit = own;
    }
    bool any = false;
    for (XCDriverControl* column : columns)
        any = any || column != nullptr;
    // Leaving before any layout exists means there is nothing to release, since every column is
    // null here.
    if (!any)
        return nullptr;
    SVariableLimitData limits;
    limits.flags = row.limitFlags;
    limits.code = row.limitCode ? row.limitCode : L"";
    limits.threePhaseTotal = row.total;
    applyVariableLimits(columns, limits, XCWString());
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addControl(newRowLabel(textId(row.captionId), row.suffix, unit), 25, true);
    layout->addGap(kSizeSymbol0);
    // The label takes 25, which leaves 75 for either three columns of 25 or one of 75.
    const int share = three ? 25 : 75;
    for (XCDriverControl* column : columns) {
        // A gap of the same share replaces a missing column; without it a minimum would slide into
        // the place of the maximum.
        if (column)
            layout->addControl(column, share, true);
        else
            layout->addGap(share);
    }
    layout->addGap(kSizeSymbol0);
    return layout;
}

XCDriverLayout* XCViewXmlCreatorNIFIRCPM::buildMeasuresHeader() {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(40);
    header->addGap(kSizeSymbol0);
    // The text ids follow kinds 1, 2 and 3 of buildMultiValueRow: instantaneous, maximum, minimum.
    // Reordering one without the other would mislabel the values.
    for (int id : {138, 136, 137}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(id).data());
        setHeaderFont(*label);
        header->addControl(label, 20, true);
        header->addGap(kSizeSymbol0);
    }
    return header;
}

XCDriverControl* XCViewXmlCreatorNIFIRCPM::buildMeasuresBox() {
    std::vector<XCDriverLayout*> rows =
        walkTable(kCpmMeasureRows, [this](const SRowData& row) { return buildMultiValueRow(row); });
    // The header goes in after the table walk, so the box has a row even when no measure was
    // admitted.
    rows.insert(rows.begin(), buildMeasuresHeader());
    return buildLayoutsBox(textId(796).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorNIFIRCPM::buildDigitalInputsBox() {
    std::vector<XCDriverLayout*> rows =
        walkTable(kDigitalInputRows, [this](const SRowData& row) { return buildMultiValueRow(row); });
    return buildLayoutsBox(textId(570).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorNIFIRCPM::buildCounterBox(const SRowData* table, int group, int captionId) {
    // The group is captured because the table rows do not carry it. For the (-) energy row the
    // code is packed from family 20, kind 0, group 4 and index 1.
    std::vector<XCDriverLayout*> rows = walkTable(table, [this, group](const SRowData& row) {
        return buildCodeRow(row, packVariableCodeAlt(row.family, 0, group, row.index, 0, 0), false);
    });
    return buildLayoutsBox(textId(captionId).data(), rows, false, -1, true);
}

void XCViewXmlCreatorNIFIRCPM::buildBody(XmlNode* root, bool) {
    writeImages(root);
    XCDriverControl* measures = buildMeasuresBox();
    XCDriverControl* inputs = buildDigitalInputsBox();
    XCDriverControl* energy = buildEnergyBox();
    XCDriverControl* capacity = buildCapacityBox();
    XCDriverControl* alarms = buildAlarmsBox();

    XCDriverLayout* left = cpmColumn(metrics, measures, energy);
    XCDriverLayout* right = cpmColumn(metrics, inputs, capacity);
    XCDriverLayout* upper = new XCDriverLayoutHorizontal(metrics);
    upper->addGap(kSizeSymbol0);
    // Only the right column is tested, as the measures box is built in any case and fills the left
    // one. Without inputs and capacity, the shares 25, 50 and 25 keep the left column at its usual
    // width and centre it.
    if (right) {
        upper->addOwnedLayout(left, 50);
        upper->addGap(kSizeSymbol0);
        upper->addOwnedLayout(right, 50);
    } else {
        upper->addGap(25);
        upper->addOwnedLayout(left, 50);
        upper->addGap(25);
    }
    upper->addGap(kSizeSymbol0);

    XCDriverLayout* buttons = new XCDriverLayoutHorizontal(metrics);
    buttons->addGap(kSizeSymbol0);
    // The shares add up to 100: 11 at each end, three buttons of 24 and two gaps of 3.
    buttons->addGap(11);
    for (int i = 0; i < 3; ++i) {
        buttons->addControl(buildForceButton(kCpmResets[i]), kCpmResets[i].share, true);
        buttons->addGap(i < 2 ? 3 : 11);
    }
    buttons->addGap(kSizeSymbol0);
    writePage(root, upper, alarms, buttons);
}
