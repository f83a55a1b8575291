#pragma once

#include <cstdint>

// The value type code a variable of a JSON driver description publishes,
// from its register type (0 INT16, 1 UINT16, 2 INT32, 3 UINT32, 4 FLOAT32,
// 5 INT64, 6 UINT64, 7 BOOL) and its scale (1 / "Factor"):
//   signed registers give INT (0x1005), unsigned ones UINT (0x1006),
//   FLOAT32 gives DOUBLE (0x1008) and BOOL gives BYTE (0x1003);
//   a scale below 1 turns every type but BOOL into DOUBLE.
// Any other register type throws Domain::CoreExceptionNS::CoreException
// with code 0.
int32_t jsonValueType(int32_t registerType, double factor);
