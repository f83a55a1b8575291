/*
 * Gives the DISPLAYJubexMini table a compiler-generated constructor and destructor, defined here.
 */
#include "model/tables/XCDriverVarsDeviceDISPLAYJubexMini.h"

XCDriverVarsDeviceDISPLAYJubexMini::XCDriverVarsDeviceDISPLAYJubexMini() = default;

XCDriverVarsDeviceDISPLAYJubexMini::~XCDriverVarsDeviceDISPLAYJubexMini() = default;
