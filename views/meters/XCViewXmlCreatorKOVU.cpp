/*
 * Describes the pages of the KOVU billing meter mostly as constant tables and arranges the boxes
 * made from them. The text page and the bar page share the energy table and the outputs box, while
 * the remaining measurements exist twice, once as text rows and once as bars. Tables and code are
 * tied by position: an enum indexes the boxes, and the bar page picks its bars by number. The base
 * class gets the contract images through the constructor and asks here for the contract columns
 * and whether a contract is shown.
 */
#include "views/meters/XCViewXmlCreatorKOVU.h"

#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView MV;

const XCViewXmlCreatorBillingMeter::BillingModel kKovuBilling = {
    L"KOVU-selected.png", L"KOVU-selected_green.png", L"KOVU-contract.png", 9, 15};

// Indexes 0 to 3 fall under the four phase labels L1, L2, L3 and III. The HZ row runs from 3 to 3,
// so it has a single value.
const MV::RowLayout kKovuVoltageRows[] = {
    {123, MV::CaptionFixed, 0, MV::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, MV::CaptionFixed, 1, MV::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {135, MV::CaptionFixed, 4, MV::MeasurePage, 3, 3, L"HZ", 6, false, false},
};
const MV::RowLayout kKovuCurrentRows[] = {
    {24510, MV::CaptionFixed, 5, MV::MeasurePage, 0, 3, L"A", 2, false, false},
};
const MV::RowLayout kKovuPowerRows[] = {
    {129, MV::CaptionFixed, 9, MV::MeasurePage, 0, 3, L"AP", 2, true, false},
    {130, MV::CaptionFixed, 11, MV::MeasurePage, 0, 3, L"CP", 2, true, false},
    {131, MV::CaptionFixed, 13, MV::MeasurePage, 0, 3, L"IP", 2, true, false},
    {132, MV::CaptionFixed, 15, MV::MeasurePage, 0, 3, L"VA", 2, true, false},
    {133, MV::CaptionFixed, 17, MV::MeasurePage, 0, 3, L"PF", 0x20, false, false},
};
// The quadrant energies carry their quadrant after the caption (rowCaption).
const MV::RowLayout kKovuEnergyRows[] = {
    {228, MV::CaptionFixed, 34, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
    {32316, MV::CaptionFixed, 35, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
    {131, MV::CaptionModel, 48, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
    {130, MV::CaptionModel, 42, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
    {131, MV::CaptionModel, 49, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
    {130, MV::CaptionModel, 43, MV::MeasureNone, 0, 3, nullptr, -1, false, false},
};

// These are positions in kInstantBoxes, so both must keep the same order; swapping entries in one
// alone would put boxes in the wrong place on the page.
enum KovuInstantBox { KovuVoltage, KovuCurrent, KovuEnergy, KovuPower };

const wchar_t* const kKovuPhaseLabels[4] = {L"L1", L"L2", L"L3", L"III"};

} // namespace

// The number pairs are quadrant ranges, followed by how many of them count. The first column needs
// two, since quadrants 1 and 4 are not adjacent; the second covers 2 to 3 with one. Where the
// count is 1, the {0, 0} is only filler.
const XCViewXmlCreatorBillingMeter::ContractColumn XCViewXmlCreatorKOVU::kContractColumns[6] = {
    {34, 24500, nullptr, {{1, 1}, {4, 4}}, 2, XCDriverControlFont::Center},
    {35, 24500, L" -", {{2, 3}, {0, 0}}, 1, XCDriverControlFont::Right},
    {48, 167, L" 1Q", {{1, 1}, {0, 0}}, 1, XCDriverControlFont::Right},
    {42, 168, L" 2Q", {{2, 2}, {0, 0}}, 1, XCDriverControlFont::Right},
    {49, 167, L" 3Q", {{3, 3}, {0, 0}}, 1, XCDriverControlFont::Right},
    {43, 168, L" 4Q", {{4, 4}, {0, 0}}, 1, XCDriverControlFont::Right},
};

// The last number is the length of the row table before it and is written by hand, so a row added
// to or removed from a table must be matched here.
const XCXmlCreatorView::BoxLayout XCViewXmlCreatorKOVU::kInstantBoxes[4] = {
    {24560, MV::PageAll, kKovuVoltageRows, 3},
    {24510, MV::PageAll, kKovuCurrentRows, 1},
    {181, MV::PageInstant, kKovuEnergyRows, 6},
    {24534, MV::PageAll, kKovuPowerRows, 5},
};

// Every bar repeats a row of the voltage, current or power tables with the same magnitude,
// indexes, suffix and flag: 3 + 1 + 5 rows make the 9 bars. A change to one usually belongs in the
// other. The order matters too, as buildAnalogBody groups the bars by position.
const XCXmlCreatorView::BarBoxLayout XCViewXmlCreatorKOVU::kBarBoxes[9] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false},    {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", false},       {24510, 5, 0, 3, L"A", 6, false, nullptr, false},
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},     {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 0x20, false, nullptr, false},
};

XCViewXmlCreatorKOVU::XCViewXmlCreatorKOVU(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorBillingMeter(d, m, kKovuBilling) {}

// The contract number is ignored, so all contracts show the same six columns. The count must match
// the array's length, and the array is static, so the caller must not free it.
const XCViewXmlCreatorBillingMeter::ContractColumn* XCViewXmlCreatorKOVU::contractColumns(int,
                                                                                          int& count) const {
    count = 6;
    return kContractColumns;
}

bool XCViewXmlCreatorKOVU::isContractShown(int contract) const {
    // The cast gives null for a device that is not a billing meter, or for no device at all, and
    // the contract then counts as hidden.
    auto* meter = dynamic_cast<XCDriverDeviceBillingMeter*>(device);
    return meter != nullptr && meter->isContractShown(contract);
}

// Arranges the four outputs in two rows of two. An output without a row leaves its half empty, so
// the others keep their places, and both rows are passed on even when all four are missing.
XCDriverControl* XCViewXmlCreatorKOVU::buildOutputsBox() {
    XCDriverLayout* outputs[4] = {};
    for (int n = 1; n <= 4; ++n) {
        // A fresh group for each output, so captions from the previous one cannot pile up.
        SVariableData group;
        group.magnitude = 55;
        group.kind = -1;
        group.firstIndex = n;
        group.lastIndex = n;
        group.addCaptionId(573, n);
        group.limits.flags = -1;
        outputs[n - 1] = buildVariableValueRow(group);
    }
    std::vector<XCDriverLayout*> rows;
    for (int first : {0, 1}) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        // Pairs positions 0 and 2, then 1 and 3: the first row holds outputs 1 and 3, the second 2
        // and 4, so the numbers read down each column.
        for (int k : {first, first + 2}) {
            if (k != first)
                row->addGap(kSizeSymbol2);
            if (outputs[k] != nullptr)
                row->addOwnedLayout(outputs[k], 50);
            else
                row->addGap(50);
        }
        rows.push_back(row);
    }
    return buildLayoutsBox(textId(571).data(), rows, false, -1, true);
}

// Only kind 0 has energies and outputs. For other kinds those boxes stay null and their areas
// become gaps, so voltages, currents and powers sit in the same place on every page.
XCDriverLayout* XCViewXmlCreatorKOVU::buildInstantPage(int kind) {
    XCDriverControl* boxes[4] = {};
    for (int b = 0; b < 4; ++b)
        if (b != KovuEnergy || kind == 0)
            boxes[b] = buildBoxFromTable(kInstantBoxes[b], kind);
    XCDriverControl* outputs = kind == 0 ? buildOutputsBox() : nullptr;
    // A box without rows keeps its place as a gap.
    auto place = [](XCDriverLayout* layout, XCDriverControl* box, int share) {
        if (box != nullptr)
            layout->addControl(box, share, true);
        else
            layout->addGap(share);
    };
    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    // Each block gets its own phase header, because the boxes below it carry up to four values per
    // row, one under each label.
    left->addControl(buildPhaseHeaderBox(kKovuPhaseLabels, 4, 36, 16), kSizeSymbol1, true);
    place(left, boxes[KovuVoltage], 70);
    left->addGap(kSizeSymbol0);
    place(left, boxes[KovuCurrent], 30);
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addControl(buildPhaseHeaderBox(kKovuPhaseLabels, 4, 36, 16), kSizeSymbol1, true);
    place(right, boxes[KovuPower], 100);
    XCDriverLayoutHorizontal* top = new XCDriverLayoutHorizontal(metrics);
    top->addGap(kSizeSymbol0);
    top->addOwnedLayout(left, 50);
    top->addGap(kSizeSymbol0);
    top->addOwnedLayout(right, 50);
    top->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* energy = new XCDriverLayoutVertical(metrics);
    energy->addControl(buildPhaseHeaderBox(kKovuPhaseLabels, 4, 36, 16), kSizeSymbol1, true);
    place(energy, boxes[KovuEnergy], 100);
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addOwnedLayout(energy, 100);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* bottom = new XCDriverLayoutHorizontal(metrics);
    bottom->addGap(kSizeSymbol0);
    place(bottom, outputs, 100);
    bottom->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* body = new XCDriverLayoutVertical(metrics);
    body->addGap(kSizeSymbol0);
    // The three bands are fixed at 40, 45 and 15, together 100, and do not grow when another band
    // is empty.
    body->addOwnedLayout(top, 40);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(middle, 45);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(bottom, 15);
    body->addGap(kSizeSymbol0);
    return body;
}

// Makes all nine bars in table order and passes them on in threes: voltages and frequency, then
// current with magnitudes 9 and 15, then 11, 13 and 17.
void XCViewXmlCreatorKOVU::buildAnalogBody(XmlNode* root) {
    XCDriverControl* bars[9];
    for (int i = 0; i < 9; ++i)
        bars[i] = buildBarBoxFromTable(kBarBoxes[i]);
    // The energy box is built with kind 0 because its table entry is marked for the instant page
    // only, and this method has no kind of its own to pass.
    writeAnalogBody(root, {bars[0], bars[1], bars[2]}, {bars[3], bars[4], bars[5]},
                    {bars[6], bars[7], bars[8]}, buildBoxFromTable(kInstantBoxes[KovuEnergy], 0),
                    buildOutputsBox());
}
