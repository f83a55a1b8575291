#include "views/io/XCViewXmlCreatorSOSUALARM.h"

#include <algorithm>

#include "drivers/framework/XCDriver.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

XCViewXmlCreatorSOSUALARM::XCViewXmlCreatorSOSUALARM(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCXmlCreatorView(driver, metrics), statusImageWidth(0), statusImageHeight(0), firstColumnSize{0, 0} {}

XCViewXmlCreatorSOSUALARM::~XCViewXmlCreatorSOSUALARM() = default;

int XCViewXmlCreatorSOSUALARM::createXml(XmlDocument& document, const XCWString& type) {
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, type, analog);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    // The lit image decides the images' size: without it both are 0.
    statusGrayedImageId = writeDocumentImage(root, L"SOSUALARM-STATUS_GRAYED.png");
    statusOnImageId = writeDocumentImage(root, L"SOSUALARM-STATUS_ON.png");
    statusImageWidth = 0;
    statusImageHeight = 0;
    if (!statusOnImageId.isEmpty()) {
        const auto size = metrics->pixelsToMillimetres(21);
        statusImageWidth = size.cx;
        statusImageHeight = size.cy;
    }
    return buildPage(root);
}

XCDriverLayout* XCViewXmlCreatorSOSUALARM::buildInputRow(int n) {
    const XCWString id = variableId(mnemonic(54, -1, n));
    XCDriverControl* label = newDescriptionLabel(id, false);
    if (!label)
        return nullptr;
    SelectionTypeSet mask;
    VariableDisplay display;
    display.mask = &mask;
    readVariableDisplay(id, display);

    // A device whose name begins with "$" shows its inputs as numbers.
    const XCWString name = device->getName();
    XCDriverControlValue* value = new XCDriverControlValue();
    setCentredValueFont(*value);
    value->setVariable(id.data(), mask, 0, 3, name.length() > 0 && name.data()[0] == L'$');

    XCDriverControlCondition* state = new XCDriverControlCondition();
    if (XCDriverControlCondition::SCondition* off = state->addCondition(id.data(), 0.0, 0.0))
        state->addConditionImage(off, statusGrayedImageId.data(), nullptr, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center, true, true);
    state->addConditionImage(state->getDefaultCondition(), statusOnImageId.data(), nullptr,
                             XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);

    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(label, 40, true);
    row->addGap(kSizeSymbol1);
    row->addControl(value, 60, true);
    row->addGap(kSizeSymbol1);
    row->addControl(state, statusImageWidth, true);
    return row;
}

XCDriverControl* XCViewXmlCreatorSOSUALARM::buildInputsBox(const XCWString& caption,
                                                           std::vector<XCDriverLayout*>& rows) {
    if (rows.empty())
        return nullptr;
    // The rows present, by their place in the list: a shorter list fills
    // the first columns first and never reads past its end.
    XCDriverLayout* columns[3] = {new XCDriverLayoutVertical(metrics), new XCDriverLayoutVertical(metrics),
                                  new XCDriverLayoutVertical(metrics)};
    for (size_t i = 0; i < rows.size(); ++i) {
        XCDriverLayout* column = columns[std::min<size_t>(i / kColumnRows, 2)];
        column->addOwnedLayout(rows[i], statusImageHeight);
        column->addGap(kSizeSymbol0);
    }
    rows.clear();
    columns[2]->addGap(statusImageHeight);
    columns[2]->addGap(kSizeSymbol0);
    firstColumnSize = columns[0]->getNaturalSize();

    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(columns[0], 33);
    layout->addGap(kSizeSymbol2);
    layout->addOwnedLayout(columns[1], 34);
    layout->addGap(kSizeSymbol2);
    layout->addOwnedLayout(columns[2], 33);
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(caption.data());
    box->layout = layout;
    return box;
}

int XCViewXmlCreatorSOSUALARM::buildPage(XmlNode* root) {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= kInputs; ++n)
        if (XCDriverLayout* row = buildInputRow(n))
            rows.push_back(row);
    XCDriverControl* box = buildInputsBox(textId(570), rows);

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(newStatusWidget(), kSizeSymbol1, true);
    column->addGap(50);
    column->addGap(kSizeSymbol0);
    if (box) {
        column->addControl(box, firstColumnSize.height, true);
        column->addGap(kSizeSymbol0);
    }
    column->addGap(50);
    writeColumnPage(root, column);
    return 1;
}
