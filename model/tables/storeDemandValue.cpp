/*
 * Splits a signed demand reading into a consumed and a generated part, both non-negative.
 * storeDemandValue feeds the variables and then hands the same reading to updateDemandWindow,
 * which keeps the window's maxima map. The window's mode decides which value type each step
 * accepts.
 */
#include "model/tables/storeDemandValue.h"

#include <algorithm>

#include "model/tables/MaximumDemandWindow.h"
#include "foundation/sys/CoreException.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"

namespace {

const int32_t kInstantaneous = 1;
const int32_t kMaximum = 2;
const int32_t kConsumed = 0;
const int32_t kGenerated = 1;

uint32_t windowKey(int32_t family, int32_t phase, int32_t balance, int32_t tariff) {
    // The value type is left 0, so instantaneous and maximum readings of one quantity share an
    // entry.
    return packVariableCodeAlt(family, 0, phase, balance, tariff, 0);
}

void requireWindow(const MaximumDemandWindow* window) {
    if (!window)
        throw Domain::CoreExceptionNS::CoreException(0);
}

} // namespace

void storeDemandValue(int32_t family, int32_t valueType, int32_t phase, int32_t tariff, double value,
                      MaximumDemandWindow* window, XCDriverVars& variables) {
    // Checked before the first write, so a null window leaves the variables untouched.
    requireWindow(window);
    if (valueType == kInstantaneous || (valueType == kMaximum && window->getMode() == 0)) {
        variables.setValueDoubleByFields(std::max(value, 0.0), family, valueType, phase, kConsumed, tariff,
                                         0);
        variables.setValueDoubleByFields(std::max(-value, 0.0), family, valueType, phase, kGenerated, tariff,
                                         0);
    }
    updateDemandWindow(family, valueType, phase, tariff, value, window);
}

void updateDemandWindow(int32_t family, int32_t valueType, int32_t phase, int32_t tariff, double value,
                        MaximumDemandWindow* window) {
    requireWindow(window);
    std::map<uint32_t, double>& maxima = window->getMaxima();
    if (valueType == kInstantaneous && window->getMode() == 1) {
        // Plain assignment, not a maximum: each reading replaces both entries. A value of -5 sets
        // consumed to 0 and generated to 5.
        maxima[windowKey(family, phase, kConsumed, tariff)] = std::max(value, 0.0);
        maxima[windowKey(family, phase, kGenerated, tariff)] = std::max(-value, 0.0);
    } else if (valueType == kMaximum && window->getMode() == 0) {
        const int32_t balance = value >= 0 ? kConsumed : kGenerated;
        // A missing key is inserted as 0, which the maximum below then starts from. With a
        // generated entry of 7, a value of -5 leaves 7 and -9 makes it 9.
        double& entry = maxima[windowKey(family, phase, balance, tariff)];
        entry = std::max(entry, value >= 0 ? value : -value);
    }
}
