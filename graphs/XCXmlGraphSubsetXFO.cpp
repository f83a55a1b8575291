/*
 * Ties the series to the kGraphFamilyXFO family; the base class does the rest.
 */
#include "graphs/XCXmlGraphSubsetXFO.h"

#include "graphs/GraphRecordFamilies.h"

XCXmlGraphSubsetXFO::XCXmlGraphSubsetXFO(const XCWString& variableName)
    : XCXmlGraphSubsetRecord(variableName, kGraphFamilyXFO) {}
