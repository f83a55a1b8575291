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
    if (!request.meets(XCSelectionOffer::typesOf(driver->getSelectionFlags())))
        return 0;
    if (maxMin != nullptr && request.test(kMaxMinBit))
        return maxMin(device, out, metrics);
    if ((request.lowWord() & exempt) == 0 && !request.meets(XCTelvaroFlags::instance().getMask(4)))
        return 0;
    return normal(device, out, request, metrics);
}
