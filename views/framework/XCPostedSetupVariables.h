#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XmlDocument;

// The values of a set-up posted to the writeSetup service: the root's
// "variable" elements, each holding an "id" and a "value", the id written as
// the set-up dialogs name their fields: scope ":" device "." field, where
// the scope is a word and a number ("capacitor3", "channel2"), optionally
// followed by "@" and a qualifier, which is ignored. Every model's set-up
// writer reads its posted values here, so the rules that decide what a
// posted value may change are written once.
struct XCPostedSetupVariable {
    // The number after the scope's word: leading white space and a sign
    // allowed, read up to the first character that is not a digit; 0 for
    // none. Numbers beyond the int range are held at its ends.
    int index;
    // What follows the device's ".".
    XCWString field;
    // The posted number truncated toward zero.
    int value;
};

enum XCPostedSetupResult {
    // At least one element for the device; out holds them in document order.
    PostedSetupOk = 0,
    // No element names the device with a scope of the word: a body meant for
    // another device, or none at all.
    PostedSetupNothingForDevice = 1,
    // An element for the device whose value is not a number, is not finite
    // or lies outside the int range; out is empty.
    PostedSetupBadValue = 2,
};

// Reads the elements whose device is device (exact) and whose scope begins
// with word (case-sensitive); any other element is skipped.
XCPostedSetupResult readPostedSetupVariables(const XmlDocument& posted, const wchar_t* word,
                                             const XCWString& device,
                                             std::vector<XCPostedSetupVariable>& out);
