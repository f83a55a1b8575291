/*
 * Builds the variable table of a meter made of identical module blocks from four row templates.
 * createVariables adds the base class's variables first, then hands the rows and block sizes to
 * addTransducerBlocks, and applies the display formats last, once the variables exist.
 */
#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"

#include "drivers/panel_meters/TransducerModuleTable.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValue.h"

namespace {

typedef XCDriverVarsDeviceDOMOD DomodVars;

// Offsets and counts fill a block's 18 codes without gaps: 0 to 7, 8, 9 to 16 and 17. Block 2's
// voltage, for example, is code 2 x 18 + 8 = 44 with record code 2 x 11 + 9 = 31.
const TransducerRow kDomodRows[] = {
    {DomodVars::kOffsetAI1, 8, L"AI", 160, TransducerNumbered, true, XCVSValue::TypeDOUBLE,
     AggregationAverage, 2, 2, true},
    {DomodVars::kOffsetVI, 1, L"VI", 157, TransducerPlain, true, XCVSValue::TypeDOUBLE, AggregationAverage, 1,
     1, true},
    {DomodVars::kOffsetDI1, 8, L"DI", 572, TransducerParam, true, XCVSValue::TypeBYTE, AggregationAverage, 0,
     0, false},
    {DomodVars::kOffsetNPER, 1, L"NPER", 283, TransducerPlain, true, XCVSValue::TypeINT, AggregationLast, 0,
     0, false},
};

} // namespace

XCDriverVarsDeviceDOMOD::XCDriverVarsDeviceDOMOD() = default;

XCDriverVarsDeviceDOMOD::~XCDriverVarsDeviceDOMOD() = default;

bool XCDriverVarsDeviceDOMOD::createVariables() {
    if (!XCDriverVarsDevice::createVariables())
        return false;
    const TransducerBlocks layout = {kBlocks, kCodesPerBlock, kStoredPerBlock, kDomodRows,
                                     sizeof kDomodRows / sizeof kDomodRows[0]};
    addTransducerBlocks(*this, layout);
    applyDisplayFormats();
    return true;
}
