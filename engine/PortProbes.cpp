/*
 * Probes a port by really listening on it and closing again, so an answer holds only for the
 * moment of the probe.
 */
#include "engine/PortProbes.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "http/wire/XCSocket.h"

bool isPortFree(int port, bool reuse) {
    if (port <= 0 || port > 65535)
        return false;
    XCSocket socket;
    const bool listening = socket.listen(port, htonl(INADDR_LOOPBACK), reuse);
    socket.close();
    return listening;
}

int findFreePort(bool allowPort80, bool reuse) {
    // Port 80 is probed with address reuse whatever reuse says.
    if (allowPort80 && isPortFree(80, true))
        return 80;
    XCSocket socket;
    if (!socket.listen(0, htonl(INADDR_LOOPBACK), reuse))
        return 0;
    // Read before the close, while the socket still has its assigned port.
    const int port = socket.getLocalPort();
    socket.close();
    return port > 0 ? port : 0;
}
