#pragma once

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 12: one event of a remote engine: a narrow text, two integers, a wide
// text, a GUID and a flag. The GUID is kept as its 16 bytes in the order of
// the GUID value (data1, data2, data3, data4); emptied it is the all-zero
// GUID.
class XCValueComplexEngineEvent : public XCValueComplex {
public:
    enum { GuidSize = 16 };

    XCValueComplexEngineEvent();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexEngineEvent* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexEngineEvent& other);

    XCString text;
    int32_t firstInteger;
    int32_t secondInteger;
    XCWString wideText;
    uint8_t guid[GuidSize];
    uint8_t flag;
};
