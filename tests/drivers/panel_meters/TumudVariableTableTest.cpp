// The TUMUD analyser's variable table: the rows its driver, unit set-up and
// history reader address by code, the store codes of the records, the
// decimals shown, the minima left disabled and the descriptions.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "drivers/panel_meters/XCDriverVarsDeviceTUMUD.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The number is zero-padded to five digits, so 157 gives <textId>IDS_00157</textId> while 24501 is
// printed as it stands. The longest result for a 32-bit int is 32 characters, which fits the
// buffer with its terminator.
std::string tumudTableId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", n);
    return text;
}

std::string tumudTableDescription(XCDriverVars& table, uint32_t code) {
    VariableInfo info;
    if (!table.getVariableInfo(code, info) || info.description == nullptr)
        return "<none>";
    return info.description;
}

// Counted from a freshly built base table, so the tests pin only the 119 rows added on top and
// keep holding when the base table grows or shrinks.
size_t tumudTableBaseCount() {
    XCDriverVarsDevice base;
    base.createVariables();
    return base.variableCount();
}

} // namespace

TEST(TumudVariableTable, RowsByCodeWithTheirStorageAndDisplay) {
    XCDriverVarsDeviceTUMUD table;
    ASSERT_TRUE(table.createVariables());
    ASSERT_EQ(tumudTableBaseCount() + 119, table.variableCount());
    // The count alone would not notice a gap hidden by a duplicate code. Looking up each code from
    // 0 to 118, and finding nothing at 119, fixes the range as well.
    for (uint32_t code = 0; code <= 118; ++code)
        EXPECT_NE(nullptr, table.getVariable(code)) << "no variable with code " << code;
    EXPECT_EQ(nullptr, table.getVariable(119));

    const struct {
        const wchar_t* name;
        uint32_t code;
        // The PFI, PFMX1 and PFMN1 rows expect 132, 133 and 134 where their neighbours expect 3, 1
        // and 2.
        int32_t aggregation;
        int32_t unit;
        int32_t stdType; // -1: not stored
        // Store codes do not follow the row codes: row 0 stores under 4 and row 5 under 2. Related
        // rows sit at fixed offsets, as with AI 11 and AMX 111, or HZI 44 and HZMN 244.
        int32_t stdCode;
        int32_t shownDecimals;
        bool enabled;
    } rows[] = {
        {L"VI1", 0, 3, 1, 0x1000, 4, 1, true},      {L"VI31", 5, 3, 1, 0x1000, 2, 1, true},
        {L"AI1", 6, 3, 2, 0x1000, 8, 1, true},      {L"AI", 9, 3, 2, 0x1000, 11, 3, true},
        {L"VAI", 10, 3, 3, 0x1000, 45, 1, true},    {L"API1", 11, 3, 4, 0x1000, 12, 1, true},
        {L"API", 14, 3, 4, 0, 18, 1, true},         {L"CPI", 18, 3, 6, 0x1000, 34, 1, true},
        {L"IPI1", 19, 3, 5, 0x1000, 20, 1, true},   {L"PFI", 26, 132, 7, 0, 42, 2, true},
        {L"DAI1", 30, 3, 9, 0x5000, 1012, 1, true}, {L"HZI", 33, 3, 8, 0x5000, 44, 1, true},
        {L"VMX12", 37, 1, 1, 0x1000, 100, 1, true}, {L"AMX", 43, 1, 2, 0x1000, 111, 3, true},
        {L"VAMX", 44, 1, 3, 0x1000, 145, 1, true},  {L"IPMX", 56, 1, 5, 0x1000, 126, 1, true},
        {L"PFMX1", 57, 133, 7, 0, 136, 2, true},    {L"DAMX3", 66, 1, 9, 0x5000, 1114, 1, true},
        {L"VMN1", 68, 2, 1, 0x1000, 204, 1, true},  {L"VMN23", 72, 2, 1, 0x1000, 201, 1, true},
        {L"AMN1", 74, 2, 2, -1, -1, 1, false},      {L"AMN", 77, 2, 2, -1, -1, 3, false},
        {L"VAMN", 78, 2, 3, -1, -1, 3, false},      {L"IPMN", 90, 2, 5, -1, -1, 1, false},
        {L"PFMN1", 91, 134, 7, 0, 236, 2, true},    {L"DVMN1", 95, 2, 9, -1, -1, 1, false},
        {L"DAMN3", 100, 2, 9, -1, -1, 1, false},    {L"HZMN", 101, 2, 8, 0x5000, 244, 1, true},
        {L"AE", 102, 8, 10, 0x1000, 46, 1, true},   {L"CE", 103, 8, 12, 0x1000, 50, 1, true},
        {L"IE", 104, 8, 11, 0x1000, 48, 1, true},   {L"AEB", 105, 11, 10, -1, -1, 3, true},
        {L"IEE", 110, 7, 11, -1, -1, 3, true},      {L"MDI1", 111, 12, 4, 0x1000, 817, 1, true},
        {L"MDI", 114, 12, 4, 0x1000, 820, 1, true}, {L"MDMX", 118, 1, 4, -1, -1, 1, true},
    };
    for (const auto& r : rows) {
        // The expectations below do not print the row, so the trace adds its code to each failure
        // message.
        SCOPED_TRACE(testing::Message() << "code " << r.code);
        XCVSVariable* v = table.getVariable(r.code);
        ASSERT_NE(nullptr, v);
        EXPECT_TRUE(v->getName().equals(r.name));
        ASSERT_NE(nullptr, v->getValueInfo());
        EXPECT_EQ(r.aggregation, v->getValueInfo()->getAggregation());
        EXPECT_EQ(r.unit, v->getUnits());
        EXPECT_EQ(r.shownDecimals, v->getDisplayDecimals());
        EXPECT_EQ(r.enabled, v->getEnabled());
        XCVSStoreInfo* store = v->getStoreInfo();
        // Either no store info or a negative store code counts as not stored. The test is for
        // below zero because type 0 is a real store type, expected for API and PFI. Being enabled
        // is independent of this: AEB is enabled but has no store code.
        if (r.stdType < 0) {
            EXPECT_TRUE(store == nullptr || store->getStoreCode() < 0);
            continue;
        }
        ASSERT_NE(nullptr, store);
        EXPECT_EQ(r.stdType, store->getStoreType());
        EXPECT_EQ(r.stdCode, store->getStoreCode());
    }

    // Stored measurements are published and stored, the period readings
    // stored only, the demand maxima published only.
    const struct {
        uint32_t code;
        bool published;
        bool stored;
    } flags[] = {{0, true, true},    {104, true, true}, {105, false, true},
                 {110, false, true}, {114, true, true}, {115, true, false}};
    for (const auto& f : flags) {
        XCVSVariable* v = table.getVariable(f.code);
        // Each pair of flags is folded into one answer: true needs both set, while an expected
        // false is met as soon as one is clear.
        EXPECT_EQ(f.published, v->hasFlag(2) && v->hasFlag(4)) << f.code;
        EXPECT_EQ(f.stored, v->hasFlag(5) && v->hasFlag(6)) << f.code;
        EXPECT_FALSE(v->hasFlag(3)) << f.code;
    }

    // A rebuild gives the same table: disabled minima and decimals again.
    table.rebuild();
    // A rebuild that appended to the existing rows instead of replacing them would show here as
    // 119 too many.
    EXPECT_EQ(tumudTableBaseCount() + 119, table.variableCount());
    EXPECT_FALSE(table.getVariable(74)->getEnabled());
    // Rows 9 and 6 share unit 2 yet show 3 and 1 decimals, so the pair proves that the per-row
    // setting survives the rebuild, not just a default for the unit.
    EXPECT_EQ(3, table.getVariable(9)->getDisplayDecimals());
    EXPECT_EQ(1, table.getVariable(6)->getDisplayDecimals());
}

TEST(TumudVariableTable, DescriptionsNameTheQuantityAndPhase) {
    XCDriverVarsDeviceTUMUD table;
    ASSERT_TRUE(table.createVariables());
    const std::string space = "<textStr> </textStr>";
    // Parts are joined by a space element of their own, but a trailing digit follows its text
    // directly: VI31 is 157, space, 155, then "1". HZI and AE have a single part and so no
    // separator.
    const struct {
        uint32_t code;
        std::string description;
    } cases[] = {
        {5, tumudTableId(157) + space + tumudTableId(155) + "<textStr>1</textStr>"},        // VI31
        {3, tumudTableId(157) + space + tumudTableId(153) + "<textStr>2</textStr>"},        // VI12
        {33, tumudTableId(135)},                                                            // HZI alone
        {10, tumudTableId(139) + space + tumudTableId(156)},                                // VAI
        {14, tumudTableId(24501) + space + tumudTableId(156)},                              // API
        {42, tumudTableId(161) + space + tumudTableId(155)},                                // AMX3
        {102, tumudTableId(24500)},                                                         // AE
        {106, tumudTableId(168) + space + tumudTableId(34452)},                             // CEB
        {110, tumudTableId(167) + space + tumudTableId(34453)},                             // IEE
        {112, tumudTableId(271) + space + tumudTableId(32171) + space + tumudTableId(154)}, // MDI2
        {118, tumudTableId(271) + space + tumudTableId(156)},                               // MDMX
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.description, tumudTableDescription(table, c.code)) << c.code;
}
