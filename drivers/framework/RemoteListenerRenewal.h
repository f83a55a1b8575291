#pragma once

// The period in which a driver of another server renews its listener
// registration there, in seconds: 300 by default; tests shorten it (the
// engine sets it at start from its test setting; 0 or less restores the
// default). The server that keeps the listeners ages out, by the same
// period, a listener that no longer takes its deliveries.
void setRemoteListenerRenewalSeconds(int seconds);
int remoteListenerRenewalSeconds();
