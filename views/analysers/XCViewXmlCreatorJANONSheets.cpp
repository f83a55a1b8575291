/*
 * Builds the layout trees of the sheets from the inside out: labels and widgets go into rows, rows
 * into columns or boxes, and these into a framed sheet that passes to the caller. Demand and
 * energy hand null-ended code lists to the base class's tabbed pages, while cost and groups
 * compute a packed code for each cell of a fixed grid. A missing cell of those grids leaves a gap
 * of its own size so that the columns stay aligned, whereas the input/output sheets drop missing
 * rows and boxes and share out the space again. The input/output builders read the ids and widths
 * in images while they run, so these must be filled in beforehand.
 */
#include "views/analysers/XCViewXmlCreatorJANON.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// The sheets of the JANON view that both forms show: maximum demand, energy,
// cost and the three groups (variables found by packed code), and the
// input/output sheets of the base unit and its expansion modules.

namespace {

typedef XCXmlCreatorView JV;

const wchar_t kConditionFace[] = L"MS sans serif";

// The maximum demands: instantaneous and maximum codes, caption.
const wchar_t* const kDemandInstantCodes[] = {L"MDAI",  L"MDAPI", L"MDIPI", L"MDCPI",
                                              L"MDRPI", L"MDVAI", nullptr};
// Must keep the order of the instantaneous list, because one caption array serves both: index 1
// gives 33929 to MDAPI and to MDAPMX alike. The null marks the end, as the call that takes the
// list passes no count.
const wchar_t* const kDemandMaximumCodes[] = {L"MDAMX",  L"MDAPMX", L"MDIPMX", L"MDCPMX",
                                              L"MDRPMX", L"MDVAMX", nullptr};
const int kDemandCaptions[] = {33931, 33929, 39871, 39938, 37404, 33930};
const int kDemandSecondCaptions[] = {0, 0, 0, 0, 0, 0};

// The energies, consumed then generated.
const wchar_t* const kEnergyCodes[] = {L"AE",  L"IE",  L"CE",  L"RE",   L"VAE", L"NAE",
                                       L"NIE", L"NCE", L"NRE", L"NVAE", nullptr};
// Parallel to the ten codes, without an end mark of its own. The first five captions repeat for
// the generated half, so AE and NAE both have 24500 and only the second caption, 32271 against
// 32270, tells them apart.
const int kEnergyCaptions[] = {24500, 167, 168, 35509, 32234, 24500, 167, 168, 35509, 32234};
const int kEnergySecondCaptions[] = {32271, 32271, 32271, 32271, 32271, 32270, 32270, 32270, 32270, 32270};

// The cost grid: the families of its rows and their captions, the captions
// of the directions (consumed, generated).
const struct {
    // Only the caption lookup of a cost row reads this table; which rows appear, and in what
    // order, is written out in buildCostSheet. A new family therefore needs an entry in both
    // places.
    int family;
    int captionId;
} kCostFamilies[] = {{29, 666}, {30, 25010}, {31, 38133}, {32, 38251}, {33, 38250}};
// Indexed by the direction, the same 0 or 1 that goes into the packed code, so the order here must
// match the driver's numbering.
const int kCostDirectionCaptions[] = {35076, 35075};
// The cells of a cost row: tariffs 1 to 4, then the total.
const int kCostTariffs[] = {1, 2, 3, 4, 0};

// The three groups: family and caption.
const struct {
    // Gives both the rows of the group sheet, in this order, and their captions, so an entry added
    // here adds a row.
    int family;
    int captionId;
} kGroupFamilies[] = {{95, 39800}, {96, 39801}, {97, 39802}};

// Fills a format that takes a wide string and then an integer, in that order: "%ls.RCOSTT%d" with
// reference X and number 3 gives "X.RCOSTT3". swprintf takes its limit in wide characters, not
// bytes, hence the division by the element size.
XCWString formatted(const wchar_t* format, const XCWString& text, int number) {
    wchar_t buffer[300];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, text.data(), number);
    return XCWString(buffer);
}

// Appends the unit to whatever text the widget already has, so it must run after the caption is
// set. An empty unit adds nothing, which avoids a bare pair of brackets.
void addUnitSuffix(XCDriverControl& widget, const XCWString& unit) {
    if (unit.isEmpty())
        return;
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

XCDriverControlLabel* newLabel(const XCWString& text) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    return label;
}

// The image of the id in a condition display, centred at its real size.
void addImageDisplay(XCDriverControlCondition& condition, XCDriverControlCondition::SCondition* when,
                     const XCWString& imageId) {
    condition.addConditionImage(when, imageId.data(), L"", XCDriverControlFont::Center,
                                XCDriverControlFont::Center, true, true);
}

// The texts are separate pieces of one display, so a caller can mix translated texts with literal
// punctuation. The default condition can be passed as well as one just added.
void addTextDisplay(XCDriverControlCondition& condition, XCDriverControlCondition::SCondition* when,
                    const std::vector<XCWString>& texts) {
    condition.addConditionTextFromStrings(when, texts, kConditionFace, 8.0, XCDriverControlFont::Bold,
                                          XCDriverControlFont::Center, XCDriverControlFont::Center, 0, 60);
}

} // namespace

// ---------------------------------------------- demand, energy, cost, groups

XCDriverLayout* XCViewXmlCreatorJANON::buildMaxDemandSheet() {
    // One outer tab for the instantaneous values and one for the maxima, each holding the pages
    // that buildTabbedPages makes from its code list.
    XCDriverControlTab* tab = new XCDriverControlTab();
    const struct {
        const wchar_t* const* codes;
        const wchar_t* image;
        int captionId;
    } pages[] = {{kDemandInstantCodes, L"SYSTEM-var_instant.png", 138},
                 {kDemandMaximumCodes, L"SYSTEM-var_maxim.png", 136}};
    for (const auto& page : pages) {
        XCDriverLayout* layout =
            buildTabbedPages(deviceReference, page.codes, kDemandCaptions, kDemandSecondCaptions);
        // A list that yields no layout gets no tab. The tab control exists before the loop, so the
        // method returns a sheet even when both lists yield nothing.
        if (!layout)
            continue;
        XCDriverControlTab::Sheet* sheet = tab->addSheet(layout, page.image);
        tab->addSheetText(sheet, textId(page.captionId).data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    // The tab takes the full share of 100 in the row, and the row takes 100 in the column, so only
    // the symbolic gaps form the margin on the four sides.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(tab, 100, true);
    row->addGap(kSizeSymbol0);
    XCDriverLayout* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(row, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// Passes the result on unframed and unchecked, so unlike the demand sheet it can be null and the
// caller must test it.
XCDriverLayout* XCViewXmlCreatorJANON::buildEnergySheet() {
    return buildTabbedPages(deviceReference, kEnergyCodes, kEnergyCaptions, kEnergySecondCaptions);
}

// Goes from code to handle, from handle to the driver's name, and from that name to the id that
// newValueWidget binds. On the early return unit is left as the caller passed it, so callers hand
// in a fresh string for each cell.
XCDriverControl* XCViewXmlCreatorJANON::newPackedCodeValue(uint32_t code, XCWString& unit) {
    // The driver names the variable of the code; the widget then binds that
    // name as every other id does, so a variable the id does not reach
    // shows nothing either.
    const XCDriver::VariableHandle handle = XCDriver::makeHandle(code);
    VariableInfo info;
    // The order of the tests matters: the information is requested only for an enabled variable,
    // and the name is read only after that request has succeeded.
    if (!device->isVariableEnabledByHandle(handle) || !device->getVariableInfoByHandle(handle, info) ||
        !info.name)
        return nullptr;
    return newValueWidget(variableId(XCWString(info.name)), 0, &unit);
}

// Returns a row in every case, even when none of its five cells exists; then it has just the label
// and gaps. The plain shares are 20 for the label and 5 times 16 for the cells, 100 in all. The
// direction must be 0 or 1, as it indexes the captions.
XCDriverLayout* XCViewXmlCreatorJANON::buildCostRow(int family, int direction) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    for (const auto& entry : kCostFamilies)
        if (entry.family == family)
            label->addText(textId(entry.captionId).data());
    label->addText(L" - ");
    label->addText(textId(kCostDirectionCaptions[direction]).data());
    setCaptionFont(*label);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 20, true);
    XCWString rowUnit;
    bool any = false;
    for (int tariff : kCostTariffs) {
        XCWString unit;
        // The tariff is the fifth argument of the code: family 29, generated, tariff 3 is packed
        // from (29, 0, 0, 1, 3, 0), and the total of the same row from (29, 0, 0, 1, 0, 0).
        XCDriverControl* cell =
            newPackedCodeValue(packVariableCodeAlt(family, 0, 0, direction, tariff, 0), unit);
        if (!cell) {
            // The gap has the width of a cell, so with tariff 2 missing, tariff 3 still stands in
            // the third column.
            row->addGap(16);
            continue;
        }
        // The first cell found decides the unit of the whole row. The flag is used instead of
        // testing rowUnit for emptiness, so a first cell without a unit is not overruled by a
        // later one.
        if (!any)
            rowUnit = unit;
        any = true;
        row->addControl(cell, 16, true);
    }
    row->addGap(kSizeSymbol0);
    // The label is already in the row, but its unit is known only after the loop, so the text is
    // completed through the pointer kept here.
    addUnitSuffix(*label, rowUnit);
    return row;
}

// Ten rows under a tariff header, with two reset buttons below. The header and the rows both walk
// kCostTariffs, so a change to that list changes the two together.
XCDriverLayout* XCViewXmlCreatorJANON::buildCostSheet() {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    // Stands in for the row label, which has the same share of 20.
    header->addGap(20);
    for (int tariff : kCostTariffs) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        // Tariffs 1 to 4 share text 622 and fill in their number as a parameter; tariff 0, the
        // total, has the text 32312 and no parameter.
        XCDriverControl::XCText* caption = label->addText(textId(tariff ? 622 : 32312).data());
        if (tariff && caption)
            caption->addIntegerParam(tariff);
        setHeaderFont(*label);
        header->addControl(label, 16, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);

    // The resets of the resettable cost and CO2 counters of every tariff,
    // consumed and generated: the user enters the value.
    XCDriverLayout* buttons = new XCDriverLayoutHorizontal(metrics);
    // The two outer gaps and the two buttons take 25 each, which centres the buttons.
    buttons->addGap(25);
    const struct {
        int captionId;
        const wchar_t* consumed;
        const wchar_t* generated;
    } resets[] = {{38251, L"%ls.RCOSTT%d", L"%ls.NRCOSTT%d"}, {38250, L"%ls.RKGCO2T%d", L"%ls.NRKGCO2T%d"}};
    for (int b = 0; b < 2; ++b) {
        XCDriverControlForceValues* button = new XCDriverControlForceValues();
        button->addText(textId(resets[b].captionId).data());
        setCentredFont(*button);
        // Each button gathers eight variables, the four consumed tariffs followed by the four
        // generated ones: the first runs from RCOSTT1 to RCOSTT4 and then from NRCOSTT1 to
        // NRCOSTT4.
        for (const wchar_t* format : {resets[b].consumed, resets[b].generated})
            for (int tariff = 1; tariff <= 4; ++tariff)
                button->addVariable(formatted(format, deviceReference, tariff).data(), 0.0, false);
        if (b == 1)
            buttons->addGap(kSizeSymbol0);
        buttons->addControl(button, 25, true);
    }
    buttons->addGap(25);

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // Equal shares of 50 above and below centre the block vertically, as everything between them
    // has a symbolic size.
    column->addGap(50);
    column->addOwnedLayout(header, kSizeSymbol1);
    // Six rows, with consumed directly above generated for each family: 29/0, 29/1, 30/0 and so on
    // to 31/1.
    for (int family : {29, 30, 31})
        for (int direction : {0, 1}) {
            column->addGap(kSizeSymbol1);
            column->addOwnedLayout(buildCostRow(family, direction), kSizeSymbol1);
        }
    // The resettable counters stand apart.
    column->addGap(kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    // The first resettable row is added outside the loop because the wide gap is already above it;
    // the other three each bring their own small gap.
    column->addOwnedLayout(buildCostRow(32, 0), kSizeSymbol1);
    for (const auto& cell : {std::make_pair(32, 1), std::make_pair(33, 0), std::make_pair(33, 1)}) {
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(buildCostRow(cell.first, cell.second), kSizeSymbol1);
    }
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(buttons, kSizeSymbol0);
    column->addGap(50);
    XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// Nine cells in three blocks of three: the outer index 0, 2, 3 selects the block and the inner
// index 1, 2, 3 the cell in it. The shares are 19 for the label and 9 times 9 for the cells, 100
// in all. As in the cost rows, the first cell found gives the unit.
XCDriverLayout* XCViewXmlCreatorJANON::buildGroupRow(int family) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    for (const auto& entry : kGroupFamilies)
        if (entry.family == family)
            label->addText(textId(entry.captionId).data());
    setCaptionFont(*label);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 19, true);
    row->addGap(kSizeSymbol1);
    XCWString rowUnit;
    bool any = false;
    for (int outer : {0, 2, 3})
        for (int inner : {1, 2, 3}) {
            XCWString unit;
            // The fourth cell of family 95, for example, has outer 2 and inner 1, so it is packed
            // from (95, 2, 1, 0, 0, 0).
            XCDriverControl* cell =
                newPackedCodeValue(packVariableCodeAlt(family, outer, inner, 0, 0, 0), unit);
            if (cell) {
                if (!any)
                    rowUnit = unit;
                any = true;
                row->addControl(cell, 9, true);
            } else {
                row->addGap(9);
            }
            row->addGap(kSizeSymbol1);
        }
    row->addGap(kSizeSymbol0);
    addUnitSuffix(*label, rowUnit);
    return row;
}

XCDriverLayout* XCViewXmlCreatorJANON::buildGroupSheet() {
    // The phase names stand over the first group of three cells only.
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    // The gaps and shares up to the last cell repeat those of buildGroupRow one for one; changing
    // either alone shifts the phase names off their columns.
    header->addGap(kSizeSymbol0);
    header->addGap(19);
    header->addGap(kSizeSymbol1);
    for (const wchar_t* phase : {L"L1", L"L2", L"L3"}) {
        XCDriverControlLabel* label = newLabel(XCWString(phase));
        setHeaderFont(*label);
        header->addControl(label, 9, true);
        header->addGap(kSizeSymbol1);
    }
    // Blank places for the remaining six of the nine cells, which keep the header's shares at 19 +
    // 27 + 54 = 100 like those of the rows.
    for (int i = 0; i < 6; ++i) {
        header->addGap(9);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);
    // The header goes into the box as its first row, above the three groups.
    std::vector<XCDriverLayout*> rows = {header};
    for (const auto& entry : kGroupFamilies)
        rows.push_back(buildGroupRow(entry.family));
    XCDriverControl* box = buildLayoutsBox(textId(487).data(), rows, false, -1, true);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(25);
    column->addControl(box, 50, true);
    column->addGap(25);
    XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// ------------------------------------------------------- input/output sheets

XCWString XCViewXmlCreatorJANON::ioId(const wchar_t* format, int number) const {
    // Puts the number into the code and lets variableId complete it, so "DI%d" with 5 becomes the
    // id of DI5 on this device.
    wchar_t code[64];
    std::swprintf(code, sizeof(code) / sizeof(code[0]), format, number);
    return variableId(XCWString(code));
}

// Builds the boxes first, then shares the width among those that are not null. The outputs start
// two later than the other channels because the base unit has DO1 and DO2: group 0 shows DI1 to
// DI4 with DO3 to DO6, and group 1 shows DI5 to DI8 with DO7 to DO10.
XCDriverLayout* XCViewXmlCreatorJANON::buildIoSheet(int group, bool bars) {
    struct Place {
        XCDriverControl* box;
        int weight;
    };
    // The list is made with its places, not assigned into an empty one:
    // assigning copies into the empty list's storage, a null pointer on the
    // path where the list would already be long enough.
    const std::vector<Place> places =
        group < 0 ? std::vector<Place>{{buildDigitalOutputsBox(1, 2), 2}}
                  : std::vector<Place>{{buildDigitalInputsBox(4 * group + 1, 4), 1},
                                       {buildCountersBox(4 * group + 1, 4), 1},
                                       {buildDigitalOutputsBox(4 * group + 3, 4), 2},
                                       {buildAnalogInputsBox(4 * group + 1, 4, bars), 1}};
    // Only present boxes count, so the others widen when one is missing. The test for zero also
    // protects the division below.
    int sum = 0;
    for (const Place& place : places)
        sum += place.box ? place.weight : 0;
    if (sum == 0)
        return nullptr;
    // The cap of 30 keeps a few boxes from being stretched over the sheet. All four boxes weigh 5,
    // so the unit is 20 and nothing is left over. The outputs alone weigh 2, so 50 is cut to 30,
    // the box gets 60, and lead and trail get 20 each.
    int unit = 100 / sum;
    if (unit > 30)
        unit = 30;
    const int lead = (100 - sum * unit) / 2;
    const int trail = 100 - sum * unit - lead;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (lead > 0)
        row->addGap(lead);
    for (const Place& place : places) {
        if (!place.box)
            continue;
        row->addGap(kSizeSymbol0);
        row->addControl(place.box, unit * place.weight, true);
    }
    row->addGap(kSizeSymbol0);
    if (trail > 0)
        row->addGap(trail);
    XCDriverLayout* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(row, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// Takes over the row layouts and empties the caller's vector. An empty vector returns null before
// anything is allocated, which is how buildIoSheet learns that a kind of channel is absent.
XCDriverControl* XCViewXmlCreatorJANON::newIoBox(int captionId, std::vector<XCDriverLayout*>& rows,
                                                 int rowSize) {
    if (rows.empty())
        return nullptr;
    const int n = static_cast<int>(rows.size());
    // There are n + 1 equal gaps, one above each row and one below the last, while the rows have
    // the given size. With two rows the unit is 33, which covers 99; lead rounds down to 0 and
    // rest takes the remaining 1.
    const int unit = 100 / (n + 1);
    const int lead = (100 - (n + 1) * unit) / 2;
    const int rest = 100 - (n + 1) * unit - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows) {
        column->addGap(unit);
        column->addOwnedLayout(row, rowSize);
    }
    // The column owns the rows from here on, so the caller keeps no pointers to them.
    rows.clear();
    column->addGap(unit);
    if (rest != 0)
        column->addGap(rest);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = column;
    return box;
}

// The description label doubles as the test for the channel: without one the input gets no row. It
// is requested before the other widgets, so skipping leaves nothing behind.
XCDriverControl* XCViewXmlCreatorJANON::buildDigitalInputsBox(int first, int count) {
    std::vector<XCDriverLayout*> rows;
    for (int i = first; i < first + count; ++i) {
        const XCWString input = ioId(L"DI%d", i);
        XCDriverControl* label = newDescriptionLabel(input, false);
        if (!label)
            continue;
        XCDriverControlCondition* state = new XCDriverControlCondition();
        // Mode 1 shows a text in place of a relay image. For the images, an input of exactly 0 is
        // the open relay and the default is the closed one.
        addTextDisplay(*state, state->addCondition(ioId(L"DI%dMODE", i).data(), 1.0, 1.0), {textId(36454)});
        addImageDisplay(*state, state->addCondition(input.data(), 0, 0), images[ImageRelayOpen].imageId);
        addImageDisplay(*state, state->getDefaultCondition(), images[ImageRelayClosed].imageId);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(label, 100, true);
        row->addGap(kSizeSymbol1);
        // The column takes its width from the open relay image, doubled, and the mode text is
        // drawn in the same column.
        row->addControl(state, 2 * images[ImageRelayOpen].width, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    return newIoBox(570, rows, kSizeSymbol1);
}

// Counter n belongs to input n: the row of C5 reads DI5MODE and resets through RESET_COUNTER_5.
XCDriverControl* XCViewXmlCreatorJANON::buildCountersBox(int first, int count) {
    std::vector<XCDriverLayout*> rows;
    for (int i = first; i < first + count; ++i) {
        const XCWString counter = ioId(L"C%d", i);
        XCDriverControl* label = newDescriptionLabel(counter, true);
        if (!label)
            continue;
        const XCWString mode = ioId(L"DI%dMODE", i);
        // The counter counts only while its input is in a counting mode.
        XCDriverControl* value = newValueWidget(counter, 0, nullptr);
        static_cast<XCDriverControlValue*>(value)->addCondition(mode.data(), 1.0, 32767.0);
        XCDriverControlForceValues* reset = new XCDriverControlForceValues();
        reset->addText(textId(24544).data());
        setCentredFont(*reset);
        // The reset writes the constant 1 to the device, unlike the cost resets, where the value
        // is typed in.
        reset->addVariable(formatted(L"%ls.RESET_COUNTER_%d", deviceReference, i).data(), 1.0, true);
        // The same range as the condition on the value, so the button is enabled in just those
        // modes in which the counter counts. The two ranges must change together.
        reset->addEnableCondition(mode.data(), 1.0, 32767.0);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol1);
        row->addControl(value, 25, true);
        row->addGap(kSizeSymbol5);
        row->addControl(reset, 25, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    return newIoBox(487, rows, kSizeSymbol1);
}

// Each row has the description, the present state, an open and a close button, and the mode in
// words. The outer shares are 40 for the label and 60 for the inner layout, whose own shares are
// 20, 20, 45 and 15.
XCDriverControl* XCViewXmlCreatorJANON::buildDigitalOutputsBox(int first, int count) {
    std::vector<XCDriverLayout*> rows;
    for (int i = first; i < first + count; ++i) {
        const XCWString output = ioId(L"DO%d", i);
        XCDriverControl* label = newDescriptionLabel(output, false);
        if (!label)
            continue;
        const XCWString mode = ioId(L"DO%dMODE", i);
        XCDriverControl* state =
            newImageCondition(output, images[ImageRelayOpen].imageId, 0, images[ImageRelayClosed].imageId, 0);
        // Open and close by hand only while the output is in mode 0.
        XCDriverControlForceValues* buttons[2];
        // Button 0 has the open image and writes 0, button 1 has the closed image and writes 1,
        // matching the images of the state display beside them.
        for (int b = 0; b < 2; ++b) {
            buttons[b] = new XCDriverControlForceValues();
            buttons[b]->button = true;
            buttons[b]->setImage(images[b == 0 ? ImageRelayOpen : ImageRelayClosed].imageId.data(), true);
            buttons[b]->addVariable(output.data(), b == 0 ? 0.0 : 1.0, true);
            buttons[b]->addEnableCondition(mode.data(), 0, 0);
        }
        // Mode 0 has a text of its own. Any other mode shows a phrase that ends in a space, and
        // the mode number from the next widget completes it.
        XCDriverControlCondition* modeText = new XCDriverControlCondition();
        addTextDisplay(*modeText, modeText->addCondition(mode.data(), 0, 0), {textId(39156)});
        addTextDisplay(*modeText, modeText->getDefaultCondition(),
                       {textId(753), XCWString(L": "), textId(32467), XCWString(L" ")});
        XCDriverControl* modeValue = newValueWidget(mode, 0, nullptr);
        XCDriverLayout* inner = new XCDriverLayoutHorizontal(metrics);
        inner->addGap(kSizeSymbol0);
        inner->addControl(buttons[0], 20, true);
        inner->addGap(kSizeSymbol1);
        inner->addControl(buttons[1], 20, true);
        inner->addGap(kSizeSymbol1);
        inner->addControl(modeText, 45, true);
        inner->addGap(kSizeSymbol1);
        if (modeValue) {
            modeValue->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Left,
                               XCDriverControlFont::Center, 0, 60);
            // Hides the number in mode 0, where the text beside it already says everything. The
            // cast relies on newValueWidget returning a value control.
            static_cast<XCDriverControlValue*>(modeValue)->addCondition(mode.data(), 1.0, 32767.0);
            inner->addControl(modeValue, 15, true);
        } else {
            // Keeps the inner shares at 100 when there is no widget for the mode.
            inner->addGap(15);
        }
        inner->addGap(kSizeSymbol0);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(label, 40, true);
        row->addGap(kSizeSymbol1);
        row->addControl(state, images[ImageRelayOpen].width, true);
        row->addGap(kSizeSymbol1);
        row->addOwnedLayout(inner, 60);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return newIoBox(571, rows, kSizeSymbol0);
}

// The bars flag changes two things: the widget that shows each input, and how the rows fill the
// box. Labels, limits and status images are the same in both forms.
XCDriverControl* XCViewXmlCreatorJANON::buildAnalogInputsBox(int first, int count, bool bars) {
    std::vector<XCDriverLayout*> rows;
    for (int i = first; i < first + count; ++i) {
        const XCWString input = ioId(L"AII%d", i);
        XCDriverControl* label = newDescriptionLabel(input, true);
        if (!label)
            continue;
        XCDriverControl* widget = bars ? newBarWidget(input, 0, nullptr) : newValueWidget(input, 0, nullptr);
        std::vector<XCDriverControl*> limited = {widget};
        SVariableLimitData limits;
        limits.flags = 6;
        wchar_t code[16];
        // The limits go by a different code from the value: input 5 shows AII5 but takes its
        // limits under AI5.
        std::swprintf(code, sizeof(code) / sizeof(code[0]), L"AI%d", i);
        limits.code = code;
        applyVariableLimits(limited, limits, XCWString());
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol1);
        row->addControl(widget, 50, true);
        row->addGap(kSizeSymbol1);
        const XCWString status = ioId(L"AII%dST", i);
        XCWString statusUnit;
        // Used as a test that the status variable exists; the unit itself is not needed. Without
        // the variable the row simply ends after the value.
        if (variableUnit(status, statusUnit)) {
            XCDriverControlCondition* shown = new XCDriverControlCondition();
            // Status 0 is green and 1 is red; any other value falls to the default, grey.
            addImageDisplay(*shown, shown->addCondition(status.data(), 0, 0), images[ImageGreen].imageId);
            addImageDisplay(*shown, shown->addCondition(status.data(), 1.0, 1.0), images[ImageRed].imageId);
            addImageDisplay(*shown, shown->getDefaultCondition(), images[ImageGrey].imageId);
            row->addControl(shown, images[ImageGreen].width, true);
            row->addGap(kSizeSymbol1);
        }
        rows.push_back(row);
    }
    // Has to come before the bar branch, which divides by the number of rows.
    if (rows.empty())
        return nullptr;
    if (!bars)
        return newIoBox(540, rows, kSizeSymbol1);
    // Bars fill the box: equal shares without gaps.
    const int n = static_cast<int>(rows.size());
    // Three bars get 33 each, lead rounds down to 0 and rest takes the remaining 1; four bars get
    // 25 each with nothing left over.
    const int unit = 100 / n;
    const int lead = (100 - n * unit) / 2;
    const int rest = 100 - n * unit - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows)
        column->addOwnedLayout(row, unit);
    if (rest != 0)
        column->addGap(rest);
    // Puts a margin left and right of the bars inside the box; the form with values has none, as
    // newIoBox uses its column directly.
    XCDriverLayout* inside = new XCDriverLayoutHorizontal(metrics);
    inside->addGap(kSizeSymbol0);
    inside->addOwnedLayout(column, 100);
    inside->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(540).data());
    setCaptionFont(*box);
    box->layout = inside;
    return box;
}
