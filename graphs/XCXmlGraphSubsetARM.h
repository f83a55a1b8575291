#pragma once

#include "graphs/XCXmlGraphSubsetRecord.h"

// The series of a harmonics of a voltage or current: one bar per harmonic order of the
// record's spectrum.
class XCXmlGraphSubsetARM : public XCXmlGraphSubsetRecord {
public:
    explicit XCXmlGraphSubsetARM(const XCWString& variableName);
};
