#include "selections/XCSelectionXmlCreatorMaxMinREDOX.h"

const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinREDOX::kRows[] = {
    {0, 342, nullptr, -1},    {1, 343, nullptr, -1},    {3, 346, nullptr, -1},    {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},  {6, 169, nullptr, -1},    {8, 347, nullptr, -1},    {9, 24535, L" (+)", -1},
    {11, 344, L" (+)", -1},   {13, 345, L" (+)", -1},   {15, 241, L" (+)", -1},   {17, 133, L" (+)", -1},
    {19, 32961, L" (+)", -1}, {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1},   {14, 345, L" (-)", -1},
    {16, 241, L" (-)", -1},   {18, 133, L" (-)", -1},   {20, 32961, L" (-)", -1}, {33, 33931, nullptr, -1},
    {23, 33929, L" (+)", -1}, {27, 39938, L" (+)", -1}, {29, 39871, L" (+)", -1}, {31, 33930, L" (+)", -1},
    {24, 33929, L" (-)", -1}, {28, 39938, L" (-)", -1}, {30, 39871, L" (-)", -1}, {32, 33930, L" (-)", -1},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinREDOX::XCSelectionXmlCreatorMaxMinREDOX(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinREDOX::~XCSelectionXmlCreatorMaxMinREDOX() = default;

int XCSelectionXmlCreatorMaxMinREDOX::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, kRows);
}
