#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The BABA panel power analyser: a three-phase analyser on an RS-485 line
// (Modbus RTU), with an optional expansion card (analog inputs, digital
// inputs, or earth leakage and neutral transformer), up to two alarm relays
// and maximum demand. Its tables drive the analyser frame.
class XCDriverDeviceBABA;

// A new BABA driver, for the factories and the TCP container.
XCDriverDevice* createDriverDeviceBABA();

class XCDriverDeviceBABA : public XCDriverDeviceAnalyser {
public:
    struct CAnalogInputCfg {
        bool present = false;
        int type = 0; // 0 "0-20mA" / "0-10V", 1 "4-20mA"
        int zero = 0;
        int fullScale = 0;
        int decimalPoint = 0;
        XCWString name;
        XCWString unit;
    };

    // Serial numbers of the model.
    static const uint32_t kFirstSerial = 343000000u;
    static const uint32_t kLastSerial = 343999999u;
    // The result of a set-up document that holds a value its register cannot.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceBABA();
    ~XCDriverDeviceBABA() override;

    const wchar_t* getType() const override { return L"BABA"; }
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    static bool isModelSerialNumber(uint32_t serial) {
        return serial >= kFirstSerial && serial <= kLastSerial;
    }

    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    void setAnalogInputName(int n, const wchar_t* text);
    void setAnalogInputUnit(int n, const wchar_t* text);
    double scaleAnalogInput(int n, int32_t raw) const;
    // The configured name of analog input n (0 to 2); empty when not set.
    XCWString getAnalogInputName(int n) const;
    // The maximum-demand variable code of the set-up (0: no maximum demand).
    int getMaxDemandCode() const { return mdVarCode.load(); }

    // What identification found, for tests and views.
    int getFirmwareVersion() const { return firmwareVersion; }
    bool getMaxDemandByPhase() const { return maxDemandByPhase; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserCapabilityBit* capabilityBits(size_t& count) const override;
    const AnalyserVersionRule* versionRules(size_t& count) const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int stepCount(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    int completedCycleStatus() override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    const char* stdFileName() const override { return "DrvBABA"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 42; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    void decodePhaseBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeTotalBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeExtraBlock(int step, const XCModBusTransaction& answer, int base, uint32_t offset);
    void decodeHarmonics(int phase, const XCModBusTransaction& answer, int base);
    void finishReactive();
    void sample(uint32_t code, double value);
    void assign(uint32_t code, double value);
    void zero(uint32_t code);
    double current(uint32_t code);
    // Enables and units of the maximum-demand variables after mdVarCode.
    void applyMaxDemandCode(int code, bool atIdentification);
    void applyAnalogInputSetup(const XmlNode* root);
    int writeSetupBlocks(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlNode* root);

    std::atomic<int> mdVarCode;
    mutable std::mutex analogNamesMutex;
    CAnalogInputCfg analogInputs[3];
    bool distortionIsThd;
    bool hasNeutralCurrent;
    bool hasAnalogInputs;
    bool hasExtendedMeasures;
    bool hasEarthLeakage;
    bool maxDemandByPhase;
    bool analogDecimalScaling;
    bool isFSeries;
    bool mdNegativeL1;
    int mdQuantityCode;
    int digitalInputCount;
    int digitalOutputCount;
    int firmwareVersion;
    bool badPhase;
    int32_t maxReactive[3];
    int32_t minReactive[3];
};
