#include "model/tables/BuilderParts.h"

#include <cstdarg>
#include <cwchar>
#include <initializer_list>

#include "foundation/text/TextIds.h"
#include "model/variables/XCVSVariable.h"

TextIdPart::TextIdPart(int32_t id) { formatStringIdA(id, m_text); }

VariableName::VariableName(const wchar_t* format, ...) {
    // Printed into a roomy buffer first, so that a long result is cut
    // cleanly instead of being left to what the C library does on overflow.
    wchar_t wide[256];
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(wide, sizeof wide / sizeof wide[0], format, args);
    va_end(args);
    if (n < 0)
        wide[0] = L'\0';
    std::wcsncpy(m_text, wide, 31);
    m_text[31] = L'\0';
}

void setBuiltFlags(XCVSVariable& variable, bool store, int32_t stdType, int32_t stdCode, bool forceable) {
    XCVSFlagSet flags;
    flags.set(2).set(4);
    if (store) {
        variable.setStoreInfo(stdType, stdCode);
        flags.set(5).set(6);
    }
    if (forceable)
        flags.set(kFlagForceable);
    variable.setFlags(flags);
}

void setFlagList(XCVSVariable& variable, std::initializer_list<int32_t> bits) {
    XCVSFlagSet flags;
    for (int32_t bit : bits)
        flags.set(static_cast<size_t>(bit));
    variable.setFlags(flags);
}
