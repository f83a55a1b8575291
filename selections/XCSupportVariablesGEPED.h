#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverControlCondition;
class XCDriverControlFasorGraph;

// The values a GEPED analyser's view needs that the analyser does not hold
// as variables: the angles of the voltage and current phasors relative to
// the L1 voltage (FasDegV11, FasDegVI1, FasDegV12, FasDegVI2, FasDegV13,
// FasDegVI3, from the measured angles FDV12, FDV13 and FDVI1 to FDVI3),
// and for a device behind a GSM line the line's state
// (GSM_CONNECTION_STATUS). The device-state answer carries them as
// "variable" elements, and the view's phasor diagram and GSM lamp refer to
// them by the same ids.
//
// XCSupportVariablesGEPEDEolico is the same for the GEPEDEolico analyser,
// without the GSM state.
//
// One object per request (the device-state callback) or per view creator;
// it takes no lock of its own, the values are read through the driver.
class XCSupportVariablesGEPED {
public:
    XCSupportVariablesGEPED();
    virtual ~XCSupportVariablesGEPED();
    XCSupportVariablesGEPED(const XCSupportVariablesGEPED&) = delete;
    XCSupportVariablesGEPED& operator=(const XCSupportVariablesGEPED&) = delete;

    // 1, keeping the driver, when it is a device of the model; else 0 (also
    // for null) and the driver kept so far stays.
    int attach(XCDriver* driver);
    int setDevice(XCDriver* driver) { return attach(driver); }

    // Replaces out by the support variables of the driver; 0, out
    // untouched, for a driver of another model. An angle whose variable
    // the device lacks (or holds no number yet) is left out; FasDegV11 is
    // written ("0.0") when any angle was.
    int write(XCDriver* driver, XCString& out);
    int writeDeviceState(XCDriver* driver, XCString& out) { return write(driver, out); }

    // The phasor diagram of the attached device: phases 0, 1, 2 draw L1, L2
    // or L3, 3 all three; voltages only when FDV12 exists, currents only
    // when FDVI2 does. Null when neither exists (or nothing is attached).
    // Owned by the caller.
    XCDriverControlFasorGraph* buildPhasorGraph(int phases);

    // The condition widget showing GSM_CONNECTION_STATUS of the attached
    // device. Null for a model without GSM lines or nothing attached.
    XCDriverControlCondition* buildGsmStatusCondition();
    XCDriverControlCondition* buildGsmStateCondition() { return buildGsmStatusCondition(); }

    // The value of GSM_CONNECTION_STATUS for the device's status and its
    // line's connection state: the state, except that a connected line
    // (2) of a device whose status is not 1 (OK) shows 10000.
    static int gsmStatusValue(int deviceStatus, int connectionState);

protected:
    // The twin of another model: accepts tells the model's devices; gsm
    // adds the GSM state.
    XCSupportVariablesGEPED(bool (*accepts)(const XCDriver* driver), bool gsm);

    XCDriver* driver;

private:
    bool (*accepts)(const XCDriver* driver);
    bool gsm;
};
