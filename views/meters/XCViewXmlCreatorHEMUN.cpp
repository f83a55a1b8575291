/*
 * Draws the HEMUN meter's instant pages and analog page and supplies its contract columns, mostly
 * from constant tables that inherited builders turn into boxes. Both page methods take the counts
 * for their indexed boxes through meter(), which gives null for a device of another class; the
 * counts are then zero. A null box means nothing to show, and buildInstantPage decides whether a
 * gap stands in for it or its neighbours grow. The percentage shares of each column add up to 100
 * in every branch.
 */
#include "views/meters/XCViewXmlCreatorHEMUN.h"

#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView MV;

const XCViewXmlCreatorBillingMeter::BillingModel kHemunBilling = {
    L"HEMUN-selected.png", L"HEMUN-selected_green.png", L"HEMUN-contract.png", 6, 30};

const MV::RowLayout kHemunVoltageRows[] = {
    {123, MV::CaptionFixed, 0, MV::MeasurePage, 0, 2, L"VPN", 6, false, false},
};
const MV::RowLayout kHemunCurrentRows[] = {
    {24510, MV::CaptionFixed, 5, MV::MeasurePage, 0, 2, L"A", 2, false, false},
};
// The totals of the energies, one value row each.
const MV::RowLayout kHemunEnergyRows[] = {
    {228, MV::CaptionFixed, 34, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
    {32316, MV::CaptionFixed, 35, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
    {131, MV::CaptionModel, 48, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
    {130, MV::CaptionModel, 42, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
    {131, MV::CaptionModel, 49, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
    {130, MV::CaptionModel, 43, MV::MeasureNone, 3, 3, nullptr, -1, false, true},
};
// Row by row, the third field here is odd and the generated table holds the next number: 9 and 10,
// 11 and 12, up to 17 and 18. Keep both tables in the same row order, since their boxes stand one
// above the other.
const MV::RowLayout kHemunConsumedRows[] = {
    {129, MV::CaptionFixed, 9, MV::MeasurePage, 0, 3, L"AP", 2, true, false},
    {130, MV::CaptionFixed, 11, MV::MeasurePage, 0, 3, L"CP", 2, true, false},
    {131, MV::CaptionFixed, 13, MV::MeasurePage, 0, 3, L"IP", 2, true, false},
    {132, MV::CaptionFixed, 15, MV::MeasurePage, 0, 3, L"VA", 2, true, false},
    {15104, MV::CaptionFixed, 17, MV::MeasurePage, 0, 3, L"PF", 0x20, false, false},
};
const MV::RowLayout kHemunGeneratedRows[] = {
    {129, MV::CaptionFixed, 10, MV::MeasurePage, 0, 3, L"NAP", 2, true, false},
    {130, MV::CaptionFixed, 12, MV::MeasurePage, 0, 3, L"NCP", 2, true, false},
    {131, MV::CaptionFixed, 14, MV::MeasurePage, 0, 3, L"NIP", 2, true, false},
    {132, MV::CaptionFixed, 16, MV::MeasurePage, 0, 3, L"NVA", 2, true, false},
    {15104, MV::CaptionFixed, 18, MV::MeasurePage, 0, 3, L"NPF", 0x20, false, false},
};
// The last number must match the row count of the table named before it; adding a row means
// raising it too.
const MV::BoxLayout kHemunVoltageBox = {24560, MV::PageAll, kHemunVoltageRows, 1};
const MV::BoxLayout kHemunCurrentBox = {24510, MV::PageAll, kHemunCurrentRows, 1};
const MV::BoxLayout kHemunEnergyBox = {181, MV::PageInstant, kHemunEnergyRows, 6};
const MV::BoxLayout kHemunConsumedBox = {32269, MV::PageAll, kHemunConsumedRows, 5};
const MV::BoxLayout kHemunGeneratedBox = {32268, MV::PageAll, kHemunGeneratedRows, 5};

// buildAnalogBody places these by position, so the order matters. The second fields 9, 11, 13, 15
// and 17 are those of the consumed table; the generated rows have no bars.
const MV::BarBoxLayout kHemunBarBoxes[7] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false},      {24510, 5, 0, 3, L"A", 6, false, nullptr, false},
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},      {344, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 2, true, nullptr, false},       {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {15104, 17, 0, 3, L"PF", 0x20, false, nullptr, false},
};

// III must stay last: the left column's heading takes three labels, L1 to L3, and the right
// column's takes all four.
const wchar_t* const kHemunPhaseLabels[4] = {L"L1", L"L2", L"L3", L"III"};

// Contract pages are shown for meters that report contract data.
const int kHemunContractLevel = 2;
const int kHemunQuadrants = 4;

} // namespace

// Contracts 1 and 2 hold the imported registers, contract 3 the exported
// ones; every green marker stands right.
const XCViewXmlCreatorBillingMeter::ContractColumn XCViewXmlCreatorHEMUN::kImportColumns[3] = {
    {34, 24500, nullptr, {{1, 1}, {4, 4}}, 2, XCDriverControlFont::Right},
    {48, 167, L" 1Q", {{1, 1}, {0, 0}}, 1, XCDriverControlFont::Right},
    {43, 168, L" 4Q", {{4, 4}, {0, 0}}, 1, XCDriverControlFont::Right},
};
// The number after the pairs tells how many of them count: the first column covers quadrants 2 and
// 3, while 2Q and 3Q use one pair each and leave {0, 0} as filler. The first fields 35, 42 and 49
// are also third fields in the energy table.
const XCViewXmlCreatorBillingMeter::ContractColumn XCViewXmlCreatorHEMUN::kExportColumns[3] = {
    {35, 24500, L" -", {{2, 2}, {3, 3}}, 2, XCDriverControlFont::Right},
    {42, 168, L" 2Q", {{2, 2}, {0, 0}}, 1, XCDriverControlFont::Right},
    {49, 167, L" 3Q", {{3, 3}, {0, 0}}, 1, XCDriverControlFont::Right},
};

XCViewXmlCreatorHEMUN::XCViewXmlCreatorHEMUN(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorBillingMeter(d, m, kHemunBilling) {}

const XCDriverDeviceHEMUN* XCViewXmlCreatorHEMUN::meter() const {
    return dynamic_cast<const XCDriverDeviceHEMUN*>(device);
}

const XCViewXmlCreatorBillingMeter::ContractColumn* XCViewXmlCreatorHEMUN::contractColumns(int contract,
                                                                                           int& count) const {
    // One count serves both tables because each has three columns. Contract 3 gets the exported
    // set, any other number the imported one.
    count = 3;
    return contract == 3 ? kExportColumns : kImportColumns;
}

bool XCViewXmlCreatorHEMUN::isContractShown(int contract) const {
    const XCDriverDeviceHEMUN* hemun = meter();
    // The null test must come first, as the rest calls through the pointer. The comparison is
    // strict: a reported kind of 2 shows no contract, while 3 goes on to the meter's own answer
    // for this contract.
    return hemun != nullptr && !hemun->isPremium() && hemun->getReportedKind() > kHemunContractLevel &&
           hemun->isContractShown(contract);
}

XCDriverControl* XCViewXmlCreatorHEMUN::buildIndexedBox(int captionId, int magnitude, int rowCaptionId,
                                                        int count) {
    if (count <= 0)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    for (int i = 1; i <= count; ++i) {
        SVariableData group;
        group.magnitude = magnitude;
        group.kind = -1;
        // Each group covers a single index, counted from 1: a count of 3 gives 1 to 1, 2 to 2 and
        // 3 to 3, and the caption carries the same number.
        group.firstIndex = i;
        group.lastIndex = i;
        group.addCaptionId(rowCaptionId, i);
        group.limits.flags = -1;
        XCDriverLayout* value = buildVariableValueRow(group);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        // A value that cannot be built leaves an empty row, so the rows after it keep their
        // positions.
        if (value != nullptr)
            row->addOwnedLayout(value, 100);
        else
            row->addGap(100);
        rows.push_back(row);
    }
    return buildLayoutsBox(textId(captionId).data(), rows, false, -1, true);
}

XCDriverLayout* XCViewXmlCreatorHEMUN::buildInstantPage(int kind) {
    const XCDriverDeviceHEMUN* hemun = meter();
    // Counts and quadrants are the meter's, read through its accessors;
    // before identification there are neither.
    const bool identified = hemun != nullptr && !hemun->needsIdentification();
    const int quadrants = identified ? kHemunQuadrants : 0;
    const int outputCount = hemun != nullptr ? hemun->getOutputCount() : 0;
    const int inputCount = hemun != nullptr ? hemun->getIoCount() : 0;
    XCDriverControl* voltage = buildBoxFromTable(kHemunVoltageBox, kind);
    XCDriverControl* current = buildBoxFromTable(kHemunCurrentBox, kind);
    // Energy, outputs, inputs and counters belong to kind 0 only; for other kinds they are null
    // and the layout below adapts.
    XCDriverControl* energy = kind == 0 ? buildBoxFromTable(kHemunEnergyBox, kind) : nullptr;
    XCDriverControl* consumed = buildBoxFromTable(kHemunConsumedBox, kind);
    // quadrants is either 4 or 0, so the generated box needs an identified meter.
    XCDriverControl* generated = quadrants > 2 ? buildBoxFromTable(kHemunGeneratedBox, kind) : nullptr;
    XCDriverControl* outputs = kind == 0 ? buildIndexedBox(571, 55, 573, outputCount) : nullptr;
    XCDriverControl* inputs = kind == 0 ? buildIndexedBox(570, 54, 572, inputCount) : nullptr;
    XCDriverControl* counters = kind == 0 ? buildIndexedBox(487, 60, 32065, inputCount) : nullptr;
    // A box without rows keeps its place as a gap.
    auto place = [](XCDriverLayout* layout, XCDriverControl* box, int share) {
        if (box != nullptr)
            layout->addControl(box, share, true);
        else
            layout->addGap(share);
    };
    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    // The heading shares fill the width: 52 and three times 16 here, 36 and four times 16 in the
    // right column, 100 each time.
    left->addControl(buildPhaseHeaderBox(kHemunPhaseLabels, 3, 52, 16), kSizeSymbol1, true);
    place(left, voltage, 20);
    left->addGap(kSizeSymbol0);
    place(left, current, 20);
    left->addGap(kSizeSymbol0);
    // Voltage and current take 20 each; the other 60 goes to the energy box alone, or 40 to it and
    // 20 to the counters. For kinds other than 0 that 60 is an empty gap.
    if (counters == nullptr) {
        place(left, energy, 60);
    } else {
        place(left, energy, 40);
        left->addGap(kSizeSymbol0);
        left->addControl(counters, 20, true);
    }
    XCDriverLayoutHorizontal* io = nullptr;
    // Once created, io is added to the right column by whichever branch below runs, which hands
    // over its ownership.
    if (inputs != nullptr || outputs != nullptr) {
        io = new XCDriverLayoutHorizontal(metrics);
        if (inputs != nullptr && outputs != nullptr) {
            io->addControl(inputs, 50, true);
            io->addGap(kSizeSymbol0);
            io->addControl(outputs, 50, true);
        } else {
            io->addControl(inputs != nullptr ? inputs : outputs, 100, true);
        }
    }
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addControl(buildPhaseHeaderBox(kHemunPhaseLabels, 4, 36, 16), kSizeSymbol1, true);
    // Unlike the consumed box, a null generated box or io leaves no gap; the others take its room:
    // 100, 50 and 50, or 33, 33 and 34.
    if (generated == nullptr) {
        if (io == nullptr) {
            place(right, consumed, 100);
        } else {
            place(right, consumed, 50);
            right->addGap(kSizeSymbol0);
            right->addOwnedLayout(io, 50);
        }
    } else if (io == nullptr) {
        place(right, consumed, 50);
        right->addGap(kSizeSymbol0);
        right->addControl(generated, 50, true);
    } else {
        place(right, consumed, 33);
        right->addGap(kSizeSymbol0);
        right->addControl(generated, 33, true);
        right->addGap(kSizeSymbol0);
        right->addOwnedLayout(io, 34);
    }
    XCDriverLayoutHorizontal* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(left, 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(right, 50);
    columns->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(columns, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

void XCViewXmlCreatorHEMUN::buildAnalogBody(XmlNode* root) {
    XCDriverControl* bars[7];
    for (int i = 0; i < 7; ++i)
        bars[i] = buildBarBoxFromTable(kHemunBarBoxes[i]);
    const XCDriverDeviceHEMUN* hemun = meter();
    // The bars are regrouped from table order: 0 alone, then 1, 2 and 5, then 3, 4 and 6, each
    // used once. The energy box is built for kind 0, and the outputs are the only indexed box on
    // this page.
    writeAnalogBody(root, {bars[0]}, {bars[1], bars[2], bars[5]}, {bars[3], bars[4], bars[6]},
                    buildBoxFromTable(kHemunEnergyBox, 0),
                    buildIndexedBox(571, 55, 573, hemun != nullptr ? hemun->getOutputCount() : 0));
}
