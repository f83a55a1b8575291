#pragma once

#include <cstdint>

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;

// What the two battery sensors reached through the LoRa bridge ("VULIN",
// "DETI") share: identification by input register 0, a two-step poll cycle
// (measurement registers, then state bits, the cycle failing while the
// sensor reports itself absent), signal and battery percentages, the set-up
// document with its "information" and "setup/general" parts, and periodic
// records in the device's monthly TVF file.
class XCDriverDeviceLoraSensor : public XCDriverDevice {
public:
    int start() override;
    void requestStop() override { stop(); }
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    // "unit?name=BATTERYI?" ("factor" and "decimals", default 500) sets the
    // display format of BATTERYI.
    void applyUnits(const XmlNode* units) override;

    // The device base first; then, after the identity check, 1 reads and 2
    // writes the set-up; 53 is not supported.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    bool canSetBaudRate() const override { return true; }

    // The percentages of a signal level and a battery voltage (not clamped).
    static double signalPercentage(double signal) { return (signal - 8.0) * 100.0 / 62.0; }
    static double batteryPercentage(double volts) { return (volts - 2.9) * 90.0 / 0.7 + 10.0; }

    // The pause before each set-up write and before the counter reset's
    // coil (tests shorten it).
    static void setWritePauseMs(uint32_t ms);
    static uint32_t writePauseMs();

protected:
    // identifier: the value of input register 0; last measurement register
    // read from 3; codes of the signal, battery and percentage variables.
    XCDriverDeviceLoraSensor(XCDriverVars* variables, int identifier, int lastMeasureRegister,
                             uint32_t signalCode, uint32_t batteryCode, uint32_t signalPercentCode,
                             uint32_t batteryPercentCode, uint32_t presenceCode);

    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    void writeStdRecord(const XCDateTime& time) override;
    unsigned recordFileKind() const override;

    // The model's values of a good measurement read (registers 3 to the last,
    // under driverMutex).
    virtual void takeMeasurements(const XCModBusTransaction& answer) = 0;
    // The model's state bits of a good read of inputs 0 to 64.
    virtual void takeStates(const XCModBusTransaction& answer) = 0;
    // Fills "general" from the device; false when a read failed.
    virtual bool readGeneralSetup(XCDriverConnection* line, XmlNode* general) = 0;
    // Writes the changed elements of "general"; a request result.
    virtual int writeGeneralSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                  const XmlNode* general) = 0;
    // Progress after the information, after the general block, at the end.
    virtual void readProgress(double& information, double& general, double& end) const = 0;

    void setValue(uint32_t code, double value);
    // One register written with function 6 (3 tries) after the pause.
    bool writeSetupRegister(XCDriverConnection* line, int reg, int64_t value);
    // Logs a set-up value refused because it does not fit its register.
    void logRefused(const XmlNode* element) const;

private:
    bool readMeasurements(XCDriverConnection* line);
    bool readStates(XCDriverConnection* line);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    const int identifier;
    const int lastMeasureRegister;
    const uint32_t signalCode;
    const uint32_t batteryCode;
    const uint32_t signalPercentCode;
    const uint32_t batteryPercentCode;
    const uint32_t presenceCode;
};
