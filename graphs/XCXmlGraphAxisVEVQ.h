#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of event semicycles: dates across, with each event's start and end
// markers.
class XCXmlGraphAxisVEVQ : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisVEVQ();
};
