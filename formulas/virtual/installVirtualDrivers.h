#pragma once

// Fills the communication system's makers of the discriminators and of the
// system-variables driver; the engine calls it once at start-up.
void installVirtualDrivers();
