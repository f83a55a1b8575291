#pragma once

// The resource GUID stamps of the application ("default.xgid"). It keeps no
// stamps yet; load reads nothing.
class XCTelvaroGuids {
public:
    XCTelvaroGuids();
    virtual ~XCTelvaroGuids();
    XCTelvaroGuids(const XCTelvaroGuids&) = delete;
    XCTelvaroGuids& operator=(const XCTelvaroGuids&) = delete;

    static XCTelvaroGuids* getInstance();

    void load() {}
};
