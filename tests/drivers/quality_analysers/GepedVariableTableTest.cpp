/*
 * Builds the serial and the TCP variable table and compares them with expected values written out
 * by hand. Both tests take the same path: they create a base table just for its size, create the
 * GEPED table, walk all its codes for gaps and repeated names, then check selected rows field by
 * field. Descriptions are compared as marked-up text, which small helpers put together from text
 * numbers, literal pieces and integer parameters. createVariables() has to succeed on a table
 * before anything is looked up in it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsTCPDevice.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

// The two GEPED tables against the analysers' published lists: codes without
// gaps, names, value types, aggregations, formats, record codes, flags,
// units and descriptions.

namespace {

// Text numbers are padded to five digits, so 157 becomes IDS_00157 while 33043 stays as it is.
std::string gepedId(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}
std::string gepedLit(const char* s) {
    return std::string("<textStr>") + s + "</textStr>";
}
// Wraps a text number together with one integer to be filled into it; number 813 with 50 serves
// for harmonic 50.
std::string gepedParam(int n, int k) {
    return "<textParams>" + gepedId(n) + "<paramInteger>" + std::to_string(k) +
           "</paramInteger></textParams>";
}
// A failed lookup is reported with its code but does not stop the test. A null description becomes
// an empty string, so the comparison fails normally instead of building a string from null.
std::string gepedDescription(XCDriverVars& table, uint32_t code) {
    VariableInfo info;
    EXPECT_TRUE(table.getVariableInfoWithRange(code, info)) << code;
    return info.description ? info.description : "";
}

// Every code from 0 to last is there once, with a name of its own.
void expectGaplessCodes(XCDriverVars& table, size_t baseCount, uint32_t last) {
    // The GEPED table also counts the base table's variables, so its size is the base count plus
    // last + 1; for the serial table that is the base plus 866. The loop alone would not notice a
    // surplus variable beyond the last code.
    EXPECT_EQ(baseCount + last + 1, table.variableCount());
    std::set<std::wstring> names;
    for (uint32_t code = 0; code <= last; ++code) {
        XCVSVariable* v = table.getVariable(code);
        ASSERT_NE(nullptr, v) << code;
        // insert() reports false in its second member when the name is already in the set, which
        // exposes a repeated name at its second code.
        EXPECT_TRUE(names.insert(v->getName().data()).second) << code;
    }
}

// One expected variable. The flags are the complete set of bits from 0 to 19 that must be set. A
// stdType of 0xC000 marks a variable without a record code, and stdCode is then not compared.
struct GepedRow {
    uint32_t code;
    const wchar_t* name;
    int32_t type, aggregation, units, decimals, display, stdType, stdCode;
    std::set<int> flags;
};

void expectGepedRows(XCDriverVars& table, const std::vector<GepedRow>& rows) {
    for (const GepedRow& r : rows) {
        SCOPED_TRACE(r.code);
        XCVSVariable* v = table.getVariable(r.code);
        // A missing variable ends this helper, so the rows after it are not compared.
        ASSERT_NE(nullptr, v);
        EXPECT_EQ(std::wstring(r.name), v->getName().data());
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(r.type, v->getValueInfo()->getType());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation());
        EXPECT_EQ(r.units, v->getValueInfo()->getUnits());
        EXPECT_EQ(r.decimals, v->getValueInfo()->getDecimals());
        EXPECT_EQ(r.display, v->getDisplayDecimals());
        // Both directions are checked: a listed bit must be set and an unlisted one clear. The
        // limit of 20 just covers bit 19, the highest used in the rows, and must grow if a higher
        // flag is listed.
        for (int bit = 0; bit < 20; ++bit)
            EXPECT_EQ(r.flags.count(bit) == 1, v->hasFlag(bit)) << "bit " << bit;
        XCVSStoreInfo* store = v->getStoreInfo();
        if (r.stdType == 0xC000) {
            // Either form is accepted for an unstored variable: no store information at all, or a
            // negative code.
            EXPECT_TRUE(!store || store->getStoreCode() < 0);
            continue;
        }
        ASSERT_NE(nullptr, store);
        EXPECT_EQ(r.stdType, store->getStoreType());
        EXPECT_EQ(r.stdCode, store->getStoreCode());
    }
}

// Short names that keep the rows readable; the last one is the mark for "no record code" that
// expectGepedRows() tests for.
const int32_t kGD = XCVSValue::TypeDOUBLE, kGB = XCVSValue::TypeBYTE, kGN = 0xC000;

TEST(GepedVariableTable, SerialTableHoldsCodes0To865) {
    XCDriverVarsDevice standard;
    ASSERT_TRUE(standard.createVariables());
    XCDriverVarsDeviceGEPED table;
    ASSERT_TRUE(table.createVariables());
    expectGaplessCodes(table, standard.variableCount(), 865);
    // User units are looked up by their text, so the rows do not depend on the numbers these units
    // are given.
    const int32_t deg = getUserUnitCode(XCWString(L"\u00B0"));
    const int32_t vn = getUserUnitCode(XCWString(L"% Vn"));
    // The rows are samples, many taken at the ends of a group to catch a shifted numbering. For
    // current harmonics the table codes go phase by phase within each order, while record codes
    // give each phase a block of 50. ARM2A1 is thus code 251 + 3 = 254 with record code 650 + 1 =
    // 651, and ARM50A3 is 251 + 49 * 3 + 2 = 400 with 650 + 2 * 50 + 49 = 799.
    expectGepedRows(table, {
                               {0, L"VI1", kGD, 3, 1, 2, 2, 0x1000, 4, {2, 4, 5, 6}},
                               {5, L"VI31", kGD, 3, 1, 1, 1, 0x1000, 2, {2, 4, 5, 6}},
                               {8, L"VPNOMI3", kGD, 3, vn, 2, 2, kGN, -1, {6}},
                               {20, L"IPI3", kGD, 3, 5, 3, 1, 0x1000, 24, {2, 4, 5, 6}},
                               {23, L"PFI3", kGD, 132, 7, 2, 2, 0, 40, {2, 4, 5, 6}},
                               {33, L"NPFI1", kGD, 132, 7, 2, 2, 0, 37, {2, 4, 5, 6}},
                               {41, L"DAI3", kGD, 3, 9, 2, 2, 0x5000, 1014, {2, 4, 5, 6}},
                               {42, L"ALEVEI1", kGD, 7, 0, 0, 0, kGN, -1, {2, 4}},
                               {52, L"NVAI", kGD, 3, 3, 3, 1, 0x1000, 1022, {2, 4, 5, 6}},
                               {53, L"HZI", kGD, 3, 8, 2, 2, 0x5000, 44, {2, 4, 5, 6}},
                               {55, L"VNI", kGD, 3, 1, 2, 2, 0x1000, 1015, {2, 4, 5, 6}},
                               {57, L"CE", kGD, 8, 12, 3, 1, 0x1000, 50, {2, 4, 5, 6, 19}},
                               {61, L"NIE", kGD, 8, 11, 3, 1, 0x1000, 49, {2, 4, 5, 6, 19}},
                               {62, L"AEB", kGD, 11, 10, 3, 3, kGN, -1, {5, 6, 19}},
                               {73, L"NIEE", kGD, 7, 11, 3, 3, kGN, -1, {5, 6, 19}},
                               {75, L"FDV13", kGD, 7, deg, 2, 2, kGN, -1, {2, 4}},
                               {81, L"PST3", kGD, 3, 0, 3, 3, 0x1000, 65, {5, 6}},
                               {96, L"STCIV3", kGD, 8, 0, 0, 0, 0x1000, 814, {5, 6}},
                               {101, L"ARM1V1", kGD, 3, 1, 1, 1, 0x1000, 500, {5, 6}},
                               {250, L"ARM50V3", kGD, 3, 9, 2, 1, 0x1000, 649, {5, 6}},
                               {254, L"ARM2A1", kGD, 3, 9, 2, 1, 0x1000, 651, {5, 6}},
                               {400, L"ARM50A3", kGD, 3, 9, 2, 1, 0x1000, 799, {5, 6}},
                               {401, L"ARM2MXCV1", kGD, 3, 1, 2, 1, 0x1000, 1300, {5, 6}},
                               {694, L"ARM50MXPV3", kGD, 3, 1, 2, 1, 0x1000, 1598, {5, 6}},
                               {695, L"HZMINT", kGD, 2, 8, 2, 2, 0x5000, 825, {5, 6}},
                               {702, L"HZMAXV", kGD, 1, 8, 2, 2, 0x5000, 854, {5, 6}},
                               {704, L"V2MINT", kGD, 2, 1, 2, 2, 0x1000, 833, {5, 6}},
                               {726, L"V3MAXV", kGD, 1, 1, 2, 2, 0x1000, 866, {5, 6}},
                               {742, L"DVSUPT", kGD, 1, 9, 2, 2, 0x5000, 847, {5, 6}},
                               {756, L"HAVOX3EVQ", kGD, 8, 0, 3, 3, 0x1000, 889, {5, 6}},
                               {776, L"DI20", kGD, 3, 0, 0, 0, kGN, -1, {2, 4}},
                               {836, L"PST3DI20", kGB, 1, 0, 3, 3, 0x1000, 964, {5, 6}},
                               {837, L"FOV1", kGB, 9, 1, 3, 3, kGN, -1, {8}},
                               {854, L"ARMMXPV3", kGB, 1, 1, 2, 1, kGN, -1, {7}},
                               {857, L"HEVQ3", kGB, 10, vn, 2, 2, kGN, -1, {6}},
                               {860, L"DEVQ3", kGB, 10, vn, 2, 2, kGN, -1, {10}},
                               {863, L"VEVQ3", kGB, 10, 1, 2, 2, kGN, -1, {11}},
                               {864, L"TEVE", kGB, 10, 0, 0, 0, kGN, -1, {12}},
                               {865, L"NER", kGD, 7, 0, 0, 0, 0x5000, 366, {6}},
                           });
    // The record codes of the stored variables are all distinct.
    std::set<int32_t> stdCodes;
    // Variables without store information or with a negative code are passed over, since many
    // share -1. The store type is not part of the comparison, so two variables may not use one
    // code even under different types.
    for (uint32_t code = 0; code <= 865; ++code)
        if (XCVSStoreInfo* s = table.getVariable(code)->getStoreInfo())
            if (s->getStoreCode() >= 0) {
                EXPECT_TRUE(stdCodes.insert(s->getStoreCode()).second) << code;
            }

    // One sample for each way a description is put together. Spaces and dashes are literal pieces
    // of their own and must match exactly, as in the closing " -" of code 32. Numbered variables
    // carry their number as a parameter: 50 for harmonic 50 at code 250, and 20 for digital input
    // 20 at code 836.
    EXPECT_EQ(gepedId(157) + gepedLit(" ") + gepedId(155) + gepedLit("1"), gepedDescription(table, 5));
    EXPECT_EQ(gepedLit("% ") + gepedId(33043) + gepedLit(" ") + gepedId(153), gepedDescription(table, 6));
    EXPECT_EQ(gepedId(145) + gepedLit(" ") + gepedId(155) + gepedLit(" -"), gepedDescription(table, 32));
    EXPECT_EQ(gepedId(210) + gepedLit(" ") + gepedId(34453), gepedDescription(table, 73));
    EXPECT_EQ(gepedParam(813, 50) + gepedLit(" ") + gepedId(155), gepedDescription(table, 250));
    EXPECT_EQ(gepedLit("Plt ") + gepedId(154) + gepedLit(" - ") + gepedId(33096),
              gepedDescription(table, 731));
    EXPECT_EQ(gepedId(923) + gepedLit(" ") + gepedId(156) + gepedLit(" - ") + gepedId(33092),
              gepedDescription(table, 742));
    EXPECT_EQ(gepedParam(32066, 20) + gepedLit(" - Pst ") + gepedId(155), gepedDescription(table, 836));
    EXPECT_EQ(gepedId(32680) + gepedLit(" - ") + gepedId(32726) + gepedLit(" ") + gepedId(153),
              gepedDescription(table, 858));
}

TEST(GepedVariableTable, TcpTableHoldsCodes0To392) {
    XCDriverVarsTCPDevice base;
    ASSERT_TRUE(base.createVariables());
    XCDriverVarsTCPDeviceGEPEDEolico table;
    ASSERT_TRUE(table.createVariables());
    // Codes 0 to 392 make 393 variables on top of those of the TCP base table, which is a
    // different base from the serial one.
    expectGaplessCodes(table, base.variableCount(), 392);
    const int32_t deg = getUserUnitCode(XCWString(L"\u00B0"));
    const int32_t vn = getUserUnitCode(XCWString(L"% Vn"));
    // Table codes differ from the serial table while record codes agree: ARM50V3 is 227 here and
    // 250 there, with 649 in both, and HZI is 50 here and 53 there, with 44 in both. A code from
    // one table must therefore not be used to look up a variable in the other.
    expectGepedRows(table, {
                               {3, L"VI12", kGD, 3, 1, 1, 1, 0x1000, 0, {2, 4, 5, 6}},
                               {6, L"AI1", kGD, 3, 2, 3, 1, 0x1000, 8, {2, 4, 5, 6}},
                               {30, L"NPFI1", kGD, 132, 7, 2, 2, 0, 37, {2, 4, 5, 6}},
                               {47, L"ALEVEO3", kGD, 7, 0, 0, 0, kGN, -1, {2, 4}},
                               {50, L"HZI", kGD, 3, 8, 2, 2, 0x5000, 44, {2, 4, 5, 6}},
                               {51, L"AE", kGD, 8, 10, 3, 1, 0x1000, 46, {2, 4, 5, 6}},
                               {68, L"NIEE", kGD, 7, 11, 3, 3, kGN, -1, {5, 6}},
                               {73, L"FDVI3", kGD, 7, deg, 2, 2, kGN, -1, {2, 4}},
                               {77, L"KAA", kGD, 3, 0, 3, 3, kGN, -1, {2, 4}},
                               {227, L"ARM50V3", kGD, 3, 9, 2, 1, 0x1000, 649, {5, 6}},
                               {377, L"ARM50A3", kGD, 3, 9, 2, 1, 0x1000, 799, {5, 6}},
                               {380, L"FOXV3", kGB, 9, 1, 3, 1, kGN, -1, {15}},
                               {389, L"ARMA3", kGB, 3, 9, 2, 1, kGN, -1, {7}},
                               {390, L"HXEVQ", kGB, 10, vn, 2, 2, kGN, -1, {6}},
                               {391, L"TEVE", kGB, 10, 0, 0, 0, kGN, -1, {12}},
                               {392, L"NER", kGD, 7, 0, 0, 0, 0x5000, 366, {6}},
                           });
    EXPECT_EQ(gepedId(32680) + gepedLit(" - ") + gepedId(32209), gepedDescription(table, 390));
}

} // namespace
