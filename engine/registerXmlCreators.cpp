/*
 * Passes the start-up's request on to the shared view registration.
 */
#include "engine/registerXmlCreators.h"

#include "views/framework/DriverTable.h"

void registerXmlCreators() {
    runViewRegistrations();
}
