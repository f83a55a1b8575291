#include "selections/XCSelectionXmlCreatorBABA.h"

#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceBABA.h"
#include "selections/XCSelectionHarmonicSetsPage.h"

namespace {

enum : int {
    kBabaHarmonicOrders = 15,
    kBabaAnalogInputs = 3,
    kBabaDigitalInputs = 4,
    kBabaDigitalOutputs = 2
};

const XCSelectionHarmonicSetRow kBabaSpectrumRows[] = {{L"ARMA", 809}};

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorBABA::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},
    {6, 169, nullptr, AnalyserRowStandard},
    {7, 546, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},
    {9, 24535, nullptr, AnalyserRowStandard},
    {11, 344, nullptr, AnalyserRowStandard},
    {13, 345, nullptr, AnalyserRowStandard},
    {15, 241, nullptr, AnalyserRowStandard},
    {17, 133, nullptr, AnalyserRowStandard},
    {19, 32961, nullptr, AnalyserRowStandard},
    {21, 271, nullptr, AnalyserRowTwoColumn},
    {34, 566, nullptr, AnalyserRowTotal},
    {38, 567, nullptr, AnalyserRowTotal},
    {44, 568, nullptr, AnalyserRowTotal},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorBABA::XCSelectionXmlCreatorBABA(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : driver(device), pages(device, metrics) {}

XCSelectionXmlCreatorBABA::~XCSelectionXmlCreatorBABA() = default;

XCDriverLayout* XCSelectionXmlCreatorBABA::buildGeneralGroup() {
    return pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorBABA::buildHarmonicsGroup() {
    return pages.buildHarmonicPage(56, kBabaHarmonicOrders);
}

XCDriverLayout* XCSelectionXmlCreatorBABA::buildAnalogInputsGroup() {
    const XCDriverDeviceBABA* baba = dynamic_cast<const XCDriverDeviceBABA*>(driver);
    std::vector<XCWString> names;
    for (int n = 0; n < kBabaAnalogInputs; ++n)
        names.push_back(baba != nullptr ? baba->getAnalogInputName(n) : XCWString());
    return pages.buildAnalogInputsPage(names);
}

XCDriverLayout* XCSelectionXmlCreatorBABA::buildDigitalGroup() {
    return pages.buildDigitalPage(kBabaDigitalInputs, kBabaDigitalOutputs);
}

XCDriverLayout* XCSelectionXmlCreatorBABA::buildSpectrumGroup() {
    return pages.buildSpectrumPage(kBabaSpectrumRows, 1);
}

int XCSelectionXmlCreatorBABA::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The groups are built in sheet order.
    const XCSelectionSheet sheets[] = {
        {buildGeneralGroup(), L"SYSTEM-var_general.png", 3329},
        {buildHarmonicsGroup(), L"SYSTEM-var_armonic.png", 562},
        {buildAnalogInputsGroup(), L"SYSTEM-var_analog_input.png", 540},
        {buildDigitalGroup(), L"SYSTEM-var_digital.png", 32260},
        {buildSpectrumGroup(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, sheets, 5, pages.metrics());
    return 1;
}
