/*
 * Builds the XML page of a multi-channel device from a table of columns. buildContent makes one
 * layout row per channel and row kind, gathers the rows of a kind in a captioned box, sets the
 * boxes in one or two page rows under the status line and writes the page under root. A channel
 * whose row could not be built travels on as a null entry, and buildBox decides whether it keeps
 * its place. writeModelPrelude has to run before the rows are built, because they read the contact
 * image ids and the width it stores.
 */
#include "views/io/XCViewXmlCreatorConcentrator.h"

#include <cstdio>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCViewXmlCreatorConcentrator Concentrator;

// Each entry reads kind, channel count, caption text id, weight, page row. A weight counts only
// against the other boxes of the same page row, and the order of the entries is the order in which
// buildContent hands the boxes to their row.
const Concentrator::ConcentratorColumn kNOBAXColumns[] = {{Concentrator::RowCounter, 24, 487, 4, 0},
                                                          {Concentrator::RowFlow, 24, 32278, 4, 0},
                                                          {Concentrator::RowInput, 24, 570, 3, 0}};
const Concentrator::ConcentratorColumn kDAFARPLUSColumns[] = {{Concentrator::RowCounter, 50, 487, 4, 0},
                                                              {Concentrator::RowFlow, 50, 32278, 4, 0},
                                                              {Concentrator::RowInput, 50, 570, 3, 0}};
const Concentrator::ConcentratorColumn kVISALColumns[] = {{Concentrator::RowCounter, 4, 487, 4, 0},
                                                          {Concentrator::RowFlow, 4, 32278, 4, 0},
                                                          {Concentrator::RowInput, 4, 570, 3, 0},
                                                          {Concentrator::RowOutput, 4, 571, 3, 0}};
// The channel counts may differ within one table: channels 7 and 8 get a counter, a flow and an
// input row here, but no output row, so the output list ends up with 6 entries and the others with
// 8.
const Concentrator::ConcentratorColumn kGOJOSEmbeddedColumns[] = {
    {Concentrator::RowCounter, 8, 487, 1, 0},
    {Concentrator::RowFlow, 8, 32278, 1, 0},
    {Concentrator::RowInput, 8, 570, 1, 0},
    {Concentrator::RowSwitchedOutput, 6, 571, 1, 1}};
const Concentrator::ConcentratorColumn kSAKASColumns[] = {{Concentrator::RowCounter, 25, 487, 3, 0},
                                                          {Concentrator::RowTimeCounter, 25, 38125, 3, 0},
                                                          {Concentrator::RowNarrowFlow, 25, 32278, 3, 0},
                                                          {Concentrator::RowInput, 25, 570, 3, 0}};
// Counters, flows and inputs stand in page row 0, analog inputs and outputs in page row 1.
const Concentrator::ConcentratorColumn kVISALAColumns[] = {{Concentrator::RowCounter, 4, 487, 4, 0},
                                                           {Concentrator::RowFlow, 4, 32278, 4, 0},
                                                           {Concentrator::RowInput, 4, 570, 4, 0},
                                                           {Concentrator::RowAnalogInput, 4, 540, 4, 1},
                                                           {Concentrator::RowOutput, 4, 571, 4, 1}};

// Taking the table by reference to an array keeps its length in the type, so columnCount follows
// the table when an entry is added. A plain pointer would not compile here.
template <size_t N> constexpr int concentratorColumns(const Concentrator::ConcentratorColumn (&)[N]) {
    return static_cast<int>(N);
}

// The kinds shown as bars in the ANALOG form.
bool isConcentratorBarKind(Concentrator::RowKind kind) {
    return kind == Concentrator::RowFlow || kind == Concentrator::RowNarrowFlow ||
           kind == Concentrator::RowAnalogInput;
}

// Narrower than isConcentratorBarKind: analog inputs are drawn as bars too, but they do not make
// the text rows of the other boxes taller.
bool isConcentratorFlowKind(Concentrator::RowKind kind) {
    return kind == Concentrator::RowFlow || kind == Concentrator::RowNarrowFlow;
}

// Joins prefix and channel number: L"DI" and 3 give "DI3". The size passed to swprintf counts wide
// characters, not bytes, hence the division; the buffer holds 31 characters and the terminator.
XCWString concentratorChannelCode(const wchar_t* prefix, int n) {
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%ls%d", prefix, n);
    return XCWString(text);
}

} // namespace

// The layouts and the tables they point to have static storage duration. The creators depend on
// that, since they keep a reference to their layout and not a copy.
const Concentrator::ConcentratorLayout kNOBAXConcentratorLayout = {
    kNOBAXColumns, concentratorColumns(kNOBAXColumns), Concentrator::BoxCentred, false, false};
const Concentrator::ConcentratorLayout kDAFARPLUSConcentratorLayout = {
    kDAFARPLUSColumns, concentratorColumns(kDAFARPLUSColumns), Concentrator::BoxCentred, false, false};
const Concentrator::ConcentratorLayout kVISALConcentratorLayout = {
    kVISALColumns, concentratorColumns(kVISALColumns), Concentrator::BoxCentred, false, false};
const Concentrator::ConcentratorLayout kGOJOSEmbeddedConcentratorLayout = {
    kGOJOSEmbeddedColumns, concentratorColumns(kGOJOSEmbeddedColumns), Concentrator::BoxSpread, true, false};
const Concentrator::ConcentratorLayout kSAKASConcentratorLayout = {
    kSAKASColumns, concentratorColumns(kSAKASColumns), Concentrator::BoxCentred, false, false};
// Of these layouts, only this one drops missing channels from its boxes and keeps an empty second
// page row.
const Concentrator::ConcentratorLayout kVISALAConcentratorLayout = {
    kVISALAColumns, concentratorColumns(kVISALAColumns), Concentrator::BoxBalanced, false, true};

// The layout must outlive the creator, because only a reference is stored. The width stays 0 until
// writeModelPrelude has run.
XCViewXmlCreatorConcentrator::XCViewXmlCreatorConcentrator(XCDriver* driver,
                                                           const XCDriverLayoutMetrics* metrics,
                                                           const ConcentratorLayout& layout)
    : XCXmlCreatorView(driver, metrics), layout(layout), stateImageWidth(0) {}

XCViewXmlCreatorConcentrator::~XCViewXmlCreatorConcentrator() = default;

int XCViewXmlCreatorConcentrator::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Sets the state that newContactState, the digital rows and the narrow flow rows read later. Rows
// built earlier would use empty image ids and a width of 0.
void XCViewXmlCreatorConcentrator::writeModelPrelude(XmlNode* root) {
    stateImageWidth = writeContactImages(root, openImageId, closedImageId);
}

void XCViewXmlCreatorConcentrator::buildTextView(XmlNode* root) {
    buildContent(root, false);
}

void XCViewXmlCreatorConcentrator::buildAnalogView(XmlNode* root) {
    buildContent(root, true);
}

// The index c links layout.columns, lists and boxes throughout, so the three must keep the same
// length and order.
int XCViewXmlCreatorConcentrator::buildContent(XmlNode* root, bool analog) {
    const size_t columns = static_cast<size_t>(layout.columnCount);
    std::vector<std::vector<XCDriverLayout*>> lists(columns);
    // The largest channel count of the columns. Columns with fewer channels are skipped by the
    // test on n below, so entry i of a list belongs to channel i + 1.
    int channels = 0;
    for (size_t c = 0; c < columns; ++c)
        if (layout.columns[c].channels > channels)
            channels = layout.columns[c].channels;
    // Channel by channel, each kind in its list; a channel without its
    // variable keeps a null entry.
    for (int n = 1; n <= channels; ++n)
        for (size_t c = 0; c < columns; ++c)
            if (n <= layout.columns[c].channels)
                lists[c].push_back(buildRow(layout.columns[c].kind, n, analog));

    // The bar kinds first: the text rows of the other boxes take the bars'
    // height when the flows are shown as bars.
    std::vector<XCDriverControl*> boxes(columns, nullptr);
    // Becomes true only in the analog form and only when a flow box was really built. Analog
    // inputs without a flow box leave the text rows at normal height.
    bool tall = false;
    for (size_t c = 0; c < columns; ++c) {
        const ConcentratorColumn& column = layout.columns[c];
        if (!isConcentratorBarKind(column.kind))
            continue;
        boxes[c] = analog ? buildBarRowsBox(column.captionId, lists[c])
                          : buildRowsBox(column.captionId, lists[c], false);
        if (boxes[c] && isConcentratorFlowKind(column.kind))
            tall = analog;
    }
    // Needs the final value of tall, so it cannot be merged into the loop above: a counter column
    // stands before the flow column in the tables.
    for (size_t c = 0; c < columns; ++c)
        if (!isConcentratorBarKind(layout.columns[c].kind))
            boxes[c] = buildRowsBox(layout.columns[c].captionId, lists[c], tall);

    std::vector<XCDriverLayout*> pageRows;
    // Only page rows 0 and 1 are visited, so a column with another pageRow would never reach the
    // page.
    for (int row = 0; row < 2; ++row) {
        std::vector<XCDriverControl*> rowBoxes;
        std::vector<int> weights;
        // Tells a second row that the model has, but which found no box, from one the model does
        // not have at all. Only the first can be kept empty.
        bool rowDeclared = false;
        for (size_t c = 0; c < columns; ++c) {
            if (layout.columns[c].pageRow != row)
                continue;
            rowDeclared = true;
            // The weight is pushed only together with its box, which keeps the two vectors
            // parallel when a box is missing.
            if (boxes[c]) {
                rowBoxes.push_back(boxes[c]);
                weights.push_back(layout.columns[c].weight);
            }
        }
        XCDriverLayout* line = buildWeightedRow(rowBoxes, weights, layout.leadingGap);
        // The first row always stands (empty for a device without
        // variables); the second as the model says.
        if (!line && (row == 0 || (rowDeclared && layout.keepEmptySecondRow)))
            line = new XCDriverLayoutHorizontal(metrics);
        if (line)
            pageRows.push_back(line);
    }

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(newStatusWidget(), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    // Row 0 always adds a line, so the divisor is 1 or 2 and each line gets a share of 100 or 50.
    // With keepEmptySecondRow the first row therefore stays at 50 even when the second holds
    // nothing.
    const int rowShare = 100 / static_cast<int>(pageRows.size());
    for (XCDriverLayout* line : pageRows) {
        column->addOwnedLayout(line, rowShare);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column);
    return 1;
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildRow(RowKind kind, int n, bool analog) {
    switch (kind) {
    case RowCounter:
        return buildCounterRow(n);
    case RowTimeCounter:
        return buildTimeCounterRow(n);
    case RowFlow:
        return buildFlowRow(n, analog);
    case RowNarrowFlow: {
        // The value keeps the contact width even when no contact image was
        // found, so that it stays visible.
        const int width = stateImageWidth != 0 ? stateImageWidth : metrics->pixelsToMillimetres(52).cx;
        // A label share of 100 beside a fixed width is the geometry of buildDigitalRow, so the
        // values line up like the contacts do in their box.
        return buildValueRow(L"F", n, analog, L"F", 100, width);
    }
    case RowAnalogInput:
        return buildAnalogInputRow(n, analog);
    case RowInput:
        return buildInputRow(n);
    case RowOutput:
        return buildDigitalRow(n, false);
    case RowSwitchedOutput:
        return buildOutputRow(n);
    }
    // Reached only for a value outside the enumeration. A new row kind needs its own case above,
    // or its channels all count as missing.
    return nullptr;
}

// A counter stays a text value in the analog form too and carries no limits; the same goes for the
// time counter.
XCDriverLayout* XCViewXmlCreatorConcentrator::buildCounterRow(int n) {
    return buildValueRow(L"C", n, false, nullptr, 55, 45);
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildTimeCounterRow(int n) {
    return buildValueRow(L"CT", n, false, nullptr, 55, 45);
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildFlowRow(int n, bool analog) {
    return buildValueRow(L"F", n, analog, L"F", 55, 45);
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildAnalogInputRow(int n, bool analog) {
    return buildValueRow(L"AI", n, analog, L"AI", 55, 45);
}

// The label is made first and serves as the test for the channel: without it there is no row. The
// layout is created only once both widgets exist, so the early returns have no half-filled row to
// undo.
XCDriverLayout* XCViewXmlCreatorConcentrator::buildValueRow(const wchar_t* code, int n, bool bar,
                                                            const wchar_t* limitPrefix, int labelShare,
                                                            int valueSize) {
    const XCWString id = variableId(concentratorChannelCode(code, n));
    XCDriverControl* label = newDescriptionLabel(id, true);
    if (!label)
        return nullptr;
    XCDriverControl* value = bar ? newBarWidget(id, 0, nullptr) : newValueWidget(id, 0, nullptr);
    if (!value) {
        // The label belongs to no layout yet, so it has to be deleted here.
        delete label;
        return nullptr;
    }
    if (bar)
        value->addText(L" ");
    if (limitPrefix) {
        SVariableLimitData limits;
        limits.flags = 6;
        // The limits are looked up under the prefix and the channel number, for example "AI2", and
        // not under the variable id that the widgets use.
        limits.code = concentratorChannelCode(limitPrefix, n);
        std::vector<XCDriverControl*> widgets{value};
        applyVariableLimits(widgets, limits, XCWString());
    }
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addControl(label, labelShare, true);
    row->addGap(kSizeSymbol1);
    row->addControl(value, valueSize, true);
    row->addGap(kSizeSymbol1);
    return row;
}

XCDriverControl* XCViewXmlCreatorConcentrator::newContactState(const XCWString& id) {
    return newImageCondition(id, openImageId, 0, closedImageId, 0);
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildInputRow(int n) {
    return buildDigitalRow(n, true);
}

XCDriverLayout* XCViewXmlCreatorConcentrator::buildDigitalRow(int n, bool input) {
    const XCWString id = variableId(concentratorChannelCode(input ? L"DI" : L"DO", n));
    XCDriverControl* label = newDescriptionLabel(id, false);
    if (!label)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addControl(label, 100, true);
    row->addGap(kSizeSymbol1);
    row->addControl(newContactState(id), stateImageWidth, true);
    row->addGap(kSizeSymbol1);
    return row;
}

// Shows the contact state of the output followed by three buttons that set it. For channel 2 the
// buttons write 0 to "DO2", 1 to "DO2" and 1 to "DOP2".
XCDriverLayout* XCViewXmlCreatorConcentrator::buildOutputRow(int n) {
    const XCWString id = variableId(concentratorChannelCode(L"DO", n));
    XCDriverControl* label = newDescriptionLabel(id, false);
    if (!label)
        return nullptr;
    setHeaderFont(*label);
    struct Button {
        int textId;
        const wchar_t* code;
        double value;
    };
    const Button buttons[] = {{24524, L"DO", 0.0}, {35094, L"DO", 1.0}, {34205, L"DOP", 1.0}};
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    // The label's 45, three buttons of 10 and the closing gap of 25 add up to 100. A further
    // button has to take its share from one of the others.
    row->addControl(label, 45, true);
    row->addGap(kSizeSymbol4);
    row->addControl(newContactState(id), stateImageWidth, true);
    row->addGap(kSizeSymbol0);
    for (const Button& b : buttons) {
        XCDriverControlForceValues* button = new XCDriverControlForceValues();
        setCentredFont(*button);
        button->addText(textId(b.textId).data());
        button->addTooltipText(textId(b.textId).data());
        button->addVariable(variableId(concentratorChannelCode(b.code, n)).data(), b.value, true);
        row->addControl(button, 10, true);
        row->addGap(kSizeSymbol1);
    }
    row->addGap(25);
    return row;
}

XCDriverLayout* XCViewXmlCreatorConcentrator::newEmptyLine(bool horizontal) const {
    // The casts give both branches the common base type, without which the conditional expression
    // would not compile.
    XCDriverLayout* line = horizontal ? static_cast<XCDriverLayout*>(new XCDriverLayoutHorizontal(metrics))
                                      : static_cast<XCDriverLayout*>(new XCDriverLayoutVertical(metrics));
    line->addGap(100);
    return line;
}

// Bar rows always take the tall row height.
XCDriverControl* XCViewXmlCreatorConcentrator::buildBarRowsBox(int captionId,
                                                               std::vector<XCDriverLayout*>& rows) {
    return buildBox(captionId, rows, true, true);
}

XCDriverControl* XCViewXmlCreatorConcentrator::buildRowsBox(int captionId, std::vector<XCDriverLayout*>& rows,
                                                            bool tall) {
    return buildBox(captionId, rows, false, tall);
}

// Stacks a top margin, the rows with their gaps and a bottom margin in one column. The style picks
// the margins and gaps, and in each style the top and bottom switches must be changed together,
// because their shares are meant to complete each other.
XCDriverControl* XCViewXmlCreatorConcentrator::buildBox(int captionId, std::vector<XCDriverLayout*>& rows,
                                                        bool bars, bool tall) {
    if (rows.empty())
        return nullptr;
    const int k = static_cast<int>(rows.size());
    // Shares for BoxSpread: k rows leave a = k + 1 spaces of b each, and the remainder r is split
    // between top and bottom. For 6 rows b is 14, r is 2 and c is 1: 15 on top, five times 14
    // between, 15 below, 100 in all. For 8 rows it is 11, seven times 11, and 12.
    const int a = k + 1, b = 100 / a, r = 100 - a * b, c = r / 2;
    // Looks at the place of channel 3 and not at the number of rows: with channels 1, 2 and 4
    // present the box still counts as having no third.
    const bool noThird = rows.size() < 3 || rows[2] == nullptr;
    // Bars and tall text rows take three and a half font heights, other
    // text rows one; an empty place is a line of that height (horizontal
    // in a bar box).
    const int rowHeight = tall ? kSizeSymbol7 : kSizeSymbol1;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    switch (layout.boxStyle) {
    case BoxCentred:
        column->addGap(50);
        break;
    case BoxSpread:
        // Bar boxes put the fixed gap before the share and text boxes after it, here and between
        // the rows; the total is the same.
        if (bars) {
            column->addGap(kSizeSymbol1);
            column->addGap(b + c);
        } else {
            column->addGap(b + c);
            column->addGap(kSizeSymbol1);
        }
        break;
    case BoxBalanced:
        if (noThird) {
            // Together with the bottom margin the shares make 100: 40 + 10 + 50 for bars, 40 + 20
            // + 40 for tall text, 55 + 5 + 40 for normal text. With a third channel they are 50 +
            // 50 and 50 + 10 + 40.
            column->addGap(bars || tall ? 40 : 55);
            column->addOwnedLayout(newEmptyLine(bars), rowHeight);
        } else {
            column->addGap(50);
        }
        break;
    }
    bool anyRow = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        XCDriverLayout* row = rows[i];
        if (layout.boxStyle == BoxBalanced) {
            // A missing channel is left out.
            if (!row)
                continue;
            // Goes by the channel's place, so channel 2 gets this gap even when channel 1 was left
            // out.
            if (i > 0)
                column->addGap(kSizeSymbol2);
        } else if (i > 0 && layout.boxStyle == BoxSpread) {
            column->addGap(bars ? kSizeSymbol1 : b);
            column->addGap(bars ? b : kSizeSymbol1);
        } else if (i > 0) {
            column->addGap(kSizeSymbol0);
        }
        if (!row) {
            // The placeholder keeps the later channels at the height they have in the neighbouring
            // boxes. It does not count as a row for anyRow.
            column->addOwnedLayout(newEmptyLine(bars), rowHeight);
            continue;
        }
        anyRow = true;
        if (tall && !bars) {
            // A text row centred in a slot of a bar row's height.
            XCDriverLayout* slot = new XCDriverLayoutVertical(metrics);
            slot->addGap(50);
            slot->addOwnedLayout(row, kSizeSymbol1);
            slot->addGap(50);
            column->addOwnedLayout(slot, kSizeSymbol7);
        } else {
            column->addOwnedLayout(row, rowHeight);
        }
    }
    // The rows now belong to the column. Emptying the caller's list keeps it from using or
    // deleting them again.
    rows.clear();
    switch (layout.boxStyle) {
    case BoxCentred:
        column->addGap(50);
        break;
    case BoxSpread:
        column->addGap(kSizeSymbol1);
        // The bottom share is b plus the part of the remainder not used on top, r - c.
        column->addGap(r + b - c);
        break;
    case BoxBalanced:
        if (bars) {
            if (noThird)
                column->addGap(10);
            column->addGap(50);
        } else {
            column->addGap(noThird ? (tall ? 20 : 5) : 10);
            column->addGap(40);
        }
        break;
    }
    // A list that held only null entries arrives here with anyRow false, unlike an empty list,
    // which returned at the start.
    return finishRowsBox(captionId, column, anyRow);
}
