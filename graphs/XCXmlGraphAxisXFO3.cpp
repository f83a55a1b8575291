/*
 * Builds the shared record axis with the rule kGraphAxisXFO3.
 */
#include "graphs/XCXmlGraphAxisXFO3.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisXFO3::XCXmlGraphAxisXFO3() : XCXmlGraphAxisRecord(kGraphAxisXFO3) {}
