/*
 * Builds the BOKOS regulator's view: pages of instantaneous, maximum and minimum values,
 * harmonics, alarms and capacitor steps. createXml hands the request to the base class;
 * writeModelPrelude writes the images and settles the size of the step indicators, and
 * buildTextView gathers the pages into a tab. The prelude has to come before the pages, because
 * the step strip and the steps page read indicatorWidth and indicatorHeight. Most builders return
 * null when the device has nothing for them, and their callers then drop the part or keep its
 * place as a gap. The alarm page works from the alarm records held in alarms, not from variables.
 */
#include "views/filters/XCViewXmlCreatorBOKOS.h"

#include <algorithm>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

// Used in two places: as the page mask of a whole box, and as the last member of single rows in
// power box A.
const int kPagesZeroOne = V::PageInstant | V::PageMaximum;

// The value boxes of the three value pages: rows of magnitude, caption,
// phases, limit code, limit flags and the three-phase total.
const V::RowLayout kVoltageRows[] = {
    {123, V::CaptionFixed, 0, V::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, V::CaptionFixed, 1, V::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {125, V::CaptionFixed, 3, V::MeasurePage, 0, 3, L"DV", 2, false, false},
    {135, V::CaptionFixed, 4, V::MeasurePage, 3, 3, L"HZ", 6, false, false},
};
// Each row names its own caption, so the order here is free of any numbering; moving a row only
// moves its line in the box.
const V::RowLayout kCurrentRows[] = {
    {24510, V::CaptionFixed, 5, V::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, V::CaptionFixed, 6, V::MeasurePage, 0, 3, L"AN", 2, false, false},
    {127, V::CaptionFixed, 8, V::MeasurePage, 0, 3, L"DA", 2, false, false},
    {34470, V::CaptionFixed, 254, V::MeasurePage, 0, 3, L"AC", 2, false, false},
    {34907, V::CaptionFixed, 255, V::MeasurePage, 0, 3, L"ANC", 2, false, false},
    {34908, V::CaptionFixed, 256, V::MeasurePage, 0, 3, L"DAC", 2, false, false},
    {574, V::CaptionFixed, 7, V::MeasurePage, 0, 3, L"AEL", 2, false, false},
};
// Power box A: the consumed powers; the minimum page shows only its power
// factors.
const V::RowLayout kPowerARows[] = {
    {129, V::CaptionFixed, 9, V::MeasurePage, 0, 3, L"AP", 2, true, false, kPagesZeroOne},
    {130, V::CaptionFixed, 11, V::MeasurePage, 0, 3, L"CP", 2, true, false, kPagesZeroOne},
    {131, V::CaptionFixed, 13, V::MeasurePage, 0, 3, L"IP", 2, true, false, kPagesZeroOne},
    {132, V::CaptionFixed, 15, V::MeasurePage, 0, 3, L"VA", 2, true, false, kPagesZeroOne},
    {133, V::CaptionFixed, 17, V::MeasurePage, 0, 3, L"PF", 0x20, true, false},
    {32961, V::CaptionFixed, 19, V::MeasurePage, 0, 3, L"COS", 0x20, true, false},
};
// Power box B: the generated powers.
const V::RowLayout kPowerBRows[] = {
    {129, V::CaptionFixed, 10, V::MeasurePage, 0, 3, L"AP", 2, true, false},
    {130, V::CaptionFixed, 12, V::MeasurePage, 0, 3, L"CP", 2, true, false},
    {131, V::CaptionFixed, 14, V::MeasurePage, 0, 3, L"IP", 2, true, false},
    {132, V::CaptionFixed, 16, V::MeasurePage, 0, 3, L"VA", 2, true, false},
    {133, V::CaptionFixed, 18, V::MeasurePage, 0, 3, L"PF", 0x20, true, false},
    {32961, V::CaptionFixed, 20, V::MeasurePage, 0, 3, L"COS", 0x20, true, false},
};
// One row in a box of its own, which gives the right-hand column of the magnitude pages its third
// and smallest box.
const V::RowLayout kStepPowerRows[] = {
    {34744, V::CaptionFixed, 253, V::MeasurePage, 0, 3, L"ACP", 2, true, false},
};

// The row count N is deduced from the array, so adding a row to a table needs no other change. The
// box refers to the table instead of owning it, which is why the tables are constants at namespace
// level.
template <size_t N> V::BoxLayout bokosBox(int captionId, int pages, const V::RowLayout (&rows)[N]) {
    return V::BoxLayout{captionId, pages, rows, static_cast<int>(N)};
}

// buildMagnitudePage asks for the voltage and current boxes whatever the page, so it is this mask
// that ties them to the first two pages.
const V::BoxLayout kVoltageBox = bokosBox(24560, kPagesZeroOne, kVoltageRows);
const V::BoxLayout kCurrentBox = bokosBox(24510, kPagesZeroOne, kCurrentRows);
const V::BoxLayout kPowerABox = bokosBox(32269, kPagesZeroOne, kPowerARows);
// The same rows as the box above, under another caption and for the minimum page. The four rows
// that carry kPagesZeroOne are not meant for that page, which leaves magnitudes 133 and 32961.
const V::BoxLayout kPowerAMinimumBox = bokosBox(24534, V::PageMinimum, kPowerARows);
const V::BoxLayout kPowerBBox = bokosBox(32268, kPagesZeroOne, kPowerBRows);
const V::BoxLayout kStepPowerBox = bokosBox(34769, kPagesZeroOne, kStepPowerRows);

// The harmonic kinds: magnitude and caption.
const int kHarmonicMagnitudes[3] = {57, 56, 252};
// Runs parallel to the magnitudes and is indexed by the same kind: kind 0 is magnitude 57 with
// caption 808. buildTextView repeats these ids as the captions of its harmonic tabs, so a change
// here has to be made there too.
const int kHarmonicCaptions[3] = {808, 809, 34727};

// Builds a variable code from a step or phase number: L"C%dST" with 7 gives C7ST. The format must
// hold exactly one %d, and the result has to fit 32 characters with its terminator.
XCWString bokosCode(const wchar_t* format, int n) {
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, n);
    return XCWString(text);
}

} // namespace

// The sizes start at 0 only until the body runs. They need their real starting value here, since
// writeModelPrelude takes a minimum against it and a 0 would win every time.
XCViewXmlCreatorBOKOS::XCViewXmlCreatorBOKOS(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn), indicatorWidth(0), indicatorHeight(0) {
    // The helper is given the same device and metrics as this creator and must have them before
    // the prelude asks it for the status images.
    supportVariables.attach(deviceIn, metricsIn);
    // One font height, in the vertical encoding, for both sizes.
    indicatorWidth = fontHeightMm();
    indicatorHeight = indicatorWidth;
}

XCViewXmlCreatorBOKOS::~XCViewXmlCreatorBOKOS() = default;

// Nothing specific to the model happens here: the base class drives the request, and this class
// takes part through its overrides.
int XCViewXmlCreatorBOKOS::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Writes the two relay images and keeps their ids, then the status images, and last reads the
// alarm set-up.
void XCViewXmlCreatorBOKOS::writeModelPrelude(XmlNode* root) {
    const struct {
        const wchar_t* file;
        XCWString* id;
    } relayImages[] = {{L"BOKOS-relay_on.png", &relayOnImageId}, {L"BOKOS-relay_off.png", &relayOffImageId}};
    // Each entry pairs a file with the member that receives its id. An image that is not found
    // leaves an empty id and does not touch the indicator size.
    for (const auto& image : relayImages) {
        *image.id = writeDocumentImage(root, image.file);
        // A relay image found makes the indicators at least its size (a
        // smaller encoded value is a larger size).
        if (!image.id->isEmpty() && metrics) {
            // 17 by 21 pixels, converted to the encoding of each axis: the width takes cx and the
            // height takes cy. The figures are the same for both images, so finding the second one
            // changes nothing more.
            indicatorWidth = std::min(indicatorWidth, metrics->pixelsToMillimetres(17).cx);
            indicatorHeight = std::min(indicatorHeight, metrics->pixelsToMillimetres(21).cy);
        }
    }
    supportVariables.writeStatusImages(root);
    readAlarmSetup();
}

// Copies the device's alarm configurations into the view's own records. For a device of another
// class the table is left exactly as the caller passed it.
void XCViewXmlCreatorBOKOS::loadAlarmTable(SAlarmRecord (&table)[kAlarmCount]) {
    XCDriverDeviceBOKOS* bokos = dynamic_cast<XCDriverDeviceBOKOS*>(device);
    if (!bokos)
        return;
    // The array has the device's count while the loop runs to the view's own kAlarmCount, so the
    // view's count must not be larger than the device's.
    XCDriverDeviceBOKOS::CAlarmCfg configs[XCDriverDeviceBOKOS::kAlarmCount];
    bokos->getAlarmConfigs(configs);
    for (int i = 0; i < kAlarmCount; ++i) {
        // An alarm the driver has not read keeps valid false, and buildAlarmBoxOf then builds no
        // box for it.
        table[i].valid = configs[i].read;
        table[i].max = static_cast<double>(configs[i].max);
        table[i].min = static_cast<double>(configs[i].min);
        // Brought into 0 to 2: a configured 7 becomes 2. The value 0 matters later, because it
        // selects the notice box.
        table[i].output = configs[i].output > 2 ? 2 : static_cast<int>(configs[i].output);
        // Reduced to a flag: each non-zero relay value becomes 1.
        table[i].relay = configs[i].relay != 0 ? 1 : 0;
    }
}

// ------------------------------------------------------------------- TEXT

void XCViewXmlCreatorBOKOS::buildTextView(XmlNode* root) {
    // The order here is the order of the tabs. The magnitude pages are always built, while the
    // harmonic, alarm and steps pages can be null and are handed on as null in their place.
    const SheetLayout sheets[] = {
        {buildMagnitudePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMagnitudePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMagnitudePage(2), L"SYSTEM-var_minim.png", 137},
        {buildHarmonicPage(0), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicPage(1), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicPage(2), L"SYSTEM-var_armonic_current.png", 34727},
        {buildAlarmPage(), L"SYSTEM-var_alarm.png", 303},
        {buildStepsPage(), L"SYSTEM-battery_connection.png", 34470},
    };
    // The 8 is the number of entries above and has to change with them.
    writeTabView(root, buildSheets(sheets, 8), newResetRow());
}

// One builder for three pages: type 0 is instantaneous, 1 maximum and 2 minimum. The energies and
// the step strip exist on type 0 only; type 2 has the power column alone, at full width.
XCDriverLayout* XCViewXmlCreatorBOKOS::buildMagnitudePage(int type) {
    XCDriverControl* voltage = buildBoxFromTable(kVoltageBox, type);
    XCDriverControl* current = buildBoxFromTable(kCurrentBox, type);
    XCDriverControl* energy = type == 0 ? buildEnergyPairsBox(UnitJoined) : nullptr;
    XCDriverControl* powerA = buildBoxFromTable(type == 2 ? kPowerAMinimumBox : kPowerABox, type);
    XCDriverControl* powerB = buildBoxFromTable(kPowerBBox, type);
    XCDriverControl* stepPower = buildBoxFromTable(kStepPowerBox, type);
    XCDriverControl* strip = buildStepStrip(type);
    const wchar_t* const phases[] = {L"L1", L"L2", L"L3", L"III"};
    // The columns leave out their closing margin only when the strip follows, because the stack
    // below puts its own gap between them and the strip.
    const bool closed = type != 0 || strip == nullptr;

    XCDriverLayout* left = nullptr;
    // The minimum page gets no left column, which matches the page masks of the voltage and
    // current boxes.
    if (type != 2)
        left = buildMagnitudeColumn({voltage, current, energy}, {1, 2, 1},
                                    buildPhaseHeaderBox(phases, 4, 36, 16), closed);
    // The weights go with the boxes by position: both power boxes count 3 and the step power box
    // 1.
    XCDriverLayout* right = buildMagnitudeColumn({powerA, powerB, stepPower}, {3, 3, 1},
                                                 buildPhaseHeaderBox(phases, 4, 36, 16), closed);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    if (type == 2) {
        page->addOwnedLayout(right, 100);
    } else if (strip) {
        // Reached on the instantaneous page only, as buildStepStrip returns null for the others.
        // The two columns share the width by halves and take 85 of the height, and the strip takes
        // 15.
        XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
        columns->addOwnedLayout(left, 50);
        columns->addGap(kSizeSymbol0);
        columns->addOwnedLayout(right, 50);
        XCDriverLayout* stack = new XCDriverLayoutVertical(metrics);
        stack->addOwnedLayout(columns, 85);
        stack->addGap(kSizeSymbol0);
        stack->addControl(strip, 15, true);
        stack->addGap(kSizeSymbol0);
        page->addOwnedLayout(stack, 100);
    } else {
        page->addOwnedLayout(left, 50);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(right, 50);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

// Passes everything on unchanged; there has to be one weight for each entry in boxes, null boxes
// included.
XCDriverLayout* XCViewXmlCreatorBOKOS::buildMagnitudeColumn(std::vector<XCDriverControl*> boxes,
                                                            const std::vector<int>& weights,
                                                            XCDriverControl* header, bool trailingMargin) {
    return buildHeadedColumn(header, boxes, weights, trailingMargin);
}

// C1AI1 decides whether the device has step data at all; after that each of the 16 steps appears
// only if its own state variable exists, so the strip may hold fewer.
XCDriverControl* XCViewXmlCreatorBOKOS::buildStepStrip(int type) {
    if (type != 0 || !variableExists(XCWString(L"C1AI1")))
        return nullptr;
    std::vector<XCDriverLayout*> columns;
    for (int n = 1; n <= 16; ++n)
        if (XCDriverLayout* column = buildStepIndicator(n))
            columns.push_back(column);
    if (columns.empty())
        return nullptr;
    // Spreads k indicators evenly: b is the gap before, between and after them, k + 1 times in
    // all, and c and e split what the integer division leaves over. With 16 steps b is 5, 85 is
    // used, and the remaining 15 becomes 7 on the left and 8 on the right. With 3 steps b is 25
    // and nothing is left over.
    const int k = static_cast<int>(columns.size());
    const int b = 100 / (k + 1);
    const int c = (100 - (k + 1) * b) / 2;
    const int e = 100 - (k + 1) * b - c;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    // Shares of 0 are left out.
    auto share = [row](int size) {
        if (size > 0)
            row->addGap(size);
    };
    row->addGap(kSizeSymbol0);
    share(c);
    share(b);
    for (XCDriverLayout* column : columns) {
        // The indicators have a size in the encoded unit, not a share, so the gaps alone add up to
        // 100.
        row->addOwnedLayout(column, indicatorWidth);
        share(b);
    }
    share(e);
    row->addGap(kSizeSymbol0);
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // Equal gaps above and below keep the row in the middle of the box, whatever height the strip
    // is given.
    content->addGap(50);
    content->addOwnedLayout(row, heightOf(indicatorHeight));
    content->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(35136).data());
    setCaptionFont(*box);
    box->layout = content;
    return box;
}

// Height of a number label with an image of the given size under it. Encoded sizes cannot be
// added, since a smaller value means a larger size, so both are turned into pixels, summed, and
// the sum is encoded again. Without metrics the result is 0.
int XCViewXmlCreatorBOKOS::heightOf(int size) const {
    if (!metrics)
        return 0;
    const int pixels = metrics->resolveItemSize(kSizeSymbol1).cy + metrics->resolveItemSize(size).cy;
    return metrics->pixelsToMillimetres(pixels).cy;
}

// The number of the step over its state image. The two heights used here, kSizeSymbol1 and
// indicatorHeight, are the ones heightOf adds up for the strip's row, so they have to change
// together.
XCDriverLayout* XCViewXmlCreatorBOKOS::buildStepIndicator(int n) {
    if (!variableExists(bokosCode(L"C%dST", n)))
        return nullptr;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addNumberText(n, 0, false, 0, 0);
    setCentredFont(*label);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addControl(label, kSizeSymbol1, true);
    column->addControl(newStepStateImage(n, XCDriverControlFont::Center), indicatorHeight, true);
    return column;
}

// One page for each kind of harmonic, split into orders 1 to 16 on the left and 17 to 32 on the
// right.
XCDriverLayout* XCViewXmlCreatorBOKOS::buildHarmonicPage(int kind) {
    // Kind indexes the two arrays of three at the top, so it is checked before they are read.
    if (kind < 0 || kind > 2)
        return nullptr;
    const int magnitude = kHarmonicMagnitudes[kind];
    std::vector<XCDriverLayout*> lower = buildHarmonicRows(magnitude, 1, 16, UnitJoined);
    std::vector<XCDriverLayout*> upper = buildHarmonicRows(magnitude, 17, 32, UnitJoined);
    XCDriverLayout* columns[2] = {buildHarmonicColumn(lower, kHarmonicCaptions[kind], true),
                                  buildHarmonicColumn(upper, kHarmonicCaptions[kind], true)};
    // Without either half there is no page, and the sheet table receives null.
    if (!columns[0] && !columns[1])
        return nullptr;
    // Two halves take 50 each with a gap between them; a single one takes the whole width,
    // whichever half it is.
    const bool both = columns[0] && columns[1];
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    for (XCDriverLayout* column : columns) {
        if (!column)
            continue;
        if (both && column == columns[1])
            page->addGap(kSizeSymbol0);
        page->addOwnedLayout(column, both ? 50 : 100);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCViewXmlCreatorBOKOS::buildStepsPage() {
    XCWString unit;
    // Serves two ends: it fetches the unit shown in the heading, and it drops the page when step 1
    // has no current variable. It comes first, so nothing has been allocated when the function
    // leaves here.
    if (!variableUnit(variableId(XCWString(L"C1AI1")), unit))
        return nullptr;
    XCDriverLayout* heading = new XCDriverLayoutHorizontal(metrics);
    heading->addGap(kSizeSymbol0);
    // The heading has to line up with the rows below it: 20 for the step number, then five cells
    // of 16, which make 100, each cell followed by the same small gap.
    heading->addGap(20);
    for (int p = 1; p <= 5; ++p) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        if (p <= 3) {
            label->addText(bokosCode(L"L%d ", p).data());
            // With a unit of A the label reads "L1 (A)"; without a unit the parentheses are left
            // out.
            if (!unit.isEmpty()) {
                XCWString text = L"(";
                text += unit;
                text += L")";
                label->addText(text.data());
            }
        } else if (p == 4) {
            label->addText(getLanguageString(666).data());
            label->addText(L" (h)");
        } else {
            label->addText(getLanguageString(24557).data());
        }
        setCentredFont(*label);
        heading->addControl(label, 16, true);
        heading->addGap(kSizeSymbol1);
    }
    heading->addGap(kSizeSymbol0);
    XCDriverControlBox* header = new XCDriverControlBox();
    header->hide = true;
    header->layout = heading;

    XCDriverLayout* steps = new XCDriverLayoutVertical(metrics);
    // The gaps around the rows add up to 100: 5 above, 13 times 7 between the 14 rows, and 4
    // below. Another number of rows needs other gaps.
    steps->addGap(5);
    for (int n = 1; n <= 14; ++n) {
        if (n > 1)
            steps->addGap(7);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        XCDriverControlLabel* number = new XCDriverControlLabel();
        number->addNumberText(n, 0, false, 0, 0);
        setCentredFont(*number);
        row->addControl(number, 20, true);
        // The three phase currents and the hours; a step's missing value
        // keeps its place empty.
        const wchar_t* const codes[] = {L"C%dAI1", L"C%dAI2", L"C%dAI3", L"C%dTM"};
        for (const wchar_t* code : codes) {
            // The index n goes into each code, so row 3 asks for C3AI1, C3AI2, C3AI3 and C3TM.
            XCDriverControl* value = newValueWidget(variableId(bokosCode(code, n)), 0, nullptr);
            if (value) {
                setCentredValueFont(*value);
                row->addControl(value, 16, true);
            } else {
                row->addGap(16);
            }
            row->addGap(kSizeSymbol1);
        }
        // The fifth cell holds two things, the relay image and the state as text, each with half
        // of the cell's 16.
        XCDriverLayout* status = new XCDriverLayoutHorizontal(metrics);
        status->addGap(kSizeSymbol0);
        status->addControl(newStepStateImage(n, XCDriverControlFont::Right), 50, true);
        status->addGap(kSizeSymbol0);
        status->addControl(newStepStateText(n), 50, true);
        status->addGap(kSizeSymbol0);
        row->addOwnedLayout(status, 16);
        row->addGap(kSizeSymbol1);
        row->addGap(kSizeSymbol0);
        // The rows take the indicator height, not a share, so that a relay image fits in its row
        // once the prelude has adjusted that height.
        steps->addOwnedLayout(row, indicatorHeight);
    }
    steps->addGap(4);
    XCDriverControlBox* stepsBox = new XCDriverControlBox();
    stepsBox->addText(textId(34478).data());
    setCaptionFont(*stepsBox);
    stepsBox->layout = steps;

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(header, kSizeSymbol1, true);
    column->addControl(stepsBox, 100, true);
    column->addGap(kSizeSymbol0);
    column->addControl(newSetupButton(), kSizeSymbol0, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

// The dialog is identified by the device's name, which is also the name writeSetupCallbackBOKOS
// looks for in the variables posted back.
XCDriverControl* XCViewXmlCreatorBOKOS::newSetupButton() {
    XCDriverControlSetupDialog* button = new XCDriverControlSetupDialog();
    button->setIdAndImage(device->getName().data(), L"");
    button->addText(textId(35114).data());
    setCentredFont(*button);
    return button;
}

// Picks the box for alarm i, from 0 to 10. An alarm that was not read has none; one whose output
// is 0 gets the notice box whatever its number; the others get the regulator box up to 8 and the
// special box for 9 and 10.
XCDriverControl* XCViewXmlCreatorBOKOS::buildAlarmBoxOf(int i) {
    const SAlarmRecord& record = alarms[i];
    if (!record.valid)
        return nullptr;
    if (record.output == 0)
        return buildAlarmNoticeBox(i);
    return i <= 8 ? buildRegulatorAlarmBox(i) : buildSpecialAlarmBox(i);
}

XCDriverLayout* XCViewXmlCreatorBOKOS::buildAlarmRow(XCDriverControl* a, XCDriverControl* b,
                                                     XCDriverControl* c) {
    // A box not built keeps its share as a gap.
    XCDriverControl* const boxes[3] = {a, b, c};
    // Adds up to 100, with the odd unit given to the middle box.
    const int shares[3] = {33, 34, 33};
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (int k = 0; k < 3; ++k) {
        // Keeping the gap holds the remaining boxes in their columns, so an alarm has the same
        // position whether or not its neighbours were read.
        if (boxes[k])
            row->addControl(boxes[k], shares[k], true);
        else
            row->addGap(shares[k]);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

XCDriverLayout* XCViewXmlCreatorBOKOS::buildAlarmPage() {
    // The page needs at least one of alarms 0 to 8 and at least one of 9 and 10; with only one of
    // the two groups read it is not built.
    bool regulatorRead = false;
    for (int i = 0; i <= 8; ++i)
        regulatorRead = regulatorRead || alarms[i].valid;
    if (!regulatorRead || !(alarms[9].valid || alarms[10].valid))
        return nullptr;
    XCDriverLayout* rows[3];
    // Groups the nine regulator alarms by threes: r = 1 takes alarms 3, 4 and 5.
    for (int r = 0; r < 3; ++r)
        rows[r] =
            buildAlarmRow(buildAlarmBoxOf(3 * r), buildAlarmBoxOf(3 * r + 1), buildAlarmBoxOf(3 * r + 2));
    XCDriverLayout* first = new XCDriverLayoutVertical(metrics);
    first->addGap(kSizeSymbol0);
    first->addOwnedLayout(rows[0], 33);
    first->addGap(kSizeSymbol0);
    // The order on the sheet is alarms 0 to 2, then 6 to 8, then 3 to 5, with the extra unit of
    // height given to the middle row.
    first->addOwnedLayout(rows[2], 34);
    first->addGap(kSizeSymbol0);
    first->addOwnedLayout(rows[1], 33);
    first->addGap(kSizeSymbol0);

    // Gives a box a full-width row with margins. A null box yields a null row, so that the code
    // below can still choose its shares by what is present.
    auto alone = [this](XCDriverControl* box) -> XCDriverLayout* {
        if (!box)
            return nullptr;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(box, 100, true);
        row->addGap(kSizeSymbol0);
        return row;
    };
    // Keeps the share of a missing row as empty space, so the rows around it do not grow.
    auto placeOrGap = [](XCDriverLayout* into, XCDriverLayout* row, int share) {
        if (row)
            into->addOwnedLayout(row, share);
        else
            into->addGap(share);
    };
    XCDriverLayout* leakage = alone(buildAlarmBoxOf(9));
    XCDriverLayout* lost = alone(buildAlarmBoxOf(10));
    XCDriverLayout* deviceAlarms =
        buildAlarmRow(buildSpecialCurrentBox(), buildAlarmRelayBox(), buildSpecialLeakageBox());
    XCDriverLayout* second = new XCDriverLayoutVertical(metrics);
    second->addGap(kSizeSymbol0);
    // With alarm 9 shown, the three parts take 40, 40 and 20. Without it no place is kept for it,
    // and alarm 10 and the device's own boxes take 50 each.
    if (leakage) {
        second->addOwnedLayout(leakage, 40);
        second->addGap(kSizeSymbol0);
        placeOrGap(second, lost, 40);
        second->addGap(kSizeSymbol0);
        second->addOwnedLayout(deviceAlarms, 20);
    } else {
        placeOrGap(second, lost, 50);
        second->addGap(kSizeSymbol0);
        second->addOwnedLayout(deviceAlarms, 50);
    }
    second->addGap(kSizeSymbol0);

    // The alarm page is itself a tab inside the outer one: the nine regulator alarms on the first
    // sheet, alarms 9 and 10 with the device's boxes on the second.
    XCDriverControlTab* tab = new XCDriverControlTab();
    const struct {
        XCDriverLayout* layout;
        int captionId;
    } sheets[] = {{first, 34765}, {second, 34766}};
    for (const auto& s : sheets) {
        XCDriverControlTab::Sheet* sheet = tab->addSheet(s.layout, L"");
        tab->addSheetText(sheet, getLanguageString(s.captionId).data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    // A tab is a control and the caller expects a layout, so it is wrapped in a column and a row
    // that also give it margins on all four sides.
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}
