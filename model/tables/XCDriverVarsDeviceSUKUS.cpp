/*
 * Keeps the caller's variant in m_variant, unchecked, when the table is constructed.
 */
#include "model/tables/XCDriverVarsDeviceSUKUS.h"

XCDriverVarsDeviceSUKUS::XCDriverVarsDeviceSUKUS(int32_t variant) : m_variant(variant) {}

XCDriverVarsDeviceSUKUS::~XCDriverVarsDeviceSUKUS() = default;
