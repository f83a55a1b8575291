#include "drivers/framework/DriverTypeEntry.h"

#include "drivers/framework/DriverTypeIndex.h"
#include "foundation/sys/CoreException.h"

namespace {

DriverTypeEntryList& allowedDriverList() {
    static DriverTypeEntryList list;
    return list;
}

} // namespace

DriverTypeEntry::DriverTypeEntry(const XCString& name) : m_code(driverTypeIndex(name)), m_name(name) {}

const DriverTypeEntryList& getAllowedDriverList() {
    return allowedDriverList();
}

void setAllowedDriverList(const DriverTypeEntryList& list) {
    DriverTypeEntryList& target = allowedDriverList();
    if (!target.empty())
        throw Domain::CoreExceptionNS::CoreException(0);
    if (&list == &target || list.empty())
        return;
    DriverTypeEntryList copy(list);
    target.splice(target.end(), copy);
}

void clearAllowedDriverList() {
    allowedDriverList().clear();
}
