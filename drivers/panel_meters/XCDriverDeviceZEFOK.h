#pragma once

#include <cstdint>

#include "drivers/panel_meters/XCDriverDeviceTransducer.h"
#include "foundation/text/XCStringT.h"

// The ZEFOK current transducer (serials 1120000000 to 1129999999): up to 15
// expansion modules of 16 currents, a voltage, a temperature, an analog
// input and 3 digital inputs each; the base module also reports sixteen
// sensor bytes. Its primary currents can be set up one by one (request 2).
class XCDriverDeviceZEFOK : public XCDriverDeviceTransducer {
public:
    // The configuration of a module's analog input: type 1 is a live-zero
    // input (`zero` at one fifth of the raw range).
    struct CAnalogInputCfg {
        int32_t type = 0;
        int32_t zero = 0;
        int32_t fullScale = 0;
        XCWString description;
        XCWString units;
    };

    XCDriverDeviceZEFOK();
    ~XCDriverDeviceZEFOK() override;

    const wchar_t* getType() const override { return L"ZEFOK"; }
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override {
        return writeSetupXml(line, progress, document);
    }
    // With dynamic primaries (coil 10012), each "primary" of
    // "transformationRelation/primaryCurrent" written to holding register
    // 1100 + num - 1 (3 tries each); a fixed primary writes nothing. 0; 4608
    // for a "num" outside 1 to 16 or a value above 65535 (nothing written);
    // 4100 when a read or write failed (the primaries before it stay
    // written).
    int writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // The descriptions, then each module's "analogInputs/analogInput".
    void loadInputDescriptions(const XmlNode* inputs) override;
    // The UI's "AII" formats ("unit?name=AII?", decimals only) besides "V"
    // and "A".
    void applyUnits(const XmlNode* units) override;

    // The raw analog reading of the block scaled by its configuration: from
    // low (zero, or for type 1 zero - (fullScale - zero) / 4) at 0 to
    // fullScale at 1024.
    double scaleAnalogInput(uint32_t block, double raw);
    CAnalogInputCfg getAnalogInput(uint32_t block);

protected:
    void decodeModuleExtras(uint32_t block, const XCModBusTransaction& answer, int first) override;
    void decodeSensors(const XCModBusTransaction& answer, bool baseAnswered) override;

private:
    CAnalogInputCfg analogInputs[16];
};
