/*
 * Builds the shared record axis with the rule kGraphAxisFO.
 */
#include "graphs/XCXmlGraphAxisFO.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisFO::XCXmlGraphAxisFO() : XCXmlGraphAxisRecord(kGraphAxisFO) {}
