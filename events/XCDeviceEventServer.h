#pragma once

// The device listeners and lost device events of the application. None are
// kept yet; load reads nothing.
class XCDeviceEventServer {
public:
    XCDeviceEventServer();
    virtual ~XCDeviceEventServer();
    XCDeviceEventServer(const XCDeviceEventServer&) = delete;
    XCDeviceEventServer& operator=(const XCDeviceEventServer&) = delete;

    static XCDeviceEventServer* getInstance();

    void load() {}
};
