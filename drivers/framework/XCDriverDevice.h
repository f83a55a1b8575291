#pragma once

#include <cstdint>

#include "drivers/framework/DriverConfigRecord.h"
#include "drivers/framework/XCDriver.h"

// The base of every field-bus device driver: a device behind a line, with a
// station number, identification on the first poll after a start, an error
// counter that moves it to the time-out status after a number of failed
// polls, a store period and a default discriminator. Models built from a
// JSON description keep it in their configuration record, through which this
// base writes forced and current values of described Modbus variables.
//
// A model implements getType, pollStep, identify and canSetBaudRate. Its poll
// step follows this skeleton: checkLine false -> 2; checkMaxErrors true -> 2;
// a non-zero identifyIfNeeded is returned as it is; otherwise it sets status
// 1 and runs one transaction of its cycle (a failed one raises errorCount, a
// good one clears it).
//
// The members are written by the line's polling thread and, before the line
// starts, by the configuration load.
class XCDriverDevice : public XCDriver {
public:
    // Constructs the driver part with the model's table, kind ordinary.
    explicit XCDriverDevice(XCDriverVars* variables);
    ~XCDriverDevice() override;

    // ---- configuration ----

    // The driver keys, then "stNum" (base 10; absent, empty or not a number:
    // 0), "discriminator" and "savePeriod" (default 900, clamped to 10..3600
    // seconds). 1 when the driver has a name.
    int loadConfig(const XmlNode* element) override;
    // The driver keys, "stNum", "savePeriod" in seconds and "discriminator"
    // (every such element removed when the text is empty). 1.
    int saveConfig(XmlNode* element) const override;
    // The driver match, and "stNum" equal to the station number.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    // ---- life cycle: a device has no thread of its own ----

    // Resets the counters and every variable, asks for identification,
    // schedules the first record and sets status 4. 1.
    int start() override;
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    // ---- overrides ----

    // The driver answer with the store period in seconds.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    int getMaxErrors() const override { return maxErrors; }
    bool setMaxErrors(int value) override {
        maxErrors = value;
        return true;
    }
    // 4112 when the line is not open; 4097 for the request types the base
    // does not handle.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    // ---- added operations ----

    virtual void setDiscriminator(const wchar_t* text);
    virtual const wchar_t* getDiscriminator() const { return defaultDiscriminator.data(); }
    virtual int getStationNumber() const { return stationNumber; }
    // Reads the device's identification into its variables; sets status 66
    // when another model answers.
    virtual bool identify(XCDriverConnection* line, bool presenceOnly) = 0;
    // Writes the device's bus address (newStation >= 1) and speed (code not
    // 0); 0 here (not done).
    virtual int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) { return 0; }
    virtual bool isBaudRateSupported(int speedCode) const { return false; }
    virtual bool canSetBaudRate() const = 0;
    // 0 right device, 4100 no answer, 4104 another device, 4112 line not
    // usable; 4100 here.
    virtual int verifyIdentity(XCDriverConnection* line) { return REQUEST_NO_ANSWER; }
    // The store period becomes the span's whole seconds.
    virtual void setSavePeriod(const XCTimeSpan& period);

    // Writes of described Modbus variables. The forced writers send the
    // variable's forced value once (function 5 for a coil, 16 for
    // registers) and answer true when nothing had to be sent or the device
    // took it; a value the registers cannot hold (scale 0, not a number, out
    // of the registers' range) is refused and dropped; a failed exchange
    // puts the value back unless a newer one was forced meanwhile.
    virtual bool writeModbusCoil(XCDriverConnection* line, XCVSVariable* variable, int address);
    // value / scale, rounded, as 1 (16-bit), 2 (32-bit) or 4 (64-bit)
    // registers by the count (any other count: 1).
    virtual bool writeModbusRegisterValue(XCDriverConnection* line, XCVSVariable* variable, int address,
                                          int registerCount, double scale);
    // value / scale as a big-endian IEEE single in 2 registers.
    virtual bool writeModbusFloat(XCDriverConnection* line, XCVSVariable* variable, int address, double scale);
    // By the description's write function: 5 or 15 the coil, 6 or 16 the
    // float (FLOAT32) or register value; anything else (no description
    // included) false.
    virtual bool writeForcedModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                           XCVSVariable* variable);
    // Writes the current value (5/15 a coil, 6/16 registers with 3 tries);
    // true when the description has no write function.
    virtual bool writeModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                     XCVSVariable* variable);
    // The identified model variant; empty here.
    virtual XCWString getModelName(XCDriverConnection* line) { return XCWString(); }

    // One register with a transaction of its own (40 ms before sending),
    // high byte first.
    static bool writeRegisterWithRetry(XCDriverConnection* line, int slave, int reg, uint16_t value, int function,
                                       int tries);

    // ---- checks for the models' poll steps ----

    const DriverConfigRecord& getConfigRecord() const { return configRecord; }
    // True when the line is open; otherwise status 18 and false.
    bool checkLine(XCDriverConnection* line);
    // False below maxErrors failures; otherwise status 34, errorCount left at
    // maxErrors - 1 (so the next failure repeats it) and true.
    bool checkMaxErrors();
    // 0 nothing to do or identified now (status 1); 2 another model
    // answered (status 66); 1 identification failed (errorCount + 1).
    int identifyIfNeeded(XCDriverConnection* line);

    int getErrorCount() const { return errorCount; }
    bool needsIdentification() const { return identifyFirst; }

protected:
    // Sends one forced value through the builder under driverMutex.
    template <typename Build>
    bool writeForced(XCDriverConnection* line, XCVSVariable* variable, Build build);

    int32_t stationNumber;
    int32_t errorCount;
    int32_t maxErrors;
    bool storeEnabled;
    bool identifyFirst;
    // Index of the next read step within a poll cycle, for the model.
    int32_t pollStepIndex;
    XCDateTime nextStoreTime;
    bool newData;
    int32_t modelState;
    DriverConfigRecord configRecord;
    XCWString defaultDiscriminator;
};
