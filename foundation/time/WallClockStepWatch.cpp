/*
 * Detects jumps of the wall clock by how far its distance from the monotonic clock changes between
 * two looks, and words such a jump as one line of text. The state lives in look(); stepLine() and
 * its helpers work from their arguments alone.
 */
#include "foundation/time/WallClockStepWatch.h"

#include <cwchar>
#include <ctime>

namespace {

XCWString unixText(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields {};
    wchar_t text[40];
    // Fails for a year that does not fit tm_year; the line then still forms, with a question mark
    // for the time.
    if (gmtime_r(&t, &fields) == nullptr)
        return XCWString(L"?");
    std::swprintf(text, 40, L"%04d-%02d-%02d %02d:%02d:%02d UTC", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return XCWString(text);
}

// Expects a magnitude, as stepLine() passes it: 3725 gives "1 h 2 min 5 s".
XCWString durationText(int64_t seconds) {
    wchar_t text[48];
    if (seconds >= 3600)
        std::swprintf(text, 48, L"%lld h %lld min %lld s", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else if (seconds >= 60)
        std::swprintf(text, 48, L"%lld min %lld s", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::swprintf(text, 48, L"%lld s", static_cast<long long>(seconds));
    return XCWString(text);
}

} // namespace

int64_t WallClockStepWatch::look(int64_t wallUs, uint64_t monotonicUs) {
    const int64_t offset = wallUs - static_cast<int64_t>(monotonicUs);
    if (!m_started) {
        m_started = true;
        m_offsetUs = offset;
        return 0;
    }
    // Against the last look, so that the slow slews of a disciplined clock
    // never add up to a step.
    const int64_t step = offset - m_offsetUs;
    // Stored after a step too, so each is returned once: a jump of 3600 s gives 3600000000, and
    // the next look, with the offset unchanged, 0.
    m_offsetUs = offset;
    return step > m_thresholdUs || -step > m_thresholdUs ? step : 0;
}

XCWString WallClockStepWatch::stepLine(int64_t stepUs, int64_t fromUnixSeconds, int64_t toUnixSeconds) {
    const bool forward = stepUs > 0;
    // The direction goes into the wording and part seconds are dropped: -3600900000 becomes 3600.
    const int64_t seconds = (forward ? stepUs : -stepUs) / 1000000;
    XCWString line(forward ? L"Wall clock moved forward by " : L"Wall clock moved back by ");
    line.append(durationText(seconds));
    line.append(L" (from ");
    line.append(unixText(fromUnixSeconds));
    line.append(L" to ");
    line.append(unixText(toUnixSeconds));
    line.append(forward ? L"): the periods between have no records"
                        : L"): records are held until the clock passes the last stored ones");
    return line;
}
