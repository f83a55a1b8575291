#include "foundation/sys/CSyncObject.h"

CSyncObject::~CSyncObject() = default;

int CSyncObject::unlockCount(int32_t) {
    return 1;
}
