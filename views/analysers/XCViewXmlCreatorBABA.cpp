/*
 * Turns constant tables of rows and boxes into the TEXT tab and the ANALOG bar rows of one
 * analyser and writes either to an XML node. createXml hands over to the base class, and the two
 * build overrides supply the model's layout. Both views draw on the same tables: the ANALOG view
 * picks its digital boxes out of the right-hand column by position. A builder that yields null
 * means the box is absent, and the callers decide whether that closes the gap or leaves a place
 * empty.
 */
#include "views/analysers/XCViewXmlCreatorBABA.h"

#include <cwchar>
#include <string>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

// The rows of the measure pages that are the BABA's own: caption, caption
// rule, magnitude, measure, phases or indexes, limit code, limit flags,
// three-phase total, one value row per index.
const V::RowLayout kBabaCurrentRows[] = {
    {24510, V::CaptionFixed, 5, V::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, V::CaptionFixed, 6, V::MeasurePage, 0, 3, L"AN", 2, false, false},
    {546, V::CaptionFixed, 7, V::MeasurePage, 0, 3, L"AEL", 2, false, false},
    {127, V::CaptionFixed, 8, V::MeasurePage, 0, 3, L"DA", 2, false, false},
};
// The 271 here is not what the row shows: rowCaption ignores captionId for magnitude 21 and asks
// babaDemandCaption instead.
const V::RowLayout kBabaDemandRows[] = {
    {271, V::CaptionModel, 21, V::MeasurePage, 0, 3, L"MD", 2, false, false},
};
// Indexes 1 to 3 are the three analog inputs. buildAnalogInputBarBox takes the caption from entry
// 0 of this table and composes the same limit codes itself, such as "AI2" for input 2, so the two
// must change together.
const V::RowLayout kBabaAnalogInputRows[] = {
    {565, V::CaptionModel, 52, V::MeasurePage, 1, 3, L"AI%d", 6, false, true},
};
const V::RowLayout kBabaDigitalInputRows[] = {
    {572, V::CaptionIndexParam, 54, V::MeasureNone, 1, 4, nullptr, -1, false, true},
};

// The boxes of the measure pages, by column, in order.
const V::BoxLayout kBabaLeftBoxes[] = {
    {24560, V::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)},
    {24510, V::PageAll, ANALYSER_ROWS(kBabaCurrentRows)},
    {181, V::PageInstant, ANALYSER_ROWS(kAnalyserEnergyRows)},
};
// The order is the order on the page, and the two references below count on it.
const V::BoxLayout kBabaRightBoxes[] = {
    {24534, V::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)},
    {271, V::PageInstant | V::PageMaximum, ANALYSER_ROWS(kBabaDemandRows)},
    {540, V::PageAll, ANALYSER_ROWS(kBabaAnalogInputRows)},
    {570, V::PageInstant, ANALYSER_ROWS(kBabaDigitalInputRows)},
    {571, V::PageInstant, ANALYSER_ROWS(kAnalyserDigitalOutputRows)},
};
// Bound by position, counting from 0. A box inserted earlier in kBabaRightBoxes shifts both
// indexes, and the ANALOG view would then show the wrong boxes.
const V::BoxLayout& kBabaDigitalInputBox = kBabaRightBoxes[3];
const V::BoxLayout& kBabaDigitalOutputBox = kBabaRightBoxes[4];

// Shared by the harmonics page and the harmonic bars, so both views cover the same orders.
const int kBabaHarmonicOrders = 15;

// The caption of the maximum-demand row by the device's demand code.
int babaDemandCaption(int code) {
    // Codes 0 and 16 share a caption, and an unlisted code such as 1 gets 271. A missing device is
    // passed in as 0 and therefore gets 237, not the default.
    switch (code) {
    case 0:
    case 16:
        return 237;
    case 2:
        return 561;
    case 34:
        return 238;
    case 36:
        return 239;
    default:
        return 271;
    }
}

// The list is a copy, so a caller's own vector is left as it was. Each caller keeps to at most
// three boxes.
XCDriverLayout* babaRow(XCXmlCreatorView& creator, std::vector<XCDriverControl*> boxes) {
    return creator.buildRowOfUpToThree(boxes, false);
}

} // namespace

XCViewXmlCreatorBABA::XCViewXmlCreatorBABA(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorBABA::~XCViewXmlCreatorBABA() = default;

int XCViewXmlCreatorBABA::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Serves the table rows marked CaptionModel and is also called directly for the analog bars.
// Whatever is not magnitude 21 is treated as an analog input, so a further model-captioned row
// needs its own branch before that point. Inputs count from 1 but their names are looked up from
// 0: input 3 reads name 2.
void XCViewXmlCreatorBABA::rowCaption(const RowLayout& row, int index, SVariableData& group) {
    // The cast gives null for another device type; the demand code then counts as 0 and the input
    // name as empty, which leads to the numbered caption.
    const XCDriverDeviceBABA* baba = dynamic_cast<const XCDriverDeviceBABA*>(device);
    if (row.magnitude == 21) {
        group.addCaptionId(babaDemandCaption(baba ? baba->getMaxDemandCode() : 0));
        return;
    }
    // An analog input: its configured name as a literal text, else the
    // numbered caption.
    const XCWString name = baba ? baba->getAnalogInputName(index - 1) : XCWString();
    if (!name.isEmpty())
        group.addCaptionText(name.data());
    else
        group.addCaptionId(row.captionId, index);
}

void XCViewXmlCreatorBABA::buildTextView(XmlNode* root) {
    // The first-order current harmonic stands for the whole set. Without it the sheet below gets a
    // null layout and the page is not built.
    const bool harmonics = variableExists(XCWString(L"ARM1A1"));
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {harmonics ? buildHarmonicsPage(kBabaHarmonicOrders) : nullptr, L"SYSTEM-var_armonic.png", 562},
    };
    // The count must match the entries of sheets, including one whose layout is null.
    XCDriverControl* tab = buildSheets(sheets, 4);

    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol1);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol1);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newResetRow(), kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    // column is a local object, so it goes in through addLayout and not addOwnedLayout like the
    // rows created for it. view is declared later and so destroyed first, and the XML is written
    // while both exist.
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

// Collects the boxes that exist for page 0 (instantaneous), 1 (maximum) or 2 (minimum). A null box
// is dropped, so those below it move up; the demand box, for example, is not marked for page 2.
XCDriverLayout* XCViewXmlCreatorBABA::buildMeasurePage(int page) {
    std::vector<XCDriverControl*> left, right;
    for (const BoxLayout& box : kBabaLeftBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, page))
            left.push_back(built);
    for (const BoxLayout& box : kBabaRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, page))
            right.push_back(built);
    // On the instantaneous page two boxes share the right column with an
    // empty place; a single box keeps the whole column.
    if (page == 0 && right.size() == 2)
        right.push_back(nullptr);
    // The four labels stand over the indexes 0 to 3 of the phase rows, and each column gets a
    // header box of its own.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, right, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16));
}

// Builds the bar of one input, or null when there is no bar. Input 2 gives magnitude 52, index
// range 2 to 2 and limit code "AI2".
XCDriverControl* XCViewXmlCreatorBABA::buildAnalogInputBarBox(int input) {
    SVariableData group;
    group.magnitude = 52;
    group.firstIndex = group.lastIndex = input;
    group.limits.flags = 6;
    group.limits.code = XCWString(L"AI");
    group.limits.code += XCWString(std::to_wstring(input).c_str());
    XCWString unit;
    XCDriverControl* bar = newGroupBar(group, input, unit);
    if (!bar)
        return nullptr;
    // The limits call takes a list of widgets, so the single bar is wrapped in one.
    std::vector<XCDriverControl*> widgets{bar};
    applyVariableLimits(widgets, group.limits, XCWString());
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(kSizeSymbol1);
    layout->addControl(bar, 100, true);
    layout->addGap(kSizeSymbol1);
    XCDriverControlBox* box = new XCDriverControlBox();
    // Going through rowCaption gives the bar the same title as the input's row in the TEXT view.
    rowCaption(kBabaAnalogInputRows[0], input, group);
    // The texts are copied because group ends with this method while the box lives on.
    for (const XCDriverControl::XCText* text : group.captions)
        box->addTextCopy(*text);
    // The unit follows the name in brackets: an input named Tank measured in bar reads "Tank
    // (bar)".
    if (!unit.isEmpty()) {
        box->addText(L" (");
        box->addText(unit.data());
        box->addText(L")");
    }
    box->layout = layout;
    return box;
}

// Builds every box first and arranges them afterwards, because the place of the current distortion
// depends on which other boxes exist.
void XCViewXmlCreatorBABA::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[PanelBarCount];
    for (int i = 0; i < PanelBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kPanelAnalyserBarBoxes[i]);
    XCDriverControl* demand = buildDemandBarBox();
    int harmonicRows = 0;
    XCDriverControl* harmonics = buildHarmonicBarBox(kBabaHarmonicOrders, harmonicRows);
    std::vector<XCDriverControl*> inputs;
    for (int b = 1; b <= 3; ++b)
        if (XCDriverControl* box = buildAnalogInputBarBox(b))
            inputs.push_back(box);
    std::vector<XCDriverControl*> energies;
    // Magnitude 44 takes its caption from the final else, so a magnitude added to this list needs
    // its own case in the expression.
    for (int m : {34, 38, 44}) {
        const int caption = m == 34 ? 24502 : m == 38 ? 520 : 521;
        if (XCDriverControl* box = buildSingleValueBox(caption, m))
            energies.push_back(box);
    }
    // Page 0 is required, since both digital boxes are marked for the instantaneous page alone.
    XCDriverControl* digitalInputs = buildBoxFromTable(kBabaDigitalInputBox, 0);
    XCDriverControl* digitalOutputs = buildBoxFromTable(kBabaDigitalOutputBox, 0);

    // Rows 1 to 5 name their boxes: one that was not built leaves its place
    // empty. The later rows hold the boxes that exist.
    std::vector<AnalogRow> rows;
    rows.push_back({babaRow(*this, {bars[PanelBarPhaseVoltage], bars[PanelBarLineVoltage],
                                    bars[PanelBarVoltageDistortion]}),
                    3, 0, 0});
    // With both neutral and leakage present, the current bars and these two fill the three places
    // of the second row, and the distortion moves to the third: distortion, frequency, demand.
    // Otherwise the distortion closes the second row, and the third starts with the frequency.
    const bool neutralAndLeakage = bars[PanelBarNeutral] && bars[PanelBarLeakage];
    std::vector<XCDriverControl*> second{bars[PanelBarCurrent]};
    std::vector<XCDriverControl*> third;
    if (neutralAndLeakage) {
        second.push_back(bars[PanelBarNeutral]);
        second.push_back(bars[PanelBarLeakage]);
        third.push_back(bars[PanelBarCurrentDistortion]);
    } else {
        if (bars[PanelBarNeutral])
            second.push_back(bars[PanelBarNeutral]);
        if (bars[PanelBarLeakage])
            second.push_back(bars[PanelBarLeakage]);
        second.push_back(bars[PanelBarCurrentDistortion]);
    }
    third.push_back(bars[PanelBarFrequency]);
    if (demand)
        third.push_back(demand);
    rows.push_back({babaRow(*this, second), 3, 0, 0});
    rows.push_back({babaRow(*this, third), 3, 0, 0});
    rows.push_back(
        {babaRow(*this, {bars[PanelBarActive], bars[PanelBarCapacitive], bars[PanelBarInductive]}), 4, 0, 0});
    rows.push_back(
        {babaRow(*this, {bars[PanelBarApparent], bars[PanelBarPowerFactor], bars[PanelBarCosPhi]}), 4, 0, 0});
    // The harmonic bars fill a row alone, so they are wrapped here and not passed through babaRow.
    if (harmonics) {
        XCDriverLayout* wrapped = new XCDriverLayoutHorizontal(metrics);
        wrapped->addGap(kSizeSymbol0);
        wrapped->addControl(harmonics, 100, true);
        wrapped->addGap(kSizeSymbol0);
        rows.push_back({wrapped, 15, 1, 0});
    }
    if (!inputs.empty())
        rows.push_back({babaRow(*this, inputs), 2, 0, 0});
    if (!energies.empty())
        rows.push_back({babaRow(*this, energies), 0, 3, 0});
    std::vector<XCDriverControl*> digital;
    if (digitalInputs)
        digital.push_back(digitalInputs);
    if (digitalOutputs)
        digital.push_back(digitalOutputs);
    // The row gets 8 when the input box, with its indexes 1 to 4, is there, and 6 for the outputs
    // alone.
    if (!digital.empty())
        rows.push_back({babaRow(*this, digital), 0, digitalInputs ? 8 : 6, 0});
    writeAnalogRows(root, rows);
}
