#include "selections/XCModuleCodeRegistry.h"

#include <cstdio>

#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"

namespace {

[[noreturn]] void throwModuleError(const char* format, int code, const wchar_t* unit, int line) {
    char text[256];
    std::snprintf(text, sizeof text, format, code, unit != nullptr ? unit : L"", line);
    throw StdRuntimeException(text);
}

} // namespace

void XCModuleCodeRegistryErrors::throwSubscribedTwice(int code, const wchar_t* unit, int line) {
    throwModuleError("Module %d already subscribed. %ls:%d", code, unit, line);
}

void XCModuleCodeRegistryErrors::throwUnknown(int code, const wchar_t* unit, int line) {
    throwModuleError("Unknown module %d. %ls:%d", code, unit, line);
}

void XCModuleCodeRegistryErrors::logRefusal(const std::exception& refusal) {
    XCWString text;
    utf8ToWide(text, XCString(refusal.what() != nullptr ? refusal.what() : ""));
    logMessage(LogErr, L"%ls", text.data());
}
