#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCDriverVars;
class XmlNode;

// The channel variables of a multi-channel relay and the quantity text
// each one's description starts with: channel n (from 1) owns the codes
// codeOffsets[i] + n - 1.
struct RelayChannelForm {
    int channels;
    const uint32_t* codeOffsets;
    const int32_t* textIds;
    int quantities;
};

// The four-channel form (RALON) and the eight-channel form (TITO, BAGIK).
const RelayChannelForm& relayFourChannelForm();
const RelayChannelForm& relayEightChannelForm();

// The channel text of channel n: the user's name as a literal text
// (escaped, so a name can never add elements to the description), or, for
// an empty name, language text 32147 with the channel number.
XCString relayChannelText(const XCWString& name, int channel);

// The description of a channel variable: the quantity's text id, a blank and
// the channel text.
XCString relayChannelDescription(int32_t quantityTextId, const XCString& channelText);

// Gives every channel variable of the form the description with its
// channel's default text (the table made before any configuration).
void applyDefaultChannelDescriptions(XCDriverVars& table, const RelayChannelForm& form);

// The configuration's channel names ("channel" elements under "channels",
// each found by its "num" from 1 to the form's channel count, the name in
// its "description") written into the descriptions of that channel's
// variables; a channel without a name gets the default text. Elements
// numbered outside the form's channels are ignored; a null element changes
// nothing.
void applyChannelDescriptions(XCDriverVars& table, const XmlNode* channels, const RelayChannelForm& form);
