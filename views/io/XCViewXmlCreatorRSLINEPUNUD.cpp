/*
 * Builds the sheet of a four-channel module in one of two forms, chosen by the module code. The
 * analog code gets three boxes, one per magnitude, with values or bars; the other codes get
 * counters, inputs and outputs from the base's row builders. Those builders call back into
 * channelCode here, which names variables by mnemonic, so the families in the row styles stay
 * zero.
 */
#include "views/io/XCViewXmlCreatorRSLINEPUNUD.h"

#include <vector>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// The digital variants; T's outputs follow their modes.
const XCViewXmlCreatorRSLINEIoModule::RowStyle kPunudRows = {25, 25, false, 0, {}};
// Differs from the plain style in the mode switch alone, which adds the fourth output button and
// narrows the others. Both styles must live as long as the views, since the base refers to them.
const XCViewXmlCreatorRSLINEIoModule::RowStyle kPunudTRows = {25, 25, true, 0, {}};
const int kPunudChannels = 4;
const int kPunudAnalogCode = 556;
const int kPunudTCode = 557;

// The magnitudes of the analog rows and their boxes, in page order.
struct PunudAnalogBox {
    int magnitude;
    int captionId;
};
// The order of the entries is the order of the boxes from left to right, and the weights in
// moduleContent are matched to it.
const PunudAnalogBox kPunudAnalogBoxes[] = {{52, 540}, {154, 37415}, {155, 37416}};

} // namespace

// The style is picked in the initializer because the base needs it at construction. Code 557
// selects the mode-switched rows; other codes and a null module select the plain ones.
XCViewXmlCreatorRSLINEPUNUD::XCViewXmlCreatorRSLINEPUNUD(XCDriver* owner, XCDriverRSLineModule* module,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorRSLINEIoModule(owner, module, metrics,
                                     module && module->getModuleCode() == kPunudTCode ? kPunudTRows
                                                                                      : kPunudRows) {}

XCViewXmlCreatorRSLINEModule* XCViewXmlCreatorRSLINEPUNUD::create(XCDriver* owner,
                                                                  XCDriverRSLineModule* module,
                                                                  const XCDriverLayoutMetrics* metrics) {
    return new XCViewXmlCreatorRSLINEPUNUD(owner, module, metrics);
}

// Replaces the base's lookup by family. The default case covers RoleCommand, so these modules have
// no command variable.
XCWString XCViewXmlCreatorRSLINEPUNUD::channelCode(Role role, int n) const {
    switch (role) {
    case RoleCounter:
        return mnemonic(60, -1, n);
    case RoleInput:
        return mnemonic(54, -1, n);
    case RoleInputMode:
        return mnemonic(370, -1, n);
    case RoleOutput:
        return mnemonic(55, -1, n);
    case RoleOutputMode:
        return mnemonic(369, -1, n);
    case RolePulse:
        return mnemonic(222, -1, n);
    case RoleOutputUser:
        return mnemonic(151, -1, n);
    default:
        return XCWString();
    }
}

// The analog flag changes only the widget, a bar or a value; the caption, the variable and the
// shares 10 + 40 + 40 + 10 = 100 are the same in both forms.
XCDriverLayout* XCViewXmlCreatorRSLINEPUNUD::buildAnalogRow(int magnitude, int n, bool analog) {
    const XCWString id = moduleVariableId(mnemonic(magnitude, 0, n));
    XCDriverControl* caption = newDescriptionLabel(id, true);
    if (!caption)
        return nullptr;
    XCDriverControl* value = analog ? newBarWidget(id, 0, nullptr) : newValueWidget(id, 0, nullptr);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(10);
    row->addControl(caption, 40, true);
    row->addGap(kSizeSymbol1);
    if (value)
        row->addControl(value, 40, true);
    else
        row->addGap(40);
    row->addGap(10);
    return row;
}

// Needs a module, as its code is read at once. Channels count from 1 to 4.
XCDriverLayout* XCViewXmlCreatorRSLINEPUNUD::moduleContent(bool analog) {
    std::vector<XCDriverControl*> boxes;
    if (module->getModuleCode() == kPunudAnalogCode) {
        for (const PunudAnalogBox& kind : kPunudAnalogBoxes) {
            std::vector<XCDriverLayout*> rows;
            for (int n = 1; n <= kPunudChannels; ++n)
                rows.push_back(buildAnalogRow(kind.magnitude, n, analog));
            boxes.push_back(buildRowsBox(kind.captionId, rows));
        }
        return buildBoxesPage(boxes, {2, 2, 2}, false, false);
    }
    // The three lists grow together and keep null rows, so channel n is on the same line in every
    // box.
    std::vector<XCDriverLayout*> counters, inputs, outputs;
    for (int n = 1; n <= kPunudChannels; ++n) {
        counters.push_back(buildCounterRow(n));
        inputs.push_back(buildInputRow(n));
        outputs.push_back(buildOutputRow(n));
    }
    boxes = {buildRowsBox(487, counters), buildRowsBox(570, inputs), buildRowsBox(571, outputs)};
    // The weight 5 gives the outputs box more room than its neighbours, as its rows hold the force
    // buttons. If a box is null, its weight drops out with it.
    return buildBoxesPage(boxes, {2, 2, 5}, false, false);
}
