#include "drivers/indicators/XCBaseFABIXH.h"

#include "drivers/indicators/FabixCodeList.h"

namespace {

const wchar_t* const kFabixHMeasureTexts[] = {L"500U", L"100U", L"5A", L"1A", L"HOUR"};
const FabixCodeList kFabixHMeasure = {kFabixHMeasureTexts, 5, 0, false, 5};

} // namespace

XCBaseFABIXH::~XCBaseFABIXH() = default;

XCWString XCBaseFABIXH::nameOfHighlighting(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfHighlighting(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfMeasure(uint16_t code) {
    return kFabixHMeasure.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfMeasure(const wchar_t* text) {
    return kFabixHMeasure.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfColor(uint16_t code) {
    return kFabixColor.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfColor(const wchar_t* text) {
    return kFabixColor.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfAnalogInput(uint16_t code) {
    return kFabixInputHour.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfAnalogInput(const wchar_t* text) {
    return kFabixInputHour.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfAnalogType(uint16_t code) {
    return kFabixAnalogType.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfAnalogType(const wchar_t* text) {
    return kFabixAnalogType.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfAlarmInput(uint16_t code) {
    return kFabixInputHour.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfAlarmInput(const wchar_t* text) {
    return kFabixInputHour.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfAlarmType(uint16_t code) {
    return kFabixAlarmType.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfAlarmType(const wchar_t* text) {
    return kFabixAlarmType.codeOf(text);
}

XCWString XCBaseFABIXH::nameOfAlarmLed(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXH::codeOfAlarmLed(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}
