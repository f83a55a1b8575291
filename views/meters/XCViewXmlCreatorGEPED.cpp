/*
 * Writes the GEPED page, TEXT or ANALOG, from static tables and a Model that carries the status
 * images, the graph groups, the energy decimals, the GSM flag and the maker of the support
 * variables. createXml is the way in: it writes the frame, stops at the status rows when the
 * device status is 4, and otherwise loads the status images before building a page. That order
 * matters, because the lamp builders read the image ids and cell sizes which the loading sets. Box
 * builders return null when the device lacks their variables, and the page builders close up
 * around the gaps; the quality-flag and graph boxes are built in every case.
 */
#include "views/meters/XCViewXmlCreatorGEPED.h"

#include <cwchar>

#include "drivers/containers/XCDriverContainerGEPEDGSM.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/quality_analysers/XCDriverGSMDeviceGEPED.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCSupportVariablesGEPED.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFasorGraph.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlShowLogger.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The TEXT columns show all four headings; the ANALOG flag box takes just the first three, so the
// phases must stay in front.
const wchar_t* const kGepedPhaseHeadings[] = {L"L1", L"L2", L"L3", L"III"};

// The quality-event flags: caption text id and magnitude of each row
// (ALEVEI, ALEVES, ALEVEO of the phases 1 to 3).
const struct {
    int captionId;
    int magnitude;
} kGepedQualityFlagRows[] = {{33025, 74}, {33026, 75}, {33027, 76}};

// The status images are taken as 20 by 20 pixels, laid out with a pixel
// of margin on each side.
const int kGepedStatusImageCell = 22;

const XCXmlCreatorView::RowLayout kGepedVoltageRows[] = {
    {123, XCXmlCreatorView::CaptionFixed, 0, XCXmlCreatorView::MeasurePage, 0, 3, L"VPN", 0x6, false, false},
    {124, XCXmlCreatorView::CaptionFixed, 1, XCXmlCreatorView::MeasurePage, 0, 3, L"VPP", 0x6, false, false},
    {32929, XCXmlCreatorView::CaptionFixed, 2, XCXmlCreatorView::MeasurePage, 0, 3, L"VN", 0x6, false, false},
    {125, XCXmlCreatorView::CaptionFixed, 3, XCXmlCreatorView::MeasurePage, 0, 3, L"DV", 0x2, false, false},
    {135, XCXmlCreatorView::CaptionFixed, 4, XCXmlCreatorView::MeasurePage, 3, 3, L"HZ", 0x6, false, false},
};
const XCXmlCreatorView::RowLayout kGepedCurrentRows[] = {
    {24510, XCXmlCreatorView::CaptionFixed, 5, XCXmlCreatorView::MeasurePage, 0, 3, L"A", 0x2, false, false},
    {169, XCXmlCreatorView::CaptionFixed, 6, XCXmlCreatorView::MeasurePage, 0, 3, L"AN", 0x2, false, false},
    {127, XCXmlCreatorView::CaptionFixed, 8, XCXmlCreatorView::MeasurePage, 0, 3, L"DA", 0x2, false, false},
};
// The powers, consumed and N-prefixed.
const XCXmlCreatorView::RowLayout kGepedPowerRows[2][5] = {
    {{129, XCXmlCreatorView::CaptionFixed, 9, XCXmlCreatorView::MeasurePage, 0, 3, L"AP", 0x2, true, false},
     {130, XCXmlCreatorView::CaptionFixed, 11, XCXmlCreatorView::MeasurePage, 0, 3, L"CP", 0x2, true, false},
     {131, XCXmlCreatorView::CaptionFixed, 13, XCXmlCreatorView::MeasurePage, 0, 3, L"IP", 0x2, true, false},
     {132, XCXmlCreatorView::CaptionFixed, 15, XCXmlCreatorView::MeasurePage, 0, 3, L"VA", 0x2, true, false},
     {133, XCXmlCreatorView::CaptionFixed, 17, XCXmlCreatorView::MeasurePage, 0, 3, L"PF", 0x20, false,
      false}},
    {{129, XCXmlCreatorView::CaptionFixed, 10, XCXmlCreatorView::MeasurePage, 0, 3, L"NAP", 0x2, true, false},
     {130, XCXmlCreatorView::CaptionFixed, 12, XCXmlCreatorView::MeasurePage, 0, 3, L"NCP", 0x2, true, false},
     {131, XCXmlCreatorView::CaptionFixed, 14, XCXmlCreatorView::MeasurePage, 0, 3, L"NIP", 0x2, true, false},
     {132, XCXmlCreatorView::CaptionFixed, 16, XCXmlCreatorView::MeasurePage, 0, 3, L"NVA", 0x2, true, false},
     {133, XCXmlCreatorView::CaptionFixed, 18, XCXmlCreatorView::MeasurePage, 0, 3, L"NPF", 0x20, false,
      false}},
};
// The last number is the length of the row table and is written by hand. A row added to
// kGepedCurrentRows needs the 3 raised to 4 as well, and the same holds for the 5 of the other
// boxes.
const XCXmlCreatorView::BoxLayout kGepedVoltageBox = {24560, XCXmlCreatorView::PageAll, kGepedVoltageRows, 5};
const XCXmlCreatorView::BoxLayout kGepedCurrentBox = {24510, XCXmlCreatorView::PageAll, kGepedCurrentRows, 3};
const XCXmlCreatorView::BoxLayout kGepedPowerBoxes[2] = {
    {32269, XCXmlCreatorView::PageAll, kGepedPowerRows[0], 5},
    {32268, XCXmlCreatorView::PageAll, kGepedPowerRows[1], 5}};

// The bar boxes of the ANALOG page, in the order they are built.
enum GepedAnalogBox {
    // These values index kGepedAnalogBoxes, so both lists must keep the same order. The order also
    // carries meaning: buildAnalogView builds every box from GepedBoxAP on as a consumed and
    // N-prefixed pair, so a box without such a pair belongs before it.
    GepedBoxV,
    GepedBoxVPP,
    GepedBoxDV,
    GepedBoxA,
    GepedBoxAN,
    GepedBoxVN,
    GepedBoxDA,
    GepedBoxHZ,
    GepedBoxAP,
    GepedBoxCP,
    GepedBoxIP,
    GepedBoxVA,
    GepedBoxPF,
    GepedAnalogBoxCount
};
// The power entries name only the consumed magnitudes 9, 11, 13, 15 and 17. Their N-prefixed
// partners, 10 to 18 in the TEXT power table, are not listed because buildPairedBarBox asks for
// both.
const XCXmlCreatorView::BarBoxLayout kGepedAnalogBoxes[GepedAnalogBoxCount] = {
    {342, 0, 0, 2, L"VPN", 0x6, false, nullptr, false},  {343, 1, 0, 2, L"VPP", 0x6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 0x2, false, nullptr, false},   {24510, 5, 0, 2, L"A", 0x2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 0x2, false, L"N", false},      {32929, 2, 3, 3, L"VN", 0x2, false, L"N", false},
    {347, 8, 0, 2, L"DA", 0x2, false, nullptr, false},   {135, 4, 3, 3, L"HZ", 0x6, false, L"L1", true},
    {24535, 9, 0, 3, L"AP", 0x2, true, nullptr, false},  {344, 11, 0, 3, L"CP", 0x2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 0x2, true, nullptr, false},   {241, 15, 0, 3, L"VA", 0x2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 0x20, false, nullptr, false},
};

// Each format takes the device name and then the phase, so {L"%ls.FOV%d", 2} for a device named M1
// gives "M1.FOV2". The arguments are passed in that order in buildGraphsBox.
const XCViewXmlCreatorGEPED::GraphReference kGepedWaveforms[] = {{L"%ls.FOV%d", 1}, {L"%ls.FOA%d", 1},
                                                                 {L"%ls.FOV%d", 2}, {L"%ls.FOA%d", 2},
                                                                 {L"%ls.FOV%d", 3}, {L"%ls.FOA%d", 3}};
const XCViewXmlCreatorGEPED::GraphReference kGepedSwells[] = {{L"%ls.HEVQ%d", 1},   {L"%ls.HEVQ%d", 2},
                                                              {L"%ls.HEVQ%d", 3},   {L"%ls.VPNOMI%d", 1},
                                                              {L"%ls.VPNOMI%d", 2}, {L"%ls.VPNOMI%d", 3}};
// The number in each group must match the length of its reference table. The flag at the end marks
// a table button, which stays even when none of its variables bind.
const XCViewXmlCreatorGEPED::GraphGroup kGepedGraphGroups[] = {
    {XCViewXmlCreatorGEPED::kHarmonicReferences, 6, 562, false},
    {kGepedWaveforms, 6, 33078, false},
    {kGepedSwells, 6, 32290, false},
    {XCViewXmlCreatorGEPED::kSagReferences, 3, 33801, false},
    {XCViewXmlCreatorGEPED::kInterruptionReferences, 3, 33121, false},
    {XCViewXmlCreatorGEPED::kEventReferences, 1, 32680, true},
};

// Reached through the pointer in kGepedModel; the constructor calls it once for each view, so
// every view has its own object.
XCSupportVariablesGEPED* newGepedSupportVariables() {
    return new XCSupportVariablesGEPED();
}

} // namespace

// kGepedGraphGroups above holds only the addresses of these tables, so it may come before their
// definitions.
const XCViewXmlCreatorGEPED::GraphReference XCViewXmlCreatorGEPED::kHarmonicReferences[6] = {
    {L"%ls.ARMV%d", 1}, {L"%ls.ARMA%d", 1}, {L"%ls.ARMV%d", 2},
    {L"%ls.ARMA%d", 2}, {L"%ls.ARMV%d", 3}, {L"%ls.ARMA%d", 3}};
const XCViewXmlCreatorGEPED::GraphReference XCViewXmlCreatorGEPED::kSagReferences[3] = {
    {L"%ls.DEVQ%d", 1}, {L"%ls.DEVQ%d", 2}, {L"%ls.DEVQ%d", 3}};
const XCViewXmlCreatorGEPED::GraphReference XCViewXmlCreatorGEPED::kInterruptionReferences[3] = {
    {L"%ls.VEVQ%d", 1}, {L"%ls.VEVQ%d", 2}, {L"%ls.VEVQ%d", 3}};
// The format has no place for a phase. The 0 is still passed to swprintf, which ignores arguments
// left over by the format.
const XCViewXmlCreatorGEPED::GraphReference XCViewXmlCreatorGEPED::kEventReferences[1] = {{L"%ls.TEVE", 0}};

// The images are stored by position in loadStatusImages and read back by the lamp builders under
// the same index, so their order counts. The 6 is the length of kGepedGraphGroups and must grow
// with it; -1 is handed on as the number of energy decimals.
const XCViewXmlCreatorGEPED::Model XCViewXmlCreatorGEPED::kGepedModel = {
    {L"GEPED-status_grayed.png", L"GEPED-status_on.png", L"GEPED-status_green.png"},
    kGepedGraphGroups,
    6,
    -1,
    true,
    &newGepedSupportVariables,
};

XCViewXmlCreatorGEPED::XCViewXmlCreatorGEPED(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorGEPED(d, m, kGepedModel) {}

// The model decides everything that varies, including which support-variables object is made, so
// its newSupportVariables must be set: it is called here without a check.
XCViewXmlCreatorGEPED::XCViewXmlCreatorGEPED(XCDriver* d, const XCDriverLayoutMetrics* m, const Model& own)
    : XCXmlCreatorView(d, m), model(own), supportVariables(own.newSupportVariables()) {
    // The GSM and phasor builders are later called without a device, so the object must know it
    // before any page is built.
    supportVariables->setDevice(d);
    // The font height is the starting size of a lamp cell. loadStatusImages can only enlarge it.
    statusCellWidth = fontHeightMm();
    statusCellHeight = statusCellWidth;
}

XCViewXmlCreatorGEPED::~XCViewXmlCreatorGEPED() = default;

// writeDocumentFrame gets analog by reference, and its value afterwards chooses the page. Both
// ways out return 1.
int XCViewXmlCreatorGEPED::createXml(XmlDocument& document, const XCWString& type) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, type, analog);
    if (device->getStatus() == 4) {
        writeStatusOnly(root);
        return 1;
    }
    // Must run before either page: lamps copy the image ids when they are built, and the flag rows
    // and input cells take their size from the cell then.
    loadStatusImages(root);
    if (analog)
        buildAnalogView(root);
    else
        buildTextView(root);
    return 1;
}

void XCViewXmlCreatorGEPED::loadStatusImages(XmlNode* root) {
    // In the negative millimetre sizes, a font height of -4 against an image cell of -6 gives -6,
    // the larger of the two; an image cell of -3 would leave the font height in place.
    const XCDriverLayoutMetrics::SizePair cell = metrics->pixelsToMillimetres(kGepedStatusImageCell);
    for (int i = 0; i < 3; ++i) {
        statusImageIds[i] = writeDocumentImage(root, model.statusImages[i]);
        // An image without an id is not going to be drawn, so it does not enlarge the cell.
        if (statusImageIds[i].isEmpty())
            continue;
        // Sizes in millimetres are negative: the larger is the smaller number.
        if (cell.cx < statusCellWidth)
            statusCellWidth = cell.cx;
        if (cell.cy < statusCellHeight)
            statusCellHeight = cell.cy;
    }
}

// Used in place of the pages when the status is 4. It needs no lamp images, which is why it can
// run before they are loaded.
void XCViewXmlCreatorGEPED::writeStatusOnly(XmlNode* root) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    if (XCDriverLayout* gsm = buildGsmStateRow())
        column->addOwnedLayout(gsm, kSizeSymbol1);
    // Takes all the height that is left, so the status rows stay at the top.
    column->addGap(100);
    writeColumnPage(root, column);
}

XCDriverLayout* XCViewXmlCreatorGEPED::buildGsmStateRow() {
    // Both conditions must hold: the model allows GSM, and the device is one of the two GSM
    // classes. Callers treat null as no row and add nothing.
    if (!model.gsm || (dynamic_cast<XCDriverGSMDeviceGEPED*>(device) == nullptr &&
                       dynamic_cast<XCDriverContainerGEPEDGSM*>(device) == nullptr))
        return nullptr;
    XCDriverControlCondition* state = supportVariables->buildGsmStateCondition();
    if (!state)
        return nullptr;
    // The column gives the state its fixed height and the row around it gives the side margins, so
    // the caller can add it like any other line.
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addControl(state, kSizeSymbol1, true);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(column, 100);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorGEPED::newLabel(const XCWString& text, bool heading) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    if (heading)
        setHeaderFont(*label);
    else
        setCaptionFont(*label);
    return label;
}

// ------------------------------------------------------------------- TEXT

void XCViewXmlCreatorGEPED::buildTextView(XmlNode* root) {
    // The page goes under the status row and the optional GSM row and takes the remaining height
    // with its share of 100.
    XCDriverLayout* page = buildTextPage();
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    if (XCDriverLayout* gsm = buildGsmStateRow())
        column->addOwnedLayout(gsm, kSizeSymbol1);
    column->addOwnedLayout(page, 100);
    column->addGap(kSizeSymbol0);
    // A local layout that is given the whole tree; the XML must be written before it goes out of
    // scope.
    XCDriverLayoutHorizontal view(metrics);
    view.addOwnedLayout(column, 100);
    view.writeXml(root);
}

XCDriverLayout* XCViewXmlCreatorGEPED::buildTextPage() {
    // Any of these boxes may be null except the flag and graph boxes. They are kept in their
    // places and sorted out by column below.
    XCDriverControl* voltage = buildBoxFromTable(kGepedVoltageBox, 0);
    XCDriverControl* current = buildBoxFromTable(kGepedCurrentBox, 0);
    XCDriverControl* energy = buildEnergyBox();
    XCDriverControl* flags = buildQualityFlagsBox();
    XCDriverControl* consumed = buildBoxFromTable(kGepedPowerBoxes[0], 0);
    XCDriverControl* generated = buildBoxFromTable(kGepedPowerBoxes[1], 0);
    XCDriverControl* graphs = buildGraphsBox();
    XCDriverControl* inputs = buildDigitalInputsBox();
    XCDriverControl* phasor = buildPhasorBox();
    // Box and weight are matched by position, so a missing box stays in the list as null and keeps
    // its weight beside it. Adding a box needs a weight at the same place.
    const struct {
        std::vector<XCDriverControl*> boxes;
        std::vector<int> weights;
    } columns[2] = {{{voltage, current, flags, energy, inputs}, {3, 3, 2, 2, 2}},
                    {{consumed, generated, phasor, graphs}, {6, 6, 7, 6}}};
    std::vector<XCDriverLayout*> built;
    for (const auto& c : columns) {
        bool any = false;
        for (XCDriverControl* box : c.boxes)
            any = any || box != nullptr;
        // The heading is made inside this test, so an empty column leaves no unused heading
        // behind. Its widths, 36 for the captions and four times 16, come to 100 and are repeated
        // in the flag and angle rows, which keeps their cells under the right phase.
        if (any)
            built.push_back(buildHeadedColumn(buildPhaseHeaderBox(kGepedPhaseHeadings, 4, 36, 16), c.boxes,
                                              c.weights, false, false));
    }
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    // Besides giving an empty page, this keeps the division below from dividing by zero.
    if (built.empty()) {
        page->addGap(100);
        return page;
    }
    // Two columns get 50 each, a single one the full 100.
    const int share = 100 / static_cast<int>(built.size());
    page->addGap(kSizeSymbol0);
    for (XCDriverLayout* column : built) {
        page->addOwnedLayout(column, share);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

// The widths must come to 100 for the caller's choice: 36 + 3 * 16 plus an empty 16 under III in
// TEXT, 40 + 3 * 20 without that column in ANALOG.
XCDriverLayout* XCViewXmlCreatorGEPED::buildQualityFlagRow(int row, int captionShare, int share,
                                                           bool emptyTotalColumn) {
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addControl(newLabel(textId(kGepedQualityFlagRows[row].captionId), false), captionShare, true);
    for (int phase = 0; phase < 3; ++phase) {
        layout->addGap(kSizeSymbol1);
        const XCWString name = mnemonic(kGepedQualityFlagRows[row].magnitude, -1, phase);
        // A missing flag leaves a gap as wide as its lamp cell, so the flags of the next phases do
        // not slide to the left.
        if (variableExists(name))
            layout->addOwnedLayout(newLampCell(variableId(name), statusImageIds[LampOn],
                                               statusImageIds[LampOff], statusCellWidth),
                                   share);
        else
            layout->addGap(share);
    }
    if (emptyTotalColumn) {
        layout->addGap(kSizeSymbol1);
        layout->addGap(share);
    }
    layout->addGap(kSizeSymbol0);
    return layout;
}

// Puts equal gaps before, between and after the rows. The gaps are whole numbers, so what the
// division drops goes to the two ends: two rows give step 33 and rest 1, with 0 added on top and 1
// at the bottom; five give step 16 and rest 4, with 2 at each end.
XCDriverLayout* XCViewXmlCreatorGEPED::spreadRows(std::vector<std::pair<XCDriverLayout*, int>>& rows) {
    const int n = static_cast<int>(rows.size());
    const int step = 100 / (n + 1);
    const int rest = 100 - (n + 1) * step;
    const int half = rest / 2;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (half != 0)
        column->addGap(half);
    for (const auto& row : rows) {
        column->addGap(step);
        column->addOwnedLayout(row.first, row.second);
    }
    // The column owns the layouts now; emptying the list leaves the caller no second hold on them.
    rows.clear();
    column->addGap(step);
    if (rest - half != 0)
        column->addGap(rest - half);
    return column;
}

XCDriverControl* XCViewXmlCreatorGEPED::buildQualityFlagsBox() {
    // The rows have the height of a lamp cell, so this reads statusCellHeight after the images
    // have settled it. Three rows give four gaps of 25.
    std::vector<std::pair<XCDriverLayout*, int>> rows;
    for (int row = 0; row < 3; ++row)
        rows.emplace_back(buildQualityFlagRow(row, 36, 16, true), statusCellHeight);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(getLanguageString(32680).data());
    setCaptionFont(*box);
    box->layout = spreadRows(rows);
    return box;
}

XCDriverControl* XCViewXmlCreatorGEPED::buildEnergyBox() {
    return buildEnergyPairsBox(XCWString(L"+"), XCWString(L"-"), model.energyDecimals, true);
}

// ----------------------------------------------------------------- ANALOG

void XCViewXmlCreatorGEPED::buildAnalogView(XmlNode* root) {
    XCDriverControl* boxes[GepedAnalogBoxCount];
    // Splits the table at GepedBoxAP: the boxes before it are single bars, those from it on show
    // consumed and N-prefixed values together.
    for (int i = 0; i < GepedAnalogBoxCount; ++i)
        boxes[i] = i >= GepedBoxAP ? buildPairedBarBox(kGepedAnalogBoxes[i])
                                   : buildBarBoxFromTable(kGepedAnalogBoxes[i]);
    XCDriverControl* energies[3];
    const int energyMagnitudes[3] = {34, 38, 44};
    for (int i = 0; i < 3; ++i)
        energies[i] = buildEnergyPairBox(energyMagnitudes[i]);
    XCDriverControl* flags = buildQualityFlagsAnalogBox();
    XCDriverControl* phasor = buildPhasorBox();
    XCDriverControl* graphs = buildGraphsBox();
    XCDriverControl* inputs = buildDigitalInputsBox();

    std::vector<XCDriverControl*> voltages;
    // Shown in this order, which is not the table's: VN comes before DV. Missing boxes are removed
    // here because buildVoltageRow chooses its layout by the number of boxes.
    for (int i : {GepedBoxV, GepedBoxVPP, GepedBoxVN, GepedBoxDV})
        if (boxes[i])
            voltages.push_back(boxes[i]);
    XCDriverLayout* flagsRow = new XCDriverLayoutHorizontal(metrics);
    flagsRow->addGap(kSizeSymbol0);
    // The flag box is present in every case, so only the inputs decide: side by side at 50 each,
    // or the flags alone, centred by 25 on both sides.
    if (inputs) {
        flagsRow->addControl(flags, 50, true);
        flagsRow->addGap(kSizeSymbol0);
        flagsRow->addControl(inputs, 50, true);
    } else {
        flagsRow->addGap(25);
        flagsRow->addControl(flags, 50, true);
        flagsRow->addGap(25);
    }
    flagsRow->addGap(kSizeSymbol0);

    // Listed from top to bottom. The flag row adds five lamp-cell heights to its weights, since
    // its content grows with the lamp size and not just with the page. buildMarginedBox gives a
    // null row for a missing VA or phasor box, and that null goes on to writeAnalogRows.
    std::vector<AnalogRow> rows = {
        {buildVoltageRow(voltages), 3, 0, 5},
        {buildRowOfPresent({boxes[GepedBoxA], boxes[GepedBoxAN], boxes[GepedBoxDA]}, false), 3, 0, 5},
        {buildRowOfPresent({boxes[GepedBoxHZ]}, false), 2, 0, 5},
        {buildRowOfPresent({boxes[GepedBoxAP], boxes[GepedBoxCP]}, true), 4, 0, 6},
        {buildRowOfPresent({boxes[GepedBoxIP], boxes[GepedBoxPF]}, true), 4, 0, 6},
        {buildMarginedBox(boxes[GepedBoxVA], 25, 50, 25), 2, 0, 4},
        {buildRowOfPresent({energies[0], energies[1], energies[2]}, false), 0, 4, 5},
        {flagsRow, 0, 1, 5, 5 * statusCellHeight},
        {buildMarginedBox(phasor, 0, 100, 0), 6, 0, 0},
        {buildPaddedBox(graphs, 25, 50, 25), 3, 0, 0},
    };
    // This page has no closing row, so the pointer for it is null.
    writeAnalogRows(root, rows, static_cast<XCDriverLayout*>(nullptr));
}

// Up to three boxes follow the common row layout. Four are laid out here at 25 each, which fills
// the 100; the caller never passes more than four.
XCDriverLayout* XCViewXmlCreatorGEPED::buildVoltageRow(std::vector<XCDriverControl*>& boxes) {
    if (boxes.size() <= 3)
        return buildRowOfUpToThree(boxes, false);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (XCDriverControl* box : boxes) {
        row->addControl(box, 25, true);
        row->addGap(kSizeSymbol0);
    }
    // The row has taken the boxes, so the caller's list must not keep pointers to them.
    boxes.clear();
    return row;
}

// Lead, share and trail are expected to come to 100, as in 25, 50, 25 for the VA box. Zero margins
// are left out altogether, so the phasor box with 0, 100, 0 spans the row.
XCDriverLayout* XCViewXmlCreatorGEPED::buildMarginedBox(XCDriverControl* box, int lead, int share,
                                                        int trail) {
    if (!box)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    if (lead > 0)
        row->addGap(lead);
    row->addControl(box, share, true);
    if (trail > 0)
        row->addGap(trail);
    row->addGap(kSizeSymbol0);
    return row;
}

// The heading goes through spreadRows as one more row, but with the height of a text line instead
// of a lamp cell. With the three flag rows that makes four rows and five gaps of 20.
XCDriverControl* XCViewXmlCreatorGEPED::buildQualityFlagsAnalogBox() {
    XCDriverLayout* heading = new XCDriverLayoutHorizontal(metrics);
    heading->addGap(kSizeSymbol0);
    heading->addGap(40);
    for (int phase = 0; phase < 3; ++phase) {
        heading->addControl(newLabel(XCWString(kGepedPhaseHeadings[phase]), true), 20, true);
        heading->addGap(kSizeSymbol1);
    }
    heading->addGap(kSizeSymbol0);
    std::vector<std::pair<XCDriverLayout*, int>> rows = {{heading, kSizeSymbol1}};
    for (int row = 0; row < 3; ++row)
        rows.emplace_back(buildQualityFlagRow(row, 40, 20, false), statusCellHeight);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(32680).data());
    setCaptionFont(*box);
    box->layout = spreadRows(rows);
    return box;
}

XCDriverControl* XCViewXmlCreatorGEPED::buildPairedBarBox(const BarBoxLayout& layout) {
    // The consumed bars as one list of the phases and the N-prefixed ones
    // as another, with the limits of "N" and the code.
    return buildCircuitBarBoxFromTable(layout, XCWString(), -1, true);
}

XCDriverControl* XCViewXmlCreatorGEPED::buildEnergyPairBox(int magnitude) {
    return buildEnergyValuePairBox(magnitude, model.energyDecimals);
}

// ------------------------------------------------------------ both views

XCDriverLayout* XCViewXmlCreatorGEPED::buildDigitalInputCell(int input) {
    // The input number is used directly as the index of the variable and runs from 1, unlike the
    // phases, which run from 0.
    const XCWString name = mnemonic(54, -1, input);
    if (!variableExists(name))
        return nullptr;
    // Equal gaps of 50 on both sides keep the lamp centred at its own fixed width, however wide
    // the cell becomes.
    XCDriverLayout* lamp = new XCDriverLayoutHorizontal(metrics);
    lamp->addGap(50);
    // The off state takes the InputOff image, where the quality flags use LampOff, so an inactive
    // input looks different from an inactive flag.
    lamp->addControl(newLamp(variableId(name), statusImageIds[LampOn], statusImageIds[InputOff]),
                     statusCellWidth, true);
    lamp->addGap(50);
    wchar_t number[16];
    std::swprintf(number, sizeof(number) / sizeof(number[0]), L"%d", input);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(number);
    label->setFont(L"MS Sans serif", 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                   XCDriverControlFont::Center, 0, 60);
    XCDriverLayout* cell = new XCDriverLayoutVertical(metrics);
    // The two gaps of 50 centre the lamp and its number vertically as one group.
    cell->addGap(50);
    cell->addOwnedLayout(lamp, statusCellHeight);
    cell->addControl(label, kSizeSymbol1, true);
    cell->addGap(50);
    return cell;
}

// The list must not be empty, as its size is the divisor; buildDigitalInputsBox returns before
// calling this with none. What the whole-number shares leave over goes to the ends: six cells get
// 16 each with 2 at both ends, three get 33 with 0 in front and 1 behind.
XCDriverLayout* XCViewXmlCreatorGEPED::buildCellsRow(std::vector<XCDriverLayout*>& cells) {
    const int n = static_cast<int>(cells.size());
    const int share = 100 / n;
    const int lead = (100 - n * share) / 2;
    const int tail = 100 - n * share - lead;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (lead != 0)
        row->addGap(lead);
    for (XCDriverLayout* cell : cells) {
        row->addGap(kSizeSymbol0);
        // A null cell is a filler: it keeps its width as a gap so that the cells before it stay in
        // line with the other row.
        if (cell)
            row->addOwnedLayout(cell, share);
        else
            row->addGap(share);
    }
    cells.clear();
    row->addGap(kSizeSymbol0);
    if (tail != 0)
        row->addGap(tail);
    return row;
}

XCDriverControl* XCViewXmlCreatorGEPED::buildDigitalInputsBox() {
    std::vector<XCDriverLayout*> cells;
    // Inputs the device lacks are left out and the rest move together; each cell still shows its
    // own input number.
    for (int input = 1; input <= 20; ++input)
        if (XCDriverLayout* cell = buildDigitalInputCell(input))
            cells.push_back(cell);
    if (cells.empty())
        return nullptr;
    XCDriverLayout* layout = nullptr;
    if (cells.size() <= 10) {
        layout = buildCellsRow(cells);
    } else {
        // More than ten cells go into two equal rows. Thirteen are padded with a null to fourteen
        // and split 7 and 7, so both rows have the same share and their cells stand one above the
        // other.
        if (cells.size() % 2 != 0)
            cells.push_back(nullptr);
        const size_t half = cells.size() / 2;
        std::vector<XCDriverLayout*> first(cells.begin(), cells.begin() + static_cast<long>(half));
        std::vector<XCDriverLayout*> second(cells.begin() + static_cast<long>(half), cells.end());
        // The two halves hold the same pointers and hand them to their rows, so the full list is
        // emptied first.
        cells.clear();
        layout = new XCDriverLayoutVertical(metrics);
        layout->addOwnedLayout(buildCellsRow(first), 50);
        layout->addOwnedLayout(buildCellsRow(second), 50);
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(getLanguageString(570).data());
    setCaptionFont(*box);
    box->layout = layout;
    return box;
}

// Matches the TEXT heading of 36 and four times 16. The voltage row fills the phases with first
// and two cells, the current row with three cells and no first; either way 36 + 3 * 16 plus the
// empty total column is 100.
XCDriverLayout* XCViewXmlCreatorGEPED::buildAngleRow(const wchar_t* caption, XCDriverControl* first,
                                                     std::vector<XCDriverControl*>& cells,
                                                     const XCWString& unit) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(caption);
    label->addText(unit.data());
    setCaptionFont(*label);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 36, true);
    if (first) {
        row->addGap(kSizeSymbol1);
        row->addControl(first, 16, true);
    }
    for (XCDriverControl* cell : cells) {
        row->addGap(kSizeSymbol1);
        // A value that is missing leaves its column blank, so the next phase keeps its place.
        if (cell)
            row->addControl(cell, 16, true);
        else
            row->addGap(16);
    }
    cells.clear();
    // The empty column of the totals.
    row->addGap(kSizeSymbol1);
    row->addGap(16);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorGEPED::buildVoltageAngleRow() {
    std::vector<XCDriverControl*> cells;
    XCWString unit;
    bool any = false;
    // Two separate magnitudes supply the angles of the second and third columns; the first column
    // is the fixed zero added below.
    for (int magnitude : {77, 78}) {
        XCWString own;
        cells.push_back(newValueWidget(variableId(mnemonic(magnitude, -1, -1)), 0, &own));
        // The row has one unit, that of the first value found. Each pass reads into its own
        // string, so a later or missing value cannot change it.
        if (cells.back() && !any) {
            unit = own;
            any = true;
        }
    }
    // The list holds nothing but nulls here, so there is no control to release.
    if (!any)
        return nullptr;
    // Phase 1's voltage is the reference of the angles.
    XCDriverControlLabel* zero = new XCDriverControlLabel();
    zero->addText(L"0");
    setValueFont(*zero);
    return buildAngleRow(L"V", zero, cells, unit);
}

XCDriverLayout* XCViewXmlCreatorGEPED::buildCurrentAngleRow() {
    std::vector<XCDriverControl*> cells;
    XCWString unit;
    bool any = false;
    for (int phase = 0; phase < 3; ++phase) {
        XCWString own;
        // One magnitude indexed by phase, so all three columns come from variables and no
        // reference cell is needed.
        cells.push_back(newValueWidget(variableId(mnemonic(79, -1, phase)), 0, &own));
        if (cells.back() && !any) {
            unit = own;
            any = true;
        }
    }
    if (!any)
        return nullptr;
    return buildAngleRow(L"V ^ I", nullptr, cells, unit);
}

XCDriverControl* XCViewXmlCreatorGEPED::buildPhasorBox() {
    XCDriverControl* graph = supportVariables->buildPhasorGraph(3);
    XCDriverLayout* voltage = buildVoltageAngleRow();
    XCDriverLayout* current = buildCurrentAngleRow();
    // One of the three parts is enough for the box to exist.
    if (!graph && !voltage && !current)
        return nullptr;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // The angle rows have fixed heights, voltage above current, and the graph below takes the rest
    // through its share of 100.
    for (XCDriverLayout* row : {voltage, current}) {
        if (!row)
            continue;
        layout->addOwnedLayout(row, kSizeSymbol1);
        layout->addGap(kSizeSymbol1);
    }
    if (graph) {
        layout->addGap(kSizeSymbol1);
        layout->addControl(graph, 100, true);
        layout->addGap(kSizeSymbol0);
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(getLanguageString(33034).data());
    setCaptionFont(*box);
    box->layout = layout;
    return box;
}

XCDriverControl* XCViewXmlCreatorGEPED::buildGraphsBox() {
    const XCWString name = device->getName();
    std::vector<XCDriverControl*> buttons;
    // One button per graph group, carrying the references that the device really has.
    for (int g = 0; g < model.graphGroupCount; ++g) {
        const GraphGroup& group = model.graphGroups[g];
        XCDriverControlShowLogger* button = new XCDriverControlShowLogger();
        for (int r = 0; r < group.count; ++r) {
            wchar_t reference[256];
            const GraphReference& ref = group.references[r];
            // swprintf returns a negative number when the text does not fit the 256 characters;
            // such a reference is skipped instead of being used cut short.
            if (std::swprintf(reference, sizeof(reference) / sizeof(reference[0]), ref.format, name.data(),
                              ref.phase) < 0)
                continue;
            // A temporary variable used just to test whether the reference binds. The button is
            // given the text of the reference, not this object.
            XCDriverVariable variable;
            variable.setReference(XCWString(reference));
            if (variable.bind())
                button->addVariable(reference);
        }
        // A group with no bound variable would open an empty graph, so its button is dropped. A
        // table group is kept, which for the GEPED model means the event button is there in every
        // case.
        if (button->variables.empty() && !group.table) {
            delete button;
            continue;
        }
        button->table = group.table;
        button->addText(textId(group.captionId).data());
        setCaptionFont(*button);
        buttons.push_back(button);
    }
    // Padding to an even count lets the loop read buttons[i + 1] without a range check. Five
    // buttons become three rows, the last holding the fifth button and a null.
    if (buttons.size() % 2 != 0)
        buttons.push_back(nullptr);
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(50);
    for (size_t i = 0; i < buttons.size(); i += 2) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        // Only the second of a pair can be null, and then the first is centred at its usual width
        // of 50.
        if (buttons[i + 1]) {
            row->addControl(buttons[i], 50, true);
            row->addGap(kSizeSymbol0);
            row->addControl(buttons[i + 1], 50, true);
        } else {
            row->addGap(25);
            row->addControl(buttons[i], 50, true);
            row->addGap(25);
        }
        row->addGap(kSizeSymbol0);
        // Gaps go between rows only; the outer gaps of 50 above and below centre the whole block
        // in the box.
        if (i > 0)
            layout->addGap(kSizeSymbol0);
        layout->addOwnedLayout(row, kSizeSymbol0);
    }
    layout->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(217).data());
    setCaptionFont(*box);
    box->layout = layout;
    return box;
}
