/*
 * Hands its row table to the shared maximum/minimum form, which writes the whole document and
 * supplies the result; the class itself only keeps the driver and the metrics.
 */
#include "selections/XCSelectionXmlCreatorMaxMinJANON.h"

// The sign text separates rows with the same caption: 9 and 10 both use 24535, one with (+) and
// one with (-). Magnitude 15 has no negative partner and so carries no sign.
const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinJANON::kRows[] = {
    {0, 342, nullptr, -1},    {1, 343, nullptr, -1},    {3, 346, nullptr, -1},  {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},  {6, 169, nullptr, -1},    {8, 347, nullptr, -1},  {9, 24535, L" (+)", -1},
    {11, 344, L" (+)", -1},   {13, 345, L" (+)", -1},   {15, 241, nullptr, -1}, {17, 133, L" (+)", -1},
    {19, 32961, L" (+)", -1}, {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1}, {14, 345, L" (-)", -1},
    {18, 133, L" (-)", -1},   {20, 32961, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinJANON::XCSelectionXmlCreatorMaxMinJANON(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinJANON::~XCSelectionXmlCreatorMaxMinJANON() = default;

int XCSelectionXmlCreatorMaxMinJANON::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, kRows);
}
