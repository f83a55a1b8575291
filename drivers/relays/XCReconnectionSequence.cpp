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

XCWString& formatDelayTimeText(int code, XCWString& out) {
    out = XCWString();
    if (code == 1)
        return getLanguageString(32171, out);
    if (code == 2)
        return getLanguageString(32148, out);
    if (code >= 1000) {
        formatNumber(out, code / 1000.0, -3, true);
        out += L" s";
    } else {
        formatNumber(out, code, 0, true);
        out += L" ms";
    }
    return out;
}
