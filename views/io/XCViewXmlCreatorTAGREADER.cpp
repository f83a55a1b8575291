#include "views/io/XCViewXmlCreatorTAGREADER.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { TagReader_kBoxCaption = 35202, TagReader_kRowCaption = 32110 };

} // namespace

XCViewXmlCreatorTAGREADER::XCViewXmlCreatorTAGREADER(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

XCViewXmlCreatorTAGREADER::~XCViewXmlCreatorTAGREADER() = default;

int XCViewXmlCreatorTAGREADER::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeUntypedDocumentFrame(document);
    root->setChildText(L"type", L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    return buildPage(root);
}

XCDriverLayout* XCViewXmlCreatorTAGREADER::buildTagRow() {
    XCWString id = device->getName();
    id += L".TAG";
    XCDriverVariable tag;
    tag.setReference(id);
    VariableInfo info;
    if (!tag.bind() || !tag.getInfo(info))
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->setVariable(id.data(), XCSelectionOffer::typesOf(info.flags), 0, 0, false);
    setValueFont(*value);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(TagReader_kRowCaption).data());
    setCaptionFont(*label);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 70, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 30, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorTAGREADER::buildTagBox() {
    XCDriverLayout* row = buildTagRow();
    // Without a tag the box stays, empty: an empty row keeps its place.
    if (row == nullptr)
        row = new XCDriverLayoutHorizontal(metrics);
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(50);
    inner->addOwnedLayout(row, kSizeSymbol0);
    inner->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    box->addText(textId(TagReader_kBoxCaption).data());
    setCaptionFont(*box);
    return box;
}

XCDriverLayout* XCViewXmlCreatorTAGREADER::buildCentredRow(std::vector<XCDriverControl*>& widgets) {
    if (widgets.size() != 1)
        return nullptr;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(25);
    row->addGap(kSizeSymbol1);
    row->addControl(widgets.front(), 50, true);
    row->addGap(kSizeSymbol1);
    row->addGap(25);
    widgets.clear();
    return row;
}

int XCViewXmlCreatorTAGREADER::buildPage(XmlNode* root) {
    std::vector<XCDriverControl*> widgets{buildTagBox()};
    XCDriverLayout* centred = buildCentredRow(widgets);
    for (XCDriverControl* left : widgets)
        delete left;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    if (centred != nullptr) {
        column->addGap(35);
        column->addOwnedLayout(centred, 30);
        column->addGap(35);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column);
    return 1;
}
