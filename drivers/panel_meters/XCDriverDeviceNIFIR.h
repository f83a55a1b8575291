#pragma once

#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"

// The NIFIR single-quantity panel meter: an AC or DC ammeter or voltmeter
// (the variant the type names: 0 "NIFIRAAC", 1 "NIFIRADC", 2 "NIFIRVAC", 3
// "NIFIRVDC"). It shows voltage, current and frequency and the pulse words
// of its relays. Any of its sixteen model codes is accepted whatever the
// variant. Every set-up value is checked against what the meter takes
// before its block is written.
class XCDriverDeviceNIFIR : public XCDriverDeviceNIFIRMeter {
public:
    explicit XCDriverDeviceNIFIR(int variant);
    ~XCDriverDeviceNIFIR() override;

    // By variant; "NIFIRVAC" for a variant outside 0-3.
    const wchar_t* getType() const override;
    // As the family's, with status 66 for a code of no model.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isModelCode(int code) const override;
    int getVariant() const { return variant; }

protected:
    int measurementCount() const override { return 40; }
    void decodeMeasurements(const XCModBusTransaction& answer) override;
    void decodeRelayWords(const XCModBusTransaction& answer) override;
    const std::vector<AnalyserUnitFamilies>& unitGroups() const override;
    const char* stdFileName() const override { return "DrvNIFIR"; }
    bool readSetupBlocks(XCDriverConnection* line, XmlNode* setup, XCHttpTaskProgress* progress,
                         int& done) override;
    int writeSetupBlocks(XCDriverConnection* line, const XmlNode* setup,
                         XCHttpTaskProgress* progress) override;
    bool acceptsRelayValues(int index, const long values[6]) override;
    // Any answer but BUSY ends the write.
    bool relayFailureEndsWrite(int status) const override;

private:
    // The value checked against its range; the message (value, driver's
    // name) logged when out of it.
    bool inRange(const wchar_t* message, long value, bool (*accepts)(long));

    const int32_t variant;
};
