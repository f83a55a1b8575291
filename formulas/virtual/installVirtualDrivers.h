#pragma once

// Fills the communication system's makers of the virtual drivers (system
// variables, discriminators, calculated groups, zones and the events
// variables) and the factory of the users-by-charger driver; the engine
// calls it once at start-up.
void installVirtualDrivers();
