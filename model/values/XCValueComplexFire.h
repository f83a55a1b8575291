#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/values/XCValueComplex.h"

// Kind 15: records of six texts each (the description and the point type
// hold text-element fragments).
class XCValueComplexFire : public XCValueComplex {
public:
    struct Entry {
        XCWString description;
        XCWString address;
        XCWString pointType;
        XCWString pointText;
        XCWString zone;
        XCWString zoneText;

        bool operator==(const Entry& o) const;
    };

    XCValueComplexFire();

    void clear() override;
    int32_t getKind() const override;
    XCValueComplexFire* clone() const override;
    bool isEqual(const XCValueComplex& other) const override;
    void assign(const XCValueComplexFire& other);

    std::vector<Entry> entries;
};
