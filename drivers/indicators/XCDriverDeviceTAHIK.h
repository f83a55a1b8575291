#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The TAHIK digital panel indicator on an RS-485 line (Modbus RTU). One
// driver serves the eight models the device names in input registers
// 10000-10001: AC, DC, WG, FT, TMP and SG show one value with its peak and
// valley, ZUR voltage, current, power and energy with their extremes, CT a
// counter from which a flow can be derived. One register block is read per
// cycle; the device's peaks and valleys are zeroed after every store tick
// and after a variable reset, so that they cover the time since the
// previous reading. Counter and flow are handed out scaled by the measured
// value's decimals and their configured factors. Its tables drive the
// analyser frame.
class XCDriverDeviceTAHIK : public XCDriverDeviceAnalyser {
public:
    // A set-up document value the device cannot take.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceTAHIK();
    ~XCDriverDeviceTAHIK() override;

    const wchar_t* getType() const override { return L"TAHIK"; }
    // Counter and flow scaled (the variables keep the raw count and rate);
    // any other variable as it is.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    // A reset of a variable also zeroes the device's peaks and valleys
    // before the next reading.
    bool resetVariable(VariableHandle handle) override;
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    // With storing enabled: the flow fed every tenth tick and the record
    // when due; once a record was stored, the zeroing of the device's
    // peaks and valleys is asked for, so that they cover the store period.
    void onStoreTick(const XCDateTime& time) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }
    // 1 gives the model; 2 is not supported; others as the device base.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // The model text of a code ("UNKNOWN" for one no model has).
    static const wchar_t* modelText(int code);
    // Whether the driver takes the model code.
    static bool isAcceptedModel(uint32_t code);
    // One function-6 write of 0 per peak and valley register of the model;
    // the answers are not looked at. True.
    bool resetDeviceExtremes(XCDriverConnection* line);
    void setUserUnit(const XCWString& text);
    void readCounterConfig(const XmlNode* element);
    void readFlowConfig(const XmlNode* element);

    int getModelCode() const { return modelCode.load(); }
    int getMeasureDecimals() const { return measureDecimals.load(); }
    int getVoltageDecimals() const { return voltageDecimals.load(); }
    int getCurrentDecimals() const { return currentDecimals.load(); }
    int getFlowWindow() const;
    bool isResetExtremesPending() const { return resetExtremesPending.load(); }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    // A record was stored: the device's peaks and valleys are zeroed
    // before the next reading.
    void afterStoredPeriod() override;
    bool resetPending() const override { return resetExtremesPending.load(); }
    const char* stdFileName() const override { return "DrvTAHIK"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    const AnalyserHistoryTable* historyTable() const override;
    double counterIncreaseFactor(uint32_t counter) const override;

private:
    void sample(uint32_t code, double value);

    std::atomic<int> modelCode;
    // The configuration texts and flow settings; written by loading,
    // read by saving.
    mutable std::mutex configMutex;
    XCWString counterDescription;
    XCWString counterUnit;
    XCWString flowDescription;
    XCWString flowUnit;
    XCWString userUnitText;
    int32_t flowTimeBase;
    int32_t flowWindow;
    bool flowEnabled;
    std::atomic<double> counterFactor;
    std::atomic<double> flowFactor;
    // Store ticks left until the flow's next sample (the line's thread).
    int32_t flowFeedCountdown;
    std::atomic<bool> resetExtremesPending;
    std::atomic<int> measureDecimals;
    std::atomic<double> measureFactor;
    std::atomic<int> voltageDecimals;
    std::atomic<double> voltageFactor;
    std::atomic<int> currentDecimals;
    std::atomic<double> currentFactor;
};
