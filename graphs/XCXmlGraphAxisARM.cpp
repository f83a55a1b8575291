/*
 * Builds the shared record axis with the rule kGraphAxisARM.
 */
#include "graphs/XCXmlGraphAxisARM.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisARM::XCXmlGraphAxisARM() : XCXmlGraphAxisRecord(kGraphAxisARM) {}
