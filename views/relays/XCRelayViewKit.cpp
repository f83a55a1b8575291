#include "views/relays/XCRelayViewKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/text/TextIds.h"
#include "model/variables/XCVSUnits.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "selections/XCSelectionXmlCreatorRelay.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"

namespace {

XCWString relayTextId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

} // namespace

XCRelayViewKit::BarLevels XCRelayViewKit::barLevels(double threshold, bool withPreAlarm, double percent) {
    BarLevels levels;
    levels.threshold = threshold;
    levels.preAlarm = withPreAlarm ? threshold * percent / 100.0 : threshold;
    levels.nominal = threshold * 0.25;
    levels.preAlarm = std::min(levels.preAlarm, threshold);
    levels.nominal = std::min(levels.nominal, levels.preAlarm);
    return levels;
}

XCRelayViewKit::XCRelayViewKit(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics)
    : XCXmlCreatorView(driver, layoutMetrics) {
    // A copy, so that a reload of the application document never pulls the
    // names away during the request.
    const XCViewSetupSource* source = viewSetupSource();
    if (source == nullptr || driver == nullptr || !source->copyDeviceChannels(driver->getName(), m_channels))
        m_channels.clear();
}

XCRelayViewKit::~XCRelayViewKit() = default;

int XCRelayViewKit::buildDocument(XmlDocument& document, const XCWString& type) {
    // These relays offer one view, the analog one: its document says so,
    // and a request for another form has no document.
    if (!type.isEmpty() && !type.equals(L"ANALOG"))
        return 0;
    XmlNode* root = writeUntypedDocumentFrame(document);
    root->setChildText(L"type", L"ANALOG");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    writeImages(root);
    buildChannelsPage(root);
    return 1;
}

XCWString XCRelayViewKit::reference(const wchar_t* code, int n) const {
    XCWString out = device->getName();
    out += L".";
    out += code;
    if (n >= 0)
        out += XCWString(std::to_wstring(n).c_str());
    return out;
}

XCRelayViewKit::LeakageDisplay XCRelayViewKit::leakageDisplay(const XCWString& id) const {
    LeakageDisplay display;
    XCDriverVariable variable;
    variable.setReference(id);
    VariableInfo info;
    if (!variable.bind() || !variable.getInfo(info))
        return display;
    display.exists = true;
    formatUnitText(display.unit, info.unit, info.displayUnitsFactor);
    display.factor = info.unitsFactor - info.displayUnitsFactor;
    display.decimals = info.displayDecimals;
    display.mask = selectionMaskOf(info);
    display.scale = std::pow(10.0, display.factor);
    return display;
}

void XCRelayViewKit::setChannelCaption(XCDriverControl& widget, int n) {
    const XCWString name = relayConfiguredChannelName(m_channels, n);
    if (!name.isEmpty())
        widget.addText(name.data());
    else
        widget.addTextCopy(textIdWith(XCSelectionXmlCreatorRelay::kChannelTextId, n));
}

void XCRelayViewKit::relayFont(XCDriverControl& widget, int style, int horizontalAlign, const wchar_t* face) {
    widget.setFont(face, 8.0, style, horizontalAlign, XCDriverControlFont::Center, 0, 60);
}

XCDriverControl::XCText XCRelayViewKit::textIdWith(int id, int parameter) {
    XCDriverControl::XCText text(relayTextId(id).data());
    text.addIntegerParam(parameter);
    return text;
}

XCDriverControlBar* XCRelayViewKit::newLeakageBar(const XCWString& id, const LeakageDisplay& display,
                                                  const BarLevels& levels, int height, int headId,
                                                  PreAlarmLine line, bool annotatePreAlarm) {
    XCDriverControlBar* bar = new XCDriverControlBar();
    bar->orientation = 1;
    bar->margin = 5;
    bar->height = height;
    bar->width = -4;
    bar->barType = 0;
    relayFont(*bar, XCDriverControlFont::Bold, XCDriverControlFont::Right);
    bar->addVariable(id.data(), display.mask, display.factor, display.decimals, 2, 16);
    bar->addText(display.unit.data());
    bar->applyLimitZones(2, levels.nominal, levels.preAlarm, levels.threshold, -1.0, -1.0);
    const double threshold = levels.threshold * display.scale;
    const double preAlarm = (annotatePreAlarm ? levels.preAlarm : levels.threshold) * display.scale;
    for (double mark : {preAlarm, threshold}) {
        XCDriverControlBar::Annotation* annotation = bar->addAnnotation(mark, 1, 16);
        bar->addAnnotationNumberText(annotation, mark, -3, false, 0, 0);
    }
    bar->addTooltipText(L"<HTML>");
    bar->addTooltipText(relayTextId(headId).data());
    bar->addTooltipText(L" = ");
    bar->addTooltipNumberText(threshold, -3, false, 0, 0);
    bar->addTooltipText(L" ");
    bar->addTooltipText(display.unit.data());
    if (line != PreAlarmNone) {
        bar->addTooltipText(L"<BR>");
        bar->addTooltipText(relayTextId(335).data());
        bar->addTooltipText(L" = ");
        if (line == PreAlarmValue) {
            bar->addTooltipNumberText(levels.preAlarm * display.scale, -3, false, 0, 0);
            bar->addTooltipText(L" ");
            bar->addTooltipText(display.unit.data());
        } else {
            bar->addTooltipText(relayTextId(32991).data());
        }
    }
    bar->addTooltipText(L"</HTML>");
    return bar;
}

double XCRelayViewKit::shownCurrent(const XCWString& id, double amperes, int factor) const {
    XCDriverVariable variable;
    variable.setReference(id);
    VariableInfo info;
    const int own = variable.bind() && variable.getInfo(info) ? info.unitsFactor : 0;
    return amperes * std::pow(10.0, factor - own);
}

XCDriverControlValue* XCRelayViewKit::newDetectedValue(const XCWString& id, double threshold, int tooltipId,
                                                       std::pair<int, int> below, std::pair<int, int> above) {
    XCDriverControlValue* value = new XCDriverControlValue();
    value->setVariableWithBase(id.data(), SelectionTypeSet(), 0, 3, 10);
    relayFont(*value, XCDriverControlFont::Bold, XCDriverControlFont::Center);
    // The value is shown in its own units (factor 0), whatever unit the
    // channel's leakage bar shows: the split is written in those units.
    const double split = 2.0 * shownCurrent(id, threshold, 0);
    const int colours = XCDriverControlValue::ZoneTextColor | XCDriverControlValue::ZoneBackColor;
    value->addZone(XCDriverControlValue::ZoneEnd | colours, 0.0, split, below.second, below.first);
    value->addZone(XCDriverControlValue::ZoneBegin | colours, split, 0.0, above.second, above.first);
    value->addTooltipText(relayTextId(tooltipId).data());
    return value;
}

XCDriverControlForceValues* XCRelayViewKit::newCommandButton(int captionId, const XCWString& target,
                                                             double value, const XCWString& enableId,
                                                             std::initializer_list<int> enableValues,
                                                             int tooltipId, int requestMsgId,
                                                             int horizontalAlign) {
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    button->addText(relayTextId(captionId).data());
    relayFont(*button, XCDriverControlFont::Normal, horizontalAlign);
    button->addVariable(target.data(), value, true);
    for (int v : enableValues)
        button->addEnableCondition(enableId.data(), v, v);
    if (requestMsgId != 0)
        button->addRequestMsgText(relayTextId(requestMsgId).data());
    if (tooltipId != 0)
        button->addTooltipText(relayTextId(tooltipId).data());
    return button;
}

XCDriverControlSetupDialog* XCRelayViewKit::newSetupButton(int n, int tooltipId, int horizontalAlign) {
    XCDriverControlSetupDialog* button = new XCDriverControlSetupDialog();
    button->setIdAndImage(device->getName().data(), nullptr);
    button->addText(relayTextId(32282).data());
    relayFont(*button, XCDriverControlFont::Normal, horizontalAlign);
    button->addParameter(L"ch", XCWString(std::to_wstring(n).c_str()).data());
    button->addTooltipText(relayTextId(tooltipId).data());
    return button;
}

XCDriverControl* XCRelayViewKit::newLabel(std::initializer_list<XCWString> texts, int tooltipId,
                                          int horizontalAlign) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    for (const XCWString& text : texts)
        label->addText(text.data());
    relayFont(*label, XCDriverControlFont::Normal, horizontalAlign);
    if (tooltipId != 0)
        label->addTooltipText(relayTextId(tooltipId).data());
    return label;
}

XCDriverControlCondition* XCRelayViewKit::newInactiveCondition(int n) {
    XCDriverControl::XCText channel = textIdWith(XCSelectionXmlCreatorRelay::kChannelTextId, n);
    XCDriverControl::XCText notUsed(relayTextId(32149).data());
    XCDriverControl::XCText open(L"<HTML><DIV ALIGN=\"CENTER\">");
    XCDriverControl::XCText lineBreak(L"<BR>");
    XCDriverControl::XCText close(L"</DIV></HTML>");
    return XCXmlCreatorView::newRepeatedNotice({&open, &channel, &lineBreak, &notUsed, &close}, 100.0);
}

void XCRelayViewKit::addImageDisplay(XCDriverControlCondition& widget,
                                     XCDriverControlCondition::SCondition* condition, const XCWString& image,
                                     const std::vector<XCWString>& tooltips) {
    XCDriverControlCondition::SDisplay* display =
        widget.addConditionImage(condition, image.data(), nullptr, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center, true, true);
    if (display != nullptr)
        for (const XCWString& tooltip : tooltips)
            widget.addDisplayTooltip(display, tooltip.data());
}

void XCRelayViewKit::addTextDisplay(XCDriverControlCondition& widget,
                                    XCDriverControlCondition::SCondition* condition,
                                    const std::vector<XCWString>& texts,
                                    const std::vector<XCWString>& tooltips, int horizontalAlign) {
    XCDriverControlCondition::SDisplay* display =
        widget.addConditionTextFromStrings(condition, texts, L"MS sans serif", 8.0, XCDriverControlFont::Bold,
                                           horizontalAlign, XCDriverControlFont::Center, 0, 60);
    if (display != nullptr)
        for (const XCWString& tooltip : tooltips)
            widget.addDisplayTooltip(display, tooltip.data());
}

XCDriverControlBox* XCRelayViewKit::newPreAlarmBox(int mode, const XCWString& output, const XCWString& grey,
                                                   const XCWString& alarm, int cellWidth, int cellHeight,
                                                   XCDriverControl* extraLabel, bool leadingGap) {
    typedef XCDriverControlFont F;
    XCDriverControl* image = nullptr;
    if (mode == 1 || mode == 2) {
        XCDriverControlCondition* condition = new XCDriverControlCondition();
        addImageDisplay(*condition, condition->addCondition(output.data(), 0, 0), grey, {relayTextId(33000)});
        addImageDisplay(*condition, condition->addCondition(output.data(), 1, 1), alarm,
                        {relayTextId(32297)});
        addImageDisplay(*condition, condition->getDefaultCondition(), grey, {});
        image = condition;
    } else {
        XCDriverControlImage* picture = new XCDriverControlImage();
        picture->imageId = grey;
        picture->horizontalAlign = F::Center;
        picture->verticalAlign = F::Center;
        picture->maintainAspectRatio = true;
        picture->maintainRealSize = true;
        image = picture;
    }
    XCDriverControl* text = nullptr;
    if (mode == 1) {
        XCDriverControlCondition* condition = new XCDriverControlCondition();
        addTextDisplay(*condition, condition->addCondition(output.data(), 0, 0), {relayTextId(32935)},
                       {relayTextId(33000)});
        addTextDisplay(*condition, condition->addCondition(output.data(), 1, 1), {relayTextId(32937)},
                       {relayTextId(32297)});
        text = condition;
    } else if (mode == 2) {
        text = newLabel({relayTextId(32991)}, 33004, F::Left);
    } else {
        text = newLabel({relayTextId(32180)}, 33003, F::Left);
    }
    XCDriverLayoutVertical* imageColumn = newMiddleColumn(image, cellHeight);
    XCDriverLayoutVertical* textColumn = new XCDriverLayoutVertical(metrics);
    textColumn->addGap(50);
    textColumn->addControl(text, kSizeSymbol1, true);
    if (extraLabel != nullptr) {
        textColumn->addGap(kSizeSymbol1);
        textColumn->addControl(extraLabel, kSizeSymbol1, true);
    }
    textColumn->addGap(50);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    if (leadingGap)
        row->addGap(kSizeSymbol0);
    row->addOwnedLayout(imageColumn, cellWidth);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(textColumn, 100);
    row->addGap(kSizeSymbol0);
    return newBox(relayTextId(32934), row);
}

XCWString XCRelayViewKit::delayText(int delay) {
    if (delay == 1 || delay == 2)
        return relayTextId(delay == 1 ? 32171 : 32148);
    XCWString out;
    formatDelayTimeText(delay, out);
    return out;
}

XCDriverLayoutHorizontal* XCRelayViewKit::newBarRow(XCDriverControl* bar, int barShare,
                                                    XCDriverLayout* column) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(bar, barShare, true);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(column, 100 - barShare);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayoutVertical* XCRelayViewKit::newMiddleColumn(XCDriverControl* widget, int size) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(widget, size, true);
    column->addGap(50);
    return column;
}

XCDriverLayoutVertical* XCRelayViewKit::newLabelPair(XCDriverControl* upper, XCDriverControl* lower) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(upper, kSizeSymbol1, true);
    column->addGap(kSizeSymbol1);
    column->addControl(lower, kSizeSymbol1, true);
    column->addGap(50);
    return column;
}

XCDriverLayout* XCRelayViewKit::newInactiveLayout(int n, int setupChannel) {
    XCDriverLayoutHorizontal* buttonRow = new XCDriverLayoutHorizontal(metrics);
    buttonRow->addGap(100);
    buttonRow->addControl(newSetupButton(setupChannel, 32996, XCDriverControlFont::Left), -25, true);
    buttonRow->addGap(kSizeSymbol1);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addControl(newInactiveCondition(n), 100, true);
    column->addOwnedLayout(buttonRow, kSizeSymbol0);
    column->addGap(kSizeSymbol1);
    return column;
}

XCDriverControlBox* XCRelayViewKit::newChannelBox(int n, XCDriverLayout* layout) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    setChannelCaption(*box, n);
    return box;
}

XCDriverControlBox* XCRelayViewKit::newBox(const XCWString& caption, XCDriverLayout* layout) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    if (!caption.isEmpty())
        box->addText(caption.data());
    return box;
}

int XCRelayViewKit::rowHeightMm() const {
    return fontHeightMm();
}
