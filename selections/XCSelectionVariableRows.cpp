#include "selections/XCSelectionVariableRows.h"

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

XCDriverLayoutHorizontal* XCSelectionVariableRows::build(const std::vector<Row>& rows, bool selectAll,
                                                         const XCDriverLayoutMetrics* metrics) {
    if (rows.empty())
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    if (selectAll) {
        XCDriverControlCheck* all = XCSelectionChecks::selectAll();
        for (const Row& row : rows)
            all->addVariable(row.reference.data());
        XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
        header->addGap(80);
        header->addGap(kSizeSymbol0);
        header->addControl(all, 20, true);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(header, kSizeSymbol0);
    }
    for (const Row& row : rows) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addControl(row.label, 80, true);
        line->addGap(kSizeSymbol0);
        line->addControl(XCSelectionChecks::cell(row.reference), 20, true);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(line, kSizeSymbol0);
    }
    column->addGap(kSizeSymbol0);
    column->addGap(50);
    XCDriverLayoutHorizontal* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(column, 100);
    layout->addGap(kSizeSymbol0);
    return layout;
}

void XCSelectionVariableRows::writeFrame(XmlNode* root, XCDriverLayout* content, int noticeTextId,
                                         const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal layout(metrics);
    layout.addGap(kSizeSymbol0);
    if (content != nullptr) {
        layout.addOwnedLayout(content, 100);
    } else {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        XCSelectionDocument::addTextId(label, noticeTextId);
        label->setFont(L"Arial", 150.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                       XCDriverControlFont::Center, 200, XCDriverControlFont::MaskDefault);
        layout.addControl(label, 100, true);
    }
    layout.addGap(kSizeSymbol0);
    layout.writeXml(root);
}
