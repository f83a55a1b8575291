#include "drivers/energy_meters/XCDriverVarsDeviceSUKUS.h"

XCDriverVarsDeviceSUKUS::XCDriverVarsDeviceSUKUS(int32_t variant) : m_variant(variant) {}

XCDriverVarsDeviceSUKUS::~XCDriverVarsDeviceSUKUS() = default;
