#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/filters/XCDriverDeviceActiveFilter.h"

// The JOFOR multifunction filter over Modbus (RTU, or Modbus/TCP in its
// "JOFORTCP" container): serial numbers in registers 10000-10001 whose
// model code (serial / 100000) is 8043, 8044 or 8045; a poll cycle reads
// nine blocks: the current harmonics of orders 3 to 25 per phase and side
// (61 to 127), the measurements (140), the state words (260) and the
// voltage distortions (390). Its order-1 harmonics and the temperatures
// AII3 to AII5 are never read.
class XCDriverDeviceJOFOR : public XCDriverDeviceActiveFilter {
public:
    XCDriverDeviceJOFOR();
    ~XCDriverDeviceJOFOR() override;

    const wchar_t* getType() const override { return L"JOFOR"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The variant of the last model code read: "MAMON_EVO30" ... or
    // "UNKNOWN" for a code no variant has.
    XCWString getModelName(XCDriverConnection* line) override;
    static const wchar_t* modelNameOf(uint32_t modelCode);
    uint32_t getModelCode() const { return modelCode.load(); }
    // The set-up document: "information" with serialNum, model, filters,
    // type, ipAddress, gatewayAddress, maskAddress and dhcp; 0, or 4100
    // (what was read stays).
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return readDeviceCfg(line, progress, document);
    }
    int readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    const char* stdFileName() const override { return "DrvJOFOR"; }
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    int serialRegister() const override { return 10000; }
    bool acceptsSerial(uint32_t serial) override;
    uint32_t lastMeasuredCode() const override;
    uint32_t firstTemperatureCode() const override;
    const wchar_t* countElement() const override { return L"numJOFOR"; }
    // Its document's "filters" comes from register 265, not from the
    // register 2 the writer sets: never written back.
    bool writesFilters() const override { return false; }

private:
    // The variables the device does not give: disabled.
    void disableUnread();
    // The state and message words of registers 260-264, under driverMutex.
    void takeStateWords(const XCModBusTransaction& answer);

    std::atomic<uint32_t> modelCode;
};
