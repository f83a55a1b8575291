/*
 * Builds the TEXT and ANALOG forms of a panel analyser from tables of boxes and rows. createXml
 * hands over to the base class's createModelXml, which reaches back through the overrides
 * buildTextView and buildAnalogView. The TEXT form is a tab of three measure pages, chosen by a
 * page number that the tables' page masks are matched against, and a harmonics page. The ANALOG
 * form collects bar boxes into rows and writes them at the end. There, the harmonic bar box must
 * be built before its row is added, because building it sets harmonicRowCount, from which the
 * row's size is taken.
 */
#include "views/analysers/XCViewXmlCreatorFIJUK.h"

#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView FV;

// Shared by the harmonics page of the TEXT form and the bar box of the ANALOG form, so both cover
// the same orders.
const int kFijukHarmonicOrders = 31;

// The maximum-demand row is always captioned 271.
const FV::RowLayout kFijukDemandRows[] = {
    {271, FV::CaptionFixed, 21, FV::MeasurePage, 0, 3, L"MD", 2, false, false},
};

// The mask beside a caption decides on which pages a box appears. The energies have PageInstant
// alone, so the maximum and minimum pages get at most two boxes on the left.
const FV::BoxLayout kFijukLeftBoxes[] = {
    {24560, FV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)},
    {24510, FV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)},
    {181, FV::PageInstant, ANALYSER_ROWS(kAnalyserEnergyRows)},
};
// All three boxes can appear on the instantaneous page, the first two on the maximum page and just
// the power box on the minimum page.
const FV::BoxLayout kFijukRightBoxes[] = {
    {24534, FV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)},
    {271, FV::PageInstant | FV::PageMaximum, ANALYSER_ROWS(kFijukDemandRows)},
    {571, FV::PageInstant, ANALYSER_ROWS(kAnalyserDigitalOutputRows)},
};
// Refers to the digital outputs by position, for use in the ANALOG form. Inserting or moving a box
// in kFijukRightBoxes means changing this index too, or the ANALOG form shows a different box.
const FV::BoxLayout& kFijukDigitalOutputBox = kFijukRightBoxes[2];

// A phase header of L1, L2, L3 (not a box): horizontal[gap S0, gap 40, L1
// 20, gap S1, L2 20, gap S1, L3 20, gap S1, gap S0].
XCDriverLayout* fijukHarmonicHeader(const XCDriverLayoutMetrics* metrics) {
    // The numeric shares add up to 100: the gap of 40 and three labels of 20 each. A further label
    // has to take its share from these. The symbol sizes come on top as spacing.
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(40);
    for (const wchar_t* text : {L"L1", L"L2", L"L3"}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(text);
        label->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                       XCDriverControlFont::Center, 0, 60);
        header->addControl(label, 20, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);
    return header;
}

} // namespace

// The row count starts at 0 and gets its real value when buildAnalogView builds the harmonic bar
// box.
XCViewXmlCreatorFIJUK::XCViewXmlCreatorFIJUK(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn), harmonicRowCount(0) {}

XCViewXmlCreatorFIJUK::~XCViewXmlCreatorFIJUK() = default;

int XCViewXmlCreatorFIJUK::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorFIJUK::buildTextView(XmlNode* root) {
    // One variable, ARM1A1, stands for the whole group of harmonics. Without it the fourth sheet
    // carries a null page, while the sheet count passed on stays 4.
    const bool harmonics = variableExists(XCWString(L"ARM1A1"));
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {harmonics ? buildHarmonicsPage() : nullptr, L"SYSTEM-var_armonic.png", 562},
    };
    XCDriverControl* tab = buildSheets(sheets, 4);

    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newResetRow(), kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    // The column lives on the stack, so it goes in through addLayout and not through
    // addOwnedLayout, which is used here for layouts made with new. Both layouts have to stay
    // alive until writeXml has run, so the XML is written before this method returns.
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

XCDriverLayout* XCViewXmlCreatorFIJUK::buildMeasurePage(int page) {
    // The lists hold just the boxes that buildBoxFromTable really made. It gives null for a box
    // with nothing to show, and such a box takes no place in its column.
    std::vector<XCDriverControl*> left, right;
    for (const BoxLayout& box : kFijukLeftBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, page))
            left.push_back(built);
    for (const BoxLayout& box : kFijukRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, page))
            right.push_back(built);
    // On the instantaneous page a right list of two is filled up to three entries with a null one.
    // With fewer than two boxes the list stays as it is, and on the other pages it is never filled
    // up.
    if (page == 0 && right.size() == 2)
        right.push_back(nullptr);
    // The four labels go with the sizes 36 and 16, where 36 + 4 x 16 = 100. The header is built
    // twice because the left and right columns need a box of their own.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, right, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16));
}

XCDriverLayout* XCViewXmlCreatorFIJUK::buildHarmonicsPage() {
    // Orders 1 to 31 are asked for, but the layout below goes by the number of rows that came
    // back.
    std::vector<XCDriverLayout*> rows = buildHarmonicRows(56, 1, kFijukHarmonicOrders);
    const int n = static_cast<int>(rows.size());
    // The left column takes half the rows plus one. With 29 rows b is 15 and one column is enough;
    // with 30 or 31 rows b is 16 and the page is split. No rows at all gives b = 1, which also
    // takes the one-column way.
    const int b = n / 2 + 1;
    if (b <= 15) {
        // Up to 29 rows: one column, as the BABA's page.
        return XCXmlCreatorView::buildHarmonicsPage(rows);
    }
    // Rows 1..b on the left, b+1..n on the right, the right column filled
    // up to b places with empty rows of one font height.
    XCDriverLayout* headers = new XCDriverLayoutHorizontal(metrics);
    // The headers are split 50 to 50 around a symbol gap, exactly as the two columns further down,
    // so that L1, L2 and L3 stand above their values. Change both splits together.
    headers->addOwnedLayout(fijukHarmonicHeader(metrics), 50);
    headers->addGap(kSizeSymbol0);
    headers->addOwnedLayout(fijukHarmonicHeader(metrics), 50);
    XCDriverControlBox* headerBox = new XCDriverControlBox();
    headerBox->hide = true;
    headerBox->layout = headers;

    // Shares out 100 among the b - 1 gaps between rows; the rest left by the integer division goes
    // half above and half below. For b = 16, d = 100 / 15 = 6, c = 100 - 90 = 10 and e = 5, so 5 +
    // 15 x 6 + 5 = 100. As b is at least 16 here, the divisor cannot be zero.
    const int d = 100 / (b - 1);
    const int c = 100 - d * (b - 1);
    const int e = c / 2;
    XCDriverLayout* first = new XCDriverLayoutVertical(metrics);
    if (e != 0)
        first->addGap(e);
    for (int i = 0; i < b; ++i) {
        if (i > 0)
            first->addGap(d);
        first->addOwnedLayout(rows[static_cast<size_t>(i)], kSizeSymbol1);
    }
    // The lower share is c - e, not e, so that an odd rest is used up in full: a rest of 7 would
    // give 3 above and 4 below. The two are equal just when the rest is 0, and then no gap is
    // needed.
    if (c != e)
        first->addGap(c - e);
    XCDriverLayout* second = new XCDriverLayoutVertical(metrics);
    if (e != 0)
        second->addGap(e);
    for (int i = b; i < n; ++i) {
        if (i > b)
            second->addGap(d);
        second->addOwnedLayout(rows[static_cast<size_t>(i)], kSizeSymbol1);
    }
    // Adds 2b - n empty places, so that both columns have b places and the same gaps and their
    // rows line up. With 31 rows the right column holds 15 and gets one empty place; with 30 rows
    // it holds 14 and gets two.
    for (int place = n - b; place < b; ++place) {
        second->addGap(d);
        second->addGap(fontHeightMm());
    }
    if (c != e)
        second->addGap(c - e);
    XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addOwnedLayout(first, 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(second, 50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(569).data());
    box->layout = columns;

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(headerBox, kSizeSymbol1, true);
    column->addControl(box, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

void XCViewXmlCreatorFIJUK::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[PanelBarCount];
    // The leakage bar is set to null without asking the device, and no row below uses it. The
    // other boxes are looked up by their PanelBar index, so the table has to keep the order of
    // that enumeration.
    for (int i = 0; i < PanelBarCount; ++i)
        bars[i] = i == PanelBarLeakage ? nullptr : buildBarBoxFromTable(kPanelAnalyserBarBoxes[i]);
    XCDriverControl* demand = buildDemandBarBox();
    // Sets harmonicRowCount as well, which the harmonics row further down reads.
    XCDriverControl* harmonics = buildHarmonicBarBox(kFijukHarmonicOrders, harmonicRowCount);
    // The energies with three decimals, whatever the variable's display.
    std::vector<XCDriverControl*> energies;
    // Pairs each energy magnitude with its caption: 34 with 24502, 38 with 520 and 44 with 521.
    // Another magnitude in the list would fall through to 521 unless the choice is extended.
    for (int m : {34, 38, 44}) {
        const int caption = m == 34 ? 24502 : m == 38 ? 520 : 521;
        if (XCDriverControl* box = buildSingleValueBox(caption, m, 3))
            energies.push_back(box);
    }
    XCDriverControl* digitalOutputs = buildBoxFromTable(kFijukDigitalOutputBox, 0);

    auto row = [this](std::vector<XCDriverControl*> boxes) { return buildRowOfUpToThree(boxes, false); };
    // Rows 1 to 5 name their boxes: one that was not built leaves its place
    // empty.
    std::vector<AnalogRow> rows;
    rows.push_back(
        {row({bars[PanelBarPhaseVoltage], bars[PanelBarLineVoltage], bars[PanelBarVoltageDistortion]}), 3, 0,
         5});
    // The neutral bar is the exception to empty places: when missing it is left out, so the row
    // has two entries, current and distortion, instead of three. The demand box in the third row
    // is treated the same way.
    std::vector<XCDriverControl*> second{bars[PanelBarCurrent]};
    if (bars[PanelBarNeutral])
        second.push_back(bars[PanelBarNeutral]);
    second.push_back(bars[PanelBarCurrentDistortion]);
    rows.push_back({row(second), 3, 0, 5});
    std::vector<XCDriverControl*> third{bars[PanelBarFrequency]};
    if (demand)
        third.push_back(demand);
    rows.push_back({row(third), 3, 0, 5});
    rows.push_back({row({bars[PanelBarActive], bars[PanelBarCapacitive], bars[PanelBarInductive]}), 4, 0, 6});
    rows.push_back({row({bars[PanelBarApparent], bars[PanelBarPowerFactor], bars[PanelBarCosPhi]}), 4, 0, 6});
    if (harmonics) {
        XCDriverLayout* wrapped = new XCDriverLayoutHorizontal(metrics);
        wrapped->addGap(kSizeSymbol0);
        wrapped->addControl(harmonics, 100, true);
        wrapped->addGap(kSizeSymbol0);
        // The row's size follows the number of harmonics: 10 rows give 10 and 12, keeping the
        // difference of 2 that the bar rows above have with 3 and 5 or 4 and 6.
        rows.push_back({wrapped, harmonicRowCount, 0, harmonicRowCount + 2});
    }
    if (!energies.empty())
        rows.push_back({row(energies), 0, 3, 4});
    if (digitalOutputs)
        rows.push_back({row({digitalOutputs}), 0, 6, 7});
    writeAnalogRows(root, rows);
}
