#pragma once

#include "views/io/XCViewXmlCreatorVirtualDevice.h"

// The view of a calculated-variables device ("R$CAL"): under the status
// line, one row per variable offered for SCADA (caption with its unit, and
// the value with the limits of the device's view set-up), in the order of
// the captions' display texts; a notice when there is none. A device not
// computed yet shows its status line alone. Always of type "TEXT".
class XCViewXmlCreatorVIRTUAL : public XCViewXmlCreatorVirtualDevice {
public:
    XCViewXmlCreatorVIRTUAL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorVIRTUAL() override;

    // 1 in every case; the type is not written back.
    int createXml(XmlDocument& document, const XCWString& type) override;
};

// The view of the charging-users device: it has none, so the request gets
// 404. The device answers selections and device states only.
class XCViewXmlCreatorGUSERS : public XCXmlCreatorView {
public:
    XCViewXmlCreatorGUSERS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGUSERS() override;
    // Builds nothing; 0.
    int createXml(XmlDocument& document, const XCWString& type) override;
};
