#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The set-up code tables of the FABIX HIKIS-124 indicator (counter, frequency, tachometer, period and encoder
// input): per enumerated parameter, the device code to the set-up document's text (nameOf) and back (codeOf).
// A code beyond a parameter's list reads as its own number and writes back unchanged; a text that is neither
// an entry nor such a number gives the parameter's fallback code.
class XCBaseFABIXO {
public:
    virtual ~XCBaseFABIXO();

    static XCWString nameOfHighlighting(uint16_t code);
    static uint16_t codeOfHighlighting(const wchar_t* text);
    static XCWString nameOfMeasure(uint16_t code);
    static uint16_t codeOfMeasure(const wchar_t* text);
    static XCWString nameOfRescaledType(uint16_t code);
    static uint16_t codeOfRescaledType(const wchar_t* text);
    static XCWString nameOfFunctionExt(uint16_t code);
    static uint16_t codeOfFunctionExt(const wchar_t* text);
    static XCWString nameOfFunction(uint16_t code);
    static uint16_t codeOfFunction(const wchar_t* text);
    static XCWString nameOfAuxRescaledType(uint16_t code);
    static uint16_t codeOfAuxRescaledType(const wchar_t* text);
    static XCWString nameOfAuxFunctionExt(uint16_t code);
    static uint16_t codeOfAuxFunctionExt(const wchar_t* text);
    static XCWString nameOfResetCounter(uint16_t code);
    static uint16_t codeOfResetCounter(const wchar_t* text);
    static XCWString nameOfColor(uint16_t code);
    static uint16_t codeOfColor(const wchar_t* text);
    static XCWString nameOfAnalogInput(uint16_t code);
    static uint16_t codeOfAnalogInput(const wchar_t* text);
    static XCWString nameOfAnalogType(uint16_t code);
    static uint16_t codeOfAnalogType(const wchar_t* text);
    static XCWString nameOfAlarmInput(uint16_t code);
    static uint16_t codeOfAlarmInput(const wchar_t* text);
    static XCWString nameOfAlarmType(uint16_t code);
    static uint16_t codeOfAlarmType(const wchar_t* text);
    static XCWString nameOfAlarmLed(uint16_t code);
    static uint16_t codeOfAlarmLed(const wchar_t* text);
};
