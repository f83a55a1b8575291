#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

// What tells the two multi-channel current transducers apart: serial range,
// module limits, register and code layout of a module.
struct TransducerModel {
    const char* stdName;
    uint32_t firstSerial;
    uint32_t lastSerial;
    int maxModules;      // expansion modules (15 or 31)
    int moduleRegisters; // input registers of a measurement block (22 or 11)
    int numberRegisters; // registers holding the module numbers (8 or 16)
    uint32_t blockCodes; // variable codes of a block (24 or 18)
    int channels;        // currents (16 or 8)
    int inputs;          // digital inputs (3 or 8)
    int voltageWord;     // offsets in the measurement block
    int inputWord;
    int nperWord;
    uint32_t voltageCode; // offsets in the variable block
    uint32_t inputCode;
    uint32_t nperCode;
    unsigned modelCode; // coils 10088-10095 of a "485" device
    // ZEFOK: primaries set up one by one, the modules' minimum current
    // threshold (word 20 of a block) and the sensor registers.
    bool dynamicPrimaries;
    int thresholdWord;  // -1: none
    int sensorRegister; // 0: none
};

// The ZEFOK and DOMOD current transducers over Modbus RTU: a base module and
// up to 15 (31) expansion modules. Identification checks the serial range of
// the model, reads the number of expansion modules and their numbers and
// enables the variable blocks of the modules found; the poll cycle reads one
// module's measurement block per call (module n at block n - 1). Requests
// read the set-up document; the configuration names the inputs; the unit
// set-up formats the voltages and currents of the modules present.
class XCDriverDeviceTransducer : public XCDriverDeviceAnalyser {
public:
    // A set-up document value its register cannot hold, or a primary of no
    // known number (nothing written).
    static const int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceTransducer(XCDriverVars* variables, const TransducerModel& model);
    ~XCDriverDeviceTransducer() override;

    int start() override;
    int loadConfig(const XmlNode* element) override;
    // Not the analysers' move-aside: a month's file keeps the layout it was
    // made with; the variables it has no column for are left out.
    void writeStdRecord(const XCDateTime& time) override;
    // "V" on the voltages, "A" on the currents (factor and decimals) of the
    // base module and of the modules present.
    void applyUnits(const XmlNode* units) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override { return isSpeedBlockCode(speedCode); }
    bool canSetBaudRate() const override { return false; }
    // The device's speed and station are not set over the bus.
    int setDeviceBaudRate(XCDriverConnection*, int, int) override { return 1; }
    bool isRequestCommand(int) const override { return false; }
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return readSetupXml(line, progress, document);
    }
    // The set-up as a "deviceCfg" document: information, transformation
    // relation and (ZEFOK) each module's minimum current threshold; 0, or
    // 4100 when the version, coils or transformation registers could not be
    // read (the document keeps what was written before).
    int readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // The channel and digital input descriptions of the "inputs" element.
    virtual void loadInputDescriptions(const XmlNode* inputs);

    // The number of expansion modules and their numbers, as last read.
    int getModuleCount();
    std::vector<int> getModuleNumbers();
    // The variable block of module number n: n - 1; -1 for a number that
    // names no block of the table (0 or beyond the last module).
    int blockOfModule(int number) const;
    // The first register of module number n's measurement block.
    int firstRegisterOfModule(int number) const { return model.moduleRegisters * (number - 1); }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // No maxima or minima of the device to restart.
    bool sendPendingCommands(XCDriverConnection*) override { return true; }
    void afterStoredPeriod() override {}
    const AnalyserIdentity& identity() const override { return modelIdentity; }
    const char* stdFileName() const override { return model.stdName; }
    // The 63 scale items of value -3 after the store period.
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // Stored values read back as they are.
    const AnalyserHistoryTable* historyTable() const override;

    // The model's own words of a module's measurement block (temperature,
    // analog input), under driverMutex.
    virtual void decodeModuleExtras(uint32_t block, const XCModBusTransaction& answer, int first) {}
    // The sensor registers read at the base module, under driverMutex.
    virtual void decodeSensors(const XCModBusTransaction& answer, bool baseAnswered) {}

    // Sets the description of the variable from the element's
    // "description": a text beginning with "IDS_" is a text id, any other a
    // literal text (escaped, never an element of the description), cut to
    // 255 characters; empty or missing leaves the table's description.
    void describeInput(uint32_t code, const XmlNode* element);
    // The variable blocks of the base module and the modules present (every
    // block while none was read yet).
    std::vector<uint32_t> presentBlocks();
    // The element at the path made of the format and the number
    // ("module?num=%d?"); null when absent.
    static const XmlNode* findNumbered(const XmlNode* node, const wchar_t* format, int number);
    uint32_t codeOf(uint32_t block, uint32_t offset) const { return block * model.blockCodes + offset; }

    const TransducerModel& model;

private:
    // Reads `count` input registers from first (tries).
    bool readInputs(XCModBusTransaction& t, XCDriverConnection* line, int first, int count, int tries);
    // Registers 2100 and 2000 on (once each): the count and numbers, both or
    // neither; false when a read failed or the count is beyond the model's.
    bool readModules(XCDriverConnection* line, int& count, std::vector<int>& numbers);
    // The count and numbers taken together: the blocks of the expansion
    // modules found enabled, the others disabled, the poll cycle rebuilt.
    void takeModules(int count, const std::vector<int>& numbers);
    void rebuildSteps();
    // The primary currents: fixed (1100-1102) or one by one (1100-1115).
    bool readSetupPrimaries(XCDriverConnection* line, XmlNode* ratios, bool dynamic);
    void readSetupThresholds(XCDriverConnection* line, XmlNode* thresholds);

    AnalyserIdentity modelIdentity;
    int moduleCount;
    std::vector<int> moduleNumbers;
    bool modulesRead;
    // The poll cycle: one read per module present (and the sensors after
    // the base module); the block each step fills (-1 the sensors).
    std::vector<AnalyserReadStep> steps;
    std::vector<int> stepBlocks;
    // The base module's "NPER" word of the last read was not 0xFFFF.
    bool baseAnswered;
};
