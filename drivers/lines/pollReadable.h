#pragma once

#include <cstdint>

// Waits at most timeoutMs (0: does not wait) for the descriptor to become
// readable, hung up or failed. Gives poll's returned events (non-zero), 0
// when the time passed without any, -1 when poll failed. A signal does not
// cut the wait short: it is resumed with the time that is left. With
// peerShutdown a stream socket also reports its peer's shutdown of the
// sending side (POLLRDHUP).
int pollReadable(int fd, int timeoutMs, bool peerShutdown = false);

// Sleeps what is left of timeoutMs since the tick `begin`. A connection whose
// descriptor reports readiness without any bytes to read (an end of stream,
// a hang-up, a pending failure) sleeps instead, so that a receive loop does
// not spin on it until its time-out.
void sleepRestOf(uint32_t begin, int timeoutMs);
