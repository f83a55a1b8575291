/*
 * Checks that the set-up code tables of four FABIX models translate both ways between register
 * codes and document texts. Each test describes its model's tables as FabixParameter rows, a pair
 * of conversion functions with the expected texts in code order, and hands them to
 * checkFabixParameters(), which applies the same rules to every row. The conversions are called
 * directly, without a device or driver object. Entries that several models share are kept in
 * common lists, so a change to one of those lists changes what is expected of each model using it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/indicators/XCBaseFABIXH.h"
#include "drivers/indicators/XCBaseFABIXO.h"
#include "drivers/indicators/XCBaseFABIXP.h"
#include "drivers/indicators/XCBaseFABIXU.h"

// The FABIX set-up code tables, one table of cases per model: every entry
// read from its code and written back from its text, a code beyond the
// list read as its own number and written back unchanged, and the fallback
// code of texts that are in no list.

namespace {

// One code table under test. The position of a text in entries is its code, so the order matters
// as much as the texts.
struct FabixParameter {
    const char* name;
    // Plain function pointers, so the conversions have to be static members of the model classes.
    XCWString (*nameOf)(uint16_t);
    uint16_t (*codeOf)(const wchar_t*);
    std::vector<const wchar_t*> entries;
    // The code of a text that is neither an entry nor a number.
    uint16_t fallback;
};

// Cuts each character down to one byte, which is enough because the table texts and numbers are
// plain ASCII.
std::string fabixNarrow(const XCWString& text) {
    std::string out;
    for (const wchar_t* p = text.data(); *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

void checkFabixParameters(const std::vector<FabixParameter>& parameters) {
    for (const FabixParameter& p : parameters) {
        // Names the table in a failure message, which would otherwise show only the code or the
        // text.
        SCOPED_TRACE(p.name);
        const uint16_t count = static_cast<uint16_t>(p.entries.size());
        for (uint16_t code = 0; code < count; ++code) {
            EXPECT_EQ(fabixNarrow(XCWString(p.entries[code])), fabixNarrow(p.nameOf(code))) << code;
            // AlarmType leaves its last entry to the fallback, which is its
            // code anyway.
            EXPECT_EQ(code, p.codeOf(p.entries[code])) << code;
        }
        // Takes the first two codes after the list and the largest 16-bit one: for three colours
        // that is 3, 4 and 65535. The casts give the braces a single element type, since count + 1
        // is an int.
        for (uint16_t beyond : {count, static_cast<uint16_t>(count + 1), static_cast<uint16_t>(65535)}) {
            const XCWString shown = p.nameOf(beyond);
            EXPECT_EQ(std::to_string(beyond), fabixNarrow(shown));
            // The number must lead back to the same code, or a value unknown to the table would be
            // altered when a document is written back.
            EXPECT_EQ(beyond, p.codeOf(shown.data()));
        }
        // A null text gives 0 even where the fallback is 1 or 5, so it is checked apart from the
        // unknown texts.
        EXPECT_EQ(0, p.codeOf(nullptr));
        // "off" shows that case matters, "65536" is one above the 16-bit range and "1x" is not a
        // whole number. "NO" and "BUT" are entries of two O tables, but with code 0, which is the
        // fallback there; in a table with another code for them this loop would fail.
        for (const wchar_t* other : {L"", L"NO", L"BUT", L"off", L"65536", L"1x"})
            EXPECT_EQ(p.fallback, p.codeOf(other)) << fabixNarrow(XCWString(other));
    }
}

const std::vector<const wchar_t*> kFabixOffOnCase = {L"OFF", L"ON"};
const std::vector<const wchar_t*> kFabixColorCase = {L"RED", L"GREEN", L"ORANGE"};
const std::vector<const wchar_t*> kFabixAnalogTypeCase = {L"0_10V", L"0_20mA", L"4_20mA"};
const std::vector<const wchar_t*> kFabixAlarmTypeCase = {L"NON", L"NOFF", L"ON", L"OFF", L"HON", L"HOFF"};
const std::vector<const wchar_t*> kFabixInputHourCase = {L"INP1", L"HOUR"};
// Seventeen quantities, codes 0 to 16.
const std::vector<const wchar_t*> kFabixQuantitiesCase = {
    L"U",     L"I",     L"P",     L"Q",     L"S",   L"PF",  L"TG",  L"FI",  L"FREQ",
    L"EPPOS", L"EPNEG", L"EQPOS", L"EQNEG", L"PAV", L"UAV", L"FAV", L"HOUR"};

} // namespace

TEST(FabixCodeTables, HIKIS224) {
    typedef XCBaseFABIXH B;
    // The fallback is mostly 0, the first entry; for AlarmType it is 5, which is HOFF.
    checkFabixParameters({
        {"Highlighting", &B::nameOfHighlighting, &B::codeOfHighlighting, kFabixOffOnCase, 0},
        {"Measure", &B::nameOfMeasure, &B::codeOfMeasure, {L"500U", L"100U", L"5A", L"1A", L"HOUR"}, 0},
        {"Color", &B::nameOfColor, &B::codeOfColor, kFabixColorCase, 0},
        {"AnalogInput", &B::nameOfAnalogInput, &B::codeOfAnalogInput, kFabixInputHourCase, 0},
        {"AnalogType", &B::nameOfAnalogType, &B::codeOfAnalogType, kFabixAnalogTypeCase, 0},
        {"AlarmInput", &B::nameOfAlarmInput, &B::codeOfAlarmInput, kFabixInputHourCase, 0},
        {"AlarmType", &B::nameOfAlarmType, &B::codeOfAlarmType, kFabixAlarmTypeCase, 5},
        {"AlarmLed", &B::nameOfAlarmLed, &B::codeOfAlarmLed, kFabixOffOnCase, 0},
    });
    // A colour code 3 reads as "3" and writes back as 3, not as "RED".
    EXPECT_EQ(3, B::codeOfColor(B::nameOfColor(3).data()));
}

TEST(FabixCodeTables, HIKIS124) {
    typedef XCBaseFABIXO B;
    // With fallback 1 an unknown text counts as DIV, the second entry.
    const std::vector<const wchar_t*> andDiv = {L"AND", L"DIV"};
    const std::vector<const wchar_t*> inputs = {L"INP1", L"INP2"};
    checkFabixParameters({
        {"Highlighting", &B::nameOfHighlighting, &B::codeOfHighlighting, kFabixOffOnCase, 0},
        {"Measure",
         &B::nameOfMeasure,
         &B::codeOfMeasure,
         {L"CNTR", L"FREQL", L"FREQH", L"TACH", L"PER", L"PERH", L"CNTH", L"HOUR", L"ENC"},
         0},
        {"RescaledType", &B::nameOfRescaledType, &B::codeOfRescaledType, andDiv, 1},
        {"FunctionExt", &B::nameOfFunctionExt, &B::codeOfFunctionExt, {L"BUT", L"IN", L"BUTIN"}, 0},
        {"Function",
         &B::nameOfFunction,
         &B::codeOfFunction,
         {L"OFF", L"SQR", L"SQRT", L"INV", L"INVSQ", L"INVST"},
         0},
        {"AuxRescaledType", &B::nameOfAuxRescaledType, &B::codeOfAuxRescaledType, andDiv, 1},
        {"AuxFunctionExt", &B::nameOfAuxFunctionExt, &B::codeOfAuxFunctionExt, kFabixOffOnCase, 1},
        {"ResetCounter", &B::nameOfResetCounter, &B::codeOfResetCounter, {L"NO", L"YES", L"AUTO2"}, 0},
        {"Color", &B::nameOfColor, &B::codeOfColor, kFabixColorCase, 0},
        {"AnalogInput", &B::nameOfAnalogInput, &B::codeOfAnalogInput, inputs, 0},
        {"AnalogType", &B::nameOfAnalogType, &B::codeOfAnalogType, kFabixAnalogTypeCase, 0},
        {"AlarmInput", &B::nameOfAlarmInput, &B::codeOfAlarmInput, inputs, 0},
        {"AlarmType", &B::nameOfAlarmType, &B::codeOfAlarmType, kFabixAlarmTypeCase, 5},
        {"AlarmLed", &B::nameOfAlarmLed, &B::codeOfAlarmLed, kFabixOffOnCase, 0},
    });
    // The function code 6 survives a round trip; "div" in lower case is
    // no entry.
    EXPECT_EQ(6, B::codeOfFunction(B::nameOfFunction(6).data()));
    // The 1 comes from the fallback, which is also the code of DIV.
    EXPECT_EQ(1, B::codeOfRescaledType(L"div"));
}

TEST(FabixCodeTables, HIKIS324) {
    typedef XCBaseFABIXP B;
    // Highlighting takes the quantities with OFF after them, so OFF is code 17 here and not 0 as
    // in the other models; the first code beyond the list is 18.
    std::vector<const wchar_t*> highlighting = kFabixQuantitiesCase;
    highlighting.push_back(L"OFF");
    // The two ranges have fallback 1, so an unknown text gives 400U or 5A, the second entry of
    // each.
    checkFabixParameters({
        {"Highlighting", &B::nameOfHighlighting, &B::codeOfHighlighting, highlighting, 0},
        {"Type", &B::nameOfType, &B::codeOfType, kFabixQuantitiesCase, 0},
        {"Sync", &B::nameOfSync, &B::codeOfSync, {L"U", L"I"}, 0},
        {"VoltageRange", &B::nameOfVoltageRange, &B::codeOfVoltageRange, {L"100U", L"400U"}, 1},
        {"CurrentRange", &B::nameOfCurrentRange, &B::codeOfCurrentRange, {L"1A", L"5A"}, 1},
        {"Color", &B::nameOfColor, &B::codeOfColor, kFabixColorCase, 0},
        {"AnalogInput", &B::nameOfAnalogInput, &B::codeOfAnalogInput, kFabixQuantitiesCase, 0},
        {"AnalogType", &B::nameOfAnalogType, &B::codeOfAnalogType, kFabixAnalogTypeCase, 0},
        {"AlarmInput", &B::nameOfAlarmInput, &B::codeOfAlarmInput, kFabixQuantitiesCase, 0},
        {"AlarmType", &B::nameOfAlarmType, &B::codeOfAlarmType, kFabixAlarmTypeCase, 5},
        {"AlarmLed", &B::nameOfAlarmLed, &B::codeOfAlarmLed, kFabixOffOnCase, 0},
    });
    // Sync power: its entry "15" is code 0, so a code 15 beyond the list
    // cannot show as its number without being taken for it.
    EXPECT_EQ(0, B::codeOfSyncPower(L"15"));
    // An entry that doesn't read as a number is found by its text, here the third one.
    EXPECT_EQ(2, B::codeOfSyncPower(L"C30"));
    // Codes 3 and 7 are checked by round trip: whatever text they show as has to lead back to the
    // same code.
    EXPECT_EQ(3, B::codeOfSyncPower(B::nameOfSyncPower(3).data()));
    EXPECT_EQ(7, B::codeOfSyncPower(B::nameOfSyncPower(7).data()));
}

TEST(FabixCodeTables, HIKIS424) {
    typedef XCBaseFABIXU B;
    // The Measure table has fifteen entries, so 14 is HOUR and 15 is the first code shown as a
    // number. Inserting an entry would shift the codes after it, and with them the meaning of the
    // value the device holds.
    checkFabixParameters({
        {"Highlighting", &B::nameOfHighlighting, &B::codeOfHighlighting, kFabixOffOnCase, 0},
        {"Measure",
         &B::nameOfMeasure,
         &B::codeOfMeasure,
         {L"PT1", L"PT5", L"PT10", L"REZL", L"REZH", L"TE-J", L"TE-H", L"TE-N", L"TE-E", L"TE-R", L"TE-S",
          L"0_10U", L"0_20mA", L"0_60mV", L"HOUR"},
         0},
        {"Color", &B::nameOfColor, &B::codeOfColor, kFabixColorCase, 0},
        {"AnalogInput", &B::nameOfAnalogInput, &B::codeOfAnalogInput, kFabixInputHourCase, 0},
        {"AnalogType", &B::nameOfAnalogType, &B::codeOfAnalogType, kFabixAnalogTypeCase, 0},
        {"AlarmInput", &B::nameOfAlarmInput, &B::codeOfAlarmInput, kFabixInputHourCase, 0},
        {"AlarmType", &B::nameOfAlarmType, &B::codeOfAlarmType, kFabixAlarmTypeCase, 5},
        {"AlarmLed", &B::nameOfAlarmLed, &B::codeOfAlarmLed, kFabixOffOnCase, 0},
    });
}
