/*
 * Writes the descriptions of a relay's channel variables, joining each quantity's text with either
 * a configured channel name or a default numbered text. A RelayChannelForm says which code groups
 * and texts a four-channel or eight-channel table has, so one loop serves both. Names come from
 * the channel elements of an XML node, and variables are found in the table by code, so the table
 * must be filled before descriptions are applied.
 */
#include "drivers/relays/applyChannelDescriptions.h"

#include <cwchar>
#include <cwctype>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Offsets and texts are paired by index, not sorted by code: in the four-channel list offset 8
// comes last, with text 32896. They repeat the code groups and texts of the RALON and TITO tables,
// so a change there must be made here too, and the quantity counts in the forms must match the
// array lengths.
const uint32_t kRelayFourOffsets[] = {0, 4, 12, 16, 8};
const int32_t kRelayFourTexts[] = {546, 32295, 32198, 24544, 32896};
const uint32_t kRelayEightOffsets[] = {0, 8, 16, 32, 24, 40};
const int32_t kRelayEightTexts[] = {32165, 32177, 32167, 32210, 32203, 32209};

// The "num" of a channel element as a number; 0 when it is none.
int relayChannelNumber(const XmlNode* element) {
    XCWString text;
    element->getChildText(text, L"num", L"");
    const wchar_t* p = text.data();
    while (std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    int value = 0;
    bool digits = false;
    // The limit on value keeps a long digit string from overflowing; digits left over then make
    // the result 0. Leading spaces are accepted, but "12a" and "12 " both give 0, which matches no
    // channel.
    for (; *p >= L'0' && *p <= L'9' && value < 100000; ++p, digits = true)
        value = value * 10 + (*p - L'0');
    return digits && *p == 0 ? value : 0;
}

// The first channel element of that number, or null.
const XmlNode* relayChannelElement(const XmlNode* channels, int channel) {
    // If two elements carry the same number, the first one is used and the other is ignored.
    for (auto it = channels->childrenBegin(); it != channels->childrenEnd(); ++it)
        if ((*it)->getName() == XCWString(L"channel") && relayChannelNumber(*it) == channel)
            return *it;
    return nullptr;
}

void relayDescribeChannel(XCDriverVars& table, const RelayChannelForm& form, int channel,
                          const XCString& channelText) {
    for (int i = 0; i < form.quantities; ++i) {
        XCVSVariable* variable = table.getVariable(form.codeOffsets[i] + static_cast<uint32_t>(channel - 1));
        // A quantity missing from the table is passed over, so a form can be applied to a table
        // that lacks some of its codes.
        if (variable)
            variable->setDescriptionText(relayChannelDescription(form.textIds[i], channelText).data());
    }
}

} // namespace

const RelayChannelForm& relayFourChannelForm() {
    // The form holds pointers to the constant arrays above, which live as long as the program, so
    // callers may keep the reference.
    static const RelayChannelForm form = {4, kRelayFourOffsets, kRelayFourTexts, 5};
    return form;
}

const RelayChannelForm& relayEightChannelForm() {
    static const RelayChannelForm form = {8, kRelayEightOffsets, kRelayEightTexts, 6};
    return form;
}

XCString relayChannelText(const XCWString& name, int channel) {
    XCString out;
    // An empty name means the default: text 32147 with the channel number as its parameter.
    if (name.length() == 0) {
        makeTextParamsXml(out, TextIdPart(32147), channel);
        return out;
    }
    // Wrapped here rather than by makeTextXml: a name that begins with
    // "<text" or "IDS_" must stay a literal text too.
    XCString utf8, escaped;
    wideToUtf8(utf8, name);
    escapeXmlUtf8(escaped, utf8);
    out = "<textStr>";
    out += escaped;
    out += "</textStr>";
    return out;
}

XCString relayChannelDescription(int32_t quantityTextId, const XCString& channelText) {
    XCString out;
    makeTextXml(out, TextIdPart(quantityTextId).c_str(), " ", channelText.data(),
                static_cast<const char*>(nullptr));
    return out;
}

void applyDefaultChannelDescriptions(XCDriverVars& table, const RelayChannelForm& form) {
    for (int n = 1; n <= form.channels; ++n)
        relayDescribeChannel(table, form, n, relayChannelText(XCWString(), n));
}

void applyChannelDescriptions(XCDriverVars& table, const XmlNode* channels, const RelayChannelForm& form) {
    // Without a node the present descriptions stay. A node that lacks a channel, or gives it an
    // empty description, instead sets that channel back to its default text.
    if (!channels)
        return;
    for (int n = 1; n <= form.channels; ++n) {
        XCWString name;
        if (const XmlNode* element = relayChannelElement(channels, n))
            element->getChildText(name, L"description", L"");
        relayDescribeChannel(table, form, n, relayChannelText(name, n));
    }
}
