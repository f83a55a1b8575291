#include "selections/XCSelectionXmlCreatorMaxMinTUMUD.h"

// The analog inputs are captioned by text 565 with their number.
const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinTUMUD::kRows[] = {
    {0, 342, nullptr, -1},   {1, 343, nullptr, -1},  {3, 346, nullptr, -1},  {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1}, {6, 169, nullptr, -1},  {7, 546, nullptr, -1},  {8, 347, nullptr, -1},
    {9, 24535, nullptr, -1}, {11, 344, nullptr, -1}, {13, 345, nullptr, -1}, {15, 241, nullptr, -1},
    {17, 133, nullptr, -1},  {21, 271, nullptr, -1}, {52, 565, nullptr, 1},  {52, 565, nullptr, 2},
    {52, 565, nullptr, 3},   {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinTUMUD::XCSelectionXmlCreatorMaxMinTUMUD(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinTUMUD::~XCSelectionXmlCreatorMaxMinTUMUD() = default;

int XCSelectionXmlCreatorMaxMinTUMUD::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, kRows, true);
}
