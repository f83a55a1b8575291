/*
 * Sets up the general transducer driver for this model by giving it a variable table and a
 * constant model description. Requests pass on to the transducer class, except for set-up writes,
 * which go around it.
 */
#include "drivers/panel_meters/XCDriverDeviceDOMOD.h"

#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"

namespace {

typedef XCDriverVarsDeviceDOMOD DomodVars;

// The values are matched to the fields of TransducerModel by position, so their order must follow
// that type. The block size and offsets come from the variable table's own constants, which keeps
// driver and table in step.
const TransducerModel kDomodModel = {"DrvDOMOD",
                                     1110000000u,
                                     1119999999u,
                                     31,
                                     11,
                                     16,
                                     DomodVars::kCodesPerBlock,
                                     8,
                                     8,
                                     8,
                                     9,
                                     10,
                                     DomodVars::kOffsetVI,
                                     DomodVars::kOffsetDI1,
                                     DomodVars::kOffsetNPER,
                                     1,
                                     false,
                                     -1,
                                     0};

} // namespace

XCDriverDeviceDOMOD::XCDriverDeviceDOMOD()
    : XCDriverDeviceTransducer(new XCDriverVarsDeviceDOMOD(), kDomodModel) {}

XCDriverDeviceDOMOD::~XCDriverDeviceDOMOD() = default;

int XCDriverDeviceDOMOD::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // Request 2 goes straight to the device base, past the transducer class's own handling.
    if (type == 2)
        return XCDriverDevice::deviceRequest(line, type, progress, document);
    return XCDriverDeviceTransducer::deviceRequest(line, type, progress, document);
}
