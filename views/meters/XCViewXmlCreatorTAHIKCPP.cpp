/*
 * Builds up to two boxes, power and relays, and stacks them centred below the status row.
 * buildBody has to write the relay image first, because buildRelaysBox takes the height of its
 * state row from relayImageHeight. Each box builder tests its required variables before it creates
 * a widget and returns null if they do not bind, and buildBody then leaves out that row. The
 * analog argument affects only the power rows; the energy row and the relays are the same in both
 * modes.
 */
#include "views/meters/XCViewXmlCreatorTAHIKCPP.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "model/values/XCValue.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The pair is handed to the state widget of each relay. The off image is also the one buildBody
// writes into the document and bases the row height on.
const wchar_t kRelayOnImage[] = L"TAHIKCPP-status_on.png";
const wchar_t kRelayOffImage[] = L"TAHIKCPP-status_off.png";

// The power values: bold, left aligned.
void powerValueFont(XCDriverControl& widget) {
    widget.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Left,
                   XCDriverControlFont::Center, 0, 60);
}

} // namespace

XCViewXmlCreatorTAHIKCPP::XCViewXmlCreatorTAHIKCPP(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled) {}

XCDriverControl* XCViewXmlCreatorTAHIKCPP::newCommandButton(int captionId, const wchar_t* variable) {
    const ForceButton button = {captionId, variable, 0.0, true, 0, false, 0};
    XCDriverControl* widget = buildForceButton(button);
    setCaptionFont(*widget);
    return widget;
}

// The shares 34, 33 and 33 make 100. A row without a button keeps a gap of 33 in its place, so
// labels and values stay aligned from row to row.
XCDriverLayout* XCViewXmlCreatorTAHIKCPP::valueRow(int captionId, const XCWString& unit,
                                                   XCDriverControl* value, XCDriverControl* button) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(captionId).data());
    // The unit in brackets as one text, also when it is empty.
    label->addText((XCWString(L" (") + unit + L")").data());
    setCaptionFont(*label);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 34, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 33, true);
    row->addGap(kSizeSymbol0);
    if (button)
        row->addControl(button, 33, true);
    else
        row->addGap(33);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverControl* XCViewXmlCreatorTAHIKCPP::buildPowerBox(bool analog) {
    const XCWString api = variableId(L"API");
    const XCWString apmx = variableId(L"APMX");
    const XCWString apavg = variableId(L"APAVG");
    const XCWString ae = variableId(L"AE");
    // The display only points to this mask, so the mask must live as long as the display is used.
    // It is filled while reading API and used again below for the variable of the second bar.
    SelectionTypeSet apiMask;
    VariableDisplay display;
    display.mask = &apiMask;
    // Nothing is built unless both the power and the energy bind.
    if (!readVariableDisplay(api, display) || !variableExists(L"AE"))
        return nullptr;
    // The unit of API stands for the peak and the average too; only the energy row brings a unit
    // of its own.
    const XCWString unit = display.unit;

    std::vector<XCDriverLayout*> rows;
    std::vector<XCDriverControl*> powerWidgets;
    if (analog) {
        auto* bar1 = static_cast<XCDriverControlBar*>(newBarWidget(api, 0, nullptr));
        // The power may have been disabled since it was looked at.
        if (!bar1)
            return nullptr;
        bar1->addText(unit.data());
        addBarMark(bar1, apmx, api, XCDriverControlFont::Right);
        // This bar shows the peak as its variable and the average as its mark. It is built by hand
        // so that APMX gets the mask, factor and decimals of API, which puts both bars on the same
        // display scale. Without APMX the bar stays in place, just without that variable.
        XCDriverControlBar* bar2 = new XCDriverControlBar();
        setValueFont(*bar2);
        if (variableExists(L"APMX"))
            bar2->addVariable(apmx.data(), apiMask, display.factor, display.decimals,
                              XCDriverControlFont::Top, XCDriverControlFont::Center);
        addBarMark(bar2, apavg, api, XCDriverControlFont::Left);
        bar2->addText(unit.data());
        powerWidgets = {bar1, bar2};

        // Built once before the loop and given to the first row only. The second row has a gap of
        // 33 instead, so both rows add up to 17 + 50 + 33 = 100 and the bars line up.
        XCDriverLayout* buttonColumn = new XCDriverLayoutVertical(metrics);
        buttonColumn->addGap(kSizeSymbol0);
        buttonColumn->addControl(newCommandButton(35012, L"RST_PK_AVG"), kSizeSymbol0, true);
        buttonColumn->addGap(kSizeSymbol0);
        const int labels[2] = {35014, 35011};
        for (int i = 0; i < 2; ++i) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(textId(labels[i]).data());
            setCaptionFont(*label);
            XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(kSizeSymbol0);
            row->addControl(label, 17, true);
            row->addGap(kSizeSymbol0);
            row->addControl(powerWidgets[static_cast<size_t>(i)], 50, true);
            row->addGap(kSizeSymbol0);
            if (i == 0)
                row->addOwnedLayout(buttonColumn, 33);
            else
                row->addGap(33);
            row->addGap(kSizeSymbol0);
            rows.push_back(row);
        }
    } else {
        const XCWString ids[3] = {api, apmx, apavg};
        const int labels[3] = {35014, 797, 35011};
        // The captions are collected together with the values so that the two lists stay in step
        // when a variable is missing. Without APMX the lists hold API with 35014 and APAVG with
        // 35011, and the reset button moves to the second row, now the last.
        std::vector<XCDriverControl*> values;
        std::vector<int> captions;
        for (int i = 0; i < 3; ++i) {
            if (XCDriverControl* value = newValueWidget(ids[i], 0, nullptr)) {
                powerValueFont(*value);
                values.push_back(value);
                captions.push_back(labels[i]);
            }
        }
        powerWidgets = values;
        // The peak reset stands beside the last power row there is.
        for (size_t i = 0; i < values.size(); ++i)
            rows.push_back(
                valueRow(captions[i], unit, values[i],
                         i + 1 == values.size() ? newCommandButton(35012, L"RST_PK_AVG") : nullptr));
    }

    XCWString energyUnit;
    // AE was found above, but the widget can still come back null; the box is then built without
    // the energy row and its counter reset button.
    if (XCDriverControl* energy = newValueWidget(ae, 0, &energyUnit)) {
        powerValueFont(*energy);
        rows.push_back(valueRow(668, energyUnit, energy, newCommandButton(35013, L"RST_CNT")));
    }

    // The limits go to the power widgets only, which are the two bars or up to three values. The
    // energy is not in that list and so gets none.
    SVariableLimitData limits;
    limits.flags = 2;
    limits.code = L"AP";
    applyVariableLimits(powerWidgets, limits, XCWString());

    // There is one gap more than there are rows, hence the + 1, which also keeps the divisor above
    // zero. Four rows give 100 / 5 = 20 for each of five gaps. The division drops the remainder,
    // so two rows give three gaps of 33.
    const int share = 100 / (static_cast<int>(rows.size()) + 1);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    for (size_t i = 0; i < rows.size(); ++i) {
        column->addGap(share);
        column->addOwnedLayout(rows[i], analog && i == 0 ? kSizeSymbol7 : kSizeSymbol0);
    }
    column->addGap(share);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    return box;
}

// IS_SLAVE plays two parts: if it does not bind there is no box at all, and its value decides
// whether the ON and OFF buttons appear.
XCDriverControl* XCViewXmlCreatorTAHIKCPP::buildRelaysBox() {
    XCDriverVariable isSlave;
    isSlave.setReference(variableId(L"IS_SLAVE"));
    if (!isSlave.bind())
        return nullptr;
    XCValue value;
    // A value that cannot be read counts as not slave, so the box then shows the states without
    // buttons. The cast cuts off decimals, so 0.5 also counts as 0. The value is read once, while
    // the page is built.
    const bool slave = isSlave.getValue(value) && static_cast<int>(value.getDouble()) != 0;

    // The lists run in parallel, with entry n - 1 belonging to relay n, so state, buttons and
    // caption stand in the same column. Without slave mode ons and offs stay empty and are not
    // placed.
    std::vector<XCDriverControl*> states, ons, offs, captions;
    for (int n = 1; n <= 4; ++n) {
        const wchar_t* const relays[4] = {L"DO1", L"DO2", L"DO3", L"DO4"};
        states.push_back(newRelayStateWidget(variableId(relays[n - 1]), kRelayOnImage, kRelayOffImage));
        if (slave) {
            ons.push_back(newRelayButton(relays[n - 1], true));
            offs.push_back(newRelayButton(relays[n - 1], false));
        }
        captions.push_back(newRelayCaption(n));
    }
    // The gaps add up to 100 either way: five of 20 with the button rows, or 33 + 33 + 34 without
    // them. Adding or removing a row means sharing them out again.
    const int gap = slave ? 20 : 33;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(gap);
    column->addOwnedLayout(buildSpacedRow(states, 20, 5), relayImageHeight);
    column->addGap(gap);
    if (slave) {
        column->addOwnedLayout(buildSpacedRow(ons, 20, 5), kSizeSymbol0);
        column->addGap(20);
        column->addOwnedLayout(buildSpacedRow(offs, 20, 5), kSizeSymbol0);
        column->addGap(20);
    }
    column->addOwnedLayout(buildSpacedRow(captions, 20, 5), kSizeSymbol1);
    column->addGap(slave ? 20 : 34);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    return box;
}

void XCViewXmlCreatorTAHIKCPP::buildBody(XmlNode* root, bool analog) {
    relayOffImageId = writeDocumentImage(root, kRelayOffImage);
    relayImageHeight = relayOffImageId.isEmpty() ? 0 : metrics->pixelsToMillimetres(66).cy;

    std::vector<XCDriverLayout*> rows;
    // The elements of a braced list are evaluated from left to right, so the power box is built
    // first and stands on top. Each box takes 60 of the width between two gaps of 20.
    for (XCDriverControl* box : {buildPowerBox(analog), buildRelaysBox()}) {
        if (!box)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(20);
        row->addControl(box, 60, true);
        row->addGap(20);
        rows.push_back(row);
    }
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    // One box gets the middle half of the height, 25 + 50 + 25, and two boxes share it through
    // addSharedRows, with null since this view has no separate reset row. With no box at all, the
    // page holds just the status row.
    const int r = static_cast<int>(rows.size());
    if (r == 1) {
        column->addGap(25);
        column->addOwnedLayout(rows.front(), 50);
        column->addGap(25);
    } else if (r >= 2) {
        addSharedRows(column, rows, nullptr);
    }
    writeColumnPage(root, column);
}
