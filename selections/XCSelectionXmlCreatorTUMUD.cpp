/*
 * Builds a one-page selection document by handing a fixed row table to a shared page builder.
 * build first starts the document with the request, then has the general page made from the table
 * and wraps that page in the frame under the root.
 */
#include "selections/XCSelectionXmlCreatorTUMUD.h"

// The entry that starts with -1 closes the table, which is handed on without a count, so new rows
// belong before it.
const XCSelectionAnalyserRowDef XCSelectionXmlCreatorTUMUD::kRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},   {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},   {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard}, {8, 347, nullptr, AnalyserRowStandard},
    {9, 24535, nullptr, AnalyserRowStandard}, {11, 344, nullptr, AnalyserRowStandard},
    {13, 345, nullptr, AnalyserRowStandard},  {15, 241, nullptr, AnalyserRowStandard},
    {17, 133, nullptr, AnalyserRowStandard},  {21, 271, nullptr, AnalyserRowTwoColumn},
    {34, 566, nullptr, AnalyserRowTotal},     {38, 567, nullptr, AnalyserRowTotal},
    {44, 568, nullptr, AnalyserRowTotal},     {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorTUMUD::XCSelectionXmlCreatorTUMUD(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {}

XCSelectionXmlCreatorTUMUD::~XCSelectionXmlCreatorTUMUD() = default;

int XCSelectionXmlCreatorTUMUD::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // A block only when it holds a row; no page at all when nothing is
    // offered, and the frame then holds its gaps alone.
    XCSelectionDocument::writePageFrame(
        root, pages.buildGeneralPage(kRows, XCSelectionAnalyserPages::kValueStyle), pages.metrics());
    return 1;
}
