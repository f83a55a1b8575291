#include "selections/XCSelectionXmlCreatorMunin.h"

const XCSelectionSmallMeterRowDef XCSelectionXmlCreatorMunin::kRows[] = {
    {0, 24560, L"", false},     {5, 24510, L"", false},      {9, 24535, L" (+)", false},
    {11, 344, L" (+)", false},  {13, 345, L" (+)", false},   {15, 241, L" (+)", false},
    {17, 133, L" (+)", false},  {10, 24535, L" (-)", false}, {12, 344, L" (-)", false},
    {14, 345, L" (-)", false},  {16, 241, L" (-)", false},   {18, 133, L" (-)", false},
    {21, 271, L"", false},      {34, 566, L" (+)", true},    {38, 567, L" (+)", true},
    {44, 568, L" (+)", true},   {35, 566, L" (-)", true},    {39, 567, L" (-)", true},
    {45, 568, L" (-)", true},   {36, 24525, L" (+)", true},  {40, 33861, L" (+)", true},
    {46, 33863, L" (+)", true}, {37, 24525, L" (-)", true},  {41, 33861, L" (-)", true},
    {47, 33863, L" (-)", true}, {-1, 0, nullptr, false},
};

XCSelectionXmlCreatorMunin::XCSelectionXmlCreatorMunin(XCDriver* device,
                                                       const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMunin::~XCSelectionXmlCreatorMunin() = default;

int XCSelectionXmlCreatorMunin::build(XmlDocument& document, const SelectionTypeSet& request) {
    return XCSelectionSmallMeterPage::writePresentMaxMinDocument(document, driver, metrics, request, kRows);
}
