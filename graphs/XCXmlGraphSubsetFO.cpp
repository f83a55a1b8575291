/*
 * Binds the shared record-series code to the kGraphFamilyFO row of settings.
 */
#include "graphs/XCXmlGraphSubsetFO.h"

#include "graphs/GraphRecordFamilies.h"

XCXmlGraphSubsetFO::XCXmlGraphSubsetFO(const XCWString& variableName)
    : XCXmlGraphSubsetRecord(variableName, kGraphFamilyFO) {}
