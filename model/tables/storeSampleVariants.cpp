/*
 * Writes one reading to the up to four variables whose codes differ only in the sample field.
 */
#include "model/tables/storeSampleVariants.h"

#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

void storeSampleVariants(uint32_t code, double value, XCDriverVars& variables) {
    const uint32_t sampleBits = 3u << 16;
    for (uint32_t sample = 0; sample < 4; ++sample) {
        // The sample bits are cleared first, so whatever sample the caller's code carries has no
        // effect.
        XCVSVariable* variable = variables.findVariable((code & ~sampleBits) | (sample << 16));
        if (variable)
            variable->setValueDouble(value);
    }
}
