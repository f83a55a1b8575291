#pragma once

#include "drivers/framework/DriverApplicationHooks.h"

class DefaultXCFG;
class XCTelvaroGuids;

// The engine's side of what drivers may change in the application: the
// device elements of the application document and the device tree's
// resource stamp.
class EngineDriverApplicationHooks : public DriverApplicationHooks {
public:
    EngineDriverApplicationHooks(DefaultXCFG& application, XCTelvaroGuids& guids);

    bool setDeviceDriverType(const XCWString& deviceId, const wchar_t* type) override;
    void renewDevicesTreeStamp() override;
    bool setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text) override;
    // Through the device-event server, when there is one.
    void postDeviceEvent(const XCString& eventText) override;
    bool readPublicAddress(XCWString& address, XCWString& socket) const override;
    // The security manager's anonymous password; the setup's SYSTEM user.
    XCWString anonymousPassword() const override;
    XCWString systemUserName() const override;
    XCWString systemUserPassword() const override;
    void renewResourceStamp(int kind) override;
    int ownHttpPort() const override;
    // Asked of the event server under a reader permit; false without one.
    bool isOwnEventsGroup(const XCGuid& id) const override;
    bool isOwnEvent(const XCGuid& id) const override;
    bool loadImageAsBase64(XCString& out, const XCWString& fileName) const override;

private:
    DefaultXCFG& application;
    XCTelvaroGuids& guids;
};
