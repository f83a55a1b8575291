#pragma once

#include "graphs/XCXmlGraphSubsetRecord.h"

// The series of a captured waveform: one point per sample at its offset in milliseconds.
class XCXmlGraphSubsetFO : public XCXmlGraphSubsetRecord {
public:
    explicit XCXmlGraphSubsetFO(const XCWString& variableName);
};
