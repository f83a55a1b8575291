/*
 * Checks a fixed table of variable codes in two passes. The first pass walks the whole table and
 * tests what must hold for each row, adding up the two flags as it goes; the totals are then
 * compared with fixed numbers. The second pass looks up chosen rows by index, so an inserted,
 * dropped or swapped row shows up as a shift even when the totals still agree. The set of codes
 * gathered in the first pass is used again at the end to show that certain codes are absent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "formulas/virtual/ZoneStandardVariables.h"

TEST(ZoneStandardVariables, HoldsTheRowsWithTheirModesAndCandidates) {
    // Holds std::string rather than the table's pointers, so two equal codes stored at different
    // addresses still count as duplicates.
    std::set<std::string> codes;
    size_t averaged = 0, qualified = 0;
    for (size_t i = 0; i < kZoneStandardVariableCount; ++i) {
        const ZoneStandardVariable& entry = zoneStandardVariables[i];
        // A short initialiser list would leave null entries at the end.
        ASSERT_NE(entry.code, nullptr) << i;
        // insert() returns false in second when the code is already in the set. The null check
        // above has to come first, because a std::string cannot be built from a null pointer.
        EXPECT_TRUE(codes.insert(entry.code).second) << "duplicate " << entry.code;
        // The flags are added up as numbers below. The sums count flagged rows only because no
        // flag exceeds 1.
        EXPECT_LE(entry.average, 1) << i;
        EXPECT_LE(entry.qualified, 1) << i;
        averaged += entry.average;
        qualified += entry.qualified;
    }
    // 608 rows give the indexes 0 to 607, and 607 is the last one looked up below.
    EXPECT_EQ(608u, kZoneStandardVariableCount);
    // The ranges below whose mode is set add up to this: 8+2+8+3+10+4+4+3+10+4+4+3 = 63. A row
    // added to one of them changes this total, the row count and the indexes of the rows after it.
    EXPECT_EQ(63u, averaged);
    EXPECT_EQ(42u, qualified);

    // The first and last row of each range, its mode and whether it takes
    // the model-qualified name.
    const struct {
        // Position in the table. It ties the test to the order of the rows, not only to their
        // presence.
        size_t index;
        const char* code;
        bool average;
        bool qualified;
    } rows[] = {
        {0, "VI1", true, true},           {7, "VI123", true, true},
        {8, "VNI", true, false},          {9, "HZI", true, false},
        {10, "AELI1", false, false},      {18, "AELI", false, false},
        {19, "API1", false, false},       {26, "NAPI", false, false},
        {27, "CPI1", false, false},       {34, "NCPI", false, false},
        {35, "IPI1", false, false},       {42, "NIPI", false, false},
        {43, "PFI1", true, false},        {50, "NPFI", true, false},
        {51, "MDI1", false, false},       {54, "MDI", false, false},
        {55, "AE1", false, false},        {72, "NIE3", false, false},
        {73, "AE", false, true},          {76, "VAE", false, false},
        {77, "NAE", false, true},         {80, "NVAE", false, false},
        {81, "AET1", false, false},       {152, "NVAET9", false, false},
        {153, "AEABSC1T1", false, false}, {212, "IEINCC1TOT", false, false},
        {213, "AEABSC2T1", false, false}, {272, "IEINCC2TOT", false, false},
        {273, "AEABSC3T1", false, false}, {332, "IEINCC3TOT", false, false},
        {333, "AE1B", false, false},      {350, "NIE3B", false, false},
        {351, "AEB", false, true},        {354, "VAEB", false, false},
        {358, "VNAEB", false, false},     {359, "AET1B", false, false},
        {412, "NIET9B", false, false},    {413, "AE1E", false, false},
        {430, "NIE3E", false, false},     {431, "AEE", false, true},
        {434, "VAEE", false, false},      {437, "NIEE", false, true},
        {438, "VNAEE", false, false},     {439, "AET1E", false, false},
        {492, "NIET9E", false, false},    {493, "TCI", true, false},
        {495, "RHI", true, false},        {496, "VMX1", true, true},
        {505, "HZMX", true, false},       {506, "AELMX1", false, false},
        {514, "AELMX", false, false},     {515, "APMX1", false, false},
        {526, "IPMX", false, false},      {527, "PFMX1", true, false},
        {530, "PFMX", true, false},       {531, "NAPMX1", false, false},
        {542, "NIPMX", false, false},     {543, "NPFMX1", true, false},
        {546, "NPFMX", true, false},      {547, "MDMX1", false, false},
        {550, "MDMX", false, false},      {551, "TCIMX", true, false},
        {553, "RHIMX", true, false},      {554, "VMN1", true, true},
        {561, "VMN123", true, true},      {563, "HZMN", true, false},
        {564, "AELMN1", false, false},    {572, "AELMN", false, false},
        {573, "APMN1", false, false},     {584, "IPMN", false, false},
        {585, "PFMN1", true, false},      {588, "PFMN", true, false},
        {589, "NAPMN1", false, false},    {600, "NIPMN", false, false},
        {601, "NPFMN1", true, false},     {604, "NPFMN", true, false},
        {605, "TCIMN", true, false},      {607, "RHIMN", true, false},
    };
    for (const auto& row : rows) {
        const ZoneStandardVariable& entry = zoneStandardVariables[row.index];
        // Compares the text of the two codes; EXPECT_EQ would compare the pointers.
        EXPECT_STREQ(row.code, entry.code) << row.index;
        EXPECT_EQ(row.average, entry.average == 1) << row.code;
        EXPECT_EQ(row.qualified, entry.qualified == 1) << row.code;
    }

    // Rows the table does not have.
    for (const char* absent : {"MDMN1", "MDMN", "VAET1B", "NVAET9E", "NVAEB", "NVAEE", "VAETOT"})
        EXPECT_EQ(0u, codes.count(absent)) << absent;
}
