#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Reads the program file "program.xcfg" of the shared-data directory (the
// product's name and maker, the program code word with its variant bits,
// the driver display names, the user-parameter catalogue, the splash screen,
// the client icon, the addresses the clients show and the largest number of
// system users) into the setup object and the system users.
//
// Throws Domain::CoreExceptionNS::CoreException (code 0) when the file
// cannot be loaded, has no "base" element or no "drivers" element.
void loadProgramCfg();

// The program code word of its text: each character below "A" counts as a
// decimal digit, any other as a letter digit (its code minus 55), each
// shifted in at the low end.
uint32_t parseProgramCode(const XCWString& text);
