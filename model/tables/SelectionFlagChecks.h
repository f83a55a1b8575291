#pragma once

#include <cstdint>

// Checks of the selection flags that the standard builders receive. Each
// gives the flags back unchanged, or throws StdRuntimeException before the
// builder adds anything.

// Bits 1 to 3 (instantaneous, maximum, minimum) only.
int32_t checkTypeFlags(int32_t flags);
// Bits 1 to 4 (L1, L2, L3, three-phase) only.
int32_t checkPhaseFlags(int32_t flags);
// Bits 1 to 5 (the phases and the neutral) only.
int32_t checkPhaseFlagsWithNeutral(int32_t flags);
// Bits 0 and 1 (consumed, generated) only.
int32_t checkBalanceFlags(int32_t flags);
