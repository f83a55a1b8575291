/*
 * Builds the text and analog pages of a zone from tables of rows and boxes, leaving out what the
 * zone has no variable for. createXml picks the form, writes the frame and hands its root to
 * buildTextView or buildAnalogView, or to the plain variable list when the zone has no measures.
 * The two forms share buildEnergyPage, whose header and tariff rows line up because both take
 * their widths from energyColumns. Builders return newly allocated layouts and controls, and a
 * null result from a page, row or group means there is nothing to show, so callers test it before
 * placing the piece.
 */
#include "views/io/XCViewXmlCreatorZone.h"

#include <cstdio>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableMnemonics.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

// Rows of the groups of a measure page: all phases L1..III (0..3) or the
// total alone (3); FWA and PST (no measure) on the instantaneous page only.
const V::RowLayout kVoltageRows[] = {
    {123, V::CaptionFixed, 0, V::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, V::CaptionFixed, 1, V::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {32929, V::CaptionFixed, 2, V::MeasurePage, 0, 3, L"VN", 6, false, false},
    {125, V::CaptionFixed, 3, V::MeasurePage, 0, 3, L"DV", 2, false, false},
    {34381, V::CaptionFixed, 238, V::MeasurePage, 3, 3, L"DV", 2, false, false},
    {135, V::CaptionFixed, 4, V::MeasurePage, 3, 3, L"HZ", 6, false, false},
    {34333, V::CaptionFixed, 233, V::MeasureNone, 0, 3, nullptr, 0, false, false, V::PageInstant},
    // The caption of PST is the literal "PST" (rowCaption).
    {0, V::CaptionModel, 80, V::MeasureNone, 0, 3, nullptr, 0, false, false, V::PageInstant},
    {34330, V::CaptionFixed, 235, V::MeasurePage, 0, 3, nullptr, 0, false, false},
};
// The third field is the magnitude and the fifth and sixth are the first and last phase index. DA
// has two entries: magnitude 8 over indices 0 to 3, and magnitude 239 at index 3 alone under its
// own caption.
const V::RowLayout kCurrentRows[] = {
    {24510, V::CaptionFixed, 5, V::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, V::CaptionFixed, 6, V::MeasurePage, 0, 3, L"AN", 2, false, false},
    {127, V::CaptionFixed, 8, V::MeasurePage, 0, 3, L"DA", 2, false, false},
    {34382, V::CaptionFixed, 239, V::MeasurePage, 3, 3, L"DA", 2, false, false},
    {34327, V::CaptionFixed, 234, V::MeasurePage, 0, 3, nullptr, 0, false, false},
};
// The three magnitudes share one caption and differ in their code (T, TC, TF); each has a value at
// index 3 only.
const V::RowLayout kTemperatureRows[] = {
    {32750, V::CaptionFixed, 237, V::MeasurePage, 3, 3, L"T", 6, false, false},
    {32750, V::CaptionFixed, 293, V::MeasurePage, 3, 3, L"TC", 6, false, false},
    {32750, V::CaptionFixed, 294, V::MeasurePage, 3, 3, L"TF", 6, false, false},
};
const V::BoxLayout kVoltageBox = {24560, V::PageAll, ANALYSER_ROWS(kVoltageRows)};
const V::BoxLayout kCurrentBox = {24510, V::PageAll, ANALYSER_ROWS(kCurrentRows)};
const V::BoxLayout kTemperatureBox = {32750, V::PageAll, ANALYSER_ROWS(kTemperatureRows)};
// The power groups are the analysers' own.
const V::BoxLayout kPowerBox = {32269, V::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)};
const V::BoxLayout kNegativePowerBox = {32268, V::PageAll, ANALYSER_ROWS(kAnalyserGeneratedPowerRows)};

// The energy columns: consumed AE, IE, CE, VAE, then generated; their
// headings.
const int kEnergyMagnitudes[] = {34, 44, 38, 50, 35, 45, 39, 51};
// Runs parallel to kEnergyMagnitudes, so both arrays must change together. The headings repeat
// after four entries because the generated half has the same names; the second header line tells
// the halves apart.
const int kEnergyHeadings[] = {24500, 167, 168, 32234, 24500, 167, 168, 32234};

// The boxes of the analog form (no measure, phases L1..L3 unless named);
// the voltage and power boxes are the panel analysers' own.
const V::BarBoxLayout& kAnalogV = kPanelAnalyserBarBoxes[PanelBarPhaseVoltage];
// These names are references into the panel analysers' table, not copies, so a change to an entry
// there also changes this view.
const V::BarBoxLayout& kAnalogVPP = kPanelAnalyserBarBoxes[PanelBarLineVoltage];
const V::BarBoxLayout& kAnalogDV = kPanelAnalyserBarBoxes[PanelBarVoltageDistortion];
const V::BarBoxLayout& kAnalogAP = kPanelAnalyserBarBoxes[PanelBarActive];
const V::BarBoxLayout& kAnalogCP = kPanelAnalyserBarBoxes[PanelBarCapacitive];
const V::BarBoxLayout& kAnalogIP = kPanelAnalyserBarBoxes[PanelBarInductive];
const V::BarBoxLayout& kAnalogVA = kPanelAnalyserBarBoxes[PanelBarApparent];
const V::BarBoxLayout& kAnalogPF = kPanelAnalyserBarBoxes[PanelBarPowerFactor];
const V::BarBoxLayout& kAnalogCOS = kPanelAnalyserBarBoxes[PanelBarCosPhi];
// Distortion of the neutral: index 3 alone, in a box apart from the phases of kAnalogDV.
const V::BarBoxLayout kAnalogDVN = {34381, 238, 3, 3, L"DV", 2, false, nullptr, false};
// Magnitude 2 at index 3 is the very variable buildAnalogView tests for hasVN; keep the two in
// step, or the box order is chosen on the wrong variable.
const V::BarBoxLayout kAnalogVN = {32929, 2, 3, 3, L"VPN", 6, false, nullptr, false};
const V::BarBoxLayout kAnalogA = {24510, 5, 0, 2, L"A", 6, false, nullptr, false};
const V::BarBoxLayout kAnalogAN = {169, 6, 3, 3, L"AN", 6, false, L"N", false};
// Covers indices 0 to 2 only, unlike the text row of the same magnitude, which runs to 3.
const V::BarBoxLayout kAnalogDA = {347, 8, 0, 2, L"DA", 6, false, nullptr, false};
const V::BarBoxLayout kAnalogDAN = {34382, 239, 3, 3, L"DA", 6, false, nullptr, false};
const V::BarBoxLayout kAnalogHZ = {135, 4, 3, 3, L"HZ", 6, false, L"L1", true};
const V::BarBoxLayout kAnalogT = {32750, 237, 3, 3, L"T", 6, false, L"T", true};
const V::BarBoxLayout kAnalogFWA = {34333, 233, 0, 2, nullptr, 0, false, nullptr, false};
const V::BarBoxLayout kAnalogKFA = {34327, 234, 0, 2, nullptr, 0, false, nullptr, false};
const V::BarBoxLayout kAnalogCFV = {34330, 235, 0, 2, nullptr, 0, false, nullptr, false};

} // namespace

XCViewXmlCreatorZone::XCViewXmlCreatorZone(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVirtualDevice(deviceIn, metricsIn) {}

XCViewXmlCreatorZone::~XCViewXmlCreatorZone() = default;

// An explicit "ANALOG" or "TEXT" decides the form. With any other type the representation stored
// in the view setup decides, and without a view setup the result is the text form. The stored word
// is spelled "Analog", unlike the type.
int XCViewXmlCreatorZone::createXml(XmlDocument& document, const XCWString& type) {
    bool analog = type.equals(L"ANALOG");
    if (!analog && !type.equals(L"TEXT") && viewSetup) {
        XCWString representation;
        viewSetup->getChildText(representation, L"representation", L"");
        analog = representation.equals(L"Analog");
    }
    // A zone whose members add no variable (devices whose variables come
    // from their configuration, as a Generic Modbus device's) is never
    // computed and has none of the analysers' measures: its page, in
    // either form, lists the variables it has (its name and description)
    // as a calculated device's, rather than staying a blank status page.
    if (!hasMeasures())
        return buildVariableList(writeVirtualFrame(document, L"TEXT"));
    // The frame is written here, after the test for measures, because the list above needs a TEXT
    // frame even when the analog form was asked for. Either path writes just one frame.
    XmlNode* root = writeVirtualFrame(document, analog ? L"ANALOG" : L"TEXT");
    // A zone not read yet ends here with its status, before any page is built.
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    if (analog)
        buildAnalogView(root);
    else
        buildTextView(root);
    return 1;
}

// Stops at the first variable that is neither part of the list frame nor the name or description.
// It does not ask whether the variable is one the tables know, so a zone can pass this test and
// still end in the list of buildTextView.
bool XCViewXmlCreatorZone::hasMeasures() {
    for (auto it = device->variablesByNameBegin(); it != device->variablesByNameEnd(); ++it) {
        const XCWString& name = it->first;
        if (!isListFrameVariable(name) && !name.equals(L"NAME") && !name.equals(L"DESCRIPTION"))
            return true;
    }
    return false;
}

// The PST row has caption id 0 in its table, so its text is supplied here; other rows keep the
// base class's caption.
void XCViewXmlCreatorZone::rowCaption(const RowLayout& row, int index, SVariableData& group) {
    if (row.magnitude == 80)
        group.addCaptionText(L"PST");
    else
        XCXmlCreatorView::rowCaption(row, index, group);
}

// ------------------------------------------------------------------- text

void XCViewXmlCreatorZone::buildTextView(XmlNode* root) {
    // All four pages are built before anything is written, since the choice between tabs and the
    // variable list depends on whether one of them is not null.
    const SheetLayout sheets[] = {
        {buildAggregationPage(0), L"SYSTEM-var_instant.png", 138},
        {buildAggregationPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildAggregationPage(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
    };
    // One page with content is enough for the tab view; the null entries stay in the array passed
    // to buildSheets.
    bool any = false;
    for (const SheetLayout& sheet : sheets)
        any = any || sheet.layout != nullptr;
    if (any) {
        writeTabView(root, buildSheets(sheets, 4), nullptr);
        return;
    }
    // A zone without the analysers' standard variables (its members are
    // devices whose variables come from their configuration, as a Generic
    // Modbus device's) lists what variables it has, or says it has none,
    // rather than drawing an empty page.
    buildVariableList(root);
}

XCDriverControl* XCViewXmlCreatorZone::buildVoltageGroup(int aggregation) {
    return buildBoxFromTable(kVoltageBox, aggregation);
}

XCDriverControl* XCViewXmlCreatorZone::buildCurrentGroup(int aggregation) {
    return buildBoxFromTable(kCurrentBox, aggregation);
}

XCDriverControl* XCViewXmlCreatorZone::buildTemperatureGroup(int aggregation) {
    return buildBoxFromTable(kTemperatureBox, aggregation);
}

// The sign chooses between two tables, consumed or generated power; the aggregation is passed on
// unchanged.
XCDriverControl* XCViewXmlCreatorZone::buildPowerGroup(int aggregation, bool negative) {
    return buildBoxFromTable(negative ? kNegativePowerBox : kPowerBox, aggregation);
}

// Builds the five groups first, because the widths depend on which sides have content: 50 and 50
// when both do, 100 for a single side, and no page at all when neither does.
XCDriverLayout* XCViewXmlCreatorZone::buildAggregationPage(int aggregation) {
    const std::vector<XCDriverControl*> left = {buildVoltageGroup(aggregation),
                                                buildCurrentGroup(aggregation)};
    const std::vector<XCDriverControl*> right = {buildPowerGroup(aggregation, false),
                                                 buildPowerGroup(aggregation, true),
                                                 buildTemperatureGroup(aggregation)};
    const bool hasLeft = left[0] || left[1];
    const bool hasRight = right[0] || right[1] || right[2];
    if (!hasLeft && !hasRight)
        return nullptr;
    // The order follows the phase indices of the row tables: 0, 1 and 2 are the phases and 3 is
    // the total.
    static const wchar_t* const phases[] = {L"L1", L"L2", L"L3", L"III"};
    // Weights match boxes by position, so null boxes stay in the vector: voltage 5 and current 3
    // on the left; consumed power 6, generated power 6 and temperature 2 on the right. Each side
    // gets a phase header of its own.
    auto column = [&](const std::vector<XCDriverControl*>& boxes, const std::vector<int>& weights) {
        return buildHeadedColumn(buildPhaseHeaderBox(phases, 4, 36, 16), boxes, weights, true);
    };
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    if (hasLeft && hasRight) {
        page->addOwnedLayout(column(left, {5, 3}), 50);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(column(right, {6, 6, 2}), 50);
    } else if (hasLeft) {
        page->addOwnedLayout(column(left, {5, 3}), 100);
    } else {
        page->addOwnedLayout(column(right, {6, 6, 2}), 100);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

XCWString XCViewXmlCreatorZone::energyMnemonic(int magnitude, int tariff) const {
    XCWString out;
    // Tariffs count from 1 here but from 0 in the mnemonic: tariff 3 passes index 2. The total
    // passes -1 with the flag off.
    if (tariff > 0)
        buildVariableMnemonic(out, static_cast<uint32_t>(magnitude), -1, tariff - 1, true, XCWString());
    else
        buildVariableMnemonic(out, static_cast<uint32_t>(magnitude), -1, -1, false, XCWString());
    return out;
}

// Shares 90 units among the columns whose total exists; the caption column takes the other 10.
// With 8 columns e is 90 / 8 = 11, which uses 88, and the 2 left give f = 1 and t = 1. With 7
// columns e is 12, 6 are left, and f and t are 3 each. With no column e stays 90, which avoids a
// division by zero, and f and t become 45 each.
XCViewXmlCreatorZone::EnergyColumns XCViewXmlCreatorZone::energyColumns() const {
    EnergyColumns columns;
    // The table's order is kept, so consumed columns come before generated ones.
    for (int magnitude : kEnergyMagnitudes)
        if (variableExists(energyMnemonic(magnitude, 0)))
            columns.magnitudes.push_back(magnitude);
    const int j = static_cast<int>(columns.magnitudes.size());
    columns.e = j > 0 ? 90 / j : 90;
    columns.f = (90 - j * columns.e) / 2;
    columns.t = 90 - j * columns.e - columns.f;
    return columns;
}

XCDriverLayout* XCViewXmlCreatorZone::buildTariffRow(int tariff) {
    // Active energy decides whether the row exists: a tariff that holds only other energies gets
    // none.
    if (!variableExists(energyMnemonic(34, tariff)))
        return nullptr;
    // The columns of the header: a magnitude the tariff lacks keeps its
    // place, so every value stays under its heading.
    const EnergyColumns columns = energyColumns();
    // The weights add up to 100 as in the header: with 8 columns, f 1, caption 10, values 88 and t
    // 1. A changed width or gap here must be changed in headerLine too, or the values leave their
    // headings.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addGap(columns.f);
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    if (tariff > 0) {
        wchar_t text[16];
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"T%d", tariff);
        caption->addText(text);
    } else {
        caption->addText(textId(32312).data());
    }
    setCaptionFont(*caption);
    row->addControl(caption, 10, true);
    for (int magnitude : columns.magnitudes) {
        row->addGap(kSizeSymbol8);
        XCDriverControl* value = newValueWidget(variableId(energyMnemonic(magnitude, tariff)), 0, nullptr);
        if (value)
            row->addControl(value, columns.e, true);
        else
            row->addGap(columns.e);
    }
    row->addGap(columns.t);
    row->addGap(kSizeSymbol1);
    return row;
}

XCDriverLayout* XCViewXmlCreatorZone::buildEnergyPage() {
    std::vector<XCDriverLayout*> rows;
    // Each tariff is tried, with no stop at the first one missing, so a zone with T1 and T3 gets
    // those two rows. The total goes last.
    for (int tariff = 1; tariff <= 9; ++tariff)
        if (XCDriverLayout* row = buildTariffRow(tariff))
            rows.push_back(row);
    if (XCDriverLayout* total = buildTariffRow(0))
        rows.push_back(total);
    // Leaves before any header is allocated; both forms take null as no energy sheet.
    if (rows.empty())
        return nullptr;

    const EnergyColumns columns = energyColumns();
    auto newHeaderLabel = [](const XCWString& text) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(text.data());
        setHeaderFont(*label);
        return label;
    };
    // Makes one of the three header lines: 1 the energy's name, 2 consumed or generated, 3 the
    // unit in brackets.
    auto headerLine = [&](int line) {
        XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
        header->addGap(kSizeSymbol1);
        header->addGap(columns.f);
        // An empty space as wide as the caption of the tariff rows.
        header->addGap(10);
        for (size_t c = 0; c < columns.magnitudes.size(); ++c) {
            const int magnitude = columns.magnitudes[c];
            int column = 0;
            // Finds the magnitude's place in the full table, since absent columns shift c. The
            // loop has no bound of its own; it ends because energyColumns takes its magnitudes
            // from this same table.
            while (kEnergyMagnitudes[column] != magnitude)
                ++column;
            header->addGap(kSizeSymbol8);
            XCDriverControlLabel* label = nullptr;
            if (line == 1) {
                label = newHeaderLabel(textId(kEnergyHeadings[column]));
            } else if (line == 2) {
                // The first four table entries are the consumed energies, the last four the
                // generated ones.
                label = newHeaderLabel(textId(column < 4 ? 32271 : 32270));
            } else {
                XCWString unit;
                // The unit is read from the total, which exists for every column listed; the
                // tariff values below share this heading.
                variableUnit(variableId(energyMnemonic(magnitude, 0)), unit);
                label = newHeaderLabel(XCWString(L" ("));
                label->addText(unit.data());
                label->addText(L")");
            }
            header->addControl(label, columns.e, true);
        }
        header->addGap(columns.t);
        header->addGap(kSizeSymbol1);
        return header;
    };

    const int n = static_cast<int>(rows.size());
    // Spreads the rows over 100 units. With 4 rows g is 33 and c is 1, which goes below the last
    // row. With 8 rows g is 14 and c is 2, one above and one below. A single row is handled apart
    // to avoid dividing by zero: c is then 100, and 50 above and below centre it.
    const int g = n == 1 ? 100 : 100 / (n - 1);
    const int c = 100 - (n - 1) * g;
    XCDriverLayout* rowsColumn = new XCDriverLayoutVertical(metrics);
    rowsColumn->addGap(kSizeSymbol0);
    // Half of a remainder of 1 is 0, and then no gap is added on this side.
    if (c / 2 != 0)
        rowsColumn->addGap(c / 2);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            rowsColumn->addGap(g);
        rowsColumn->addOwnedLayout(rows[static_cast<size_t>(i)], kSizeSymbol1);
    }
    if (c - c / 2 != 0)
        rowsColumn->addGap(c - c / 2);
    rowsColumn->addGap(kSizeSymbol0);

    // The header lines keep their fixed size at the top, and the rows take the remaining height.
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    for (int line = 1; line <= 3; ++line)
        column->addOwnedLayout(headerLine(line), kSizeSymbol1);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(rowsColumn, 100);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addOwnedLayout(column, 100);
    return page;
}

// ----------------------------------------------------------------- analog

XCDriverControl* XCViewXmlCreatorZone::buildPowerBarBox(const BarBoxLayout& row) {
    return buildPairBarBoxFromTable(row);
}

// The generated energy is always the consumed magnitude plus 1, as 34 and 35 or 44 and 45, so
// callers pass the consumed one. Unlike the groups of the text form, this box is never null.
XCDriverControl* XCViewXmlCreatorZone::buildEnergyBox(int magnitude) {
    int captionId = 24502;
    if (magnitude == 38)
        captionId = 520;
    else if (magnitude == 44)
        captionId = 521;
    else if (magnitude == 50)
        captionId = 32235;
    XCWString unit;
    // Makes a label and value line, or returns null without a value. As a side effect it fills the
    // unit for the box's caption.
    auto valueRow = [&](int m, int labelId) -> XCDriverLayout* {
        XCWString rowUnit;
        XCDriverControl* value = newRawValueWidget(variableId(energyMnemonic(m, 0)), 3, &rowUnit);
        if (!value)
            return nullptr;
        // The first unit found is kept. The consumed row is built first, so its unit wins, and the
        // generated one serves when the consumed value is missing or has no unit.
        if (unit.isEmpty())
            unit = rowUnit;
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(labelId).data());
        setCaptionFont(*label);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 50, true);
        row->addGap(kSizeSymbol0);
        return row;
    };
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // The weights 34, 33 and 33 add up to 100 and space the two lines evenly.
    layout->addGap(34);
    XCDriverLayout* consumed = valueRow(magnitude, 32271);
    XCDriverLayout* generated = valueRow(magnitude + 1, 32270);
    if (consumed)
        layout->addOwnedLayout(consumed, kSizeSymbol1);
    else
        layout->addGap(kSizeSymbol1);
    layout->addGap(33);
    if (generated)
        layout->addOwnedLayout(generated, kSizeSymbol1);
    else
        layout->addGap(kSizeSymbol1);
    layout->addGap(33);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    box->addText(textId(captionId).data());
    // Without a unit the brackets are left out too.
    if (!unit.isEmpty()) {
        box->addText(L" (");
        box->addText(unit.data());
        box->addText(L")");
    }
    setCaptionFont(*box);
    return box;
}

void XCViewXmlCreatorZone::buildAnalogView(XmlNode* root) {
    // With a neutral voltage, its box takes the third place of the first row and the distortion
    // box moves to the start of the second. Without one, the distortion box fills the third place
    // and the second row starts with a null. Either way the distortion box is built once.
    const bool hasVN = variableExists(mnemonic(2, -1, 3));
    auto bars = [&](const BarBoxLayout& box) { return buildBarBoxFromTable(box); };
    // The flicker box is captioned with its code.
    SVariableData flicker;
    // Set by hand because no box table has an entry for it; indices 0 to 2 are the three phases.
    flicker.magnitude = 80;
    flicker.kind = -1;
    flicker.firstIndex = 0;
    flicker.lastIndex = 2;
    flicker.addCaptionText(L"PST");
    XCDriverControl* pst = buildPhaseBox(flicker);
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent(
                        {bars(kAnalogV), bars(kAnalogVPP), hasVN ? bars(kAnalogVN) : bars(kAnalogDV)}, false),
                    3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({hasVN ? bars(kAnalogDV) : nullptr, bars(kAnalogDVN), bars(kAnalogA)}, false), 3,
         0, 5});
    rows.push_back({buildRowOfPresent({bars(kAnalogAN), bars(kAnalogDA), bars(kAnalogDAN)}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({bars(kAnalogHZ), bars(kAnalogT), bars(kAnalogKFA)}, false), 3, 0, 6});
    rows.push_back({buildRowOfPresent({bars(kAnalogFWA), pst, bars(kAnalogCFV)}, false), 3, 0, 6});
    rows.push_back(
        {buildRowOfPresent({buildPowerBarBox(kAnalogAP), buildPowerBarBox(kAnalogCP)}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({buildPowerBarBox(kAnalogIP), buildPowerBarBox(kAnalogVA)}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({buildPowerBarBox(kAnalogPF), buildPowerBarBox(kAnalogCOS)}, true), 4, 0, 6});
    // These boxes exist even for a zone without energies, as buildEnergyBox does not return null.
    rows.push_back(
        {buildRowOfPresent({buildEnergyBox(34), buildEnergyBox(38), buildEnergyBox(44)}, false), 0, 3, 4});
    rows.push_back({buildRowOfPresent({buildEnergyBox(50)}, false), 0, 3, 4});
    // The energy table of the text form, here as a tab view with one sheet in a row of its own;
    // the row is left out when the zone has no active energy.
    if (XCDriverLayout* energy = buildEnergyPage()) {
        const SheetLayout sheet = {energy, L"SYSTEM-var_energy.png", 181};
        XCDriverLayout* tabRow = new XCDriverLayoutHorizontal(metrics);
        tabRow->addGap(kSizeSymbol0);
        tabRow->addControl(buildSheets(&sheet, 1), 100, true);
        tabRow->addGap(kSizeSymbol0);
        rows.push_back({tabRow, 0, 14, 16});
    }
    writeAnalogRows(root, rows, true);
}
