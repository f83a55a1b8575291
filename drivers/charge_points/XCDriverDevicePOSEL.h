#pragma once

#include <cstdint>

#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "foundation/time/XCDateTime.h"

class XCModBusTransaction;

// The POSEL mode-3 charge point: one plug, a Modbus RTU slave read with
// function 4 and written with function 16. The device reports the plug's
// control-pilot state as a letter ('A' to 'F'), the current the cable
// allows, the relay output and an error flag; it takes a current
// reduction, its rated current and a few switches.
//
// A poll cycle reads input registers 0 to 7, then 0x500 to 0x505; at its
// end the relay output gives the begin, end and duration of the charge,
// the pilot state becomes the plug's state and the charge-point base
// supervises the plug. Forced settings (PREDUCTION, INTENSITY, EOUTPILOT,
// STBLOCK, OUT_OF_SERVICE, VOLTAGE_ALARM_DELAY) are written before the next
// read. Identification: register 0x3500, high byte 72, low byte the
// firmware version times ten.
class XCDriverDevicePOSEL : public XCDriverDeviceBaseCharge {
public:
    enum : int {
        kRegReadings = 0,
        kRegSettings = 0x500,
        kRegIdentity = 0x3500,
        kRegStation = 0x3000,
        kRegSpeed = 0x3001,
        kDeviceCode = 72,
    };

    XCDriverDevicePOSEL();
    ~XCDriverDevicePOSEL() override;

    const wchar_t* getType() const override { return L"POSEL"; }
    // The device start (without the base's start event), the plug records
    // read, the selection flags; VOLTAGE_ALARM_DELAY disabled. 1.
    int start() override;
    int pollStep(XCDriverConnection* line) override;
    // Writes the forced settings; 1 when every write went through.
    int writePendingValues(XCDriverConnection* line) override;
    // "unit?name=A?" sets INTENSITY's display factor and decimals,
    // "unit?name=PR?" PREDUCTION's decimals.
    void applyUnits(const XmlNode* units) override;
    void writeDescriptionXml(XCString& out) override;
    // "id", "name", "state" (the pilot state) and "error".
    void writeStateXml(XCString& out) override;
    // 1 the set-up document (rated current, version), 2 its write; the
    // device base's requests; 4097 others.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 4800 to 57600 baud.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }

    int writePlugInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugInfoXml(XCString& out, int plug) override;
    int writePlugStateXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugStateXml(XCString& out, int plug) override;
    int writeChargeInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writeChargeInfoXml(XCString& out, int plug) override;
    int writeChargeStateXmlById(XCString& out, const XCWString& plugId) override;
    int writeChargeStateXml(XCString& out, int plug) override;
    // Forces PREDUCTION so that the charge is limited to the amperes (6 to
    // 70; not positive: the rated current): -5 when the rated current is not
    // known (not positive). A limit at or above the rated current gives no
    // reduction, and the reduction never exceeds 95 %.
    int setCurrentLimitAllPlugs(double amperes) override;
    int setCurrentLimit(int plug, double amperes) override;
    // INTENSITY.
    double getPlugCurrent() override;
    // RCCC, or 0 without a cable (CC 0) and a reading that is not negative.
    double getCordCurrent() override;
    // The smaller of the cord current and the reduced current.
    double getDeviceLimitCurrent() override;

    // The plug state of the readings: -2 out of service or 'F', -1 an error,
    // 'E', or 'D' without the relay, 0 'A', 6 'B', 8 'C' or 'D' with the
    // relay, -99 anything else.
    int readPilotState();
    // 0 working (1, 4, 257), 512 no line or time-out, 1024 another device,
    // 2048 a bad version, 256 any other status.
    int getErrorCode();
    // INTENSITY less PREDUCTION percent of it, held to 6..70.
    double getReduceCurrent();
    int getVersion() const { return version; }

private:
    bool readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count, int tries);
    bool writeRegister(XCDriverConnection* line, int reg, uint16_t value, int tries);
    double value(uint32_t code) const;
    // The caller holds driverMutex.
    void setValue(uint32_t code, double v);
    void updateChargeTimes();
    // The per-plug elements "id", "name" and "number" (text emptied first).
    void appendPlugHead(XCString& out, int plug);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    int version;
    int deviceCode;
    int charging;
    XCDateTime chargeStart;
};
