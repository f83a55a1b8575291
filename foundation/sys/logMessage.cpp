#include "foundation/sys/logMessage.h"

#include <cwchar>

#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/XCStringT.h"

void formatLogText(XCWString& out, const wchar_t* format, va_list args) {
    // Per call on the stack: formatting takes no lock.
    wchar_t buffer[kLogMessageMaxChars + 1];
    buffer[0] = L'\0';
    if (format)
        std::vswprintf(buffer, kLogMessageMaxChars + 1, format, args);
    // A text that did not fit comes back cut but unterminated.
    buffer[kLogMessageMaxChars] = L'\0';
    out.assign(buffer);
}

void logMessage(int32_t level, const wchar_t* format, ...) {
    if (level >= 9)
        throw Domain::CoreExceptionNS::CoreException(0);
    if (level == LogNone)
        return;
    std::shared_ptr<XCLogSystem> system = getLogSystem();
    XCWString text;
    va_list args;
    va_start(args, format);
    formatLogText(text, format, args);
    va_end(args);
    system->dispatch(text, level);
}
