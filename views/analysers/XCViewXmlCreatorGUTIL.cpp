/*
 * Builds the TEXT and ANALOG forms of a compact analyser, mostly from constant tables of boxes and
 * rows. createXml passes control to createModelXml in the base class, which comes back through
 * writeModelPrelude, buildTextView and buildAnalogView. The prelude fills statusImages, which the
 * alarm lamps use, so it has to run before the TEXT form is built. outputCount and inputCount are
 * read while the boxes are built and must be set before createXml. The energy and cost sheets and
 * the output and quadrant boxes serve both forms, so a change to one of them shows in both.
 */
#include "views/analysers/XCViewXmlCreatorGUTIL.h"

#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

typedef XCXmlCreatorView GV;

// The maximum demands, consumed and generated, in the order of the view.
const GV::RowLayout kGutilDemandRows[5] = {
    {33929, GV::CaptionFixed, 23, GV::MeasurePage, 3, 3, L"MD_AP", 2, false, false},
    {33930, GV::CaptionFixed, 31, GV::MeasurePage, 3, 3, L"MD_VA", 2, false, false},
    {39871, GV::CaptionFixed, 29, GV::MeasurePage, 3, 3, L"MD_IP", 2, false, false},
    {39938, GV::CaptionFixed, 27, GV::MeasurePage, 3, 3, L"MD_CP", 2, false, false},
    {33931, GV::CaptionFixed, 33, GV::MeasurePage, 0, 3, L"MD_A", 2, false, false},
};
// The same four captions as in the consumed table; the caption of the surrounding box tells the
// two directions apart. MD_A has no generated counterpart, so this table is one row shorter. The
// pair 3, 3 restricts a row to index 3, whereas MD_A runs from 0 to 3.
const GV::RowLayout kGutilGeneratedDemandRows[4] = {
    {33929, GV::CaptionFixed, 24, GV::MeasurePage, 3, 3, L"NMD_AP", 2, false, false},
    {33930, GV::CaptionFixed, 32, GV::MeasurePage, 3, 3, L"NMD_VA", 2, false, false},
    {39871, GV::CaptionFixed, 30, GV::MeasurePage, 3, 3, L"NMD_IP", 2, false, false},
    {39938, GV::CaptionFixed, 28, GV::MeasurePage, 3, 3, L"NMD_CP", 2, false, false},
};

const GV::BoxLayout kGutilVoltageBox = {24560, GV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)};
const GV::BoxLayout kGutilCurrentBox = {24510, GV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)};
const GV::BoxLayout kGutilPowerBox = {32269, GV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)};
const GV::BoxLayout kGutilGeneratedPowerBox = {32268, GV::PageAll,
                                               ANALYSER_ROWS(kAnalyserGeneratedPowerRows)};
// The demands are masked for the instantaneous and maximum pages, so the minimum page has no
// demand box in either direction.
const GV::BoxLayout kGutilDemandBox = {32342, GV::PageInstant | GV::PageMaximum,
                                       ANALYSER_ROWS(kGutilDemandRows)};
const GV::BoxLayout kGutilGeneratedDemandBox = {32343, GV::PageInstant | GV::PageMaximum,
                                                ANALYSER_ROWS(kGutilGeneratedDemandRows)};
const GV::BoxLayout kGutilQuadrantBox = {32962, GV::PageInstant, ANALYSER_ROWS(kCompactQuadrantRows)};

// The energies of the energy page: codes, names and qualifiers (consumed
// 32271, generated 32270).
const wchar_t* const kGutilEnergyCodes[] = {L"AE",  L"IE",  L"CE",   L"VAE", L"NAE",
                                            L"NIE", L"NCE", L"NVAE", nullptr};
// The three energy arrays run in parallel: entry 0 is AE with caption 24500 and qualifier 32271,
// entry 4 is NAE with the same caption and qualifier 32270. The null ends the code list, so a new
// energy goes before it and needs an entry at the same position in all three.
const int kGutilEnergyCaptions[] = {24500, 167, 168, 32234, 24500, 167, 168, 32234};
const int kGutilEnergyQualifiers[] = {32271, 32271, 32271, 32271, 32270, 32270, 32270, 32270};

} // namespace

XCViewXmlCreatorGUTIL::XCViewXmlCreatorGUTIL(XCDriver* driverIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(driverIn, metricsIn) {}

XCViewXmlCreatorGUTIL::~XCViewXmlCreatorGUTIL() = default;

int XCViewXmlCreatorGUTIL::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Writes the images into the document and keeps their data in statusImages, from which
// buildAlarmBox later takes the green and the red one.
void XCViewXmlCreatorGUTIL::writeModelPrelude(XmlNode* root) {
    writeStatusImages(root, statusImages);
}

void XCViewXmlCreatorGUTIL::buildTextView(XmlNode* root) {
    // The first three sheets differ just in the page number, which selects the boxes by their
    // masks. The count 7 passed to buildSheets has to follow the number of entries here.
    const SheetLayout sheets[] = {
        {buildTextPage(0), L"SYSTEM-var_instant.png", 138},
        {buildTextPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildTextPage(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergySheet(), L"SYSTEM-var_energy.png", 181},
        {buildCostSheet(), L"SYSTEM-cost_16.png", 25010},
        {buildHarmonicsSheet(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsSheet(false), L"SYSTEM-var_armonic_current.png", 809},
    };
    writeTabView(root, buildSheets(sheets, 7), buildButtonRow());
}

XCDriverLayout* XCViewXmlCreatorGUTIL::buildButtonRow() {
    // Both branches below fill the second half of the row, 50 + 50 = 100, so the reset button has
    // the same share on either type of device.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 50, true);
    row->addGap(kSizeSymbol0);
    // Only the TCP form carries the Wi-Fi module the button resets.
    if (std::wcscmp(device->getType(), L"LIZOTCP") == 0) {
        XCDriverControlForceValues* wifi = new XCDriverControlForceValues();
        wifi->addText(textId(37367).data());
        setCentredFont(*wifi);
        wifi->addVariable(variableId(XCWString(L"RSTWIFI")).data(), 0.0, true);
        row->addControl(wifi, 50, true);
    } else {
        row->addGap(50);
    }
    return row;
}

XCDriverLayout* XCViewXmlCreatorGUTIL::buildTextPage(int page) {
    // Null entries are normal in these lists: buildAlarmBox, for one, returns null on pages 1 and
    // 2. The number beside a box is not its row count: the demand box has five table rows and the
    // number 3, the generated one four rows and the number 2.
    return buildPhaseColumnsPage({{buildBoxFromTable(kGutilVoltageBox, page), 4},
                                  {buildBoxFromTable(kGutilCurrentBox, page), 3},
                                  {buildAlarmBox(page), 1},
                                  {buildOutputsBox(page), 1},
                                  {buildInputsBox(page), 1}},
                                 {{buildBoxFromTable(kGutilPowerBox, page), 3},
                                  {buildBoxFromTable(kGutilGeneratedPowerBox, page), 3},
                                  {buildQuadrantBox(page), 1},
                                  {buildBoxFromTable(kGutilDemandBox, page), 3},
                                  {buildBoxFromTable(kGutilGeneratedDemandBox, page), 2}});
}

XCDriverControl* XCViewXmlCreatorGUTIL::buildAlarmBox(int page) {
    // The lamp box is not built from a table and so has no page mask; this test does that work and
    // keeps the lamps on the instantaneous page.
    if (page != 0)
        return nullptr;
    // The number of lamps is outputCount, so raising it for more digital outputs adds alarm lamps
    // too.
    return buildStateLampBox(35700, 368, outputCount, statusImages[StatusGreen], statusImages[StatusRed],
                             kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorGUTIL::buildOutputsBox(int page) {
    // The row is made on each call because its last index, outputCount, is a member that can
    // differ between creators. With the default of 1 the range is 1 to 1, a single output; with 2
    // it would be 1 to 2.
    const RowLayout rows[] = {
        {573, CaptionIndexParam, 55, MeasureNone, 1, outputCount, nullptr, -1, false, true}};
    return buildBoxFromTable({571, PageInstant, rows, 1}, page);
}

XCDriverControl* XCViewXmlCreatorGUTIL::buildInputsBox(int page) {
    // Built like the row of the outputs, with inputCount as the last index, so inputs and outputs
    // can differ in number.
    const RowLayout rows[] = {
        {572, CaptionIndexParam, 54, MeasureNone, 1, inputCount, nullptr, -1, false, true}};
    return buildBoxFromTable({570, PageInstant, rows, 1}, page);
}

XCDriverControl* XCViewXmlCreatorGUTIL::buildQuadrantBox(int page) {
    return buildBoxFromTable(kGutilQuadrantBox, page);
}

XCDriverControl* XCViewXmlCreatorGUTIL::buildEnergyBox(int tariff, bool labelColumn) {
    return buildEnergyTariffBox(tariff, labelColumn, kGutilEnergyCodes, kGutilEnergyCaptions,
                                kGutilEnergyQualifiers);
}

XCDriverLayout* XCViewXmlCreatorGUTIL::buildEnergySheet() {
    // The names beside tariff 1, tariff 2 and the totals, row for row.
    std::vector<XCDriverControl*> boxes;
    // Tariff 0 stands for the totals and comes twice: first with the label flag set, to give the
    // names, and last without it, to give the totals column. A box that comes back null is left
    // out and the following ones move up.
    const struct {
        int tariff;
        bool labels;
    } order[] = {{0, true}, {1, false}, {2, false}, {0, false}};
    for (const auto& item : order)
        if (XCDriverControl* box = buildEnergyBox(item.tariff, item.labels))
            boxes.push_back(box);
    return buildBoxesSideBySidePage(boxes);
}

XCDriverLayout* XCViewXmlCreatorGUTIL::buildHarmonicsSheet(bool voltage) {
    // Magnitude 57 holds the voltage harmonics and 56 those of the current. Of the 31 orders 16 go
    // to the left, which leaves 15 for the right.
    return buildHarmonicColumnsPage(voltage ? 57 : 56, 31, 16, true);
}

XCDriverLayout* XCViewXmlCreatorGUTIL::buildCostSheet() {
    return buildCostPage(2, 25);
}

void XCViewXmlCreatorGUTIL::buildAnalogView(XmlNode* root) {
    // This form has no maximum or minimum pages, so both boxes are asked for with page 0, the one
    // page their PageInstant masks allow.
    XCDriverControl* outputs = buildOutputsBox(0);
    XCDriverControl* quadrant = buildQuadrantBox(0);
    const SheetLayout sheets[] = {{buildEnergySheet(), L"SYSTEM-var_energy.png", 181},
                                  {buildCostSheet(), L"SYSTEM-cost_16.png", 25010}};
    writeCompactAnalogView(root, kCompactBarBoxes, kCompactPairBoxes, outputs, quadrant,
                           buildSheets(sheets, 2));
}
