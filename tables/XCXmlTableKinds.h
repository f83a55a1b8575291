#pragma once

#include "foundation/text/XCStringT.h"

class XCGUserGroup;
class XCXmlTable;
struct VariableInfo;

// The kinds of table of the logger service's "table.xml", in the order in
// which the property flags of a variable are tested: the first kind whose
// flag the variable has is its kind; a variable with none of them is of
// the standard records kind (the last entry).
struct XCXmlTableKind {
    const wchar_t* name; // the kind's name in the builder's log texts
    int flagBit;         // property flag bit (0 to 33); -1 for the last kind
    int tableCode;       // what a table of the kind answers to getTableType
    int joinCode;        // what a table must answer for a variable of the kind to join it
    bool addsColumn;     // false: the kind's table never receives columns
    // An empty table of the kind for the request's charging user (null:
    // none selected); null while the kind is not part of this build.
    XCXmlTable* (*create)(const XCGUserGroup* chargeUser);
    // Adds the variable's column to a table made by create; null: the base's
    // column (XCXmlTable::addVariable).
    int (*addVariable)(XCXmlTable& table, const XCWString& reference, const VariableInfo& info,
                       int rangeIndex);
};

// The kind of a variable with these property flags.
const XCXmlTableKind& findTableKind(const VariableInfo& info);
// The elements that name a table code in the document after "<table>":
// "<type>TSTD</type>" and so on; empty for the codes that write none and
// for unknown codes.
const char* tableTypeElement(int tableCode);
