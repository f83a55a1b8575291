#include "selections/XCSelectionXmlCreatorEventsVariables.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableInfo.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

const XCSelectionXmlCreatorEventsVariables::Row XCSelectionXmlCreatorEventsVariables::kRows[] = {
    {L"ST", 32031}, {L"TACT", 34103}, {L"CACT", 34100}, {L"CDIS", 34101}, {L"CACK", 34102}, {L"CTIM", 34103},
};

XCSelectionXmlCreatorEventsVariables::XCSelectionXmlCreatorEventsVariables(XCDriver* d,
                                                                           const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorEventsVariables::~XCSelectionXmlCreatorEventsVariables() = default;

XCDriverLayoutHorizontal* XCSelectionXmlCreatorEventsVariables::buildLayout() {
    std::vector<XCWString> references;
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (const Row& row : kRows) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(row.code, handle))
            continue;
        VariableInfo info;
        const bool found = driver->getVariableInfoByHandle(handle, info);
        driver->releaseVariableHandle(handle);
        if (!found || info.name == nullptr || !XCSelectionOffer::flagsMeet(info.flags, mask))
            continue;
        XCWString reference(driver->getName());
        reference += L".";
        reference += info.name;
        references.push_back(reference);
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(row.captionId);
        label->addVariable(reference.data());
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addControl(label, 80, true);
        line->addGap(kSizeSymbol0);
        line->addControl(XCSelectionChecks::cell(reference), 20, true);
        rows.push_back(line);
    }
    if (rows.empty())
        return nullptr;
    XCDriverLayoutHorizontal* header = nullptr;
    if (mask.meets(XCTelvaroFlags::instance().getMask(4))) {
        XCDriverControlCheck* selectAll = XCSelectionChecks::selectAll();
        XCSelectionChecks::addAll(selectAll, references);
        header = new XCDriverLayoutHorizontal(metrics);
        header->addGap(80);
        header->addGap(kSizeSymbol0);
        header->addControl(selectAll, 20, true);
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    if (header != nullptr) {
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(header, kSizeSymbol0);
    }
    for (XCDriverLayoutHorizontal* row : rows) {
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(row, kSizeSymbol0);
    }
    column->addGap(kSizeSymbol0);
    column->addGap(50);
    XCDriverLayoutHorizontal* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(column, 100);
    layout->addGap(kSizeSymbol0);
    return layout;
}

int XCSelectionXmlCreatorEventsVariables::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverLayoutHorizontal* content = buildLayout();
    XCDriverLayoutHorizontal layout(metrics);
    layout.addGap(kSizeSymbol0);
    if (content != nullptr) {
        layout.addOwnedLayout(content, 100);
    } else {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        XCSelectionDocument::addTextId(label, kNothingTextId);
        label->setFont(L"Arial", 150.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                       XCDriverControlFont::Center, 200, XCDriverControlFont::MaskDefault);
        layout.addControl(label, 100, true);
    }
    layout.addGap(kSizeSymbol0);
    layout.writeXml(root);
    return 1;
}
