/*
 * Builds the views of a compact analyser that is either a device of its own or a module within a
 * line. The constructor settles which by the line it is given, and a non-empty ownerName later
 * marks the module case. On its own, the device goes through createXml, and buildTextView wraps
 * moduleContent in a page with a status row; in a line, moduleContent brings its own status row.
 * The images loaded by moduleStatusImage are used by the alarm lamps, so they must be loaded
 * before a measure sheet is built. The ANALOG form shows the measures as bars and the remaining
 * sheets in a tab.
 */
#include "views/analysers/XCViewXmlCreatorJANON.h"

#include <vector>

#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/io/XCViewXmlCreatorRSLINEModuleFactory.h"

namespace {

typedef XCXmlCreatorView JV;

// The files of the view's own images (ImageIndex order) and their sizes in
// pixels.
const struct {
    const wchar_t* file;
    int width;
    int height;
} kJanonImages[XCViewXmlCreatorJANON::ImageCount] = {
    {L"SYSTEM-relay_open.png", 50, 20},   {L"SYSTEM-relay_close.png", 50, 20},
    {L"SYSTEM-status_green.png", 19, 19}, {L"SYSTEM-status_red.png", 19, 19},
    {L"SYSTEM-status_grey.png", 19, 19},
};

// The quadrant over L1..III (instantaneous sheet only).
const JV::RowLayout kJanonQuadrantRows[] = {
    {32962, JV::CaptionFixed, 72, JV::MeasureNone, 0, 3, nullptr, -1, false, false, JV::PageInstant},
};
// The reactive powers: total, consumed and generated.
const JV::RowLayout kJanonReactiveRows[] = {
    {35053, JV::CaptionFixed, 143, JV::MeasurePage, 0, 3, L"RP", 0, false, false},
    {35053, JV::CaptionModel, 145, JV::MeasurePage, 0, 3, L"RPC", 0, false, false},
    {35053, JV::CaptionModel, 147, JV::MeasurePage, 0, 3, L"RPG", 0, false, false},
};

} // namespace

// A module in a line shows 2 alarm lamps, a device on its own 10. The choice rests on the line
// pointer alone.
XCViewXmlCreatorJANON::XCViewXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module,
                                             const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorRSLINEModule(line, module, metricsIn), alarmCount(line ? 2 : 10) {
    lineIdPrefix = ownerName;
    // Builds the name by which the device is referred to, with the owner in front if there is one:
    // owner "A" and device "B" give "A.B", and without an owner the result is plain "B". The dot
    // is added just when there is an owner, so that the reference never starts with one.
    deviceReference = ownerName;
    if (!deviceReference.isEmpty())
        deviceReference += L".";
    deviceReference += device->getName();
}

// The stand-alone case passes a null line, which leads to the 10 alarms. The device must also be
// an XCDriverRSLineModule, since the cast to any other type yields null.
XCViewXmlCreatorJANON::XCViewXmlCreatorJANON(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorJANON(nullptr, dynamic_cast<XCDriverRSLineModule*>(deviceIn), metricsIn) {}

XCViewXmlCreatorJANON::~XCViewXmlCreatorJANON() = default;

// Has the signature that subscribeModuleView expects of a creating function. The new object is
// handed out as a plain pointer, so the caller takes it over.
XCViewXmlCreatorRSLINEModule* createViewXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module,
                                                        const XCDriverLayoutMetrics* metrics) {
    return new XCViewXmlCreatorJANON(line, module, metrics);
}

// Ties the module code of the driver class to the function above, so that the factory can create
// this view for a module with that code. It has to run before the factory is asked for one.
int subscribeJANONModuleView(XCViewXmlCreatorRSLINEModuleFactory& factory) {
    return subscribeModuleView(factory, XCDriverDeviceJANON::kModuleCode, &createViewXmlCreatorJANON);
}

int XCViewXmlCreatorJANON::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Sends the stand-alone case through the same image loading as the module case, so the alarm lamps
// find their images in both.
void XCViewXmlCreatorJANON::writeModelPrelude(XmlNode* root) {
    moduleStatusImage(root);
}

void XCViewXmlCreatorJANON::moduleStatusImage(XmlNode* root) {
    // The base class loads its own images first; this override adds to them and does not replace
    // them.
    XCViewXmlCreatorRSLINEModule::moduleStatusImage(root);
    for (int i = 0; i < ImageCount; ++i) {
        // Clears the entry before it is filled, so that a second document does not inherit the id
        // or size from the first. The index is shared by images, kJanonImages and ImageIndex, so
        // the three must keep the same order.
        images[i] = SStatusImage();
        images[i].imageId = writeDocumentImage(root, kJanonImages[i].file);
        // An image that could not be written keeps the empty id and the default size.
        if (images[i].imageId.isEmpty())
            continue;
        // The size in millimetres comes from the pixel width plus 2 and twice the pixel height. A
        // relay image of 50 by 20 is measured as 52 by 40 pixels, a lamp of 19 by 19 as 21 by 38.
        images[i].width = metrics->pixelsToMillimetres(kJanonImages[i].width + 2).cx;
        images[i].height = metrics->pixelsToMillimetres(2 * kJanonImages[i].height).cy;
    }
}

void XCViewXmlCreatorJANON::buildTextView(XmlNode* root) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // This status row belongs to the stand-alone page. moduleContent adds one of its own just when
    // there is an owner, so the two do not appear together on a device without one.
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(moduleContent(false), 100);
    column->addGap(kSizeSymbol0);
    writeColumnPage(root, column);
}

// The flag is ignored: the content is the same for either value.
XCDriverLayout* XCViewXmlCreatorJANON::moduleContent(bool) {
    // Two sheets share the caption 34868 and are told apart by the closing 1 and 2, while
    // buildIoSheet counts the same two from 0. The -1 asks for the sheet with caption 37041. The
    // number of sheets is worked out from the array, so an entry can be added without changing a
    // count.
    const SheetLayout sheets[] = {
        {buildMeasureSheet(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasureSheet(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasureSheet(2), L"SYSTEM-var_minim.png", 137},
        {buildMaxDemandSheet(), L"SYSTEM-var_maxdemand.png", 294},
        {buildEnergySheet(), L"SYSTEM-var_energy.png", 181},
        {buildCostSheet(), L"SYSTEM-cost_16.png", 25010},
        {buildHarmonicsSheet(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsSheet(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildGroupSheet(), nullptr, 33045},
        {buildIoSheet(-1, false), nullptr, 37041},
        {buildIoSheet(0, false), nullptr, 34868, 1},
        {buildIoSheet(1, false), nullptr, 34868, 2},
    };
    XCDriverControlTab* tab = buildSheets(sheets, static_cast<int>(sizeof(sheets) / sizeof(sheets[0])));
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // Decides what surrounds the tab: a module in a line gets a status row above and no reset row,
    // a device on its own gets the reset row below.
    const bool inLine = !ownerName.isEmpty();
    if (inLine) {
        // Without a status row its gap is dropped as well, so that the tab does not have two gaps
        // above it.
        if (XCDriverLayout* status = buildStatusRow()) {
            column->addOwnedLayout(status, kSizeSymbol1);
            column->addGap(kSizeSymbol0);
        }
    }
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    if (!inLine) {
        column->addOwnedLayout(newSpacedResetRow(), kSizeSymbol0);
        column->addGap(kSizeSymbol0);
    }
    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(column, 100);
    content->addGap(kSizeSymbol0);
    return content;
}

// ------------------------------------------------------------ measure sheets

XCDriverLayout* XCViewXmlCreatorJANON::buildMeasureSheet(int kind) {
    // The masks sort the boxes by sheet: voltage, current and the powers are allowed on all three
    // kinds, the quadrant on kind 0. The alarm box tests the kind itself and returns null on the
    // other two.
    const BoxLayout voltage = {24560, PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)};
    const BoxLayout current = {24510, PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)};
    const BoxLayout quadrant = {32962, PageInstant, ANALYSER_ROWS(kJanonQuadrantRows)};
    const BoxLayout consumed = {32269, PageAll, ANALYSER_ROWS(kAnalyserPowerRows)};
    const BoxLayout generated = {32268, PageAll, ANALYSER_ROWS(kAnalyserGeneratedPowerRows)};
    return buildPhaseColumnsPage({{buildBoxFromTable(voltage, kind), 4},
                                  {buildBoxFromTable(current, kind), 2},
                                  {buildBoxFromTable(quadrant, kind), 2},
                                  {buildAlarmBox(kind), 7}},
                                 {{buildBoxFromTable(consumed, kind), 6},
                                  {buildBoxFromTable(generated, kind), 5},
                                  {buildReactivePowerBox(kind), 3}});
}

// Supplies the captions of rows marked CaptionModel, here the two split reactive powers; the
// total, 143, has a fixed caption and does not need it. Magnitude 145 gives text 35053, a dash and
// text 32271, and 147 ends in 32270. A further CaptionModel row with another magnitude would also
// get 32270 unless a case is added.
void XCViewXmlCreatorJANON::rowCaption(const RowLayout& row, int, SVariableData& group) {
    // The consumed (145) and generated (147) reactive powers.
    group.addCaptionId(row.captionId);
    group.addCaptionText(L" - ");
    group.addCaptionId(row.magnitude == 145 ? 32271 : 32270);
}

XCDriverControl* XCViewXmlCreatorJANON::buildReactivePowerBox(int kind) {
    const BoxLayout reactive = {400, PageAll, ANALYSER_ROWS(kJanonReactiveRows)};
    return buildBoxFromTable(reactive, kind);
}

XCDriverControl* XCViewXmlCreatorJANON::buildAlarmBox(int kind) {
    if (kind != 0)
        return nullptr;
    // Takes the green and red images as they are at this moment, so moduleStatusImage has to have
    // run. The number of lamps is the one chosen in the constructor.
    return buildStateLampBox(35700, 368, alarmCount, images[ImageGreen], images[ImageRed], kSizeSymbol1);
}

XCDriverLayout* XCViewXmlCreatorJANON::buildHarmonicsSheet(bool voltage) {
    // Orders 1-20 on the left, 21-40 on the right (kept, padded, whenever
    // the left has rows); each row with its own order's limits.
    return buildHarmonicColumnsPage(voltage ? 57 : 56, 40, 20, true, true);
}

// ------------------------------------------------------------- ANALOG form

void XCViewXmlCreatorJANON::buildAnalogView(XmlNode* root) {
    // All entries start as null because the loop below fills just the seven bars this form shows
    // singly. The powers, the power factor and the cosine come from the pair boxes instead.
    XCDriverControl* bars[CompactBarCount] = {};
    for (int i : {CompactBarPhaseVoltage, CompactBarLineVoltage, CompactBarVoltageDistortion,
                  CompactBarCurrent, CompactBarNeutral, CompactBarCurrentDistortion, CompactBarFrequency})
        bars[i] = buildBarBoxFromTable(kCompactBarBoxes[i]);
    XCDriverControl* pairs[CompactPairCount] = {};
    // Runs over a range of the enumeration, so a pair type inserted between CompactPairActive and
    // CompactPairCosPhi is built too, but it appears only once it is added to a row below.
    for (int i = CompactPairActive; i <= CompactPairCosPhi; ++i)
        pairs[i] = buildPairBarBoxFromTable(kCompactPairBoxes[i]);
    int voltageRows = 0;
    int currentRows = 0;
    // Magnitudes 57 and 56 and the 40 orders are the same as in buildHarmonicsSheet; change them
    // in both places to keep the two forms alike.
    XCDriverControl* voltageHarmonics = buildHarmonicBarBox(57, 40, 808, L"VI1", voltageRows);
    XCDriverControl* currentHarmonics = buildHarmonicBarBox(56, 40, 809, L"AI1", currentRows);
    const BoxLayout quadrantBox = {32962, PageInstant, ANALYSER_ROWS(kJanonQuadrantRows)};
    XCDriverControl* quadrant = buildBoxFromTable(quadrantBox, 0);
    // Seven of the twelve sheets of the TEXT form. The three measure sheets and the two harmonics
    // sheets are left out, as their values appear as bars in this form. The I/O sheets are asked
    // for with true here and with false in moduleContent.
    const SheetLayout sheets[] = {
        {buildMaxDemandSheet(), L"SYSTEM-var_maxdemand.png", 294},
        {buildEnergySheet(), L"SYSTEM-var_energy.png", 181},
        {buildCostSheet(), L"SYSTEM-cost_16.png", 25010},
        {buildGroupSheet(), nullptr, 33045},
        {buildIoSheet(-1, true), nullptr, 37041},
        {buildIoSheet(0, true), nullptr, 34868, 1},
        {buildIoSheet(1, true), nullptr, 34868, 2},
    };
    XCDriverControl* tab = buildSheets(sheets, static_cast<int>(sizeof(sheets) / sizeof(sheets[0])));

    // Boxes that are missing close up their row.
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({bars[CompactBarPhaseVoltage], bars[CompactBarLineVoltage],
                                       bars[CompactBarVoltageDistortion]},
                                      false),
                    3, 0, 5});
    rows.push_back(
        {buildRowOfPresent(
             {bars[CompactBarCurrent], bars[CompactBarNeutral], bars[CompactBarCurrentDistortion]}, false),
         3, 0, 5});
    // The quadrant is built for page 0, as its mask allows no other, and shares the row with the
    // frequency. If either is missing, the other has the row to itself.
    rows.push_back({buildRowOfPresent({bars[CompactBarFrequency], quadrant}, false), 2, 0, 5});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairActive], pairs[CompactPairCapacitive]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairInductive], pairs[CompactPairApparent]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairPowerFactor], pairs[CompactPairCosPhi]}, true), 4, 0, 6});
    // The harmonic rows have the fixed sizes 15 and 17, whatever number of orders the device
    // reads.
    rows.push_back({buildPaddedBox(voltageHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(currentHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 14, 16});
    // The rows are written in the order in which they were added, so the order of the calls above
    // is the order on the page, with the tab last.
    writeAnalogRows(root, rows);
}
