/*
 * Builds the meter's variable table on top of the standard variables: two stored counter readings
 * and an increment that is not stored.
 */
#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"

#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsDeviceBevux::XCDriverVarsDeviceBevux() = default;

XCDriverVarsDeviceBevux::~XCDriverVarsDeviceBevux() = default;

bool XCDriverVarsDeviceBevux::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const int32_t doubleType = XCVSValue::TypeDOUBLE;
    if (XCVSVariable* v = addVariable(kCT1, L"CT1", TextDescription().id(34205).c_str(), doubleType,
                                      AggregationAverage, 0, 0, 0, 0x1000, 1))
        v->setFlagBits(2, 4, 5, 6, -1);
    // The increment takes kNotStored and store code -1 because it has no stored field of its own,
    // while CT1 and CT2 are stored under 1 and 2.
    if (XCVSVariable* v = addVariable(kCT1INC, L"CT1INC", TextDescription().id(39096).c_str(), doubleType,
                                      AggregationAverage, 0, 0, 0, kNotStored, -1))
        v->setFlagBits(5, 6, -1);
    if (XCVSVariable* v = addVariable(kCT2, L"CT2", "", doubleType, AggregationAverage, 0, 0, 0, 0x1000, 2))
        v->setFlagBits(2, 4, 5, 6, -1);
    applyDisplayFormats();
    return true;
}
