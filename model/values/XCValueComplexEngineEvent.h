#pragma once

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 12: one event of a remote engine: a narrow text, two integers, a wide
// text, a GUID and a flag. Emptied, the GUID is the null GUID.
class XCValueComplexEngineEvent : public XCValueComplex {
public:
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
    XCGuid guid;
    uint8_t flag;
};
