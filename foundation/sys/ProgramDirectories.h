#pragma once

#include "foundation/text/XCStringT.h"

// The program's own directories. Every result ends with "/". The host paths
// probed ("/proc/<pid>/exe", the share and zone folders) are looked up under
// the host root at the moment of the call.

// The directory of the running executable, from the link
// "/proc/<own pid>/exe" cut after its last "/"; "./" when the link cannot be
// read.
XCWString getExecutableDirectory();

// "/usr/share/telvaro/" when that directory exists, else
// "/usr/local/share/telvaro/" when that one exists, else the executable's
// directory.
XCWString getShareDirectory();

// "/usr/share/zoneinfo/" when that directory exists, else the executable's
// directory followed by "zoneinfo/".
XCWString getZoneinfoDirectory();
