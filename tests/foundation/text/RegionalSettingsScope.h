#pragma once

#include "foundation/text/RegionalSettings.h"

// Sets the separators of both halves of the process-wide regional settings
// for one test and restores the whole record afterwards.
class RegionalSettingsScope {
public:
    RegionalSettingsScope(const wchar_t* thousands, const wchar_t* decimal, const char* thousandsUtf8,
                          const char* decimalUtf8)
        : m_wide(getRegionalSettings()), m_narrow(getRegionalSettingsNarrow()) {
        getRegionalSettings().thousandsSeparator = thousands;
        getRegionalSettings().decimalSeparator = decimal;
        getRegionalSettingsNarrow().thousandsSeparator = thousandsUtf8;
        getRegionalSettingsNarrow().decimalSeparator = decimalUtf8;
    }
    ~RegionalSettingsScope() {
        getRegionalSettings() = m_wide;
        getRegionalSettingsNarrow() = m_narrow;
    }
    RegionalSettingsScope(const RegionalSettingsScope&) = delete;
    RegionalSettingsScope& operator=(const RegionalSettingsScope&) = delete;

private:
    RegionalSettingsHalf<XCWString> m_wide;
    RegionalSettingsHalf<XCString> m_narrow;
};
