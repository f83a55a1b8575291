#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The set-up code tables of the FABIX HIKIS-224 indicator (voltage or current input, or running hours):
// per enumerated parameter, the device code to the set-up document's text
// (nameOf) and back (codeOf). A code beyond a parameter's list reads as its
// own number and writes back unchanged; a text that is neither an entry nor
// such a number gives the parameter's fallback code.
class XCBaseFABIXH {
public:
    virtual ~XCBaseFABIXH();

    static XCWString nameOfHighlighting(uint16_t code);
    static uint16_t codeOfHighlighting(const wchar_t* text);
    static XCWString nameOfMeasure(uint16_t code);
    static uint16_t codeOfMeasure(const wchar_t* text);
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
