#pragma once

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/XCSetupCommParticipant.h"

// "RUMINRS" or "VEVIRS": a GEPED power-quality analyser, RUMIN (variant 0) or
// VEVI (1), on a serial line; "type" must be "RS".
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerGEPEDRS : public XCDriverContainer, public XCSetupCommParticipant {
public:
    XCDriverContainerGEPEDRS(int variant, XCDriverDevice* model);
    ~XCDriverContainerGEPEDRS() override;

    const wchar_t* getType() const override { return variant != 0 ? L"VEVIRS" : L"RUMINRS"; }
    int getVariant() const { return variant; }
    // A "type" other than "RS": 0, the previous line kept.
    int loadConfig(const XmlNode* element) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "RS"; 1.
    static int getLineTypes(std::vector<XCWString>& out);

    // The line set-up: the analyser on the container's serial line.
    XCSetupCommParticipant::Kind getSetupKind() const override { return SetupContainer; }
    XCDriverConnection* getSetupLine() override { return getConnection(); }
    XCDriverDevice* getSetupDevice() override { return getDevice(); }
    bool isSetupBaudRateSupported(int speedCode) const override { return isBaudRateSupported(speedCode); }
    bool canSetupSetBaudRate() const override { return canSetBaudRate(); }

private:
    int variant;
};
