#pragma once

#include "drivers/remote_engines/XCDriverVirtualTVS.h"

// The driver of a charge-point controller running the same server software:
// eight families, each a device type ("FUHUS2P" ... "LAPAD"). It checks at
// every start that the remote server names a device of its family
// ("/device-id"), always reads the remote firmware version and answers only
// the set-up request 1 itself.
class XCDriverVirtualFUHUS : public XCDriverVirtualTVS {
public:
    // A family index of 8 or more is stored as -1: no type, no device.
    explicit XCDriverVirtualFUHUS(int family);
    ~XCDriverVirtualFUHUS() override;

    const wchar_t* getType() const override;
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int queryDeviceId(const XCString& deviceUser, const XCString& devicePassword) override {
        return XCDriverVirtualEngine::queryDeviceId(deviceUser, devicePassword);
    }
    bool acceptsRemoteDevice(const XCWString& device) const override;
    bool readRemoteVersion() override;
    int getFamily() const { return family; }

private:
    int family;
};
