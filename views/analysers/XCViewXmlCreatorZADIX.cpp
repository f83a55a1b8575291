/*
 * Builds the text and ANALOG views of a ZADIX analyser as trees of layouts and controls, ending in
 * writeTabView or writeAnalogRows. A value is reached by composing a mnemonic, turning it into an
 * id and asking newValueWidget for a control; where that gives null, a gap keeps the columns
 * aligned. The tariff, harmonic and input builders return null when they have no rows, and their
 * callers leave them out. The input builders also record line counts in digitalInputRows,
 * counterRows and analogInputLines, which buildAnalogView reads to size its rows, so the boxes
 * must be built before those members are read.
 */
#include "views/analysers/XCViewXmlCreatorZADIX.h"

#include <string>
#include <vector>

#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/containers/XCDriverContainerZADIXTCP.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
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

typedef XCXmlCreatorView ZV;

// Half a small gap, and three and a half font heights.
const int kZadixHalfGap = kSizeSymbol8;
const int kZadixBarHeight = kSizeSymbol7;
// Bounds the demand tables only; buildEnergySheet spells out its own list of tariffs, 1 to 9 and
// then 0.
const int kZadixLastTariff = 9;
// Read by the ANALOG form only. The harmonics sheet reaches the same 50 through two runs of 25
// starting at 1 and 26, so both places must change together.
const int kZadixLastOrder = 50;
// Inputs are numbered from 1 up to and including this value; the digital, counter and analog loops
// share it.
const int kZadixLastInput = 24;

// The measure sheets' boxes (aggregation of the sheet). The flicker and
// the PST rows have no aggregation and are shown on the instantaneous
// sheet only; the PST is captioned with its own name.
const ZV::RowLayout kZadixVoltageRows[] = {
    {123, ZV::CaptionFixed, 0, ZV::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, ZV::CaptionFixed, 1, ZV::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {32929, ZV::CaptionFixed, 2, ZV::MeasurePage, 0, 3, L"VN", 6, false, false},
    {125, ZV::CaptionFixed, 3, ZV::MeasurePage, 0, 3, L"DV", 2, false, false},
    {34381, ZV::CaptionFixed, 238, ZV::MeasurePage, 3, 3, L"DV", 2, false, false},
    {135, ZV::CaptionFixed, 4, ZV::MeasurePage, 3, 3, L"HZ", 6, false, false},
    {34333, ZV::CaptionFixed, 233, ZV::MeasureNone, 0, 3, nullptr, 0, false, false, ZV::PageInstant},
    {0, ZV::CaptionModel, 80, ZV::MeasureNone, 0, 3, nullptr, 0, false, false, ZV::PageInstant},
    {34330, ZV::CaptionFixed, 235, ZV::MeasurePage, 0, 3, nullptr, 0, false, false},
};
const ZV::RowLayout kZadixCurrentRows[] = {
    {24510, ZV::CaptionFixed, 5, ZV::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, ZV::CaptionFixed, 6, ZV::MeasurePage, 0, 3, L"AN", 2, false, false},
    {127, ZV::CaptionFixed, 8, ZV::MeasurePage, 0, 3, L"DA", 2, false, false},
    {34382, ZV::CaptionFixed, 239, ZV::MeasurePage, 3, 3, L"DA", 2, false, false},
    {34327, ZV::CaptionFixed, 234, ZV::MeasurePage, 0, 3, nullptr, 0, false, false},
};
const ZV::RowLayout kZadixTemperatureRows[] = {
    {32750, ZV::CaptionFixed, 237, ZV::MeasurePage, 3, 3, L"T", 6, false, false},
};
const ZV::BoxLayout kZadixVoltageBox = {24560, ZV::PageAll, ANALYSER_ROWS(kZadixVoltageRows)};
const ZV::BoxLayout kZadixCurrentBox = {24510, ZV::PageAll, ANALYSER_ROWS(kZadixCurrentRows)};
const ZV::BoxLayout kZadixTemperatureBox = {32750, ZV::PageAll, ANALYSER_ROWS(kZadixTemperatureRows)};
const ZV::BoxLayout kZadixPowerBox = {32269, ZV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)};
const ZV::BoxLayout kZadixGeneratedPowerBox = {32268, ZV::PageAll,
                                               ANALYSER_ROWS(kAnalyserGeneratedPowerRows)};

typedef XCViewXmlCreatorZADIX::TariffColumn ZadixTariffColumn;
// The second half repeats the first headings of the first half (24500, 167, 168, 32234) under the
// second heading 32270 instead of 32271. The limit codes are null because the energy rows apply no
// limits.
const ZadixTariffColumn kZadixEnergyColumns[8] = {
    {34, -1, nullptr, 24500, 32271}, {44, -1, nullptr, 167, 32271},   {38, -1, nullptr, 168, 32271},
    {50, -1, nullptr, 32234, 32271}, {35, -1, nullptr, 24500, 32270}, {45, -1, nullptr, 167, 32270},
    {39, -1, nullptr, 168, 32270},   {51, -1, nullptr, 32234, 32270},
};
// Magnitude 33 fills the last four columns, phase 3 first and then 0, 1 and 2, all under the one
// limit code MD_A. buildTariffTable walks exactly eight columns, so a ninth entry would put a
// value in the rows with no heading above it.
const ZadixTariffColumn kZadixDemandColumns[8] = {
    {23, -1, L"MD_AP", 24501, 32271}, {24, -1, L"NMD_AP", 24501, 32270}, {31, -1, L"MD_VA", 139, 32271},
    {32, -1, L"NMD_VA", 139, 32270},  {33, 3, L"MD_A", 24510, 156},      {33, 0, L"MD_A", 24510, 153},
    {33, 1, L"MD_A", 24510, 154},     {33, 2, L"MD_A", 24510, 155},
};

// The ANALOG form's boxes of bars (no aggregation: each bar its value with
// its maximum and minimum marks).
enum ZadixBarBox {
    // These values index both kZadixBarBoxes and the boxes array of buildAnalogView, so their
    // order must match the table's. ZadixBarActive to ZadixBarCosPhi must stay contiguous, as that
    // range is built as pairs.
    ZadixBarVoltage,
    ZadixBarLineVoltage,
    ZadixBarVoltageDistortion,
    ZadixBarNeutralVoltageDistortion,
    ZadixBarNeutralVoltage,
    ZadixBarCurrent,
    ZadixBarNeutralCurrent,
    ZadixBarCurrentDistortion,
    ZadixBarNeutralCurrentDistortion,
    ZadixBarFrequency,
    ZadixBarTemperature,
    ZadixBarActive,
    ZadixBarCapacitive,
    ZadixBarInductive,
    ZadixBarApparent,
    ZadixBarPowerFactor,
    ZadixBarCosPhi,
    ZadixBarFlicker,
    ZadixBarPst,
    ZadixBarKFactor,
    ZadixBarCrestFactor,
    // Sizes the table and the array of boxes, so it must stay last.
    ZadixBarCount
};
// The pairs (a power beside its generated twin) are the powers' entries.
const ZV::BarBoxLayout kZadixBarBoxes[ZadixBarCount] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false},
    {343, 1, 0, 2, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 2, false, nullptr, false},
    {34381, 238, 3, 3, L"DV", 2, false, nullptr, false},
    {32929, 2, 3, 3, L"VPN", 6, false, nullptr, false},
    {24510, 5, 0, 2, L"A", 6, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 6, false, L"N", false},
    {347, 8, 0, 2, L"DA", 6, false, nullptr, false},
    {34382, 239, 3, 3, L"DA", 6, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", true},
    {32750, 237, 3, 3, L"T", 6, false, L"T", true},
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 32, false, nullptr, false},
    {32961, 19, 0, 3, L"COS", 32, false, nullptr, false},
    {34333, 233, 0, 2, nullptr, 0, false, nullptr, false},
    {0, 80, 0, 2, nullptr, 0, false, nullptr, false},
    {34327, 234, 0, 2, nullptr, 0, false, nullptr, false},
    {34330, 235, 0, 2, nullptr, 0, false, nullptr, false},
};

// Returns a bare pointer to a new label, which the caller has to place in a layout. The font is
// passed as a function, so one helper serves captions and headings.
XCDriverControl* zadixLabel(const XCWString& text, void (*font)(XCDriverControl&)) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    font(*label);
    return label;
}

// A column of evenly spread lines of size S: with q lines the step is 100
// (one line) or 100 / (q - 1), the rest split above and below.
XCDriverLayout* zadixTariffRowColumn(const XCDriverLayoutMetrics* metrics,
                                     std::vector<XCDriverLayout*>& rows) {
    const int q = static_cast<int>(rows.size());
    // Nine rows give a step of 12 with 4 left over, and ten give 11 with 1 left over. A single row
    // has no step between lines, so d is the whole 100 and the row sits in the middle with 50 on
    // either side. The list must not be empty; the sheet builders return before this point when
    // they have no rows.
    const int c = q == 1 ? 100 : 100 / (q - 1);
    const int d = 100 - (q - 1) * c;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // Gaps of zero are not added. With ten rows the 1 left over halves to 0 here, and the whole of
    // it goes below the last line through d - d / 2.
    if (d / 2 != 0)
        column->addGap(d / 2);
    for (int r = 0; r < q; ++r) {
        if (r > 0)
            column->addGap(c);
        column->addOwnedLayout(rows[static_cast<size_t>(r)], kSizeSymbol1);
    }
    if (d - d / 2 != 0)
        column->addGap(d - d / 2);
    column->addGap(kSizeSymbol0);
    // The layouts now belong to the column, so the caller's list is emptied and cannot place them
    // a second time.
    rows.clear();
    return column;
}

} // namespace

// Accepts either the device itself or the TCP container around it, in which case the contained
// device is returned and not the container. Null and drivers of other classes give null, so a
// caller can use the result as a test.
XCDriver* castToZADIXDevice(XCDriver* driver) {
    if (!driver)
        return nullptr;
    if (dynamic_cast<XCDriverDeviceZADIX*>(driver))
        return driver;
    if (auto* container = dynamic_cast<XCDriverContainerZADIXTCP*>(driver))
        return container->getDevice();
    return nullptr;
}

XCViewXmlCreatorZADIX::XCViewXmlCreatorZADIX(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorZADIX::~XCViewXmlCreatorZADIX() = default;

int XCViewXmlCreatorZADIX::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorZADIX::rowCaption(const RowLayout& row, int, SVariableData& group) {
    // The row of magnitude 80 has 0 as its caption id in kZadixVoltageRows, so it has to be
    // captioned with literal text; the other rows carry a real id.
    if (row.magnitude == 80)
        group.addCaptionText(L"PST");
    else
        group.addCaptionId(row.captionId);
}

// ------------------------------------------------------------------ TEXT

void XCViewXmlCreatorZADIX::buildTextView(XmlNode* root) {
    // Kept in a variable because its pointer is needed again below to recognise its tab. The
    // entries of the array are then evaluated from top to bottom, so the remaining sheets are
    // built in tab order.
    XCDriverLayout* digital = buildDigitalSheet();
    // The argument of buildMeasureSheet is the aggregation that goes into the mnemonics: 0
    // instantaneous, 1 maximum, 2 minimum.
    const SheetLayout sheets[] = {
        {buildMeasureSheet(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasureSheet(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasureSheet(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergySheet(), L"SYSTEM-var_energy.png", 181},
        {buildMaxDemandSheet(), L"SYSTEM-var_maxdemand.png", 271},
        {buildHarmonicsSheet(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsSheet(false), L"SYSTEM-var_armonic_current.png", 809},
        {digital, L"SYSTEM-var_digital.png", 570},
        {buildAnalogInputs(false), L"SYSTEM-var_analog_input.png", 540},
    };
    XCDriverControlTab* tab = buildSheets(sheets, 9);
    // The inputs' sheet is captioned "inputs / counters".
    for (XCDriverControlTab::Sheet* sheet : tab->getSheets())
        if (digital != nullptr && sheet->layout == digital) {
            // The null test above matters: without it an absent digital sheet would match a tab
            // whose layout is null too, and the extra caption would land there.
            tab->addSheetText(sheet, L" / ");
            tab->addSheetText(sheet, textId(487).data());
        }
    writeTabView(root, tab, newResetRow());
}

// Fills two columns of weighted boxes. With everything present both columns weigh 14, that is 5 +
// 3 + 3 + 3 on the left and 6 + 6 + 2 on the right. On the maximum and minimum sheets the energies
// are absent, which brings the left one down to 11.
XCDriverLayout* XCViewXmlCreatorZADIX::buildMeasureSheet(int kind) {
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    auto place = [](std::vector<XCDriverControl*>& column, std::vector<int>& weights, XCDriverControl* box,
                    int weight) {
        // A null box is dropped together with its weight, so the two vectors stay parallel and
        // each weight keeps its own box.
        if (box) {
            column.push_back(box);
            weights.push_back(weight);
        }
    };
    // Built in the order voltage, current, temperature, energies, powers,
    // K-factors; placed by column.
    XCDriverControl* voltage = buildBoxFromTable(kZadixVoltageBox, kind);
    XCDriverControl* current = buildBoxFromTable(kZadixCurrentBox, kind);
    XCDriverControl* temperature = buildBoxFromTable(kZadixTemperatureBox, kind);
    XCDriverControl* energies = buildEnergyTotalsBox(kind);
    XCDriverControl* power = buildBoxFromTable(kZadixPowerBox, kind);
    XCDriverControl* generated = buildBoxFromTable(kZadixGeneratedPowerBox, kind);
    XCDriverControl* kFactors = buildKFactorBox(kind);
    place(left, leftWeights, voltage, 5);
    place(left, leftWeights, current, 3);
    place(left, leftWeights, kFactors, 3);
    place(left, leftWeights, energies, 3);
    place(right, rightWeights, power, 6);
    place(right, rightWeights, generated, 6);
    place(right, rightWeights, temperature, 2);
    // The caption share of 36 and four columns of 16 make 100. The fourth heading is III here,
    // while the harmonics sheet uses N in that place.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16), kSizeSymbol0);
}

// Each line puts two variables under the headings Kd and Ka. One value is enough to keep a line,
// and the box is null only when all four variables are missing.
XCDriverControl* XCViewXmlCreatorZADIX::buildKFactorBox(int kind) {
    std::vector<XCDriverLayout*> rows;
    const struct {
        int captionId;
        int first;
        int second;
    } lines[] = {{24560, 82, 83}, {24510, 84, 85}};
    for (const auto& line : lines) {
        XCDriverControl* first = newValueWidget(variableId(mnemonic(line.first, kind, -1)), 0, nullptr);
        XCDriverControl* second = newValueWidget(variableId(mnemonic(line.second, kind, -1)), 0, nullptr);
        if (!first && !second)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(zadixLabel(textId(line.captionId), &setCaptionFont), 34, true);
        for (XCDriverControl* value : {first, second}) {
            row->addGap(kSizeSymbol0);
            // A missing value leaves a gap of the same 33, so the other one stays under its own
            // heading. Caption and values share the width as 34 + 33 + 33, and the header line
            // below repeats those numbers.
            if (value)
                row->addControl(value, 33, true);
            else
                row->addGap(33);
        }
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(34);
    header->addGap(kSizeSymbol0);
    header->addControl(zadixLabel(XCWString(L"Kd"), &setHeaderFont), 33, true);
    header->addGap(kSizeSymbol0);
    header->addControl(zadixLabel(XCWString(L"Ka"), &setHeaderFont), 33, true);
    header->addGap(kSizeSymbol0);
    // The header goes to the front only after the test for empty rows, so headings alone never
    // produce a box.
    rows.insert(rows.begin(), header);
    return buildLayoutsBox(textId(33089).data(), rows, false, -1, true);
}

// Only the instantaneous sheet has the energies. For the other kinds the null is dropped by place
// in buildMeasureSheet.
XCDriverControl* XCViewXmlCreatorZADIX::buildEnergyTotalsBox(int kind) {
    return kind == 0 ? buildEnergyPairsBox() : nullptr;
}

// ------------------------------------------------------------------ tariffs

namespace {

// The tariff is a plain suffix on the ordinary mnemonic: tariff 3 appends T3, while 0 appends
// nothing and so names the variable without a tariff. The energy rows pass -1 as kind, the demand
// rows 0 or 1.
XCWString zadixTariffMnemonic(int magnitude, int kind, int phase, int tariff) {
    XCWString code;
    buildVariableMnemonic(code, static_cast<uint32_t>(magnitude), kind, phase, false, XCWString());
    if (tariff > 0)
        code += (L"T" + std::to_wstring(tariff)).c_str();
    return code;
}

XCWString zadixTariffLabel(int tariff) {
    return XCWString((L"T" + std::to_wstring(tariff)).c_str());
}

} // namespace

// The values must come in column order with nulls left in place, because position alone ties a
// value to its heading. The label's 4 and eight values of 12 make 100, and a null turns into a gap
// of 12.
XCDriverLayout* XCViewXmlCreatorZADIX::buildTariffRow(XCDriverControl* label,
                                                      const std::vector<XCDriverControl*>& values) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addControl(label, 4, true);
    for (XCDriverControl* value : values) {
        row->addGap(kZadixHalfGap);
        if (value)
            row->addControl(value, 12, true);
        else
            row->addGap(12);
    }
    row->addGap(kSizeSymbol1);
    return row;
}

// Puts two lines of captions and one of units above the tariff rows. The unit of a column is read
// from one representative variable chosen by unitKind and unitTariff: the energy sheet passes -1
// and 0, the demand tables 0 and 1. The rows are consumed, and the list is empty on return.
XCDriverLayout* XCViewXmlCreatorZADIX::buildTariffTable(const TariffColumn* columns, int unitKind,
                                                        int unitTariff, std::vector<XCDriverLayout*>& rows) {
    XCDriverLayout* header[3];
    for (XCDriverLayout*& line : header) {
        // The left margin and the 4 repeat what buildTariffRow gives to its label, and the half
        // gap and 12 per column repeat its values. The headings stand above the values only while
        // both methods use the same numbers.
        line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(kSizeSymbol1);
        line->addGap(4);
    }
    for (int c = 0; c < 8; ++c) {
        const TariffColumn& column = columns[c];
        for (XCDriverLayout* line : header)
            line->addGap(kZadixHalfGap);
        header[0]->addControl(zadixLabel(textId(column.header1), &setHeaderFont), 12, true);
        header[1]->addControl(zadixLabel(textId(column.header2), &setHeaderFont), 12, true);
        XCWString unit;
        if (variableUnit(
                variableId(zadixTariffMnemonic(column.magnitude, unitKind, column.phase, unitTariff)),
                unit)) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(L"(");
            label->addText(unit.data());
            label->addText(L")");
            setHeaderFont(*label);
            header[2]->addControl(label, 12, true);
        } else {
            // Without a unit the cell becomes a gap of the usual width, so the units of the later
            // columns do not slide to the left.
            header[2]->addGap(12);
        }
    }
    XCDriverLayout* table = new XCDriverLayoutVertical(metrics);
    table->addGap(kSizeSymbol0);
    for (XCDriverLayout* line : header) {
        // The header lines can be closed only now, since their right margin has to follow the last
        // of the eight columns.
        line->addGap(kSizeSymbol1);
        table->addOwnedLayout(line, kSizeSymbol1);
    }
    table->addGap(kSizeSymbol1);
    table->addOwnedLayout(zadixTariffRowColumn(metrics, rows), 100);
    table->addGap(kSizeSymbol0);
    XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addOwnedLayout(table, 100);
    return sheet;
}

XCDriverLayout* XCViewXmlCreatorZADIX::buildEnergyTariffRow(int tariff) {
    // A tariff without its active energy has no row.
    if (!variableExists(zadixTariffMnemonic(34, -1, -1, tariff)))
        return nullptr;
    std::vector<XCDriverControl*> values;
    for (const TariffColumn& column : kZadixEnergyColumns)
        values.push_back(newValueWidget(
            variableId(zadixTariffMnemonic(column.magnitude, -1, column.phase, tariff)), 0, nullptr));
    // Tariff 0 has no T number to show, so it is captioned with text 32312.
    XCDriverControl* label =
        zadixLabel(tariff > 0 ? zadixTariffLabel(tariff) : textId(32312), &setCaptionFont);
    return buildTariffRow(label, values);
}

// Tariffs 1 to 9 come first and the row without a tariff suffix closes the table, which makes ten
// rows at most. Returning null when there are none also keeps an empty list away from the spacing
// arithmetic.
XCDriverLayout* XCViewXmlCreatorZADIX::buildEnergySheet() {
    std::vector<XCDriverLayout*> rows;
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
        if (XCDriverLayout* row = buildEnergyTariffRow(t))
            rows.push_back(row);
    if (rows.empty())
        return nullptr;
    return buildTariffTable(kZadixEnergyColumns, -1, 0, rows);
}

// Magnitude 23 alone decides whether the tariff has a row. The other seven columns may be missing
// one by one and then show as gaps.
XCDriverLayout* XCViewXmlCreatorZADIX::buildMaxDemandTariffRow(int kind, int tariff) {
    if (!variableExists(zadixTariffMnemonic(23, kind, -1, tariff)))
        return nullptr;
    std::vector<XCDriverControl*> values;
    for (const TariffColumn& column : kZadixDemandColumns) {
        XCDriverControl* value = newValueWidget(
            variableId(zadixTariffMnemonic(column.magnitude, kind, column.phase, tariff)), 0, nullptr);
        if (value) {
            // Each value takes its own column's limits.
            std::vector<XCDriverControl*> one{value};
            SVariableLimitData limits;
            limits.code = column.limitCode;
            limits.flags = 2;
            applyVariableLimits(one, limits, XCWString());
        }
        // Pushed even when null, since buildTariffRow relies on the position; only the limits are
        // skipped for a missing value.
        values.push_back(value);
    }
    return buildTariffRow(zadixLabel(zadixTariffLabel(tariff), &setCaptionFont), values);
}

// Only 0 (instantaneous) and 1 (maximum) have a table; other kinds return null before any row is
// tried.
XCDriverLayout* XCViewXmlCreatorZADIX::buildMaxDemandTable(int kind) {
    if (kind != 0 && kind != 1)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    for (int t = 1; t <= kZadixLastTariff; ++t)
        if (XCDriverLayout* row = buildMaxDemandTariffRow(kind, t))
            rows.push_back(row);
    if (rows.empty())
        return nullptr;
    // The units are those of the instantaneous tariff 1, on both tables.
    return buildTariffTable(kZadixDemandColumns, 0, 1, rows);
}

// Nests a second tab control inside the sheet, with one entry for each table. One existing table
// is enough for the sheet to be built.
XCDriverLayout* XCViewXmlCreatorZADIX::buildMaxDemandSheet() {
    XCDriverLayout* instant = buildMaxDemandTable(0);
    XCDriverLayout* maximum = buildMaxDemandTable(1);
    if (!instant && !maximum)
        return nullptr;
    const SheetLayout sheets[] = {
        {instant, L"SYSTEM-var_instant.png", 138},
        {maximum, L"SYSTEM-var_maxim.png", 136},
    };
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(buildSheets(sheets, 2), 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// ------------------------------------------------------------------ harmonics

XCDriverLayout* XCViewXmlCreatorZADIX::buildHarmonicRow(int order, bool voltage) {
    // Holds four places, null where the variable is missing. Places 0 to 2 are the phases, read
    // with magnitude 57 or 56 and the phase index; place 3 is the neutral, which has its own
    // magnitude, 59 or 58, and takes -1 as phase. The row is dropped only when all four are
    // missing.
    std::vector<XCDriverControl*> values;
    XCWString unit;
    bool any = false;
    for (int place = 0; place < 4; ++place) {
        XCWString code;
        if (place < 3)
            buildHarmonicMnemonic(code, voltage ? 57u : 56u, order, place, XCWString());
        else
            buildHarmonicMnemonic(code, voltage ? 59u : 58u, order, -1, XCWString());
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(variableId(code), 0, &valueUnit);
        if (value) {
            any = true;
            // One caption serves the whole row, so the first unit that is not empty is kept and
            // later ones are ignored.
            if (unit.isEmpty())
                unit = valueUnit;
        }
        values.push_back(value);
    }
    if (!any)
        return nullptr;
    // Every order takes the limits of its own order.
    std::vector<XCDriverControl*> present;
    // The limits go to the existing controls only, while values keeps its nulls for the placing
    // further down.
    for (XCDriverControl* value : values)
        if (value)
            present.push_back(value);
    SVariableLimitData limits;
    // For order 5 the code is ARM5V for voltage and ARM5A for current.
    limits.code = (std::wstring(L"ARM") + std::to_wstring(order) + (voltage ? L"V" : L"A")).c_str();
    limits.flags = 2;
    applyVariableLimits(present, limits, XCWString());
    SVariableData group;
    // The first order has a text of its own; the others share text 564 and pass their order along
    // with it.
    if (order == 1)
        group.addCaptionId(816);
    else
        group.addCaptionId(564, order);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    // The caption takes what four values of 16 leave over, which is 36.
    row->addControl(newCaptionLabel(group, unit), 100 - 4 * 16, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol1);
        if (value)
            row->addControl(value, 16, true);
        else
            row->addGap(16);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// Splits the orders into 1 to 25 and 26 to 50, side by side. A half without rows is left out along
// with its header, and the remaining one then takes 100 instead of 50. With neither half the sheet
// is null.
XCDriverLayout* XCViewXmlCreatorZADIX::buildHarmonicsSheet(bool voltage) {
    std::vector<XCDriverLayout*> groups;
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"N"};
    for (int first : {1, 26}) {
        std::vector<XCDriverLayout*> rows;
        for (int n = first; n < first + 25; ++n)
            if (XCDriverLayout* row = buildHarmonicRow(n, voltage))
                rows.push_back(row);
        if (rows.empty())
            continue;
        XCDriverLayout* group = new XCDriverLayoutVertical(metrics);
        group->addGap(kSizeSymbol0);
        group->addControl(buildPhaseHeaderBox(labels, 4, 40, 15), kSizeSymbol1, true);
        group->addControl(buildLayoutsBox(textId(voltage ? 808 : 809).data(), rows, false, -1, true), 100,
                          true);
        group->addGap(kSizeSymbol0);
        groups.push_back(group);
    }
    if (groups.empty())
        return nullptr;
    XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    for (XCDriverLayout* group : groups) {
        sheet->addOwnedLayout(group, groups.size() == 2 ? 50 : 100);
        sheet->addGap(kSizeSymbol0);
    }
    return sheet;
}

// ------------------------------------------------------------------ inputs

XCDriverControl* XCViewXmlCreatorZADIX::buildInputsBox(int magnitude, int captionId, bool withUnits,
                                                       int& count) {
    // Serves digital inputs and counters alike; inputs without a value control are skipped, so the
    // rows close up. The count is written only when a box is returned and otherwise keeps its
    // earlier value, so it has meaning only beside a result that is not null.
    std::vector<XCDriverLayout*> rows;
    for (int i = 1; i <= kZadixLastInput; ++i) {
        const XCWString id = variableId(mnemonic(magnitude, -1, i));
        XCDriverControl* value = newValueWidget(id, 0, nullptr);
        if (!value)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(newDescriptionLabel(id, withUnits), 55, true);
        row->addGap(kSizeSymbol1);
        row->addControl(value, 45, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    const int n = static_cast<int>(rows.size());
    if (n == 0)
        return nullptr;
    count = n;
    // There is one gap more than there are rows. Five rows give gaps of 16 with 4 left over, 2 of
    // it above and 2 below; 24 rows give gaps of 4 with nothing left.
    const int b = 100 / (n + 1);
    const int e = 100 - (n + 1) * b;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (e / 2 != 0)
        column->addGap(e / 2);
    for (XCDriverLayout* row : rows) {
        column->addGap(b);
        column->addOwnedLayout(row, kSizeSymbol1);
    }
    column->addGap(b);
    if (e - e / 2 != 0)
        column->addGap(e - e / 2);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = column;
    return box;
}

// The row count stays in digitalInputRows, as that of the counters does in counterRows, for
// buildAnalogView to size the row that holds both boxes.
XCDriverControl* XCViewXmlCreatorZADIX::buildDigitalInputsBox() {
    return buildInputsBox(54, 570, false, digitalInputRows);
}

XCDriverControl* XCViewXmlCreatorZADIX::buildCountersBox() {
    return buildInputsBox(60, 487, true, counterRows);
}

namespace {

// Both boxes side by side, or the one centred at half the width.
XCDriverLayout* zadixInputsRow(const XCDriverLayoutMetrics* metrics, XCDriverControl* inputs,
                               XCDriverControl* counters) {
    if (!inputs && !counters)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (inputs && counters) {
        row->addGap(kSizeSymbol0);
        row->addControl(inputs, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(counters, 50, true);
        row->addGap(kSizeSymbol0);
    } else {
        row->addGap(25);
        row->addControl(inputs ? inputs : counters, 50, true);
        row->addGap(25);
    }
    return row;
}

} // namespace

// This vertical wrapper is for the text view only; buildAnalogView puts the same pair of boxes
// straight into one of its rows.
XCDriverLayout* XCViewXmlCreatorZADIX::buildDigitalSheet() {
    XCDriverLayout* row = zadixInputsRow(metrics, buildDigitalInputsBox(), buildCountersBox());
    if (!row)
        return nullptr;
    XCDriverLayout* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(row, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// Builds plain values for the text sheet or bars for the ANALOG form. Missing inputs are skipped,
// so the arrangement depends on how many exist and not on their numbers. The member
// analogInputLines receives the number of lines, not of inputs, and is left as it was when the
// result is null.
XCDriverLayout* XCViewXmlCreatorZADIX::buildAnalogInputs(bool bars) {
    std::vector<XCDriverLayout*> rows;
    for (int i = 1; i <= kZadixLastInput; ++i) {
        const XCWString id = variableId(mnemonic(52, 0, i));
        XCDriverControl* widget = bars ? newBarWidget(id, 0, nullptr) : newValueWidget(id, 0, nullptr);
        if (!widget)
            continue;
        std::vector<XCDriverControl*> one{widget};
        SVariableLimitData limits;
        // The code follows the number of the input and not its row: if input 2 is missing, input 3
        // stands in the second row and still takes AI3.
        limits.code = (L"AI" + std::to_wstring(i)).c_str();
        limits.flags = 6;
        applyVariableLimits(one, limits, XCWString());
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(newDescriptionLabel(id, true), 50, true);
        row->addGap(kSizeSymbol1);
        row->addControl(widget, 50, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    const int n = static_cast<int>(rows.size());
    if (n == 0)
        return nullptr;
    // Up to twelve inputs, a line each; more, two per line, the second
    // half beside the first.
    std::vector<XCDriverLayout*> lines;
    if (n <= 12) {
        lines = rows;
    } else {
        // Rounded up so that an odd input out stays on the left. Fifteen inputs make 8 lines: the
        // first pairs rows 0 and 8, and the last has row 7 beside a gap of 50.
        const int l = (n + 1) / 2;
        for (int k = 0; k < l; ++k) {
            XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
            line->addOwnedLayout(rows[static_cast<size_t>(k)], 50);
            line->addGap(kSizeSymbol0);
            if (k + l < n)
                line->addOwnedLayout(rows[static_cast<size_t>(k + l)], 50);
            else
                line->addGap(50);
            lines.push_back(line);
        }
    }
    const int count = static_cast<int>(lines.size());
    analogInputLines = count;
    // Bars share the whole height among themselves, while values keep a fixed height and the 100
    // is shared by the gaps around them. Eight lines give 12 each with 4 left over for bars, and
    // gaps of 11 with 1 left over for values. At least one line exists here, so the division is
    // sound.
    const int f = bars ? 100 / count : 100 / (count + 1);
    const int e = bars ? 100 - count * f : 100 - (count + 1) * f;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (e / 2 != 0)
        column->addGap(e / 2);
    for (XCDriverLayout* line : lines) {
        if (bars) {
            column->addOwnedLayout(line, f);
        } else {
            column->addGap(f);
            column->addOwnedLayout(line, kSizeSymbol1);
        }
    }
    if (!bars)
        column->addGap(f);
    if (e - e / 2 != 0)
        column->addGap(e - e / 2);
    XCDriverLayout* block = new XCDriverLayoutHorizontal(metrics);
    // A single column is centred at half the width; two inputs per line need the full width.
    if (n <= 12) {
        block->addGap(25);
        block->addOwnedLayout(column, 50);
        block->addGap(25);
    } else {
        block->addGap(kSizeSymbol0);
        block->addOwnedLayout(column, 100);
        block->addGap(kSizeSymbol0);
    }
    return block;
}

// ------------------------------------------------------------------ ANALOG

XCDriverControl* XCViewXmlCreatorZADIX::buildEnergyCounterBox(int magnitude) {
    // Shows a magnitude and the one after it, for instance 34 and 35, on two lines. Unlike the
    // input boxes, this one is returned even when neither variable exists.
    XCWString unit;
    bool first = true;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // The 34 here and the 33 after each line make 100. A missing value still takes up its line's
    // height, so the other one keeps its position and the boxes standing side by side stay level.
    column->addGap(34);
    for (int m : {magnitude, magnitude + 1}) {
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(variableId(mnemonic(m, -1, -1)), 0, &valueUnit);
        if (value) {
            // The unit of the first variable that exists, even when empty.
            if (first)
                unit = valueUnit;
            first = false;
            XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(kSizeSymbol0);
            row->addControl(zadixLabel(textId(m == magnitude ? 32271 : 32270), &setCaptionFont), 50, true);
            row->addGap(kSizeSymbol0);
            row->addControl(value, 50, true);
            row->addGap(kSizeSymbol0);
            column->addOwnedLayout(row, kSizeSymbol1);
        } else {
            column->addGap(kSizeSymbol1);
        }
        column->addGap(33);
    }
    // Magnitude 50 is the one that falls through to the last caption; a further magnitude would
    // need a case of its own here.
    const int captionId = magnitude == 34 ? 24502 : magnitude == 38 ? 520 : magnitude == 44 ? 521 : 32235;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    // The unit as one text, empty when neither variable exists.
    XCWString suffix;
    // The flag is still true only when no value was found. A variable with an empty unit therefore
    // gives brackets with nothing between them.
    if (!first) {
        suffix = L" (";
        suffix += unit;
        suffix += L")";
    }
    box->addText(suffix.data());
    box->layout = column;
    return box;
}

// Works in two stages: it first builds the boxes, then groups them into rows for writeAnalogRows.
// The order matters because the sizes of the input rows come from members that the builders set in
// the first stage.
void XCViewXmlCreatorZADIX::buildAnalogView(XmlNode* root) {
    XCDriverControl* boxes[ZadixBarCount];
    for (int i = 0; i < ZadixBarCount; ++i) {
        const ZV::BarBoxLayout& layout = kZadixBarBoxes[i];
        // The powers, the power factor and the cosine are built as pairs, each with its generated
        // twin, from a single table entry.
        if (i >= ZadixBarActive && i <= ZadixBarCosPhi)
            boxes[i] = buildPairBarBoxFromTable(layout);
        else if (i == ZadixBarPst)
            boxes[i] = nullptr;
        else
            boxes[i] = buildBarBoxFromTable(layout);
    }
    {
        // The PST box is captioned with the variable's own name.
        SVariableData group;
        // Repeats the magnitude 80 and the indices 0 to 2 of the ZadixBarPst entry in
        // kZadixBarBoxes. The loop above passes over that entry, so a change made there alone has
        // no effect on this box.
        group.magnitude = 80;
        group.kind = -1;
        group.firstIndex = 0;
        group.lastIndex = 2;
        group.addCaptionText(L"PST");
        boxes[ZadixBarPst] = buildPhaseBox(group);
    }
    int voltageRows = 0, currentRows = 0;
    // The magnitudes 57 with 59 and 56 with 58 are the same phase and neutral pairs that
    // buildHarmonicRow reads for the text view.
    XCDriverControl* voltageHarmonics =
        buildHarmonicBarBoxWithNeutral(57, 59, kZadixLastOrder, 808, L"VI1", voltageRows);
    XCDriverControl* currentHarmonics =
        buildHarmonicBarBoxWithNeutral(56, 58, kZadixLastOrder, 809, L"AI1", currentRows);
    XCDriverControl* energies[4];
    const int energyMagnitudes[4] = {34, 38, 44, 50};
    for (int e = 0; e < 4; ++e)
        energies[e] = buildEnergyCounterBox(energyMagnitudes[e]);
    XCDriverControl* inputs = buildDigitalInputsBox();
    XCDriverControl* counters = buildCountersBox();
    XCDriverControl* analogInputs = nullptr;
    // Besides returning the bars, this call sets analogInputLines, which is read when the rows are
    // filled in below.
    if (XCDriverLayout* bars = buildAnalogInputs(true)) {
        XCDriverControlBox* box = new XCDriverControlBox();
        box->addText(textId(540).data());
        setCaptionFont(*box);
        box->layout = bars;
        analogInputs = box;
    }
    XCDriverControl* tariffs = nullptr;
    // The same two sheets as in the text view, here gathered in a tab control of their own that
    // takes up one row of the form. The demand sheet in turn contains its own tabs.
    XCDriverLayout* energySheet = buildEnergySheet();
    XCDriverLayout* demandSheet = buildMaxDemandSheet();
    if (energySheet || demandSheet) {
        const SheetLayout sheets[] = {
            {energySheet, L"SYSTEM-var_energy.png", 181},
            {demandSheet, L"SYSTEM-var_maxdemand.png", 271},
        };
        tariffs = buildSheets(sheets, 2);
    }

    // The fill argument is true only for the three rows of paired boxes, which hold two boxes
    // each; the other rows pass false.
    auto rowOf = [this](std::initializer_list<XCDriverControl*> list, bool fill) {
        return buildRowOfPresent(list, fill);
    };
    auto padded = [this](XCDriverControl* box) {
        return buildPaddedBox(box, kSizeSymbol0, 100, kSizeSymbol0);
    };
    // With a neutral voltage the first row ends in it, and the voltage distortion opens the second
    // row. Without one the distortion moves up into the free third place, and the second row
    // starts with the neutral distortion. The distortion box is thus placed once in either case.
    const bool neutralVoltage = boxes[ZadixBarNeutralVoltage] != nullptr;
    std::vector<AnalogRow> rows;
    rows.push_back({rowOf({boxes[ZadixBarVoltage], boxes[ZadixBarLineVoltage],
                           neutralVoltage ? boxes[ZadixBarNeutralVoltage] : boxes[ZadixBarVoltageDistortion]},
                          false),
                    3, 0, 5});
    rows.push_back({rowOf({neutralVoltage ? boxes[ZadixBarVoltageDistortion] : nullptr,
                           boxes[ZadixBarNeutralVoltageDistortion], boxes[ZadixBarCurrent]},
                          false),
                    3, 0, 5});
    rows.push_back({rowOf({boxes[ZadixBarNeutralCurrent], boxes[ZadixBarCurrentDistortion],
                           boxes[ZadixBarNeutralCurrentDistortion]},
                          false),
                    3, 0, 5});
    rows.push_back(
        {rowOf({boxes[ZadixBarFrequency], boxes[ZadixBarTemperature], boxes[ZadixBarKFactor]}, false), 3, 0,
         6});
    rows.push_back(
        {rowOf({boxes[ZadixBarFlicker], boxes[ZadixBarPst], boxes[ZadixBarCrestFactor]}, false), 3, 0, 6});
    rows.push_back({rowOf({boxes[ZadixBarActive], boxes[ZadixBarCapacitive]}, true), 4, 0, 6});
    rows.push_back({rowOf({boxes[ZadixBarInductive], boxes[ZadixBarApparent]}, true), 4, 0, 6});
    rows.push_back({rowOf({boxes[ZadixBarPowerFactor], boxes[ZadixBarCosPhi]}, true), 4, 0, 6});
    rows.push_back({padded(voltageHarmonics), kZadixLastOrder, 0, kZadixLastOrder + 2});
    rows.push_back({padded(currentHarmonics), kZadixLastOrder, 0, kZadixLastOrder + 2});
    rows.push_back({rowOf({energies[0], energies[1], energies[2]}, false), 0, 3, 4});
    rows.push_back({rowOf({energies[3]}, false), 0, 3, 4});
    // Counted in lines and not in inputs: fifteen inputs stand on 8 lines, so the numbers here are
    // 8 and 10.
    rows.push_back({padded(analogInputs), analogInputLines, 0, analogInputLines + 2});
    // The two boxes stand side by side, so the longer one sets the size: 8 inputs beside 5
    // counters give 8 lines, and 9 as the last number of the row.
    const int inputLines = digitalInputRows > counterRows ? digitalInputRows : counterRows;
    rows.push_back({zadixInputsRow(metrics, inputs, counters), 0, inputLines, inputLines + 1});
    rows.push_back({padded(tariffs), 0, 14, 16});
    // The rows that were not built are left out with their gaps.
    writeAnalogRows(root, rows);
}
