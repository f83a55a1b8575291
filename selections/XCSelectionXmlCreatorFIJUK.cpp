/*
 * Puts together a selection document of four sheets, each built by a small group method that
 * passes its table or limits to a shared page builder. build starts the document for the request,
 * runs the group methods in turn and writes the results under the root.
 */
#include "selections/XCSelectionXmlCreatorFIJUK.h"

#include "selections/XCSelectionHarmonicSetsPage.h"

namespace {

enum : int { kFijukHarmonicSplit = 16, kFijukHarmonicOrders = 31, kFijukDigitalOutputs = 2 };

// The row count is passed by hand in buildSpectrumGroup, so a row added here also needs the 1
// there raised.
const XCSelectionHarmonicSetRow kFijukSpectrumRows[] = {{L"ARMA", 809}};

} // namespace

// Passed without a length, so the -1 row must stay last. The totals 34, 38 and 44 share this table
// with the measures instead of having a sheet of their own.
const XCSelectionAnalyserRowDef XCSelectionXmlCreatorFIJUK::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},  {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},    {9, 24535, nullptr, AnalyserRowStandard},
    {11, 344, nullptr, AnalyserRowStandard},   {13, 345, nullptr, AnalyserRowStandard},
    {15, 241, nullptr, AnalyserRowStandard},   {17, 133, nullptr, AnalyserRowStandard},
    {19, 32961, nullptr, AnalyserRowStandard}, {21, 271, nullptr, AnalyserRowTwoColumn},
    {34, 566, nullptr, AnalyserRowTotal},      {38, 567, nullptr, AnalyserRowTotal},
    {44, 568, nullptr, AnalyserRowTotal},      {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorFIJUK::XCSelectionXmlCreatorFIJUK(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {}

XCSelectionXmlCreatorFIJUK::~XCSelectionXmlCreatorFIJUK() = default;

XCDriverLayout* XCSelectionXmlCreatorFIJUK::buildGeneralGroup() {
    return pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle);
}

// Passes both the split at 16 and the highest order, 31, so the two constants have to be changed
// with each other in mind.
XCDriverLayout* XCSelectionXmlCreatorFIJUK::buildHarmonicsGroup() {
    return pages.buildHarmonicHalvesPage(56, kFijukHarmonicSplit, kFijukHarmonicOrders);
}

XCDriverLayout* XCSelectionXmlCreatorFIJUK::buildDigitalGroup() {
    return pages.buildDigitalPage(0, kFijukDigitalOutputs);
}

XCDriverLayout* XCSelectionXmlCreatorFIJUK::buildSpectrumGroup() {
    return pages.buildSpectrumPage(kFijukSpectrumRows, 1);
}

int XCSelectionXmlCreatorFIJUK::build(XmlDocument& document, const SelectionTypeSet& request) {
    // The group methods take no request, so it has to reach the page builder here, before the
    // first of them runs.
    XmlNode* root = pages.startDocument(document, request);
    // The groups are built in sheet order.
    const XCSelectionSheet sheets[] = {
        {buildGeneralGroup(), L"SYSTEM-var_general.png", 3329},
        {buildHarmonicsGroup(), L"SYSTEM-var_armonic.png", 562},
        {buildDigitalGroup(), L"FIJUK-var_digital.png", 32260},
        {buildSpectrumGroup(), L"SYSTEM-var_armonic.png", 562},
    };
    // The 4 is the number of entries in sheets and must follow any change to that array.
    XCSelectionDocument::writeSheets(root, sheets, 4, pages.metrics());
    return 1;
}
