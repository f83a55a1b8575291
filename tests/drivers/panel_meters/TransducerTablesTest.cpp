// The variable tables of the ZEFOK and DOMOD current transducers: a block of
// codes per module position, the record codes the data files are made of
// and the descriptions of the module blocks.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"
#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "support/TableDump.h"

namespace {

size_t transducerBaseCount() {
    XCDriverVarsDevice base;
    base.createVariables();
    return base.variableCount();
}

const char* const kTransducerModule3 =
    "<textStr> </textStr><textParams><textId>IDS_34868</textId><paramInteger>3</paramInteger></textParams>";

} // namespace

// Every block's rows, numbered "Mbb" from block 1; names and codes each
// once (a clash would leave a variable out of the count).
TEST(TransducerTables, BlocksOfEveryModulePosition) {
    XCDriverVarsDeviceZEFOK zefok;
    XCDriverVarsDeviceDOMOD domod;
    ASSERT_TRUE(zefok.createVariables());
    ASSERT_TRUE(domod.createVariables());
    EXPECT_EQ(transducerBaseCount() + 16 * 24 + 16, zefok.variableCount());
    EXPECT_EQ(transducerBaseCount() + 32 * 18, domod.variableCount());
    for (uint32_t code = 0; code < 400; ++code)
        EXPECT_NE(nullptr, zefok.getVariable(code)) << code;
    for (uint32_t code = 0; code < 576; ++code)
        EXPECT_NE(nullptr, domod.getVariable(code)) << code;
    for (const wchar_t* absent : {L"M16AI1", L"M00AI1", L"AI17", L"M01SENSOR1"})
        EXPECT_EQ(nullptr, zefok.findVariableByName(absent)) << absent;
    for (const wchar_t* absent : {L"M32AI1", L"AI9", L"TI", L"AII", L"MAT", L"SENSOR1"})
        EXPECT_EQ(nullptr, domod.findVariableByName(absent)) << absent;

    // Each block stores its own range of record codes and nothing else:
    // 19 a ZEFOK block, 9 a DOMOD block.
    struct Model {
        XCDriverVars* table;
        uint32_t blocks, codes, stored;
    };
    for (const Model& m : {Model{&zefok, 16, 24, 19}, Model{&domod, 32, 18, 9}}) {
        std::set<int32_t> recordCodes;
        for (uint32_t b = 0; b < m.blocks; ++b) {
            uint32_t stored = 0;
            for (uint32_t k = 0; k < m.codes; ++k) {
                const VariableRow row = rowOf(*m.table->getVariable(b * m.codes + k));
                if (!row.stored)
                    continue;
                ++stored;
                EXPECT_EQ(0, row.storeType) << m.codes << " " << b << " " << k;
                EXPECT_TRUE(recordCodes.insert(row.storeCode).second) << row.storeCode;
                EXPECT_EQ(std::vector<int>({2, 4, 5, 6}), row.flags);
            }
            EXPECT_EQ(m.stored, stored) << m.codes << " block " << b;
        }
    }
}

// The rows the drivers, data files and views rely on, by name.
TEST(TransducerTables, RowsOfTheModuleBlocks) {
    XCDriverVarsDeviceZEFOK zefok;
    XCDriverVarsDeviceDOMOD domod;
    ASSERT_TRUE(zefok.createVariables());
    ASSERT_TRUE(domod.createVariables());
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    const int32_t D = XCVSValue::TypeDOUBLE, B = XCVSValue::TypeBYTE, I = XCVSValue::TypeINT;
    const struct {
        XCDriverVars* table;
        const wchar_t* name;
        uint32_t code;
        int32_t storeCode; // -1: not stored
        int32_t type, aggregation, unit, decimals;
        std::string description;
    } rows[] = {
        {&zefok, L"AI1", 0, 1, D, 3, 2, 2,
         "<textId>IDS_00160</textId><textStr> </textStr><textStr>1</textStr>"},
        {&zefok, L"M03AI5", 76, 71, D, 3, 2, 2,
         std::string("<textId>IDS_00160</textId><textStr> </textStr><textStr>5</textStr>") +
             kTransducerModule3},
        {&zefok, L"M15TI", 377, 348, D, 3, celsius, 0,
         "<textId>IDS_32750</textId><textStr> </textStr><textParams><textId>IDS_34868</textId>"
         "<paramInteger>15</paramInteger></textParams>"},
        {&zefok, L"M03AII", 90, 85, D, 3, 0, 3,
         std::string("<textParams><textId>IDS_00565</textId><paramInteger>1</paramInteger></textParams>") +
             kTransducerModule3},
        {&zefok, L"VI", 16, 17, D, 3, 1, 1, "<textId>IDS_00157</textId>"},
        // A ZEFOK's digital inputs carry no module text.
        {&zefok, L"M03DI2", 92, -1, B, 3, 0, 0,
         "<textParams><textId>IDS_00572</textId><paramInteger>2</paramInteger></textParams>"},
        {&zefok, L"M03MAT", 94, -1, D, 3, 2, 0,
         std::string("<textId>IDS_32992</textId>") + kTransducerModule3},
        {&zefok, L"M15NPER", 383, -1, I, 7, 0, 0, ""},
        {&zefok, L"SENSOR1", 384, -1, D, 3, 0, 0, ""},
        {&zefok, L"SENSOR16", 399, -1, D, 3, 0, 0, ""},
        {&domod, L"M31VI", 566, 350, D, 3, 1, 1, ""},
        {&domod, L"M03AI8", 61, 41, D, 3, 2, 2, ""},
        {&domod, L"M03DI8", 70, -1, B, 3, 0, 0,
         std::string("<textParams><textId>IDS_00572</textId><paramInteger>8</paramInteger></textParams>") +
             kTransducerModule3},
        {&domod, L"M31NPER", 575, -1, I, 7, 0, 0, ""},
    };
    for (const auto& r : rows) {
        XCVSVariable* v = r.table->findVariableByName(r.name);
        ASSERT_NE(nullptr, v) << r.name;
        const VariableRow row = rowOf(*v);
        EXPECT_EQ(r.code, row.code) << r.name;
        EXPECT_EQ(r.storeCode >= 0, row.stored) << r.name;
        if (r.storeCode >= 0)
            EXPECT_EQ(r.storeCode, row.storeCode) << r.name;
        else
            EXPECT_EQ(std::vector<int>({2, 4}), row.flags) << r.name;
        EXPECT_EQ(r.type, row.type) << r.name;
        EXPECT_EQ(r.aggregation, row.aggregation) << r.name;
        EXPECT_EQ(r.unit, row.unit) << r.name;
        EXPECT_EQ(r.decimals, row.decimals) << r.name;
        if (!r.description.empty()) {
            EXPECT_EQ(r.description, row.description) << r.name;
        }
    }
    // The sensors are told apart by their descriptions.
    EXPECT_NE(rowOf(*zefok.findVariableByName(L"SENSOR1")).description,
              rowOf(*zefok.findVariableByName(L"SENSOR2")).description);
}
