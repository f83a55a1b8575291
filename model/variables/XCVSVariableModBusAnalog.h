#pragma once

#include <cstdint>

#include "model/variables/XCVSDoubleSetters.h"
#include "model/variables/XCVSVariableModBusNumeric.h"

// A Modbus analog input: the decoded raw value x, of the given resolution,
// maps linearly onto zero .. full scale. Type 1 (a live zero) starts the
// range a quarter of the span below zero (4 mA of 4-20 mA); types 0 and 2
// start it at zero.
class XCVSVariableModBusAnalog : public XCVSVariableModBusNumeric {
public:
    XCVSVariableModBusAnalog(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableModBusAnalog() override;

    // Maps the raw value and feeds the result.
    bool setValueDouble(double x) override;
    XCVS_DOUBLE_ROUTED_SETTERS
    // Decodes (scale included); no reading feeds nothing and gives false,
    // any other value goes through setValueDouble.
    bool readFromTransaction(const ModbusRegisterAccess& transaction) override;

    // An analog type above 2 is stored as 0.
    void configure(int32_t analogType, double zero, double fullScale, int32_t resolutionBits);

    int32_t getAnalogType() const { return m_analogType; }
    double getZero() const { return m_zero; }
    double getFullScale() const { return m_fullScale; }
    int32_t getResolutionBits() const { return m_resolutionBits; }

private:
    int32_t m_analogType;
    double m_zero;
    double m_fullScale;
    int32_t m_resolutionBits;
};
