/*
 * Gives a module view its variable ids and its status row. The ids combine the owner's name, the
 * device's name and a code. buildStatusRow turns the status table into conditions on the "STATUS"
 * variable and takes the image ids from statusImages, so moduleStatusImage must have filled that
 * array first.
 */
#include "views/io/XCViewXmlCreatorRSLINEModule.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverVariable.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// How the module's status is shown: the value, the image (0 green, 1 red, 2
// grey: the order of statusImages) and the tooltip (a text id, or 0 for the
// literal "OK").
struct ModuleStatusDisplay {
    // Serves as both bounds of the condition, so a row of the table matches exactly one value.
    int status;
    // Indexes statusImages, which has three entries, so it must stay within 0 to 2.
    int image;
    int tooltipId;
};

// A status listed here gets an image and a tooltip; one left out falls to the default condition in
// buildStatusRow.
const ModuleStatusDisplay kModuleStatusDisplays[] = {
    {XCDriver::STATUS_OK, 0, 0},
    {XCDriver::STATUS_BADCONNECTION, 1, 186},
    {XCDriver::STATUS_OTHER_MODEL, 1, 188},
    {XCDriver::STATUS_TIMEOUT, 1, 24511},
    {XCDriver::STATUS_NOINIT, 2, 33067},
};

// Any other status: this text, bold and centred, as display and tooltip.
const int kOtherModuleStatusText = 33989;

} // namespace

// Without an owner the name is empty, and the ids then begin with a dot.
XCViewXmlCreatorRSLINEModule::XCViewXmlCreatorRSLINEModule(XCDriver* owner, XCDriverRSLineModule* module,
                                                           const XCDriverLayoutMetrics* metrics)
    : XCXmlCreatorView(module, metrics), module(module), ownerName(owner ? owner->getName() : XCWString()) {}

XCViewXmlCreatorRSLINEModule::~XCViewXmlCreatorRSLINEModule() = default;

// Owner "line", device "m1" and code "STATUS" give "line.m1.STATUS". The device's name is read
// without a test, so a device must be present.
XCWString XCViewXmlCreatorRSLINEModule::moduleVariableId(const XCWString& code) const {
    XCWString id = ownerName;
    id += L".";
    id += device->getName();
    id += L".";
    id += code;
    return id;
}

void XCViewXmlCreatorRSLINEModule::moduleStatusImage(XmlNode* element) {
    writeStatusImages(element, statusImages);
}

XCDriverLayout* XCViewXmlCreatorRSLINEModule::buildStatusRow() {
    const XCWString id = moduleVariableId(XCWString(L"STATUS"));
    XCDriverVariable status;
    status.setReference(id);
    // The local variable serves only as a test that the status exists; the display refers to it by
    // id. Leaving here means no control has been allocated yet.
    if (!status.bind())
        return nullptr;

    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(24557).data());
    label->addText(L": ");
    setHeaderFont(*label);

    XCDriverControlCondition* display = new XCDriverControlCondition();
    for (const ModuleStatusDisplay& row : kModuleStatusDisplays) {
        XCDriverControlCondition::SCondition* when = display->addCondition(id.data(), row.status, row.status);
        XCDriverControlCondition::SDisplay* shown =
            display->addConditionImage(when, statusImages[row.image].imageId.data(), nullptr,
                                       XCDriverControlFont::Left, XCDriverControlFont::Center, true, true);
        display->addDisplayTooltip(shown, row.tooltipId != 0 ? textId(row.tooltipId).data() : L"OK");
    }
    const XCDriverControl::XCText other(textId(kOtherModuleStatusText).data());
    // Attached to the default condition, so it covers the values the table does not list.
    XCDriverControlCondition::SDisplay* fallback = display->addConditionTextFromText(
        display->getDefaultCondition(), other, L"MS sans serif", 8.0, XCDriverControlFont::Bold,
        XCDriverControlFont::Center, XCDriverControlFont::Center, 0, 60);
    display->addDisplayTooltip(fallback, textId(kOtherModuleStatusText).data());

    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(20);
    row->addControl(label, 30, true);
    row->addGap(kSizeSymbol1);
    row->addControl(display, 30, true);
    row->addGap(20);
    return row;
}
