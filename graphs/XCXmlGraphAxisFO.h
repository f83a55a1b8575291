#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of waveforms: the sample offsets in milliseconds across.
class XCXmlGraphAxisFO : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisFO();
};
