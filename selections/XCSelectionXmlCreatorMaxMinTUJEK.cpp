#include "selections/XCSelectionXmlCreatorMaxMinTUJEK.h"

#include "drivers/framework/XCDriver.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionCircuits.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinTUJEK::kDeviceRows[] = {
    {0, 342, nullptr, -1}, {1, 343, nullptr, -1}, {3, 346, nullptr, -1},
    {4, 135, nullptr, -1}, {-1, 0, nullptr, -1},
};

const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinTUJEK::kCircuitRows[] = {
    {5, 24510, nullptr, -1},  {8, 347, nullptr, -1},    {9, 24535, L" (+)", -1},  {11, 344, L" (+)", -1},
    {13, 345, L" (+)", -1},   {15, 241, L" (+)", -1},   {17, 133, L" (+)", -1},   {19, 32961, L" (+)", -1},
    {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1},   {14, 345, L" (-)", -1},   {16, 241, L" (-)", -1},
    {18, 133, L" (-)", -1},   {20, 32961, L" (-)", -1}, {21, 33931, L" (+)", -1}, {23, 33929, L" (+)", -1},
    {31, 33930, L" (+)", -1}, {22, 33931, L" (-)", -1}, {24, 33929, L" (-)", -1}, {32, 33930, L" (-)", -1},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinTUJEK::XCSelectionXmlCreatorMaxMinTUJEK(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinTUJEK::~XCSelectionXmlCreatorMaxMinTUJEK() = default;

int XCSelectionXmlCreatorMaxMinTUJEK::build(XmlDocument& document) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    const XCSelectionCircuits circuits(driver);
    XCSelectionAnalyserPages pages(driver, metrics);
    XCSelectionMaxMinForm::startColumns(pages, root);
    XCSelectionMaxMinForm::addColumnsRows(pages, kDeviceRows);
    // The device's columns are laid out before the circuits' rows empty
    // the form.
    XCDriverLayout* device = XCSelectionMaxMinForm::buildColumnsPage(pages);
    XCDriverLayout* circuitPages[XCSelectionCircuits::kCount];
    for (int c = 0; c < XCSelectionCircuits::kCount; ++c) {
        pages.form().clear();
        pages.setMnemonicInfix(XCWString(XCSelectionCircuits::key(c)));
        XCSelectionMaxMinForm::addColumnsRows(pages, kCircuitRows);
        circuitPages[c] = XCSelectionMaxMinForm::buildColumnsPage(pages);
    }
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(device, 25);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(circuits.buildTab(metrics, circuitPages), 75);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
