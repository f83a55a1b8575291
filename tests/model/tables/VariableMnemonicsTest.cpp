/*
 * Checks the functions that compose the short name of a variable from a magnitude number and a few
 * small indexes. Each test walks a table of inputs and expected texts through one builder or a few
 * related ones. The builders write into a string the caller passes in and return it, so the tests
 * fill that string beforehand to see whether old text is replaced or kept. The cases also fix what
 * an index out of range or a magnitude without a word adds, which is mostly nothing.
 */
#include "model/tables/VariableMnemonics.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Passed as kind where the name has no kind piece.
const int32_t NoKind = -1;

// The pieces follow in the order word, infix, kind, index: magnitude 2 with kind 3, index 1 and
// infix H gives VN, H, AVG, 2. Phase indexes count from 0 and are written plus one, but only for 0
// to 2. Numbered magnitudes such as 52 write the index as it is, magnitude 1 turns it into a pair
// of phases, and with the tariff switch 0 to 8 become T1 to T9.
TEST(VariableMnemonics, General) {
    struct Case {
        uint32_t magnitude;
        int32_t kind;
        int32_t index;
        bool tariff;
        const wchar_t* infix;
        const wchar_t* mnemonic;
    } cases[] = {
        {0, 0, 0, false, L"", L"VI1"},
        {5, 1, 2, false, L"", L"AMX3"},
        {52, 0, 1, false, L"", L"AII1"},
        {52, 1, 1, false, L"", L"AIMX1"},
        {369, NoKind, 1, false, L"", L"DO1MODE"},
        {370, NoKind, 0, false, L"", L"DIMODE"},
        {373, NoKind, 2, false, L"", L"AI2ST"},
        {368, NoKind, 1, false, L"", L"ALARMSTATE1"},
        {21, 0, 0, true, L"", L"MDIT1"},
        {21, 0, 8, true, L"", L"MDIT9"},
        {21, 0, 9, true, L"", L"MDI"}, // no tariff beyond 9, and never a phase digit
        {21, 0, -1, true, L"", L"MDI"},
        {34, NoKind, 2, true, L"", L"AET3"},
        {77, 0, 1, false, L"X", L"FDV12"}, // terminal: word alone
        {353, 2, 5, true, L"X", L"FDV31"},
        {73, 1, 0, false, L"", L"ALARM"},
        {79, NoKind, 1, false, L"", L"FDVI2"},
        {500, 1, 0, false, L"", L"MX1"}, // no word: the remaining pieces only
        {91, 0, 2, false, L"Q", L"QI3"},
        {1, 0, 0, false, L"", L"VI12"},
        {1, 0, 1, false, L"", L"VI23"},
        {1, 0, 2, false, L"", L"VI31"},
        {1, 0, 3, false, L"", L"VI123"},
        {1, 1, 3, false, L"", L"VMX123"},
        {1, 2, 3, false, L"", L"VMN123"},
        {1, 0, 4, false, L"", L"VI"},
        {0, 0, 3, false, L"", L"VI"}, // index 3 or more: no phase digit
        {0, 0, -1, false, L"", L"VI"},
        {54, NoKind, 0, false, L"", L"DI"}, // numbered, index 0: no number
        {55, 0, 12, false, L"", L"DOI12"},
        {140, NoKind, 1234, false, L"", L"CT1234"},
        {290, 0, 0, false, L"", L"AITI0"}, // 290 writes 0 as well
        {290, 0, 9, false, L"", L"AITI9"},
        {290, 0, 10, false, L"", L"AITI"},
        {357, 3, 0, false, L"", L"APAVGAVG1"},
        {2, 3, 1, false, L"H", L"VNHAVG2"},
        {9, 4, 0, false, L"", L"AP1"}, // unknown kind adds nothing
        {15, 1, 1, false, L"T", L"VATMX2"},
        {384, 0, 2, false, L"", L"ANGLEVI3"},
        {385, 0, 2, false, L"", L"I3"},
    };
    for (const auto& c : cases) {
        // Old text in the output proves that the builder replaces it instead of appending.
        XCWString out(L"previous");
        XCWString& result =
            buildVariableMnemonic(out, c.magnitude, c.kind, c.index, c.tariff, XCWString(c.infix));
        // The returned reference must be the caller's own string, since other tests here chain
        // data() onto the call.
        EXPECT_EQ(&result, &out);
        EXPECT_STREQ(out.data(), c.mnemonic) << c.magnitude << " kind " << c.kind << " index " << c.index;
    }
}

// The infix is passed as a reference to the very string being written. The builder therefore has
// to use the X before it is overwritten; clearing the output first would give AI1 instead of AXI1.
TEST(VariableMnemonics, GeneralInfixMayBeTheOutput) {
    XCWString text(L"X");
    buildVariableMnemonic(text, 5, 0, 0, false, text);
    EXPECT_STREQ(text.data(), L"AXI1");
}

// The infix comes before the order and the order before the rest of the word, so magnitude 58 with
// order 1, phase 1 and infix X gives ARM, X, 1, AN, 2. Order 0 and phase 3 write no digit.
// Magnitudes 371 and 372 put MX after the phase digit.
TEST(VariableMnemonics, Harmonic) {
    struct Case {
        uint32_t magnitude;
        int32_t order;
        int32_t phase;
        const wchar_t* infix;
        const wchar_t* mnemonic;
    } cases[] = {
        {56, 5, 0, L"", L"ARM5A1"},    {57, 0, 2, L"", L"ARMV3"},      {90, 0, 0, L"", L"ARMMXCV1"},
        {371, 3, 1, L"", L"ARM3A2MX"}, {372, 0, 0, L"", L"ARMV1MX"},   {334, 2, 0, L"", L"IARM2V1"},
        {336, 0, 2, L"", L"IARMVN3"},  {252, 31, 0, L"", L"ARM31AC1"}, {91, 7, 3, L"", L"ARM7MXPV"},
        {58, 1, 1, L"X", L"ARMX1AN2"}, {5, 3, 0, L"", L"31"},
    };
    for (const auto& c : cases) {
        XCWString out(L"previous");
        EXPECT_STREQ(buildHarmonicMnemonic(out, c.magnitude, c.order, c.phase, XCWString(c.infix)).data(),
                     c.mnemonic)
            << c.magnitude << " order " << c.order << " phase " << c.phase;
    }
}

// Tariff 0 is written as TOT and 1 to 9 as T1 to T9, while contract 0 writes nothing. Contract 4
// and tariffs 10 and -1 are out of range and drop out, so magnitude 34 with contract 4 and tariff
// 10 is plain AE.
TEST(VariableMnemonics, Energy) {
    struct Case {
        uint32_t magnitude;
        int32_t contract;
        int32_t tariff;
        const wchar_t* mnemonic;
    } cases[] = {
        {223, 1, 1, L"AEINCC1T1"}, {21, 1, 1, L"MDC1T1"}, {229, 1, 1, L"MDDTC1T1"}, {17, 1, 0, L"PFC1TOT"},
        {232, 1, 1, L"REXCC1T1"},  {34, 3, 9, L"AEC3T9"}, {34, 0, 2, L"AET2"},      {34, 4, 10, L"AE"},
        {35, 2, -1, L"NAEC2"},     {231, 1, 1, L"C1T1"},  {49, -1, 0, L"IE3QTOT"},
    };
    for (const auto& c : cases) {
        XCWString out(L"previous");
        EXPECT_STREQ(buildEnergyMnemonic(out, c.magnitude, c.contract, c.tariff).data(), c.mnemonic)
            << c.magnitude << " contract " << c.contract << " tariff " << c.tariff;
    }
}

// The step number goes between the leading C and the word, and is left out when it is 0. Step 14,
// kind 0 and phase 2 give C, 14, A, I, 3.
TEST(VariableMnemonics, Capacitor) {
    struct Case {
        uint32_t magnitude;
        int32_t step;
        int32_t kind;
        int32_t phase;
        const wchar_t* mnemonic;
    } cases[] = {
        {254, 1, 0, 0, L"C1AI1"},  {254, 14, 0, 2, L"C14AI3"}, {257, 1, -1, -1, L"C1TM"},
        {254, 3, 1, 1, L"C3AMX2"}, {254, 0, 2, 3, L"CAMN"},    {257, 2, 0, -1, L"C2TMI"},
    };
    for (const auto& c : cases) {
        XCWString out(L"previous");
        EXPECT_STREQ(buildCapacitorMnemonic(out, c.magnitude, c.step, c.kind, c.phase).data(), c.mnemonic)
            << c.magnitude << " step " << c.step;
    }
}

// The phase digit stands inside the word, as in V1MINT or HAVOX1EVQ. Some magnitudes ignore the
// phase: 95 with phase 1 stays HZMAXT.
TEST(VariableMnemonics, Quality) {
    struct Case {
        uint32_t magnitude;
        int32_t phase;
        const wchar_t* mnemonic;
    } cases[] = {
        {100, 0, L"V1MINT"},    {107, 2, L"V3MAXV"},  {108, 1, L"PLT2SUPT"}, {112, -1, L"DVSUPT"},
        {121, 0, L"HAVOX1EVQ"}, {95, 1, L"HZMAXT"},   {120, 2, L"HAVOX"},    {111, 0, L"PST1SUPV"},
        {104, 1, L"V2MINV"},    {116, 0, L"NREGTOT"}, {122, 0, L"1"},
    };
    for (const auto& c : cases) {
        XCWString out(L"previous");
        EXPECT_STREQ(buildQualityMnemonic(out, c.magnitude, c.phase).data(), c.mnemonic)
            << c.magnitude << " phase " << c.phase;
    }
}

TEST(VariableMnemonics, CircuitDigitalAndDigitalInput) {
    XCWString out(L"previous");
    EXPECT_STREQ(buildCircuitMnemonic(out, 254, 1, 0, 0).data(), L"C1AI1");
    EXPECT_STREQ(buildCircuitMnemonic(out, 257, 2, 1, 0).data(), L"C2TMMX1");
    EXPECT_STREQ(buildCircuitMnemonic(out, 254, 0, 3, 2).data(), L"CA3"); // no average kind here
    // A magnitude without a word also loses the leading C, which leaves number, kind and phase.
    EXPECT_STREQ(buildCircuitMnemonic(out, 5, 3, 2, 1).data(), L"3MN2");

    // Here the number is written as given, 0 included, and -1 leaves it out. The full name and the
    // bare word come from separate functions that differ for 91 and 92: the word exists, yet the
    // name holds only the number.
    struct Digital {
        uint32_t magnitude;
        int32_t number;
        const wchar_t* mnemonic;
        const wchar_t* word;
    } digital[] = {
        {7, 0, L"AELI0", L"AELI"},
        {55, 8, L"DO8", L"DO"},
        {65, 9, L"ST", L"ST"},
        {69, 3, L"AELD3", L"AELD"},
        {70, 1, L"HST1", L"HST"},
        {71, -1, L"RST", L"RST"},
        {90, 2, L"BIT_STATUS2", L"BIT_STATUS"},
        {91, 1, L"1", L"AELD_AC"},
        {92, 1, L"1", L"AELD_DC"},
        {54, 1, L"1", L""},
    };
    for (const auto& c : digital) {
        EXPECT_STREQ(buildDigitalMnemonic(out, c.magnitude, c.number).data(), c.mnemonic) << c.magnitude;
        EXPECT_STREQ(buildDigitalMnemonicWord(out, c.magnitude).data(), c.word) << c.magnitude;
    }

    // The last argument is written plus one and comes first, so 3 and 0 give 13 after DI.
    EXPECT_STREQ(buildDigitalInputMnemonic(out, 54, 3, 0).data(), L"DI13");
    EXPECT_STREQ(buildDigitalInputMnemonic(out, 54, 0, -1).data(), L"DI");
    EXPECT_STREQ(buildDigitalInputMnemonic(out, 122, 2, 1).data(), L"PST2DI2");
    EXPECT_STREQ(buildDigitalInputMnemonic(out, 7, 2, 1).data(), L"22");
}

TEST(VariableMnemonics, RegulatorAlarmAndParkingKeepTextForUnknownMagnitudes) {
    // An unknown magnitude leaves the text that was there, and a known part is still appended: 249
    // with part 1 turns old into old_OUT. Part -1 adds nothing.
    struct Case {
        uint32_t magnitude;
        int32_t part;
        const wchar_t* before;
        const wchar_t* mnemonic;
    } alarms[] = {
        {240, 0, L"old", L"ALARM_TEMP_VALUE"}, {248, 3, L"", L"ALARM_UNDERCURRENT_DT"},
        {243, 4, L"old", L"ALARM_THDIXI"},     {246, 2, L"old", L"ALARM_KVARNC_RELAY"},
        {249, 1, L"old", L"old_OUT"},          {7, -1, L"old", L"old"},
    };
    for (const auto& c : alarms) {
        XCWString out(c.before);
        EXPECT_STREQ(buildRegulatorAlarmMnemonic(out, c.magnitude, c.part).data(), c.mnemonic) << c.magnitude;
    }

    // A positive index is appended, while 0 and negative ones are not. Words such as STATE and
    // BRIGHT take no number at all, whereas text kept for an unknown magnitude does, so Zone
    // becomes Zone4.
    struct Parking {
        uint32_t magnitude;
        int32_t index;
        const wchar_t* before;
        const wchar_t* mnemonic;
    } parking[] = {
        {158, 3, L"old", L"STATE"},          {73, 1, L"old", L"ALARM"},
        {176, 2, L"old", L"BRIGHT"},         {177, 2, L"old", L"EMPTY2"},
        {177, 0, L"old", L"EMPTY"},          {192, 12, L"", L"OCCUPIEDTOTALPERCENT12"},
        {221, 1, L"old", L"ARROWMOVEMENT1"}, {168, -3, L"old", L"STOLEN"},
        {5, 4, L"Zone", L"Zone4"},           {222, 0, L"Zone", L"Zone"},
    };
    for (const auto& c : parking) {
        XCWString out(c.before);
        EXPECT_STREQ(buildParkingMnemonic(out, c.magnitude, c.index).data(), c.mnemonic) << c.magnitude;
    }
}

} // namespace
