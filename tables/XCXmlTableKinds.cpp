/*
 * Decides from a variable's property flags which table class shows it, and supplies the functions
 * that create that table and add the variable's column. One constant array holds this knowledge,
 * and findTableKind scans it in order and returns a reference to an entry. A caller uses the
 * create and addVariable functions of the same entry together, because the column functions cast
 * the table to the class that create made. Separately, tableTypeElement turns a table code into
 * the elements that name it in the document.
 */
#include "tables/XCXmlTableKinds.h"

#include "model/tables/VariableInfo.h"
#include "tables/XCXmlTableARM.h"
#include "tables/XCXmlTableCLW.h"
#include "tables/XCXmlTableCPP.h"
#include "tables/XCXmlTableDUFURCLW.h"
#include "tables/XCXmlTableDEVQ.h"
#include "tables/XCXmlTableEVE.h"
#include "tables/XCXmlTableEngineEvents.h"
#include "tables/XCXmlTableFO.h"
#include "tables/XCXmlTableFileHeader.h"
#include "tables/XCXmlTableMEKES.h"
#include "tables/XCXmlTableRIFUKCLW.h"
#include "tables/XCXmlTableRecharge.h"
#include "tables/XCXmlTableMOV.h"
#include "tables/XCXmlTableFire.h"
#include "tables/XCXmlTableMovements.h"
#include "tables/XCXmlTableOccupancy.h"
#include "tables/XCXmlTableSTD.h"
#include "tables/XCXmlTableVEVQ.h"
#include "tables/XCXmlTableXFO.h"

namespace {

// The user argument is ignored; it is there so that every instantiation fits the create pointer.
// The table comes from a plain new, so the caller takes ownership.
template <class Table> XCXmlTable* makeKindTable(const XCGUserGroup*) {
    return new Table();
}

// The one creator that passes the charging user on, which may be null.
XCXmlTable* makeRechargeTable(const XCGUserGroup* chargeUser) {
    return new XCXmlTableRecharge(chargeUser);
}

// Declared ahead because the array below takes its address, while the definition follows the
// array.
int addStandardColumn(XCXmlTable& table, const XCWString& reference, const VariableInfo& info,
                      int rangeIndex);

// The column of a kind whose variables are checked by their mnemonic.
template <class Table>
int addKindColumn(XCXmlTable& table, const XCWString& reference, const VariableInfo& info, int) {
    // The cast is valid only for a table made by the create function of the same entry. The range
    // index is dropped here; only the standard kind uses it.
    return static_cast<Table&>(table).addVariable(reference, info);
}

// The order decides between kinds when a variable has several flags: with bits 7 and 8 both set,
// TARM wins because it stands before TFO. THEADER and TSTD share code 1, so a code alone does not
// identify the entry. TSTD must stay last, as the search falls back on the last entry.
const XCXmlTableKind kTableKinds[] = {
    {L"THEADER", 21, 1, 1, true, makeKindTable<XCXmlTableFileHeader>, nullptr},
    {L"TARM", 7, 2, 2, true, makeKindTable<XCXmlTableARM>, addKindColumn<XCXmlTableARM>},
    {L"TFO", 8, 3, 3, true, makeKindTable<XCXmlTableFO>, addKindColumn<XCXmlTableFO>},
    {L"TXFO", 15, 13, 13, true, makeKindTable<XCXmlTableXFO>, addKindColumn<XCXmlTableXFO>},
    {L"TXFO3", 16, 14, 14, true, makeKindTable<XCXmlTableXFO3>, addKindColumn<XCXmlTableXFO3>},
    {L"TVEVQ", 11, 6, 6, true, makeKindTable<XCXmlTableVEVQ>, nullptr},
    {L"TDEVQ", 10, 5, 5, true, makeKindTable<XCXmlTableDEVQ>, nullptr},
    {L"TEVE", 12, 9, 9, true, makeKindTable<XCXmlTableEVE>, nullptr},
    {L"TLOG", 32, 29, 29, true, makeKindTable<XCXmlTableLOG>, nullptr},
    {L"TMOV", 13, 10, 10, true, makeKindTable<XCXmlTableMOV>, nullptr},
    {L"TCLW", 14, 11, 11, true, makeKindTable<XCXmlTableCLW>, nullptr},
    {L"TCLW102", 33, 30, 30, true, makeKindTable<XCXmlTableDUFURCLW>, nullptr},
    {L"TCPLC", 24, 24, 24, true, makeKindTable<XCXmlTableRIFUKCLW>, nullptr},
    {L"TMEKES", 18, 15, 15, true, makeKindTable<XCXmlTableMEKES>, nullptr},
    // The recharge table answers a code of its own, so that the RECHARGE
    // variables of several charge points join one table of the user's
    // charges; it is written as the charge points' table.
    {L"RECHARGE", 22, 23, 23, true, makeRechargeTable, nullptr},
    {L"TENGINEEVENTS", 23, 22, 22, false, makeKindTable<XCXmlTableEngineEvents>, nullptr},
    {L"TFIRE", 17, 12, 12, true, makeKindTable<XCXmlTableFire>, nullptr},
    {L"TOCCUPANCY", 25, 25, 25, true, makeKindTable<XCXmlTableOccupancy>, nullptr},
    {L"TMOVEMENTS", 26, 27, 27, true, makeKindTable<XCXmlTableMovements>, nullptr},
    {L"TCPP", 27, 28, 28, true, makeKindTable<XCXmlTableCPP>, nullptr},
    {L"TSTD", -1, 1, 1, true, makeKindTable<XCXmlTableSTD>, addStandardColumn},
};

int addStandardColumn(XCXmlTable& table, const XCWString& reference, const VariableInfo& info,
                      int rangeIndex) {
    return static_cast<XCXmlTableSTD&>(table).addVariable(reference, info, rangeIndex);
}

} // namespace

const XCXmlTableKind& findTableKind(const VariableInfo& info) {
    // The flags need a 64-bit value, since bits 32 and 33 are tested as well. For bit 33 the shift
    // brings that bit down to position 0, where the mask reads it.
    const unsigned long long flags = info.flags.to_ullong();
    const size_t count = sizeof kTableKinds / sizeof kTableKinds[0];
    // The loop stops before the last entry, whose flag bit of -1 must never be used as a shift
    // count.
    for (size_t i = 0; i + 1 < count; ++i)
        if (((flags >> kTableKinds[i].flagBit) & 1u) != 0)
            return kTableKinds[i];
    return kTableKinds[count - 1];
}

const char* tableTypeElement(int tableCode) {
    switch (tableCode) {
    case 1:
        return "<type>TSTD</type>";
    case 2:
        return "<type>TARM</type>";
    case 3:
        return "<type>TFO</type>";
    case 5:
        return "<type>TDEVQ</type>";
    case 6:
        return "<type>TVEVQ</type>";
    case 9:
        return "<type>TEVE</type><graphAllowed>F</graphAllowed>";
    case 10:
        return "<type>TMOV</type><graphAllowed>F</graphAllowed>";
    case 11:
        return "<type>TCLW</type><graphAllowed>F</graphAllowed>";
    case 12:
        return "<type>TFIRE</type><graphAllowed>F</graphAllowed>";
    case 13:
        return "<type>TXFO</type>";
    // Both charge tables are named alike here, although their codes differ so that they do not
    // join each other.
    case 15:
    case 23:
        return "<type>TMEKES</type><graphAllowed>F</graphAllowed><propertiesAllowed>F</propertiesAllowed>";
    case 22:
        return "<type>TENGINEEVENTS</type><graphAllowed>F</graphAllowed>";
    case 24:
        return "<type>TCPLC</type><graphAllowed>F</graphAllowed>";
    case 25:
        return "<type>TOCCUPANCY</type><graphAllowed>F</graphAllowed>";
    case 27:
        return "<type>TMOVEMENTS</type><graphAllowed>F</graphAllowed>";
    case 29:
        return "<type>TLOG</type><graphAllowed>F</graphAllowed>";
    default:
        // Codes 14, 28 and 30 from the array end here too. The result is an empty text and not
        // null, so it can be written without a test.
        return "";
    }
}
