/*
 * Stores billing closings as a list of records and builds copying and comparison on that list. A
 * clone is a new payload filled by assign, which empties the target and then copies the records by
 * value. Comparison first checks the kind and then relies on the record's own equality.
 */
#include "model/values/XCValueComplexCLW.h"

// The list comparison in isEqual calls this for each pair of records, so a field added to Closing
// must be added here too or its differences go unnoticed.
bool XCValueComplexCLW::Closing::operator==(const Closing& o) const {
    return contract == o.contract && period == o.period && activeAbsolute == o.activeAbsolute &&
           activeIncrement == o.activeIncrement && inductiveAbsolute == o.inductiveAbsolute &&
           inductiveIncrement == o.inductiveIncrement && capacitiveAbsolute == o.capacitiveAbsolute &&
           capacitiveIncrement == o.capacitiveIncrement && maxDemand == o.maxDemand && excess == o.excess &&
           reserve7 == o.reserve7 && reserve8 == o.reserve8 && activeQuality == o.activeQuality &&
           inductiveQuality == o.inductiveQuality && capacitiveQuality == o.capacitiveQuality &&
           reserve7Quality == o.reserve7Quality && reserve8Quality == o.reserve8Quality &&
           maxDemandQuality == o.maxDemandQuality && excessQuality == o.excessQuality &&
           maxDemandTime == o.maxDemandTime && periodEnd == o.periodEnd;
}

XCValueComplexCLW::XCValueComplexCLW() {
    XCValueComplexCLW::clear();
}

void XCValueComplexCLW::clear() {
    XCValueComplex::clear();
    closings.clear();
}

int32_t XCValueComplexCLW::getKind() const {
    return KindCLW;
}

XCValueComplexCLW* XCValueComplexCLW::clone() const {
    return cloneOf(*this);
}

bool XCValueComplexCLW::isEqual(const XCValueComplex& other) const {
    const XCValueComplexCLW* o = sameKind(*this, other);
    // Lists of different length are unequal, and so are the same records in another order.
    return o && closings == o->closings;
}

void XCValueComplexCLW::assign(const XCValueComplexCLW& other) {
    if (&other == this)
        return;
    clear();
    closings = other.closings;
}
