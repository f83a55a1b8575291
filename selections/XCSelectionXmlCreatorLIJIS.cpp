#include "selections/XCSelectionXmlCreatorLIJIS.h"

#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "foundation/text/TextIds.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { kLeakageKind = 7, kDetectedKind = 69, kOutputKind = 55 };

} // namespace

XCSelectionListSpacing selectionListSpacing(int rows) {
    XCSelectionListSpacing s;
    s.m = rows + 1;
    s.c = 50 / s.m;
    s.d = (50 - s.m * s.c) / 2;
    s.e = 50 - s.m * s.c - s.d;
    return s;
}

void writeSelectionRowList(XmlNode* root, const std::vector<XCDriverLayoutHorizontal*>& rows,
                           const XCDriverLayoutMetrics* metrics) {
    int count = 0;
    for (XCDriverLayoutHorizontal* row : rows)
        count += row != nullptr ? 1 : 0;
    const XCSelectionListSpacing s = selectionListSpacing(count);
    XCDriverLayoutVertical list(metrics);
    list.addGap(25);
    if (s.d != 0)
        list.addGap(s.d);
    list.addGap(s.c);
    for (XCDriverLayoutHorizontal* row : rows) {
        if (row == nullptr)
            continue;
        list.addOwnedLayout(row, kSizeSymbol0);
        list.addGap(s.c);
    }
    if (s.e != 0)
        list.addGap(s.e);
    list.addGap(25);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(25);
    page.addLayout(&list, 50);
    page.addGap(25);
    page.writeXml(root);
}

XCSelectionXmlCreatorLeakageList::XCSelectionXmlCreatorLeakageList(XCDriver* relay,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(relay), metrics(layoutMetrics), offer(relay, SelectionTypeSet()) {}

XCSelectionXmlCreatorLeakageList::~XCSelectionXmlCreatorLeakageList() = default;

XCDriverLayoutHorizontal* XCSelectionXmlCreatorLeakageList::buildRow(int kind, int index, int captionId) {
    XCWString mnemonic;
    buildDigitalMnemonic(mnemonic, static_cast<uint32_t>(kind), index);
    const XCWString reference = offer.referenceOf(mnemonic);
    if (!offer.offers(reference))
        return nullptr;
    XCDriverControlCheck* plain = new XCDriverControlCheck();
    plain->isMulti = false;
    plain->addVariable(reference.data());
    XCDriverControlCheck* captioned = new XCDriverControlCheck();
    captioned->isMulti = true;
    XCWString caption;
    makeStringIdW(captionId, caption);
    captioned->addText(caption.data());
    captioned->addVariable(reference.data());
    captioned->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                       XCDriverControlFont::Center, 0, 60);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(captioned, 70, true);
    row->addGap(kSizeSymbol0);
    row->addControl(plain, 30, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCSelectionXmlCreatorLIJIS::XCSelectionXmlCreatorLIJIS(XCDriver* relay,
                                                       const XCDriverLayoutMetrics* layoutMetrics)
    : XCSelectionXmlCreatorLeakageList(relay, layoutMetrics) {}

int XCSelectionXmlCreatorLIJIS::build(XmlDocument& document, const SelectionTypeSet& request) {
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    writeSelectionRowList(root,
                          {buildRow(kLeakageKind, -1, 32898), buildRow(kDetectedKind, -1, 32899),
                           buildRow(kOutputKind, 0, 32900), buildRow(kOutputKind, 1, 32901)},
                          metrics);
    return 1;
}

XCSelectionXmlCreatorHUZIX_MODOR::XCSelectionXmlCreatorHUZIX_MODOR(XCDriver* relay,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : XCSelectionXmlCreatorLeakageList(relay, layoutMetrics) {}

int XCSelectionXmlCreatorHUZIX_MODOR::build(XmlDocument& document, const SelectionTypeSet& request) {
    offer.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    auto* relay = dynamic_cast<XCDriverDeviceHUZIX_MODOR*>(driver);
    const int channels = relay != nullptr ? relay->getChannelCount() : 0;
    for (int n = 1; n <= channels; ++n)
        writeSelectionRowList(root, {buildRow(kLeakageKind, n, 32898), buildRow(kDetectedKind, n, 32899)},
                              metrics);
    return 1;
}
