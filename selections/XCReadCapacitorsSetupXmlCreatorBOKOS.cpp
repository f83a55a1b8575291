#include "selections/XCReadCapacitorsSetupXmlCreatorBOKOS.h"

#include <string>

#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const wchar_t* const kBokosStepOptions[3] = {L"OFF", L"ON", L"AUTO"};
// The height of a step row: a size code of its own.
const int kBokosStepRowSize = kSizeSymbol0 - 5;

} // namespace

XCReadCapacitorsSetupXmlCreatorBOKOS::XCReadCapacitorsSetupXmlCreatorBOKOS(XCDriver* d,
                                                                           const XCDriverLayoutMetrics* m)
    : driver(dynamic_cast<XCDriverDeviceBOKOS*>(d)), metrics(m) {}

XCReadCapacitorsSetupXmlCreatorBOKOS::~XCReadCapacitorsSetupXmlCreatorBOKOS() = default;

int XCReadCapacitorsSetupXmlCreatorBOKOS::build(XCString& out) {
    out = XCString();
    if (driver == nullptr || driver->getStatus() != XCDriver::STATUS_OK)
        return 1;
    // The driver's own request waits at most its step request limit, so a
    // line that stops during the read answers within a bound.
    XCDriverDeviceBOKOS::CCapacitorsCfg states;
    if (!driver->requestStepStates(states))
        return 1;
    XmlDocument document;
    XmlNode* root = XCSelectionDocument::createReadSetupRoot(document, driver, {326, 32897});
    XCDriverLayoutVertical* columns[2] = {new XCDriverLayoutVertical(metrics),
                                          new XCDriverLayoutVertical(metrics)};
    for (XCDriverLayoutVertical* column : columns)
        column->addGap(5);
    for (int step = 0; step < kShownSteps; ++step) {
        XCDriverControlComboBox* list = new XCDriverControlComboBox();
        // The id names the device whole, however long its name.
        list->id = XCWString((L"capacitor" + std::to_wstring(step) + L":").c_str());
        list->id += driver->getName();
        list->id += L".status";
        XCSelectionDocument::setSetupFont(list);
        const XCWString state = XCDriverDeviceBOKOS::stepStateText(states, step);
        for (int option = 0; option < 3; ++option)
            list->addOptionWithTexts(option, {XCWString(kBokosStepOptions[option])}, nullptr,
                                     state == XCWString(kBokosStepOptions[option]));
        XCDriverControlLabel* label = new XCDriverControlLabel();
        XCSelectionDocument::setSetupFont(label);
        label->font.horizontalAlign = XCDriverControlFont::Right;
        label->addNumberText(step + 1, 0, false, 0, 0);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(10);
        row->addControl(label, 10, true);
        row->addGap(kSizeSymbol0);
        row->addControl(list, 70, true);
        row->addGap(10);
        XCDriverLayoutVertical* column = columns[step % 2];
        if (step >= 2)
            column->addGap(15);
        column->addOwnedLayout(row, kBokosStepRowSize);
    }
    XCDriverLayoutHorizontal* halves = new XCDriverLayoutHorizontal(metrics);
    for (int side = 0; side < 2; ++side) {
        columns[side]->addGap(5);
        if (side > 0)
            halves->addGap(kSizeSymbol0);
        halves->addOwnedLayout(columns[side], 50);
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    box->layout = halves;
    XCSelectionDocument::addTextId(box, 24557);
    XCSelectionDocument::setSetupFont(box);
    XCDriverLayoutVertical inner(metrics);
    inner.addGap(kSizeSymbol0);
    inner.addControl(box, 100, true);
    inner.addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal outer(metrics);
    outer.addGap(kSizeSymbol0);
    outer.addLayout(&inner, 100);
    outer.addGap(kSizeSymbol0);
    outer.writeXml(root);
    document.toString(out, true);
    return 1;
}
