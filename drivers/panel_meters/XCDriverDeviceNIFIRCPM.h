#pragma once

#include <atomic>

#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"

// The NIFIRCPM DC panel meter: voltage, current and power with the extremes
// the meter keeps, the active energy of both directions and the
// ampere-hours charged and discharged. Eight models (mA or V input, 600 V
// or 1500 V, with or without the HS option): the 1500 V models have a
// custom display point for the voltage, the HS models no shunt polarity.
// Three commands (energy, capacity, maxima and minima) go out as frames of
// the meter's own form (function 14 to 0xAACC) when their variables are
// forced.
class XCDriverDeviceNIFIRCPM : public XCDriverDeviceNIFIRMeter {
public:
    XCDriverDeviceNIFIRCPM();
    ~XCDriverDeviceNIFIRCPM() override;

    const wchar_t* getType() const override { return L"NIFIRCPM"; }
    // The forced outputs, then (register 2048 read first) the forced
    // commands; a command the meter answered (also malformed) is done: its
    // value cleared and, after the maxima and minima one, VMX to APMN
    // reset. A command without an answer keeps its value for the next pass.
    int writePendingValues(XCDriverConnection* line) override;
    bool isModelCode(int code) const override;

    int getModelCode() const { return modelCode.load(); }
    bool getHasCustomDisplayPoint() const { return hasCustorIzuvizaPointVoltage.load(); }
    bool getHasShuntPolarity() const { return hasShuntPolarity.load(); }

protected:
    int measurementCount() const override { return 50; }
    void decodeMeasurements(const XCModBusTransaction& answer) override;
    void modelIdentified(int code) override;
    const std::vector<AnalyserUnitFamilies>& unitGroups() const override;
    // The energies (bit 31 set, energy and counter families).
    bool isHistoryCounter(uint32_t code) const override;
    const char* stdFileName() const override { return "DrvNIFIRCPM"; }
    bool readSetupBlocks(XCDriverConnection* line, XmlNode* setup, XCHttpTaskProgress* progress,
                         int& done) override;
    int writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                         XCHttpTaskProgress* progress) override;

private:
    // A counter (energy or capacity of one direction) into its variable,
    // not into its readings at the start and end of a period.
    void feed(double value, int family, int balance);

    std::atomic<int> modelCode;
    std::atomic<bool> hasCustorIzuvizaPointVoltage;
    std::atomic<bool> hasShuntPolarity;
};
