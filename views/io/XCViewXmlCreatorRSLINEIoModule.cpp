/*
 * Lays out the sheets of the I/O modules from the bottom up: channel rows, boxes of rows, then the
 * page. A row starts from a channel's variable id, which comes from channelCode and so from the
 * derived view, and is null when the channel cannot be shown. buildRowsBox turns a null row into
 * an empty place, while buildBoxesPage leaves a null box out. moduleStatusImage has to run before
 * any input or output row is built, because those rows use the relay image ids and width it
 * stores. Layouts travel as raw pointers, and each step hands its parts to the next container.
 */
#include "views/io/XCViewXmlCreatorRSLINEIoModule.h"

#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverVariable.h"
#include "model/variables/XCVSVariable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Tries the id on a local variable that is gone on return, so only the yes or no is kept.
bool ioModuleBinds(const XCWString& id) {
    XCDriverVariable variable;
    variable.setReference(id);
    return variable.bind();
}

} // namespace

// The base keeps a reference to the style, not a copy, so the RowStyle passed in must outlive the
// view; a constant at namespace scope does. The relay width stays 0 until moduleStatusImage has
// run.
XCViewXmlCreatorRSLINEIoModule::XCViewXmlCreatorRSLINEIoModule(XCDriver* owner, XCDriverRSLineModule* module,
                                                               const XCDriverLayoutMetrics* metrics,
                                                               const RowStyle& style)
    : XCViewXmlCreatorRSLINEModule(owner, module, metrics), style(style), relayImageWidth(0) {}

void XCViewXmlCreatorRSLINEIoModule::moduleStatusImage(XmlNode* element) {
    XCViewXmlCreatorRSLINEModule::moduleStatusImage(element);
    relayImageWidth = writeContactImages(element, relayOpenImageId, relayCloseImageId);
}

// Without a module the code is empty, which the callers read as "no such variable".
XCWString XCViewXmlCreatorRSLINEIoModule::codeOfFamily(int family, int n) const {
    return module != nullptr ? module->variableNameByParts(family, n) : XCWString();
}

// The role is the index into families, so the entries of a style must follow the order of the Role
// enum.
XCWString XCViewXmlCreatorRSLINEIoModule::channelCode(Role role, int n) const {
    const int family = style.families[role];
    return family != 0 ? codeOfFamily(family, n) : XCWString();
}

// Only composes the name; a result that is not empty may still fail to bind. The test for an empty
// code comes first because moduleVariableId would turn it into "<owner>.<module>.", which no
// longer looks empty to the callers.
XCWString XCViewXmlCreatorRSLINEIoModule::channelId(Role role, int n) const {
    const XCWString code = channelCode(role, n);
    return code.isEmpty() ? XCWString() : moduleVariableId(code);
}

XCDriverControl* XCViewXmlCreatorRSLINEIoModule::newChannelCaption(Role role, int n, bool withUnit,
                                                                   XCWString& id) const {
    id = channelId(role, n);
    return id.isEmpty() ? nullptr : newDescriptionLabel(id, withUnit);
}

XCDriverControl* XCViewXmlCreatorRSLINEIoModule::newRelayState(const XCWString& id, const XCWString& modeId) {
    XCDriverControlCondition* state = new XCDriverControlCondition();
    if (!modeId.isEmpty()) {
        // The two equal numbers are the bounds of the condition, so it holds for the mode value 1
        // alone. It is added ahead of the image conditions so that the text wins over the relay
        // image.
        const XCDriverControl::XCText modeText(textId(36454).data());
        state->addConditionTextFromText(state->addCondition(modeId.data(), 1.0, 1.0), modeText,
                                        L"MS sans serif", 8.0, XCDriverControlFont::Bold,
                                        XCDriverControlFont::Center, XCDriverControlFont::Center, 0, 60);
    }
    addImageConditions(*state, id, relayOpenImageId, 0, relayCloseImageId, 0);
    return state;
}

XCDriverControl* XCViewXmlCreatorRSLINEIoModule::newForceButton(int captionId, int tooltipId,
                                                                const XCWString& id, double value,
                                                                bool direct) {
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    setCentredFont(*button);
    button->addText(textId(captionId).data());
    if (tooltipId != 0)
        button->addTooltipText(textId(tooltipId).data());
    // The value is what a press writes: the counter reset and the off button pass 0.0, the on,
    // pulse and command buttons 1.0. The fourth output button is the one that passes direct as
    // false.
    button->addVariable(id.data(), value, direct);
    return button;
}

// Only a missing caption drops the row; a missing value widget leaves a gap of the same share, so
// the columns keep their places. With value and button shares of 25 and 25, the row's numeric
// shares are 10 + 30 + 25 + 25 + 10 = 100.
XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildCounterRow(int n) {
    XCWString id;
    XCDriverControl* caption = newChannelCaption(RoleCounter, n, true, id);
    if (!caption)
        return nullptr;
    // The cast gives access to addCondition and holds only while newValueWidget returns an
    // XCDriverControlValue or null.
    XCDriverControlValue* value = static_cast<XCDriverControlValue*>(newValueWidget(id, 0, nullptr));
    // The counter has no mode of its own: the input's mode governs it. When the model names one,
    // both the value and the reset button are tied to mode 1; otherwise both stay unconditional.
    const XCWString modeId = channelId(RoleInputMode, n);
    if (value && !modeId.isEmpty())
        value->addCondition(modeId.data(), 1.0, 1.0);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(10);
    row->addControl(caption, 30, true);
    row->addGap(kSizeSymbol1);
    if (value)
        row->addControl(value, style.counterValueShare, true);
    else
        row->addGap(style.counterValueShare);
    if (style.counterButtonShare > 0) {
        XCDriverControl* reset = newForceButton(24544, 0, id, 0.0, true);
        if (!modeId.isEmpty())
            static_cast<XCDriverControlForceValues*>(reset)->addEnableCondition(modeId.data(), 1.0, 1.0);
        row->addGap(kSizeSymbol1);
        row->addControl(reset, style.counterButtonShare, true);
    }
    row->addGap(10);
    return row;
}

XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildInputRow(int n) {
    XCWString id;
    XCDriverControl* caption = newChannelCaption(RoleInput, n, false, id);
    if (!caption)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(10);
    row->addControl(caption, 80, true);
    row->addGap(kSizeSymbol1);
    // An input state can show the mode text in place of an image, and its cell is twice as wide as
    // that of an output: 104 against 52 once the relay images are written.
    row->addControl(newRelayState(id, channelId(RoleInputMode, n)), 2 * relayImageWidth, true);
    row->addGap(10);
    return row;
}

// The caption, mode and user variables decide whether the row exists at all; a missing pulse
// variable only costs its button. All tests come before the buttons and the row are created, so an
// early return has just the caption to release.
XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildOutputRow(int n) {
    XCWString id;
    XCDriverControl* caption = newChannelCaption(RoleOutput, n, false, id);
    if (!caption)
        return nullptr;
    // A model that names an output mode shows the output only with it, and
    // the mode-switched variant also needs the fourth button's variable.
    const XCWString modeId = channelId(RoleOutputMode, n);
    const XCWString userId = channelId(RoleOutputUser, n);
    if ((!modeId.isEmpty() && !ioModuleBinds(modeId)) ||
        (style.modeSwitchedOutputs && (userId.isEmpty() || !ioModuleBinds(userId)))) {
        // No layout owns the caption yet, so it has to be deleted here.
        delete caption;
        return nullptr;
    }
    const XCWString pulseId = channelId(RolePulse, n);
    const bool pulse = !pulseId.isEmpty() && ioModuleBinds(pulseId);

    // The order is that of the page, and the index matters below: slots 0 to 2 are the off, on and
    // pulse buttons, slot 3 is filled only for mode-switched outputs.
    XCDriverControl* buttons[4] = {
        newForceButton(24524, 24524, id, 0.0, true), newForceButton(35094, 35094, id, 1.0, true),
        pulse ? newForceButton(34205, 34205, pulseId, 1.0, true) : nullptr, nullptr};
    if (style.modeSwitchedOutputs) {
        // Slot 2 is null for a channel without a pulse variable, hence the test. These buttons
        // require mode 0 and the fourth requires mode 1, so they are never enabled together.
        for (int i = 0; i < 3; ++i)
            if (buttons[i])
                static_cast<XCDriverControlForceValues*>(buttons[i])
                    ->addEnableCondition(modeId.data(), 0.0, 0.0);
        buttons[3] = newForceButton(35996, 0, userId, 0.0, false);
        static_cast<XCDriverControlForceValues*>(buttons[3])->addEnableCondition(modeId.data(), 1.0, 1.0);
    }
    // A missing button becomes a gap of equal share, which keeps the buttons of neighbouring
    // channels in line.
    auto place = [](XCDriverLayout* row, XCDriverControl* widget, int share) {
        if (widget)
            row->addControl(widget, share, true);
        else
            row->addGap(share);
    };

    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    // Both forms add up to 100 in numeric shares. Plain: three edges of 5, the caption 25 and
    // three buttons of 20 give 15 + 25 + 60. Mode-switched: 25, three buttons of 15 and the fourth
    // of 30, with symbolic sizes for the edges. Change one share and another has to make up for
    // it.
    const int edge = style.modeSwitchedOutputs ? kSizeSymbol1 : 5;
    const int buttonShare = style.modeSwitchedOutputs ? 15 : 20;
    row->addGap(edge);
    row->addControl(caption, 25, true);
    row->addGap(style.modeSwitchedOutputs ? kSizeSymbol1 : kSizeSymbol4);
    // The empty mode id leaves out the mode text, so an output state shows relay images only.
    row->addControl(newRelayState(id, XCWString()), relayImageWidth, true);
    row->addGap(edge);
    place(row, buttons[0], buttonShare);
    row->addGap(kSizeSymbol1);
    place(row, buttons[1], buttonShare);
    row->addGap(kSizeSymbol1);
    row->addGap(kSizeSymbol1);
    place(row, buttons[2], buttonShare);
    if (style.modeSwitchedOutputs) {
        row->addGap(kSizeSymbol1);
        row->addGap(kSizeSymbol1);
        place(row, buttons[3], 30);
    }
    row->addGap(edge);
    return row;
}

XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildCommandButtonRow() {
    // The row needs both a caption in the style and a code for RoleCommand; either one missing
    // gives null before anything is allocated.
    if (style.commandCaptionId == 0)
        return nullptr;
    const XCWString code = channelCode(RoleCommand, 1);
    if (code.isEmpty())
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newForceButton(style.commandCaptionId, 37537, moduleVariableId(code), 1.0, true), 100,
                    true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorRSLINEIoModule::buildRowsBox(int captionId,
                                                              std::vector<XCDriverLayout*>& rows) {
    if (rows.empty())
        return nullptr;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    // Set by real rows only, so finishRowsBox can tell a box of nothing but placeholders from one
    // with content.
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addGap(kSizeSymbol2);
        XCDriverLayout* row = rows[i];
        if (row) {
            any = true;
        } else {
            // The placeholder gets the same S1 size as a real row. If channel 2 is missing,
            // channel 3 still sits on the third line, level with channel 3 in the box beside it.
            row = new XCDriverLayoutVertical(metrics);
            row->addGap(100);
        }
        column->addOwnedLayout(row, kSizeSymbol1);
    }
    // The column owns the rows from here on; clearing the list keeps the caller from using or
    // deleting them again.
    rows.clear();
    column->addGap(50);
    return finishRowsBox(captionId, column, any);
}

XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildModulePage(XCDriverLayout* body, bool withCommand) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    if (XCDriverLayout* status = buildStatusRow())
        column->addOwnedLayout(status, kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    // Either the body or a gap takes the 100, so the status row stays at the top and the command
    // row at the bottom even without a body.
    if (body)
        column->addOwnedLayout(body, 100);
    else
        column->addGap(100);
    column->addGap(kSizeSymbol0);
    // With withCommand false the button is not even built. The closing gap belongs to the command
    // row and goes with it.
    if (XCDriverLayout* command = withCommand ? buildCommandButtonRow() : nullptr) {
        column->addOwnedLayout(command, kSizeSymbol1);
        column->addGap(kSizeSymbol0);
    }
    return newColumnPage(column);
}

XCDriverLayout* XCViewXmlCreatorRSLINEIoModule::buildBoxesPage(std::vector<XCDriverControl*>& boxes,
                                                               const std::vector<int>& weights,
                                                               bool leadingGap, bool withCommand) {
    std::vector<XCDriverControl*> present;
    std::vector<int> presentWeights;
    // Boxes and weights are filtered in step so that each box keeps its own weight: weights {2, 2,
    // 5} with the second box null become {2, 5}. A box beyond the end of the weights gets 0.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]) {
            present.push_back(boxes[i]);
            presentWeights.push_back(i < weights.size() ? weights[i] : 0);
        }
    boxes.clear();
    return buildModulePage(buildWeightedRow(present, presentWeights, leadingGap), withCommand);
}
