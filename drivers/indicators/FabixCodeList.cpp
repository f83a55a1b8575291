#include "drivers/indicators/FabixCodeList.h"

#include <cstdio>
#include <cwchar>

XCWString FabixCodeList::nameOf(uint16_t code) const {
    if (code < count)
        return XCWString(entries[code]);
    wchar_t number[8];
    std::swprintf(number, 8, L"%u", static_cast<unsigned>(code));
    return XCWString(number);
}

uint16_t FabixCodeList::codeOf(const wchar_t* text) const {
    if (!text)
        return 0;
    const uint16_t last = firstOnly ? 1 : compared;
    for (uint16_t i = 0; i < last && i < count; ++i)
        if (std::wcscmp(text, entries[i]) == 0)
            return i;
    // A code beyond the list, as nameOf shows it.
    if (*text >= L'0' && *text <= L'9') {
        unsigned long value = 0;
        const wchar_t* p = text;
        while (*p >= L'0' && *p <= L'9' && value <= 0xFFFF)
            value = value * 10 + static_cast<unsigned long>(*p++ - L'0');
        if (!*p && value >= count && value <= 0xFFFF)
            return static_cast<uint16_t>(value);
    }
    return fallback;
}

namespace {

const wchar_t* const kOffOnTexts[] = {L"OFF", L"ON"};
const wchar_t* const kColorTexts[] = {L"RED", L"GREEN", L"ORANGE"};
const wchar_t* const kAnalogTypeTexts[] = {L"0_10V", L"0_20mA", L"4_20mA"};
const wchar_t* const kAlarmTypeTexts[] = {L"NON", L"NOFF", L"ON", L"OFF", L"HON", L"HOFF"};
const wchar_t* const kInputHourTexts[] = {L"INP1", L"HOUR"};

} // namespace

const FabixCodeList kFabixOffOn = {kOffOnTexts, 2, 0, false, 2};
const FabixCodeList kFabixColor = {kColorTexts, 3, 0, false, 3};
const FabixCodeList kFabixAnalogType = {kAnalogTypeTexts, 3, 0, false, 3};
// "HOFF" is not compared: it and every other text give 5.
const FabixCodeList kFabixAlarmType = {kAlarmTypeTexts, 6, 5, false, 5};
const FabixCodeList kFabixInputHour = {kInputHourTexts, 2, 0, false, 2};
