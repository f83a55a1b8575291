#pragma once

// Probes of the HTTP port on the loop-back address.

// True when a TCP socket can listen on 127.0.0.1 at the port (SO_REUSEADDR
// unless reuse is false); the socket is closed again. Port 0 gives false.
bool isPortFree(int port, bool reuse);

// A port to serve on: 80 when it is free and port 80 may be used, otherwise
// a port the system assigns on 127.0.0.1; 0 when no port could be had.
int findFreePort(bool allowPort80, bool reuse);
