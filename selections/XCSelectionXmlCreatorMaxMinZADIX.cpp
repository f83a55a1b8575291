#include "selections/XCSelectionXmlCreatorMaxMinZADIX.h"

const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinZADIX::kRows[] = {
    {0, 342, nullptr, -1},
    {1, 343, nullptr, -1},
    {2, 32929, nullptr, -1},
    {3, 346, nullptr, -1},
    {238, 34381, nullptr, -1},
    {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},
    {6, 169, nullptr, -1},
    {7, 546, nullptr, -1},
    {8, 347, nullptr, -1},
    {239, 34382, nullptr, -1},
    {9, 24535, L" (+)", -1},
    {11, 344, L" (+)", -1},
    {13, 345, L" (+)", -1},
    {15, 241, L" (+)", -1},
    {17, 133, L" (+)", -1},
    {19, 32961, L" (+)", -1},
    {10, 24535, L" (-)", -1},
    {12, 344, L" (-)", -1},
    {14, 345, L" (-)", -1},
    {16, 241, L" (-)", -1},
    {18, 133, L" (-)", -1},
    {20, 32961, L" (-)", -1},
    {23, 33929, L" (+)", -1, MaxMinRowTariff},
    {24, 33929, L" (-)", -1, MaxMinRowTariff},
    {31, 33930, L" (+)", -1, MaxMinRowTariff},
    {32, 33930, L" (-)", -1, MaxMinRowTariff},
    {33, 33931, nullptr, -1, MaxMinRowTariff},
    {234, 34327, nullptr, -1},
    {235, 34330, nullptr, -1},
    {237, 32750, nullptr, -1, MaxMinRowTotal},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinZADIX::XCSelectionXmlCreatorMaxMinZADIX(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinZADIX::~XCSelectionXmlCreatorMaxMinZADIX() = default;

int XCSelectionXmlCreatorMaxMinZADIX::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, kRows);
}
