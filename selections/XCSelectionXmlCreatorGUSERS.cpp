#include "selections/XCSelectionXmlCreatorGUSERS.h"

#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/text/LanguageTable.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { kGusersTitleTextId = 35525, kGusersPromptTextId = 880, kGusersOthersTextId = 910 };

XCDriverControlLabel* gusersLabel(int textId, int horizontalAlign) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    XCSelectionDocument::addTextId(label, textId);
    XCSelectionDocument::setFont(label, 6.0, XCDriverControlFont::Normal, horizontalAlign,
                                 XCDriverControlFont::Center);
    return label;
}

} // namespace

XCSelectionXmlCreatorGUSERS::XCSelectionXmlCreatorGUSERS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorGUSERS::~XCSelectionXmlCreatorGUSERS() = default;

int XCSelectionXmlCreatorGUSERS::build(XmlDocument& document, const SelectionTypeSet& request) {
    auto* users = dynamic_cast<XCDriverVirtualGUSERS*>(driver);
    if (users == nullptr)
        return 0;
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverControlComboBox* list = new XCDriverControlComboBox();
    list->id = driver->getName();
    list->id += L".RECHARGE";
    XCSelectionDocument::setSetupFont(list);
    for (const auto& entry : users->getEntries()) {
        wchar_t text[40];
        entry->getGuid().toTextW(text, sizeof text / sizeof text[0]);
        const XCWString value(text);
        XCWString caption;
        if (entry->getGuid().isNull())
            caption = getLanguageString(kGusersOthersTextId);
        else if (!XCDriverVirtualGUSERS::findUserCaption(value, caption))
            continue;
        list->addOptionText(list->addStringOption(value, nullptr, false), caption.data());
    }
    XCDriverLayoutHorizontal line(metrics);
    line.addGap(10);
    line.addControl(gusersLabel(kGusersPromptTextId, XCDriverControlFont::Left), 20, true);
    line.addGap(kSizeSymbol0);
    line.addControl(list, 60, true);
    line.addGap(10);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addGap(30);
    page.addControl(gusersLabel(kGusersTitleTextId, XCDriverControlFont::Center), kSizeSymbol5, true);
    page.addGap(30);
    page.addLayout(&line, kSizeSymbol5);
    page.addGap(40);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
