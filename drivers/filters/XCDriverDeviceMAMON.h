#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/filters/XCDriverDeviceActiveFilter.h"

// The MAMON harmonic filter over Modbus RTU: serial numbers 802000000 to
// 802999999 in registers 27-28; identification reads its information words
// (registers 0-2 and 20-28); a poll cycle reads six blocks: the current
// harmonics of both sides (60, 101, 120, 160), the measurements (180) and
// the messages (15).
class XCDriverDeviceMAMON : public XCDriverDeviceActiveFilter {
public:
    XCDriverDeviceMAMON();
    ~XCDriverDeviceMAMON() override;

    const wchar_t* getType() const override { return L"MAMON"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The set-up document: "information" with status, mode, filters,
    // transRatio, minCurrent, serialNum, gamma, version, algorithm and
    // numMAMON; 0, or 4100 (what was read stays).
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return readDeviceCfg(line, progress, document);
    }
    int readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // The serial number of the last identification divided by 1000000.
    uint32_t getModelCode() const { return modelCode.load(); }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const char* stdFileName() const override { return "DrvMAMON"; }
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    int serialRegister() const override { return 27; }
    bool acceptsSerial(uint32_t serial) override;
    uint32_t lastMeasuredCode() const override;
    uint32_t firstTemperatureCode() const override;
    const wchar_t* countElement() const override { return L"numMAMON"; }

private:
    std::atomic<uint32_t> modelCode;
};
