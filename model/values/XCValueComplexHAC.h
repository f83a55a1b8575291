#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 11: action codes, each with a user name and an office name.
class XCValueComplexHAC : public XCValueComplex {
public:
    XCValueComplexHAC();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexHAC* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexHAC& other);

    std::vector<int32_t> codes;
    std::vector<XCWString> userNames;   // same length as codes
    std::vector<XCWString> officeNames; // same length as codes
};
