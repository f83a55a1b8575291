/*
 * Builds the single text page of two DIN-rail meters. The shared createXml writes the frame, stops
 * at the status while the meter is unread, and otherwise runs writeModelPrelude and then
 * buildBody, which each model supplies. Value widgets are requested first and come back null where
 * the meter lacks the variable, so rows, columns and boxes are assembled only from what exists.
 * The finished layout tree hangs from a page object on the stack, which writes it to the XML in
 * one go. The JATE carries its tariff image's id and size from the prelude to the body, so that
 * order must stay.
 */
#include "views/meters/XCViewXmlCreatorJATE.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextIds.h"
#include "model/tables/VariableMnemonics.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The energies of a line: active, inductive, capacitive (consumed; the
// generated ones are the next magnitude), and their partial counters.
const int kDinEnergies[3] = {34, 44, 38};
const int kDinPartials[3][2] = {{36, 37}, {46, 47}, {40, 41}};
const int kDinCaptions[3] = {129, 131, 130};

// The box caption: the first text id, " - " and the direction's.
void dinEnergyCaption(XCDriverControl& box, bool consumed) {
    // The texts are appended, so the caller must have put the box's first text in place before
    // this runs.
    box.addText(L" - ");
    XCWString id;
    makeStringIdW(consumed ? 32271 : 32270, id);
    box.addText(id.data());
}

} // namespace

XCViewXmlCreatorDinMeter::XCViewXmlCreatorDinMeter(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

// The requested type is ignored, so every request gets the same page. Both paths return 1,
// including the one that ends after the status.
int XCViewXmlCreatorDinMeter::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeUntypedDocumentFrame(document);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    // Has to come before the body, because the JATE stores here the image id and size that its
    // tariff columns read later.
    writeModelPrelude(root);
    buildBody(root);
    return 1;
}

// Asks for the value widget before creating any layout, so a variable the meter lacks ends in null
// with no half-built row left behind. The callers count on that null to skip a row or to try
// another variable.
XCDriverLayout* XCViewXmlCreatorDinMeter::buildLabelValueRow(SVariableData& group, bool scaled, bool tariff) {
    XCWString code;
    buildVariableMnemonic(code, static_cast<uint32_t>(group.magnitude), group.kind, group.firstIndex, tariff,
                          XCWString());
    const XCWString id = variableId(code);
    XCWString unit;
    // This call also fills in the unit, which the caption below prints, so the value must be
    // created before its label although it stands to the right of it.
    XCDriverControl* value = scaled ? newValueWidget(id, 0, &unit) : newRawValueWidget(id, 3, &unit);
    if (!value)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit, UnitJoined), 40, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 60, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorDinMeter::buildDigitalOutputsBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int n = 1; n <= 2; ++n) {
        // The group is reused for both outputs and captions accumulate in it; without clearing,
        // the second row would also carry the first one's caption.
        group.clearTexts();
        group.addCaptionId(573, n);
        group.magnitude = 55;
        group.kind = -1;
        group.firstIndex = n;
        if (XCDriverLayout* row = buildLabelValueRow(group, false))
            rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    return buildLayoutsBox(textId(571).data(), rows, false, -1, true);
}

// Empties the caller's vector and hands the rows over to the returned stack, so the caller must
// not use them afterwards. Whole-number division loses a remainder that the first row takes back:
// three rows give a share of 33, and the first gets 100 - 2 * 33 = 34.
XCDriverLayout* XCViewXmlCreatorDinMeter::stackSharedRows(std::vector<XCDriverLayout*>& rows) {
    std::vector<XCDriverLayout*> present;
    for (XCDriverLayout* row : rows)
        if (row)
            present.push_back(row);
    rows.clear();
    if (present.empty())
        return nullptr;
    const int n = static_cast<int>(present.size());
    const int share = 100 / n;
    XCDriverLayout* stack = new XCDriverLayoutVertical(metrics);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            stack->addGap(kSizeSymbol0);
        stack->addOwnedLayout(present[static_cast<size_t>(i)], i == 0 ? 100 - (n - 1) * share : share);
    }
    return stack;
}

// ------------------------------------------------------------------- JATE

XCViewXmlCreatorJATE::XCViewXmlCreatorJATE(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorDinMeter(d, m), m_tariffImageWidth(0), m_tariffImageHeight(0) {}

// An empty image id sets both sizes to 0, and that zero height is what tells buildTariffColumn to
// leave out the whole marker band. The sizes are reset here too, so a later run without the image
// does not keep old values.
void XCViewXmlCreatorJATE::writeModelPrelude(XmlNode* root) {
    m_tariffImageId = writeDocumentImage(root, L"JATE-SELECTED.png");
    if (m_tariffImageId.isEmpty()) {
        m_tariffImageWidth = 0;
        m_tariffImageHeight = 0;
        return;
    }
    // The image measures 14 by 13 pixels; the layouts need millimetres, so width and height are
    // each taken from their own axis of the conversion.
    m_tariffImageWidth = metrics->pixelsToMillimetres(14).cx;
    m_tariffImageHeight = metrics->pixelsToMillimetres(13).cy;
}

void XCViewXmlCreatorJATE::buildBody(XmlNode* root) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(buildContent(), 100);
    column->addGap(kSizeSymbol0);
    // The page lives on the stack because it is finished with once written; the column below it is
    // handed over through addOwnedLayout.
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

// Each energy table gets a row of its own, while outputs and inputs share one, half each, or the
// full width when only one exists. With everything present there are three rows, which
// stackSharedRows splits 34, 33 and 33.
XCDriverLayout* XCViewXmlCreatorJATE::buildContent() {
    XCDriverControl* consumed = buildEnergyTableBox(true);
    XCDriverControl* generated = buildEnergyTableBox(false);
    XCDriverControl* outputs = buildDigitalOutputsBox();
    XCDriverControl* inputs = buildInputsBox();
    std::vector<XCDriverLayout*> rows;
    for (XCDriverControl* box : {consumed, generated}) {
        if (!box)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addControl(box, 100, true);
        rows.push_back(row);
    }
    if (outputs || inputs) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        if (outputs && inputs) {
            row->addControl(outputs, 50, true);
            row->addGap(kSizeSymbol0);
            row->addControl(inputs, 50, true);
        } else {
            row->addControl(outputs ? outputs : inputs, 100, true);
        }
        rows.push_back(row);
    }
    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    if (XCDriverLayout* stack = stackSharedRows(rows))
        content->addOwnedLayout(stack, 100);
    else
        content->addGap(100);
    content->addGap(kSizeSymbol0);
    return content;
}

// Sets a column of captions with units, 15 wide, beside a strip of up to five value columns, 85
// wide. A column without any value is dropped and the others widen to fill the strip; null when
// none is left.
XCDriverControl* XCViewXmlCreatorJATE::buildEnergyTableBox(bool consumed) {
    std::vector<XCDriverLayout*> columns;
    for (int c = 1; c <= 5; ++c)
        if (XCDriverLayout* column = buildTariffColumn(c, consumed))
            columns.push_back(column);
    if (columns.empty())
        return nullptr;
    const int n = static_cast<int>(columns.size());
    const int width = 100 / n;
    // The division's leftover goes in front of the columns as a gap. With one to five columns only
    // three leave one: the width is 33 and 100 % 33 = 1. Five columns are 20 wide and leave 0.
    const int rest = 100 % width;
    XCDriverLayout* strip = new XCDriverLayoutHorizontal(metrics);
    if (rest != 0)
        strip->addGap(rest);
    strip->addGap(kSizeSymbol0);
    for (XCDriverLayout* column : columns) {
        strip->addOwnedLayout(column, width);
        strip->addGap(kSizeSymbol0);
    }
    strip->addGap(kSizeSymbol4);

    XCDriverLayout* labels = new XCDriverLayoutVertical(metrics);
    // Starts below the height of the tariff marker, since the value columns reserve that height
    // above their headings.
    labels->addGap(m_tariffImageHeight);
    labels->addGap(-11);
    for (int line = 0; line < 3; ++line) {
        const int magnitude = kDinEnergies[line] + (consumed ? 0 : 1);
        XCWString unit;
        // The unit comes from the total's variable and stands once beside the line, because
        // buildTariffColumn creates its values without asking for theirs. If no unit is found, the
        // brackets are left out.
        variableUnit(variableId(mnemonic(magnitude, -1, -1)), unit);
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(kDinCaptions[line]).data());
        if (!unit.isEmpty()) {
            label->addText(L" (");
            label->addText(unit.data());
            label->addText(L")");
        }
        setCaptionFont(*label);
        // The spacing between captions mirrors the one between values in buildTariffColumn: a
        // small gap plus a share of 50 between lines, and size 2 at the end. Change both together
        // or the captions drift away from their values.
        if (line > 0) {
            labels->addGap(kSizeSymbol0);
            labels->addGap(50);
        }
        labels->addControl(label, kSizeSymbol1, true);
    }
    labels->addGap(kSizeSymbol2);

    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(labels, 15);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(strip, 85);
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(181).data());
    dinEnergyCaption(*box, consumed);
    box->layout = layout;
    return box;
}

// Picks the variable by column: 1 to 3 read the energy per tariff, 4 the partial counter, 5 the
// total. All three values are fetched before any layout is made, so an empty column returns null
// without allocating one. For generated energy on the last line, column 4 reads magnitude 41 and
// column 5 reads 39.
XCDriverLayout* XCViewXmlCreatorJATE::buildTariffColumn(int column, bool consumed) {
    XCDriverControl* values[3] = {nullptr, nullptr, nullptr};
    bool any = false;
    for (int line = 0; line < 3; ++line) {
        XCWString code;
        if (column <= 3)
            buildVariableMnemonic(code, static_cast<uint32_t>(kDinEnergies[line] + (consumed ? 0 : 1)), -1,
                                  column - 1, true, XCWString());
        else if (column == 4)
            code = mnemonic(kDinPartials[line][consumed ? 0 : 1], -1, -1);
        else
            code = mnemonic(kDinEnergies[line] + (consumed ? 0 : 1), -1, -1);
        values[line] = newValueWidget(variableId(code), 0, nullptr);
        // One value is enough to keep the column; its missing lines become gaps further down.
        any = any || values[line] != nullptr;
    }
    if (!any)
        return nullptr;

    XCDriverControlLabel* head = new XCDriverControlLabel();
    if (column <= 3) {
        // Only columns 1 to 3 get here, so "T3" and its terminator fit easily in eight characters.
        wchar_t text[8];
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"T%d", column);
        head->addText(text);
    } else {
        head->addText(textId(column == 4 ? 32944 : 32943).data());
    }
    setHeaderFont(*head);

    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(kSizeSymbol0);
    if (m_tariffImageHeight != 0) {
        // The marker of the tariff in force; the partial and total columns
        // keep the same height empty.
        if (column <= 3 && m_tariffImageWidth != 0) {
            XCDriverControlCondition* marker = new XCDriverControlCondition();
            XCWString reference = device->getName();
            reference += L".ACTTARIFF";
            // The column number serves as both values of the condition, so the marker of column 2
            // belongs to tariff 2. This number counts from 1, whereas the energy variables above
            // are indexed from 0.
            XCDriverControlCondition::SCondition* when =
                marker->addCondition(reference.data(), column, column);
            marker->addConditionImage(when, m_tariffImageId.data(), L"", XCDriverControlFont::Right,
                                      XCDriverControlFont::Center, true, true);
            layout->addControl(marker, m_tariffImageHeight, true);
        } else {
            layout->addGap(m_tariffImageHeight);
        }
        layout->addGap(kSizeSymbol1);
    }
    layout->addControl(head, kSizeSymbol1, true);
    for (int line = 0; line < 3; ++line) {
        layout->addGap(kSizeSymbol0);
        // A missing value leaves a gap of the same size, so the lines below stay level with their
        // captions and with the neighbouring columns.
        if (values[line])
            layout->addControl(values[line], kSizeSymbol1, true);
        else
            layout->addGap(kSizeSymbol1);
        if (line < 2)
            layout->addGap(50);
    }
    layout->addGap(kSizeSymbol2);
    return layout;
}

// Gives each input at most one row. The order of the choices is their priority: magnitude 60 is
// tried first, and 54 only when the first yields no row.
XCDriverControl* XCViewXmlCreatorJATE::buildInputsBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int n = 1; n <= 2; ++n) {
        // An input wired as a counter shows the counter, else its state.
        const int choices[2][2] = {{60, 32065}, {54, 572}};
        for (const auto& choice : choices) {
            // Needed on every attempt, not just for every input: a failed first choice would
            // otherwise leave its caption in front of the second one's.
            group.clearTexts();
            group.addCaptionId(choice[1], n);
            group.magnitude = choice[0];
            group.kind = -1;
            group.firstIndex = n;
            if (XCDriverLayout* row = buildLabelValueRow(group, false)) {
                rows.push_back(row);
                // Stops at the first variable found, so an input that has both is not listed
                // twice.
                break;
            }
        }
    }
    if (rows.empty())
        return nullptr;
    return buildLayoutsBox(textId(570).data(), rows, false, -1, true);
}

// ------------------------------------------------------------------ TOREL

XCViewXmlCreatorTOREL::XCViewXmlCreatorTOREL(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorDinMeter(d, m) {}

// Serves all four energy boxes. Totals add 1 to the magnitude for generated energy, while partials
// look it up in their pair: on the second line, generated is 45 as a total and 47 as a partial.
// Lines the meter lacks are skipped, and without any line the result is null.
XCDriverControl* XCViewXmlCreatorTOREL::buildEnergyBox(bool generated, bool total) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int line = 0; line < 3; ++line) {
        group.clearTexts();
        group.addCaptionId(kDinCaptions[line]);
        group.magnitude =
            total ? kDinEnergies[line] + (generated ? 1 : 0) : kDinPartials[line][generated ? 1 : 0];
        group.kind = -1;
        group.firstIndex = -1;
        if (XCDriverLayout* row = buildLabelValueRow(group, true))
            rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    XCDriverControl* box = buildLayoutsBox(textId(total ? 181 : 33867).data(), rows, false, -1, true);
    // The caption helper asks whether the energy is consumed, the opposite of this method's flag,
    // hence the negation.
    if (box)
        dinEnergyCaption(*box, !generated);
    return box;
}

void XCViewXmlCreatorTOREL::buildBody(XmlNode* root) {
    XCDriverControl* consumedTotal = buildEnergyBox(false, true);
    XCDriverControl* generatedTotal = buildEnergyBox(true, true);
    XCDriverControl* consumedPartial = buildEnergyBox(false, false);
    XCDriverControl* generatedPartial = buildEnergyBox(true, false);
    XCDriverControl* outputs = buildDigitalOutputsBox();
    // Two boxes take half the width each. A single one keeps that same half and is centred by a
    // gap of 25 on either side, which is how the outputs are always placed; two nulls give no row.
    auto pair = [&](XCDriverControl* left, XCDriverControl* right) -> XCDriverLayout* {
        if (!left && !right)
            return nullptr;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        if (left && right) {
            row->addControl(left, 50, true);
            row->addGap(kSizeSymbol0);
            row->addControl(right, 50, true);
        } else {
            row->addGap(25);
            row->addControl(left ? left : right, 50, true);
            row->addGap(25);
        }
        return row;
    };
    std::vector<XCDriverLayout*> rows = {pair(consumedTotal, generatedTotal),
                                         pair(consumedPartial, generatedPartial), pair(outputs, nullptr)};
    // Drops the empty rows before counting, so the remaining ones share the full height.
    std::vector<XCDriverLayout*> present;
    for (XCDriverLayout* row : rows)
        if (row)
            present.push_back(row);
    const int n = static_cast<int>(present.size());
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    for (int i = 0; i < n; ++i) {
        // Computed inside the loop, so a page without rows never divides by zero. As in
        // stackSharedRows, the first row takes the remainder: 34, 33 and 33 for three rows, or 50
        // and 50 for two.
        const int share = 100 / n;
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(present[static_cast<size_t>(i)], i == 0 ? 100 - (n - 1) * share : share);
    }
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}
