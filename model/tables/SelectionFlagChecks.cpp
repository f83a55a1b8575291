#include "model/tables/SelectionFlagChecks.h"

#include "foundation/sys/StdRuntimeException.h"

namespace {

int32_t checkBits(int32_t flags, uint32_t allowed, const char* text) {
    if ((static_cast<uint32_t>(flags) & ~allowed) != 0)
        throw StdRuntimeException(text);
    return flags;
}

const char kPhaseText[] = "Unexpected situation detected (non valid phase flag value)!";

} // namespace

int32_t checkTypeFlags(int32_t flags) {
    return checkBits(flags, 0x0Eu, "Unexpected situation detected (non valid type flag value)!");
}

int32_t checkPhaseFlags(int32_t flags) {
    return checkBits(flags, 0x1Eu, kPhaseText);
}

int32_t checkPhaseFlagsWithNeutral(int32_t flags) {
    return checkBits(flags, 0x3Eu, kPhaseText);
}

int32_t checkBalanceFlags(int32_t flags) {
    return checkBits(flags, 0x03u, "Unexpected situation detected (non valid balance flag value)!");
}
