/*
 * Describes the view through tables and turns them into either three text sheets or one page of
 * bars. The text view runs the same two box tables once for each page kind, and the page flags in
 * the tables say on which sheets a box belongs. The analog view takes most of its bars from a
 * shared table, builds the demand and the energies separately, and then groups everything into
 * rows. In both views a control has to be created first and is placed by a later step.
 */
#include "views/meters/XCViewXmlCreatorTUMUD.h"

#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView TV;

const TV::RowLayout kTumudDemandRows[] = {
    {271, TV::CaptionFixed, 21, TV::MeasurePage, 0, 3, L"MD", 2, false, false},
};

// The order of the entries is the order of the boxes in the column. The energy box is marked for
// the instant page only, so the left column has three boxes there and two on the other sheets.
const TV::BoxLayout kTumudLeftBoxes[] = {
    {24560, TV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)},
    {24510, TV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)},
    {181, TV::PageInstant, ANALYSER_ROWS(kAnalyserEnergyRows)},
};
// The power rows without the cosine row: the meter has none.
const TV::BoxLayout kTumudRightBoxes[] = {
    {24534, TV::PageAll, kAnalyserPowerRows, 5},
    {271, TV::PageInstant | TV::PageMaximum, ANALYSER_ROWS(kTumudDemandRows)},
};

} // namespace

XCViewXmlCreatorTUMUD::XCViewXmlCreatorTUMUD(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorTUMUD::~XCViewXmlCreatorTUMUD() = default;

int XCViewXmlCreatorTUMUD::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// The argument of buildTextPage is the page kind, which has to match the image and caption beside
// it: 0 instant, 1 maximum, 2 minimum. The count 3 passed on below has to follow the number of
// entries here.
void XCViewXmlCreatorTUMUD::buildTextView(XmlNode* root) {
    const SheetLayout sheets[] = {
        {buildTextPage(0), L"SYSTEM-var_instant.png", 138},
        {buildTextPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildTextPage(2), L"SYSTEM-var_minim.png", 137},
    };
    writeTabView(root, buildSheets(sheets, 3), newResetRow());
}

// Goes through both tables for one page kind and keeps the boxes that come back non-null, so a box
// that is not built leaves no empty entry in its column.
XCDriverLayout* XCViewXmlCreatorTUMUD::buildTextPage(int kind) {
    std::vector<XCDriverControl*> left, right;
    for (const BoxLayout& box : kTumudLeftBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, kind))
            left.push_back(built);
    for (const BoxLayout& box : kTumudRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, kind))
            right.push_back(built);
    // On the instant page the left table offers three boxes and the right one only two. The null
    // entry fills the third place on the right, so that both columns have the same number of
    // entries. It is added only when both right boxes were built.
    if (kind == 0 && right.size() == 2)
        right.push_back(nullptr);
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    // The header box is built twice because each column needs a control of its own.
    return buildTwoColumnPage(left, right, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16));
}

void XCViewXmlCreatorTUMUD::buildAnalogView(XmlNode* root) {
    // The enumerator serves as the index into the shared bar table, so the two have to keep the
    // same order.
    auto bar = [this](PanelAnalyserBarBox which) {
        return buildBarBoxFromTable(kPanelAnalyserBarBoxes[which]);
    };
    XCDriverControl* phaseVoltage = bar(PanelBarPhaseVoltage);
    XCDriverControl* lineVoltage = bar(PanelBarLineVoltage);
    XCDriverControl* voltageDistortion = bar(PanelBarVoltageDistortion);
    XCDriverControl* current = bar(PanelBarCurrent);
    XCDriverControl* currentDistortion = bar(PanelBarCurrentDistortion);
    XCDriverControl* frequency = bar(PanelBarFrequency);
    XCDriverControl* demand = buildDemandBarBox();
    XCDriverControl* active = bar(PanelBarActive);
    XCDriverControl* capacitive = bar(PanelBarCapacitive);
    XCDriverControl* inductive = bar(PanelBarInductive);
    XCDriverControl* apparent = bar(PanelBarApparent);
    XCDriverControl* powerFactor = bar(PanelBarPowerFactor);
    // The energy totals with three decimals and no factor, whatever the
    // variable's own display, and never offered for selection.
    XCDriverControl* energies[3];
    // The two arrays are read with the same index, so magnitude 34 goes with caption 24502, 38
    // with 520 and 44 with 521.
    const int magnitudes[] = {34, 38, 44};
    const int captions[] = {24502, 520, 521};
    for (int i = 0; i < 3; ++i)
        energies[i] = buildSingleValueBox(captions[i], magnitudes[i], 3, false);

    // Each of the fifteen controls built above appears in exactly one row here. A control added
    // above must also be entered in a row, otherwise it is created but not placed.
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({phaseVoltage, lineVoltage, voltageDistortion}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({current, currentDistortion}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({frequency, demand}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({active, capacitive, inductive}, false), 4, 0, 6});
    rows.push_back({buildRowOfPresent({apparent, powerFactor}, false), 4, 0, 6});
    rows.push_back({buildRowOfPresent({energies[0], energies[1], energies[2]}, false), 0, 3, 4});
    writeAnalogRows(root, rows);
}
