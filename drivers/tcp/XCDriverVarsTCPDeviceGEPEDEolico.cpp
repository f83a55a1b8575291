#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"

#include "drivers/quality_analysers/GepedVariableRows.h"

XCDriverVarsTCPDeviceGEPEDEolico::XCDriverVarsTCPDeviceGEPEDEolico() = default;

XCDriverVarsTCPDeviceGEPEDEolico::~XCDriverVarsTCPDeviceGEPEDEolico() = default;

bool XCDriverVarsTCPDeviceGEPEDEolico::createVariables() {
    namespace Rows = GepedVariableRows;
    if (!XCDriverVarsTCPDevice::createVariables())
        return false;
    Rows::addVoltages(*this, 0, 3);
    Rows::addCurrents(*this, 6);
    Rows::addPowers(*this, 9, 21);
    Rows::addDistortion(*this, 33);
    Rows::addAlarmEvents(*this, kCodeALEVEI1);
    Rows::addApparent(*this, 48);
    Rows::addFrequency(*this, 50);
    Rows::addEnergies(*this, kCodeAE);
    Rows::addPhaseAngles(*this, 69);
    Rows::addFactorsK(*this, 74);
    Rows::addHarmonics(*this, 78, 81, false);
    Rows::addHarmonics(*this, 228, 231, true);
    Rows::addWaveForms(*this, kCodeFOXV1, L"FOX");
    Rows::addHarmonicRates(*this, 384);
    Rows::addHarmonicEvent(*this, kCodeHXEVQ, 0);
    Rows::addEventFlagAndRecords(*this, kCodeTEVE, kCodeNER);

    Rows::setFlags(*this, 0, 38, {2, 4, 5, 6});
    Rows::setFlags(*this, 48, 56, {2, 4, 5, 6});
    Rows::setFlags(*this, 39, 47, {2, 4});
    Rows::setFlags(*this, 69, 77, {2, 4});
    Rows::setFlags(*this, 57, 68, {5, 6});
    Rows::setFlags(*this, 78, 377, {5, 6});
    Rows::setFlags(*this, 378, 383, {15});
    Rows::setFlags(*this, 384, 389, {7});
    Rows::setFlags(*this, 390, 390, {6});
    Rows::setFlags(*this, 392, 392, {6});
    Rows::setFlags(*this, 391, 391, {12});
    applyDisplayFormats();
    static const uint32_t oneDecimal[][2] = {{6, 17}, {21, 29}, {48, 49}, {51, 56}, {78, 389}};
    for (const auto& r : oneDecimal)
        Rows::setDecimals(*this, r[0], r[1], 1);
    Rows::setUserUnit(*this, 69, 73, L"\u00B0");
    Rows::setUserUnit(*this, 390, 390, L"% Vn");
    return true;
}
