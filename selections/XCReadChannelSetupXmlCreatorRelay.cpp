/*
 * Runs the steps common to the relay set-up pages and supplies the widgets they are made of.
 * createXml checks driver and channel, has the derived class read the channel and build its boxes,
 * then writes dependencies and layout into one XML document. Derived classes plug in through
 * readChannel, buildChannel, wrapChannelBox and secondMessageId, called in an order that lets each
 * use what the earlier ones stored. The remaining methods make labels, lists, boxes and layouts
 * with the same font, captions and margins.
 */
#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"

namespace {

// Splits the head of text up to its first '-' off into part; the rest
// goes on two characters after the '-' (clamped to the end of the text).
// Without a '-' the part is "?" and the text stays whole.
XCWString takeSequencePart(std::wstring& text) {
    // For 3 - 45" (3) - 20' the dash is at position 2: the part is "3 " with its blank, and the
    // text goes on at position 4 with 45".
    const size_t dash = text.find(L'-');
    if (dash == std::wstring::npos)
        return XCWString(L"?");
    const XCWString part(text.substr(0, dash).c_str());
    text.erase(0, std::min(text.size(), dash + 2));
    return part;
}

} // namespace

XCReadChannelSetupXmlCreatorRelay::XCReadChannelSetupXmlCreatorRelay(XCDriver* relay,
                                                                     const XCDriverLayoutMetrics* viewMetrics,
                                                                     int channelCount, int first)
    : driver(relay), metrics(viewMetrics), channels(channelCount), firstChannel(first) {}

XCReadChannelSetupXmlCreatorRelay::~XCReadChannelSetupXmlCreatorRelay() = default;

// Returns 0 only for a channel outside the range. A missing driver, a status other than OK and a
// failed read all return 1 with out left as reset at the start, so the result alone does not tell
// whether a page was made.
int XCReadChannelSetupXmlCreatorRelay::createXml(XCString& out, int channel) {
    out = XCString();
    if (driver == nullptr || driver->getStatus() != XCDriver::STATUS_OK)
        return 1;
    if (channel < firstChannel || channel >= firstChannel + channels)
        return 0;
    // Must come before any building: the builders take their values, and their trust in the
    // driver's type, from this read.
    if (!readChannel(channel))
        return 1;
    XmlDocument document;
    XmlNode* root = XCSelectionDocument::createReadSetupRoot(document, driver, {326, secondMessageId()});
    XCDriverControlBox* box = buildChannel(channel);
    // Written after buildChannel and before wrapChannelBox, so a dependency added while wrapping
    // would not reach the document. Lists that depend on each other belong in buildChannel.
    dependencies.writeXml(root);
    XCDriverLayout* layout = wrapChannelBox(box);
    layout->writeXml(root);
    // The layout is needed only until it has been written and is released here, so derived classes
    // must return one made with new and keep no pointer to it.
    delete layout;
    document.toString(out, true);
    return 1;
}

// Joins channel, driver name and suffix, so channel 2 of a driver named X gets "channel2:X.delay".
// The channel and suffix keep the lists of one page apart.
XCWString XCReadChannelSetupXmlCreatorRelay::listId(int channel, const wchar_t* suffix) const {
    std::wstring id = L"channel" + std::to_wstring(channel) + L":";
    id += driver->getName().data();
    id += L".";
    id += suffix;
    return XCWString(id.c_str());
}

// Writes three decimals even for whole numbers, 3 as "3.000". The buffer holds the longest finite
// double in this format, which has 309 digits before the point.
XCWString XCReadChannelSetupXmlCreatorRelay::optionValueText(double value) {
    wchar_t text[400];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.3f", value);
    return XCWString(text);
}

XCWString XCReadChannelSetupXmlCreatorRelay::textId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

void XCReadChannelSetupXmlCreatorRelay::setStandardFont(XCDriverControl* widget) {
    XCSelectionDocument::setSetupFont(widget);
}

// The texts are appended in order to one label, which lets callers put a caption, a separator and
// a value on one line.
XCDriverControlLabel* XCReadChannelSetupXmlCreatorRelay::newLabel(std::initializer_list<XCWString> texts) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    setStandardFont(label);
    for (const XCWString& text : texts)
        label->addText(text.data());
    return label;
}

XCDriverControlComboBox* XCReadChannelSetupXmlCreatorRelay::newList(int captionId, const XCWString& id) {
    XCDriverControlComboBox* list = new XCDriverControlComboBox();
    list->addText(textId(captionId).data());
    list->id = id;
    setStandardFont(list);
    return list;
}

// A null sequence means that none is set and puts text 358 behind each caption.
XCDriverControlBox*
XCReadChannelSetupXmlCreatorRelay::buildSequenceBox(const XCReconnectionSequence* sequence, int captionId) {
    XCDriverControlLabel* labels[3];
    const int captions[3] = {32144, 32959, 32960};
    // Captions are added first so that both branches below only have to append the value.
    for (int i = 0; i < 3; ++i)
        labels[i] = newLabel({textId(captions[i]), XCWString(L": ")});
    if (sequence != nullptr) {
        XCWString whole;
        sequence->toText(whole);
        std::wstring rest(whole.data());
        // The order of the calls matters, since each one shortens rest: count first, then steps,
        // and what remains is the reset time. With a single dash, as in "3 - 20'", the steps are
        // "?" and the reset is still "20'".
        labels[0]->addText(takeSequencePart(rest).data());
        labels[1]->addText(takeSequencePart(rest).data());
        labels[2]->addText(rest.empty() ? L"?" : rest.c_str());
    } else {
        for (XCDriverControlLabel* label : labels)
            label->addText(textId(358).data());
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(25);
    for (XCDriverControlLabel* label : labels) {
        column->addControl(label, kSizeSymbol1, true);
        column->addGap(25);
    }
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(column, 100);
    row->addGap(kSizeSymbol0);
    return newBox(captionId, row);
}

// Prefers the description the user's view set-up holds for this channel. If there is no source, no
// matching channel node or no description, the caption is text 32147 with the channel number as
// its parameter.
void XCReadChannelSetupXmlCreatorRelay::addChannelCaption(XCDriverControl* box, int channel) const {
    XCWString description;
    const XCViewSetupSource* source = viewSetupSource();
    XmlDocument channelsCopy;
    // The search runs on a local copy of the channel list, so the node found is valid only inside
    // this method.
    if (source != nullptr && source->copyDeviceChannels(driver->getName(), channelsCopy) &&
        channelsCopy.getRoot() != nullptr) {
        XmlNode* node = channelsCopy.getRoot()->findNodeFormat(L"channel?num=%d?", channel);
        if (node != nullptr)
            node->getChildText(description, L"description", L"");
    }
    if (!description.isEmpty()) {
        box->addText(description.data());
        return;
    }
    XCDriverControl::XCText* text = box->addText(textId(32147).data());
    if (text != nullptr)
        text->addIntegerParam(channel);
}

// The height of one text line in millimetres, taken from the pixel size that the metrics give for
// kSizeSymbol1; 0 when there are no metrics.
int XCReadChannelSetupXmlCreatorRelay::fontHeightMillimetres() const {
    if (metrics == nullptr)
        return 0;
    return metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol1).cy).cy;
}

// Works like fontHeightMillimetres but for the size kSizeSymbol2.
int XCReadChannelSetupXmlCreatorRelay::pairHeightMillimetres() const {
    if (metrics == nullptr)
        return 0;
    return metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol2).cy).cy;
}

// Puts the unit beside the list, 10 parts to its 90. The equal gaps of 50 above and below keep the
// row in the middle of the box, whatever height the box gets.
XCDriverControlBox* XCReadChannelSetupXmlCreatorRelay::wrapList(XCDriverControlComboBox* list,
                                                                const wchar_t* unit, int captionId) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol2);
    row->addControl(list, 90, true);
    row->addGap(kSizeSymbol0);
    row->addControl(newLabel({XCWString(unit)}), 10, true);
    row->addGap(kSizeSymbol2);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addOwnedLayout(row, kSizeSymbol5);
    column->addGap(50);
    return newBox(captionId, column);
}

// The box refers to the given layout directly, so a layout must be handed to one box only.
XCDriverControlBox* XCReadChannelSetupXmlCreatorRelay::newBox(int captionId, XCDriverLayout* layout) {
    XCDriverControlBox* box = new XCDriverControlBox();
    setStandardFont(box);
    box->addText(textId(captionId).data());
    box->layout = layout;
    return box;
}

XCDriverControlLabel*
XCReadChannelSetupXmlCreatorRelay::newCaptionLabel(int captionId, std::initializer_list<XCWString> texts) {
    XCDriverControlLabel* label = newLabel({textId(captionId), XCWString(L": ")});
    for (const XCWString& text : texts)
        label->addText(text.data());
    return label;
}

// Adds margins on the left and right only; the column passed in has to bring its own gaps at top
// and bottom.
XCDriverLayout* XCReadChannelSetupXmlCreatorRelay::framed(XCDriverLayout* layout) const {
    XCDriverLayoutHorizontal* frame = new XCDriverLayoutHorizontal(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(layout, 100);
    frame->addGap(kSizeSymbol0);
    return frame;
}

// Threshold and delay stand side by side in the upper 20 parts, the reconnection box below takes
// 80. The row has no outer gaps because framed adds the side margins for the whole column.
XCDriverLayout* XCReadChannelSetupXmlCreatorRelay::buildProtectionWithReconnection(
    XCDriverControlBox* threshold, XCDriverControlBox* delay, XCDriverControlBox* reconnection) const {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addControl(threshold, 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(delay, 50, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(row, 20);
    column->addGap(kSizeSymbol0);
    column->addControl(reconnection, 80, true);
    column->addGap(kSizeSymbol0);
    return framed(column);
}

// Codes 1 and 2 get the texts 32171 and 32148 and ignore shown; without this test code 1 would
// appear as 0.001 s. Other delays show the number the caller has already converted, and every
// option keeps index as its value.
void XCReadChannelSetupXmlCreatorRelay::addDelayOption(XCDriverControlComboBox* list, int index, int delay,
                                                       double shown, bool selected) {
    if (delay == 1 || delay == 2)
        list->addOptionWithTexts(index, {textId(delay == 1 ? 32171 : 32148)}, nullptr, selected);
    else
        list->addOptionWithNumberText(index, shown, 3, nullptr, selected);
}
