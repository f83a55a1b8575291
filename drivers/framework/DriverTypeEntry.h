#pragma once

#include <cstdint>
#include <list>

#include "foundation/text/XCStringT.h"

// One driver type by code and name, as the list of gateway children holds
// it.
class DriverTypeEntry {
public:
    // The code is looked up first (driverTypeIndex); a name that the index
    // does not hold throws its CoreException and no entry results.
    explicit DriverTypeEntry(const XCString& name);

    int32_t code() const { return m_code; }
    XCString name() const { return m_name; }

private:
    int32_t m_code;
    XCString m_name;
};

typedef std::list<DriverTypeEntry> DriverTypeEntryList;

// The driver types that converters and RS-485 line gateways may hold, in
// the order of their description. Empty until the start-up fills it once.
const DriverTypeEntryList& getAllowedDriverList();

// Fills the list once. A second filling of a list that is not empty throws
// Domain::CoreExceptionNS::CoreException code 0 and keeps the list; an
// empty argument (or the list itself) changes nothing. The entries are
// copied aside first and moved in one step, so a failure while copying
// leaves the list empty.
void setAllowedDriverList(const DriverTypeEntryList& list);

// Empties the list again, as at the end of the process.
void clearAllowedDriverList();
