#pragma once

// The SCADA service: an empty service the engine root owns.
class XCScadaServer {
public:
    XCScadaServer();
    virtual ~XCScadaServer();
    XCScadaServer(const XCScadaServer&) = delete;
    XCScadaServer& operator=(const XCScadaServer&) = delete;

    static XCScadaServer* getInstance();
};
