// The BOKOS capacitor steps' set-up written from the step set-up page.

#include <vector>

#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/xml/XmlDocument.h"
#include "views/filters/FilterViews.h"
#include "views/framework/XCPostedSetupVariables.h"

int writeSetupCallbackBOKOS(XCDriver* driver, const std::vector<XCWString>&, XmlDocument& posted,
                            const XCWString&) {
    XCDriverDeviceBOKOS* bokos = dynamic_cast<XCDriverDeviceBOKOS*>(castToBOKOSDevice(driver));
    if (!bokos || !XCWString(bokos->getType()).equals(L"BOKOS"))
        return 0;
    std::vector<XCPostedSetupVariable> posts;
    if (readPostedSetupVariables(posted, L"capacitor", bokos->getName(), posts) != PostedSetupOk)
        return 0;
    // The steps named; a later element for a step wins. A step outside the
    // device's 16 is dropped; a mode that is not OFF, ON or AUTO refuses the
    // whole body before anything reaches the device.
    int named[16];
    bool any = false;
    for (int& mode : named)
        mode = -1;
    for (const XCPostedSetupVariable& post : posts) {
        if (post.value < 0 || post.value > 2)
            return 0;
        if (post.index < 0 || post.index > 15)
            continue;
        named[post.index] = post.value;
        any = true;
    }
    if (!any)
        return 0;
    // The steps not named keep the modes the device holds now.
    XCDriverDeviceBOKOS::CCapacitorsCfg modes;
    if (!bokos->requestStepStates(modes))
        return 0;
    for (int step = 0; step < 16; ++step)
        if (named[step] >= 0)
            modes.states[step] = named[step];
    return bokos->requestStepForcing(modes);
}
