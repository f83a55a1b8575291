#pragma once

#include <cstddef>
#include <cstdint>

class XCDriverVars;

// The module blocks of the multi-channel current transducers: a base module
// (block 0) and expansion modules (blocks 1 and up), each a fixed range of
// codes holding the same rows. Block b names its variables "Mbb" followed by
// the row's name (block 0 by the plain name) and ends most descriptions with
// the module text (id 34868 with b).

// How a row's description is made from its text id.
enum TransducerText {
    TransducerPlain,    // the text id alone
    TransducerNumbered, // the text id, a blank and the row's number
    TransducerParam     // the text id with the row's number as parameter
};

// A unit code standing for the user unit "°C".
const int32_t kTransducerCelsius = -1;

// Rows `count` long from `offset` of each block: one variable each,
// numbered 1 to count when count is above 1 ("AI1" to "AI16").
struct TransducerRow {
    uint32_t offset;
    uint32_t count;
    const wchar_t* name;
    int32_t textId;
    TransducerText text;
    bool moduleSuffix;
    int32_t type;
    int32_t aggregation;
    int32_t unit;
    int32_t decimals;
    // Stored rows have store type 0 and record code
    // storedPerBlock x b + offset + 1; the others are not stored.
    bool stored;
};

struct TransducerBlocks {
    uint32_t blocks;
    uint32_t codesPerBlock;
    uint32_t storedPerBlock;
    const TransducerRow* rows;
    size_t rowCount;
};

// Adds the variables of every block in code order, each with its flag bits
// (2, 4, 5, 6 stored; 2, 4 otherwise).
void addTransducerBlocks(XCDriverVars& table, const TransducerBlocks& layout);

// The name of a block's variable ("M03AI5" for block 3, "AI5" for block 0),
// at most 31 characters.
void transducerVariableName(wchar_t* out, size_t size, uint32_t block, const wchar_t* name);
