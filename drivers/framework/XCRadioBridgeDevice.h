#pragma once

class XCDeviceTransaction;
class XCDriverConnection;

// What a radio bridge line needs of the bridge devices on it (device type
// "ZUJUS+"): whether the device works as the radio master, its all-stations
// mode, the radio time of a frame and of a request, and the write of its
// set-up mode. The bridge device driver implements it beside XCDriverDevice;
// the line finds it among its devices by its type's registration
// (radioBridge) and this interface.
class XCRadioBridgeDevice {
public:
    virtual ~XCRadioBridgeDevice() {}

    // Set by the device's identification (registers 18 and 19).
    virtual bool isRadioMaster() const = 0;
    // 1: every station of the line is behind the radio (register 107).
    virtual int getAllStationsMode() const = 0;
    // Milliseconds of radio time for a frame of n bytes; 0 when the device
    // is not master or its radio settings are out of range.
    virtual int radioFrameTime(int n) = 0;
    // 0 for a request to the device's own station number, otherwise the
    // radio time of the request.
    virtual int radioWaitForRequest(XCDeviceTransaction* transaction) = 0;
    // Writes 1 - pass into register 106 (up to 3 tries), waits 250 ms and
    // keeps the pass; 1 on success, 0 when the write failed.
    virtual int setSetupMode(XCDriverConnection* line, int pass) = 0;
};
