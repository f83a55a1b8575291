#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of three-phase waveforms: the sample offsets in milliseconds across.
class XCXmlGraphAxisXFO3 : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisXFO3();
};
