#include "drivers/indicators/XCBaseFABIXO.h"

#include "drivers/indicators/FabixCodeList.h"

namespace {

const wchar_t* const kFabixOMeasureTexts[] = {L"CNTR", L"FREQL", L"FREQH", L"TACH", L"PER",
                                              L"PERH", L"CNTH",  L"HOUR",  L"ENC"};
const FabixCodeList kFabixOMeasure = {kFabixOMeasureTexts, 9, 0, false, 9};

const wchar_t* const kFabixORescaledTypeTexts[] = {L"AND", L"DIV"};
const FabixCodeList kFabixORescaledType = {kFabixORescaledTypeTexts, 2, 1, true, 2};

const wchar_t* const kFabixOFunctionExtTexts[] = {L"BUT", L"IN", L"BUTIN"};
const FabixCodeList kFabixOFunctionExt = {kFabixOFunctionExtTexts, 3, 0, false, 3};

const wchar_t* const kFabixOFunctionTexts[] = {L"OFF", L"SQR", L"SQRT", L"INV", L"INVSQ", L"INVST"};
const FabixCodeList kFabixOFunction = {kFabixOFunctionTexts, 6, 0, false, 6};

const wchar_t* const kFabixOAuxFunctionExtTexts[] = {L"OFF", L"ON"};
const FabixCodeList kFabixOAuxFunctionExt = {kFabixOAuxFunctionExtTexts, 2, 1, true, 2};

const wchar_t* const kFabixOResetCounterTexts[] = {L"NO", L"YES", L"AUTO2"};
const FabixCodeList kFabixOResetCounter = {kFabixOResetCounterTexts, 3, 0, false, 3};

const wchar_t* const kFabixOAnalogInputTexts[] = {L"INP1", L"INP2"};
const FabixCodeList kFabixOAnalogInput = {kFabixOAnalogInputTexts, 2, 0, false, 2};

} // namespace

XCBaseFABIXO::~XCBaseFABIXO() = default;

XCWString XCBaseFABIXO::nameOfHighlighting(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfHighlighting(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfMeasure(uint16_t code) {
    return kFabixOMeasure.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfMeasure(const wchar_t* text) {
    return kFabixOMeasure.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfRescaledType(uint16_t code) {
    return kFabixORescaledType.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfRescaledType(const wchar_t* text) {
    return kFabixORescaledType.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfFunctionExt(uint16_t code) {
    return kFabixOFunctionExt.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfFunctionExt(const wchar_t* text) {
    return kFabixOFunctionExt.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfFunction(uint16_t code) {
    return kFabixOFunction.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfFunction(const wchar_t* text) {
    return kFabixOFunction.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAuxRescaledType(uint16_t code) {
    return kFabixORescaledType.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAuxRescaledType(const wchar_t* text) {
    return kFabixORescaledType.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAuxFunctionExt(uint16_t code) {
    return kFabixOAuxFunctionExt.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAuxFunctionExt(const wchar_t* text) {
    return kFabixOAuxFunctionExt.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfResetCounter(uint16_t code) {
    return kFabixOResetCounter.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfResetCounter(const wchar_t* text) {
    return kFabixOResetCounter.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfColor(uint16_t code) {
    return kFabixColor.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfColor(const wchar_t* text) {
    return kFabixColor.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAnalogInput(uint16_t code) {
    return kFabixOAnalogInput.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAnalogInput(const wchar_t* text) {
    return kFabixOAnalogInput.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAnalogType(uint16_t code) {
    return kFabixAnalogType.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAnalogType(const wchar_t* text) {
    return kFabixAnalogType.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAlarmInput(uint16_t code) {
    return kFabixOAnalogInput.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAlarmInput(const wchar_t* text) {
    return kFabixOAnalogInput.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAlarmType(uint16_t code) {
    return kFabixAlarmType.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAlarmType(const wchar_t* text) {
    return kFabixAlarmType.codeOf(text);
}

XCWString XCBaseFABIXO::nameOfAlarmLed(uint16_t code) {
    return kFabixOffOn.nameOf(code);
}

uint16_t XCBaseFABIXO::codeOfAlarmLed(const wchar_t* text) {
    return kFabixOffOn.codeOf(text);
}
