#include "drivers/generic/XCDriverVarsDeviceGIEC.h"

#include "drivers/energy_meters/BillingMeterTable.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kGiecNotStored = XCDriverVars::kNotStored;
const int32_t kGiecEnergyStore = 28672;
const int32_t kGiecUnitDate = 13;

} // namespace

XCDriverVarsDeviceGIEC::XCDriverVarsDeviceGIEC() = default;

XCDriverVarsDeviceGIEC::~XCDriverVarsDeviceGIEC() = default;

bool XCDriverVarsDeviceGIEC::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const int32_t dbl = XCVSValue::TypeDOUBLE;

    // The integrated totals, their readings at the period's begin and end.
    for (int i = 0; i < 6; ++i) {
        const BillingMeterTable::BillingEnergy& t = BillingMeterTable::kEnergies[i];
        const uint32_t at = static_cast<uint32_t>(i);
        TextDescription base, begin, end;
        BillingMeterTable::describeEnergy(base, i, 3, 0);
        BillingMeterTable::describeEnergy(begin, i, 3, 34452);
        BillingMeterTable::describeEnergy(end, i, 3, 34453);
        addVariable(at, t.name, base.c_str(), dbl, AggregationDifferential, t.unit, 3, 3, kGiecEnergyStore,
                    890 + i);
        addVariable(6 + at, VariableName(L"%lsB", t.name), begin.c_str(), dbl, AggregationFirst, t.unit, 3, 3,
                    kGiecNotStored, -1);
        addVariable(12 + at, VariableName(L"%lsE", t.name), end.c_str(), dbl, AggregationLast, t.unit, 3, 3,
                    kGiecNotStored, -1);
    }
    // The billing part shared with the other billing meters, from TC1 (18)
    // to the clock (844..849).
    BillingMeterTable::addBillingVariables(*this, 18, 0);

    // The download control variables.
    const wchar_t* const dates[4] = {L"LASTCURVEDT", L"LASTBILLDT", L"NEXTCURVEDT", L"NEXTBILLDT"};
    for (uint32_t i = 0; i < 4; ++i)
        addVariable(kLastCurveDate + i, dates[i], "", XCVSValue::TypeDATE, AggregationLast, kGiecUnitDate, 0,
                    0, kGiecNotStored, -1);
    addVariable(kForceDownCurve, L"FORCEDOWNCURVE", "", XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                kGiecNotStored, -1);
    addVariable(kForceDownBill, L"FORCEDOWNBILL", "", XCVSValue::TypeBYTE, AggregationLast, 0, 0, 0,
                kGiecNotStored, -1);

    // Use and property flags of the totals and the download variables.
    BillingMeterTable::addFlagBits(*this, 0, 5, {2, 4, 5, 6, 19});
    BillingMeterTable::addFlagBits(*this, 6, 17, {5, 6});
    BillingMeterTable::addFlagBits(*this, kLastCurveDate, kNextBillDate, {2, 4});
    BillingMeterTable::addFlagBits(*this, kForceDownCurve, kForceDownBill, {3});
    applyDisplayFormats();
    return true;
}

bool XCDriverVarsDeviceGIEC::getVariableInfoWithRange(uint32_t code, VariableInfo& info) {
    if (!XCDriverVarsDevice::getVariableInfoWithRange(code, info))
        return false;
    info.enumTexts.clear();
    info.enumValues.clear();
    return true;
}
