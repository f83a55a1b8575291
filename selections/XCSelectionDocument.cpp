#include "selections/XCSelectionDocument.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// horizontal [G, the vertical 100, G] written under the root.
void selectionWriteFrame(XmlNode* root, XCDriverLayoutVertical& vertical,
                         const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal horizontal(metrics);
    horizontal.addGap(kSizeSymbol0);
    horizontal.addLayout(&vertical, 100);
    horizontal.addGap(kSizeSymbol0);
    horizontal.writeXml(root);
}

} // namespace

XCWString XCSelectionDocument::writeImage(XmlNode* root, const wchar_t* fileName) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    if (root == nullptr || hooks == nullptr || !hooks->loadImageAsBase64(base64, XCWString(fileName)))
        return XCWString();
    XCGuid guid;
    guid.generate();
    wchar_t text[64];
    guid.toTextW(text, sizeof text / sizeof text[0]);
    XCWString id(text);
    XmlNode* image = root->addChild(L"image");
    image->setChildText(L"imageId", id);
    // Base64 text is ASCII: widened character by character.
    XCWString wide;
    utf8ToWide(wide, base64);
    image->setChildText(L"image64", wide);
    return id;
}

XmlNode* XCSelectionDocument::createRoot(XmlDocument& document, XCDriver* driver) {
    XmlNode* root = document.createRoot(L"varsSelection");
    wchar_t id[64];
    driver->getChangeGuid().toTextW(id, sizeof id / sizeof id[0]);
    root->setChildText(L"id", id);
    root->setChildText(L"device", driver->getName());
    return root;
}

XmlNode* XCSelectionDocument::createReadSetupRoot(XmlDocument& document, XCDriver* driver,
                                                  std::initializer_list<int> messages) {
    XmlNode* root = document.createRoot(L"readSetup");
    wchar_t guid[64];
    driver->getChangeGuid().toTextW(guid, sizeof guid / sizeof guid[0]);
    root->setChildText(L"id", guid);
    root->setChildText(L"device", driver->getName());
    for (int message : messages) {
        XCWString text;
        makeStringIdW(message, text);
        writeTextListFromStrings(root->addChild(L"requestMsg"), {text});
    }
    return root;
}

XCSelectionCheckImages XCSelectionDocument::writeCheckImages(XmlNode* root) {
    XCSelectionCheckImages images;
    images.checkId = writeImage(root, L"SYSTEM-check.png");
    images.uncheckId = writeImage(root, L"SYSTEM-uncheck.png");
    return images;
}

int XCSelectionDocument::rowHeight(const XCDriverLayoutMetrics* metrics, int symbol) {
    if (metrics == nullptr)
        return 0;
    const XCDriverLayoutMetrics::SizePair line = metrics->resolveItemSize(symbol);
    return metrics->pixelsToMillimetres(line.cy).cy;
}

XCDriverControl::XCText* XCSelectionDocument::addSheet(XCDriverControlTab& tab, XCDriverLayout* page,
                                                       const wchar_t* icon, int captionId) {
    XCDriverControlTab::Sheet* sheet = tab.addSheet(page, icon);
    XCWString caption;
    makeStringIdW(captionId, caption);
    XCDriverControl::XCText* text = tab.addSheetText(sheet, caption.data());
    sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                XCDriverControlFont::Center);
    return text;
}

void XCSelectionDocument::writeTabFrame(XmlNode* root, XCDriverControlTab* tab,
                                        const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal* frame = tabFrame(tab, metrics);
    frame->writeXml(root);
    delete frame;
}

XCDriverLayoutHorizontal* XCSelectionDocument::tabFrame(XCDriverControlTab* tab,
                                                        const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutVertical* vertical = new XCDriverLayoutVertical(metrics);
    vertical->addGap(kSizeSymbol0);
    vertical->addControl(tab, 100, true);
    vertical->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* horizontal = new XCDriverLayoutHorizontal(metrics);
    horizontal->addGap(kSizeSymbol0);
    horizontal->addOwnedLayout(vertical, 100);
    horizontal->addGap(kSizeSymbol0);
    return horizontal;
}

void XCSelectionDocument::writeSheets(XmlNode* root, const XCSelectionSheet* sheets, int count,
                                      const XCDriverLayoutMetrics* metrics) {
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (int i = 0; i < count; ++i) {
        const XCSelectionSheet& sheet = sheets[i];
        if (sheet.page == nullptr)
            continue;
        addSheet(*tab, sheet.page, sheet.icon, sheet.captionId);
        if (sheet.joiner == nullptr)
            continue;
        XCDriverControlTab::Sheet* added = tab->getSheets().back();
        tab->addSheetText(added, sheet.joiner);
        XCWString second;
        makeStringIdW(sheet.secondCaptionId, second);
        tab->addSheetText(added, second.data());
    }
    writeTabFrame(root, tab, metrics);
}

void XCSelectionDocument::writePageFrame(XmlNode* root, XCDriverLayout* page,
                                         const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutVertical vertical(metrics);
    vertical.addGap(kSizeSymbol0);
    vertical.addOwnedLayout(page, 100);
    vertical.addGap(kSizeSymbol0);
    selectionWriteFrame(root, vertical, metrics);
}

void XCSelectionDocument::setFont(XCDriverControl* widget, double size, int style, int horizontalAlign,
                                  int verticalAlign) {
    widget->setFont(L"MS Sans serif", size, style, horizontalAlign, verticalAlign, 0,
                    XCDriverControlFont::MaskDefault);
}

void XCSelectionDocument::setSetupFont(XCDriverControl* widget) {
    widget->setFont(L"Arial", 100.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                    XCDriverControlFont::Center, 0, 60);
}

XCDriverLayoutVertical* XCSelectionDocument::spreadEvenly(const XCDriverLayoutMetrics* metrics,
                                                          const std::vector<XCDriverControl*>& widgets,
                                                          int itemSize, bool inLine) {
    const int n = static_cast<int>(widgets.size());
    const int a = 100 / (n + 1);
    const int rest = 100 - (n + 1) * a;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (rest / 2 > 0)
        column->addGap(rest / 2);
    column->addGap(a);
    for (XCDriverControl* widget : widgets) {
        if (inLine) {
            XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
            line->addGap(kSizeSymbol0);
            line->addControl(widget, 100, true);
            line->addGap(kSizeSymbol0);
            column->addOwnedLayout(line, itemSize);
        } else {
            column->addControl(widget, itemSize, true);
        }
        column->addGap(a);
    }
    if (rest - rest / 2 > 0)
        column->addGap(rest - rest / 2);
    return column;
}

XCDriverControl::XCText* XCSelectionDocument::addTextId(XCDriverControl* widget, int textId) {
    XCWString id;
    makeStringIdW(textId, id);
    return widget->addText(id.data());
}

void XCSelectionDocument::fillCaption(XCDriverControl::TextList& texts, int textId, const wchar_t* extra) {
    XCWString id;
    makeStringIdW(textId, id);
    texts.push_back(new XCDriverControl::XCText(id.data()));
    if (extra != nullptr)
        texts.push_back(new XCDriverControl::XCText(extra));
}

XCSelectionRowRecord::~XCSelectionRowRecord() {
    clearTexts();
}

void XCSelectionRowRecord::clearTexts() {
    deleteTextList(texts);
}

void XCSelectionRowRecord::refill(int32_t newKind, int32_t newOrder, int textId, const wchar_t* extra) {
    clearTexts();
    kind = newKind;
    order = newOrder;
    XCSelectionDocument::fillCaption(texts, textId, extra);
}

XCSelectionDocument::Split XCSelectionDocument::evenSplit(int n) {
    Split split;
    if (n <= 0)
        return split;
    const int q = 100 / n;
    const int r = 100 - n * q;
    split.leadingGap = r / 2;
    split.shares.assign(static_cast<size_t>(n), q);
    split.trailingGap = r - r / 2;
    return split;
}

XCSelectionDocument::Split XCSelectionDocument::spreadSplit(int n) {
    Split split;
    if (n <= 0)
        return split;
    const int q = 100 / n;
    const int r = 100 - n * q;
    for (int i = 0; i < n; ++i)
        split.shares.push_back(i < r ? q + 1 : q);
    return split;
}
