#include "selections/XCSelectionXmlCreatorGMODBUS.h"

#include <algorithm>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariableModBus.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionVariableRows.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    GmodbusSelection_kNumericCaption = 34206,
    GmodbusSelection_kBinaryCaption = 34207,
    GmodbusSelection_kModbusKind = 2,
};

} // namespace

XCSelectionXmlCreatorGMODBUS::XCSelectionXmlCreatorGMODBUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m), rowsPerPage(kDefaultRowsPerPage) {}

XCSelectionXmlCreatorGMODBUS::~XCSelectionXmlCreatorGMODBUS() = default;

XCDriverLayout* XCSelectionXmlCreatorGMODBUS::buildLayout() {
    // The Modbus variables in code order, numeric and binary apart.
    const auto isModbus = [](const XCVSVariable& variable) {
        const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(&variable);
        return modbus != nullptr && modbus->getKind() == GmodbusSelection_kModbusKind;
    };
    const auto isNumeric = [&](const XCVSVariable& variable) {
        return isModbus(variable) && static_cast<const XCVSVariableModBus&>(variable).isNumeric();
    };
    std::vector<Record> numeric;
    std::vector<Record> binary;
    const std::vector<XCWString> numericNames = XCSelectionPagedRows::collectNames(driver, isNumeric);
    for (const XCWString& name : XCSelectionPagedRows::collectNames(driver, isModbus)) {
        Record record;
        if (!XCSelectionPagedRows::offered(driver, name, mask, record))
            continue;
        const bool numericName = std::any_of(numericNames.begin(), numericNames.end(),
                                             [&](const XCWString& n) { return n.equals(name.data()); });
        (numericName ? numeric : binary).push_back(record);
    }
    XCSelectionPagedRows::sortByText(numeric);
    XCSelectionPagedRows::sortByText(binary);
    rowsPerPage = std::max(XCSelectionPagedRows::rowsForCount(static_cast<int>(numeric.size())),
                           XCSelectionPagedRows::rowsForCount(static_cast<int>(binary.size())));
    if (rowsPerPage == 0)
        rowsPerPage = kDefaultRowsPerPage;
    XCDriverLayout* numericPages = XCSelectionPagedRows::buildPages(numeric, rowsPerPage, metrics);
    XCDriverLayout* binaryPages = XCSelectionPagedRows::buildPages(binary, rowsPerPage, metrics);
    if (numericPages == nullptr && binaryPages == nullptr)
        return nullptr;
    XCDriverControlTab* tab = new XCDriverControlTab();
    if (numericPages != nullptr)
        XCSelectionDocument::addSheet(*tab, numericPages, L"GMODBUS-var_numeric.png",
                                      GmodbusSelection_kNumericCaption);
    if (binaryPages != nullptr)
        XCSelectionDocument::addSheet(*tab, binaryPages, L"GMODBUS-var_binary.png",
                                      GmodbusSelection_kBinaryCaption);
    return XCSelectionPagedRows::tabFrame(tab, metrics);
}

int XCSelectionXmlCreatorGMODBUS::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionVariableRows::writeFrame(root, buildLayout(), kNothingTextId, metrics);
    return 1;
}
