/*
 * Builds the shared record axis with the rule kGraphAxisVEVQ.
 */
#include "graphs/XCXmlGraphAxisVEVQ.h"

#include "graphs/GraphAxisRules.h"

XCXmlGraphAxisVEVQ::XCXmlGraphAxisVEVQ() : XCXmlGraphAxisRecord(kGraphAxisVEVQ) {}
