#include "drivers/indicators/XCBaseFABIXP.h"

#include "drivers/indicators/FabixCodeList.h"

namespace {

// The quantities (codes 0-16), then "OFF" (17) for the highlighting.
const wchar_t* const kFabixPHighlightingTexts[] = {L"U",     L"I",   L"P",    L"Q",     L"S",     L"PF",
                                                   L"TG",    L"FI",  L"FREQ", L"EPPOS", L"EPNEG", L"EQPOS",
                                                   L"EQNEG", L"PAV", L"UAV",  L"FAV",   L"HOUR",  L"OFF"};
const FabixCodeList kFabixPHighlighting = {kFabixPHighlightingTexts, 18, 0, false, 18};
const FabixCodeList kFabixPType = {kFabixPHighlightingTexts, 17, 0, false, 17};

const wchar_t* const kFabixPSyncTexts[] = {L"U", L"I"};
const FabixCodeList kFabixPSync = {kFabixPSyncTexts, 2, 0, false, 2};

const wchar_t* const kFabixPVoltageRangeTexts[] = {L"100U", L"400U"};
const FabixCodeList kFabixPVoltageRange = {kFabixPVoltageRangeTexts, 2, 1, true, 2};

const wchar_t* const kFabixPCurrentRangeTexts[] = {L"1A", L"5A"};
const FabixCodeList kFabixPCurrentRange = {kFabixPCurrentRangeTexts, 2, 1, true, 2};

const wchar_t* const kFabixPSyncPowerTexts[] = {L"15", L"C15", L"C30", L"C60"};
const FabixCodeList kFabixPSyncPower = {kFabixPSyncPowerTexts, 4, 0, false, 4};

} // namespace

XCBaseFABIXP::~XCBaseFABIXP() = default;

XCWString XCBaseFABIXP::nameOfHighlighting(uint16_t code) {
    return kFabixPHighlighting.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfHighlighting(const wchar_t* text) {
    return kFabixPHighlighting.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfType(uint16_t code) {
    return kFabixPType.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfType(const wchar_t* text) {
    return kFabixPType.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfSync(uint16_t code) {
    return kFabixPSync.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfSync(const wchar_t* text) {
    return kFabixPSync.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfVoltageRange(uint16_t code) {
    return kFabixPVoltageRange.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfVoltageRange(const wchar_t* text) {
    return kFabixPVoltageRange.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfCurrentRange(uint16_t code) {
    return kFabixPCurrentRange.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfCurrentRange(const wchar_t* text) {
    return kFabixPCurrentRange.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfSyncPower(uint16_t code) {
    return kFabixPSyncPower.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfSyncPower(const wchar_t* text) {
    return kFabixPSyncPower.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfColor(uint16_t code) {
    return kFabixColor.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfColor(const wchar_t* text) {
    return kFabixColor.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfAnalogInput(uint16_t code) {
    return kFabixPType.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfAnalogInput(const wchar_t* text) {
    return kFabixPType.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfAnalogType(uint16_t code) {
    return kFabixAnalogType.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfAnalogType(const wchar_t* text) {
    return kFabixAnalogType.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfAlarmInput(uint16_t code) {
    return kFabixPType.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfAlarmInput(const wchar_t* text) {
    return kFabixPType.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfAlarmType(uint16_t code) {
    return kFabixAlarmType.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfAlarmType(const wchar_t* text) {
    return kFabixAlarmType.codeOf(text);
}

XCWString XCBaseFABIXP::nameOfAlarmLed(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXP::codeOfAlarmLed(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}
