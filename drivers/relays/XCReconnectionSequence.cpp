/*
 * Turns reconnection sequences and relay delay codes into display text, and reads a sequence from
 * a relay one word at a time. The reader selects each word through reconnectionPointerWord and
 * fills the same object that toText later formats. Both delay functions share one formatter and
 * differ only in the number of their first mode code.
 */
#include "drivers/relays/XCReconnectionSequence.h"

#include <cwchar>

#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"

XCReconnectionSequence::XCReconnectionSequence(int32_t reconnectionCount, int32_t closingMinutes)
    : reconnections(reconnectionCount), finalMinutes(closingMinutes) {}

XCReconnectionSequence::~XCReconnectionSequence() = default;

int XCReconnectionSequence::addStep(int32_t count, int32_t seconds) {
    steps.push_back(ReconnectionStep{count, seconds});
    return 1;
}

// Example: 3 reconnections, steps (1, 120) and (2, 90) and 15 closing minutes give 3 - 2' (1), 90"
// (2) - 15'. The 90 stays in seconds because it is not a whole number of minutes.
XCWString& XCReconnectionSequence::toText(XCWString& out) const {
    out = XCWString();
    if (reconnections < 0)
        return out;
    if (reconnections == 0)
        return getLanguageString(358, out);
    wchar_t piece[64];
    std::swprintf(piece, 64, L"%d - ", reconnections);
    out += piece;
    bool first = true;
    for (const ReconnectionStep& step : steps) {
        if (!first)
            out += L", ";
        first = false;
        if (step.seconds % 60 == 0)
            std::swprintf(piece, 64, L"%d'", step.seconds / 60);
        else
            std::swprintf(piece, 64, L"%d\"", step.seconds);
        out += piece;
        std::swprintf(piece, 64, L" (%d)", step.count);
        out += piece;
    }
    std::swprintf(piece, 64, L" - %d'", finalMinutes);
    out += piece;
    return out;
}

namespace {

// The delay text with the two mode codes firstMode and firstMode + 1.
XCWString& relayDelayText(int code, int firstMode, XCWString& out) {
    out = XCWString();
    // Mode codes are tested before the number is read as a delay, so these two values never appear
    // as milliseconds.
    if (code == firstMode)
        return getLanguageString(32171, out);
    if (code == firstMode + 1)
        return getLanguageString(32148, out);
    // 1500 becomes 1.5 s, while 999 stays 999 ms.
    if (code >= 1000) {
        formatNumber(out, code / 1000.0, -3, true);
        out += L" s";
    } else {
        formatNumber(out, code, 0, true);
        out += L" ms";
    }
    return out;
}

} // namespace

XCWString& formatDelayTimeText(int code, XCWString& out) {
    return relayDelayText(code, 1, out);
}

XCWString& formatFiredDelayText(int delay, XCWString& out) {
    return relayDelayText(delay, 0, out);
}

// Position 2 gives 8 * 2 + 7 = 23, so 0x17FF; position 31 gives 0xFFFF. The mask makes 32 wrap
// round to the word of position 0.
uint16_t reconnectionPointerWord(int position) {
    return static_cast<uint16_t>((((8 * position + 7) & 0xFF) << 8) | 0xFF);
}

bool readPointedSequenceWords(const std::function<bool(uint16_t word, int& value)>& readAt,
                              XCReconnectionSequence& out) {
    int words = 0;
    // If this first exchange fails, out keeps its former content; it is reset only afterwards.
    if (!readAt(reconnectionPointerWord(0), words))
        return false;
    out.reconnections = 0;
    out.finalMinutes = 0;
    out.steps.clear();
    if (words == 0)
        return true;
    // The count includes word 0 itself: three leading words plus two per step is always odd. With
    // 7 words, k runs from 1 to 6 and yields two steps.
    if (words > 31 || words % 2 == 0)
        return false;
    int count = 0;
    for (int k = 1; k < words; ++k) {
        int value = 0;
        if (!readAt(reconnectionPointerWord(k), value))
            return false;
        if (k == 1)
            out.reconnections = value;
        else if (k == 2)
            out.finalMinutes = value;
        else if (k % 2 == 1)
            count = value;
        else
            out.addStep(count, value);
    }
    return true;
}
