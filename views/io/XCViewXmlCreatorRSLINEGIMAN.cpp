#include "views/io/XCViewXmlCreatorRSLINEGIMAN.h"

#include <vector>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Counters, inputs and the command by family.
const XCViewXmlCreatorRSLINEIoModule::RowStyle kGimanRows = {
    30,
    20,
    false,
    24544,
    {XCDriverRSLineModule::kFamilyCounter, XCDriverRSLineModule::kFamilyDigitalInput, 0, 0, 0, 0, 0,
     XCViewXmlCreatorRSLINEIoModule::kFamilyModuleCommand}};
const int kGimanChannels = 20;

} // namespace

XCViewXmlCreatorRSLINEGIMAN::XCViewXmlCreatorRSLINEGIMAN(XCDriver* owner, XCDriverRSLineModule* module,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorRSLINEIoModule(owner, module, metrics, kGimanRows) {}

XCViewXmlCreatorRSLINEModule* XCViewXmlCreatorRSLINEGIMAN::create(XCDriver* owner,
                                                                  XCDriverRSLineModule* module,
                                                                  const XCDriverLayoutMetrics* metrics) {
    return new XCViewXmlCreatorRSLINEGIMAN(owner, module, metrics);
}

XCDriverLayout* XCViewXmlCreatorRSLINEGIMAN::moduleContent(bool) {
    // Four columns of ten rows: counters 1-10, inputs 1-10, counters 11-20,
    // inputs 11-20; a missing row leaves only its gap.
    XCDriverLayout* columns[4];
    for (int c = 0; c < 4; ++c) {
        columns[c] = new XCDriverLayoutVertical(metrics);
        columns[c]->addGap(kSizeSymbol0);
        const int first = (c / 2) * 10 + 1;
        for (int n = first; n < first + kGimanChannels / 2; ++n) {
            if (XCDriverLayout* row = c % 2 == 0 ? buildCounterRow(n) : buildInputRow(n))
                columns[c]->addOwnedLayout(row, kSizeSymbol1);
            columns[c]->addGap(10);
        }
    }
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    for (int half = 0; half < 2; ++half) {
        XCDriverLayout* pair = new XCDriverLayoutHorizontal(metrics);
        pair->addOwnedLayout(columns[2 * half], 50);
        pair->addGap(kSizeSymbol0);
        pair->addOwnedLayout(columns[2 * half + 1], 50);
        XCDriverControlBox* box = new XCDriverControlBox();
        box->layout = pair;
        page->addControl(box, 50, true);
        page->addGap(kSizeSymbol0);
    }
    return buildModulePage(page, true);
}
