/*
 * Supplies the common frame of the meter views and the parts they are built from. Variable codes
 * are resolved to references, references become widgets, widgets become rows, and rows become
 * captioned boxes. A variable that cannot be resolved travels upwards as null: it leaves a gap in
 * its row, a row with no widget at all is dropped, and a box without rows is not made. Helpers
 * that take a vector by reference hand its items to the new layout and empty it, so a caller must
 * not use those items afterwards.
 */
#include "views/meters/XCViewXmlCreatorMeter.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Indexed by phase - 1; the fourth text stands for the three phases together.
const wchar_t* const kMeterPhaseTexts[4] = {L"L1", L"L2", L"L3", L"III"};

// The widget type of a row: PF for limit flags of exactly 32.
int meterDisplayType(int limitFlags) {
    // This is a comparison and not a bit test: flags of 34, which also contain bit 32, still give
    // type 0.
    return limitFlags == 32 ? 32 : 0;
}

} // namespace

// The lookup mode is fixed for the life of the object and decides how findCode checks that a
// variable exists.
XCViewXmlCreatorMeter::XCViewXmlCreatorMeter(XCDriver* d, const XCDriverLayoutMetrics* m, CodeLookup lookup)
    : XCXmlCreatorView(d, m), m_lookup(lookup) {}

// The frame comes first because it creates the root and sets the analog flag that buildBody needs.
// If the status-only page was written the body is skipped, and the result is 1 in both cases.
int XCViewXmlCreatorMeter::createXml(XmlDocument& document, const XCWString& type) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, type, analog);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    buildBody(root, analog);
    return 1;
}

// ------------------------------------------------------------------ frame

XCDriverLayout* XCViewXmlCreatorMeter::buildColumnsRow(std::vector<XCDriverControl*>& entries) {
    // Splits 100 evenly between the entries. A null entry is allowed and keeps its column as a
    // gap, so the position of a column never depends on which variables exist. An empty list gives
    // null.
    const int n = static_cast<int>(entries.size());
    if (n == 0)
        return nullptr;
    // Integer division leaves a remainder, which goes in front as a gap. Three entries get 33 each
    // after a gap of 1; four get 25 each and no gap.
    const int share = 100 / n;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (100 - n * share > 0)
        row->addGap(100 - n * share);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            row->addGap(kSizeSymbol1);
        if (entries[static_cast<size_t>(i)])
            row->addControl(entries[static_cast<size_t>(i)], share, true);
        else
            row->addGap(share);
    }
    // The row now holds the widgets, so the caller's list is emptied to prevent a second use.
    entries.clear();
    return row;
}

// TEXT leaves the arrangement to buildLayoutsBox; ANALOG spreads the layouts over the full height
// in equal shares. An empty list gives null, which also keeps the division below from dividing by
// zero.
XCDriverControl* XCViewXmlCreatorMeter::buildColumnsBox(const XCWString& caption,
                                                        std::vector<XCDriverLayout*>& layouts, bool analog) {
    if (layouts.empty())
        return nullptr;
    if (!analog)
        return buildLayoutsBox(caption.data() ? caption.data() : L"", layouts, false, -1, true);
    const int n = static_cast<int>(layouts.size());
    const int share = 100 / n;
    // The remainder of the division is split around the rows. Six layouts get 16 each and leave 4,
    // so 2 go above and 2 below; three get 33 each and leave 1, which goes below.
    const int lead = (100 - n * share) / 2;
    const int trail = 100 - n * share - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        column->addGap(lead);
    for (XCDriverLayout* layout : layouts)
        column->addOwnedLayout(layout, share);
    layouts.clear();
    if (trail != 0)
        column->addGap(trail);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    // The caption's data pointer may be null, and an empty text is passed in that case.
    box->addText(caption.data() ? caption.data() : L"");
    setCaptionFont(*box);
    return box;
}

// Puts captions over the columns of buildLabelValuesRow. It uses the same 30 to 70 split and the
// same buildColumnsRow, so the captions line up as long as their number equals the number of
// entries in the rows.
XCDriverLayout* XCViewXmlCreatorMeter::buildColumnHeaderRow(const std::vector<XCWString>& captions,
                                                            int align) {
    std::vector<XCDriverControl*> labels;
    for (const XCWString& caption : captions) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(caption.data());
        label->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, align, XCDriverControlFont::Center,
                       0, 60);
        labels.push_back(label);
    }
    XCDriverLayout* columns = buildColumnsRow(labels);
    if (!columns)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    // Stands in for the row label, which the header does not have.
    row->addGap(30);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(columns, 70);
    row->addGap(kSizeSymbol0);
    return row;
}

// Builds a label of 30 and value columns of 70. Null entries are accepted as empty columns, but a
// row in which every entry is null is not made and the result is null.
XCDriverLayout* XCViewXmlCreatorMeter::buildLabelValuesRow(int captionId, const wchar_t* suffix,
                                                           std::vector<XCDriverControl*>& entries,
                                                           const XCWString& unit) {
    bool any = false;
    for (XCDriverControl* entry : entries)
        any = any || entry != nullptr;
    if (!any) {
        // There is no widget to hand over or release here, as all the entries are null. The list
        // is still emptied so that it ends the same way on both paths.
        entries.clear();
        return nullptr;
    }
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newRowLabel(textId(captionId), suffix, unit), 30, true);
    row->addGap(kSizeSymbol0);
    XCDriverLayout* columns = buildColumnsRow(entries);
    if (columns)
        row->addOwnedLayout(columns, 70);
    else
        row->addGap(70);
    row->addGap(kSizeSymbol0);
    return row;
}

// The texts are added in reading order, caption, suffix and then the unit in brackets. A null
// suffix is skipped.
XCDriverControl* XCViewXmlCreatorMeter::newRowLabel(const XCWString& caption, const wchar_t* suffix,
                                                    const XCWString& unit) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(caption.data());
    if (suffix)
        label->addText(suffix);
    addUnitCaption(*label, unit);
    setCaptionFont(*label);
    return label;
}

// The second widget is optional, and without it neither its share nor its gap is added. The first
// is added without a test, so it must not be null.
XCDriverLayout* XCViewXmlCreatorMeter::buildPairRow(XCDriverControl* first, int firstShare,
                                                    XCDriverControl* second, int secondShare) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(first, firstShare, true);
    row->addGap(kSizeSymbol0);
    if (second) {
        row->addControl(second, secondShare, true);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

// A unit of V adds " (V)". An empty unit adds nothing, which avoids a pair of empty brackets after
// the caption.
void XCViewXmlCreatorMeter::addUnitCaption(XCDriverControl& widget, const XCWString& unit) {
    if (unit.isEmpty())
        return;
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

XCDriverLayout* XCViewXmlCreatorMeter::buildStatusRow() {
    return newStatusRow();
}

// Makes a button that writes a fixed value to one variable of this device. The button's share is
// not used here; whoever places the widget in a row applies it.
XCDriverControl* XCViewXmlCreatorMeter::buildForceButton(const ForceButton& button) {
    XCDriverControlForceValues* force = new XCDriverControlForceValues();
    force->addText(textId(button.captionId).data());
    setCentredFont(*force);
    // The target is addressed as the device name, a dot and the variable name.
    XCWString reference = device->getName();
    reference += L".";
    reference += button.variable;
    force->addVariable(reference.data(), button.value, button.direct);
    // An id of 0 means that no confirmation text is set. Otherwise the flag chooses whether the id
    // is resolved by getLanguageString or by textId.
    if (button.confirmationId != 0) {
        if (button.confirmationLiteral)
            force->addRequestMsgText(getLanguageString(button.confirmationId).data());
        else
            force->addRequestMsgText(textId(button.confirmationId).data());
    }
    return force;
}

// The shares are used as given and are not scaled, so the table passed in has to make them fit the
// width.
XCDriverLayout* XCViewXmlCreatorMeter::buildForceButtonsRow(const ForceButton* buttons, int count) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (int i = 0; i < count; ++i) {
        row->addControl(buildForceButton(buttons[i]), buttons[i].share, true);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

// Takes over both layouts and writes them at once between the status row and the bottom edge. The
// page is local, so body and buttons must not be used after the call.
void XCViewXmlCreatorMeter::writeStandardPage(XmlNode* root, XCDriverLayout* body, XCDriverLayout* buttons) {
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(body, 100);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buttons, kSizeSymbol0);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

// Gives every row a fixed size and shares the free height between the gaps before, between and
// after them. There is one gap more than there are rows, so the divisor is at least 1 even for an
// empty list.
XCDriverLayout* XCViewXmlCreatorMeter::buildSpreadRows(std::vector<XCDriverLayout*>& rows, int rowSize) {
    const int n = static_cast<int>(rows.size()) + 1;
    const int d = 100 / n;
    // Five rows make six gaps of 16 and leave 4, which are split as 2 at the top and 2 at the
    // bottom. Two rows make three gaps of 33 and leave 1, which goes to the bottom.
    const int lead = (100 - n * d) / 2;
    const int rest = 100 - n * d - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows) {
        column->addGap(d);
        column->addOwnedLayout(row, rowSize);
    }
    rows.clear();
    column->addGap(d);
    if (rest != 0)
        column->addGap(rest);
    return column;
}

// Short form for a box without a unit and with rows of the usual line size.
XCDriverControl* XCViewXmlCreatorMeter::buildSpreadRowsBox(int captionId,
                                                           std::vector<XCDriverLayout*>& rows) {
    return buildSpreadRowsBox(captionId, XCWString(), rows, kSizeSymbol1);
}

// Adds the test for an empty list; newSpreadRowsBox does the building.
XCDriverControl* XCViewXmlCreatorMeter::buildSpreadRowsBox(int captionId, const XCWString& unit,
                                                           std::vector<XCDriverLayout*>& rows, int rowSize) {
    if (rows.empty())
        return nullptr;
    return newSpreadRowsBox(captionId, unit, rows, rowSize);
}

// Makes the box even when there are no rows, in which case it holds just a gap of 100. Use
// buildSpreadRowsBox where an empty box should be left out.
XCDriverControl* XCViewXmlCreatorMeter::newSpreadRowsBox(int captionId, const XCWString& unit,
                                                         std::vector<XCDriverLayout*>& rows, int rowSize) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = buildSpreadRows(rows, rowSize);
    box->addText(textId(captionId).data());
    addUnitCaption(*box, unit);
    setCaptionFont(*box);
    return box;
}

// Appends rows of equal share to a column that the caller owns, and optionally one more layout of
// its own size below them.
void XCViewXmlCreatorMeter::addSharedRows(XCDriverLayout* column, std::vector<XCDriverLayout*>& rows,
                                          XCDriverLayout* after) {
    const int r = static_cast<int>(rows.size());
    // With no rows the whole 100 stays as remainder, so gaps of 50 above and below centre the
    // extra layout. With three rows each gets 33 and the remaining 1 goes to the bottom.
    const int share = r > 0 ? 100 / r : 100;
    const int rest = 100 - r * share;
    const int lead = rest / 2;
    if (lead != 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows) {
        column->addOwnedLayout(row, share);
        column->addGap(kSizeSymbol0);
    }
    rows.clear();
    if (after) {
        column->addOwnedLayout(after, kSizeSymbol0);
        column->addGap(kSizeSymbol0);
    }
    if (rest - lead != 0)
        column->addGap(rest - lead);
}

// ---------------------------------------------------------- relay outputs

XCDriverLayout* XCViewXmlCreatorMeter::buildSpacedRow(std::vector<XCDriverControl*>& widgets, int share,
                                                      int gap) {
    // The gap follows each widget, the last one included, so n widgets take n * (share + gap) of
    // the width: three with a share of 20 and a gap of 10 take 90. Null widgets are not tested
    // for.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (XCDriverControl* widget : widgets) {
        row->addControl(widget, share, true);
        row->addGap(gap);
    }
    widgets.clear();
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorMeter::newRelayStateWidget(const XCWString& reference,
                                                            const wchar_t* onImage,
                                                            const wchar_t* offImage) const {
    XCDriverControlCondition* state = new XCDriverControlCondition();
    auto show = [&](XCDriverControlCondition::SCondition* when, const wchar_t* file) {
        state->addConditionImage(when, L"", file, XCDriverControlFont::Center, XCDriverControlFont::Center,
                                 true, true);
    };
    // Lower and upper bound are equal, so each condition stands for one value. The default
    // condition repeats the off image, so the on image appears for the value 1 alone.
    show(state->addCondition(reference.data(), 1.0, 1.0), onImage);
    show(state->addCondition(reference.data(), 0.0, 0.0), offImage);
    show(state->getDefaultCondition(), offImage);
    return state;
}

// Reuses buildForceButton with a temporary description: the value is 1 for connect and 0 for
// disconnect, and the confirmation id of 0 means no question is asked. The share is 0 because the
// caller sets the width when it places the button.
XCDriverControl* XCViewXmlCreatorMeter::newRelayButton(const wchar_t* variable, bool on) {
    const ForceButton button = {
        on ? kConnectCommandTextId : kDisconnectCommandTextId, variable, on ? 1.0 : 0.0, true, 0, false, 0};
    return buildForceButton(button);
}

XCDriverControl* XCViewXmlCreatorMeter::newRelayCaption(int n) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    // The number is filled into the language text, and the result is limited to 255 characters.
    label->addText(formatLanguageText(35006, n, 255).data());
    setCentredFont(*label);
    return label;
}

XCWString XCViewXmlCreatorMeter::formatLanguageText(int id, int value, int maxLength) {
    // The language text is data: the safe formatter fills it, and the cut
    // comes after formatting, so a long translation is shortened, never lost.
    XCWString text = XCSafeFormat::format(getLanguageString(id), {XCSafeFormat::Param::ofInteger(value)});
    // A text of exactly maxLength characters is returned whole; the cut starts with one character
    // more.
    if (text.length() > maxLength) {
        XCWString cut;
        cut.assignChars(text.data(), maxLength);
        return cut;
    }
    return text;
}

// ------------------------------------------------------ indicator images

int XCViewXmlCreatorMeter::writeIndicatorImages(XmlNode* root, const IndicatorImages& images) {
    // Stays 0 unless at least one lamp image was written, so a caller can tell from the result
    // whether lamps have pictures. The relay images do not count.
    int lampWidth = 0;
    const struct {
        const wchar_t* file;
        XCWString* id;
        bool lamp;
    } files[] = {{L"SYSTEM-status_grey.png", images.statusGrey, true},
                 {L"SYSTEM-status_green.png", images.statusGreen, true},
                 {L"SYSTEM-status_red.png", images.statusRed, true},
                 {L"SYSTEM-relay_open.png", images.relayOpen, false},
                 {L"SYSTEM-relay_close.png", images.relayClose, false}};
    // Each of the five id pointers is written without a test, so the caller must set them all. An
    // id may come back empty, which is checked here for the lamps and in newImageForceButton for
    // its picture.
    for (const auto& image : files) {
        *image.id = writeDocumentImage(root, image.file);
        if (image.lamp && !image.id->isEmpty())
            lampWidth = metrics->pixelsToMillimetres(21).cx;
    }
    return lampWidth;
}

// Shows one image and tooltip for the value 0 and another for 1. Unlike newRelayStateWidget it
// passes ids of images already in the document instead of file names, so writeIndicatorImages has
// to run first to supply them. It sets nothing for other values.
XCDriverControl* XCViewXmlCreatorMeter::newTwoStateLamp(const XCWString& id, const XCWString& zeroImage,
                                                        int zeroTooltip, const XCWString& oneImage,
                                                        int oneTooltip) const {
    XCDriverControlCondition* lamp = new XCDriverControlCondition();
    const struct {
        double value;
        const XCWString* image;
        int tooltip;
    } states[] = {{0.0, &zeroImage, zeroTooltip}, {1.0, &oneImage, oneTooltip}};
    for (const auto& state : states) {
        XCDriverControlCondition::SDisplay* display = lamp->addConditionImage(
            lamp->addCondition(id.data(), state.value, state.value), state.image->data(), nullptr,
            XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);
        lamp->addDisplayTooltip(display, textId(state.tooltip).data());
    }
    return lamp;
}

XCDriverControl* XCViewXmlCreatorMeter::newImageForceButton(const XCWString& reference, double value,
                                                            const XCWString& imageId, int tooltipId) const {
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    button->button = true;
    button->addVariable(reference.data(), value, true);
    // Without an image id the button is still made and works with its tooltip alone.
    if (!imageId.isEmpty())
        button->setImage(imageId.data(), true);
    button->addTooltipText(textId(tooltipId).data());
    return button;
}

// Tells whether the device has the variable of this code and returns its name. In table mode the
// variable must be found in the device's table; otherwise it must be enabled. The name is written
// only on success, so a caller's string is left alone on failure.
bool XCViewXmlCreatorMeter::findCode(uint32_t code, XCWString& name) {
    const XCDriver::VariableHandle handle = XCDriver::makeHandle(code);
    if (m_lookup == LookupTable) {
        // The table is read under the driver's lock: identification may
        // change it from the poll thread.
        CSyncLock lock(&device->getDriverMutex());
        // The wait is limited. If the lock is not obtained in time the variable counts as not
        // found, and its place in the view stays empty.
        if (!lock.lock(XCDriver::kLockWaitMs))
            return false;
        // The fields are cut out of the code: bits 0 to 8, bits 29 and 30, bits 26 to 28, and bit
        // 18. For example, 0x24040005 gives 5, 1, 1 and 1.
        const XCVSVariable* variable = device->findVariableByFields(
            2, static_cast<int32_t>(code & 0x1FF), static_cast<int32_t>((code >> 29) & 3),
            static_cast<int32_t>((code >> 26) & 7), static_cast<int32_t>((code >> 18) & 1));
        // The search compares only some fields of the code, so the full code is checked as well.
        // Without this a variable that differs in the remaining bits would be accepted.
        if (variable == nullptr || variable->getCode() != code)
            return false;
    } else if (!device->isVariableEnabledByHandle(handle)) {
        return false;
    }
    // The lock ended with the block above, so the table's variable pointer must not be used from
    // here on; the name is fetched again through the handle.
    VariableInfo info;
    if (!device->getVariableInfoByHandle(handle, info) || info.name == nullptr)
        return false;
    name = XCWString(info.name);
    return true;
}

// An empty result means the variable is not available, and the row builders test for that before
// they make a widget.
XCWString XCViewXmlCreatorMeter::codeReference(uint32_t code) {
    XCWString name;
    if (!findCode(code, name))
        return XCWString();
    return variableId(name);
}

// ----------------------------------------------------------- SUKUS family

const wchar_t* XCViewXmlCreatorMeter::phaseText(int phase) {
    // Phases count from 1: phase 1 gives L1 and phase 4 gives III. Anything outside 1 to 4 gives
    // an empty text instead of reading beyond the table.
    return phase >= 1 && phase <= 4 ? kMeterPhaseTexts[phase - 1] : L"";
}

uint32_t XCViewXmlCreatorMeter::phaseCode(const PhaseRow& row, int kind, int phase) {
    return packVariableCodeAlt(row.family, kind, phase, row.direction, 0, 0);
}

// The family is a separate argument because an energy row names two of them, one for each column.
uint32_t XCViewXmlCreatorMeter::energyCode(const EnergyRow& row, int family, int tariff) {
    return packVariableCodeAlt(family, 0, row.phase, row.direction, tariff, 0);
}

// Makes one row with a column for each phase whose bit is set in the mask, bit 0 for phase 1. A
// mask of 7 gives L1 to L3, and 15 adds III. A phase outside the mask gets no column, while a
// phase in the mask whose variable is missing keeps its column as a gap.
XCDriverLayout* XCViewXmlCreatorMeter::buildPhaseRow(const PhaseRow& row, int kind, int mask, bool analog,
                                                     bool limits) {
    const int type = meterDisplayType(row.limitFlags);
    std::vector<XCDriverControl*> entries;
    XCWString unit;
    for (int phase = 1; phase <= 4; ++phase) {
        if ((mask & (1 << (phase - 1))) == 0)
            continue;
        const XCWString reference = codeReference(phaseCode(row, kind, phase));
        XCDriverControl* widget = nullptr;
        XCWString own;
        if (!reference.isEmpty()) {
            widget = analog ? newBarWidget(reference, type, &own) : newValueWidget(reference, type, &own);
            if (widget && analog)
                widget->addText(L" ");
        }
        // The row has one caption, so it takes the first unit that is not empty.
        if (unit.isEmpty())
            unit = own;
        entries.push_back(widget);
    }
    bool any = false;
    for (XCDriverControl* entry : entries)
        any = any || entry != nullptr;
    // Limits are applied to the whole list at once, before buildLabelValuesRow empties it. The
    // list may still contain nulls, but not only nulls.
    if (any && limits) {
        SVariableLimitData data;
        data.flags = row.limitFlags;
        data.code = row.limitCode ? row.limitCode : L"";
        data.threePhaseTotal = row.total;
        applyVariableLimits(entries, data, XCWString());
    }
    // Kinds count from 1, so kind must be at least 1 here and in buildPhaseValuesBox.
    return buildLabelValuesRow(row.captionIds[kind - 1], row.suffix, entries, unit);
}

XCDriverControl* XCViewXmlCreatorMeter::buildPhaseValuesBox(const PhaseBoxForm& form, int kind, int mask,
                                                            bool analog) {
    std::vector<XCDriverLayout*> layouts;
    // The table has no length: a row with a negative family ends it and must be present. A caption
    // id of 0 leaves a row out for this kind only.
    for (const PhaseRow* row = form.rows; row->family >= 0; ++row) {
        if (row->captionIds[kind - 1] == 0)
            continue;
        if (XCDriverLayout* layout = buildPhaseRow(*row, kind, mask, analog, form.limits))
            layouts.push_back(layout);
    }
    // This test has to come before the header is added, otherwise a box with captions and no
    // values would appear.
    if (layouts.empty())
        return nullptr;
    if (form.header) {
        std::vector<XCWString> captions;
        // The same mask and order as in buildPhaseRow are used, so there is one caption for each
        // column. The captions are centred over bars and set to the right over values.
        for (int phase = 1; phase <= 4; ++phase)
            if (mask & (1 << (phase - 1)))
                captions.push_back(XCWString(phaseText(phase)));
        layouts.insert(layouts.begin(), buildColumnHeaderRow(captions, analog ? XCDriverControlFont::Center
                                                                              : XCDriverControlFont::Right));
    }
    return buildColumnsBox(textId(form.captionIds[kind - 1]), layouts, analog);
}

XCDriverLayout* XCViewXmlCreatorMeter::buildEnergyRow(const EnergyRow& row, int tariff) {
    std::vector<XCDriverControl*> entries;
    XCWString unit;
    // There are two entries in every case, so the columns stay aligned between rows. A negative
    // family leaves its column empty, for example when a row has only a second value.
    for (int family : {row.firstFamily, row.secondFamily}) {
        XCDriverControl* widget = nullptr;
        if (family >= 0) {
            const XCWString reference = codeReference(energyCode(row, family, tariff));
            XCWString own;
            if (!reference.isEmpty())
                widget = newValueWidget(reference, 0, &own);
            if (unit.isEmpty())
                unit = own;
        }
        entries.push_back(widget);
    }
    return buildLabelValuesRow(row.captionId, row.suffix, entries, unit);
}

XCDriverControl* XCViewXmlCreatorMeter::buildEnergyBox(const EnergyBoxForm& form, int tariff, bool analog) {
    std::vector<XCDriverLayout*> layouts;
    // The end of the table is marked by a negative second family. The first cannot serve for this,
    // as a negative first family is a valid row with an empty first column.
    for (const EnergyRow* row = form.rows; row->secondFamily >= 0; ++row)
        if (XCDriverLayout* layout = buildEnergyRow(*row, tariff))
            layouts.push_back(layout);
    if (layouts.empty())
        return nullptr;
    // Added only after at least one row exists, with two captions to match the two columns of
    // buildEnergyRow.
    if (form.header)
        layouts.insert(layouts.begin(),
                       buildColumnHeaderRow({textId(32944), textId(32312)}, XCDriverControlFont::Right));
    return buildColumnsBox(form.captionId != 0 ? textId(form.captionId) : XCWString(L""), layouts, analog);
}

// Two boxes share the width as leftShare and the rest up to 100. A single box is centred instead:
// a singleShare of 50 leaves 25 on each side. With neither, the row is just a gap of 100, so the
// result is never null.
XCDriverLayout* XCViewXmlCreatorMeter::buildBoxPairRow(XCDriverControl* left, XCDriverControl* right,
                                                       int leftShare, int singleShare) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    if (left && right) {
        row->addControl(left, leftShare, true);
        row->addGap(kSizeSymbol0);
        row->addControl(right, 100 - leftShare, true);
    } else if (left || right) {
        const int side = (100 - singleShare) / 2;
        row->addGap(side);
        row->addControl(left ? left : right, singleShare, true);
        row->addGap(side);
    } else {
        row->addGap(100);
    }
    row->addGap(kSizeSymbol0);
    return row;
}
