#pragma once

class XCDriver;

// Whether the user of a request sees a device, for the builders that walk
// the devices themselves (the status tree and table). The request base
// implements it with its one rule (XCProcessHttpRequest::seesDevice); a
// device the user may not see is left out as one that does not exist.
class XCDeviceSight {
public:
    virtual bool seesDevice(const XCDriver& driver) = 0;

protected:
    XCDeviceSight() = default;
    XCDeviceSight(const XCDeviceSight&) = default;
    XCDeviceSight& operator=(const XCDeviceSight&) = default;
    ~XCDeviceSight() = default;
};
