#pragma once

#include "drivers/panel_meters/XCDriverDeviceTransducer.h"

// The DOMOD current transducer (serials 1110000000 to 1119999999): up to 31
// expansion modules of 8 currents, a voltage and 8 digital inputs each. Its
// set-up is read only.
class XCDriverDeviceDOMOD : public XCDriverDeviceTransducer {
public:
    XCDriverDeviceDOMOD();
    ~XCDriverDeviceDOMOD() override;

    const wchar_t* getType() const override { return L"DOMOD"; }
    // A write (request 2) answers 4097 without traffic.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) override {
        return REQUEST_UNSUPPORTED;
    }
};
