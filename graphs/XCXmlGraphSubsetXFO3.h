#pragma once

#include "graphs/XCXmlGraphSubsetRecord.h"

// The series of a three-phase waveform variables, drawn like the waveforms.
class XCXmlGraphSubsetXFO3 : public XCXmlGraphSubsetRecord {
public:
    explicit XCXmlGraphSubsetXFO3(const XCWString& variableName);
};
