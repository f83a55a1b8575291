/*
 * Turns a device's variables into layout trees for list views. collectEntries picks names from the
 * driver's table and readEntry fills an entry for each; buildPagedRows then sorts the entries,
 * makes their value rows, cuts these into pages and frames the result. Rows and entries are
 * matched by index from the sort onward, so neither list may be reordered alone. The trees are
 * built from raw pointers, and a layout added as owned belongs to its parent from then on. The
 * creator is held by reference and must outlive this object.
 */
#include "views/framework/XCViewPagedRows.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCXmlCreatorView.h"

namespace {

// The limits of a listed variable: maximum and minimum, under its own code.
enum : int { PagedRows_kLimitFlags = 6 };

// Captions: "MS Sans serif" 8, normal, left; values the same in bold, right.
void pagedRowsCaptionFont(XCDriverControl& widget) {
    widget.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                   XCDriverControlFont::Center, 0, XCDriverControlFont::MaskDefault);
}

void pagedRowsValueFont(XCDriverControl& widget) {
    widget.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Right,
                   XCDriverControlFont::Center, 0, XCDriverControlFont::MaskDefault);
}

// The entry's caption: the description, and " (unit)" when it has a unit
// text.
void pagedRowsCaption(XCDriverControl& widget, const XCViewVariableEntry& entry, bool withUnit) {
    // The stored description goes in here, not the resolved text, which serves for sorting and
    // page titles.
    widget.addTextFromXml(entry.description.data());
    if (!withUnit)
        return;
    XCWString unit;
    formatUnitText(unit, entry.info.unit, entry.info.displayUnitsFactor);
    if (unit.isEmpty())
        return;
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

void pagedRowsLimits(XCXmlCreatorView& creator, XCDriverControl* widget, const XCViewVariableEntry& entry) {
    XCXmlCreatorView::SVariableLimitData limits;
    limits.flags = PagedRows_kLimitFlags;
    // The limits are looked up by the bare variable name, without the device prefix that entry.id
    // carries.
    limits.code = entry.name;
    std::vector<XCDriverControl*> widgets{widget};
    creator.applyVariableLimits(widgets, limits, XCWString());
}

} // namespace

XCViewPagedRows::XCViewPagedRows(XCXmlCreatorView& c) : creator(c) {}

// On false, out may already be partly written, so callers use it only after true.
bool XCViewPagedRows::readEntry(XCDriver* device, const XCWString& name, XCViewVariableEntry& out) {
    if (device == nullptr)
        return false;
    XCDriver::VariableHandle handle = 0;
    if (!device->getVariableHandle(name.data(), handle))
        return false;
    const bool found = device->getVariableInfoByHandle(handle, out.info);
    // Released before the result is tested, so that success and failure both give the handle back.
    device->releaseVariableHandle(handle);
    if (!found || out.info.name == nullptr)
        return false;
    out.name = XCWString(out.info.name);
    out.description = XCString(out.info.description != nullptr ? out.info.description : "");
    // The name and description have been copied above; clearing the pointers keeps later code from
    // following them into the driver's table.
    out.info.name = nullptr;
    out.info.description = nullptr;
    // The id is written whole, however long the names are.
    out.id = device->getName();
    // Device "D1" and variable "U" give "D1.U", the form the value and bar widgets are bound by.
    out.id += L".";
    out.id += out.name;
    resolveTextXml(out.description.data(), out.text);
    return true;
}

// Appends to out without clearing it, so several calls can fill one list.
void XCViewPagedRows::collectEntries(XCDriver* device, const std::function<bool(const XCVSVariable&)>& pick,
                                     std::vector<XCViewVariableEntry>& out) {
    if (device == nullptr)
        return;
    // Only names are gathered under the permit, as copies, so nothing points into the table once
    // the permit is released. readEntry then looks up each one by name.
    std::vector<XCWString> names;
    // When the permit is not obtained within the wait, names stays empty and the caller sees the
    // same result as for a device without matches.
    if (device->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        if (const XCDriverVars* table = device->getVariables()) {
            for (auto it = table->begin(); it != table->end(); ++it)
                if (it->second != nullptr && pick(*it->second))
                    names.push_back(XCWString(it->second->getName()));
        }
        device->releaseUse();
    }
    for (const XCWString& name : names) {
        XCViewVariableEntry entry;
        // A variable that can no longer be read by now is dropped without a sign to the caller.
        if (readEntry(device, name, entry))
            out.push_back(entry);
    }
}

bool XCViewPagedRows::compareVariableEntriesByText(const XCViewVariableEntry& a,
                                                   const XCViewVariableEntry& b) {
    // Compares character codes, not language order or numbers: "Row 10" comes before "Row 2", and
    // "Z" before "a".
    return std::wcscmp(a.text.data(), b.text.data()) < 0;
}

void XCViewPagedRows::sortByText(std::vector<XCViewVariableEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), &XCViewPagedRows::compareVariableEntriesByText);
}

XCDriverLayout* XCViewPagedRows::buildPagedRows(std::vector<XCViewVariableEntry>& entries, bool numeric) {
    if (entries.empty())
        return nullptr;
    // This reorders the caller's own vector. It must precede buildValueRows, because the page
    // titles are later read from entries at the row positions.
    sortByText(entries);
    std::vector<XCDriverLayout*> rows = buildValueRows(entries, numeric);
    std::vector<XCDriverLayout*> pages;
    std::vector<XCWString> titles;
    buildPageLayouts(entries, rows, pages, titles);
    return buildPagesTab(pages, titles);
}

XCDriverLayout* XCViewPagedRows::buildValueRow(const XCViewVariableEntry& entry, bool numeric) {
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    pagedRowsCaptionFont(*caption);
    XCDriverControlValue* value = new XCDriverControlValue();
    pagedRowsValueFont(*value);
    const SelectionTypeSet mask = XCSelectionOffer::typesOf(entry.info.flags);
    if (numeric) {
        // The difference of the two factors is what the widget gets: a unitsFactor of 0 and a
        // displayUnitsFactor of 3 give -3.
        value->setVariableWithBase(entry.id.data(), mask,
                                   entry.info.unitsFactor - entry.info.displayUnitsFactor,
                                   entry.info.displayDecimals, 10);
        pagedRowsLimits(creator, value, entry);
    } else {
        value->setVariableWithBase(entry.id.data(), mask, 0, 0, 10);
    }
    pagedRowsCaption(*caption, entry, numeric);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(creator.getMetrics());
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 70, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 30, true);
    row->addGap(kSizeSymbol0);
    return row;
}

std::vector<XCDriverLayout*> XCViewPagedRows::buildValueRows(const std::vector<XCViewVariableEntry>& entries,
                                                             bool numeric) {
    std::vector<XCDriverLayout*> rows;
    for (const XCViewVariableEntry& entry : entries)
        rows.push_back(buildValueRow(entry, numeric));
    return rows;
}

XCDriverControl* XCViewPagedRows::buildBarBox(const XCViewVariableEntry& entry) {
    XCDriverControlBar* bar = new XCDriverControlBar();
    pagedRowsValueFont(*bar);
    bar->addText(L"  ");
    bar->addVariable(entry.id.data(), XCSelectionOffer::typesOf(entry.info.flags),
                     entry.info.unitsFactor - entry.info.displayUnitsFactor, entry.info.displayDecimals, 4,
                     XCDriverControlFont::Center);
    pagedRowsLimits(creator, bar, entry);
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(creator.getMetrics());
    inner->addGap(50);
    inner->addControl(bar, kSizeSymbol7, true);
    inner->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    pagedRowsCaptionFont(*box);
    pagedRowsCaption(*box, entry, true);
    return box;
}

void XCViewPagedRows::addBarBoxRows(XCDriverLayout& column, const std::vector<XCViewVariableEntry>& entries) {
    const XCDriverLayoutMetrics* metrics = creator.getMetrics();
    // The symbolic size is resolved first and its height then converted to millimetres. Without
    // metrics the height is 0, but the rows are still added.
    const int rowHeight = metrics != nullptr
                              ? 2 * metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol7).cy).cy
                              : 0;
    // Seven entries give groups starting at 0, 3 and 6, the last with one box.
    for (size_t i = 0; i < entries.size(); i += 3) {
        std::vector<XCDriverControl*> boxes;
        for (size_t k = i; k < std::min(i + 3, entries.size()); ++k)
            boxes.push_back(buildBarBox(entries[k]));
        // The gap is added only once there is a row, so a null row leaves no stray gap in the
        // column.
        if (XCDriverLayout* row = creator.buildRowOfUpToThree(boxes, false)) {
            column.addGap(kSizeSymbol0);
            column.addOwnedLayout(row, rowHeight);
        }
    }
}

XCDriverLayout* XCViewPagedRows::buildFramedContent(XCDriverControl* widget) {
    const XCDriverLayoutMetrics* metrics = creator.getMetrics();
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addControl(widget, 100, true);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* frame = new XCDriverLayoutVertical(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(middle, 100);
    frame->addGap(kSizeSymbol0);
    return frame;
}

void XCViewPagedRows::writeTextPage(XmlNode* root, XCDriverLayout* statusRow, XCDriverLayout* content) {
    const XCDriverLayoutMetrics* metrics = creator.getMetrics();
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addOwnedLayout(content, 100);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(statusRow, kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(middle, 100);
    column->addGap(kSizeSymbol0);
    // The outermost layout lives on the stack, as the tree is needed only until writeXml has put
    // it under root. The caller must not use or delete statusRow or content after this call.
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

XCDriverLayout* XCViewPagedRows::newFiller() {
    XCDriverLayoutHorizontal* filler = new XCDriverLayoutHorizontal(creator.getMetrics());
    filler->addGap(100);
    return filler;
}

// first + count must not exceed rows.size(). The placed pointers stay in the vector although the
// column now owns them, so a row must not be placed twice or deleted through the vector.
XCDriverLayout* XCViewPagedRows::buildCenteredColumn(std::vector<XCDriverLayout*>& rows, size_t first,
                                                     size_t count, size_t slots) {
    const int n = static_cast<int>(slots);
    // There is one gap more than there are slots. With 15 slots the step is 100 / 16 = 6 and the
    // rest 100 - 96 = 4, split 2 and 2; with 10 slots the step is 9 and the rest 1, which goes
    // entirely below. From 100 slots on the step would be 0.
    const int step = 100 / (n + 1);
    const int rest = 100 - (n + 1) * step;
    const int top = rest / 2;
    const int bottom = rest - top;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(creator.getMetrics());
    if (top != 0)
        column->addGap(top);
    for (size_t k = 0; k < slots; ++k) {
        column->addGap(step);
        // Fillers take up the places past count, so a short column keeps the same steps as a full
        // one.
        column->addOwnedLayout(k < count ? rows[first + k] : newFiller(), kSizeSymbol1);
    }
    column->addGap(step);
    if (bottom != 0)
        column->addGap(bottom);
    return column;
}

// entries and rows must have the same length and order, since a page's title comes from the
// entries at its first and last row. pages and titles grow together, one of each per page.
void XCViewPagedRows::buildPageLayouts(const std::vector<XCViewVariableEntry>& entries,
                                       std::vector<XCDriverLayout*>& rows,
                                       std::vector<XCDriverLayout*>& pages, std::vector<XCWString>& titles) {
    const XCDriverLayoutMetrics* metrics = creator.getMetrics();
    const size_t total = rows.size();
    for (size_t i = 0; i < total;) {
        // With 31 rows the first page takes 0 to 29 and the second only row 30, whose title is
        // then that single text without a dash.
        const size_t e = std::min(i + static_cast<size_t>(kRowsPerPage), total);
        const size_t n = e - i;
        XCWString title(entries[i].text);
        if (n > 1) {
            title += L" - ";
            title += entries[e - 1].text;
        }
        XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
        if (n <= static_cast<size_t>(kRowsPerColumn)) {
            page->addGap(25);
            page->addOwnedLayout(buildCenteredColumn(rows, i, n, n), 50);
            page->addGap(25);
        } else {
            // The left column takes the odd row: 17 rows give 9 on the left and 8 on the right.
            // The right column is still built with 9 slots, one of them a filler, so that rows of
            // both columns line up.
            const size_t a = (n + 1) / 2;
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(buildCenteredColumn(rows, i, a, a), 50);
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(buildCenteredColumn(rows, i + a, n - a, a), 50);
            page->addGap(kSizeSymbol0);
        }
        pages.push_back(page);
        titles.push_back(title);
        i = e;
    }
}

// Expects at least one page, which buildPagedRows ensures by returning early for no entries, and
// one title per page.
XCDriverLayout* XCViewPagedRows::buildPagesTab(std::vector<XCDriverLayout*>& pages,
                                               const std::vector<XCWString>& titles) {
    const XCDriverLayoutMetrics* metrics = creator.getMetrics();
    XCDriverLayout* content = nullptr;
    // A single page needs no tab, and its title is not shown.
    if (pages.size() == 1) {
        content = pages.front();
    } else {
        XCDriverControlTab* tab = new XCDriverControlTab();
        for (size_t k = 0; k < pages.size(); ++k) {
            XCDriverControlTab::Sheet* sheet = tab->addSheet(pages[k], nullptr);
            tab->addSheetText(sheet, titles[k].data());
            sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                        XCDriverControlFont::Center);
        }
        XCDriverLayoutHorizontal* around = new XCDriverLayoutHorizontal(metrics);
        around->addGap(kSizeSymbol0);
        around->addControl(tab, 100, true);
        around->addGap(kSizeSymbol0);
        // Either way content is one layout, so the frame below is the same with and without a tab.
        content = around;
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(content, 100);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* result = new XCDriverLayoutHorizontal(metrics);
    result->addGap(kSizeSymbol0);
    result->addOwnedLayout(column, 100);
    result->addGap(kSizeSymbol0);
    return result;
}
