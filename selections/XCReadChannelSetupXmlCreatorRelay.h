#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControlDependency.h"

class XCDriver;
class XCDriverControl;
class XCDriverControlBox;
class XCDriverControlComboBox;
class XCDriverControlLabel;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCReconnectionSequence;

// The frame of the protection relays' channel set-up page ("readSetup"):
// the channel's configuration is read live from the relay (through the
// driver's polling thread), then written as a document with the device's
// id and name, two request messages, the dependencies between the
// drop-down lists and the channel box in its outer layouts. A model says
// how many channels it has, reads its record, builds its channel box and
// wraps it.
//
// The drop-down lists' ids ("channel<n>:<device>.threshold", ".delay",
// ".delayOff") are the names under which the model's set-up write takes
// the values back; they hold the whole device name, however long.
class XCReadChannelSetupXmlCreatorRelay {
public:
    // Channels firstChannel..firstChannel + channels - 1.
    XCReadChannelSetupXmlCreatorRelay(XCDriver* driver, const XCDriverLayoutMetrics* metrics, int channels,
                                      int firstChannel = 1);
    virtual ~XCReadChannelSetupXmlCreatorRelay();
    XCReadChannelSetupXmlCreatorRelay(const XCReadChannelSetupXmlCreatorRelay&) = delete;
    XCReadChannelSetupXmlCreatorRelay& operator=(const XCReadChannelSetupXmlCreatorRelay&) = delete;

    // 0 for a channel outside the model's (while the relay communicates);
    // else 1, out holding the document, or empty when the relay does not
    // communicate (status other than 1), the read failed or the channel is
    // disabled.
    int createXml(XCString& out, int channel);

protected:
    // Reads the channel's record from the relay; false when it failed or
    // the channel is disabled.
    virtual bool readChannel(int channel) = 0;
    // The channel box of the record read; its lists fill the dependencies.
    virtual XCDriverControlBox* buildChannel(int channel) = 0;
    // The second request message's text id.
    virtual int secondMessageId() const = 0;
    // The outermost layout holding the channel box (owned by it); a model
    // whose page has several boxes builds the others here.
    virtual XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) = 0;

    // ---- shared builders ----

    // "channel<n>:<device>.<suffix>".
    XCWString listId(int channel, const wchar_t* suffix) const;
    // "%.3f" of the value, the form in which dependencies name an option.
    static XCWString optionValueText(double value);
    static XCWString textId(int id);
    // Face "Arial", 100.0, style 0, left, vertical 16, colour 0, mask 60.
    static void setStandardFont(XCDriverControl* widget);
    // A label with the standard font and the texts (text ids or plain).
    static XCDriverControlLabel* newLabel(std::initializer_list<XCWString> texts);
    // A drop-down list with the caption text id, the id and the standard font.
    static XCDriverControlComboBox* newList(int captionId, const XCWString& id);
    // The list in its box: horizontal [double row, list 90, margin, the
    // unit's label 10, double row] one line high between two halves, the
    // box captioned with the text id.
    XCDriverControlBox* wrapList(XCDriverControlComboBox* list, const wchar_t* unit, int captionId);
    // An option of a delay list: the relay's codes 1 and 2 as the text ids
    // 32171 and 32148, any other delay as the number shown (3 decimals).
    static void addDelayOption(XCDriverControlComboBox* list, int index, int delay, double shown,
                               bool selected);
    // A label "<caption>: " followed by the texts, standard font.
    static XCDriverControlLabel* newCaptionLabel(int captionId, std::initializer_list<XCWString> texts);
    // horizontal [margin, layout 100 (taken), margin].
    XCDriverLayout* framed(XCDriverLayout* layout) const;
    // The protection of a channel with reconnection: the threshold and the
    // delay boxes side by side above the reconnection box, vertical [G,
    // [threshold 50, G, delay 50] 20, G, reconnection 80, G], framed.
    // Takes the boxes.
    XCDriverLayout* buildProtectionWithReconnection(XCDriverControlBox* threshold, XCDriverControlBox* delay,
                                                    XCDriverControlBox* reconnection) const;
    // A box with the standard font, the caption text id and the layout
    // (taken).
    static XCDriverControlBox* newBox(int captionId, XCDriverLayout* layout);
    // A reconnection sequence as three labels (the count, the steps, the
    // closing time, each after its caption) in a box captioned with the
    // text id; without a sequence (none chosen, or an index outside the
    // relay's list) each label shows the text id 358.
    XCDriverControlBox* buildSequenceBox(const XCReconnectionSequence* sequence, int captionId);
    // Adds the channel's caption to the box: its description in the
    // application, or the text id 32147 with the channel number.
    void addChannelCaption(XCDriverControl* box, int channel) const;
    // The font height, in pixels and back, as a size in millimetres.
    int fontHeightMillimetres() const;
    int pairHeightMillimetres() const;

    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
    XCDriverControlDependency dependencies;

private:
    int channels;
    int firstChannel;
};
