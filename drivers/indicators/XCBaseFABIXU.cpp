/*
 * Translates between the numeric codes of several settings and their texts. Each pair of methods
 * passes its argument to one code list, so the two directions read the same table. Only the
 * measure list is built here; the highlighting, colour, input, analog and alarm lists are defined
 * elsewhere. No method keeps any state.
 */
#include "drivers/indicators/XCBaseFABIXU.h"

#include "drivers/indicators/FabixCodeList.h"

namespace {

// Fifteen texts, from PT1 to HOUR. They are matched as text, so a changed spelling alters what
// codeOfMeasure is asked to find.
const wchar_t* const kFabixUMeasureTexts[] = {L"PT1",  L"PT5",   L"PT10",   L"REZL",   L"REZH",
                                              L"TE-J", L"TE-H",  L"TE-N",   L"TE-E",   L"TE-R",
                                              L"TE-S", L"0_10U", L"0_20mA", L"0_60mV", L"HOUR"};
// The 15 after the pointer matches the number of texts above; the pointer itself carries no
// length, so change both together.
const FabixCodeList kFabixUMeasure = {kFabixUMeasureTexts, 15, 0, false, 15};

} // namespace

XCBaseFABIXU::~XCBaseFABIXU() = default;

XCWString XCBaseFABIXU::nameOfHighlighting(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfHighlighting(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfMeasure(uint16_t code) {
    return kFabixUMeasure.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfMeasure(const wchar_t* text) {
    return kFabixUMeasure.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfColor(uint16_t code) {
    return kFabixColor.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfColor(const wchar_t* text) {
    return kFabixColor.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfAnalogInput(uint16_t code) {
    return kFabixInputHour.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfAnalogInput(const wchar_t* text) {
    return kFabixInputHour.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfAnalogType(uint16_t code) {
    return kFabixAnalogType.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfAnalogType(const wchar_t* text) {
    return kFabixAnalogType.codeOf(text);
}

// Alarm inputs and analog inputs read the same list, so a change there reaches both.
XCWString XCBaseFABIXU::nameOfAlarmInput(uint16_t code) {
    return kFabixInputHour.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfAlarmInput(const wchar_t* text) {
    return kFabixInputHour.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfAlarmType(uint16_t code) {
    return kFabixAlarmType.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfAlarmType(const wchar_t* text) {
    return kFabixAlarmType.codeOf(text);
}

XCWString XCBaseFABIXU::nameOfAlarmLed(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXU::codeOfAlarmLed(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}
