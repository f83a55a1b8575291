#pragma once

#include "graphs/XCXmlGraphSubsetRecord.h"

// The series of an extended waveform: one point per sample at its own date
// and time; its axis marks the record's time and the capture offsets.
class XCXmlGraphSubsetXFO : public XCXmlGraphSubsetRecord {
public:
    explicit XCXmlGraphSubsetXFO(const XCWString& variableName);
};
