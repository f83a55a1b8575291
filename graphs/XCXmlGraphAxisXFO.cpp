/*
 * Builds the shared record axis with the rule kGraphAxisXFO.
 */
#include "graphs/XCXmlGraphAxisXFO.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisXFO::XCXmlGraphAxisXFO() : XCXmlGraphAxisRecord(kGraphAxisXFO) {}
