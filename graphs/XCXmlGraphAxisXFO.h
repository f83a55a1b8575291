#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of extended waveforms: the samples' dates across, with markers at the
// record's time and at the capture offsets.
class XCXmlGraphAxisXFO : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisXFO();
};
