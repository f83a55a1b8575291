#include "selections/XCSelectionXmlCreatorNIFIR.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "model/tables/packVariableCode.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The measures each meter shows: voltage on the voltmeters, current on the
// ammeters, frequency on the AC meters.
bool nifirOffersKind(const wchar_t* type, int32_t kind) {
    auto is = [type](const wchar_t* token) { return type != nullptr && std::wcscmp(type, token) == 0; };
    switch (kind) {
    case 1:
        return is(L"NIFIRVAC") || is(L"NIFIRVDC");
    case 4:
        return is(L"NIFIRAAC") || is(L"NIFIRADC");
    case 6:
        return is(L"NIFIRAAC") || is(L"NIFIRVAC");
    default:
        return true;
    }
}

} // namespace

const XCSelectionXmlCreatorNIFIR::Row XCSelectionXmlCreatorNIFIR::kRows[] = {
    {1, 0, 157, nullptr},  {4, 0, 160, nullptr},  {6, 0, 135, nullptr},  {41, 1, 676, nullptr},
    {41, 2, 676, nullptr}, {42, 1, 677, nullptr}, {42, 2, 677, nullptr}, {-1, 0, 0, nullptr},
};

XCSelectionXmlCreatorNIFIR::XCSelectionXmlCreatorNIFIR(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : driver(driver), rowHeight(resolveRowHeight(metrics)), metrics(metrics), limit(50) {}

XCSelectionXmlCreatorNIFIR::~XCSelectionXmlCreatorNIFIR() = default;

int XCSelectionXmlCreatorNIFIR::resolveRowHeight(const XCDriverLayoutMetrics* metrics) {
    return metrics != nullptr ? metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol1).cy).cy
                              : 0;
}

int XCSelectionXmlCreatorNIFIR::build(XmlDocument& document, const SelectionTypeSet& request) {
    return build(document, request, XCSelectionFlatList::selectionLimitOf(request));
}

int XCSelectionXmlCreatorNIFIR::build(XmlDocument& document, const SelectionTypeSet& request, int limit) {
    mask = request;
    this->limit = limit;
    writeDocument(document, driver, buildContent(), metrics);
    return 1;
}

void XCSelectionXmlCreatorNIFIR::writeDocument(XmlDocument& document, XCDriver* driver, XCDriverControl* box,
                                               const XCDriverLayoutMetrics* metrics) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionDocument::writeCheckImages(root);
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    if (box != nullptr)
        middle->addControl(box, 100, true);
    else
        middle->addGap(100);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical outer(metrics);
    outer.addGap(kSizeSymbol0);
    outer.addOwnedLayout(middle, 100);
    outer.addGap(kSizeSymbol0);
    outer.writeXml(root);
}

XCDriverControlCheck* XCSelectionXmlCreatorNIFIR::smallSelectAll() {
    XCDriverControlCheck* check = XCSelectionChecks::multi();
    XCSelectionDocument::setFont(check, 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
    return check;
}

XCDriverControl* XCSelectionXmlCreatorNIFIR::buildContent() {
    columnNames.clear();
    XCDriverControlCheck* all = smallSelectAll();
    XCSelectionDocument::addTextId(all, XCSelectionChecks::kSelectAllTextId);
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(70);
    header->addGap(kSizeSymbol0);
    header->addControl(all, 30, true);
    header->addGap(kSizeSymbol0);
    std::vector<XCDriverLayout*> rows = {header};
    XCSelectionOffer offer(driver, mask);
    if (!collectRows(
            kRows, &nifirOffersKind, driver->getType(),
            [&](const Row& row) { return buildQuantityRow(offer, row); }, rows))
        return nullptr;
    XCSelectionChecks::addAll(all, columnNames);
    return buildSpreadBox(L"", rows, rowHeight, metrics);
}

void XCSelectionXmlCreatorNIFIR::addRowCaption(XCDriverControl* label, int captionId, int index,
                                               bool numbered, const wchar_t* suffix) {
    if (numbered) {
        // A language text is data: it is filled by the safe formatter, which
        // leaves what it does not know as it stands and never cuts.
        label->addText(
            XCSafeFormat::format(getLanguageString(captionId), {XCSafeFormat::Param::ofInteger(index)})
                .data());
    } else {
        XCSelectionDocument::addTextId(label, captionId);
    }
    if (suffix != nullptr)
        label->addText(suffix);
}

XCDriverLayout* XCSelectionXmlCreatorNIFIR::buildQuantityRow(XCSelectionOffer& offer, const Row& row) {
    const uint32_t code = row.index < 1 ? packVariableCodeAlt(row.kind, 1, 4, 0, 0, 0)
                                        : packVariableCode(1, 0, 0, 0, 0, 0, 0, row.index, row.kind);
    XCWString name;
    if (!offer.offersCode(code, name))
        return nullptr;
    columnNames.push_back(name);
    XCDriverControlCheck* label = smallSelectAll();
    addRowCaption(label, row.captionId, row.index, row.index >= 1, row.suffix);
    label->addVariable(name.data());
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    line->addControl(label, 70, true);
    line->addGap(kSizeSymbol0);
    line->addControl(XCSelectionChecks::cell(name), 30, true);
    line->addGap(kSizeSymbol0);
    return line;
}

XCDriverControl* XCSelectionXmlCreatorNIFIR::buildSpreadBox(const wchar_t* caption,
                                                            const std::vector<XCDriverLayout*>& rows,
                                                            int rowHeight,
                                                            const XCDriverLayoutMetrics* metrics) {
    const int n = static_cast<int>(rows.size());
    if (n == 0)
        return nullptr;
    const int q = 100 / n;
    const int r = 100 - n * q;
    const int lead = r / 2;
    const int trail = r - lead;
    XCDriverLayoutVertical* spread = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        spread->addGap(lead);
    spread->addGap(q / 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            spread->addGap(q);
        spread->addOwnedLayout(rows[i], rowHeight);
    }
    spread->addGap(q - q / 2);
    if (trail != 0)
        spread->addGap(trail);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    box->addText(caption);
    XCSelectionDocument::setFont(box, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    box->layout = spread;
    return box;
}
