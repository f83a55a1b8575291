#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XmlNode;

// Helpers of the set-up documents of the LoRa bridge, the wireless sensors
// and the measuring module: numbers as decimal texts, the "changed"
// attribute of an element, and values parsed so that one that does not fit
// its register is refused instead of being cut.
namespace WirelessSetupFields {

// True when the element exists and its attribute "changed" is "T".
bool isChanged(const XmlNode* element);
// The child element's text, null when there is no such child.
const XmlNode* child(const XmlNode* parent, const wchar_t* name);
// A whole decimal number (blanks around it allowed, an optional sign) in
// [minimum, maximum]; false for anything else (empty, other characters, out
// of range).
bool parseInteger(const XCWString& text, int64_t minimum, int64_t maximum, int64_t& out);
// A decimal number with an optional fraction, times `scale`, rounded to the
// nearest whole number, in [minimum, maximum]; false otherwise.
bool parseScaled(const XCWString& text, double scale, int64_t minimum, int64_t maximum, int64_t& out);
// Sets the child's text to the decimal number.
void setNumber(XmlNode* parent, const wchar_t* name, int64_t value);
// Sets the child's text to the narrow text.
void setText(XmlNode* parent, const wchar_t* name, const char* text);

} // namespace WirelessSetupFields
