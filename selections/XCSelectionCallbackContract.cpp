/*
 * Puts a selection request through a fixed chain of tests and then hands it to one creator
 * callback. A failed test returns 0 before either creator runs, so the document is not written;
 * otherwise the creator's own result is returned.
 */
#include "selections/XCSelectionCallbackContract.h"

#include "drivers/framework/XCDriver.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCTelvaroFlags.h"

int XCSelectionCallbackContract::run(XCDriver* driver, XCDriver* device, XmlDocument& out,
                                     const SelectionTypeSet& request, const XCDriverLayoutMetrics* metrics,
                                     NormalCreate normal, MaxMinCreate maxMin, Exempt exempt) {
    if (driver == nullptr || device == nullptr || normal == nullptr || metrics == nullptr)
        return 0;
    if (!meetsDriverTypes(driver, request))
        return 0;
    if (maxMin != nullptr && request.test(kMaxMinBit))
        return maxMin(device, out, metrics);
    // ExemptAll is compared by itself because a low word of 0 gives 0 against any mask. With the
    // default 0x34, a low word of 0x04 gives 0x04 and skips the mask test, while 0x02 gives 0 and
    // must meet it.
    if (exempt != ExemptAll && (request.lowWord() & exempt) == 0 &&
        !request.meets(XCTelvaroFlags::instance().getMask(4)))
        return 0;
    return normal(device, out, request, metrics);
}

bool XCSelectionCallbackContract::meetsDriverTypes(XCDriver* driver, const SelectionTypeSet& request) {
    return driver != nullptr && request.meets(XCSelectionOffer::typesOf(driver->getSelectionFlags()));
}
