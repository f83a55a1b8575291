#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 17: records of a name, a count and an 8-byte value that is copied
// unchanged. Two such payloads never compare equal.
class XCValueComplexMovements : public XCValueComplex {
public:
    struct Entry {
        XCWString name;
        int32_t count = 0;
        uint64_t data = 0;
    };

    XCValueComplexMovements();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexMovements* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexMovements& other);

    std::vector<Entry> entries;
};
