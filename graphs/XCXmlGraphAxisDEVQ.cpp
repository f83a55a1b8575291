/*
 * Builds the shared record axis with the rule kGraphAxisDEVQ.
 */
#include "graphs/XCXmlGraphAxisDEVQ.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisDEVQ::XCXmlGraphAxisDEVQ() : XCXmlGraphAxisRecord(kGraphAxisDEVQ) {}
