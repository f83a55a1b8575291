#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

// Texts and counts of the ZADIX analyser's registers: byte strings held
// two to a register (high byte first, NUL padded), and the channel counts
// of its expansion cards.

// The text of `bytes` bytes from register `offset` of the block: cut at the
// first zero, decoded as UTF-8, with the characters XML does not allow
// dropped; with trimTrailing also without trailing blanks. A block too short
// gives what it holds.
XCWString zadixRegisterText(const std::vector<uint16_t>& block, size_t offset, size_t bytes,
                            bool trimTrailing);

// The text as UTF-8 into `bytes` bytes, cut or zero padded, two to a
// register from register `offset` of the block (grown when needed).
void zadixTextToRegisters(const XCWString& text, size_t bytes, std::vector<uint16_t>& block, size_t offset);

// A text description of a literal text: "<textStr>", the text escaped,
// "</textStr>"; never read as markup or a text id, whatever it begins with.
XCString zadixLiteralTextXml(const XCWString& text);

// A channel count of a card limited to the card's channels.
inline int zadixLimitCount(int count, int limit) {
    return count < 0 ? 0 : (count > limit ? limit : count);
}
