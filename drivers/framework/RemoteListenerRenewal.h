#pragma once

// The period in which a driver of another server renews its listener
// registration there, in seconds: 0 (the default) leaves it to the driver;
// tests shorten it (the engine sets it at start from its test setting).
void setRemoteListenerRenewalSeconds(int seconds);
int remoteListenerRenewalSeconds();
