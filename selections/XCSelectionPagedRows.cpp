/*
 * Turns a driver's own variable table into pages of check rows. The steps build on each other:
 * collectNames copies candidate names, offered makes a record of each one that meets the request,
 * sortByText orders the records, and buildPages cuts them into pages. The methods share no state;
 * all they pass on is in the names and records.
 */
#include "selections/XCSelectionPagedRows.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

std::vector<XCWString>
XCSelectionPagedRows::collectNames(XCDriver* driver, const std::function<bool(const XCVSVariable&)>& keep) {
    std::vector<XCWString> names;
    // A null driver and a permit that did not come in time both give an empty list, which the
    // caller cannot tell from a driver with no matching variable.
    if (driver == nullptr || !driver->acquireUse(static_cast<int>(XCDriver::kLockWaitMs)))
        return names;
    // keep() runs while the permit is held, so it should be short; the names are copied out before
    // the permit is released.
    if (const XCDriverVars* table = driver->getVariables())
        for (const auto& entry : *table)
            if (entry.second != nullptr && keep(*entry.second))
                names.emplace_back(entry.second->getName());
    driver->releaseUse();
    return names;
}

bool XCSelectionPagedRows::offered(XCDriver* driver, const XCWString& name, const SelectionTypeSet& request,
                                   Record& record) {
    XCDriver::VariableHandle handle = 0;
    if (!driver->getVariableHandle(name.data(), handle))
        return false;
    VariableInfo info;
    const bool found = driver->getVariableInfoByHandle(handle, info);
    // Given back before the result is judged, so the refusal below cannot leave the handle open.
    driver->releaseVariableHandle(handle);
    if (!found || info.name == nullptr || !XCSelectionOffer::flagsMeet(info.flags, request))
        return false;
    record.reference = driver->getName();
    record.reference += L".";
    record.reference += info.name;
    record.description = info.description != nullptr ? info.description : "";
    resolveTextXml(info.description, record.text);
    return true;
}

void XCSelectionPagedRows::sortByText(std::vector<Record>& records) {
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::wcscmp(a.text.data(), b.text.data()) < 0;
    });
}

int XCSelectionPagedRows::rowsForCount(int n) {
    if (n <= 0)
        return 0;
    int rows = n;
    // Divides n itself each time, not the last result: 40 gives 20, then 13. Division rounds down,
    // so 31 gives 15, and buildPages then cuts pages of 15, 15 and 1.
    for (int divisor = 2; rows > kDefaultRowsPerPage; ++divisor)
        rows = n / divisor;
    return rows;
}

XCDriverLayout* XCSelectionPagedRows::tabFrame(XCDriverControlTab* tab,
                                               const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addControl(tab, 100, true);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* frame = new XCDriverLayoutVertical(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(middle, 100);
    frame->addGap(kSizeSymbol0);
    return frame;
}

XCDriverLayout* XCSelectionPagedRows::buildPages(const std::vector<Record>& records, int rowsPerPage,
                                                 const XCDriverLayoutMetrics* metrics) {
    if (records.empty())
        return nullptr;
    // At least one row per page: with a step of 0 the loop below would never advance.
    const size_t perPage = static_cast<size_t>(std::max(rowsPerPage, 1));
    std::vector<std::pair<XCDriverLayout*, XCWString>> pages;
    for (size_t first = 0; first < records.size(); first += perPage) {
        const size_t end = std::min(first + perPage, records.size());
        XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
        // This gap of 50 and the equal one after the rows keep a short page centred vertically.
        page->addGap(50);
        for (size_t i = first; i < end; ++i) {
            const Record& record = records[i];
            XCDriverControlCheck* label = XCSelectionChecks::multi();
            label->addVariable(record.reference.data());
            label->addTextFromXml(record.description.data());
            XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(kSizeSymbol0);
            row->addControl(label, 80, true);
            row->addGap(kSizeSymbol0);
            row->addControl(XCSelectionChecks::cell(record.reference), 20, true);
            row->addGap(kSizeSymbol0);
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(row, kSizeSymbol4);
        }
        page->addGap(kSizeSymbol0);
        page->addGap(50);
        // The title names the first and last text of the page, which is a meaningful range only if
        // the records were sorted before. A page with one record carries its text alone.
        XCWString title(records[first].text);
        if (end - first > 1) {
            title += L" - ";
            title += records[end - 1].text;
        }
        pages.emplace_back(page, title);
    }
    // A single page goes back bare: no tab, no frame, and its title is dropped.
    if (pages.size() == 1)
        return pages.front().first;
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const auto& page : pages) {
        // The sheet starts with an empty caption and gets its title as a separate text; the tab
        // takes the sheets in page order.
        XCDriverControlTab::Sheet* sheet = tab->addSheet(page.first, L"");
        tab->addSheetText(sheet, page.second.data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return tabFrame(tab, metrics);
}
