#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Codes of the communication channel types and connection types that driver
// descriptions name.
//
// Minimal: only the two name-to-code lookups that driver descriptions need.

// "UDP" 0, "TCP" 1, "TCPGEPED" 2, "RS" 3, "GSM" 4, "ModbusTCP" 5, "GUDP" 6,
// "GTCP" 7, "GMBTCP" 8, "VIRTUAL" 9 (exact case). Any other name throws
// Domain::CoreExceptionNS::CoreException with code 3 and
// "Communication channel type '<name>' not supported!".
int32_t channelTypeCode(const XCWString& name);

// "RS" 0, "LINE" 1 (exact case). Any other name throws
// Domain::CoreExceptionNS::CoreException with code 3 and
// "Connection type '<name>' not supported!".
int32_t connectionTypeCode(const XCWString& name);
