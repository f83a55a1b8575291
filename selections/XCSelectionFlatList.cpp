/*
 * Turns fixed lists of variable codes into the tabs of a selection document. The request and limit
 * given to setRequest decide which codes the offer accepts and whether a page gets a select-all
 * check, so they must be set before pages are built. write creates the root and the images, asks
 * buildPage for a page per sheet, skips the null ones and ends with the tab frame.
 */
#include "selections/XCSelectionFlatList.h"

#include <vector>

#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// Until setRequest is called, the offer works on an empty request set and the limit is that of
// several variables. Without metrics the row height stays 0.
XCSelectionFlatList::XCSelectionFlatList(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : m_driver(driver), m_metrics(metrics), m_offer(driver, SelectionTypeSet()),
      m_selectionLimit(kMultipleChoice), m_rowHeight(0) {
    if (metrics != nullptr)
        m_rowHeight = metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol1).cy).cy;
}

// One of the three bits is enough: a request with the event bit among others still gets 1, and
// only a request with none of them gets 50.
int XCSelectionFlatList::selectionLimitOf(const SelectionTypeSet& request) {
    const bool single = request.test(XCSelectionCallbackContract::kEventBit) ||
                        request.test(XCSelectionCallbackContract::kScadaBit) ||
                        request.test(XCSelectionCallbackContract::kReportBit);
    return single ? kSingleChoice : kMultipleChoice;
}

void XCSelectionFlatList::setRequest(const SelectionTypeSet& request, int selectionLimit) {
    m_offer.setRequest(request);
    m_selectionLimit = selectionLimit;
}

XCDriverLayout* XCSelectionFlatList::buildPage(const XCSelectionFlatSheet& sheet) {
    XCDriverControlCheck* selectAll = nullptr;
    if (m_selectionLimit >= 2) {
        selectAll = XCSelectionChecks::selectAll();
        XCSelectionDocument::setFont(selectAll, 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                     XCDriverControlFont::Center);
    }
    std::vector<XCDriverControlCheck*> checks;
    for (size_t i = 0; i < sheet.codeCount; ++i) {
        const XCWString reference = m_offer.referenceOf(XCWString(sheet.codes[i]));
        if (!m_offer.offers(reference))
            continue;
        checks.push_back(XCSelectionCheckGrid::describedCheck(reference, m_offer.info().description));
        // Collects only references that also got a check of their own, so select-all and the
        // visible checks stay in step.
        if (selectAll != nullptr)
            selectAll->addVariable(reference.data());
    }
    // An empty page has to leave here, because the share below divides by the number of checks. No
    // layout holds selectAll yet, so it is deleted by hand; that does nothing when it is null.
    if (checks.empty()) {
        delete selectAll;
        return nullptr;
    }
    const int n = static_cast<int>(checks.size());
    // Integer division leaves a remainder, which goes above and below the checks so that the
    // percentages still add up to 100. Seven checks get 14 each and leave 2, one above and one
    // below; three get 33 each and leave 1, which goes below because top is 0.
    const int share = 100 / n;
    const int rest = 100 - n * share;
    const int top = rest / 2;
    XCDriverLayoutVertical* list = new XCDriverLayoutVertical(m_metrics);
    if (selectAll != nullptr) {
        list->addGap(kSizeSymbol0);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
        row->addGap(35);
        row->addControl(selectAll, 30, true);
        row->addGap(35);
        list->addOwnedLayout(row, m_rowHeight);
        list->addGap(kSizeSymbol0);
    }
    if (top != 0)
        list->addGap(top);
    for (size_t i = 0; i < checks.size(); ++i) {
        if (i > 0)
            list->addGap(kSizeSymbol0);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
        row->addGap(35);
        row->addControl(checks[i], 65, true);
        list->addOwnedLayout(row, share);
    }
    if (rest - top != 0)
        list->addGap(rest - top);
    return XCSelectionCheckGrid::frameSheet(list, m_metrics);
}

int XCSelectionFlatList::write(XmlDocument& document, const XCSelectionFlatSheet* sheets, size_t sheetCount) {
    XmlNode* root = XCSelectionDocument::createRoot(document, m_driver);
    // The images belong to every selection document, although no check of
    // the flat form shows them.
    XCSelectionDocument::writeCheckImages(root);
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (size_t i = 0; i < sheetCount; ++i) {
        // A sheet without offered codes gets no tab; the others keep the order of the array.
        XCDriverLayout* page = buildPage(sheets[i]);
        if (page != nullptr)
            XCSelectionDocument::addSheet(*tab, page, L"", sheets[i].captionId);
    }
    XCSelectionDocument::writeTabFrame(root, tab, m_metrics);
    return 1;
}
