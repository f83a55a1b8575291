#pragma once

#include <cstdint>

class XCDriverVars;

// Feeds one counter reading to every sample variant of a code: the code
// with its sample field (bits 16-17) set to 0 STANDARD, 1 BEGIN, 2 END and
// 3 INCREMENTAL in this order; each variant the table holds receives the
// value once with setValueDouble. Variants the table lacks are skipped.
void storeSampleVariants(uint32_t code, double value, XCDriverVars& variables);
