#pragma once

#include "views/framework/XCViewSetupSource.h"

class DefaultXCFG;

// The view set-ups of the application document, copied for the view
// creators under the document's shared lock.
class EngineViewSetupSource : public XCViewSetupSource {
public:
    explicit EngineViewSetupSource(const DefaultXCFG& application);
    bool copyViewSetup(const XCWString& driverId, XmlDocument& out) const override;
    bool copyDeviceChannels(const XCWString& deviceName, XmlDocument& out) const override;
    bool copyDeviceChild(const XCWString& device, const wchar_t* child, XmlDocument& out) const override;

private:
    const DefaultXCFG& application;
};
