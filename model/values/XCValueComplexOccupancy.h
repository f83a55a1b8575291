#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 16: records of a name and a number (the busy time in seconds).
class XCValueComplexOccupancy : public XCValueComplex {
public:
    struct Entry {
        XCWString name;
        double busyTime = 0.0;

        bool operator==(const Entry& o) const;
    };

    XCValueComplexOccupancy();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexOccupancy* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexOccupancy& other);

    std::vector<Entry> entries;
};
