#pragma once

// A TCP connection to 127.0.0.1 on the port, from the loop-back address
// given as the source (another 127.x.y.z stands for another client's
// address) or from the one the system picks when it is null; the blocking
// descriptor, or -1 when it cannot be made.
int connectToLoopback(int port, const char* from = nullptr);
