#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/text/XCStringT.h"

// Random secrets and their comparison.

// Fills the buffer from the kernel's random source; random GUIDs fill what
// it cannot give.
void fillRandomBytes(uint8_t* out, size_t length);

// A fresh secret of 128 random bits as 32 lower-case hexadecimal digits.
XCString makeSecretToken();

// Whether the two texts are equal, in a time that depends on their lengths
// only, never on where they first differ. Two empty texts are not a match:
// an empty secret proves nothing.
bool secretTokensEqual(const XCString& a, const XCString& b);
