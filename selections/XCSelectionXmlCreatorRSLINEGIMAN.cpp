/*
 * Builds the counter sheet of one module type in two columns of check boxes. buildModuleSelection
 * first looks up all the counter names, then has the base class make boxes for those the request
 * accepts, and finally lays them out in a tab. Looking up names first means that a missing counter
 * ends the work before any control is allocated.
 */
#include "selections/XCSelectionXmlCreatorRSLINEGIMAN.h"

#include <memory>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/logMessage.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Sizes the name array and is halved for the columns, so it has to stay even.
const int kGimanCounters = 20;
const int kCountersCaption = 487;

} // namespace

XCSelectionXmlCreatorRSLINEGIMAN::XCSelectionXmlCreatorRSLINEGIMAN(XCDriver* gateway,
                                                                   XCDriverRSLineModule* module,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorRSLINEModule(gateway, module, metrics) {}

XCSelectionXmlCreatorRSLINEGIMAN::~XCSelectionXmlCreatorRSLINEGIMAN() = default;

XCSelectionXmlCreatorRSLINEModule*
XCSelectionXmlCreatorRSLINEGIMAN::create(XCDriver* gateway, XCDriverRSLineModule* module,
                                         const XCDriverLayoutMetrics* metrics) {
    return new XCSelectionXmlCreatorRSLINEGIMAN(gateway, module, metrics);
}

XCDriverLayoutHorizontal*
XCSelectionXmlCreatorRSLINEGIMAN::buildModuleSelection(const SelectionTypeSet& request) {
    mask = request;
    XCWString names[kGimanCounters];
    for (int index = 1; index <= kGimanCounters; ++index) {
        // Indexes count from 1 and slots from 0: counter 20 lands in names[19]. Without a module
        // the name is empty, so the first turn already logs and returns.
        names[index - 1] = variableNameByParts(XCDriverRSLineModule::kFamilyCounter, index);
        if (names[index - 1].isEmpty()) {
            // A module whose table does not match its model is left out of
            // the gateway's selection; the request is still answered.
            logMessage(LogErr, L"ERROR: MODULE %ls.%ls HAS NO COUNTER %d XCSelectionXmlCreatorRSLINEGIMAN:%d",
                       gatewayName.data(), module != nullptr ? module->getName().data() : L"", index,
                       __LINE__);
            return nullptr;
        }
    }
    // Makes the name function of one column. With first 10, index 1 reads names[10], which is
    // counter 11. The inner function copies first, since it is used after the outer call has
    // ended; names is held by reference and lives until this method returns.
    const auto nameOf = [&names](int first) {
        return [&names, first](int index) { return names[first + index - 1]; };
    };
    // Counters that are not offered are left out, so the columns can differ in length.
    std::vector<XCDriverControlCheck*> left = indexedChecks(kGimanCounters / 2, nameOf(0));
    std::vector<XCDriverControlCheck*> right = indexedChecks(kGimanCounters / 2, nameOf(kGimanCounters / 2));
    std::unique_ptr<XCDriverControlTab> tab(new XCDriverControlTab());
    if (!left.empty() && !right.empty()) {
        // The widths 10, 30, 20, 30 and 10 fill 100, with the wider gap between the columns.
        XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
        page->addGap(10);
        page->addOwnedLayout(
            XCSelectionDocument::spreadEvenly(
                metrics, std::vector<XCDriverControl*>(left.begin(), left.end()), kSizeSymbol1, false),
            30);
        page->addGap(20);
        page->addOwnedLayout(
            XCSelectionDocument::spreadEvenly(
                metrics, std::vector<XCDriverControl*>(right.begin(), right.end()), kSizeSymbol1, false),
            30);
        page->addGap(10);
        addSheet(*tab, page, kCountersCaption);
    } else {
        // One column alone makes no sheet.
        for (XCDriverControlCheck* check : left)
            delete check;
        for (XCDriverControlCheck* check : right)
            delete check;
    }
    // Ownership of the tab passes to the frame. Reached without a sheet as well, in which case the
    // frame holds an empty tab.
    return frame(tab.release());
}
