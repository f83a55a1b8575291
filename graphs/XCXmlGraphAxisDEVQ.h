#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of quality-event durations: every such series shares it.
class XCXmlGraphAxisDEVQ : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisDEVQ();
};
