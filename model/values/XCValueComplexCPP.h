#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 18: event codes, each with one text.
class XCValueComplexCPP : public XCValueComplex {
public:
    XCValueComplexCPP();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexCPP* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexCPP& other);

    std::vector<int32_t> codes;
    std::vector<XCWString> texts; // same length as codes
};
