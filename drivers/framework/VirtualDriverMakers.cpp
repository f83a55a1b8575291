/*
 * Builds the one shared set of slots on first call.
 */
#include "drivers/framework/VirtualDriverMakers.h"

VirtualDriverMakers& virtualDriverMakers() {
    static VirtualDriverMakers makers;
    return makers;
}
