/*
 * Resets the constants by assigning a freshly constructed record.
 */
#include "foundation/sys/SystemConstRecord.h"

void SystemConstRecord::clear() {
    *this = SystemConstRecord();
}
