#include "selections/XCSelectionXmlCreatorMaxMinMunin.h"

const XCSelectionSmallMaxMinRowDef XCSelectionXmlCreatorMaxMinMunin::kRows[] = {
    {0, 24560, -1},  {5, 24510, -1},  {9, 35116, -1},  {11, 35117, -1}, {13, 35118, -1},
    {15, 35119, -1}, {17, 35120, -1}, {21, 271, -1},   {10, 35122, -1}, {12, 35123, -1},
    {14, 35124, -1}, {16, 35125, -1}, {18, 35126, -1}, {-1, 0, -1},
};

XCSelectionXmlCreatorMaxMinMunin::XCSelectionXmlCreatorMaxMinMunin(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinMunin::~XCSelectionXmlCreatorMaxMinMunin() = default;

int XCSelectionXmlCreatorMaxMinMunin::build(XmlDocument& document) {
    return XCSelectionSmallMeterPage::writeMaxMinDocument(document, driver, metrics, kRows, false);
}
