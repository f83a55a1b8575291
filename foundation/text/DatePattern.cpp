/*
 * Writes a date by walking the pattern once from left to right. Each round takes either an
 * apostrophe with its literal or a run of one repeated character, and moves i past it. Names come
 * from the regional settings, and numbers go through zero padding.
 */
#include "foundation/text/DatePattern.h"

#include "foundation/text/RegionalSettings.h"
#include "foundation/text/formatIntZeroPadded.h"
#include "foundation/time/XCDateTime.h"

namespace {

const wchar_t kQuote = L'\'';

// The name, or its first three characters when `shortForm`.
void appendName(XCWString& out, const XCWString& name, bool shortForm) {
    XCWString part;
    out.append(shortForm ? part.assignLeft(name, 3) : name);
}

void appendNumber(XCWString& out, int32_t value, int32_t width) {
    XCWString digits;
    formatIntZeroPadded(digits, value, width);
    out.append(digits);
}

} // namespace

XCWString& formatDateByPattern(XCWString& out, const XCWString& pattern, const XCDateTime& date) {
    const RegionalSettingsHalf<XCWString>& rs = getRegionalSettings();
    XCWString result;
    const wchar_t* p = pattern.data();
    const int32_t n = pattern.length();
    for (int32_t i = 0; i < n;) {
        const wchar_t c = p[i];
        if (c == kQuote) {
            // Tested first, because a pair would otherwise open and close an empty literal and
            // write nothing.
            if (i + 1 < n && p[i + 1] == kQuote) {
                result.appendChar(kQuote);
                i += 2;
                continue;
            }
            // A literal up to the next lone apostrophe (or the end).
            for (++i; i < n; ++i) {
                // Inside a literal a pair stands for one apostrophe and the literal goes on:
                // 'o''clock' gives o'clock.
                if (p[i] == kQuote) {
                    if (i + 1 < n && p[i + 1] == kQuote) {
                        result.appendChar(kQuote);
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                result.appendChar(p[i]);
            }
            continue;
        }
        // The run length becomes the field width: dd/MM splits into runs of 2, 1 and 2.
        int32_t run = 1;
        while (i + run < n && p[i + run] == c)
            ++run;
        switch (c) {
        case L'y':
            appendNumber(result, date.getYear(), run);
            break;
        case L'M': {
            const int32_t month = date.getMonth();
            // The range check guards the array index; a month outside 1 to 12 is written as a
            // number even for MMM.
            if (run >= 3 && month >= 1 && month <= 12)
                appendName(result, rs.monthNames[month - 1], run == 3);
            else
                appendNumber(result, month, run);
            break;
        }
        case L'd':
            appendNumber(result, date.getDay(), run);
            break;
        case L'E': {
            const int32_t day = date.getDayOfWeek();
            // Days count from 1, the names from index 0. A day outside 1 to 7 writes nothing.
            if (day >= 1 && day <= 7)
                appendName(result, rs.dayNames[day - 1], run <= 3);
            break;
        }
        case L'H':
            appendNumber(result, date.getHour(), run);
            break;
        case L'm':
            appendNumber(result, date.getMinute(), run);
            break;
        case L's':
            appendNumber(result, date.getSecond(), run);
            break;
        default:
            for (int32_t k = 0; k < run; ++k)
                result.appendChar(c);
            break;
        }
        i += run;
    }
    // Copied only now, so out may be the same object as pattern.
    out = result;
    return out;
}
