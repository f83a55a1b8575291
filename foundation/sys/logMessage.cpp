#include "foundation/sys/logMessage.h"

#include <cwchar>
#include <memory>

#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/XCStringT.h"

namespace {
// Most messages are short: they are formatted in a buffer of this many
// characters first, so that a call does not put the whole longest text's
// buffer (4 KiB) on its thread's stack. A line's start or polling thread
// would touch a stack page more for it, resident for as long as the thread
// or a later one on the same stack lives.
constexpr int32_t kShortLogChars = 255;
} // namespace

void formatLogText(XCWString& out, const wchar_t* format, va_list args) {
    if (!format) {
        out.assign(L"");
        return;
    }
    {
        // Per call on the stack: formatting takes no lock.
        wchar_t shortText[kShortLogChars + 1];
        va_list again;
        va_copy(again, args);
        const int written = std::vswprintf(shortText, kShortLogChars + 1, format, again);
        va_end(again);
        if (written >= 0) {
            out.assign(shortText);
            return;
        }
    }
    // Longer, or not formattable whole: in a buffer of the longest text.
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[kLogMessageMaxChars + 1]);
    buffer[0] = L'\0';
    std::vswprintf(buffer.get(), kLogMessageMaxChars + 1, format, args);
    // A text that did not fit comes back cut but unterminated.
    buffer[kLogMessageMaxChars] = L'\0';
    out.assign(buffer.get());
}

void logMessage(int32_t level, const wchar_t* format, ...) {
    if (level >= 9)
        throw Domain::CoreExceptionNS::CoreException(0);
    if (level == LogNone)
        return;
    std::shared_ptr<XCLogSystem> system = getLogSystem();
    if (!system->takes(level))
        return;
    XCWString text;
    va_list args;
    va_start(args, format);
    formatLogText(text, format, args);
    va_end(args);
    system->dispatch(text, level);
}
