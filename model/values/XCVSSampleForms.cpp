/*
 * Turns an average's mean into the requested result type: most numbers and dates go through a
 * temporary DOUBLE value, while a double is assigned directly and texts are formatted.
 */
#include "model/values/XCVSSampleForms.h"

#include "model/values/XCVSValueDOUBLE.h"

namespace xcvs_forms {

int32_t& fromMean(double q, int32_t& out) {
    return XCVSValueDOUBLE(q).getLong(out);
}
uint32_t& fromMean(double q, uint32_t& out) {
    return XCVSValueDOUBLE(q).getULong(out);
}
uint8_t& fromMean(double q, uint8_t& out) {
    return XCVSValueDOUBLE(q).getByte(out);
}
uint16_t& fromMean(double q, uint16_t& out) {
    return XCVSValueDOUBLE(q).getWord(out);
}
float& fromMean(double q, float& out) {
    return XCVSValueDOUBLE(q).getFloat(out);
}
double& fromMean(double q, double& out) {
    return out = q;
}

XCString& fromMean(double q, XCString& out) {
    // With general off the text has six decimals: a mean of 2.5 gives "2.500000".
    formatNumber(out, q, false);
    return out;
}

XCWString& fromMean(double q, XCWString& out) {
    formatNumber(out, q, false);
    return out;
}

XCDateTime& fromMean(double q, XCDateTime& out) {
    return XCVSValueDOUBLE(q).getDate(out);
}

} // namespace xcvs_forms
