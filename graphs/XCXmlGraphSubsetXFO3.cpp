/*
 * Selects kGraphFamilyXFO3 for the series; drawing is left to the base class.
 */
#include "graphs/XCXmlGraphSubsetXFO3.h"

#include "graphs/GraphRecordFamilies.h"

XCXmlGraphSubsetXFO3::XCXmlGraphSubsetXFO3(const XCWString& variableName)
    : XCXmlGraphSubsetRecord(variableName, kGraphFamilyXFO3) {}
