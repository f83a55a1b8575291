/*
 * Builds the shared record series with the family kGraphFamilyARM.
 */
#include "graphs/XCXmlGraphSubsetARM.h"

#include "graphs/GraphRecordFamilies.h"

XCXmlGraphSubsetARM::XCXmlGraphSubsetARM(const XCWString& variableName)
    : XCXmlGraphSubsetRecord(variableName, kGraphFamilyARM) {}
