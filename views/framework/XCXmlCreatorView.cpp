/*
 * Builds the views of a device as trees of layouts and widgets and writes them as XML under a
 * varsViewer root. The builders look up variables by id, turn them into values or bars with
 * captions and limits, and stack the results into rows, boxes and pages. A builder with nothing to
 * show mostly returns null, which the assembling methods drop or replace by a gap. Finished parts
 * are handed upwards, and lists of them are emptied once their contents are taken over. Limits and
 * the default representation come from a copy of the view setup loaded in the constructor.
 */
#include "views/framework/XCXmlCreatorView.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverControlStatus.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"
#include "views/framework/XCViewSink.h"
#include "http/server/XCHttpServiceHooks.h"

namespace {

const wchar_t kViewFontFace[] = L"MS Sans serif";
// Indices 0 to 2 are the phases and 3 is the three-phase total. The same index picks a mnemonic, a
// sub-circuit suffix and the total's limit elsewhere, so the order here must not change.
const wchar_t* const kPhaseTexts[] = {L"L1", L"L2", L"L3", L"III"};

SelectionTypeSet creatorSelectionMask(const VariableInfo& info) {
    // Spreads 34 flags of a variable over two 32-bit words: flags 0 to 31 keep their position in
    // low, flags 32 and 33 become bits 0 and 1 of high. Flag 33 alone therefore gives low 0 and
    // high 2.
    uint32_t low = 0;
    uint32_t high = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (info.flags.test(bit))
            low |= 1u << bit;
    for (unsigned bit = 32; bit < 34; ++bit)
        if (info.flags.test(bit))
            high |= 1u << (bit - 32);
    return SelectionTypeSet(low, high);
}

// A variable of the device that binds, with its information.
struct CreatorVariable {
    XCDriverVariable reference;
    VariableInfo info;
    bool exists = false;

    // The information is asked for only after the reference has bound, and exists is true when
    // both steps succeed. Test exists before using info, factor or unitText, since for an unknown
    // variable they describe nothing.
    explicit CreatorVariable(const XCWString& id) {
        reference.setReference(id);
        exists = reference.bind() && reference.getInfo(info);
    }
    // The step between the variable's own units factor and the displayed one: with unitsFactor 0
    // and displayUnitsFactor 3 it is -3. The widgets get it together with displayDecimals, and
    // unitText uses the same displayUnitsFactor, so number and unit belong together.
    int factor() const { return info.unitsFactor - info.displayUnitsFactor; }
    XCWString unitText() const {
        XCWString unit;
        formatUnitText(unit, info.unit, info.displayUnitsFactor);
        return unit;
    }
};

// " (unit)" as one text; empty for an empty unit.
XCWString joinedUnitCaption(const XCWString& unit) {
    XCWString text;
    if (!unit.isEmpty()) {
        text = L" (";
        text += unit;
        text += L")";
    }
    return text;
}

void addUnitCaption(XCDriverControl& widget, const XCWString& unit,
                    XCXmlCreatorView::UnitCaption form = XCXmlCreatorView::UnitSplit) {
    // The split form adds three separate texts, the joined form one, such as " (V)". An empty unit
    // adds nothing in either form, so no empty brackets appear.
    if (unit.isEmpty())
        return;
    if (form == XCXmlCreatorView::UnitJoined) {
        widget.addText(joinedUnitCaption(unit).data());
        return;
    }
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

XCWString textIdString(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

XCWString creatorFormat(const wchar_t* format, int value) {
    // The format may hold one integer conversion, and the result with its terminator has to fit 64
    // characters. A format without a percent sign comes back unchanged, because surplus printf
    // arguments are ignored.
    wchar_t buffer[64];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, value);
    return XCWString(buffer);
}

// The limits of one column of a group applied to it alone: it counts as the
// three-phase total only when it is the total's column (index 3).
XCXmlCreatorView::SVariableLimitData columnLimits(const XCXmlCreatorView::SVariableLimitData& limits,
                                                  int index) {
    XCXmlCreatorView::SVariableLimitData out;
    out.flags = limits.flags;
    out.code = limits.code;
    // A widget that gets its limits alone is also the last of its list and would pass for the
    // total. With index 1 the flag is cleared and the nominal value stays single; with index 3 it
    // is kept and the value is tripled.
    out.threePhaseTotal = limits.threePhaseTotal && index == 3;
    return out;
}

// The limit code of a harmonic order of magnitude: "ARM", the circuit,
// "%d" for the order and the part ("V" voltage, "AC" step current, "A"
// current).
XCWString harmonicLimitFormat(int magnitude, const XCWString& circuit) {
    // For magnitude 57 and an empty circuit the format is "ARM%dV", and order 5 then gives
    // "ARM5V". The circuit becomes part of a printf format, so it must not contain percent signs.
    XCWString format = L"ARM";
    format += circuit;
    format += magnitude == 57 ? L"%dV" : magnitude == 252 ? L"%dAC" : L"%dA";
    return format;
}

// Nested calls give longer ids: joining a prefix with a name and the result with a code makes
// "prefix.name.code".
XCWString joinId(const XCWString& device, const XCWString& mnemonic) {
    XCWString id = device;
    id += L".";
    id += mnemonic;
    return id;
}

} // namespace

// ---------------------------------------------------------------- records

void XCXmlCreatorView::SVariableData::clearTexts() {
    // The captions are allocated by addCaptionId and addCaptionText and freed here, so the
    // pointers those two return end with this call. Labels and boxes are given copies of the
    // texts, which lets one group be cleared and reused for the next row.
    while (!captions.empty()) {
        delete captions.front();
        captions.erase(captions.begin());
    }
}

XCDriverControl::XCText* XCXmlCreatorView::SVariableData::addCaptionId(int textId, int param) {
    XCDriverControl::XCText* text = new XCDriverControl::XCText(textIdString(textId).data());
    // A negative param means that the text has no number to fill in; 0 is passed on as a real
    // parameter.
    if (param >= 0)
        text->addIntegerParam(param);
    captions.push_back(text);
    return text;
}

XCDriverControl::XCText* XCXmlCreatorView::SVariableData::addCaptionText(const wchar_t* text) {
    captions.push_back(new XCDriverControl::XCText(text));
    return captions.back();
}

// ------------------------------------------------------------ construction

XCXmlCreatorView::XCXmlCreatorView(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : device(deviceIn), viewSetup(nullptr), metrics(metricsIn) {
    // Without a setup source, or when the copy fails, viewSetup stays null. The widgets then get
    // no limits, and the document type falls back to text unless the caller names one.
    const XCViewSetupSource* source = viewSetupSource();
    if (source == nullptr || device == nullptr)
        return;
    // viewSetup points into this document, so the copy is kept as a member for as long as the root
    // is used.
    m_viewSetupCopy.reset(new XmlDocument());
    if (source->copyViewSetup(device->getId(), *m_viewSetupCopy))
        viewSetup = m_viewSetupCopy->getRoot();
}

XCXmlCreatorView::~XCXmlCreatorView() = default;

// Writes nothing and returns 0, whereas createModelXml returns 1 once it has filled a document.
int XCXmlCreatorView::createXml(XmlDocument&, const XCWString&) {
    return 0;
}

int XCXmlCreatorView::createXmlStream(XCHttpResponse&, const XCHttpRequestHeader&, const XCWString&) {
    return 0;
}

// ------------------------------------------------------------------ helpers

XCWString XCXmlCreatorView::mnemonic(int magnitude, int kind, int index, const XCWString& infix) const {
    // For a harmonic magnitude, kind carries the harmonic order: buildHarmonicRows stores order 5
    // as kind 5. For other magnitudes it selects the measure, where the bar builders mostly use 0
    // for the instantaneous value and 1 and 2 for the maximum and minimum marks.
    XCWString out;
    if (isHarmonicMagnitude(magnitude))
        buildHarmonicMnemonic(out, static_cast<uint32_t>(magnitude), kind, index, infix);
    else
        buildVariableMnemonic(out, static_cast<uint32_t>(magnitude), kind, index, false, infix);
    return out;
}

const wchar_t* XCXmlCreatorView::subCircuitSuffix(int index) {
    static const wchar_t* const suffixes[] = {L"S1", L"S2", L"S3", L"SIII"};
    // Maps 0 to 2 to S1 to S3 and 3 to SIII. Other indices, such as -1, give an empty text, so the
    // result can be appended without a check.
    return index >= 0 && index <= 3 ? suffixes[index] : L"";
}

void XCXmlCreatorView::setCircuitValueFont(XCDriverControl& widget, int highlight, int index) {
    // Highlight -1 sets every column bold. With highlight 1 the value of index 1 is bold and its
    // neighbours are normal.
    widget.setFont(kViewFontFace, 8.0,
                   highlight == -1 || highlight == index ? XCDriverControlFont::Bold
                                                         : XCDriverControlFont::Normal,
                   XCDriverControlFont::Right, XCDriverControlFont::Center, 0, 60);
}

bool XCXmlCreatorView::isHarmonicMagnitude(int magnitude) {
    // These magnitudes have a mnemonic per order instead of per measure, and their limit code
    // already contains the circuit. Both mnemonic and buildCircuitValueRow branch on this test, so
    // a further harmonic magnitude needs an entry here and a matching ending in
    // harmonicLimitFormat.
    return magnitude == 56 || magnitude == 57 || magnitude == 252;
}

XCWString XCXmlCreatorView::variableId(const XCWString& mnemonicText) const {
    // Gives "prefix.name.code" when lineIdPrefix is set and "name.code" otherwise. The device must
    // not be null, although the constructor accepts a null one.
    if (!lineIdPrefix.isEmpty())
        return joinId(joinId(lineIdPrefix, device->getName()), mnemonicText);
    return joinId(device->getName(), mnemonicText);
}

bool XCXmlCreatorView::variableExists(const XCWString& mnemonicText) const {
    // Existence means here that a fresh reference binds. The variable's information is not read,
    // so the test is weaker than the exists flag of CreatorVariable, which needs both.
    XCDriverVariable reference;
    reference.setReference(variableId(mnemonicText));
    return reference.bind();
}

void XCXmlCreatorView::setCaptionFont(XCDriverControl& widget) {
    widget.setFont(kViewFontFace, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                   XCDriverControlFont::Center, 0, 60);
}

void XCXmlCreatorView::setValueFont(XCDriverControl& widget) {
    widget.setFont(kViewFontFace, 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Right,
                   XCDriverControlFont::Center, 0, 60);
}

void XCXmlCreatorView::setHeaderFont(XCDriverControl& widget) {
    widget.setFont(kViewFontFace, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                   XCDriverControlFont::Center, 0, 60);
}

void XCXmlCreatorView::setCentredFont(XCDriverControl& widget) {
    widget.setFont(kViewFontFace, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                   XCDriverControlFont::Center, 0, 60);
}

void XCXmlCreatorView::setCentredValueFont(XCDriverControl& widget) {
    widget.setFont(kViewFontFace, 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                   XCDriverControlFont::Center, 0, 60);
}

XCWString XCXmlCreatorView::textId(int id) {
    return textIdString(id);
}

SelectionTypeSet XCXmlCreatorView::selectionMaskOf(const VariableInfo& info) {
    return creatorSelectionMask(info);
}

int XCXmlCreatorView::fontHeightMm() const {
    // Converts a symbolic item height to millimetres. Without metrics the result is 0, as it is
    // for the two heights below, and writeAnalogRows is then left with the fixed extra part of
    // each row.
    if (!metrics)
        return 0;
    return metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol1).cy).cy;
}

int XCXmlCreatorView::threeAndHalfFontHeightMm() const {
    if (!metrics)
        return 0;
    return metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol7).cy).cy;
}

int XCXmlCreatorView::gapHeightMm() const {
    if (!metrics)
        return 0;
    return metrics->pixelsToMillimetres(metrics->resolveGapSize(kSizeSymbol1).cy).cy;
}

// ----------------------------------------------------------------- builders

XCDriverLayout* XCXmlCreatorView::buildVariableRow(SVariableData& group) {
    // No circuit in the codes, no highlighted column, and one pass of limits over the whole row.
    return buildCircuitValueRow(group, XCWString(), -1, false);
}

// Builds a caption and one value per index from firstIndex to lastIndex, or returns null when none
// of the variables exists. Missing variables keep an empty place, so that the columns of
// neighbouring rows stay aligned. The group is changed on the way: threePhaseTotal may be cleared,
// so a caller that reuses the group has to set it again.
XCDriverLayout* XCXmlCreatorView::buildCircuitValueRow(SVariableData& group, const XCWString& circuit,
                                                       int highlight, bool subCircuits) {
    // The total factor belongs to the widget of index 3. A row that ends earlier, such as one of
    // the three phases, has no total, and its last phase would otherwise get three times the
    // nominal value.
    if (group.lastIndex != 3)
        group.limits.threePhaseTotal = false;
    const XCWString prefix = device->getNamePrefix();
    const XCWString name = device->getName();
    const bool harmonic = isHarmonicMagnitude(group.magnitude);
    std::vector<XCDriverControl*> entries;
    XCWString unit;
    bool any = false;
    for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
        XCWString id;
        XCWString code;
        // With sub-circuits the code is built without an index and the suffix is added after it,
        // S1 for index 0 and SIII for index 3. Harmonic codes take the index in both cases.
        if (subCircuits && !harmonic) {
            code = mnemonic(group.magnitude, group.kind, -1, circuit);
            code += subCircuitSuffix(i);
        } else {
            code = mnemonic(group.magnitude, group.kind, i, circuit);
        }
        // A name prefix wins over the other parts and gives "name.prefix.code". Without it the id
        // grows from left to right: the group's device prefix or else the line prefix, the name,
        // an optional device suffix and the code.
        if (!prefix.isEmpty()) {
            id = joinId(joinId(name, prefix), code);
        } else {
            if (!group.devicePrefix.isEmpty())
                id = joinId(group.devicePrefix, name);
            else if (!lineIdPrefix.isEmpty())
                id = joinId(lineIdPrefix, name);
            else
                id = name;
            if (!group.deviceSuffix.isEmpty())
                id = joinId(id, group.deviceSuffix);
            id = joinId(id, code);
        }
        CreatorVariable variable(id);
        if (!variable.exists) {
            // The null entry holds the column: applyVariableLimits passes over it, and the layout
            // below puts a gap there.
            entries.push_back(nullptr);
            if (i == group.lastIndex && i == 3)
                group.limits.threePhaseTotal = false;
            continue;
        }
        // The caption has room for one unit, which is that of the first variable found.
        if (!any)
            unit = variable.unitText();
        any = true;
        XCDriverControlValue* value = new XCDriverControlValue();
        // The comparison is for equality, so 0x20 combined with other bits leaves the display type
        // at 0, while applyVariableLimits tests the same bit on its own.
        value->displayType = group.limits.flags == 0x20 ? 32 : 0;
        value->setVariable(id.data(), creatorSelectionMask(variable.info), variable.factor(),
                           variable.info.displayDecimals, false);
        setCircuitValueFont(*value, highlight, i);
        entries.push_back(value);
        if (highlight != -1) {
            // A column alone is the three-phase total only when it is the
            // total's column.
            std::vector<XCDriverControl*> column{value};
            // The suffix names the sub-circuit in the limit code: for a circuit "X" and index 0
            // the setup is searched for the code followed by "XS1".
            XCWString suffix = circuit;
            suffix += subCircuitSuffix(i);
            applyVariableLimits(column, columnLimits(group.limits, i), suffix);
        }
    }
    if (!any) {
        return nullptr;
    }
    // Three empty places bring a row with one value to four entries and thus to the shares of a
    // row with four values, so that its caption and value line up with the rows around it.
    if (group.magnitude == 4 && group.padFrequencyColumns)
        entries.insert(entries.end(), 3, nullptr);
    // Harmonic limit codes already contain the circuit, so no suffix is added. Other rows get
    // their limits in one pass, unless a highlight is set, in which case the loop has already
    // served each column.
    if (harmonic)
        applyVariableLimits(entries, group.limits, XCWString());
    else if (highlight == -1)
        applyVariableLimits(entries, group.limits, circuit);

    XCDriverControl* caption = newCaptionLabel(group, unit, group.unitCaption);

    // The caption counts as two columns and takes the rounding rest. Four values: sum is 6,
    // unitShare 16, the caption gets 100 - 96 + 32 = 36 and the values 4 x 16 = 64. Three values:
    // 20 each and 40 for the caption. buildPhaseHeaderBox is called with these same numbers, 36
    // and 16 or 40 and 20, so those calls must follow any change here.
    const int n = static_cast<int>(entries.size());
    const int sum = n + 2;
    const int unitShare = 100 / sum;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 100 - sum * unitShare + 2 * unitShare, true);
    for (XCDriverControl* entry : entries) {
        row->addGap(kSizeSymbol1);
        if (entry)
            row->addControl(entry, unitShare, true);
        else
            row->addGap(unitShare);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCXmlCreatorView::newCaptionLabel(const SVariableData& group, const XCWString& unit,
                                                   UnitCaption unitCaption) const {
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    for (const XCDriverControl::XCText* text : group.captions)
        caption->addTextCopy(*text);
    addUnitCaption(*caption, unit, unitCaption);
    setCaptionFont(*caption);
    return caption;
}

XCDriverControl* XCXmlCreatorView::newCaptionedBox(const SVariableData& group, const XCWString& unit,
                                                   XCDriverLayout* layout) const {
    // Caption texts and unit go to the box itself, and the finished layout becomes its content.
    // The unit is added in the split form here, whatever the group's unitCaption says.
    XCDriverControlBox* box = new XCDriverControlBox();
    for (const XCDriverControl::XCText* text : group.captions)
        box->addTextCopy(*text);
    addUnitCaption(*box, unit);
    box->layout = layout;
    return box;
}

// Shows the single variable of firstIndex; lastIndex is not read. The id comes from variableId, so
// the group's device prefix and suffix have no effect. The shares 36 and 64 equal the caption and
// the values of a four-column row, so both kinds of row can stand in one box.
XCDriverLayout* XCXmlCreatorView::buildVariableValueRow(const SVariableData& group) {
    const XCWString id = variableId(mnemonic(group.magnitude, group.kind, group.firstIndex));
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->displayType = group.limits.flags == 0x20 ? 32 : 0;
    value->setVariable(id.data(), creatorSelectionMask(variable.info), variable.factor(),
                       variable.info.displayDecimals, false);
    setValueFont(*value);
    // In a list of one this value is the last widget, so it counts as the total whenever
    // threePhaseTotal is set.
    std::vector<XCDriverControl*> widgets{value};
    applyVariableLimits(widgets, group.limits, XCWString());
    XCDriverControl* caption = newCaptionLabel(group, variable.unitText());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 36, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 64, true);
    row->addGap(kSizeSymbol0);
    return row;
}

namespace {

// A bar of the instantaneous variable with its maximum and minimum marks.
XCDriverControlBar* creatorBar(const XCWString& device, const XCWString& suffix, int magnitude, int index,
                               int instantKind, int powerFactorFlags, XCWString& unit, bool& exists,
                               const XCWString& infix = XCWString(), bool bold = true) {
    // The bar depends on the instantaneous variable alone: if that does not exist, the result is
    // null, exists is false and unit stays as it was. The maximum and minimum are optional marks
    // on the finished bar.
    XCWString base = device;
    if (!suffix.isEmpty())
        base = joinId(base, suffix);
    XCWString code;
    buildVariableMnemonic(code, static_cast<uint32_t>(magnitude), instantKind, index, false, infix);
    const XCWString id = joinId(base, code);
    CreatorVariable instant(id);
    exists = instant.exists;
    if (!exists)
        return nullptr;
    unit = instant.unitText();
    XCDriverControlBar* bar = new XCDriverControlBar();
    bar->barType = powerFactorFlags == 0x20 ? 32 : 0;
    bar->orientation = 2;
    bar->setFont(kViewFontFace, 8.0, bold ? XCDriverControlFont::Bold : XCDriverControlFont::Normal,
                 XCDriverControlFont::Right, XCDriverControlFont::Center, 0, 60);
    const SelectionTypeSet mask = creatorSelectionMask(instant.info);
    const int factor = instant.factor();
    const int decimals = instant.info.displayDecimals;
    bar->addVariable(id.data(), mask, factor, decimals, XCDriverControlFont::Top,
                     XCDriverControlFont::Center);
    // Kind 1 becomes the mark on the right and kind 2 the one on the left. Both reuse mask, factor
    // and decimals of the instantaneous variable, so the numbers of one bar read in the same unit.
    // A mark that does not bind is left out.
    for (int kind = 1; kind <= 2; ++kind) {
        XCWString extreme;
        buildVariableMnemonic(extreme, static_cast<uint32_t>(magnitude), kind, index, false, infix);
        const XCWString extremeId = joinId(base, extreme);
        XCDriverVariable reference;
        reference.setReference(extremeId);
        if (!reference.bind())
            continue;
        bar->addVariable(extremeId.data(), mask, factor, decimals, XCDriverControlFont::Bottom,
                         kind == 1 ? XCDriverControlFont::Right : XCDriverControlFont::Left);
    }
    return bar;
}

} // namespace

XCDriverControl* XCXmlCreatorView::newGroupBar(const SVariableData& group, int index, XCWString& unit) {
    // The null result already tells the caller that the variable is missing, so this flag is not
    // passed on.
    bool exists = false;
    return creatorBar(device->getName(), group.deviceSuffix, group.magnitude, index, 0, group.limits.flags,
                      unit, exists);
}

XCDriverControl* XCXmlCreatorView::buildPhaseBox(SVariableData& group) {
    return buildCircuitPhaseBox(group, XCWString(), -1);
}

// Stacks one bar per existing index in a captioned box, or returns null if there is none. Unlike
// in the value row, a missing variable leaves no empty place, so the bars present share the whole
// height. threePhaseTotal of the caller's group may be cleared.
XCDriverControl* XCXmlCreatorView::buildCircuitPhaseBox(SVariableData& group, const XCWString& circuit,
                                                        int highlight) {
    if (group.lastIndex != 3)
        group.limits.threePhaseTotal = false;
    std::vector<XCDriverControl*> bars;
    XCWString unit;
    for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
        const int instantKind = (group.magnitude == 80 || group.magnitude == 233) ? -1 : 0;
        XCWString barUnit;
        bool exists = false;
        XCDriverControlBar* bar =
            creatorBar(device->getName(), group.deviceSuffix, group.magnitude, i, instantKind,
                       group.limits.flags, barUnit, exists, circuit, highlight == -1 || highlight == i);
        if (!bar) {
            // The list is kept without holes, so its last bar need not be the total. With L1 to L3
            // present and the total missing, L3 would be last and get three times the nominal
            // value if the flag stayed set.
            if (i == group.lastIndex && i == 3)
                group.limits.threePhaseTotal = false;
            continue;
        }
        if (bars.empty())
            unit = barUnit;
        // The test keeps indices such as -1 out of the table; those bars get no phase text.
        if (i >= 0 && i <= 3)
            bar->addText(kPhaseTexts[i]);
        bars.push_back(bar);
        if (highlight != -1) {
            std::vector<XCDriverControl*> one{bar};
            XCWString suffix = circuit;
            suffix += subCircuitSuffix(i);
            applyVariableLimits(one, columnLimits(group.limits, i), suffix);
        }
    }
    if (bars.empty())
        return nullptr;
    // This runs after the loop because the last bar, which may be the total, is known only then.
    // With a highlight the limits were already set bar by bar.
    if (highlight == -1)
        applyVariableLimits(bars, group.limits, circuit);
    const int n = static_cast<int>(bars.size());
    // Equal shares, with the rest split around them. Three bars: 33 each, rest 1, lead 0, so a gap
    // of 1 follows the last bar. Four bars: 25 each and no gap.
    const int unitShare = 100 / n;
    const int rest = 100 - n * unitShare;
    const int lead = rest / 2;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        layout->addGap(lead);
    for (XCDriverControl* bar : bars)
        layout->addControl(bar, unitShare, true);
    if (rest - lead != 0)
        layout->addGap(rest - lead);
    return newCaptionedBox(group, unit, layout);
}

// Makes one bar for firstIndex with a text of its own. In the full form it fills the box;
// otherwise it takes the middle third, 33 between gaps of 34 and 33, about the height of one bar
// in a box of three.
XCDriverControl* XCXmlCreatorView::buildVariableBarBox(const SVariableData& group,
                                                       const XCWString& barCaption, bool full) {
    XCWString unit;
    bool exists = false;
    XCDriverControlBar* bar = creatorBar(device->getName(), group.deviceSuffix, group.magnitude,
                                         group.firstIndex, 0, group.limits.flags, unit, exists);
    if (!bar)
        return nullptr;
    bar->addText(barCaption.data());
    std::vector<XCDriverControl*> widgets{bar};
    applyVariableLimits(widgets, group.limits, XCWString());
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (full) {
        layout->addGap(kSizeSymbol0);
        layout->addControl(bar, 100, true);
        layout->addGap(kSizeSymbol0);
    } else {
        layout->addGap(34);
        layout->addControl(bar, 33, true);
        layout->addGap(33);
    }
    return newCaptionedBox(group, unit, layout);
}

namespace {

// The caption is left to the callers, because some have a plain text and one has a text object to
// copy.
XCDriverControlBox* creatorBox(XCDriverLayout* layout, bool enabled) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    box->enabled = enabled;
    box->setFont(kViewFontFace, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                 XCDriverControlFont::Center, 0, 60);
    return box;
}

} // namespace

// Takes the rows over and leaves layouts empty. Without rows the result is null and no box is
// made, so a caller can test the result instead of counting rows.
XCDriverControl* XCXmlCreatorView::buildLayoutsBox(const wchar_t* caption,
                                                   std::vector<XCDriverLayout*>& layouts,
                                                   bool hasLeadingShare, int leadingShare, bool enabled) {
    XCDriverLayout* layout = stackLayouts(layouts, hasLeadingShare, leadingShare);
    if (!layout)
        return nullptr;
    XCDriverControlBox* box = creatorBox(layout, enabled);
    box->addText(caption ? caption : L"");
    return box;
}

// Spaces the rows evenly by sharing the height among the gaps, while the rows have a symbolic
// size. Three rows: unitShare is 33 and rest 1, so the gaps are 16, 33, 33 and 17 with 1 more at
// the end, 100 in all. With a leading share of 40 the first row takes 40 and the gaps are 10, 20,
// 20 and 10.
XCDriverLayout* XCXmlCreatorView::stackLayouts(std::vector<XCDriverLayout*>& layouts, bool hasLeadingShare,
                                               int leadingShare) {
    const int n = static_cast<int>(layouts.size());
    if (n == 0)
        return nullptr;
    const int total = hasLeadingShare ? 100 - leadingShare : 100;
    const int unitShare = total / n;
    const int rest = total - n * unitShare;
    const int lead = rest / 2;
    const int trail = rest - lead;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        layout->addGap(lead);
    layout->addGap(unitShare / 2);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            layout->addGap(unitShare);
        layout->addOwnedLayout(layouts[static_cast<size_t>(i)],
                               (i == 0 && hasLeadingShare) ? leadingShare : kSizeSymbol1);
    }
    // The rows belong to the new layout now; emptying the list keeps the caller from using or
    // freeing them again.
    layouts.clear();
    // The second half is computed as a difference, so an odd unit loses nothing: 33 is split into
    // 16 above and 17 below.
    layout->addGap(unitShare - unitShare / 2);
    if (trail != 0)
        layout->addGap(trail);
    return layout;
}

// Places an optional leader, such as a header row, above the rows and takes over both. With a
// leader and three rows there are five gaps of 20: above the leader, before each row and below the
// last. Without rows the leader is deleted here and null returned, so the caller must not touch it
// after the call in either case.
XCDriverControl* XCXmlCreatorView::buildLayoutsBoxWithLeader(const wchar_t* caption,
                                                             std::vector<XCDriverLayout*>& layouts,
                                                             XCDriverLayout* leader, int leaderSize,
                                                             bool enabled) {
    const int n = static_cast<int>(layouts.size());
    if (n == 0) {
        delete leader;
        return nullptr;
    }
    const int k = n + 1 + (leader ? 1 : 0);
    const int unitShare = 100 / k;
    const int rest = 100 - k * unitShare;
    const int lead = rest / 2;
    const int trail = rest - lead;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        layout->addGap(lead);
    layout->addGap(unitShare);
    if (leader)
        layout->addOwnedLayout(leader, leaderSize);
    for (XCDriverLayout* item : layouts) {
        layout->addGap(unitShare);
        layout->addOwnedLayout(item, kSizeSymbol1);
    }
    layouts.clear();
    layout->addGap(unitShare);
    if (trail != 0)
        layout->addGap(trail);
    XCDriverControlBox* box = creatorBox(layout, enabled);
    box->addText(caption ? caption : L"");
    return box;
}

XCDriverControl* XCXmlCreatorView::buildEqualLayoutsBox(XCDriverControl::XCText& caption,
                                                        std::vector<XCDriverLayout*>& layouts, bool enabled) {
    XCDriverLayout* layout = stackLayouts(layouts, false, 0);
    if (!layout)
        return nullptr;
    XCDriverControlBox* box = creatorBox(layout, enabled);
    // Only a copy goes into the box, so the caption stays the caller's.
    box->addTextCopy(caption);
    return box;
}

// Makes the box of buildEnergyTariffBox with an empty caption and hide set, as buildTabbedPages
// needs it for its sheets and its caption column. The device name is a parameter here and not
// taken from the device.
XCDriverControl* XCXmlCreatorView::buildTariffValues(const XCWString& deviceName, int tariff,
                                                     bool captionColumn, const wchar_t* const* codes,
                                                     const int* captionIds, const int* secondIds) {
    XCDriverControl* box =
        tariffValuesBox(deviceName, tariff, captionColumn, codes, captionIds, secondIds, L"");
    // The cast relies on tariffValuesBox returning the XCDriverControlBox that creatorBox made.
    if (box)
        static_cast<XCDriverControlBox*>(box)->hide = true;
    return box;
}

// A tariff of 0 or less stands for the variables without a T suffix and gets text 32312; tariff 2
// gets text 622 with the number filled in. The caption column has the fixed text 181, whatever its
// tariff.
XCDriverControl* XCXmlCreatorView::buildEnergyTariffBox(int tariff, bool captionColumn,
                                                        const wchar_t* const* codes, const int* captionIds,
                                                        const int* secondIds) {
    XCWString caption;
    if (captionColumn) {
        caption = textIdString(181);
    } else if (tariff > 0) {
        // The language text is data: the safe formatter fills its one
        // integer and copies any other conversion as it stands.
        caption = XCSafeFormat::format(getLanguageString(622), {XCSafeFormat::Param::ofInteger(tariff)});
    } else {
        caption = textIdString(32312);
    }
    return tariffValuesBox(XCWString(device->getName()), tariff, captionColumn, codes, captionIds, secondIds,
                           caption.data());
}

// Builds either the caption column or the value columns of one tariff. codes ends with a null
// pointer, and with captionColumn set both id arrays need an entry for each code. The first code
// decides whether the tariff exists: if it is missing the result is null, which is how
// buildTabbedPages finds the last tariff. Later codes that are missing just lose their row.
XCDriverControl* XCXmlCreatorView::tariffValuesBox(const XCWString& deviceName, int tariff,
                                                   bool captionColumn, const wchar_t* const* codes,
                                                   const int* captionIds, const int* secondIds,
                                                   const wchar_t* caption) {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    // Both forms produce a header row, an empty one for the caption column, so that the captions
    // start level with the values beside them.
    if (captionColumn) {
        header->addGap(kSizeSymbol0);
        header->addGap(kSizeSymbol0);
    } else {
        // 10 + 4 x 20 + 10 = 100 is also the division of the value rows below, which keeps each
        // heading over its column.
        header->addGap(10);
        for (const wchar_t* text : kPhaseTexts) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(text);
            setHeaderFont(*label);
            header->addControl(label, 20, true);
            header->addGap(kSizeSymbol1);
        }
        header->addGap(10);
        header->addGap(kSizeSymbol0);
    }
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; codes && codes[i]; ++i) {
        const XCWString code(codes[i]);
        XCWString id = joinId(deviceName, code);
        if (tariff > 0)
            id += creatorFormat(L"T%d", tariff);
        CreatorVariable variable(id);
        if (!variable.exists) {
            // Nothing has taken over the header yet, so it is deleted before leaving. There are no
            // rows to free, because this is the first code.
            if (i == 0) {
                delete header;
                return nullptr;
            }
            continue;
        }
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        if (captionColumn) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(textIdString(captionIds[i]).data());
            if (secondIds[i] > 0) {
                label->addText(L" ");
                label->addText(textIdString(secondIds[i]).data());
            }
            addUnitCaption(*label, variable.unitText());
            setCaptionFont(*label);
            row->addGap(kSizeSymbol0);
            row->addControl(label, 80, true);
            row->addGap(20);
        } else {
            row->addGap(10);
            const SelectionTypeSet mask = creatorSelectionMask(variable.info);
            // Phases 1 to 3 put their digit between code and tariff: code "X" of tariff 2 gives
            // "X1T2", "X2T2" and "X3T2". The fourth column is the total, whose id has no digit and
            // was already found above.
            for (int phase = 1; phase <= 4; ++phase) {
                XCWString phaseId;
                if (phase == 4) {
                    phaseId = id;
                } else {
                    phaseId = joinId(deviceName, code);
                    phaseId += creatorFormat(L"%d", phase);
                    if (tariff > 0)
                        phaseId += creatorFormat(L"T%d", tariff);
                }
                // A value only for a variable that binds; its place stays
                // empty otherwise. Factor and decimals are the row's.
                XCDriverVariable phaseVariable;
                phaseVariable.setReference(phaseId);
                if (!phaseVariable.bind()) {
                    row->addGap(20);
                    continue;
                }
                XCDriverControlValue* value = new XCDriverControlValue();
                value->setVariable(phaseId.data(), mask, variable.factor(), variable.info.displayDecimals,
                                   false);
                setValueFont(*value);
                row->addControl(value, 20, true);
            }
            row->addGap(10);
        }
        rows.push_back(row);
    }
    if (rows.empty()) {
        delete header;
        return nullptr;
    }
    return buildLayoutsBoxWithLeader(caption, rows, header, kSizeSymbol1, true);
}

// Puts the captions on the left and the values on the right, with one tab sheet per tariff and the
// total last. Tariffs are numbered from 1 without holes: the search stops at the first one that
// has no page, so tariff 4 is not reached if 3 is missing. The result is null when neither a total
// nor a tariff exists.
XCDriverLayout* XCXmlCreatorView::buildTabbedPages(const XCWString& deviceName, const wchar_t* const* codes,
                                                   const int* captionIds, const int* secondIds) {
    XCDriverControl* total = buildTariffValues(deviceName, 0, false, codes, captionIds, secondIds);
    std::vector<XCDriverControl*> tariffs; // tariffs[t - 1]
    for (int t = 1;; ++t) {
        XCDriverControl* page = buildTariffValues(deviceName, t, false, codes, captionIds, secondIds);
        if (!page)
            break;
        tariffs.push_back(page);
    }
    const int last = static_cast<int>(tariffs.size());
    if (!total && last == 0)
        return nullptr;
    XCDriverLayout* right = new XCDriverLayoutVertical(metrics);
    const int pages = (total ? 1 : 0) + last;
    // A single page is shown directly, without a tab. It gets the same gaps as the caption column,
    // two above and one below, so that their rows stay level.
    if (pages == 1) {
        right->addGap(kSizeSymbol0);
        right->addGap(kSizeSymbol0);
        right->addControl(total ? total : tariffs.front(), 100, true);
        right->addGap(kSizeSymbol0);
    } else {
        XCDriverControlTab* tab = new XCDriverControlTab();
        // param is the number shown in the sheet's caption; the total passes -1 and gets none.
        auto addSheet = [&](XCDriverControl* page, int captionId, int param) {
            XCDriverLayout* sheetLayout = new XCDriverLayoutVertical(metrics);
            sheetLayout->addControl(page, 100, true);
            XCDriverControlTab::Sheet* sheet = tab->addSheet(sheetLayout, nullptr);
            XCDriverControl::XCText* caption = tab->addSheetText(sheet, textIdString(captionId).data());
            if (param >= 0)
                caption->addIntegerParam(param);
            sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                        XCDriverControlFont::Center);
        };
        for (int t = 1; t <= last; ++t)
            addSheet(tariffs[static_cast<size_t>(t - 1)], 622, t);
        if (total)
            addSheet(total, 32312, -1);
        right->addControl(tab, 100, true);
    }
    XCDriverLayout* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    left->addGap(kSizeSymbol0);
    // The captions are taken from the last tariff found, or from the total when last is 0. That
    // page was built above, so its first code exists and this box is not null.
    left->addControl(buildTariffValues(deviceName, last, true, codes, captionIds, secondIds), 100, true);
    left->addGap(kSizeSymbol0);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(left, 30);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(right, 70);
    row->addGap(kSizeSymbol0);
    XCDriverLayout* result = new XCDriverLayoutVertical(metrics);
    result->addGap(kSizeSymbol0);
    result->addOwnedLayout(row, 100);
    result->addGap(kSizeSymbol0);
    return result;
}

XCDriverLayout* XCXmlCreatorView::buildHeadedColumn(XCDriverControl* header,
                                                    const std::vector<XCDriverControl*>& boxes,
                                                    const std::vector<int>& weights, bool trailingGap) {
    return buildHeadedColumn(header, boxes, weights, true, trailingGap);
}

XCDriverLayout* XCXmlCreatorView::buildHeadedColumn(XCDriverControl* header,
                                                    const std::vector<XCDriverControl*>& boxes,
                                                    const std::vector<int>& weights, bool leadingGap,
                                                    bool trailingGap) {
    // Null boxes are dropped together with their weights, so the remaining ones share the whole
    // column. weights must have an entry for each box, the null ones included. The header keeps
    // its symbolic height and is not part of the division.
    std::vector<XCDriverControl*> present;
    std::vector<int> presentWeights;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]) {
            present.push_back(boxes[i]);
            presentWeights.push_back(weights[i]);
        }
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (leadingGap)
        column->addGap(kSizeSymbol0);
    column->addControl(header, kSizeSymbol1, true);
    column->addOwnedLayout(buildWeightedColumn(present, presentWeights, kSizeSymbol0), 100);
    if (trailingGap)
        column->addGap(kSizeSymbol0);
    return column;
}

// Divides 100 in proportion to the weights and gives the rounding rest to the last entry. Weights
// 3, 2 and 1: sum 6, unitShare 16, rest 4, so the shares are 48, 32 and 16 + 4 = 20. The gaps
// between the entries come on top and are not counted. The widgets are taken over, and the list is
// empty afterwards.
XCDriverLayout* XCXmlCreatorView::buildWeightedColumn(std::vector<XCDriverControl*>& widgets,
                                                      const std::vector<int>& weights, int gapSize) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    int sum = 0;
    for (size_t j = 0; j < widgets.size() && j < weights.size(); ++j)
        sum += weights[j];
    // Without a positive sum nothing can be placed, and the test also keeps the division below
    // from dividing by zero. The widgets are deleted, and one gap fills the column.
    if (sum <= 0) {
        for (XCDriverControl* widget : widgets)
            delete widget;
        widgets.clear();
        column->addGap(100);
        return column;
    }
    const int unitShare = 100 / sum;
    const int rest = 100 - unitShare * sum;
    const size_t count = std::min(widgets.size(), weights.size());
    for (size_t j = 0; j < count; ++j) {
        if (j > 0)
            column->addGap(gapSize);
        const int share = unitShare * weights[j] + (j + 1 == count ? rest : 0);
        // A null widget still uses up its share, so the entries after it keep their position.
        if (widgets[j])
            column->addControl(widgets[j], share, true);
        else
            column->addGap(share);
    }
    // Widgets beyond the last weight have no share; since the list is taken over, they are deleted
    // here.
    for (size_t j = count; j < widgets.size(); ++j)
        delete widgets[j];
    widgets.clear();
    return column;
}

// The order matters: the frame creates the root and settles analog or text, the status check may
// finish the page at once, and the prelude is written before either view. The result is 1 on both
// paths, because the status page is a complete document too.
int XCXmlCreatorView::createModelXml(XmlDocument& document, const XCWString& type) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, type, analog);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    writeModelPrelude(root);
    if (analog)
        buildAnalogView(root);
    else
        buildTextView(root);
    return 1;
}

// Missing boxes close up here, so the form of the row depends on how many exist: with two of three
// present the two-box form is used. To keep an empty place, pass the null entry to
// buildRowOfUpToThree directly.
XCDriverLayout* XCXmlCreatorView::buildRowOfPresent(std::initializer_list<XCDriverControl*> boxes,
                                                    bool compact) {
    std::vector<XCDriverControl*> present;
    for (XCDriverControl* box : boxes)
        if (box)
            present.push_back(box);
    return buildRowOfUpToThree(present, compact);
}

// A null box gives a null row, which writeAnalogRows skips together with its height. lead and
// trail may be shares or symbolic sizes; 25, 50 and 25 centre the box at half width.
XCDriverLayout* XCXmlCreatorView::buildPaddedBox(XCDriverControl* box, int lead, int share, int trail) {
    if (!box)
        return nullptr;
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(lead);
    layout->addControl(box, share, true);
    layout->addGap(trail);
    return layout;
}

// Accepts one to three places, at least one of which must hold a widget; otherwise it returns null
// and leaves the list as it was. Null places become gaps of the same share.
XCDriverLayout* XCXmlCreatorView::buildRowOfUpToThree(std::vector<XCDriverControl*>& widgets, bool compact) {
    const size_t n = widgets.size();
    bool any = false;
    for (XCDriverControl* widget : widgets)
        any = any || widget != nullptr;
    if (n == 0 || n > 3 || !any)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    auto place = [&](XCDriverControl* widget, int share) {
        if (widget)
            row->addControl(widget, share, true);
        else
            row->addGap(share);
    };
    const int S = kSizeSymbol0;
    const int H = kSizeSymbol1;
    // Without compact a box keeps about a third of the width however few there are: one stands at
    // 33 + 34 + 33, two at 17 + 33 + 33 + 17. Compact lets them fill the row with 100 or 50 each.
    // Three places use 33, 34 and 33 in both forms.
    if (n == 1 && compact) {
        row->addGap(S);
        place(widgets[0], 100);
        row->addGap(S);
    } else if (n == 1) {
        row->addGap(S);
        row->addGap(33);
        row->addGap(S);
        place(widgets[0], 34);
        row->addGap(S);
        row->addGap(33);
        row->addGap(S);
    } else if (n == 2 && compact) {
        row->addGap(S);
        place(widgets[0], 50);
        row->addGap(S);
        place(widgets[1], 50);
        row->addGap(S);
    } else if (n == 2) {
        row->addGap(S);
        row->addGap(17);
        row->addGap(H);
        place(widgets[0], 33);
        row->addGap(S);
        place(widgets[1], 33);
        row->addGap(H);
        row->addGap(17);
        row->addGap(S);
    } else {
        row->addGap(S);
        place(widgets[0], 33);
        row->addGap(S);
        place(widgets[1], 34);
        row->addGap(S);
        place(widgets[2], 33);
        row->addGap(S);
    }
    widgets.clear();
    return row;
}

// Looks up the limit entry named by code plus suffix in the view setup and passes its zones to the
// widgets. It returns 0 when there is no code or no setup and 1 otherwise, even if no entry
// matches. The order of the list matters, because its last place may stand for the three-phase
// total.
int XCXmlCreatorView::applyVariableLimits(std::vector<XCDriverControl*>& widgets,
                                          const SVariableLimitData& limits, const XCWString& suffix) {
    if (limits.code.isEmpty() || viewSetup == nullptr)
        return 0;
    if (widgets.empty())
        return 1;
    XCWString wanted = limits.code;
    wanted += suffix;
    // The first "check" whose "var" is the code, compared as a whole text
    // (a code is never read as a path).
    const XmlNode* check = nullptr;
    for (auto it = viewSetup->childrenBegin(); it != viewSetup->childrenEnd() && !check; ++it) {
        if (!(*it)->getName().equals(L"check"))
            continue;
        XCWString var;
        (*it)->getChildText(var, L"var", L"");
        if (var.equals(wanted.data()))
            check = *it;
    }
    // These values reach the widgets if no entry is found or its nominal value is 0: nominal 0, -1
    // for each factor, and the flags as they came in. Factors given without a nominal value are
    // therefore not read.
    double nominal = 0.0, maxW = -1.0, maxD = -1.0, minW = -1.0, minD = -1.0;
    int flags = limits.flags;
    if (check) {
        nominal = check->getChildDouble(L"nominal", 0.0);
        if (nominal != 0.0) {
            // With 0x20 set, all four factors are read and 0x8 is not added. Otherwise 0x2 reads
            // maxD and maxW, 0x4 reads minD and minW, and a pair that is not asked for stays at
            // -1. Harmonic limits come with flags 2, so they end up as 0xA with the upper factors
            // alone.
            if (flags & 0x20) {
                maxD = check->getChildDouble(L"maxD", 1.0);
                maxW = check->getChildDouble(L"maxW", 1.0);
                minD = check->getChildDouble(L"minD", 1.0);
                minW = check->getChildDouble(L"minW", 1.0);
            } else {
                flags |= 0x8;
                if (limits.flags & 0x2) {
                    maxD = check->getChildDouble(L"maxD", 1.0);
                    maxW = check->getChildDouble(L"maxW", 1.0);
                }
                if (limits.flags & 0x4) {
                    minD = check->getChildDouble(L"minD", 1.0);
                    minW = check->getChildDouble(L"minW", 1.0);
                }
            }
        }
    }
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (!widgets[i])
            continue;
        // The place decides, and null entries count as places: with a null at the end no widget is
        // tripled. For nominal 100 and four widgets with threePhaseTotal set, the first three get
        // 100 and the fourth 300.
        const bool last = i + 1 == widgets.size();
        const double n = (last && limits.threePhaseTotal) ? 3.0 * nominal : nominal;
        widgets[i]->applyLimitZones(flags, n, maxW, maxD, minW, minD);
    }
    return 1;
}

// ---------------------------------------------------------------------- kit

void XCXmlCreatorView::rowCaption(const RowLayout& row, int, SVariableData& group) {
    // Serves rows with the CaptionModel rule. This form adds the same text as a fixed caption and
    // makes no use of the index.
    group.addCaptionId(row.captionId);
}

XCDriverControl* XCXmlCreatorView::buildBoxFromTable(const BoxLayout& box, int page) {
    return buildBoxFromTable(box, page, XCWString(), -1, false);
}

// Turns a table into a box of value rows for one page. Pages 0 to 3 are bits in the masks of the
// box and of its rows, so page 2 is tested with the value 4. A page outside that range, or a box
// without the bit, gives null.
XCDriverControl* XCXmlCreatorView::buildBoxFromTable(const BoxLayout& box, int page, const XCWString& circuit,
                                                     int highlight, bool subCircuits) {
    if (page < 0 || page > 3 || (box.pages & (1 << page)) == 0)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    // One group serves all rows. setUp writes captions, indices and limits anew before each build,
    // which is necessary because buildCircuitValueRow may have cleared threePhaseTotal for the row
    // before.
    SVariableData group;
    for (int r = 0; r < box.rowCount; ++r) {
        const RowLayout& layout = box.rows[r];
        if ((layout.pages & (1 << page)) == 0)
            continue;
        // MeasurePage makes the page number the kind of the variable, so one table row can show a
        // different measure on each page. Other values are used as the kind directly.
        const int kind = layout.measure == MeasurePage ? page : layout.measure;
        auto setUp = [&](int first, int last, int index) {
            group.clearTexts();
            group.magnitude = layout.magnitude;
            group.kind = kind;
            group.firstIndex = first;
            group.lastIndex = last;
            group.limits.flags = layout.limitFlags;
            group.limits.threePhaseTotal = layout.threePhaseTotal;
            // The limit code may contain an integer conversion, which is filled with the index. A
            // missing code becomes an empty text, and applyVariableLimits then does nothing for
            // the row.
            group.limits.code = layout.limitCode ? creatorFormat(layout.limitCode, index) : XCWString();
            switch (layout.captionRule) {
            case CaptionFixed:
                group.addCaptionId(layout.captionId);
                break;
            case CaptionIndexParam:
                group.addCaptionId(layout.captionId, index);
                break;
            case CaptionModel:
                rowCaption(layout, index, group);
                break;
            }
        };
        const size_t before = rows.size();
        // One row per index, each with its own number for caption and limit code. These rows come
        // from buildVariableValueRow, so circuit, highlight and subCircuits do not affect them.
        if (layout.perIndexValueRows) {
            for (int index = layout.firstIndex; index <= layout.lastIndex; ++index) {
                setUp(index, index, index);
                if (XCDriverLayout* row = buildVariableValueRow(group))
                    rows.push_back(row);
            }
        } else {
            setUp(layout.firstIndex, layout.lastIndex, layout.firstIndex);
            if (XCDriverLayout* row = buildCircuitValueRow(group, circuit, highlight, subCircuits))
                rows.push_back(row);
        }
        // A box can demand its first row as proof that the device has the measurement. No rows are
        // stored before r is 0, so nothing has to be freed on leaving. If the page mask skips that
        // row, the test is not made.
        if (r == 0 && box.firstRowRequired && rows.size() == before)
            return nullptr;
    }
    return buildLayoutsBox(textIdString(box.captionId).data(), rows, false, -1, true);
}

// A bar text in the table selects a box with the single bar of firstIndex; without it there is one
// bar per index. group.kind is not read by either builder, as they choose the kinds of their bars
// themselves.
XCDriverControl* XCXmlCreatorView::buildBarBoxFromTable(const BarBoxLayout& layout) {
    SVariableData group;
    group.magnitude = layout.magnitude;
    group.kind = -1;
    group.firstIndex = layout.firstIndex;
    group.lastIndex = layout.lastIndex;
    group.limits.flags = layout.limitFlags;
    group.limits.code = layout.limitCode ? layout.limitCode : L"";
    group.limits.threePhaseTotal = layout.threePhaseTotal;
    group.addCaptionId(layout.captionId);
    if (layout.barText)
        return buildVariableBarBox(group, XCWString(layout.barText), layout.fullWidth);
    return buildPhaseBox(group);
}

// With pair set, each index gets two bars, for the magnitude and for the one after it; otherwise
// there is one bar per index. The table's bar text and width are not used in this form.
XCDriverControl* XCXmlCreatorView::buildCircuitBarBoxFromTable(const BarBoxLayout& layout,
                                                               const XCWString& circuit, int highlight,
                                                               bool pair) {
    SVariableData group;
    group.magnitude = layout.magnitude;
    group.kind = -1;
    group.firstIndex = layout.firstIndex;
    group.lastIndex = layout.lastIndex;
    group.limits.flags = layout.limitFlags;
    group.limits.code = layout.limitCode ? layout.limitCode : L"";
    group.limits.threePhaseTotal = layout.threePhaseTotal;
    group.addCaptionId(layout.captionId);
    if (pair)
        return buildCircuitPairBarBox(group, circuit, highlight);
    return buildCircuitPhaseBox(group, circuit, highlight);
}

XmlNode* XCXmlCreatorView::writeDocumentFrame(XmlDocument& document, const XCWString& type, bool& analog) {
    XmlNode* root = document.createRoot(L"varsViewer");
    // The sink is needed for this call alone; the elements it adds stay under root, which the
    // caller goes on filling.
    XCViewDomSink sink(root);
    analog = describeDocumentFrame(sink, type);
    return root;
}

XmlNode* XCXmlCreatorView::writeUntypedDocumentFrame(XmlDocument& document) {
    XmlNode* root = document.createRoot(L"varsViewer");
    XCViewDomSink sink(root);
    describeDocumentIdentity(sink);
    return root;
}

void XCXmlCreatorView::describeDocumentIdentity(XCViewSink& sink) const {
    // Written through the sink, the DOM and the streamed form get the same elements in the same
    // order. The id is the device's change GUID.
    wchar_t guid[256];
    device->getChangeGuid().toTextW(guid, sizeof(guid) / sizeof(guid[0]));
    sink.leaf(L"id", guid);
    sink.leaf(L"device", device->getName());
}

// An explicit type decides. Any other text, an empty one included, falls back to the
// representation in the view setup, where "Analog" selects the analog view; other entries, or no
// setup at all, give the text view. The decision is both written and returned, so the caller can
// build the view that the document announces.
bool XCXmlCreatorView::describeDocumentFrame(XCViewSink& sink, const XCWString& type) const {
    describeDocumentIdentity(sink);
    bool analog = false;
    if (type.equals(L"ANALOG")) {
        analog = true;
    } else if (type.equals(L"TEXT")) {
        analog = false;
    } else {
        XCWString representation;
        if (viewSetup)
            viewSetup->getChildText(representation, L"representation", L"");
        analog = representation.equals(L"Analog");
    }
    sink.leaf(L"type", analog ? L"ANALOG" : L"TEXT");
    return analog;
}

XCDriverControl* XCXmlCreatorView::newStatusWidget() const {
    XCDriverControlStatus* status = new XCDriverControlStatus();
    status->stateBackgroundColor = 0x0000FF;
    status->stateTextColor = 0xFFFFFF;
    return status;
}

XCDriverControl* XCXmlCreatorView::newResetButton() const {
    XCDriverControlResetMaxMin* reset = new XCDriverControlResetMaxMin();
    reset->setDeviceAndImage(device->getName().data(), L"SYSTEM-reset.png");
    reset->addText(textIdString(182).data());
    return reset;
}

XCDriverLayout* XCXmlCreatorView::newStatusRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newStatusWidget(), 100, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// The button takes the left half; the gap of 50 keeps it from growing over the whole width.
XCDriverLayout* XCXmlCreatorView::newResetRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 50, true);
    row->addGap(50);
    return row;
}

// Differs from newResetRow by one symbolic gap between the button and the empty half.
XCDriverLayout* XCXmlCreatorView::newSpacedResetRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 50, true);
    row->addGap(kSizeSymbol0);
    row->addGap(50);
    return row;
}

// The gap of 100 takes up the remaining height and holds the status line at the top.
XCDriverLayout* XCXmlCreatorView::buildStatusOnlyLayout() {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(100);
    return column;
}

// True means that the page is finished and the caller must add nothing more. For a status other
// than 4 the root is left untouched, and the caller goes on with the normal view.
bool XCXmlCreatorView::writeStatusOnlyIfNotRead(XmlNode* root) {
    if (device->getStatus() != 4)
        return false;
    writeColumnPage(root, buildStatusOnlyLayout());
    return true;
}

// The page exists only to be written: it takes over the column and is deleted on return, so the
// column must not be used afterwards.
void XCXmlCreatorView::writeColumnPage(XmlNode* root, XCDriverLayout* column) {
    std::unique_ptr<XCDriverLayout> page(newColumnPage(column));
    page->writeXml(root);
}

// Takes the column over in both cases. Without a row it is deleted and null returned, so a caller
// may fill the column first and decide afterwards whether there was anything to show.
XCDriverControl* XCXmlCreatorView::finishRowsBox(int captionId, XCDriverLayout* column, bool anyRow) {
    if (!anyRow) {
        delete column;
        return nullptr;
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textIdString(captionId).data());
    box->layout = column;
    return box;
}

XCDriverLayout* XCXmlCreatorView::newColumnPage(XCDriverLayout* column) {
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

// Entries without a layout are left out, and the others keep their order. A captionParameter of 0
// means no number, unlike in addCaptionId, where 0 is a valid one. The tab is returned even if no
// sheet was added.
XCDriverControlTab* XCXmlCreatorView::buildSheets(const SheetLayout* sheets, int count) {
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (int i = 0; i < count; ++i) {
        if (!sheets[i].layout)
            continue;
        XCDriverControlTab::Sheet* sheet = tab->addSheet(sheets[i].layout, sheets[i].image);
        XCDriverControl::XCText* caption = tab->addSheetText(sheet, textIdString(sheets[i].captionId).data());
        if (caption && sheets[i].captionParameter != 0)
            caption->addIntegerParam(sheets[i].captionParameter);
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return tab;
}

// Makes the column headings that stand above a box of rows. lead covers the caption column, and
// lead plus count x share should give 100: 36 + 4 x 16 or 40 + 3 x 20, the shares that
// buildCircuitValueRow works out for four and three values.
XCDriverControl* XCXmlCreatorView::buildPhaseHeaderBox(const wchar_t* const* labels, int count, int lead,
                                                       int share) {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(lead);
    for (int i = 0; i < count; ++i) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(labels[i]);
        setHeaderFont(*label);
        header->addControl(label, share, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = true;
    box->layout = header;
    return box;
}

XCDriverLayout* XCXmlCreatorView::buildTwoColumnPage(std::vector<XCDriverControl*>& left,
                                                     std::vector<XCDriverControl*>& right,
                                                     XCDriverControl* leftHeader,
                                                     XCDriverControl* rightHeader) {
    // Equal weights share the height of each side evenly: three boxes get 33, 33 and 34.
    const std::vector<int> leftWeights(left.size(), 1);
    const std::vector<int> rightWeights(right.size(), 1);
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, leftHeader, rightHeader, kSizeSymbol0);
}

XCDriverLayout* XCXmlCreatorView::buildTwoColumnPage(std::vector<XCDriverControl*>& left,
                                                     const std::vector<int>& leftWeights,
                                                     std::vector<XCDriverControl*>& right,
                                                     const std::vector<int>& rightWeights,
                                                     XCDriverControl* leftHeader,
                                                     XCDriverControl* rightHeader, int gapSize) {
    // Both sides are built alike, header first and then the weighted boxes, so their headers stand
    // at the same height. An empty side still gives a column, because buildWeightedColumn then
    // returns one with a single gap.
    auto column = [&](std::vector<XCDriverControl*>& boxes, const std::vector<int>& weights,
                      XCDriverControl* header) {
        XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
        layout->addGap(kSizeSymbol0);
        layout->addControl(header, kSizeSymbol1, true);
        layout->addOwnedLayout(buildWeightedColumn(boxes, weights, gapSize), 100);
        layout->addGap(kSizeSymbol0);
        return layout;
    };
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column(left, leftWeights, leftHeader), 50);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column(right, rightWeights, rightHeader), 50);
    page->addGap(kSizeSymbol0);
    return page;
}

void XCXmlCreatorView::writeAnalogRows(XmlNode* root, std::vector<AnalogRow>& rows, bool withReset) {
    writeAnalogRows(root, rows, withReset ? newResetRow() : nullptr);
}

// Writes the rows below each other and takes over their layouts. The height of a row is the sum of
// its multiples and its fixed extra: with row.t 3, row.w 5, the rest 0 and heights t = 12 and w =
// 2 it is 3 x 12 + 5 x 2 = 46. Rows without a layout are left out with their height and gap, and
// the optional reset row comes last.
void XCXmlCreatorView::writeAnalogRows(XmlNode* root, std::vector<AnalogRow>& rows,
                                       XCDriverLayout* resetRow) {
    const int t = threeAndHalfFontHeightMm();
    const int f = fontHeightMm();
    const int w = gapHeightMm();
    XCDriverLayoutVertical view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    view.addGap(kSizeSymbol0);
    for (AnalogRow& row : rows) {
        if (!row.layout)
            continue;
        view.addOwnedLayout(row.layout, row.t * t + row.f * f + row.w * w + row.extra);
        row.layout = nullptr;
        view.addGap(kSizeSymbol0);
    }
    rows.clear();
    if (resetRow) {
        view.addOwnedLayout(resetRow, kSizeSymbol0);
        view.addGap(kSizeSymbol0);
    }
    // The view is a local object, so it has to be written before it goes out of scope with the
    // rows it took over.
    view.writeXml(root);
}

XCDriverControl* XCXmlCreatorView::buildHarmonicBarBox(int lastOrder, int& rowCount) {
    // The shorter forms all lead to harmonicBarBox; this one stands for magnitude 56 with caption
    // 569 and no unit.
    return buildHarmonicBarBox(56, lastOrder, 569, nullptr, rowCount);
}

XCDriverControl* XCXmlCreatorView::buildHarmonicBarBox(int magnitude, int lastOrder, int captionId,
                                                       const wchar_t* unitMnemonic, int& rowCount) {
    return buildHarmonicBarBox(magnitude, lastOrder, captionId, unitMnemonic, XCWString(), rowCount);
}

XCDriverControl* XCXmlCreatorView::buildHarmonicBarBox(int magnitude, int lastOrder, int captionId,
                                                       const wchar_t* unitMnemonic, const XCWString& circuit,
                                                       int& rowCount) {
    return harmonicBarBox(magnitude, 0, lastOrder, captionId, unitMnemonic, circuit, rowCount);
}

// A neutral magnitude above 0 adds a fourth bar to each order; 0 or less gives the same three bars
// as buildHarmonicBarBox.
XCDriverControl* XCXmlCreatorView::buildHarmonicBarBoxWithNeutral(int magnitude, int neutralMagnitude,
                                                                  int lastOrder, int captionId,
                                                                  const wchar_t* unitMnemonic,
                                                                  int& rowCount) {
    return harmonicBarBox(magnitude, neutralMagnitude, lastOrder, captionId, unitMnemonic, XCWString(),
                          rowCount);
}

// Builds one row of bars per harmonic order from 1 to lastOrder. rowCount returns how many orders
// were found, and is 0 together with a null result if there are none. Orders that are missing
// leave no empty row.
XCDriverControl* XCXmlCreatorView::harmonicBarBox(int magnitude, int neutralMagnitude, int lastOrder,
                                                  int captionId, const wchar_t* unitMnemonic,
                                                  const XCWString& circuit, int& rowCount) {
    const int places = neutralMagnitude > 0 ? 4 : 3;
    // The shares in use add up to 100 in both forms. The fourth entry of threeShares is not read,
    // since places is 3 then.
    const int threeShares[] = {33, 34, 33, 0};
    const int fourShares[] = {25, 25, 25, 25};
    const int* shares = places == 4 ? fourShares : threeShares;
    rowCount = 0;
    std::vector<XCDriverLayout*> rows;
    const XCWString name = device->getName();
    const XCWString limitFormat = harmonicLimitFormat(magnitude, circuit);
    for (int n = 1; n <= lastOrder; ++n) {
        XCWString code;
        buildHarmonicMnemonic(code, static_cast<uint32_t>(magnitude), n, 0, circuit);
        // The variable of phase 0 decides for the whole order. Its mask, factor and decimals serve
        // all bars of the row, and the other bars are added without a lookup of their own.
        CreatorVariable first(joinId(name, code));
        if (!first.exists)
            continue;
        const SelectionTypeSet mask = creatorSelectionMask(first.info);
        std::vector<XCDriverControl*> bars;
        for (int phase = 0; phase < places; ++phase) {
            // The fourth bar is the neutral's, of its own magnitude.
            XCWString phaseCode;
            if (phase == 3)
                buildHarmonicMnemonic(phaseCode, static_cast<uint32_t>(neutralMagnitude), n, -1, circuit);
            else
                buildHarmonicMnemonic(phaseCode, static_cast<uint32_t>(magnitude), n, phase, circuit);
            XCDriverControlBar* bar = new XCDriverControlBar();
            bar->orientation = 2;
            setValueFont(*bar);
            bar->addVariable(joinId(name, phaseCode).data(), mask, first.factor(), first.info.displayDecimals,
                             XCDriverControlFont::Top, XCDriverControlFont::Center);
            bar->addText(creatorFormat(L"%d", n).data());
            bars.push_back(bar);
        }
        // Flags 2 ask for the upper limits only. The code is made per order, such as "ARM5V" for
        // order 5 of magnitude 57, and already contains the circuit, so the suffix stays empty.
        SVariableLimitData limits;
        limits.flags = 2;
        limits.code = creatorFormat(limitFormat.data(), n);
        applyVariableLimits(bars, limits, XCWString());
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (int place = 0; place < places; ++place) {
            row->addControl(bars[static_cast<size_t>(place)], shares[place], true);
            row->addGap(kSizeSymbol0);
        }
        rows.push_back(row);
    }
    rowCount = static_cast<int>(rows.size());
    if (rows.empty())
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    for (int i = 0; i < places; ++i) {
        XCDriverControl* label = header->addNewControl(1, shares[i]);
        label->addText(i == 3 ? L"N" : kPhaseTexts[i]);
        setCentredFont(*label);
        header->addGap(kSizeSymbol0);
    }
    XCDriverLayout* layout = stackBarRows(header, rows);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textIdString(captionId).data());
    // The unit comes from a separate variable, not from the harmonics. writeCompactAnalogView
    // passes "VI1" for voltage and "AI1" for current; a null or unknown mnemonic leaves the
    // caption without a unit.
    if (unitMnemonic) {
        CreatorVariable unitVariable(variableId(XCWString(unitMnemonic)));
        if (unitVariable.exists)
            addUnitCaption(*box, unitVariable.unitText());
    }
    box->layout = layout;
    return box;
}

// Shares the height among the rows and gives the rounding rest to the first ones. With 30 rows p
// is 3 and larger is 10: ten rows of 4 and twenty of 3 make 100. Header and gaps have symbolic
// sizes and are not counted. Header and rows are both taken over.
XCDriverLayout* XCXmlCreatorView::stackBarRows(XCDriverLayout* header, std::vector<XCDriverLayout*>& rows) {
    const int r = static_cast<int>(rows.size());
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addOwnedLayout(header, kSizeSymbol1);
    if (r > 0) {
        const int p = 100 / r;
        const int larger = 100 - r * p;
        for (int i = 0; i < r; ++i) {
            layout->addGap(kSizeSymbol1);
            layout->addOwnedLayout(rows[static_cast<size_t>(i)], i < larger ? p + 1 : p);
        }
    }
    rows.clear();
    layout->addGap(kSizeSymbol1);
    return layout;
}

std::vector<XCDriverLayout*> XCXmlCreatorView::buildHarmonicRows(int magnitude, int firstOrder, int lastOrder,
                                                                 UnitCaption unitCaption) {
    return buildHarmonicRows(magnitude, firstOrder, lastOrder, XCWString(), unitCaption);
}

// Makes one value row per order for the three phases. An order whose three variables are all
// missing gives no row, so the list may be shorter than the range or empty.
std::vector<XCDriverLayout*> XCXmlCreatorView::buildHarmonicRows(int magnitude, int firstOrder, int lastOrder,
                                                                 const XCWString& circuit,
                                                                 UnitCaption unitCaption) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    group.unitCaption = unitCaption;
    const XCWString limitFormat = harmonicLimitFormat(magnitude, circuit);
    for (int a = firstOrder; a <= lastOrder; ++a) {
        group.clearTexts();
        group.magnitude = magnitude;
        // The order travels as kind, which mnemonic hands to buildHarmonicMnemonic.
        group.kind = a;
        group.firstIndex = 0;
        group.lastIndex = 2;
        // Order 1 has a text of its own; the others share text 564 with the order as its number.
        if (a == 1)
            group.addCaptionId(816);
        else
            group.addCaptionId(564, a);
        group.limits.code = creatorFormat(limitFormat.data(), a);
        group.limits.flags = 2;
        group.limits.threePhaseTotal = false;
        if (XCDriverLayout* row = buildCircuitValueRow(group, circuit, -1, false))
            rows.push_back(row);
    }
    return rows;
}

XCDriverControl* XCXmlCreatorView::buildHarmonicHeaderBox() {
    // Three labels with lead 40 and share 20 match rows of three values, whose caption gets 40 and
    // each value 20.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3"};
    return buildPhaseHeaderBox(labels, 3, 40, 20);
}

// The box is built first: without rows it is null, and the method leaves before a column or header
// has been allocated. rows is emptied.
XCDriverLayout* XCXmlCreatorView::buildHarmonicColumn(std::vector<XCDriverLayout*>& rows, int captionId,
                                                      bool trailingGap) {
    XCDriverControl* box = buildLayoutsBox(textIdString(captionId).data(), rows, false, -1, true);
    if (!box)
        return nullptr;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(buildHarmonicHeaderBox(), kSizeSymbol1, true);
    column->addControl(box, 100, true);
    if (trailingGap)
        column->addGap(kSizeSymbol0);
    return column;
}

XCDriverLayout* XCXmlCreatorView::buildHarmonicsPage(int lastOrder) {
    std::vector<XCDriverLayout*> rows = buildHarmonicRows(56, 1, lastOrder);
    return buildHarmonicsPage(rows);
}

// Chooses the form by what the device offers. MDI is tested first and gives a single bar with
// index 3, labelled III, even if the phases exist too. Otherwise MDI1 stands for the separate
// values and leads to a box of up to four bars. With neither the result is null.
XCDriverControl* XCXmlCreatorView::buildDemandBarBox() {
    SVariableData group;
    group.magnitude = 21;
    group.kind = -1;
    group.addCaptionId(271);
    group.limits.code = L"MD";
    group.limits.flags = 2;
    if (variableExists(XCWString(L"MDI"))) {
        group.firstIndex = group.lastIndex = 3;
        return buildVariableBarBox(group, XCWString(L"III"), false);
    }
    if (variableExists(XCWString(L"MDI1"))) {
        group.firstIndex = 0;
        group.lastIndex = 3;
        return buildPhaseBox(group);
    }
    return nullptr;
}

// Unlike buildHarmonicColumn, this page is made even without rows: the header stays and a gap of
// 100 takes the place of the box. rows is empty afterwards.
XCDriverLayout* XCXmlCreatorView::buildHarmonicsPage(std::vector<XCDriverLayout*>& rows) {
    XCDriverControl* header = buildHarmonicHeaderBox();
    XCDriverControl* box = buildLayoutsBox(textIdString(569).data(), rows, false, -1, true);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(header, kSizeSymbol1, true);
    if (box)
        column->addControl(box, 100, true);
    else
        column->addGap(100);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverControl* XCXmlCreatorView::buildPairBarBox(const SVariableData& group) {
    return pairBarBox(group, XCWString(), -1, true);
}

XCDriverControl* XCXmlCreatorView::buildPairBarBox(const SVariableData& group, bool phaseTexts) {
    return pairBarBox(group, XCWString(), -1, true, phaseTexts);
}

XCDriverControl* XCXmlCreatorView::buildCircuitPairBarBox(const SVariableData& group,
                                                          const XCWString& circuit, int highlight) {
    // With a highlight the limits are set bar by bar, each with its sub-circuit suffix. Without
    // one they are set for each side as a list, where the total is recognised by its place at the
    // end.
    return pairBarBox(group, circuit, highlight, highlight != -1);
}

// Puts two bars next to each other for every index: the group's magnitude on the left and the
// following one on the right, under the texts 32271 and 32270. limitsPerBar chooses whether a bar
// gets its limits inside the loop or each side gets them as a list afterwards. The result is null
// if no bar exists.
XCDriverControl* XCXmlCreatorView::pairBarBox(const SVariableData& group, const XCWString& circuit,
                                              int highlight, bool limitsPerBar, bool phaseTexts) {
    const XCWString name = device->getName();
    std::vector<XCDriverControl*> sideBars[2];
    const bool demand = group.magnitude == 21 || group.magnitude == 22;
    // The right side uses the same limits under a code with N in front: "MD" becomes "NMD". An
    // empty code stays empty, so no lone N is looked up.
    SVariableLimitData generatedLimits;
    generatedLimits.flags = group.limits.flags;
    generatedLimits.threePhaseTotal = group.limits.threePhaseTotal;
    generatedLimits.code = group.limits.code.isEmpty() ? XCWString() : XCWString(L"N");
    generatedLimits.code += group.limits.code;
    XCWString unit;
    bool unitKnown = false;
    std::vector<XCDriverLayout*> rows;
    for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
        XCDriverControlBar* bars[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            const int magnitude = group.magnitude + side;
            XCWString code;
            buildVariableMnemonic(code, static_cast<uint32_t>(magnitude), 0, i, false, circuit);
            const XCWString id = joinId(name, code);
            CreatorVariable instant(id);
            if (!instant.exists) {
                // The place stays in the side's list: only the bar of
                // index 3 is the three-phase total.
                if (!limitsPerBar)
                    sideBars[side].push_back(nullptr);
                continue;
            }
            // The first variable found, on either side, supplies the unit for the caption of the
            // box.
            if (!unitKnown) {
                unit = instant.unitText();
                unitKnown = true;
            }
            XCDriverControlBar* bar = new XCDriverControlBar();
            bar->barType = group.limits.flags == 0x20 ? 32 : 0;
            setCircuitValueFont(*bar, highlight, i);
            if (phaseTexts && i >= 0 && i <= 3)
                bar->addText(kPhaseTexts[i]);
            const SelectionTypeSet mask = creatorSelectionMask(instant.info);
            bar->addVariable(id.data(), mask, instant.factor(), instant.info.displayDecimals,
                             XCDriverControlFont::Top, XCDriverControlFont::Center);
            // Magnitudes 21 and 22 get the maximum mark only; the others also get the minimum.
            for (int kind = 1; kind <= (demand ? 1 : 2); ++kind) {
                XCWString extreme;
                buildVariableMnemonic(extreme, static_cast<uint32_t>(magnitude), kind, i, false, circuit);
                const XCWString extremeId = joinId(name, extreme);
                XCDriverVariable reference;
                reference.setReference(extremeId);
                if (!reference.bind())
                    continue;
                bar->addVariable(extremeId.data(), mask, instant.factor(), instant.info.displayDecimals,
                                 XCDriverControlFont::Bottom,
                                 kind == 1 ? XCDriverControlFont::Right : XCDriverControlFont::Left);
            }
            if (limitsPerBar) {
                std::vector<XCDriverControl*> widgets{bar};
                const SVariableLimitData& limits = side == 0 ? group.limits : generatedLimits;
                XCWString suffix = circuit;
                if (highlight != -1)
                    suffix += subCircuitSuffix(i);
                // Without a highlight the limits and the circuit are used as they are. With one,
                // the code names the sub-circuit, and the total factor is kept for index 3 alone.
                applyVariableLimits(widgets, highlight != -1 ? columnLimits(limits, i) : limits, suffix);
            } else {
                sideBars[side].push_back(bar);
            }
            bars[side] = bar;
        }
        // A row needs one of the two bars. The missing side becomes a gap of 50 below, so the
        // other bar stays under its heading.
        if (!bars[0] && !bars[1])
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControlBar* bar : bars) {
            if (bar)
                row->addControl(bar, 50, true);
            else
                row->addGap(50);
            row->addGap(kSizeSymbol0);
        }
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    // The bars already stand in their rows, but sideBars still points to them, so they can be
    // given limits now. This has to wait until the loop has ended, when the lists are complete and
    // the last place is settled.
    if (!limitsPerBar) {
        applyVariableLimits(sideBars[0], group.limits, circuit);
        applyVariableLimits(sideBars[1], generatedLimits, circuit);
    }
    return buildBarRowsBox(rows, 32271, 32270, group, unit);
}

// Gives the rows equal heights and splits the rest above and below: three rows get 33 each, u is 1
// and v is 0, so a gap of 1 follows the last row. The rows are taken over and the list is emptied;
// without rows the result is null and no header is made.
XCDriverControl* XCXmlCreatorView::buildBarRowsBox(std::vector<XCDriverLayout*>& rows, int leftHeaderId,
                                                   int rightHeaderId, const SVariableData& group,
                                                   const XCWString& unit) {
    if (rows.empty())
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    for (int id : {leftHeaderId, rightHeaderId}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textIdString(id).data());
        setCentredFont(*label);
        header->addControl(label, 50, true);
        header->addGap(kSizeSymbol0);
    }
    const int n = static_cast<int>(rows.size());
    const int t = 100 / n;
    const int u = 100 - n * t;
    const int v = u / 2;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addOwnedLayout(header, kSizeSymbol1);
    layout->addGap(kSizeSymbol1);
    if (v != 0)
        layout->addGap(v);
    for (XCDriverLayout* row : rows) {
        layout->addGap(kSizeSymbol1);
        layout->addOwnedLayout(row, t);
    }
    rows.clear();
    layout->addGap(kSizeSymbol1);
    if (u != v)
        layout->addGap(u - v);
    return newCaptionedBox(group, unit, layout);
}

// Builds one column of the energy table: either the captions or the values of one tariff. The
// first entry must exist, otherwise the result is null; later entries that are missing are dropped
// from the column. Called with the same tariff, the caption and the value form drop the same
// entries and so have the same lines.
XCDriverLayout* XCXmlCreatorView::buildEnergyColumn(const EnergyEntry* entries, int count, int tariff,
                                                    bool captions) {
    const XCWString name = device->getName();
    std::vector<XCDriverControl*> widgets;
    for (int i = 0; i < count; ++i) {
        XCWString id = joinId(name, XCWString(entries[i].code));
        if (tariff > 0)
            id += creatorFormat(L"T%d", tariff);
        CreatorVariable variable(id);
        if (!variable.exists) {
            if (i == 0)
                return nullptr;
            continue;
        }
        if (captions) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(textIdString(entries[i].captionId).data());
            label->addText(L" ");
            label->addText(textIdString(entries[i].qualifierId).data());
            addUnitCaption(*label, variable.unitText());
            setCaptionFont(*label);
            widgets.push_back(label);
        } else {
            XCDriverControlValue* value = new XCDriverControlValue();
            value->setVariable(id.data(), creatorSelectionMask(variable.info), variable.factor(),
                               variable.info.displayDecimals, false);
            setValueFont(*value);
            widgets.push_back(value);
        }
    }
    XCDriverControlLabel* header = new XCDriverControlLabel();
    // The caption column gets an empty heading, which takes the place of the tariff heading beside
    // it and keeps the lines level.
    if (captions)
        header->addText(L"");
    else if (tariff > 0)
        header->addText(textIdString(622).data())->addIntegerParam(tariff);
    else
        header->addText(textIdString(32312).data());
    setHeaderFont(*header);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // Equal gaps of 50 above and below centre the lines, whose own heights are symbolic.
    column->addGap(50);
    column->addControl(header, kSizeSymbol1, true);
    for (XCDriverControl* widget : widgets) {
        column->addGap(kSizeSymbol0);
        column->addControl(widget, kSizeSymbol1, true);
    }
    column->addGap(50);
    return column;
}

// Sets the columns side by side and takes them over. The first column gets the rounding rest: with
// six columns share is 16, and the first one gets 16 + 4 = 20. Without columns the result is null.
XCDriverLayout* XCXmlCreatorView::buildEnergyColumnsPage(std::vector<XCDriverLayout*>& columns) {
    const int n = static_cast<int>(columns.size());
    if (n == 0)
        return nullptr;
    const int share = 100 / n;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (int i = 0; i < n; ++i) {
        row->addOwnedLayout(columns[static_cast<size_t>(i)], i == 0 ? share + 100 - n * share : share);
        row->addGap(kSizeSymbol0);
    }
    columns.clear();
    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(row, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

// Returns null if the variable does not exist and then leaves unit unchanged. A null unit pointer
// means that the caller does not need the unit.
XCDriverControl* XCXmlCreatorView::newValueWidget(const XCWString& id, int displayType, XCWString* unit) {
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->displayType = displayType;
    value->setVariable(id.data(), creatorSelectionMask(variable.info), variable.factor(),
                       variable.info.displayDecimals, false);
    setValueFont(*value);
    if (unit)
        *unit = variable.unitText();
    return value;
}

// Works as newValueWidget, but with factor 0 and the caller's number of decimals in place of the
// variable's own.
XCDriverControl* XCXmlCreatorView::newRawValueWidget(const XCWString& id, int fixedDecimals,
                                                     XCWString* unit) {
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->setVariable(id.data(), creatorSelectionMask(variable.info), 0, fixedDecimals, false);
    setValueFont(*value);
    if (unit)
        *unit = variable.unitText();
    return value;
}

// Makes a bar with its main variable only; maximum and minimum marks can be added afterwards with
// addBarMark.
XCDriverControl* XCXmlCreatorView::newBarWidget(const XCWString& id, int barType, XCWString* unit) {
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlBar* bar = new XCDriverControlBar();
    bar->barType = barType;
    setValueFont(*bar);
    bar->addVariable(id.data(), creatorSelectionMask(variable.info), variable.factor(),
                     variable.info.displayDecimals, XCDriverControlFont::Top, XCDriverControlFont::Center);
    if (unit)
        *unit = variable.unitText();
    return bar;
}

// Adds a mark at the bottom of a bar made earlier. ofId should name the bar's main variable, whose
// mask, factor and decimals are used so that mark and bar show the same unit. Nothing happens if
// the widget is null or not a bar, or if one of the variables is missing, so the call can follow
// newBarWidget without a check.
void XCXmlCreatorView::addBarMark(XCDriverControl* widget, const XCWString& markId, const XCWString& ofId,
                                  int align) {
    XCDriverControlBar* bar = dynamic_cast<XCDriverControlBar*>(widget);
    if (!bar)
        return;
    XCDriverVariable mark;
    mark.setReference(markId);
    if (!mark.bind())
        return;
    CreatorVariable of(ofId);
    if (!of.exists)
        return;
    bar->addVariable(markId.data(), creatorSelectionMask(of.info), of.factor(), of.info.displayDecimals,
                     XCDriverControlFont::Bottom, align);
}

XCDriverControl* XCXmlCreatorView::newEnergyValue(int magnitude, int fixedDecimals, XCWString& unit) {
    const XCWString id = variableId(mnemonic(magnitude, -1, -1));
    // A negative fixedDecimals keeps the variable's own factor and decimals. 0 counts as a real
    // setting and asks for a number without decimals.
    return fixedDecimals >= 0 ? newRawValueWidget(id, fixedDecimals, &unit) : newValueWidget(id, 0, &unit);
}

// Makes one line from two variables, the magnitude and the next one, for instance 34 and 35.
// Caption and values share 34 + 33 + 33 = 100. If one value is missing its place stays empty; if
// both are, the result is null and no row is made.
XCDriverLayout* XCXmlCreatorView::buildEnergyPairRow(int magnitude, int captionId, int fixedDecimals,
                                                     UnitCaption unitCaption) {
    XCWString unit;
    std::vector<XCDriverControl*> values;
    for (int m : {magnitude, magnitude + 1}) {
        XCWString valueUnit;
        values.push_back(newEnergyValue(m, fixedDecimals, valueUnit));
        // The second value supplies the unit if the first is missing or has none.
        if (values.back() && unit.isEmpty())
            unit = valueUnit;
    }
    if (!values[0] && !values[1])
        return nullptr;
    SVariableData group;
    group.addCaptionId(captionId);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit, unitCaption), 34, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol0);
        if (value)
            row->addControl(value, 33, true);
        else
            row->addGap(33);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCXmlCreatorView::buildEnergyPairsBox(UnitCaption unitCaption) {
    return buildEnergyPairsBox(textIdString(32271), textIdString(32270), -1, false, unitCaption);
}

// rowRequired decides what happens when no pair exists: null, or a box that holds the headings
// alone. The table lists the first magnitude of each pair; buildEnergyPairRow adds 1 for the other
// side.
XCDriverControl* XCXmlCreatorView::buildEnergyPairsBox(const XCWString& consumedHeading,
                                                       const XCWString& generatedHeading, int fixedDecimals,
                                                       bool rowRequired, UnitCaption unitCaption) {
    std::vector<XCDriverLayout*> rows;
    const struct {
        int magnitude;
        int captionId;
    } pairs[] = {{34, 129}, {38, 130}, {44, 131}, {50, 132}};
    for (const auto& pair : pairs)
        if (XCDriverLayout* row =
                buildEnergyPairRow(pair.magnitude, pair.captionId, fixedDecimals, unitCaption))
            rows.push_back(row);
    if (rows.empty() && rowRequired)
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(34);
    for (const XCWString* heading : {&consumedHeading, &generatedHeading}) {
        header->addGap(kSizeSymbol0);
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(heading->data());
        setHeaderFont(*label);
        header->addControl(label, 33, true);
    }
    header->addGap(kSizeSymbol0);
    // The header goes in as the first row, so it is spaced like the others: with four pairs
    // stackLayouts sees five rows and uses gaps of 10, four times 20, and 10.
    rows.insert(rows.begin(), header);
    return buildLayoutsBox(textIdString(181).data(), rows, false, -1, true);
}

// Shows the two directions of one energy below each other, the magnitude first and the next one
// second. A missing side keeps its line as a gap, so the other one does not move. With neither the
// result is null.
XCDriverControl* XCXmlCreatorView::buildEnergyValuePairBox(int magnitude, int fixedDecimals) {
    XCDriverLayout* rows[2] = {nullptr, nullptr};
    XCWString unit;
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        XCWString valueUnit;
        XCDriverControl* value = newEnergyValue(magnitude + side, fixedDecimals, valueUnit);
        if (!value)
            continue;
        if (!any)
            unit = valueUnit;
        any = true;
        rows[side] = newLabelValueRow(textIdString(side == 0 ? 32271 : 32270), false, value);
    }
    if (!any)
        return nullptr;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // The three gaps add up to 100 and stand above, between and below the two lines.
    const int gaps[] = {34, 33, 33};
    for (int side = 0; side < 2; ++side) {
        layout->addGap(gaps[side]);
        if (rows[side])
            layout->addOwnedLayout(rows[side], kSizeSymbol1);
        else
            layout->addGap(kSizeSymbol1);
    }
    layout->addGap(gaps[2]);
    XCDriverControlBox* box = new XCDriverControlBox();
    // Magnitudes outside this list leave the box with the unit as its whole caption.
    const int captionId = magnitude == 34   ? 24502
                          : magnitude == 38 ? 520
                          : magnitude == 44 ? 521
                          : magnitude == 50 ? 32235
                                            : 0;
    if (captionId != 0)
        box->addText(textIdString(captionId).data());
    addUnitCaption(*box, unit, UnitJoined);
    box->layout = layout;
    return box;
}

// Puts one centred value into a box of its own. With selectable false the value gets an empty
// selection mask. A fixedDecimals of 0 or more replaces the variable's decimals and sets the
// factor to 0, as newRawValueWidget does.
XCDriverControl* XCXmlCreatorView::buildSingleValueBox(int captionId, int magnitude, int fixedDecimals,
                                                       bool selectable, UnitCaption unitCaption) {
    const XCWString id = variableId(mnemonic(magnitude, -1, -1));
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    const bool fixed = fixedDecimals >= 0;
    value->setVariable(id.data(), selectable ? creatorSelectionMask(variable.info) : SelectionTypeSet(),
                       fixed ? 0 : variable.factor(), fixed ? fixedDecimals : variable.info.displayDecimals,
                       false);
    value->setFont(kViewFontFace, 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                   XCDriverControlFont::Center, 0, 60);
    XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    line->addControl(value, 100, true);
    line->addGap(kSizeSymbol0);
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // Two gaps of 50 hold the line at half the height of the box.
    layout->addGap(50);
    layout->addOwnedLayout(line, kSizeSymbol1);
    layout->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textIdString(captionId).data());
    addUnitCaption(*box, variable.unitText(), unitCaption);
    box->layout = layout;
    return box;
}

// Stores an image in the document and returns the id under which widgets can refer to it. An empty
// result means that no image was written, and the callers here test for that. Each call generates
// a new id, so a file requested twice is stored twice.
XCWString XCXmlCreatorView::writeDocumentImage(XmlNode* root, const wchar_t* fileName) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    // An empty file is no image: nothing would show, so nothing refers to it.
    if (!root || !hooks || !hooks->loadImageAsBase64(base64, XCWString(fileName)) || base64.isEmpty())
        return XCWString();
    XCGuid guid;
    guid.generate();
    wchar_t text[256];
    guid.toTextW(text, sizeof(text) / sizeof(text[0]));
    const XCWString id(text);
    XmlNode* image = root->addChild(L"image");
    image->setChildText(L"imageId", id);
    // Base64 text is ASCII: widened character by character.
    XCWString wide;
    utf8ToWide(wide, base64);
    image->setChildText(L"image64", wide);
    return id;
}

// Returns the width of a contact image in millimetres, or 0 if neither file could be loaded. One
// image is enough for a width, and each id tells on its own whether its image exists. metrics must
// not be null once an image has been loaded.
int XCXmlCreatorView::writeContactImages(XmlNode* root, XCWString& openId, XCWString& closedId) {
    int width = 0;
    openId = writeDocumentImage(root, L"SYSTEM-relay_open.png");
    if (!openId.isEmpty())
        width = metrics->pixelsToMillimetres(52).cx;
    closedId = writeDocumentImage(root, L"SYSTEM-relay_close.png");
    if (!closedId.isEmpty())
        width = metrics->pixelsToMillimetres(52).cx;
    return width;
}

// The index fixes the colour: 0 is green, 1 red and 2 grey. An image that cannot be loaded leaves
// an empty id, and its width and height keep the values they had before the call. The sizes need
// metrics, as in writeContactImages.
void XCXmlCreatorView::writeStatusImages(XmlNode* root, SStatusImage (&images)[3]) {
    const wchar_t* const files[] = {L"SYSTEM-status_green.png", L"SYSTEM-status_red.png",
                                    L"SYSTEM-status_grey.png"};
    for (int i = 0; i < 3; ++i) {
        images[i].imageId = writeDocumentImage(root, files[i]);
        if (images[i].imageId.isEmpty())
            continue;
        images[i].width = metrics->pixelsToMillimetres(19 + 2).cx;
        images[i].height = metrics->pixelsToMillimetres(19 * 2).cy;
    }
}

XCDriverControlCondition*
XCXmlCreatorView::newRepeatedNotice(const std::vector<XCDriverControl::XCText*>& texts, double size) {
    XCDriverControlCondition* notice = new XCDriverControlCondition();
    // The texts go into the default condition, so the notice is not tied to a variable. They are
    // added three times in a row, followed by one blank in the same font.
    XCDriverControlCondition::SCondition* fallback = notice->getDefaultCondition();
    for (int i = 0; i < 3; ++i)
        notice->addConditionTextFromTexts(fallback, texts, L"Arial", size, XCDriverControlFont::Bold,
                                          XCDriverControlFont::Center, XCDriverControlFont::Center, 200, 60);
    const XCDriverControl::XCText blank(L" ");
    notice->addConditionTextFromText(fallback, blank, L"Arial", size, XCDriverControlFont::Bold,
                                     XCDriverControlFont::Center, XCDriverControlFont::Center, 200, 60);
    return notice;
}

XCDriverControlCondition* XCXmlCreatorView::newNoVariablesNotice(int textId) {
    XCWString id;
    makeStringIdW(textId, id);
    XCDriverControl::XCText text(id.data());
    return newRepeatedNotice({&text}, 150.0);
}

// Ties zeroImage to the value 0 and otherImage to the default condition.
XCDriverControl* XCXmlCreatorView::newImageCondition(const XCWString& id, const XCWString& zeroImage,
                                                     int zeroTooltip, const XCWString& otherImage,
                                                     int otherTooltip) {
    return newValueImageCondition(id, 0.0, zeroImage, zeroTooltip, otherImage, otherTooltip);
}

// Ties onImage to the value 1 and offImage to the default condition, both without a tooltip.
// newImageCondition tests for 0 instead, so the two are not interchangeable for a variable with
// more than two values.
XCDriverControl* XCXmlCreatorView::newLamp(const XCWString& id, const XCWString& onImage,
                                           const XCWString& offImage) {
    return newValueImageCondition(id, 1.0, onImage, 0, offImage, 0);
}

// The gap of 100 takes the free width, which places the lamps of several cells at the right edge.
XCDriverLayout* XCXmlCreatorView::newLampCell(const XCWString& id, const XCWString& onImage,
                                              const XCWString& offImage, int width) {
    XCDriverLayout* cell = new XCDriverLayoutHorizontal(metrics);
    cell->addGap(100);
    cell->addControl(newLamp(id, onImage, offImage), width, true);
    return cell;
}

XCDriverControl* XCXmlCreatorView::newValueImageCondition(const XCWString& id, double value,
                                                          const XCWString& valueImage, int valueTooltip,
                                                          const XCWString& otherImage, int otherTooltip) {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    addValueImageConditions(*condition, id, value, valueImage, valueTooltip, otherImage, otherTooltip);
    return condition;
}

void XCXmlCreatorView::addImageConditions(XCDriverControlCondition& condition, const XCWString& id,
                                          const XCWString& zeroImage, int zeroTooltip,
                                          const XCWString& otherImage, int otherTooltip) {
    addValueImageConditions(condition, id, 0.0, zeroImage, zeroTooltip, otherImage, otherTooltip);
}

// Adds two displays: one for the given value and one, through the default condition, for whatever
// else the variable holds. A tooltip id of 0 means none. This form extends a widget that exists
// already; newValueImageCondition creates one first.
void XCXmlCreatorView::addValueImageConditions(XCDriverControlCondition& condition, const XCWString& id,
                                               double value, const XCWString& valueImage, int valueTooltip,
                                               const XCWString& otherImage, int otherTooltip) {
    auto show = [&](XCDriverControlCondition::SCondition* when, const XCWString& image, int tooltip) {
        XCDriverControlCondition::SDisplay* display =
            condition.addConditionImage(when, image.data(), nullptr, XCDriverControlFont::Center,
                                        XCDriverControlFont::Center, true, true);
        if (display && tooltip)
            condition.addDisplayTooltip(display, textIdString(tooltip).data());
    };
    show(condition.addCondition(id.data(), value, value), valueImage, valueTooltip);
    show(condition.getDefaultCondition(), otherImage, otherTooltip);
}

// Here the rest goes to the first widget, not to the last as in buildWeightedColumn: three weights
// of 1 give 34, 33 and 33. If the weights add up to 0, the remainder is 100, so the first widget
// fills the row. A widget without a weight counts as 0. Null entries are not turned into gaps, so
// the list should hold existing widgets only.
XCDriverLayout* XCXmlCreatorView::buildWeightedRow(std::vector<XCDriverControl*>& widgets,
                                                   const std::vector<int>& weights, bool leadingGap) {
    if (widgets.empty())
        return nullptr;
    int total = 0;
    for (size_t i = 0; i < widgets.size() && i < weights.size(); ++i)
        total += weights[i];
    const int share = total > 0 ? 100 / total : 100;
    const int remainder = 100 - total * share;
    XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
    if (leadingGap)
        line->addGap(kSizeSymbol0);
    for (size_t i = 0; i < widgets.size(); ++i) {
        const int weight = i < weights.size() ? weights[i] : 0;
        line->addControl(widgets[i], weight * share + (i == 0 ? remainder : 0), true);
        line->addGap(kSizeSymbol0);
    }
    widgets.clear();
    return line;
}

// The outputs are reset first, so a missing variable yields factor 0, 0 decimals and an empty unit
// along with false. The mask is filled only if the caller has pointed out.mask at one beforehand.
bool XCXmlCreatorView::readVariableDisplay(const XCWString& id, VariableDisplay& out) const {
    out.factor = 0;
    out.decimals = 0;
    out.unit = XCWString();
    if (out.mask)
        *out.mask = SelectionTypeSet();
    CreatorVariable variable(id);
    if (!variable.exists)
        return false;
    out.factor = variable.factor();
    out.decimals = variable.info.displayDecimals;
    out.unit = variable.unitText();
    if (out.mask)
        *out.mask = creatorSelectionMask(variable.info);
    return true;
}

// Leaves unit unchanged when the variable does not exist, unlike readVariableDisplay, which
// empties it.
bool XCXmlCreatorView::variableUnit(const XCWString& id, XCWString& unit) const {
    CreatorVariable variable(id);
    if (!variable.exists)
        return false;
    unit = variable.unitText();
    return true;
}

XCDriverControl* XCXmlCreatorView::newDescriptionLabel(const XCWString& id, bool withUnit) const {
    CreatorVariable variable(id);
    if (!variable.exists)
        return nullptr;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    // The label is returned even if the variable has no description; it then holds the unit at
    // most.
    if (variable.info.description)
        label->addTextFromXml(variable.info.description);
    if (withUnit)
        addUnitCaption(*label, variable.unitText());
    setCaptionFont(*label);
    return label;
}

// Returns null when no lamp row exists, because buildLayoutsBox makes no box for an empty list.
XCDriverControl* XCXmlCreatorView::buildStateLampBox(int captionId, int magnitude, int lastIndex,
                                                     const SStatusImage& zero, const SStatusImage& other,
                                                     int leadGap) {
    std::vector<XCDriverLayout*> rows;
    addStateLampRows(rows, magnitude, lastIndex, zero, other, leadGap);
    return buildLayoutsBox(textIdString(captionId).data(), rows, false, -1, true);
}

// Indices start at 1, and those whose variable is missing leave no row. The rows are appended, so
// several magnitudes can be collected in one list before it is boxed.
void XCXmlCreatorView::addStateLampRows(std::vector<XCDriverLayout*>& rows, int magnitude, int lastIndex,
                                        const SStatusImage& zero, const SStatusImage& other, int leadGap) {
    for (int n = 1; n <= lastIndex; ++n) {
        const XCWString id = variableId(mnemonic(magnitude, -1, n));
        CreatorVariable variable(id);
        if (!variable.exists)
            continue;
        XCDriverControlLabel* label = new XCDriverControlLabel();
        if (variable.info.description)
            label->addTextFromXml(variable.info.description);
        setCaptionFont(*label);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(leadGap);
        row->addControl(label, 100, true);
        row->addGap(kSizeSymbol1);
        // The cell has the width of the zero image in both states, so the two images are expected
        // to be equally wide. The tooltips are text 32180 for zero and 32179 for any other value.
        row->addControl(newImageCondition(id, zero.imageId, 32180, other.imageId, 32179), zero.width, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
}

// Assembles a page from the status line, the tab and an optional button row below it. tab and
// buttonRow are taken over and must not be used after the call.
void XCXmlCreatorView::writeTabView(XmlNode* root, XCDriverControl* tab, XCDriverLayout* buttonRow) {
    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    if (buttonRow) {
        column.addOwnedLayout(buttonRow, kSizeSymbol0);
        column.addGap(kSizeSymbol0);
    }
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    // column is a local object, so it goes in through addLayout and not addOwnedLayout. It is
    // declared before view and therefore outlives it, and writeXml runs while both exist.
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

// Null boxes are dropped with their weights, and the remaining ones share the height of their
// side. A side without boxes keeps its headings above an empty column.
XCDriverLayout* XCXmlCreatorView::buildPhaseColumnsPage(std::initializer_list<WeightedBox> left,
                                                        std::initializer_list<WeightedBox> right) {
    std::vector<XCDriverControl*> boxes[2];
    std::vector<int> weights[2];
    int side = 0;
    for (std::initializer_list<WeightedBox> column : {left, right}) {
        for (const WeightedBox& place : column)
            if (place.box) {
                boxes[side].push_back(place.box);
                weights[side].push_back(place.weight);
            }
        ++side;
    }
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    // The headings use 36 and 16 because a value row with four columns gives those shares to its
    // caption and values.
    return buildTwoColumnPage(boxes[0], weights[0], boxes[1], weights[1],
                              buildPhaseHeaderBox(labels, 4, 36, 16), buildPhaseHeaderBox(labels, 4, 36, 16),
                              kSizeSymbol1);
}

// Lays out the analog view from two tables and three ready-made widgets, which may be null. Boxes
// that the device lacks vanish from their row, and a row without any box is skipped with its
// height.
void XCXmlCreatorView::writeCompactAnalogView(XmlNode* root, const BarBoxLayout (&barTable)[CompactBarCount],
                                              const BarBoxLayout (&pairTable)[CompactPairCount],
                                              XCDriverControl* outputs, XCDriverControl* quadrant,
                                              XCDriverControl* tab) {
    XCDriverControl* bars[CompactBarCount];
    for (int i = 0; i < CompactBarCount; ++i)
        bars[i] = buildBarBoxFromTable(barTable[i]);
    const int pairKinds[] = {CompactPairActive,       CompactPairCapacitive,    CompactPairInductive,
                             CompactPairApparent,     CompactPairPowerFactor,   CompactPairCosPhi,
                             CompactPairDemandActive, CompactPairDemandApparent};
    // The array starts out null, so a kind that is not listed above stays null and is left out by
    // buildRowOfPresent.
    XCDriverControl* pairs[CompactPairCount] = {};
    for (int kind : pairKinds)
        pairs[kind] = buildPairBarBoxFromTable(pairTable[kind]);
    int voltageRows = 0;
    int currentRows = 0;
    XCDriverControl* voltageHarmonics = buildHarmonicBarBox(57, 31, 808, L"VI1", voltageRows);
    XCDriverControl* currentHarmonics = buildHarmonicBarBox(56, 31, 809, L"AI1", currentRows);

    std::vector<AnalogRow> rows;
    // Simple boxes keep a third of the width, so compact is false in these rows. The pair boxes
    // further down hold two bars per line and get half the width each through compact.
    rows.push_back({buildRowOfPresent({bars[CompactBarPhaseVoltage], bars[CompactBarLineVoltage],
                                       bars[CompactBarVoltageDistortion]},
                                      false),
                    3, 0, 5});
    rows.push_back(
        {buildRowOfPresent(
             {bars[CompactBarCurrent], bars[CompactBarNeutral], bars[CompactBarCurrentDistortion]}, false),
         3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({bars[CompactBarFrequency], bars[CompactBarAnalogInput], quadrant}, false), 2, 0,
         5});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairActive], pairs[CompactPairCapacitive]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairInductive], pairs[CompactPairApparent]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairPowerFactor], pairs[CompactPairCosPhi]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairDemandActive], pairs[CompactPairDemandApparent]}, true), 2, 0,
         6});
    rows.push_back({buildPaddedBox(bars[CompactBarDemandCurrent], 25, 50, 25), 4, 0, 6});
    rows.push_back({buildPaddedBox(voltageHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(currentHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(outputs, 25, 50, 25), 0, 4, 5});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 14, 16});
    writeAnalogRows(root, rows);
}

// Used for tables without a circuit. buildPairBarBox sets limitsPerBar, so each bar gets its
// limits separately. The table's bar text and width are not read.
XCDriverControl* XCXmlCreatorView::buildPairBarBoxFromTable(const BarBoxLayout& layout) {
    SVariableData group;
    group.magnitude = layout.magnitude;
    group.kind = -1;
    group.firstIndex = layout.firstIndex;
    group.lastIndex = layout.lastIndex;
    group.limits.flags = layout.limitFlags;
    group.limits.code = layout.limitCode ? layout.limitCode : L"";
    group.limits.threePhaseTotal = layout.threePhaseTotal;
    group.addCaptionId(layout.captionId);
    return buildPairBarBox(group);
}

// Spreads the orders over two columns: with lastOrder 31 and splitOrder 16 the left one holds 1 to
// 16 and the right one 17 to 31. If splitOrder is not below lastOrder, all orders are on the left,
// at full width unless keepRightColumn is set. The result is null when no order exists.
XCDriverLayout* XCXmlCreatorView::buildHarmonicColumnsPage(int magnitude, int lastOrder, int splitOrder,
                                                           bool trailingGap, bool keepRightColumn) {
    std::vector<XCDriverLayout*> left =
        buildHarmonicRows(magnitude, 1, splitOrder < lastOrder ? splitOrder : lastOrder);
    std::vector<XCDriverLayout*> right;
    if (splitOrder < lastOrder)
        right = buildHarmonicRows(magnitude, splitOrder + 1, lastOrder);
    // stackLayouts spaces rows by their number, so the right column is filled up with empty rows
    // until it has as many as the left. With all 31 orders present, 15 on the right get one empty
    // row. Without it, lines of the same rank would stand at different heights.
    if (!right.empty() || keepRightColumn)
        while (right.size() < left.size()) {
            XCDriverLayout* empty = new XCDriverLayoutHorizontal(metrics);
            empty->addGap(100);
            right.push_back(empty);
        }
    const int captionId = magnitude == 57 ? 808 : 809;
    std::vector<XCDriverLayout*> columns;
    for (std::vector<XCDriverLayout*>* rows : {&left, &right})
        if (XCDriverLayout* column = buildHarmonicColumn(*rows, captionId, trailingGap))
            columns.push_back(column);
    if (columns.empty())
        return nullptr;
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    for (XCDriverLayout* column : columns) {
        page->addOwnedLayout(column, columns.size() == 2 ? 50 : 100);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

XCDriverLayout* XCXmlCreatorView::newEnergyHeading(int headingId) const {
    XCDriverLayout* heading = new XCDriverLayoutHorizontal(metrics);
    heading->addGap(kSizeSymbol0);
    XCDriverControlLabel* title = new XCDriverControlLabel();
    title->addText(textIdString(headingId).data());
    setCentredFont(*title);
    heading->addControl(title, 100, true);
    heading->addGap(kSizeSymbol0);
    return heading;
}

XCDriverLayout* XCXmlCreatorView::newEnergyPhaseRow(XCDriverControl* value, int phase, bool boldLabel) const {
    // phase indexes the table without a check and must be 0 to 3.
    return newLabelValueRow(XCWString(kPhaseTexts[phase]), boldLabel, value);
}

// Label and value get half of the width each. The value must not be null; callers test it first
// and put a gap where the row would have been.
XCDriverLayout* XCXmlCreatorView::newLabelValueRow(const XCWString& text, bool boldLabel,
                                                   XCDriverControl* value) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    label->setFont(kViewFontFace, 8.0, boldLabel ? XCDriverControlFont::Bold : XCDriverControlFont::Normal,
                   XCDriverControlFont::Left, XCDriverControlFont::Center, 0, 60);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// Makes two columns, the magnitude on the left and the next one on the right, each with three
// phases and the total. The box is made even if no variable exists, and then holds the headings
// without a unit. With single set, the code has no index and gets the sub-circuit suffix instead.
XCDriverControl* XCXmlCreatorView::buildEnergyValuesBox(int magnitude, int captionId,
                                                        const XCWString& circuit, bool single,
                                                        int highlight) {
    const XCWString name = device->getName();
    XCWString unit;
    bool unitKnown = false;
    XCDriverLayout* columns[2];
    const int headings[2] = {32271, 32270};
    for (int side = 0; side < 2; ++side) {
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        column->addOwnedLayout(newEnergyHeading(headings[side]), kSizeSymbol1);
        column->addGap(kSizeSymbol1);
        for (int j = 0; j <= 3; ++j) {
            XCWString code;
            if (single) {
                code = mnemonic(magnitude + side, -1, -1, circuit);
                code += subCircuitSuffix(j);
            } else {
                code = mnemonic(magnitude + side, -1, j, circuit);
            }
            XCWString valueUnit;
            XCDriverControl* value = newValueWidget(joinId(name, code), 0, &valueUnit);
            if (!value) {
                // Two gaps replace the row and the gap after it, so that the lines of both columns
                // stay level.
                column->addGap(kSizeSymbol1);
                column->addGap(kSizeSymbol1);
                continue;
            }
            if (!unitKnown) {
                unit = valueUnit;
                unitKnown = true;
            }
            // Replaces the bold font that newValueWidget set: with a highlight only that line
            // stays bold, and -1 keeps them all bold.
            setCircuitValueFont(*value, highlight, j);
            column->addOwnedLayout(newEnergyPhaseRow(value, j, highlight == -1 || highlight == j),
                                   kSizeSymbol1);
            column->addGap(kSizeSymbol1);
        }
        columns[side] = column;
    }
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(columns[0], 50);
    layout->addOwnedLayout(columns[1], 50);
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textIdString(captionId).data());
    addUnitCaption(*box, unit);
    box->layout = layout;
    return box;
}

// Sets both directions below each other in one column. The gaps are 10 at the top and, for each
// direction, 9 after the heading and 9 after each of the four lines: 10 + 2 x 45 = 100. A missing
// value keeps its line as a gap, so the sum holds whatever the device offers.
XCDriverControl* XCXmlCreatorView::buildPhaseEnergyBox(int magnitude) {
    XCWString unit;
    bool unitKnown = false;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(10);
    const int headings[2] = {32271, 32270};
    for (int side = 0; side < 2; ++side) {
        layout->addOwnedLayout(newEnergyHeading(headings[side]), kSizeSymbol1);
        layout->addGap(9);
        for (int j = 0; j <= 3; ++j) {
            XCWString valueUnit;
            XCDriverControl* value =
                newValueWidget(variableId(mnemonic(magnitude + side, -1, j)), 0, &valueUnit);
            if (value) {
                if (!unitKnown) {
                    unit = valueUnit;
                    unitKnown = true;
                }
                layout->addOwnedLayout(newEnergyPhaseRow(value, j, false), kSizeSymbol1);
            } else {
                layout->addGap(kSizeSymbol1);
            }
            layout->addGap(9);
        }
    }
    const int caption = magnitude == 34 ? 24502 : magnitude == 38 ? 520 : magnitude == 44 ? 521 : 32235;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textIdString(caption).data());
    // The unit as one text, empty when no variable exists.
    const XCWString unitText = joinedUnitCaption(unit);
    box->addText(unitText.data() ? unitText.data() : L"");
    box->layout = layout;
    return box;
}

// Divides the width equally and gives the rest to the first box: three boxes get 34, 33 and 33.
// The boxes are taken over and the list is emptied; without boxes the result is null.
XCDriverLayout* XCXmlCreatorView::buildBoxesSideBySidePage(std::vector<XCDriverControl*>& boxes) {
    const int n = static_cast<int>(boxes.size());
    if (n == 0)
        return nullptr;
    const int share = 100 / n;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (int i = 0; i < n; ++i) {
        row->addControl(boxes[static_cast<size_t>(i)], i == 0 ? share + 100 - n * share : share, true);
        row->addGap(kSizeSymbol0);
    }
    boxes.clear();
    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(row, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

namespace {

// The rows of the cost page: code, caption and qualifier text ids (0:
// none). The first five are counters, the last four their resettable
// counterparts.
struct CostPageRow {
    const wchar_t* code;
    int captionId;
    int qualifierId;
};
const CostPageRow kCostPageRows[] = {
    {L"TIME", 666, 0},         {L"COST", 25010, 32271},   {L"NCOST", 25010, 32270},
    {L"KGCO2", 38133, 32271},  {L"NKGCO2", 38133, 32270}, {L"RCOST", 38251, 32271},
    {L"NRCOST", 38251, 32270}, {L"RKGCO2", 38250, 32271}, {L"NRKGCO2", 38250, 32270},
};
// Has to follow the order of the table: rows 0 to 4 are the counters, and index 5, RCOST, starts
// the second block. buildCostPage uses it to set the blocks apart.
const int kCostPageCounterRows = 5;

} // namespace

// Builds one line of the cost page: the caption, a column per tariff and the total, whose id has
// no T suffix. row must be an index into kCostPageRows. The line is made even if no variable
// exists, and a missing value keeps its column as a gap.
XCDriverLayout* XCXmlCreatorView::buildCostPageRow(int row, int tariffCount, int share) {
    const CostPageRow& entry = kCostPageRows[row];
    const XCWString name = device->getName();
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    caption->addText(textIdString(entry.captionId).data());
    if (entry.qualifierId) {
        caption->addText(L" ");
        caption->addText(textIdString(entry.qualifierId).data());
    }
    setCaptionFont(*caption);
    XCWString unit;
    // The values are collected first, because the caption stands before them in the row but needs
    // a unit that is known only after the lookup. The first column that has a unit supplies it.
    std::vector<XCDriverControl*> values;
    for (int t = 1; t <= tariffCount + 1; ++t) {
        XCWString id = joinId(name, XCWString(entry.code));
        if (t <= tariffCount)
            id += creatorFormat(L"T%d", t);
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(id, 0, &valueUnit);
        if (unit.isEmpty())
            unit = valueUnit;
        values.push_back(value);
    }
    addUnitCaption(*caption, unit);
    layout->addControl(caption, share, true);
    for (XCDriverControl* value : values) {
        if (value)
            layout->addControl(value, share, true);
        else
            layout->addGap(share);
    }
    layout->addGap(kSizeSymbol0);
    return layout;
}

// Lays out the cost table with its headings above and two reset buttons below. The caption, each
// tariff and the total take one share each, so share x (tariffCount + 2) should not exceed 100:
// three tariffs make five columns of 20.
XCDriverLayout* XCXmlCreatorView::buildCostPage(int tariffCount, int share) {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    // Leaves the width of the caption column free, so that the headings start at the first tariff.
    header->addGap(share);
    for (int t = 1; t <= tariffCount + 1; ++t) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        if (t <= tariffCount)
            label->addText(textIdString(622).data())->addIntegerParam(t);
        else
            label->addText(textIdString(32312).data());
        setHeaderFont(*label);
        header->addControl(label, share, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);

    // The resets of the cost and of the CO2 counters, of every tariff, both
    // consumed and generated; the user enters the value.
    const XCWString name = device->getName();
    XCDriverLayout* buttons = new XCDriverLayoutHorizontal(metrics);
    // Two buttons of 25 between outer gaps of 25 fill the 100 and stand in the middle.
    buttons->addGap(25);
    const struct {
        int textId;
        const wchar_t* codes[2];
    } resets[] = {{38251, {L"RCOST", L"NRCOST"}}, {38250, {L"RKGCO2", L"NRKGCO2"}}};
    for (int r = 0; r < 2; ++r) {
        XCDriverControlForceValues* button = new XCDriverControlForceValues();
        button->addText(textIdString(resets[r].textId).data());
        // Each button collects both codes for the tariffs 1 to tariffCount: with three tariffs the
        // first one holds six variables, RCOST and NRCOST from T1 to T3. The ids are added without
        // a lookup, and the totals, which have no suffix, are not among them.
        for (const wchar_t* code : resets[r].codes)
            for (int t = 1; t <= tariffCount; ++t) {
                XCWString id = joinId(name, XCWString(code));
                id += creatorFormat(L"T%d", t);
                button->addVariable(id.data(), 0.0, false);
            }
        setCentredFont(*button);
        buttons->addControl(button, 25, true);
        buttons->addGap(r == 0 ? kSizeSymbol0 : 25);
    }

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addOwnedLayout(header, kSizeSymbol1);
    const int rowCount = static_cast<int>(sizeof(kCostPageRows) / sizeof(kCostPageRows[0]));
    for (int i = 0; i < rowCount; ++i) {
        // Between the counters and the resettable counters: two gaps.
        if (i == kCostPageCounterRows) {
            column->addGap(kSizeSymbol0);
            column->addGap(kSizeSymbol0);
        } else {
            column->addGap(kSizeSymbol1);
        }
        column->addOwnedLayout(buildCostPageRow(i, tariffCount, share), kSizeSymbol1);
    }
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(buttons, kSizeSymbol0);
    column->addGap(50);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}
