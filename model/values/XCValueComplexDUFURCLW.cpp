/*
 * Manages a fixed table of seven registers by four tariffs, 28 numbers in all, and one date-time,
 * with loops that visit each cell to reset, compare or copy it.
 */
#include "model/values/XCValueComplexDUFURCLW.h"

XCValueComplexDUFURCLW::XCValueComplexDUFURCLW() {
    // The table has no initializer in the class, so this call gives the cells their first values.
    XCValueComplexDUFURCLW::clear();
}

void XCValueComplexDUFURCLW::clear() {
    XCValueComplex::clear();
    for (auto& group : registers)
        for (double& v : group)
            v = 0.0;
    date = XCDateTime();
}

int32_t XCValueComplexDUFURCLW::getKind() const {
    return KindDUFURCLW;
}

XCValueComplexDUFURCLW* XCValueComplexDUFURCLW::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexDUFURCLW::isEqual(const XCValueComplex& other) const {
    const XCValueComplexDUFURCLW* o = sameKind(*this, other);
    // The null test comes first because the date is read through o.
    if (!o || !(date == o->date))
        return false;
    for (int r = 0; r < RegisterCount; ++r)
        for (int t = 0; t < TariffCount; ++t)
            if (!(registers[r][t] == o->registers[r][t]))
                return false;
    return true;
}

void XCValueComplexDUFURCLW::assign(const XCValueComplexDUFURCLW& other) {
    if (&other == this)
        return;
    clear();
    for (int r = 0; r < RegisterCount; ++r)
        for (int t = 0; t < TariffCount; ++t)
            registers[r][t] = other.registers[r][t];
    date = other.date;
}
